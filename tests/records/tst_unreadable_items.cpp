// Items of the back-end's lists that cannot be read: skipped, never written over a stored
// row; the rest of the list is merged as before.
#include "records_fixture.h"
#include "support/test_registry.h"

#include "database/repositories/game_repository.h"
#include "provider/member_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <functional>

using namespace dk;
using test::await;

namespace {

// What the table of cases needs of each kind.
struct PulledKind {
    QString table;      // local table
    QString listPath;   // the back-end's list
    QString seedPath;   // the back-end's creation
    QString idKey;      // the id of a list item
    QString textKey;    // a text field, changed in the bad item so that a write would show
    QString plural;     // as the console line names the kind
    std::function<QJsonObject(int)> body;  // the creation body of record i
    std::function<QCoro::Task<int>()> pull;
};

const QMap<QString, PulledKind> &pulledKinds()
{
    static const QMap<QString, PulledKind> all{
        {"table", {"tables", "/api/tables", "/api/tables", "id", "table_name", "tables",
                   [](int i) { return QJsonObject{{"table_name", QString("Table %1").arg(i)}, {"default_minutes", 30}}; },
                   [] { return TableRepository::instance().syncWithServer(); }}},
        {"pricing rule", {"pricelists", "/api/pricelists", "/api/pricelists", "id", "game_type", "pricing rules",
                          [](int i) { return QJsonObject{{"game_type", QString("Game %1").arg(i)}, {"cost", 150.0}, {"rate_type", "fixed"}}; },
                          [] { return PricelistRepository::instance().syncWithServer(); }}},
        {"expense", {"expenses", "/api/allexpenses", "/api/expenses", "id", "name", "expenses",
                     [](int i) { return QJsonObject{{"name", QString("Chalk %1").arg(i)}, {"cost", 200.0}, {"date", "2025-03-01"}}; },
                     [] { return ExpenseRepository::instance().syncWithServer(); }}},
        {"canteen item", {"products", "/api/products", "/api/products", "id", "name", "canteen items",
                          [](int i) { return QJsonObject{{"name", QString("Tea %1").arg(i)}, {"cost", 50.0}, {"category", "Drinks"}, {"quantity", 12}}; },
                          [] { return ProductRepository::instance().syncWithServer(); }}},
        {"member", {"members", "/api/allmembers", "/api/memcreate", "id", "name", "members",
                    [](int i) { return QJsonObject{{"name", QString("Ali %1").arg(i)}, {"current_balance", 1200.0}}; },
                    [] { return MemberRepository::instance().syncWithServer(); }}},
        {"game", {"games", "/api/all", "/api/gameend/1", "server_id", "game_type", "games",
                  [](int i) {
                      return QJsonObject{{"start_time", "2025-03-07 09:00:00"}, {"end_time", "2025-03-07 10:00:00"},
                                         {"game_total", 450.0 + i}, {"game_type", "Century"}, {"player_mode", "Single"},
                                         {"price_per_minute", 15.0}, {"status", "paid"}, {"payment_mode", "cash"}};
                  },
                  [] { return GameRepository::instance().syncWithServer(); }}},
    };
    return all;
}

// What is wrong with the bad item's field.
QJsonValue defective(const QString &defect)
{
    if (defect == "null") return QJsonValue(QJsonValue::Null);
    if (defect == "text") return QStringLiteral("abc");
    if (defect == "negative") return -4;
    if (defect == "fraction") return 2.5;
    return {}; // "missing": taken out below
}

QList<QVariantMap> rowsOf(const QString &table) { return test::RecordsFixture::localRows(table); }

QVariantMap rowWithServerId(const QString &table, qint64 serverId)
{
    for (const QVariantMap &r : rowsOf(table))
        if (r.value("server_id").toLongLong() == serverId) return r;
    return {};
}

} // namespace

class UnreadableItemsTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;

    // Two records on the back-end, pulled here (synced); answers the list as the back-end
    // sends it.
    QJsonArray twoPulled(const PulledKind &k)
    {
        f.standIn->server->seed(f.account.userId, k.seedPath, {k.body(1), k.body(2)});
        if (await(k.pull()) != 0) qFatal("the seeded list could not be read");
        const QJsonArray list = f.serverList(k.listPath);
        if (list.size() != 2 || rowsOf(k.table).size() != 2) qFatal("the seeded records were not pulled");
        return list;
    }

    void answerList(const PulledKind &k, const QJsonArray &items)
    {
        const QJsonObject reply{{"status", true}, {"data", items}};
        f.overrideRoute("GET", k.listPath, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
    }

    int skipLines(const PulledKind &k, int count) const
    {
        return int(f.logged.filter(QStringLiteral("[SYNC] %1 %2 from the server could not be read").arg(count).arg(k.plural)).size());
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // The list holds the first stored record with one field broken (and its text changed),
    // a new good record, and not the second stored record: the broken item changes nothing,
    // the new one is stored, and the second stored record is taken for vanished only when
    // the broken item's id reads (so the item is the first record, not the second).
    void badItemIsSkipped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("defect");
        const QMap<QString, QStringList> fields{
            {"table", {}},
            {"pricing rule", {"cost"}},
            {"expense", {"cost"}},
            {"canteen item", {"cost", "quantity"}},
            {"member", {"current_balance"}},
            {"game", {"total_price", "price_per_minute"}},
        };
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            const QString id = pulledKinds()[it.key()].idKey;
            for (const char *defect : {"missing", "null", "text", "negative"})
                QTest::addRow("%s, %s %s", qPrintable(it.key()), qPrintable(id), defect) << it.key() << id << defect;
            for (const QString &field : it.value()) {
                QStringList defects{"missing", "null", "text"};
                if (field != "current_balance") defects << "negative"; // a balance may be a credit
                if (field == "quantity") defects << "fraction";
                for (const QString &defect : defects)
                    QTest::addRow("%s, %s %s", qPrintable(it.key()), qPrintable(field), qPrintable(defect))
                        << it.key() << field << defect;
            }
        }
    }
    void badItemIsSkipped()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, defect);
        const PulledKind &k = pulledKinds()[kind];
        const QJsonArray stored = twoPulled(k);
        const qint64 firstId = stored[0].toObject().value(k.idKey).toInteger();
        const qint64 secondId = stored[1].toObject().value(k.idKey).toInteger();
        const QVariantMap before = rowWithServerId(k.table, firstId);

        QJsonObject bad = stored[0].toObject();
        bad.insert(k.textKey, QStringLiteral("Changed"));
        if (defect == "missing") bad.remove(field);
        else bad.insert(field, defective(defect));
        QJsonObject fresh = k.body(3);
        fresh.insert(k.idKey, 9000);
        if (kind == "game") {
            fresh.insert("total_price", 453.0);
            fresh.insert("table_id", 1);
        }
        answerList(k, {bad, fresh});

        QCOMPARE(await(k.pull()), 1);
        QCOMPARE(rowWithServerId(k.table, firstId), before);
        // The second stored record has vanished from the list: it is removed unless the bad
        // item could be it (its id does not read).
        const bool idReads = field != k.idKey;
        QCOMPARE(rowWithServerId(k.table, secondId).isEmpty(), idReads);
        QVERIFY(!rowWithServerId(k.table, 9000).isEmpty());    // the good item is merged
        QCOMPARE(rowsOf(k.table).size(), idReads ? 2 : 3);
        QCOMPARE(skipLines(k, 1), 1);
    }

    // Of two items with one id, the first stands; the second counts as unreadable.
    void repeatedIdKeepsTheFirstCopy_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &k : pulledKinds().keys()) QTest::newRow(qPrintable(k)) << k;
    }
    void repeatedIdKeepsTheFirstCopy()
    {
        QFETCH(QString, kind);
        const PulledKind &k = pulledKinds()[kind];
        const QJsonArray stored = twoPulled(k);
        QJsonObject first = stored[0].toObject();
        QJsonObject second = first;
        first.insert(k.textKey, QStringLiteral("First"));
        second.insert(k.textKey, QStringLiteral("Second"));
        answerList(k, {first, second, stored[1]});

        QCOMPARE(await(k.pull()), 1);
        const qint64 id = first.value(k.idKey).toInteger();
        QCOMPARE(rowWithServerId(k.table, id).value(k.textKey).toString(), QStringLiteral("First"));
        QCOMPARE(rowsOf(k.table).size(), 2);
        QCOMPARE(skipLines(k, 1), 1);
    }

    // A first fill from a list full of junk stores the one good member and no blank ones;
    // the holder's load says how many it could not read.
    void firstFillStoresNoBlankMembers()
    {
        const QByteArray list = "{\"status\":true,\"data\":["
                                "{\"name\":\"No id\",\"current_balance\":100},"
                                "{\"id\":5,\"name\":\"No balance\"},"
                                "{\"id\":6,\"name\":\"Bad balance\",\"current_balance\":\"lots\"},"
                                "7,"
                                "{\"id\":8,\"name\":\"Zain\",\"current_balance\":\"250.5\"}]}";
        f.overrideRoute("GET", "/api/allmembers", 200, list);
        MemberProvider members;
        QCOMPARE(await(members.loadMembers()), 4);
        QCOMPARE(members.members().size(), 1);
        QCOMPARE(members.members().first().name, QStringLiteral("Zain"));
        QCOMPARE(members.members().first().currentBalance, 250.5);
        QCOMPARE(rowsOf("members").size(), 1);
        QCOMPARE(skipLines(pulledKinds()["member"], 4), 1);
    }
};

DK_REGISTER_TEST(UnreadableItemsTest)

#include "tst_unreadable_items.moc"
