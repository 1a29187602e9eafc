// The stand-in's club records (tables, pricing rules, expenses, canteen products, members)
// and games: reply shapes, the token check, one club's records kept from another's.
#include "stand_in_fixture.h"
#include "support/test_registry.h"

using dk::test::HttpResult;
using dk::test::StandIn;
using dk::test::jsonText;

namespace {

// Builds the raw JSON bytes of one object from key and value pairs, so data rows can write request
// bodies inline. jsonText does the serialising.
QByteArray obj(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    return jsonText(QJsonObject(fields));
}

// Returns an object's keys sorted, so a comparison with an expected key list does not depend on
// order.
QStringList sortedKeys(const QJsonObject &o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}

// True only for a JSON number that QVariant reports as LongLong, meaning one read as a whole
// number. This tells an id written as 5 apart from one written as 5.0, which isDouble alone cannot
// do.
bool isJsonInteger(const QJsonValue &v)
{
    return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

} // namespace

// Each slot builds its own StandIn and signs clubs in with club(), which hands back the token and
// userId that the requests below use.
class RecordRoutesTest : public QObject
{
    Q_OBJECT

private slots:
    // One row per route that needs a token. The id 1 in the paths belongs to no record, and the
    // test expects 401 rather than 404, so the token check must come before any lookup. Each row
    // is named by its method and path, for example "DELETE /api/tables/1".
    void everyProtectedRouteRefusesAMissingToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        const QList<std::pair<const char *, const char *>> routes = {
            {"POST", "/api/logout"}, {"GET", "/api/user-data"}, {"POST", "/api/update-club"},
            {"POST", "/api/update-password"}, {"POST", "/api/update-pin"},
            {"GET", "/api/tables"}, {"POST", "/api/tables"}, {"PUT", "/api/tables/1"}, {"DELETE", "/api/tables/1"},
            {"GET", "/api/pricelists"}, {"POST", "/api/pricelists"}, {"PUT", "/api/pricelists/1"},
            {"DELETE", "/api/pricelists/1"},
            {"GET", "/api/allexpenses"}, {"POST", "/api/expenses"}, {"PUT", "/api/updateexpenses/1"},
            {"DELETE", "/api/deleteexpenses/1"},
            {"GET", "/api/products"}, {"POST", "/api/products"}, {"PUT", "/api/products/1"},
            {"DELETE", "/api/products/1"},
            {"GET", "/api/allmembers"}, {"GET", "/api/singlemember/1"}, {"POST", "/api/memcreate"},
            {"PUT", "/api/updatemem/1"}, {"DELETE", "/api/deletemember/1"}, {"POST", "/api/paymentmem/1"},
            {"GET", "/api/all"}, {"GET", "/api/table-history/1"}, {"POST", "/api/gameend/1"},
            {"DELETE", "/api/delete/1"},
        };
        // Unpacks each pair with a structured binding. The row name joins method and path with a
        // space.
        for (const auto &[method, path] : routes)
            QTest::newRow(QByteArray(method) + ' ' + path) << QByteArray(method) << QString::fromLatin1(path);
    }

    // A club exists, so the refusal cannot come from an empty store. Each route is tried twice and
    // must give the same 401 JSON reply both times.
    void everyProtectedRouteRefusesAMissingToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        StandIn s;
        s.club(QStringLiteral("a@club.test"));
        // Tries the empty token and a text that no sign-in ever issued.
        for (const QString &token : {QString(), QStringLiteral("not-a-token")}) {
            const HttpResult r = s.send(method, path, "{}", token);
            QCOMPARE(r.status, 401);
            QCOMPARE(r.message(), QStringLiteral("Unauthenticated."));
            QCOMPARE(r.json().value("status"), QJsonValue(false));
        }
    }

    // Each row names a record kind's four routes, which differ in shape for expenses and members.
    // It also holds a create body and an update body, the exact key set every listed item must
    // have, and text pieces the raw list reply must contain after the update.
    void eachKindAnswersItsDocumentedShape_data()
    {
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QString>("createPath");
        QTest::addColumn<QString>("updatePrefix");
        QTest::addColumn<QString>("deletePrefix");
        QTest::addColumn<QByteArray>("createBody");
        QTest::addColumn<QByteArray>("updateBody");
        QTest::addColumn<QStringList>("itemKeys");
        QTest::addColumn<QStringList>("rawAfterUpdate"); // fragments of the list reply's text

        // Keys every kind carries on top of its own fields.
        const QStringList common{"id", "snooker_club_id", "created_at", "updated_at"};
        // The piece "default_minutes":45, with its trailing comma requires the value to be written
        // as a whole number, not 45.0, and not as the object's last key.
        QTest::newRow("tables") << "/api/tables" << "/api/tables" << "/api/tables/" << "/api/tables/"
            << obj({{"table_name", "Table 1"}})
            << obj({{"table_name", "Table One"}, {"default_minutes", 45}})
            << common + QStringList{"table_name", "default_minutes"}
            << QStringList{"\"table_name\":\"Table One\"", "\"default_minutes\":45,"};
        // "cost":12.5, checks that a fractional price comes back exactly, alongside the changed
        // rate_type.
        QTest::newRow("pricelists") << "/api/pricelists" << "/api/pricelists" << "/api/pricelists/" << "/api/pricelists/"
            << obj({{"game_type", "Frame"}, {"cost", 150.0}, {"rate_type", "fixed"}})
            << obj({{"game_type", "Century"}, {"cost", 12.5}, {"rate_type", "per_minute"}})
            << common + QStringList{"game_type", "cost", "rate_type"}
            << QStringList{"\"game_type\":\"Century\"", "\"cost\":12.5,", "\"rate_type\":\"per_minute\""};
        // "cost":2000.0 requires money to be written with a fractional part even when the amount
        // is whole.
        QTest::newRow("expenses") << "/api/allexpenses" << "/api/expenses" << "/api/updateexpenses/" << "/api/deleteexpenses/"
            << obj({{"name", "Chalk"}, {"cost", 150.0}, {"date", "2025-03-07"}})
            << obj({{"name", "Cloth"}, {"cost", 2000.0}, {"date", "2025-03-08"}})
            << common + QStringList{"name", "cost", "date"}
            << QStringList{"\"name\":\"Cloth\"", "\"cost\":2000.0,", "\"date\":\"2025-03-08\""};
        // Money comes back with a fraction ("cost":60.0) while quantity stays a whole number
        // ("quantity":5).
        QTest::newRow("products") << "/api/products" << "/api/products" << "/api/products/" << "/api/products/"
            << obj({{"name", "Tea"}, {"cost", 50.0}, {"category", "Drinks"}, {"quantity", 10}})
            << obj({{"name", "Green tea"}, {"cost", 60.0}, {"category", "Drinks"}, {"quantity", 5}})
            << common + QStringList{"name", "cost", "category", "quantity"}
            << QStringList{"\"name\":\"Green tea\"", "\"cost\":60.0,", "\"quantity\":5,"};
        // The member update sends no number, and the piece "number":null requires that key to stay
        // present as null rather than vanish. history_log is expected among the keys even though
        // no body sends it.
        QTest::newRow("members") << "/api/allmembers" << "/api/memcreate" << "/api/updatemem/" << "/api/deletemember/"
            << obj({{"name", "Ali"}, {"number", "+923001234567"}})
            << obj({{"name", "Ali Khan"}, {"current_balance", 150.0}})
            << common + QStringList{"name", "number", "current_balance", "history_log"}
            << QStringList{"\"name\":\"Ali Khan\"", "\"number\":null", "\"current_balance\":150.0,"};
    }

    // Takes one record through its whole life. An empty list, then a create that answers 201 with
    // a whole-number id, then a list with exact keys and the owner's id. Then an update and a
    // raw-text check, an update of an unknown id, a delete, and a second delete that must fail.
    void eachKindAnswersItsDocumentedShape()
    {
        QFETCH(QString, listPath);
        QFETCH(QString, createPath);
        QFETCH(QString, updatePrefix);
        QFETCH(QString, deletePrefix);
        QFETCH(QByteArray, createBody);
        QFETCH(QByteArray, updateBody);
        QFETCH(QStringList, itemKeys);
        QFETCH(QStringList, rawAfterUpdate);
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));

        // A fresh StandIn holds no records of this kind.
        QCOMPARE(s.get(listPath, club.token).list().size(), 0);

        const HttpResult created = s.post(createPath, createBody, club.token);
        // On failure, prints the reply body, where a validation message would appear.
        QVERIFY2(created.status == 201, created.body.constData());
        QCOMPARE(created.json().value("status"), QJsonValue(true));
        const QJsonValue idValue = created.data().value("id");
        QVERIFY(isJsonInteger(idValue));
        const qint64 id = idValue.toInteger();

        const HttpResult listed = s.get(listPath, club.token);
        QCOMPARE(listed.status, 200);
        QCOMPARE(listed.list().size(), 1);
        const QJsonObject item = listed.list().first().toObject();
        // itemKeys is the fetched copy, so sorting it in place leaves the data row as written.
        itemKeys.sort();
        QCOMPARE(sortedKeys(item), itemKeys);
        QCOMPARE(item.value("id").toInteger(), id);
        QVERIFY(isJsonInteger(item.value("snooker_club_id")));
        // snooker_club_id must equal the signed-in club's userId, which ties the record to its
        // owner.
        QCOMPARE(item.value("snooker_club_id").toInteger(), club.userId);
        QVERIFY(item.value("created_at").isString());

        const HttpResult updated = s.put(updatePrefix + QString::number(id), updateBody, club.token);
        QVERIFY2(updated.status == 200, updated.body.constData());
        QCOMPARE(updated.data().value("id").toInteger(), id);
        // Checked on the raw bytes, because parsing would hide how numbers were written (150 or
        // 150.0) and whether a key is null or absent.
        const QByteArray raw = s.get(listPath, club.token).body;
        for (const QString &fragment : rawAfterUpdate)
            QVERIFY2(raw.contains(fragment.toUtf8()), raw.constData());

        // 999999 is taken to be no record's id in a fresh store, so the update must answer 404.
        QCOMPARE(s.put(updatePrefix + "999999", updateBody, club.token).status, 404);

        const HttpResult deleted = s.del(deletePrefix + QString::number(id), club.token);
        QCOMPARE(deleted.status, 200);
        QCOMPARE(deleted.json().value("status"), QJsonValue(true));
        QCOMPARE(s.get(listPath, club.token).list().size(), 0);
        // The same delete again must fail with 404 and still carry a message.
        const HttpResult again = s.del(deletePrefix + QString::number(id), club.token);
        QCOMPARE(again.status, 404);
        QVERIFY(!again.message().isEmpty());
    }

    // Each row posts one bad body with a valid token and expects an exact status and message. A
    // wrong-typed or blank field gives 422; a body that is not a JSON object gives 400.
    void badBodiesAreRefusedWithAMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing name") << "/api/tables" << obj({{"default_minutes", 30}}) << 422
                                      << "The table_name field is required.";
        // A name of only spaces counts as missing, so the value is trimmed before the required
        // check.
        QTest::newRow("blank name") << "/api/tables" << obj({{"table_name", "  "}}) << 422
                                    << "The table_name field is required.";
        // "30" sent as text is refused, so numeric text is not converted to a number.
        QTest::newRow("minutes as text") << "/api/tables" << obj({{"table_name", "T"}, {"default_minutes", "30"}})
                                         << 422 << "The default_minutes field must be an integer.";
        QTest::newRow("cost as text") << "/api/pricelists"
                                      << obj({{"game_type", "Frame"}, {"cost", "150"}, {"rate_type", "fixed"}})
                                      << 422 << "The cost field must be a number.";
        // 1.5 is a JSON number but not a whole one, so quantity refuses it.
        QTest::newRow("quantity fraction") << "/api/products"
                                           << obj({{"name", "Tea"}, {"cost", 5.0}, {"category", "D"}, {"quantity", 1.5}})
                                           << 422 << "The quantity field must be an integer.";
        // No table 1 was created, yet the answer is the field error. The gameend body is validated
        // whatever the path's table id is.
        QTest::newRow("game type number") << "/api/gameend/1" << obj({{"game_type", 5}}) << 422
                                          << "The game_type field must be a string.";
        // Form-encoded text and a JSON array both fail the object check with the same 400 message.
        QTest::newRow("not json") << "/api/expenses" << QByteArray("name=Chalk") << 400
                                  << "The request body must be a JSON object.";
        QTest::newRow("a list") << "/api/memcreate" << QByteArray("[1,2]") << 400
                                << "The request body must be a JSON object.";
    }

    // With a valid token, only the body check can decide the status.
    void badBodiesAreRefusedWithAMessage()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        const HttpResult r = s.post(path, body, club.token);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
    }

    void textsComeBackAsTheyWereSent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes and backslash") << QStringLiteral("Table \"A\" \\ back");
        QTest::newRow("line breaks and tab") << QStringLiteral("one\ntwo\r\tthree");
        QTest::newRow("control character") << QString(QChar(0x01)) + QStringLiteral("x") + QChar(0x1f);
        QTest::newRow("urdu and emoji") << QStringLiteral("\u0645\u06cc\u0632 \U0001F3B1");
    }

    // Sends one name through create and list. The reply must be valid JSON and hand back the same
    // string.
    void textsComeBackAsTheyWereSent()
    {
        QFETCH(QString, name);
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        QCOMPARE(s.post("/api/tables", jsonText(QJsonObject{{"table_name", name}}), club.token).status, 201);
        const HttpResult listed = s.get("/api/tables", club.token);
        QJsonParseError error;
        // Checks that the whole body parses, not only that one value can be read out of it.
        QJsonDocument::fromJson(listed.body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(listed.list().first().toObject().value("table_name").toString(), name);
    }

    // An unknown path answers 404 with a JSON message, and an unhandled method on a known path
    // answers 405. A non-numeric id such as "abc" is treated as an unknown path.
    void unknownPathsAndMethodsAnswerJson()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        const HttpResult missing = s.get(QStringLiteral("/api/nothing-here"), club.token);
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.message(), QStringLiteral("Not found."));
        QCOMPARE(s.send("PATCH", QStringLiteral("/api/tables"), "{}", club.token).status, 405);
        QCOMPARE(s.get(QStringLiteral("/api/tables/abc"), club.token).status, 404);
    }

    // A new member has a zero balance, an empty ledger, and no number or a null one. An update
    // that sets the balance to 500 is logged as a khata entry. A payment of 200 then gives 500 -
    // 200 = 300 and a payment entry with balance_after 300, listed after the debt.
    void memberPaymentAndLedger()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        const qint64 id = s.post("/api/memcreate", obj({{"name", "Ali"}}), club.token).data().value("id").toInteger();

        const QJsonObject fresh = s.get("/api/singlemember/" + QString::number(id), club.token).data();
        QCOMPARE(fresh.value("current_balance").toDouble(), 0.0);
        QCOMPARE(fresh.value("history_log").toArray().size(), 0);
        // Either an absent key or a null value passes, since no number was sent.
        QVERIFY(!fresh.contains("number") || fresh.value("number").isNull());

        // A khata debt pushed as the member's new balance.
        s.put("/api/updatemem/" + QString::number(id), obj({{"name", "Ali"}, {"current_balance", 500.0}}), club.token);

        // The amount is sent as the whole number 200, yet the reply's new_balance must be written
        // as 300.0.
        const HttpResult paid = s.post("/api/paymentmem/" + QString::number(id), obj({{"amount", 200}}), club.token);
        QCOMPARE(paid.status, 200);
        QVERIFY2(paid.body.contains("\"new_balance\":300.0"), paid.body.constData());

        const HttpResult single = s.get("/api/singlemember/" + QString::number(id), club.token);
        QCOMPARE(single.status, 200);
        const QJsonObject member = single.data();
        QCOMPARE(member.value("id").toInteger(), id);
        QCOMPARE(member.value("current_balance").toDouble(), 300.0);
        const QJsonArray ledger = member.value("history_log").toArray();
        // Exactly two entries, oldest first: the update's 500 as khata, then the payment.
        QCOMPARE(ledger.size(), 2);
        const QJsonObject debt = ledger.at(0).toObject();
        const QJsonObject payment = ledger.at(1).toObject();
        QCOMPARE(debt.value("type").toString(), QStringLiteral("khata"));
        QCOMPARE(debt.value("amount").toDouble(), 500.0);
        QCOMPARE(payment.value("type").toString(), QStringLiteral("payment"));
        QCOMPARE(payment.value("amount").toDouble(), 200.0);
        QCOMPARE(payment.value("balance_after").toDouble(), 300.0);
        for (const char *key : {"date", "type", "amount", "description", "balance_after"})
            QVERIFY2(payment.contains(key), key);
        // Checked on the raw body, so balance_after must be written with a fractional part.
        QVERIFY(single.body.contains("\"balance_after\":300.0"));

        // A zero amount and an amount sent as text both fail with 422. An unknown member id gives
        // 404 for both payment and fetch.
        QCOMPARE(s.post("/api/paymentmem/" + QString::number(id), obj({{"amount", 0}}), club.token).status, 422);
        QCOMPARE(s.post("/api/paymentmem/" + QString::number(id), obj({{"amount", "50"}}), club.token).status, 422);
        QCOMPARE(s.post("/api/paymentmem/999999", obj({{"amount", 50}}), club.token).status, 404);
        QCOMPARE(s.get("/api/singlemember/999999", club.token).status, 404);
    }

    // Club b must see none of club a's records. Its lists come back empty, and every use of one of
    // a's ids answers 404, whether fetch, update, delete, payment or game delete.
    void clubsAreKeptApart()
    {
        StandIn s;
        const auto a = s.club(QStringLiteral("a@club.test"));
        const auto b = s.club(QStringLiteral("b@club.test"));
        QVERIFY(a.userId != b.userId);
        const qint64 table = s.post("/api/tables", obj({{"table_name", "A1"}}), a.token).data().value("id").toInteger();
        const qint64 member = s.post("/api/memcreate", obj({{"name", "Ali"}}), a.token).data().value("id").toInteger();
        // a's game is pushed to table 1, which is why table-history/1 appears among b's empty
        // lists.
        const qint64 game = s.post("/api/gameend/1", obj({{"game_type", "Frame"}}), a.token).data().value("id").toInteger();

        for (const char *path : {"/api/tables", "/api/allmembers", "/api/all", "/api/table-history/1"})
            QCOMPARE(s.get(path, b.token).list().size(), 0);
        QCOMPARE(s.get("/api/singlemember/" + QString::number(member), b.token).status, 404);
        QCOMPARE(s.put("/api/tables/" + QString::number(table), obj({{"table_name", "Mine"}}), b.token).status, 404);
        QCOMPARE(s.del("/api/tables/" + QString::number(table), b.token).status, 404);
        QCOMPARE(s.post("/api/paymentmem/" + QString::number(member), obj({{"amount", 10}}), b.token).status, 404);
        QCOMPARE(s.del("/api/delete/" + QString::number(game), b.token).status, 404);

        // Another club's server id in a push makes a game of the pushing club, not an update.
        const HttpResult pushed = s.post("/api/gameend/1", obj({{"server_id", game}, {"game_type", "Century"}}), b.token);
        QCOMPARE(pushed.status, 201);
        // b's game gets its own new id. The lines below check that a's game is left as it was.
        QVERIFY(pushed.data().value("id").toInteger() != game);

        // a still has exactly one game, still "Frame", and its table keeps the name "A1" despite
        // b's rename attempt.
        const QJsonArray aGames = s.get("/api/all", a.token).list();
        QCOMPARE(aGames.size(), 1);
        QCOMPARE(aGames.first().toObject().value("game_type").toString(), QStringLiteral("Frame"));
        QCOMPARE(s.get("/api/tables", a.token).list().first().toObject().value("table_name").toString(),
                 QStringLiteral("A1"));
        // b's token still leads to b's own account.
        QCOMPARE(s.get("/api/user-data", b.token).data().value("email").toString(), QStringLiteral("b@club.test"));
    }
};

// Games are pushed to /api/gameend/<table id>. The body's server_id decides between making a new
// game (201) and updating a known one (200).
class GameRoutesTest : public QObject
{
    Q_OBJECT

    static QJsonObject pushBody()
    {
        // The push of a running game: a start time, no end time, one product line and two member
        // ids. The table comes from the path, not from the body.
        return QJsonObject{
            {"start_time", "2025-03-07 09:00:00"},
            {"game_total", 0},
            {"products", QJsonArray{QJsonObject{{"productId", 4}, {"name", "Tea"}, {"quantity", 2},
                                                {"unit_cost", 50.0}, {"total_cost", 100.0}}}},
            {"member_ids", QJsonArray{3, 5}},
            {"game_type", "Frame"},
            {"player_mode", "Single"},
            {"price_per_minute", 150.0},
        };
    }

private slots:
    // The first push makes a game whose server_id equals its id. The listed game echoes the push,
    // takes table_id 7 from the path, leaves unsent end_time and total_price null, and has status
    // "unpaid".
    void pushListAndDelete()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        const HttpResult pushed = s.post("/api/gameend/7", jsonText(pushBody()), club.token);
        QCOMPARE(pushed.status, 201);
        const QJsonObject stored = pushed.data();
        QVERIFY(isJsonInteger(stored.value("id")));
        const qint64 id = stored.value("id").toInteger();
        QCOMPARE(stored.value("server_id").toInteger(), id);

        const HttpResult all = s.get("/api/all", club.token);
        QCOMPARE(all.list().size(), 1);
        const QJsonObject game = all.list().first().toObject();
        QCOMPARE(game.value("server_id").toInteger(), id);
        QVERIFY(isJsonInteger(game.value("server_id")));
        QCOMPARE(game.value("table_id").toInteger(), 7);
        QCOMPARE(game.value("snooker_club_id").toInteger(), club.userId);
        QCOMPARE(game.value("member_ids").toArray(), (QJsonArray{3, 5}));
        QCOMPARE(game.value("products").toArray().first().toObject().value("name").toString(), QStringLiteral("Tea"));
        QCOMPARE(game.value("start_time").toString(), QStringLiteral("2025-03-07 09:00:00"));
        QVERIFY(game.value("end_time").isNull());
        QVERIFY(game.value("total_price").isNull());   // still running: no bill yet
        QCOMPARE(game.value("status").toString(), QStringLiteral("unpaid"));
        // Raw-body checks fix the number format (money with a fraction) and require product lines
        // to keep their keys in the order productId, name, quantity.
        QVERIFY(all.body.contains("\"price_per_minute\":150.0"));
        QVERIFY(all.body.contains("\"unit_cost\":50.0"));
        QVERIFY(all.body.contains("{\"productId\":4,\"name\":\"Tea\",\"quantity\":2,"));

        // table-history filters by the table id in the path: 7 has the game, 8 has none.
        QCOMPARE(s.get("/api/table-history/7", club.token).list().size(), 1);
        QCOMPARE(s.get("/api/table-history/8", club.token).list().size(), 0);

        QCOMPARE(s.del("/api/delete/" + QString::number(id), club.token).status, 200);
        QCOMPARE(s.get("/api/all", club.token).list().size(), 0);
        // Once deleted, the same id answers 404.
        QCOMPARE(s.del("/api/delete/" + QString::number(id), club.token).status, 404);
    }

    // A push that carries a known server_id returns 200 with that id and updates the game in
    // place. A later push without end_time, status, payment_mode and ticket_id keeps their earlier
    // values. game_total is shown as total_price. An unknown server_id makes a new game.
    void aPushWithAKnownServerIdUpdatesThatGame()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        const qint64 id = s.post("/api/gameend/7", jsonText(pushBody()), club.token).data().value("id").toInteger();

        QJsonObject ended = pushBody();
        ended.insert("game_total", 450.0);
        ended.insert("server_id", id);
        ended.insert("end_time", "2025-03-07 10:00:00");
        ended.insert("status", "paid");
        ended.insert("payment_mode", "cash");
        // ticket_id lies beyond the 32-bit range, so it must be stored and written back as a
        // 64-bit whole number without loss.
        ended.insert("ticket_id", qint64(1741330000123));
        const HttpResult second = s.post("/api/gameend/7", jsonText(ended), club.token);
        QCOMPARE(second.status, 200);
        QCOMPARE(second.data().value("id").toInteger(), id);

        // Pushed again later with only the seven keys: what it does not carry stays.
        QJsonObject plain = pushBody();
        plain.insert("server_id", id);
        plain.insert("game_total", 450.0);
        QCOMPARE(s.post("/api/gameend/7", jsonText(plain), club.token).status, 200);

        const HttpResult all = s.get("/api/all", club.token);
        QCOMPARE(all.list().size(), 1);
        const QJsonObject game = all.list().first().toObject();
        QCOMPARE(game.value("server_id").toInteger(), id);
        QCOMPARE(game.value("end_time").toString(), QStringLiteral("2025-03-07 10:00:00"));
        QCOMPARE(game.value("status").toString(), QStringLiteral("paid"));
        QCOMPARE(game.value("payment_mode").toString(), QStringLiteral("cash"));
        QCOMPARE(game.value("ticket_id").toInteger(), qint64(1741330000123));
        // total_price holds the pushed game_total of 450, written as 450.0.
        QCOMPARE(game.value("total_price").toDouble(), 450.0);
        QVERIFY(all.body.contains("\"total_price\":450.0"));

        // An id the stand-in does not know makes a new game.
        QJsonObject stranger = pushBody();
        stranger.insert("server_id", 987654);
        const HttpResult created = s.post("/api/gameend/7", jsonText(stranger), club.token);
        QCOMPARE(created.status, 201);
        // The unknown id is not taken over; the new game gets one of its own, which makes two in
        // all.
        QVERIFY(created.data().value("id").toInteger() != 987654);
        QCOMPARE(s.get("/api/all", club.token).list().size(), 2);
    }

    // Pushing a known server_id to another table's path moves the game. Table 7's history loses it
    // and table 9's gains it.
    void aGameMovedToAnotherTableFollowsIt()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        const qint64 id = s.post("/api/gameend/7", jsonText(pushBody()), club.token).data().value("id").toInteger();
        QJsonObject moved = pushBody();
        moved.insert("server_id", id);
        s.post("/api/gameend/9", jsonText(moved), club.token);
        QCOMPARE(s.get("/api/table-history/7", club.token).list().size(), 0);
        QCOMPARE(s.get("/api/table-history/9", club.token).list().size(), 1);
    }
};

// Adds both classes to the project's test registry. The moc include that follows is needed because
// these Q_OBJECT classes are declared in this .cpp.
DK_REGISTER_TEST(RecordRoutesTest)
DK_REGISTER_TEST(GameRoutesTest)

#include "tst_stand_in_records.moc"
