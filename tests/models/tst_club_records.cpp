/*
 * Checks how club records are read from back-end maps and from database rows, and how they are
 * written back. roundTrip reads a map through a record's fromJson and writes it out with toJson.
 * rowTrip passes the same keys as a FieldSource of columns and values, and users go through
 * roundTrip instead. The conversions rows give, key by key, whether a value is kept, coerced,
 * defaulted or makes the read throw ConversionError. The other tests cover the written key order,
 * copyWith, the member ledger's all-or-nothing reading and its shared read on first use, and the
 * canteen total.
 */
#include "support/test_registry.h"

#include "core/models/club_settings_model.h"
#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/models/expense_model.h"
#include "core/models/member_model.h"
#include "core/models/price_list_model.h"
#include "core/models/product_model.h"
#include "core/models/selected_canteen_item.h"
#include "core/models/table_model.h"
#include "core/models/user_model.h"
#include "model_test_support.h"

#include <QtTest>
#include <thread>

using namespace dk;
using dk::test::backendObject;

namespace {

// Reads the map as the named record and gives back what it writes.
OrderedMap roundTrip(const QString &record, const QVariantMap &map)
{
    if (record == "table") return TableModel::fromJson(map).toJson();
    if (record == "price") return PriceListModel::fromJson(map).toJson();
    if (record == "product") return ProductModel::fromJson(map).toJson();
    if (record == "expense") return ExpenseModel::fromJson(map).toJson();
    if (record == "member") return MemberModel::fromJson(map).toJson();
    if (record == "user") return UserModel::fromJson(map).toJson();
    // An unknown record name aborts the run, so a mistyped data row cannot pass unnoticed.
    qFatal("unknown record %s", qPrintable(record));
}

// The same, with the map read as a database row: its columns in reverse key order.
OrderedMap rowTrip(const QString &record, const QVariantMap &map)
{
    QStringList columns;
    QVariantList values;
    // QVariantMap iterates keys in ascending order, so prepending gives descending columns: keys
    // a, b, c become columns c, b, a, each value staying beside its key.
    for (auto it = map.keyValueBegin(); it != map.keyValueEnd(); ++it) {
        columns.prepend(it->first);
        values.prepend(it->second);
    }
    const FieldSource row(columns, values);
    if (record == "table") return TableModel::fromFields(row).toJson();
    if (record == "price") return PriceListModel::fromFields(row).toJson();
    if (record == "product") return ProductModel::fromFields(row).toJson();
    if (record == "expense") return ExpenseModel::fromFields(row).toJson();
    if (record == "member") return MemberModel::fromFields(row).toJson();
    // Users have no row reader here, so "user" rows read their map twice through fromJson.
    return roundTrip(record, map);
}

// Returns a copy with the key set to the value, or removed when the value is invalid;
// with(tableRow, "snooker_club_id", {}) is tableRow without its club.
QVariantMap with(QVariantMap map, const QString &key, const QVariant &value)
{
    if (value.isValid()) map.insert(key, value);
    else map.remove(key);
    return map;
}

// The smallest maps each record accepts, typed as a back-end JSON decode gives them: whole numbers
// as qint64 and reals as double.
const QVariantMap tableRow{{"id", qint64(1)}, {"snooker_club_id", qint64(5)}, {"table_name", "Table 1"}};
const QVariantMap priceRow{{"snooker_club_id", qint64(5)}, {"game_type", "Snooker"}, {"rate_type", "fixed"}};
const QVariantMap productRow{{"snooker_club_id", qint64(5)}, {"name", "Tea"}, {"cost", 50.0},
                             {"category", "Drinks"}, {"quantity", qint64(10)}};
const QVariantMap expenseRow{{"snooker_club_id", qint64(5)}, {"name", "Chalk"}, {"cost", 300.0},
                             {"date", "2025-03-07"}};

// A one-entry ledger in the compact text that toJson writes, so ledgers can be compared as
// strings.
const char *ledgerText = "[{\"date\":\"2025-03-07\",\"type\":\"debit\",\"amount\":500.0,"
                         "\"description\":\"Game\",\"balance_after\":500.0}]";

} // namespace

class ClubRecordsTest : public QObject
{
    Q_OBJECT
private slots:
    // Required and kind-checked keys fail the conversion; tolerant ones never do.
    void conversions_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("input");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected"); // invalid = the conversion fails

        // An empty key means both readers must throw; otherwise the row checks the value written
        // under that key.
        QTest::newRow("table: minimal row") << "table" << tableRow << "is_synced" << QVariant(qint64(0));
        QTest::newRow("table: no club") << "table" << with(tableRow, "snooker_club_id", {}) << "" << QVariant();
        QTest::newRow("table: club as text") << "table" << with(tableRow, "snooker_club_id", "5") << "" << QVariant();
        QTest::newRow("table: name number") << "table" << with(tableRow, "table_name", qint64(1)) << "" << QVariant();
        QTest::newRow("table: minutes text") << "table" << with(tableRow, "default_minutes", "30") << "" << QVariant();
        // Null minutes are accepted and written back as null.
        QTest::newRow("table: minutes null") << "table" << with(tableRow, "default_minutes", QVariant::fromValue(nullptr))
                                             << "default_minutes" << QVariant();
        // A whole real is written as the integer 45, while text minutes make the read throw.
        QTest::newRow("table: minutes whole real") << "table" << with(tableRow, "default_minutes", 45.0)
                                                   << "default_minutes" << QVariant(qint64(45));
        QTest::newRow("table: id text") << "table" << with(tableRow, "id", "1") << "" << QVariant();
        QTest::newRow("table: created number") << "table" << with(tableRow, "created_at", qint64(0)) << "" << QVariant();

        // Price cost is tolerant: text is parsed, and a missing or unreadable cost becomes 0.0.
        QTest::newRow("price: cost text") << "price" << with(priceRow, "cost", "250") << "cost" << QVariant(250.0);
        QTest::newRow("price: cost missing") << "price" << priceRow << "cost" << QVariant(0.0);
        QTest::newRow("price: cost unreadable") << "price" << with(priceRow, "cost", "free") << "cost" << QVariant(0.0);
        QTest::newRow("price: cost integer") << "price" << with(priceRow, "cost", qint64(250)) << "cost" << QVariant(250.0);
        QTest::newRow("price: no rate type") << "price" << with(priceRow, "rate_type", {}) << "" << QVariant();
        QTest::newRow("price: no game type") << "price" << with(priceRow, "game_type", {}) << "" << QVariant();

        QTest::newRow("product: cost integer") << "product" << with(productRow, "cost", qint64(50)) << "cost" << QVariant(50.0);
        // Product cost is strict: an integer becomes a double, but text throws, as does quantity
        // given as text or as a real.
        QTest::newRow("product: cost text") << "product" << with(productRow, "cost", "50") << "" << QVariant();
        QTest::newRow("product: quantity text") << "product" << with(productRow, "quantity", "3") << "" << QVariant();
        QTest::newRow("product: quantity real") << "product" << with(productRow, "quantity", 2.5) << "" << QVariant();
        QTest::newRow("product: no category") << "product" << with(productRow, "category", {}) << "" << QVariant();

        QTest::newRow("expense: cost integer") << "expense" << with(expenseRow, "cost", qint64(50)) << "cost" << QVariant(50.0);
        QTest::newRow("expense: cost text") << "expense" << with(expenseRow, "cost", "50") << "" << QVariant();
        QTest::newRow("expense: no date") << "expense" << with(expenseRow, "date", {}) << "" << QVariant();
        QTest::newRow("expense: synced text") << "expense" << with(expenseRow, "is_synced", "1") << "" << QVariant();

        // Member fields are mostly tolerant: an empty map reads, with an empty name.
        QTest::newRow("member: empty map") << "member" << QVariantMap{} << "name" << QVariant("");
        QTest::newRow("member: balance text") << "member" << QVariantMap{{"current_balance", "1200.50"}}
                                              << "current_balance" << QVariant(1200.5);
        QTest::newRow("member: balance unreadable") << "member" << QVariantMap{{"current_balance", "lots"}}
                                                    << "current_balance" << QVariant(0.0);
        QTest::newRow("member: balance integer") << "member" << backendObject("{\"current_balance\":-300}")
                                                 << "current_balance" << QVariant(-300.0);
        QTest::newRow("member: name number") << "member" << backendObject("{\"name\":7}") << "" << QVariant();
        // A phone number given as a JSON number throws rather than being turned into text.
        QTest::newRow("member: phone number as number") << "member" << backendObject("{\"number\":3001234567}")
                                                        << "" << QVariant();
        QTest::newRow("member: club null") << "member" << backendObject("{\"snooker_club_id\":null}")
                                           << "snooker_club_id" << QVariant();

        // A user's missing role and status take defaults, a null phone becomes empty text, and a
        // missing id is written as null.
        QTest::newRow("user: no role") << "user" << backendObject("{\"id\":5,\"username\":\"owner\"}")
                                       << "role" << QVariant("user");
        QTest::newRow("user: no status") << "user" << backendObject("{\"id\":5}") << "status" << QVariant("active");
        QTest::newRow("user: phone null") << "user" << backendObject("{\"phone\":null}") << "phone" << QVariant("");
        QTest::newRow("user: no id") << "user" << QVariantMap{} << "id" << QVariant();
    }
    void conversions()
    {
        QFETCH(QString, record);
        QFETCH(QVariantMap, input);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        if (key.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, roundTrip(record, input));
            QVERIFY_THROWS_EXCEPTION(ConversionError, rowTrip(record, input));
            return;
        }
        // A database row reads as the map does.
        QCOMPARE(rowTrip(record, input).toJson(), roundTrip(record, input).toJson());
        const QVariant written = roundTrip(record, input).value(key);
        // isNullish treats a missing value and a null alike; an invalid expected value means the
        // written value must be one of them.
        QCOMPARE(isNullish(written), !expected.isValid());
        if (expected.isValid()) {
            // QVariant equality compares numbers across types, so the type id is checked on its
            // own to tell qint64 45 from 45.0.
            QCOMPARE(written.typeId(), expected.typeId());
            QCOMPARE(written, expected);
        }
    }

    void conversionErrorNamesTheKey()
    {
        try {
            ProductModel::fromJson(with(productRow, "cost", "50"));
            QFAIL("no error");
        } catch (const ConversionError &e) {
            // The message must quote the failing key, and what() must carry the same text as
            // UTF-8.
            QVERIFY2(e.message().contains("\"cost\""), qPrintable(e.message()));
            QCOMPARE(QString::fromUtf8(e.what()), e.message());
        }
    }

    void keyOrder_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("input");
        QTest::addColumn<QStringList>("keys");
        const QStringList tail{"created_at", "updated_at", "is_synced"};
        QTest::newRow("table") << "table" << tableRow
                               << QStringList{"id", "server_id", "snooker_club_id", "table_name", "default_minutes"} + tail;
        QTest::newRow("price") << "price" << priceRow
                               << QStringList{"id", "server_id", "snooker_club_id", "game_type", "cost", "rate_type"} + tail;
        QTest::newRow("product") << "product" << productRow
                                 << QStringList{"id", "server_id", "snooker_club_id", "name", "cost", "category",
                                                "quantity"} + tail;
        QTest::newRow("expense") << "expense" << expenseRow
                                 << QStringList{"id", "server_id", "snooker_club_id", "name", "cost", "date"} + tail;
        // Members write their keys in a different order from the other records: id comes first
        // only when the input has one, and is_deleted follows is_synced.
        const QStringList member{"server_id", "snooker_club_id", "name", "number", "current_balance", "history_log",
                                 "created_at", "updated_at", "is_synced", "is_deleted"};
        QTest::newRow("member without id") << "member" << QVariantMap{} << member;
        QTest::newRow("member with id") << "member" << QVariantMap{{"id", qint64(3)}} << QStringList{"id"} + member;
        QTest::newRow("user") << "user" << QVariantMap{}
                              << QStringList{"id", "server_id", "username", "email", "phone", "password", "pin",
                                             "role", "status"} + tail;
    }
    void keyOrder()
    {
        QFETCH(QString, record);
        QFETCH(QVariantMap, input);
        QFETCH(QStringList, keys);
        // The written map keeps insertion order, so keys() gives the write order.
        QCOMPARE(roundTrip(record, input).keys(), keys);
    }

    void tableRowRoundTrip()
    {
        const TableModel t = TableModel::fromJson(backendObject(
            "{\"id\":1,\"server_id\":12,\"snooker_club_id\":5,\"table_name\":\"Table 1\",\"default_minutes\":30,"
            "\"created_at\":\"2025-03-07T09:00:00.000\",\"updated_at\":null,\"is_synced\":1}"));
        QCOMPARE(t.defaultMinutes, qint64(30));
        // Reading the record's own output gives back an equal record.
        QCOMPARE(TableModel::fromJson(t.toJson().toVariantMap()), t);
        // The written text must match byte for byte, with integer minutes and the null updated_at
        // kept.
        QCOMPARE(t.toJson().toJson(),
                 QByteArray("{\"id\":1,\"server_id\":12,\"snooker_club_id\":5,\"table_name\":\"Table 1\","
                            "\"default_minutes\":30,\"created_at\":\"2025-03-07T09:00:00.000\",\"updated_at\":null,"
                            "\"is_synced\":1}"));
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const TableModel t = TableModel::fromJson(with(tableRow, "default_minutes", qint64(30)));
        // Giving nullopt keeps the current value; nullopt means not given, not cleared.
        QCOMPARE(t.copyWith({.defaultMinutes = std::nullopt}).defaultMinutes, qint64(30));
        const TableModel renamed = t.copyWith({.tableName = "VIP", .isSynced = 0});
        QCOMPARE(renamed.tableName, QStringLiteral("VIP"));
        QCOMPARE(renamed.defaultMinutes, qint64(30));
        QCOMPARE(renamed.snookerClubId, t.snookerClubId);

        const ProductModel p = ProductModel::fromJson(productRow);
        const ProductModel sold = p.copyWith({.quantity = 7});
        QCOMPARE(sold.quantity, 7);
        // copyWith with nothing given returns an equal record.
        QCOMPARE(sold.copyWith({}), sold);
        QCOMPARE(sold.cost, 50.0);

        // The integer 300 given for cost is stored as the double 300.0.
        const PriceListModel rule = PriceListModel::fromJson(priceRow).copyWith({.cost = 300, .rateType = "per_minute"});
        QCOMPARE(rule.cost, 300.0);
        QCOMPARE(rule.gameType, QStringLiteral("Snooker"));

        const ExpenseModel e = ExpenseModel::fromJson(expenseRow).copyWith({.date = "2025-03-08"});
        QCOMPARE(e.date, QStringLiteral("2025-03-08"));
        QCOMPARE(e.name, QStringLiteral("Chalk"));

        MemberModel m = MemberModel::fromJson({{"name", "Ali"}, {"history_log", ledgerText}, {"is_deleted", qint64(1)}});
        const MemberModel paid = m.copyWith({.currentBalance = 0.0, .isSynced = 0});
        // copyWith carries the ledger read from history_log over unchanged, and also keeps
        // is_deleted and name.
        QCOMPARE(paid.history, m.history);
        QCOMPARE(paid.isDeleted, 1);
        QCOMPARE(paid.name, QStringLiteral("Ali"));
    }

    // The ledger is all or nothing; what is written back is either the ledger's compact text
    // or, when it could not be read, the stored text untouched.
    void ledger_data()
    {
        QTest::addColumn<QVariant>("historyLog");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("written");
        // An absent, empty or empty-list ledger is written back as "[]".
        QTest::newRow("absent") << QVariant() << 0 << "[]";
        QTest::newRow("empty text") << QVariant("") << 0 << "[]";
        QTest::newRow("empty list text") << QVariant("[]") << 0 << "[]";
        QTest::newRow("stored ledger") << QVariant(ledgerText) << 1 << ledgerText;
        // A list decoded from the back-end, with integer amounts, is written back in compact form
        // with the amounts as reals, which is exactly ledgerText.
        QTest::newRow("back-end list")
            << backendObject("{\"h\":[{\"date\":\"2025-03-07\",\"type\":\"debit\",\"amount\":500,"
                             "\"description\":\"Game\",\"balance_after\":500}]}").value("h")
            << 1 << ledgerText;
        // An entry with no fields still counts, filled with empty texts and zero amounts.
        QTest::newRow("missing entry fields") << QVariant("[{}]") << 1
                                              << "[{\"date\":\"\",\"type\":\"\",\"amount\":0.0,\"description\":\"\","
                                                 "\"balance_after\":0.0}]";
        // One bad entry, such as a bare number or a text amount, empties the whole ledger, and the
        // input text is written back unchanged.
        QTest::newRow("bare number in list") << QVariant("[{\"amount\":5},7]") << 0 << "[{\"amount\":5},7]";
        QTest::newRow("amount as text") << QVariant("[{\"amount\":\"5\"}]") << 0 << "[{\"amount\":\"5\"}]";
        QTest::newRow("not json") << QVariant("ledger lost?") << 0 << "ledger lost?";
        QTest::newRow("not a list") << QVariant("{\"amount\":5}") << 0 << "{\"amount\":5}";
        QTest::newRow("back-end list with number")
            << backendObject("{\"h\":[{\"amount\":5},7]}").value("h") << 0 << "[{\"amount\":5},7]";
        // A ledger given as a plain number reads as empty and is written back as "[]".
        QTest::newRow("number") << QVariant(qint64(5)) << 0 << "[]";
    }
    void ledger()
    {
        QFETCH(QVariant, historyLog);
        QFETCH(int, entries);
        QFETCH(QString, written);
        QVariantMap input{{"name", "Ali"}};
        // The absent row leaves history_log out of the map rather than inserting an invalid value.
        if (historyLog.isValid()) input.insert("history_log", historyLog);
        const MemberModel m = MemberModel::fromJson(input);
        QCOMPARE(m.history.size(), entries);
        QCOMPARE(m.toJson().value("history_log").toString(), written);
    }

    // A stored ledger is read when first asked for, once for all copies of the member, also
    // when copies on two threads ask at the same time; copies compare equal without reading.
    void ledgerReadOnFirstUse()
    {
        QString text = "[";
        // 200 entries with amounts 0 to 199, so the last amount must be 199.
        for (int i = 0; i < 200; ++i)
            text += QString(i ? "," : "") + "{\"date\":\"2025-03-07\",\"type\":\"debit\",\"amount\":" +
                    QString::number(i) + ",\"description\":\"Game\",\"balance_after\":" + QString::number(i) + "}";
        text += "]";
        const MemberModel stored = MemberModel::fromJson({{"name", "Ali"}, {"history_log", text}});
        const MemberModel again = MemberModel::fromJson({{"name", "Ali"}, {"history_log", text}});
        // Two members read from the same text compare equal; by this test's own comment, the
        // comparison needs no reading of the ledger.
        QCOMPARE(stored, again);
        const MemberModel copy = stored.copyWith({.currentBalance = 5.0});
        qsizetype seenThere = 0;
        // The copy's ledger is read on another thread while this thread reads the original's, and
        // both must see all 200 entries.
        std::thread other([&] { seenThere = copy.history.size(); });
        const qsizetype seenHere = stored.history.size();
        other.join();
        QCOMPARE(seenHere, 200);
        QCOMPARE(seenThere, 200);
        // The same address shows that the copy and the original share one list of entries, read
        // once.
        QCOMPARE(&copy.history.entries(), &stored.history.entries());
        QCOMPARE(copy.history.last().amount, 199.0);
        // The written ledger text reads back to the same text, so the compact form is stable.
        QCOMPARE(stored.historyLogText(), MemberModel::fromJson({{"history_log", stored.historyLogText()}}).historyLogText());
    }

    // An unreadable stored ledger shows as empty but survives an edit and a save.
    void unreadableLedgerSurvivesEdits()
    {
        // The text amount makes this stored ledger unreadable.
        const QString stored = "[{\"date\":\"2025-03-07\",\"amount\":\"500\"}]";
        const MemberModel m = MemberModel::fromJson({{"id", qint64(3)}, {"name", "Ali"}, {"history_log", stored},
                                                     {"current_balance", 500.0}});
        QVERIFY(m.history.isEmpty());
        const MemberModel edited = m.copyWith({.name = "Ali Raza", .currentBalance = 800.0, .isSynced = 0});
        const OrderedMap row = edited.toJson();
        // After the edit, the unreadable ledger text is written back untouched alongside the new
        // name.
        QCOMPARE(row.value("history_log").toString(), stored);
        QCOMPARE(row.value("name").toString(), QStringLiteral("Ali Raza"));
        // Reading the written row again gives the same row.
        QCOMPARE(MemberModel::fromJson(row.toVariantMap()).toJson(), row);
    }

    void clubSettingsStartEmpty()
    {
        const ClubSettingsModel s = ClubSettingsModel::empty();
        QVERIFY(s.clubName.isEmpty() && s.username.isEmpty() && s.phone.isEmpty() && s.email.isEmpty()
                && s.address.isEmpty());
        QVERIFY(!s.logo);
    }

    void canteenTotalOfSelection()
    {
        ProductModel tea = ProductModel::fromJson(productRow);
        ProductModel chips = tea.copyWith({.cost = 30.5});
        QCOMPARE(canteenTotal({}), 0.0);
        // 2 × 50 + 3 × 30.5 = 100 + 91.5 = 191.5; an empty selection totals 0.
        QCOMPARE(canteenTotal({{tea, 2}, {chips, 3}}), 191.5);
    }
};

DK_REGISTER_TEST(ClubRecordsTest)
#include "tst_club_records.moc"
