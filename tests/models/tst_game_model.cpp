/*
 * Data-driven tests for how GameModel and GameProduct read a loosely typed map and write it back
 * through toJson. The map comes either from a back-end JSON object through backendObject or from a
 * database row of plain variants. Each _data slot adds rows whose values must match its addColumn
 * types in order, and the paired slot reads them back with QFETCH. The checks cover list fields
 * kept as text, numeric keys that convert leniently against keys that throw ConversionError, the
 * key order and nulls of the written map, partial replacement by copyWith, and durations between
 * two stored time strings.
 */
#include "support/test_registry.h"

#include "core/models/conversion_error.h"
#include "core/models/game_model.h"
#include "model_test_support.h"

#include <QtTest>

using namespace dk;
using dk::test::backendObject;

// Q_OBJECT together with the generated .moc include at the end of the file lets QtTest find the
// private slots, and the class is passed to DK_REGISTER_TEST.
class GameModelTest : public QObject
{
    Q_OBJECT
private slots:
    // "member_ids" and "products" arrive as JSON lists from the back-end and as text from
    // a database row; both end up as the same compact text.
    void memberIdsListOrText_data()
    {
        // input is what fromJson reads, raw is the expected memberIdsRaw, ids is what
        // memberIdsList parses from it, and written is the member_ids text that toJson produces.
        QTest::addColumn<QVariantMap>("input");
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("written");
        // The back-end list [3,5] is kept as compact text, so it matches the stored-text row on
        // the next line field for field.
        QTest::newRow("back-end list") << backendObject("{\"member_ids\":[3,5]}")
                                       << std::optional<QString>("[3,5]") << QList<qint64>{3, 5} << "[3,5]";
        QTest::newRow("stored text") << QVariantMap{{"member_ids", "[3,5]"}}
                                     << std::optional<QString>("[3,5]") << QList<qint64>{3, 5} << "[3,5]";
        // Absent, null and a bare number all leave memberIdsRaw unset. toJson then writes "[]" in
        // place of the missing text.
        QTest::newRow("absent") << QVariantMap{} << std::optional<QString>() << QList<qint64>{} << "[]";
        QTest::newRow("null") << backendObject("{\"member_ids\":null}")
                              << std::optional<QString>() << QList<qint64>{} << "[]";
        QTest::newRow("number dropped") << backendObject("{\"member_ids\":5}")
                                        << std::optional<QString>() << QList<qint64>{} << "[]";
        // Empty text is kept and written back as empty, not replaced by "[]". Only an unset
        // memberIdsRaw gets the "[]" default.
        QTest::newRow("empty text") << QVariantMap{{"member_ids", ""}}
                                    << std::optional<QString>("") << QList<qint64>{} << "";
        // Text that is not JSON, or not a JSON list, is kept verbatim and written back unchanged,
        // but it yields no ids.
        QTest::newRow("not json") << QVariantMap{{"member_ids", "3,5"}}
                                  << std::optional<QString>("3,5") << QList<qint64>{} << "3,5";
        QTest::newRow("not a list") << QVariantMap{{"member_ids", "{\"a\":3}"}}
                                    << std::optional<QString>("{\"a\":3}") << QList<qint64>{} << "{\"a\":3}";
        // Elements convert leniently one by one: null reads 0, "4" reads 4, and 2.9 truncates to
        // 2. The raw text is still written back exactly as given.
        QTest::newRow("loose elements") << QVariantMap{{"member_ids", "[null,\"4\",2.9]"}}
                                        << std::optional<QString>("[null,\"4\",2.9]")
                                        << QList<qint64>{0, 4, 2} << "[null,\"4\",2.9]";
    }
    void memberIdsListOrText()
    {
        QFETCH(QVariantMap, input);
        QFETCH(std::optional<QString>, raw);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, written);
        const GameModel g = GameModel::fromJson(input);
        QCOMPARE(g.memberIdsRaw, raw);
        QCOMPARE(g.memberIdsList(), ids);
        // hasMembers follows the parsed list, not the presence of raw text, so the "not json" row
        // with text "3,5" reports no members.
        QCOMPARE(g.hasMembers(), !ids.isEmpty());
        QCOMPARE(g.toJson().value("member_ids").toString(), written);
    }

    // count is the expected size of productsList. When the list cannot be read at all, the whole
    // result is empty rather than partial.
    void productsListSkipsAndFails_data()
    {
        QTest::addColumn<QVariant>("products");
        QTest::addColumn<int>("count");
        const char *one = "{\"productId\":4,\"name\":\"Tea\",\"quantity\":2,\"unit_cost\":50,\"total_cost\":100}";
        // The bare number 7 is skipped, so only the product object counts, giving 1.
        QTest::newRow("object and bare number") << QVariant(QStringLiteral("[%1,7]").arg(one)) << 1;
        // The back-end list holds two copies of the same product, and both are read.
        QTest::newRow("back-end list")
            << backendObject(QStringLiteral("{\"products\":[%1,%1]}").arg(one).toUtf8()).value("products") << 2;
        QTest::newRow("not json") << QVariant("Tea x2") << 0;
        QTest::newRow("not a list") << QVariant(QString::fromUtf8(one)) << 0;
        // An object element whose name is a number fails conversion and empties the whole list. A
        // non-object element, as in the first row, is only skipped.
        QTest::newRow("wrong kind inside") << QVariant(QStringLiteral("[%1,{\"name\":5}]").arg(one)) << 0;
        QTest::newRow("empty text") << QVariant("") << 0;
        QTest::newRow("absent") << QVariant() << 0;
    }
    void productsListSkipsAndFails()
    {
        QFETCH(QVariant, products);
        QFETCH(int, count);
        const GameModel g = GameModel::fromJson({{"products", products}});
        const QList<GameProduct> list = g.productsList();
        QCOMPARE(list.size(), count);
        QCOMPARE(g.hasProducts(), count > 0);
        // The first product is compared only when the row expects at least one.
        if (count > 0) {
            // The positional values mirror the JSON in one: productId 4, name Tea, quantity 2,
            // unit_cost 50 and total_cost 100.
            const GameProduct expected{4, "Tea", 2, 50.0, 100.0};
            QCOMPARE(list.first(), expected);
        }
    }

    // Numbers given as text or as whole reals are accepted: "12" reads 12, 2.0 reads 2 and "45.5"
    // reads 45.5. A missing name becomes empty text.
    void gameProductTolerantNumbers()
    {
        const GameProduct p = GameProduct::fromJson(
            backendObject("{\"productId\":\"12\",\"quantity\":2.0,\"unit_cost\":\"45.5\",\"total_cost\":91}"));
        QCOMPARE(p, (GameProduct{12, "", 2, 45.5, 91.0}));
        // The written form keeps a fixed key order. It writes quantity as an integer and both
        // costs as reals, so 91 comes out as 91.0.
        QCOMPARE(p.toJson().toJson(),
                 QByteArray("{\"productId\":12,\"name\":\"\",\"quantity\":2,\"unit_cost\":45.5,\"total_cost\":91.0}"));
        // Text fields are strict: a number where the name is expected throws ConversionError
        // rather than being converted.
        QVERIFY_THROWS_EXCEPTION(ConversionError, GameProduct::fromJson({{"name", 5}}));
    }

    void tolerantNumbers_data()
    {
        // key and value build a one-key input map, and expected is what toJson writes back under
        // the same key.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected"); // null = absent
        QTest::newRow("table_id text") << "table_id" << QVariant("7") << QVariant(qint64(7));
        // Integer keys truncate reals, so 7.9 becomes 7, and unreadable text becomes 0.
        QTest::newRow("table_id real") << "table_id" << QVariant(7.9) << QVariant(qint64(7));
        QTest::newRow("table_id garbage") << "table_id" << QVariant("abc") << QVariant(qint64(0));
        QTest::newRow("table_id absent") << "table_id" << QVariant() << QVariant(qint64(0));
        QTest::newRow("is_synced text") << "is_synced" << QVariant("1") << QVariant(qint64(1));
        // price_per_minute defaults to 0.0 when absent, whereas total_price stays null when absent
        // or null.
        QTest::newRow("price text") << "price_per_minute" << QVariant("150") << QVariant(150.0);
        QTest::newRow("price absent") << "price_per_minute" << QVariant() << QVariant(0.0);
        QTest::newRow("total absent") << "total_price" << QVariant() << QVariant();
        QTest::newRow("total null") << "total_price" << QVariant::fromValue(nullptr) << QVariant();
        // Unreadable text for total_price is written as 0.0, not null, so null only survives a
        // missing or null input.
        QTest::newRow("total garbage") << "total_price" << QVariant("n/a") << QVariant(0.0);
        // An integer total is widened to a double. The typeId check in tolerantNumbers makes this
        // difference observable.
        QTest::newRow("total integer") << "total_price" << QVariant(qint64(450)) << QVariant(450.0);
    }
    void tolerantNumbers()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QVariantMap input;
        // Only valid values are inserted, so the absent rows really lack the key.
        // QVariant::fromValue(nullptr) is valid, so the null row does insert it.
        if (value.isValid()) input.insert(key, value);
        const QVariant written = GameModel::fromJson(input).toJson().value(key);
        QCOMPARE(isNullish(written), !expected.isValid());
        if (expected.isValid()) {
            // Comparing typeId as well as value tells 450 apart from 450.0, which a plain QVariant
            // comparison could treat as equal.
            QCOMPARE(written.typeId(), expected.typeId());
            QCOMPARE(written, expected);
        }
    }

    // Keys taken without conversion refuse a value of another kind.
    void strictKeys_data()
    {
        // fails says whether fromJson must throw ConversionError for the whole map.
        QTest::addColumn<QVariantMap>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("id as text") << QVariantMap{{"id", "7"}} << true;
        QTest::newRow("id as bool") << backendObject("{\"id\":true}") << true;
        // A real with a fraction is refused for an id key, while a whole real such as 7.0 is
        // accepted in a later row.
        QTest::newRow("server_id with fraction") << QVariantMap{{"server_id", 7.5}} << true;
        // Text is refused for ticket_id even when it holds only digits.
        QTest::newRow("ticket_id as text") << QVariantMap{{"ticket_id", "1741338000000"}} << true;
        QTest::newRow("game_type number") << backendObject("{\"game_type\":3}") << true;
        QTest::newRow("player_mode list") << backendObject("{\"player_mode\":[]}") << true;
        QTest::newRow("start_time number") << backendObject("{\"start_time\":1741338000}") << true;
        QTest::newRow("payment_mode object") << backendObject("{\"payment_mode\":{}}") << true;
        QTest::newRow("status number") << backendObject("{\"status\":1}") << true;
        // Null is accepted for every strict key and leaves the field unset.
        QTest::newRow("ids null") << backendObject("{\"id\":null,\"server_id\":null,\"ticket_id\":null}") << false;
        QTest::newRow("whole real id") << QVariantMap{{"id", 7.0}, {"ticket_id", 1741338000000.0}} << false;
        QTest::newRow("texts null") << backendObject("{\"game_type\":null,\"end_time\":null,\"status\":null}") << false;
    }
    void strictKeys()
    {
        QFETCH(QVariantMap, input);
        QFETCH(bool, fails);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, GameModel::fromJson(input));
        } else {
            const GameModel g = GameModel::fromJson(input);
            // With nothing usable given, status falls back to "unpaid" and gameType stays empty.
            QCOMPARE(g.status, QStringLiteral("unpaid"));
            QCOMPARE(g.gameType, QString());
        }
    }

    void backendGameReadsFully()
    {
        // The member_ids and products arrays, the null updated_at and the real total_price all
        // come from one back-end object.
        const GameModel g = GameModel::fromJson(backendObject(
            "{\"id\":9,\"server_id\":31,\"table_id\":2,\"snooker_club_id\":5,\"member_ids\":[3],"
            "\"products\":[],\"game_type\":\"Snooker\",\"player_mode\":\"Double\","
            "\"start_time\":\"2025-03-07 09:00:00\",\"end_time\":\"2025-03-07 10:05:30\","
            "\"price_per_minute\":300,\"total_price\":19650.0,\"created_at\":\"2025-03-07T09:00:00.120\","
            "\"updated_at\":null,\"is_synced\":1,\"status\":\"paid\",\"payment_mode\":\"khata\","
            "\"ticket_id\":1741338000000}"));
        QCOMPARE(g.id, qint64(9));
        QCOMPARE(g.serverId, qint64(31));
        QCOMPARE(g.tableId, 2);
        QCOMPARE(g.snookerClubId, 5);
        // List fields are stored as compact JSON text, here "[3]" and "[]".
        QCOMPARE(g.memberIdsRaw, QStringLiteral("[3]"));
        QCOMPARE(g.productsRaw, QStringLiteral("[]"));
        QCOMPARE(g.playerMode, QStringLiteral("Double"));
        QCOMPARE(g.pricePerMinute, 300.0);
        QCOMPARE(g.totalPrice, 19650.0);
        // A null updated_at leaves the optional empty.
        QVERIFY(!g.updatedAt);
        QCOMPARE(g.paymentMode, QStringLiteral("khata"));
        QCOMPARE(g.ticketId, qint64(1741338000000));
        // The test expects a game that has an end_time not to report itself as running.
        QVERIFY(!g.isRunning());
        // The written map reads back to the same game (it is also the database row).
        QCOMPARE(GameModel::fromJson(g.toJson().toVariantMap()), g);
    }

    void toJsonWithoutId()
    {
        // A default GameModel has no id, so the written map below must omit the "id" key entirely.
        GameModel g;
        g.tableId = 2;
        g.gameType = "Snooker";
        g.startTime = "2025-03-07 09:00:00";
        const OrderedMap m = g.toJson();
        // The key order is fixed and does not depend on which fields were set.
        QCOMPARE(m.keys(), (QStringList{"server_id", "table_id", "snooker_club_id", "member_ids", "products",
                                        "game_type", "player_mode", "start_time", "end_time", "price_per_minute",
                                        "total_price", "created_at", "updated_at", "is_synced", "status",
                                        "payment_mode", "ticket_id"}));
        // Unset optionals are written as null and price_per_minute as a real 0.0. The list fields
        // default to the text "[]", and status defaults to "unpaid".
        QCOMPARE(m.toJson(),
                 QByteArray("{\"server_id\":null,\"table_id\":2,\"snooker_club_id\":0,\"member_ids\":\"[]\","
                            "\"products\":\"[]\",\"game_type\":\"Snooker\",\"player_mode\":\"\","
                            "\"start_time\":\"2025-03-07 09:00:00\",\"end_time\":null,\"price_per_minute\":0.0,"
                            "\"total_price\":null,\"created_at\":null,\"updated_at\":null,\"is_synced\":0,"
                            "\"status\":\"unpaid\",\"payment_mode\":null,\"ticket_id\":null}"));
        g.id = 4;
        // Once id is set it is written first, ahead of server_id.
        QCOMPARE(g.toJson().keys().first(), QStringLiteral("id"));
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        GameModel g;
        g.id = 1;
        g.startTime = "2025-03-07 09:00:00";
        g.endTime = "2025-03-07 10:00:00";
        g.paymentMode = "cash";

        // A field set to std::nullopt counts as not given, so copyWith leaves endTime as it was
        // and cannot clear it this way.
        const GameModel same = g.copyWith({.endTime = std::nullopt});
        QCOMPARE(same, g);

        // Only the named fields change. The integer 450 is stored as 450.0, and fields that are
        // not named keep the source's values.
        const GameModel paid = g.copyWith({.totalPrice = 450, .isSynced = 0, .status = "paid"});
        QCOMPARE(paid.totalPrice, 450.0);
        QCOMPARE(paid.status, QStringLiteral("paid"));
        QCOMPARE(paid.endTime, g.endTime);
        QCOMPARE(paid.paymentMode, g.paymentMode);
        QCOMPARE(g.status, QStringLiteral("unpaid")); // the original is untouched
    }

    void durations_data()
    {
        // start and end go straight into startTime and endTime. ms is the expected duration() and
        // display the expected durationDisplay().
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<std::optional<qint64>>("ms");
        QTest::addColumn<QString>("display");
        using T = std::optional<QString>;
        using D = std::optional<qint64>;
        // 09:00:00 to 10:05:30 is 3930 s, or 3,930,000 ms. With an hour present the display shows
        // hours and minutes and drops the 30 seconds.
        QTest::newRow("hours") << T("2025-03-07 09:00:00") << T("2025-03-07 10:05:30") << D(3930000) << "1h 5m";
        // 65 s is under an hour, so it shows as minutes and seconds: 1m 5s.
        QTest::newRow("minutes") << T("2025-03-07 09:00:00") << T("2025-03-07 09:01:05") << D(65000) << "1m 5s";
        QTest::newRow("seconds") << T("2025-03-07 09:00:00") << T("2025-03-07 09:00:59") << D(59000) << "59s";
        QTest::newRow("whole hour") << T("2025-03-07 09:00:00") << T("2025-03-07 10:00:00") << D(3600000) << "1h 0m";
        // Both the space and the 'T' separator are read. The date part carries the span across
        // midnight: 23:30 to 00:10 is 40 minutes, or 2,400,000 ms.
        QTest::newRow("over midnight") << T("2025-03-07 23:30:00") << T("2025-03-08T00:10:00") << D(2400000) << "40m 0s";
        // The 250 ms fraction on the start is kept, giving 9750 ms, and the display truncates this
        // to 9s.
        QTest::newRow("iso with fraction") << T("2025-03-07T09:00:00.250") << T("2025-03-07 09:00:10") << D(9750) << "9s";
        // A missing, empty or unreadable time gives no duration, and the display shows "--".
        QTest::newRow("no end") << T("2025-03-07 09:00:00") << T() << D() << "--";
        QTest::newRow("empty end") << T("2025-03-07 09:00:00") << T("") << D() << "--";
        QTest::newRow("unreadable start") << T("07/03/2025 09:00") << T("2025-03-07 10:00:00") << D() << "--";
        // The negative difference is returned as it is, but the display clamps it to 0s.
        QTest::newRow("end before start") << T("2025-03-07 10:00:00") << T("2025-03-07 09:00:00") << D(-3600000)
                                          << "0s";
    }
    void durations()
    {
        QFETCH(std::optional<QString>, start);
        QFETCH(std::optional<QString>, end);
        QFETCH(std::optional<qint64>, ms);
        QFETCH(QString, display);
        GameModel g;
        g.startTime = start;
        g.endTime = end;
        QCOMPARE(g.duration(), ms);
        QCOMPARE(g.durationDisplay(), display);
    }
};

DK_REGISTER_TEST(GameModelTest)
#include "tst_game_model.moc"
