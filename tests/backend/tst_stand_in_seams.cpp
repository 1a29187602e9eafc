// The stand-in's test seams (canned answers, delays, recorded requests, seeding), its life
// across restarts, the demo club and the dorvel-backend program itself.
#include "stand_in_fixture.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>

using dk::backend::Override;
using dk::test::HttpResult;
using dk::test::StandIn;
using dk::test::jsonText;

// Uses the test controls on s.server, restarts the StandIn, prepares the demo club, and at the end
// runs the built program as its own process.
class StandInSeamsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each sign-in's writes of a product are watched: one made while the stored stock is not
    // what that sign-in was last given (another wrote since) counts the units it wrote over.
    void aStockWrittenFromAnOlderCopyIsCounted_data()
    {
        // With false, the second sign-in writes from its older copy. With true, it reads the list
        // again first, as a control.
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("the second sign-in writes from its older copy") << false;
        QTest::newRow("control: it reads the list again first") << true;
    }
    // Trace: the product is made with 10. The second sign-in reads 10, and the first writes 8. The
    // second, still holding 10, writes 7, which overwrites the first's two-unit drop, so -2 is
    // counted. After reading again it holds 8 and writes 5, and 0 is counted.
    void aStockWrittenFromAnOlderCopyIsCounted()
    {
        QFETCH(bool, readAgain);
        StandIn s;
        const auto first = s.club(QStringLiteral("a@club.test"));
        const auto second = s.club(QStringLiteral("a@club.test")); // the same club, signed in again
        const HttpResult created =
            s.post("/api/products", R"({"name":"Cola","cost":100,"category":"Drinks","quantity":10})", first.token);
        QCOMPARE(created.status, 201);
        const qint64 id = created.data().value("id").toInteger();
        const QString path = QStringLiteral("/api/products/%1").arg(id);
        auto stock = [](int quantity) {
            return QStringLiteral(R"({"name":"Cola","cost":100,"category":"Drinks","quantity":%1})").arg(quantity).toUtf8();
        };
        QCOMPARE(s.get("/api/products", second.token).status, 200); // given 10
        QCOMPARE(s.put(path, stock(8), first.token).status, 200);   // 2 sold
        if (readAgain) QCOMPARE(s.get("/api/products", second.token).status, 200);
        QCOMPARE(s.put(path, stock(readAgain ? 5 : 7), second.token).status, 200); // 3 sold from its copy
        QCOMPARE(s.server->stockWrittenOver(first.userId).value(id), readAgain ? 0 : -2);
        // Counts are kept per club id. An id with no writes has none.
        QVERIFY(s.server->stockWrittenOver(first.userId + 1).isEmpty());
    }

    // Override fields are given in order as status, body, delay in ms and use count. A count of 1
    // answers one request. With no count it keeps answering, as the two requests after the
    // wildcard show.
    void anOverrideAnswersWithItsStatusAndRawBody()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        s.server->setOverride("GET", "/api/tables", Override{500, "not json at all", 0, 1});
        const HttpResult canned = s.get("/api/tables", club.token);
        QCOMPARE(canned.status, 500);
        QCOMPARE(canned.body, QByteArray("not json at all"));
        QCOMPARE(s.get("/api/tables", club.token).status, 200);   // used up after one request

        // Any path, with no token needed: the override comes before the token check.
        s.server->setOverride("*", "*", Override{422, "{\"message\":\"Nope\"}"});
        QCOMPARE(s.get("/api/tables").message(), QStringLiteral("Nope"));
        QCOMPARE(s.post("/api/login", "{}").status, 422);
        s.server->setOverride("POST", "/api/login", Override{200, "[]"});
        QCOMPARE(s.post("/api/login", "{}").body, QByteArray("[]"));   // exact beats wildcard
        // After clearOverrides, the route answers again.
        s.server->clearOverrides();
        QCOMPARE(s.get("/api/tables", club.token).status, 200);
    }

    // routeReply with a delay: the route handles the request at once, so the table is already
    // listed, but the reply is held for about 400 ms. The 350 check leaves room for timer slack.
    void aDelayedRouteReplyIsHandledOnArrival()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        Override slow;
        slow.delayMs = 400;
        slow.routeReply = true;
        s.server->setOverride("POST", "/api/tables", slow);
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *pending = s.nam.post(s.request("/api/tables", club.token), "{\"table_name\":\"T1\"}");
        // Waits until the server has logged the request before reading the list.
        QTRY_COMPARE_WITH_TIMEOUT(s.server->requests().size(), 1, 2000);
        // Stored while its reply is still on the way.
        QCOMPARE(s.get("/api/tables", club.token).list().size(), 1);
        // Collects the held reply, whose data must still be the stored table.
        const HttpResult created = StandIn::finish(pending);
        QVERIFY(clock.elapsed() >= 350);
        QCOMPARE(created.status, 201);
        QCOMPARE(created.data().value("table_name").toString(), QStringLiteral("T1"));
    }

    // Held before it is handled: stored only if its client still waits when the hold ends.
    // A gateway's error in place of the reply: stored all the same.
    void aRequestHeldBeforeHandlingIsLostWithItsClient()
    {
        // handleLate holds the request before the route. Aborting the client during the hold means
        // the route never runs, so T1 is never stored. T2 waits out its own hold and is stored.
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        Override held;
        held.handleLate = true;
        held.delayMs = 300;
        s.server->setOverride("POST", "/api/tables", held);
        QNetworkReply *gone = s.nam.post(s.request("/api/tables", club.token), "{\"table_name\":\"T1\"}");
        QTRY_COMPARE_WITH_TIMEOUT(s.server->requests().size(), 1, 2000);
        // Nothing is stored while the first request is held.
        QVERIFY(s.get("/api/tables", club.token).list().isEmpty());
        gone->abort();
        gone->deleteLater();
        // Held as long, after the first: by its answer the first one's hold has ended too.
        const HttpResult waited = s.post("/api/tables", "{\"table_name\":\"T2\"}", club.token);
        QCOMPARE(waited.status, 201);
        QCOMPARE(s.server->requests().first().routeStatus, 0); // never handled
        QCOMPARE(s.server->requests().last().routeStatus, 201);
        const QJsonArray stored = s.get("/api/tables", club.token).list();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().toObject().value("table_name").toString(), QStringLiteral("T2"));

        // The route runs and T3 is stored, but the client gets a 502 page in place of the route's
        // reply, so the list then holds T2 and T3.
        Override gateway;
        gateway.routeReply = true;
        gateway.replaceReply = true;
        gateway.status = 502;
        gateway.body = "<html>Bad Gateway</html>";
        gateway.times = 1;
        s.server->setOverride("POST", "/api/tables", gateway);
        QCOMPARE(s.post("/api/tables", "{\"table_name\":\"T3\"}", club.token).status, 502);
        QCOMPARE(s.get("/api/tables", club.token).list().size(), 2);
    }

    // Behind a proxy that strips it, no reply carries the Date: refusals, canned and held
    // answers alike; the records still carry the stand-in's times.
    void theDateHeaderCanBeStripped()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        // Replies carry a Date header by default.
        QVERIFY(!s.get("/api/tables", club.token).date.isEmpty());
        s.server->setSendsDate(false);
        const HttpResult created = s.post("/api/tables", "{\"table_name\":\"T1\"}", club.token);
        QCOMPARE(created.status, 201);
        QVERIFY(created.date.isEmpty());
        QVERIFY(!created.data().value("created_at").toString().isEmpty());
        // With no token this is a refusal, which also goes without Date.
        QVERIFY(s.get("/api/tables").date.isEmpty()); // a refusal
        // A delayed canned answer leaves out Date too, until setSendsDate(true) brings it back.
        s.server->setOverride("GET", "/api/tables", Override{200, "{}", 50, 1});
        QVERIFY(s.get("/api/tables", club.token).date.isEmpty());
        s.server->setSendsDate(true);
        QVERIFY(!s.get("/api/tables", club.token).date.isEmpty());
    }

    // A 300 ms override with no count. The client leaves during the wait, and after waiting past
    // the delay the server must still answer the next request normally.
    void aLateReplyAfterTheClientLeftIsDropped()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        s.server->setOverride("GET", "/api/tables", Override{200, "{}", 300});
        QNetworkReply *gone = s.nam.get(s.request("/api/tables", club.token));
        QTRY_COMPARE_WITH_TIMEOUT(s.server->requests().size(), 1, 2000);
        gone->abort();
        gone->deleteLater();
        QTest::qWait(500);
        s.server->clearOverrides();
        QCOMPARE(s.get("/api/tables", club.token).status, 200);
    }

    // Random faults: a reply lost after its request was handled; list replies with a few
    // unreadable items (no id, money or stock missing, null, not a number or negative, a
    // second copy of an id) among the good ones, each bad one named "POISON".
    void randomFaultsLoseRepliesAndSpoilLists()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        // At 100 percent every reply is lost after its request was handled. Status 0 means no HTTP
        // answer reached the client.
        dk::backend::RandomFaults lost;
        lost.dropAfterPercent = 100;
        s.server->setRandomFaults(lost);
        const HttpResult created = s.post("/api/products", R"({"name":"Tea","cost":50.0,"category":"Drinks","quantity":9})",
                                          club.token);
        QCOMPARE(created.status, 0); // no answer...
        s.server->setRandomFaults(std::nullopt);
        // ...yet stored, as often as it arrived (this plain client sends it again once).
        const qsizetype arrived = s.server->requests().size();
        QVERIFY(arrived >= 1);
        const QJsonArray stored = s.get("/api/products", club.token).list();
        // One stored product for each time the request arrived.
        QCOMPARE(stored.size(), arrived);
        // Deletes all but the first, so exactly one good item is left.
        for (qsizetype i = 1; i < stored.size(); ++i) // one product for what follows
            QCOMPARE(s.del(QStringLiteral("/api/products/%1").arg(stored[i].toObject().value("id").toInteger()), club.token).status, 200);

        dk::backend::RandomFaults spoilt;
        spoilt.malformedPercent = 100;
        // Twenty seeds at 100 percent spoiling. In each list, "Tea" must appear exactly once with
        // quantity 9, and every other item must be named POISON.
        for (quint32 seed = 1; seed <= 20; ++seed) {
            spoilt.seed = seed;
            s.server->setRandomFaults(spoilt);
            const QJsonArray items = s.get("/api/products", club.token).list();
            s.server->setRandomFaults(std::nullopt);
            // One good item plus one to three spoiled ones.
            QVERIFY(items.size() >= 2 && items.size() <= 4);
            qsizetype goodAt = -1;
            for (qsizetype i = 0; i < items.size(); ++i)
                if (items[i].toObject().value("name").toString() == QLatin1String("Tea")) {
                    // A second "Tea" would fail here.
                    QCOMPARE(goodAt, -1);
                    goodAt = i;
                }
            QVERIFY(goodAt >= 0);
            QCOMPARE(items[goodAt].toObject().value("quantity").toInteger(), 9);
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (i == goodAt) continue;
                const QJsonObject o = items[i].toObject();
                QCOMPARE(o.value("name").toString(), QStringLiteral("POISON"));
                const QJsonValue quantity = o.value("quantity");
                // Counts as readable only with an id and a non-negative numeric quantity. Cost is
                // not checked here.
                const bool readable = o.contains("id") && quantity.isDouble() && quantity.toDouble() >= 0;
                // Readable only as a second copy of the good item's id, after it.
                QVERIFY2(!readable || (o.value("id") == items[goodAt].toObject().value("id") && i > goodAt),
                         qPrintable(QString::fromUtf8(QJsonDocument(o).toJson())));
            }
        }
    }

    // Each request is logged in arrival order with its method, path, raw body bytes, headers, the
    // route's status and its arrival time.
    void requestsAreRecordedAsTheyArrived()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        const QByteArray body = "{\"game_type\":\"Frame\",\"cost\":150.0,\"rate_type\":\"fixed\"}";
        QCOMPARE(s.post("/api/pricelists", body, club.token).status, 201);
        s.del("/api/pricelists/12345", club.token);

        const auto recorded = s.server->requests();
        QCOMPARE(recorded.size(), 2);
        QCOMPARE(recorded[0].method, QStringLiteral("POST"));
        QCOMPARE(recorded[0].path, QStringLiteral("/api/pricelists"));
        QCOMPARE(recorded[0].body, body);   // raw bytes: 150.0 as sent
        QList<QByteArray> order;
        for (const auto &[name, value] : recorded[0].headers)
            if (name == "Content-Type" || name == "Accept" || name == "Authorization") order << name;
        // Headers are kept as name and value pairs in the order they arrived, and this order is
        // required.
        QCOMPARE(order, (QList<QByteArray>{"Content-Type", "Accept", "Authorization"}));
        QCOMPARE(recorded[1].method, QStringLiteral("DELETE"));
        QCOMPARE(recorded[1].path, QStringLiteral("/api/pricelists/12345"));
        // What each route answered, and when each arrived.
        QCOMPARE(recorded[0].routeStatus, 201);
        // An unknown id is still logged, with the route's 404.
        QCOMPARE(recorded[1].routeStatus, 404);
        QVERIFY(QDateTime::fromString(recorded[0].receivedAt, Qt::ISODateWithMs).isValid());
        // Compared as text, which orders correctly for times in one fixed ISO format.
        QVERIFY(recorded[0].receivedAt <= recorded[1].receivedAt);
        // A request an override answers in the route's place was not handled.
        s.server->setOverride("GET", "/api/tables", Override{503, "{}", 0, 1});
        QCOMPARE(s.get("/api/tables", club.token).status, 503);
        QCOMPARE(s.server->requests().last().routeStatus, 0);

        // clearRequests empties the log, and setRecording(false) keeps new requests out of it.
        s.server->clearRequests();
        QCOMPARE(s.server->requests().size(), 0);
        s.server->setRecording(false);
        s.get("/api/tables", club.token);
        QCOMPARE(s.server->requests().size(), 0);
    }

    // Seeding stores records for a club through route paths without HTTP. It returns how many were
    // stored: all 200 games, but only 1 of the 2 tables, since the empty name is refused.
    void seedingStoresRecordsForAClub()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"));
        QList<QJsonObject> games;
        for (int i = 0; i < 200; ++i)
            games << QJsonObject{{"game_type", "Frame"}, {"game_total", 100.0 + i}, {"end_time", "2025-03-07 10:00:00"}};
        QCOMPARE(s.server->seed(club.userId, "/api/gameend/3", games), 200);
        QCOMPARE(s.server->seed(club.userId, "/api/tables", {{{"table_name", ""}}, {{"table_name", "T"}}}), 1);
        QCOMPARE(s.get("/api/table-history/3", club.token).list().size(), 200);
        QCOMPARE(s.get("/api/tables", club.token).list().size(), 1);
        // Only the two GETs above were logged.
        QCOMPARE(s.server->requests().size(), 2);   // seeding itself is not recorded
    }

    void itListensOnTheLoopbackAddressOnly()
    {
        StandIn s;
        QVERIFY(s.server->rootUrl() == QStringLiteral("http://127.0.0.1:%1").arg(s.server->port()));
        QTcpSocket loopback;
        loopback.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), s.server->port());
        QVERIFY(loopback.waitForConnected(2000));
        // Bound to 127.0.0.1 itself, not to every address: another address of this machine
        // (here the next loopback address) is refused.
        QTcpSocket other;
        other.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), s.server->port());
        QVERIFY(!other.waitForConnected(2000));
    }

    // Records and the club's password survive restart(). Sign-in returns the same user id.
    void everythingSurvivesARestart()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("a@club.test"), QStringLiteral("kept-pass"));
        s.post("/api/products", "{\"name\":\"Tea\",\"cost\":50.0,\"category\":\"Drinks\",\"quantity\":3}", club.token);
        s.restart();
        QCOMPARE(s.get("/api/products", club.token).list().size(), 1);
        const HttpResult again = s.post("/api/login", jsonText({{"email", club.email}, {"password", "kept-pass"}}));
        QCOMPARE(again.status, 200);
        QCOMPARE(again.json().value("user").toObject().value("id").toInteger(), club.userId);
    }

    // An email that differs only in letter case finds the same club, and club() replaces its
    // password, so the first one stops working.
    void createClubResetsThePasswordOfAnExistingClub()
    {
        StandIn s;
        const auto first = s.club(QStringLiteral("a@club.test"), QStringLiteral("first-pass"));
        const auto second = s.club(QStringLiteral("A@club.test"), QStringLiteral("second-pass"));
        QCOMPARE(second.userId, first.userId);
        QCOMPARE(s.post("/api/login", jsonText({{"email", "a@club.test"}, {"password", "first-pass"}})).status, 401);
        QCOMPARE(s.post("/api/login", jsonText({{"email", "a@club.test"}, {"password", "second-pass"}})).status, 200);
    }

    // prepareDemoClub keeps the same user across restarts but issues a new password of at least 12
    // characters each start, and the old one is refused. Its 3 tables and 2 price lists are not
    // added again, and the club has a name.
    void theDemoClubGetsAFreshPasswordAtEveryStart()
    {
        StandIn s;
        const auto first = s.server->prepareDemoClub();
        s.restart();
        const auto second = s.server->prepareDemoClub();
        QCOMPARE(second.userId, first.userId);
        QVERIFY(second.password.size() >= 12);
        QVERIFY(second.password != first.password);
        QCOMPARE(s.post("/api/login", jsonText({{"email", first.email}, {"password", first.password}})).status, 401);
        const HttpResult in = s.post("/api/login", jsonText({{"email", second.email}, {"password", second.password}}));
        QCOMPARE(in.status, 200);
        const QString token = in.json().value("token").toString();
        QCOMPARE(s.get("/api/tables", token).list().size(), 3);       // not added again
        QCOMPARE(s.get("/api/pricelists", token).list().size(), 2);
        QVERIFY(!s.get("/api/user-data", token).data().value("snooker_club").toObject().value("name").toString().isEmpty());
    }

    void theProgramPrintsItsSignInAndListeningLines()
    {
        // The program is expected one directory above the test binary, and the test is skipped
        // when it is missing.
        const QString program = QCoreApplication::applicationDirPath() + "/../dorvel-backend";
        if (!QFileInfo::exists(program)) QSKIP("dorvel-backend is not built");
        QTemporaryDir data;
        QProcess backend;
        // Port 0 lets the system pick a free port, which the program then prints.
        backend.start(program, {"--port", "0", "--data-dir", data.path(), "--demo"});
        QVERIFY(backend.waitForStarted());
        QString email, password;
        quint16 port = 0;
        QElapsedTimer clock;
        clock.start();
        // Reads output lines until the port is known or 10 s have passed. The 500 ms wait keeps
        // the time limit checked.
        while (port == 0 && clock.elapsed() < 10000) {
            if (!backend.canReadLine() && !backend.waitForReadyRead(500)) continue;
            while (backend.canReadLine()) {
                const QString line = QString::fromUtf8(backend.readLine()).trimmed();
                if (line.startsWith("demo sign-in: ")) {
                    // Split on spaces, the line reads "demo", "sign-in:", email, password.
                    email = line.section(' ', 2, 2);
                    password = line.section(' ', 3, 3);
                } else if (line.startsWith("listening on 127.0.0.1:")) {
                    port = quint16(line.section(':', 1).toUInt());
                }
            }
        }
        QVERIFY(port != 0);
        QVERIFY(!email.isEmpty() && !password.isEmpty());

        QNetworkAccessManager nam;
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/login").arg(port)));
        r.setRawHeader("Content-Type", "application/json");
        const HttpResult in = StandIn::finish(nam.post(r, jsonText({{"email", email}, {"password", password}})));
        QCOMPARE(in.status, 200);
        // Stops the program with kill; waitForFinished then waits for it to end.
        backend.kill();
        backend.waitForFinished();
    }
};

// Adds the class to the test registry. The moc include is needed for a Q_OBJECT class declared in
// this .cpp.
DK_REGISTER_TEST(StandInSeamsTest)

#include "tst_stand_in_seams.moc"
