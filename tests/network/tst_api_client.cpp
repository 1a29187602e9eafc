#include "support/test_registry.h"

#include "backend/stand_in_fixture.h"
#include "raw_http_server.h"

#include "core/constants/api_constants.h"
#include "core/network/api_client.h"
#include "core/network/server_clock.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"
#include "core/session/session_manager.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

using namespace dk;
using dk::test::CannedReply;
using dk::test::RawHttpServer;

namespace {

// A distinctive token string lets cleanup find any log line that leaks it.
const QString kToken = QStringLiteral("tok-3f9a1c77e2b54d0c9a81");

// map is set only on success, and error and unknown only on failure.
struct Outcome {
    std::optional<QVariantMap> map;
    QString error;  // the ApiException's message when it failed
    bool unknown = false; // ... and whether the back-end may have handled the request
};

struct ListOutcome {
    std::optional<JsonList> list;
    QString error;
    bool unknown = false;
};

// QCoro::waitFor does not carry a coroutine's exception out, so catch it inside one.
template <typename Result, typename T>
QCoro::Task<Result> capture(QCoro::Task<T> task)
{
    // Only ApiException is caught, so any other exception still leaves the coroutine. Result must
    // be an aggregate ordered as value, message, unknown.
    try {
        // (co_await inside a braced initialiser miscompiles with GCC 12)
        T value = co_await std::move(task);
        co_return Result{std::move(value), {}};
    } catch (const ApiException &e) {
        co_return Result{std::nullopt, e.message, e.outcomeUnknown()};
    }
}

// QCoro::waitFor runs a nested event loop until the task finishes, so the server's slots keep
// running meanwhile.
Outcome outcomeOf(QCoro::Task<QVariantMap> task) { return QCoro::waitFor(capture<Outcome>(std::move(task))); }

ListOutcome listOf(const QString &path)
{
    return QCoro::waitFor(capture<ListOutcome>(ApiClient::instance().getList(path)));
}

// A list reply long enough to be read off the window's thread.
QByteArray longList()
{
    // The 4000 items of about 100 bytes each make a reply of roughly 400 KB.
    QByteArray items;
    for (int i = 1; i <= 4000; ++i) {
        if (i > 1) items += ',';
        items += "{\"id\":" + QByteArray::number(i) + ",\"note\":\"" + QByteArray(80, 'x') + "\"}";
    }
    return "{\"status\":true,\"data\":[" + items + "]}";
}

void wipeSession()
{
    // The singleton is reset before its files are removed and re-initialised after, so the next
    // test starts from an empty stored session.
    SessionManager::resetForTests();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (const QString &name : {Preferences::kFileName, SecureStore::kDataFileName, SecureStore::kKeyFileName})
        QFile::remove(dir + QLatin1Char('/') + name);
    QCoro::waitFor(SessionManager::instance().init());
}

void signIn(const QString &token = kToken)
{
    // saveSession is awaited, so the token is in place before the test's first request.
    QCoro::waitFor(SessionManager::instance().saveSession(
        QStringLiteral("owner@club.test"), QStringLiteral("owner"), token, 7, QStringLiteral("Owner")));
}

} // namespace

class ApiClientTest : public QObject
{
    Q_OBJECT

    QString previousAppName;

    // Recreated in init, so requests and reply start empty for every test.
    std::unique_ptr<RawHttpServer> server;
    QStringList logged;
    // Counts calls of ApiClient::onUnauthorized, which init points at this counter.
    int unauthorizedCalls = 0;

private slots:
    // Test executables run in parallel: this group keeps its session files in a data
    // folder of its own.
    void initTestCase()
    {
        previousAppName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(previousAppName + QStringLiteral("-network"));
    }
    void cleanupTestCase() { QCoreApplication::setApplicationName(previousAppName); }

    void init()
    {
        // The server must exist before the API root is set, because the root carries its port.
        server = std::make_unique<RawHttpServer>();
        QVERIFY(server->isListening());
        ApiConstants::setServerRootForTests(server->root());
        ApiClient::instance().setTimeout(std::chrono::seconds(10));
        wipeSession();
        unauthorizedCalls = 0;
        ApiClient::onUnauthorized = [this] { ++unauthorizedCalls; };
        logged.clear();
        // Every log line of the test is captured, so cleanup and the filter checks can inspect
        // them.
        setLogSink([this](const QString &line) { logged << line; });
    }

    void cleanup()
    {
        setLogSink(nullptr);
        // Nothing the client logs may carry the token or a request body.
        for (const QString &line : std::as_const(logged)) {
            // The password value used in request bodies is also searched for on the next line.
            QVERIFY2(!line.contains(kToken), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("hunter2")), qPrintable(line));
        }
        ApiClient::onUnauthorized = nullptr;
        // Clock and ServerClock are reset before the server is dropped and the session wiped, so
        // no fixed time leaks into the next test.
        Clock::reset();
        ServerClock::instance().reset();
        ApiClient::instance().setTimeout(ApiClient::kDefaultTimeout);
        ApiConstants::setServerRootForTests(std::nullopt);
        server.reset();
        wipeSession();
    }

    void headersInOrderAndTokenOnlyWhenHeld_data()
    {
        QTest::addColumn<QString>("token");  // "-" for no session at all
        QTest::addColumn<bool>("authorized");
        // The empty-token row still signs in, but it must send no Authorization header.
        QTest::newRow("no token") << QStringLiteral("-") << false;
        QTest::newRow("empty token") << QString() << false;
        QTest::newRow("token") << kToken << true;
    }
    void headersInOrderAndTokenOnlyWhenHeld()
    {
        QFETCH(QString, token);
        QFETCH(bool, authorized);
        if (token != QLatin1String("-")) signIn(token);

        const Outcome out = outcomeOf(ApiClient::instance().get(ApiConstants::tables));
        QVERIFY2(out.map, qPrintable(out.error));
        QCOMPARE(server->requests.size(), 1);
        const auto &request = server->requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/api/tables"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // Content-Type must precede Accept, and Accept precedes Authorization when that header is
        // present.
        QVERIFY(request.indexOf("Content-Type") < request.indexOf("Accept"));
        QCOMPARE(request.hasHeader("Authorization"), authorized);
        if (authorized) {
            QCOMPARE(request.header("Authorization"), "Bearer " + kToken.toUtf8());
            QVERIFY(request.indexOf("Accept") < request.indexOf("Authorization"));
        }
    }

    void bodiesAndMethodsAsSent()
    {
        // OrderedMap keeps insertion order. The expected bytes show 150.0 written with its
        // fraction and qint64 3 written as 3.
        const OrderedMap body{{"table_name", "T1"}, {"price", 150.0}, {"password", "hunter2"}, {"n", qint64(3)}};
        auto &api = ApiClient::instance();
        QVERIFY(outcomeOf(api.post(ApiConstants::tables, body)).map);
        QVERIFY(outcomeOf(api.put(ApiConstants::tableById(4), body)).map);
        QVERIFY(outcomeOf(api.del(ApiConstants::deleteMemberById(9))).map);

        QCOMPARE(server->requests.size(), 3);
        const QByteArray json("{\"table_name\":\"T1\",\"price\":150.0,\"password\":\"hunter2\",\"n\":3}");
        QCOMPARE(server->requests[0].method, QByteArray("POST"));
        QCOMPARE(server->requests[0].body, json);
        QCOMPARE(server->requests[1].method, QByteArray("PUT"));
        QCOMPARE(server->requests[1].path, QByteArray("/api/tables/4"));
        QCOMPARE(server->requests[1].body, json);
        QCOMPARE(server->requests[2].method, QByteArray("DELETE"));
        QCOMPARE(server->requests[2].path, QByteArray("/api/deletemember/9"));
        // DELETE is sent with no body.
        QVERIFY(server->requests[2].body.isEmpty());
    }

    void successfulRepliesDecode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("keys");
        // keys is the expected number of top-level entries in the decoded map.
        QTest::newRow("object") << 200 << QByteArray("{\"data\":[{\"id\":1}],\"total\":150.5}") << 2;
        QTest::newRow("created") << 201 << QByteArray("{\"id\":12}") << 1;
        // An empty body decodes to an empty map for both 200 and 204.
        QTest::newRow("empty 200") << 200 << QByteArray() << 0;
        QTest::newRow("empty 204") << 204 << QByteArray() << 0;
        QTest::newRow("status true") << 200 << QByteArray("{\"status\":true,\"message\":\"ok\",\"data\":null}") << 3;
        // Only a boolean false marks a refusal, so the text "false" passes through as ordinary
        // data.
        QTest::newRow("status as text") << 200 << QByteArray("{\"status\":\"false\"}") << 1;
        // A whole list is read off the window's thread, to the same result.
        QTest::newRow("large object") << 200
                                      << "{\"data\":[{\"id\":1,\"note\":\"" + QByteArray(300 * 1024, 'x') + "\"}],\"total\":150.5}"
                                      << 2;
    }
    void successfulRepliesDecode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, keys);
        server->reply = CannedReply{status, body};
        const Outcome out = outcomeOf(ApiClient::instance().get(ApiConstants::allMembers));
        QVERIFY2(out.map, qPrintable(out.error));
        QCOMPARE(out.map->size(), keys);
        // Rows with two keys at status 200, including the large one, also check that integers
        // decode as qint64 and that total reads 150.5.
        if (status == 200 && keys == 2) {
            QCOMPARE(out.map->value("data").toList().first().toMap().value("id").typeId(), int(QMetaType::LongLong));
            QCOMPARE(out.map->value("total").toDouble(), 150.5);
        }
    }

    // A list is read item by item, to what get reads, wherever its reply is read.
    void listsReadAsGetReadsThem_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isList");
        // The non-object element 7 must come through the list path exactly as it does through get.
        QTest::newRow("short") << QByteArray(R"({"status":true,"data":[{"id":1},{"id":2,"n":"x"},7]})") << true;
        QTest::newRow("long") << longList() << true;
        // The key is written with a JSON escape, so only a full JSON read can find it.
        QTest::newRow("read whole") << QByteArray(R"({"d\u0061ta":[{"id":1}],"status":true})") << true;
        QTest::newRow("empty") << QByteArray(R"({"data":[]})") << true;
        // With data null the result is not a list, and its empty item loop matches the empty list
        // from get.
        QTest::newRow("no list") << QByteArray(R"({"status":true,"data":null})") << false;
    }
    void listsReadAsGetReadsThem()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, isList);
        server->reply = CannedReply{200, body};
        const Outcome whole = outcomeOf(ApiClient::instance().get(ApiConstants::allGames));
        QVERIFY2(whole.map, qPrintable(whole.error));
        const ListOutcome read = listOf(ApiConstants::allGames);
        QVERIFY2(read.list, qPrintable(read.error));
        QCOMPARE(read.list->isList(), isList);
        QVariantList items;
        // Each item is converted back to a QVariant, so the comparison with get's data is value
        // for value.
        for (qsizetype i = 0; i < read.list->size(); ++i) items << jsonToVariant(*read.list->at(i));
        QCOMPARE(items, whole.map->value(QStringLiteral("data")).toList());
    }

    // A list's reply fails as get's does, with the same message and console line.
    void listFailuresAsGetFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>");
        QTest::newRow("long, not JSON") << 200 << "<html>" + QByteArray(300 * 1024, 'x');
        // chopped(2) removes the closing "]}", which leaves a long reply that is valid JSON only
        // up to the cut.
        QTest::newRow("long, cut short") << 200 << longList().chopped(2);
        QTest::newRow("a list") << 200 << QByteArray("[1,2]");
        QTest::newRow("status false") << 200 << QByteArray(R"({"status":false,"message":"No club","data":[]})");
        QTest::newRow("500 error") << 500 << QByteArray(R"({"error":"Database down","data":[1]})");
        QTest::newRow("500 long, not JSON") << 500 << "<html>" + QByteArray(300 * 1024, 'x');
    }
    void listFailuresAsGetFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server->reply = CannedReply{status, body};
        const Outcome whole = outcomeOf(ApiClient::instance().get(ApiConstants::allGames));
        QVERIFY(!whole.map);
        // get's log lines are taken out and logged is emptied, so the list call's lines can be
        // compared on their own.
        const QStringList wholeLines = std::exchange(logged, {});
        const ListOutcome read = listOf(ApiConstants::allGames);
        QVERIFY(!read.list);
        QCOMPARE(read.error, whole.error);
        QCOMPARE(read.unknown, whole.unknown);
        QCOMPARE(logged, wholeLines);
    }

    void failuresGiveTheirMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // message is the expected error text. loggedUnknown says whether one "UNKNOWN ERROR: "
        // line is logged.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("loggedUnknown");
        QTest::addColumn<bool>("maybeHandled"); // a success whose reply cannot be read, or any 5xx
        QTest::newRow("422 message") << 422 << QByteArray("{\"message\":\"The table name is taken.\"}")
                                     << QStringLiteral("The table name is taken.") << false << false;
        QTest::newRow("500 error") << 500 << QByteArray("{\"error\":\"Database down\"}")
                                   << QStringLiteral("Database down") << false << true;
        // A null message falls through to error. Elsewhere message beats error, a number message
        // becomes its text, and a body with neither gives "Server error".
        QTest::newRow("null message, error") << 500 << QByteArray("{\"message\":null,\"error\":\"E\"}")
                                             << QStringLiteral("E") << false << true;
        // A gateway in front of the back-end answers these after it may have handled the request.
        QTest::newRow("502 gateway page") << 502 << QByteArray("<html>Bad Gateway</html>")
                                          << QStringLiteral("Something went wrong") << true << true;
        QTest::newRow("503 message") << 503 << QByteArray("{\"message\":\"Service Unavailable\"}")
                                     << QStringLiteral("Service Unavailable") << false << true;
        QTest::newRow("504 empty body") << 504 << QByteArray() << QStringLiteral("Something went wrong") << true
                                        << true;
        QTest::newRow("409 conflict") << 409 << QByteArray("{\"message\":\"Taken\"}") << QStringLiteral("Taken")
                                      << false << false;
        QTest::newRow("message wins") << 400 << QByteArray("{\"message\":\"M\",\"error\":\"E\"}")
                                      << QStringLiteral("M") << false << false;
        QTest::newRow("number message") << 400 << QByteArray("{\"message\":42}") << QStringLiteral("42") << false
                                        << false;
        QTest::newRow("404 empty object") << 404 << QByteArray("{}") << QStringLiteral("Server error") << false
                                          << false;
        // Without a session, a 401 gives the server's own message and does not touch the
        // unauthorized hook.
        QTest::newRow("401 without token") << 401 << QByteArray("{\"message\":\"Invalid credentials\"}")
                                           << QStringLiteral("Invalid credentials") << false << false;
        QTest::newRow("200 list") << 200 << QByteArray("[1,2]") << QStringLiteral("Something went wrong") << true
                                  << true;
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>oops</html>")
                                      << QStringLiteral("Something went wrong") << true << true;
        QTest::newRow("200 large, not JSON") << 200 << "<html>" + QByteArray(300 * 1024, 'x')
                                             << QStringLiteral("Something went wrong") << true << true;
        QTest::newRow("500 large, not JSON") << 500 << "<html>" + QByteArray(300 * 1024, 'x')
                                             << QStringLiteral("Something went wrong") << true << true;
        QTest::newRow("500 empty body") << 500 << QByteArray() << QStringLiteral("Something went wrong") << true
                                        << true;
        // The 302 is not followed, and a non-success with an empty object gives "Server error".
        QTest::newRow("redirect not followed") << 302 << QByteArray("{}") << QStringLiteral("Server error") << false
                                               << false;
        // A refusal is a refusal whatever its HTTP status.
        QTest::newRow("200 status false") << 200 << QByteArray("{\"status\":false,\"message\":\"Member not found\"}")
                                          << QStringLiteral("Member not found") << false << false;
        QTest::newRow("201 status false, error") << 201 << QByteArray("{\"status\":false,\"error\":\"No such club\"}")
                                                 << QStringLiteral("No such club") << false << false;
        // A refusal carrying neither message nor error falls back to "Server error", even at 200.
        QTest::newRow("200 status false, no text") << 200 << QByteArray("{\"status\":false,\"data\":{\"id\":4}}")
                                                   << QStringLiteral("Server error") << false << false;
        QTest::newRow("422 status false") << 422 << QByteArray("{\"status\":false,\"message\":\"Bad amount\"}")
                                          << QStringLiteral("Bad amount") << false << false;
    }
    void failuresGiveTheirMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, loggedUnknown);
        QFETCH(bool, maybeHandled);
        server->reply = CannedReply{status, body};
        // Login carries the password value, so cleanup also checks that the body never reaches the
        // log.
        const Outcome out = outcomeOf(ApiClient::instance().post(ApiConstants::login,
                                                                 {{"email", "a@b.c"}, {"password", "hunter2"}}));
        QVERIFY(!out.map);
        QCOMPARE(out.error, message);
        QCOMPARE(out.unknown, maybeHandled);
        QCOMPARE(logged.filter(QStringLiteral("UNKNOWN ERROR: ")).size(), loggedUnknown ? 1 : 0);
        QCOMPARE(unauthorizedCalls, 0);
    }

    void unauthorizedWithTokenEndsTheSessionOnce()
    {
        signIn();
        auto &prefs = SessionManager::instance().preferences();
        prefs.setBool(QStringLiteral("pin_lock_enabled"), true);
        prefs.setString(QStringLiteral("table_session_3"), QStringLiteral("{\"games\":[]}"));
        // The 50 ms delay keeps all three requests in flight together when the 401s come back.
        server->reply = CannedReply{401, "{\"message\":\"Unauthenticated.\"}", {}, 50};

        // Several requests under way when the token expires.
        auto &api = ApiClient::instance();
        std::vector<QCoro::Task<QVariantMap>> tasks;
        tasks.push_back(api.get(ApiConstants::tables));
        tasks.push_back(api.get(ApiConstants::products));
        tasks.push_back(api.post(ApiConstants::expenses, {{"amount", 10.0}}));
        // Each task is awaited in turn, and every one fails with kSessionExpired.
        for (auto &task : tasks)
            QCOMPARE(outcomeOf(std::move(task)).error, ApiClient::kSessionExpired);
        QCOMPARE(server->requests.size(), 3);
        for (const auto &r : std::as_const(server->requests)) QVERIFY(r.hasHeader("Authorization"));

        // The hook fires once, however many requests come back 401 for the same token.
        QCOMPARE(unauthorizedCalls, 1);
        auto &session = SessionManager::instance();
        QVERIFY(!session.token());
        QVERIFY(!session.isLoggedIn());
        QVERIFY(!session.userId());
        // Ending the session clears the token and user, but other preferences such as the pin lock
        // and a table session stay.
        QVERIFY(prefs.getBool(QStringLiteral("pin_lock_enabled")).value_or(false));
        QVERIFY(prefs.contains(QStringLiteral("table_session_3")));

        // The next request goes without the token; its 401 is the server's own message.
        server->reply = CannedReply{401, "{\"message\":\"Unauthenticated.\"}"};
        QCOMPARE(outcomeOf(api.get(ApiConstants::tables)).error, QStringLiteral("Unauthenticated."));
        QVERIFY(!server->requests.last().hasHeader("Authorization"));
        QCOMPARE(unauthorizedCalls, 1);

        // A new session can expire again.
        signIn(kToken + QStringLiteral("-2"));
        QCOMPARE(outcomeOf(api.get(ApiConstants::tables)).error, ApiClient::kSessionExpired);
        QCOMPARE(unauthorizedCalls, 2);
    }

    void unauthorizedForAnEarlierSessionLeavesTheNewOne()
    {
        signIn();
        // The 200 ms delay keeps the request open while a new session is saved.
        server->reply = CannedReply{401, "{}", {}, 200};
        auto task = ApiClient::instance().get(ApiConstants::tables);
        // QTRY_COMPARE spins the event loop until the server has the request, so the new login
        // happens after the old request went out.
        QTRY_COMPARE(server->requests.size(), 1);
        signIn(QStringLiteral("fresh-token"));  // a new login while the old request is under way
        QCOMPARE(outcomeOf(std::move(task)).error, ApiClient::kSessionExpired);
        // The 401 answers the old token, so the hook stays silent and the fresh token survives.
        QCOMPARE(unauthorizedCalls, 0);
        QCOMPARE(SessionManager::instance().token().value_or(QString()), QStringLiteral("fresh-token"));
    }

    void unauthorizedWithUnreadableBodyKeepsTheSession()
    {
        signIn();
        // A 401 whose body is not JSON fails with kSomethingWrong and leaves the session intact.
        server->reply = CannedReply{401, "Unauthorized"};
        QCOMPARE(outcomeOf(ApiClient::instance().get(ApiConstants::tables)).error, ApiClient::kSomethingWrong);
        QCOMPARE(unauthorizedCalls, 0);
        QCOMPARE(SessionManager::instance().token().value_or(QString()), kToken);
        QVERIFY(SessionManager::instance().isLoggedIn());
    }

    void tokenStaysWithTheServerRoot_data()
    {
        // One row varies the port on the same host, and the other the host name on the same port.
        // Both must count as another server.
        QTest::addColumn<QString>("host");
        QTest::newRow("other port") << QStringLiteral("127.0.0.1");
        QTest::newRow("other host name") << QStringLiteral("localhost");
    }
    void tokenStaysWithTheServerRoot()
    {
        QFETCH(QString, host);
        signIn();
        RawHttpServer other;
        const QString address = QStringLiteral("http://%1:%2/api/tables").arg(host).arg(
            host == QLatin1String("localhost") ? server->port() : other.port());
        // For the localhost row the target is the main server, reached under a different host
        // name.
        RawHttpServer &target = host == QLatin1String("localhost") ? *server : other;
        target.reply = CannedReply{401, "{\"message\":\"Who are you?\"}"};

        // A full address elsewhere gets no token, and its 401 is not about our session.
        QCOMPARE(outcomeOf(ApiClient::instance().get(address)).error, QStringLiteral("Who are you?"));
        QCOMPARE(target.requests.size(), 1);
        QVERIFY(!target.requests.first().hasHeader("Authorization"));
        QCOMPARE(unauthorizedCalls, 0);
        QVERIFY(SessionManager::instance().isLoggedIn());
    }

    void redirectsAreNotFollowed()
    {
        signIn();
        RawHttpServer elsewhere;
        // The redirect points at a second live server, so a followed redirect would be recorded
        // there.
        server->reply = CannedReply{307, "{}", {{"Location", (elsewhere.root() + "/api/tables").toUtf8()}}};
        QCOMPARE(outcomeOf(ApiClient::instance().get(ApiConstants::tables)).error, ApiClient::kServerError);
        // The wait gives a followed redirect time to arrive before the check on the next line.
        QTest::qWait(100);
        QVERIFY(elsewhere.requests.isEmpty());
    }

    void fullAddressUsedAsGiven()
    {
        // A full address is used as given, query included, rather than joined onto the root.
        QVERIFY(outcomeOf(ApiClient::instance().get(server->root() + "/api/allmembers?x=1")).map);
        QCOMPARE(server->requests.first().path, QByteArray("/api/allmembers?x=1"));
    }

    void totalDeadline_data()
    {
        QTest::addColumn<bool>("trickle");
        QTest::newRow("no answer") << false;
        QTest::newRow("answer trickles past the limit") << true;
    }
    void totalDeadline()
    {
        QFETCH(bool, trickle);
        ApiClient::instance().setTimeout(std::chrono::milliseconds(600));
        // 42 bytes at one every 50 ms take about 2.1 s, well past the 600 ms limit. This shows the
        // deadline covers the whole exchange, not each gap.
        if (trickle) server->reply = CannedReply{200, QByteArray(40, ' ') + "{}", {}, 0, 50};
        else server->reply.never = true;
        QElapsedTimer clock;
        clock.start();
        const Outcome out = outcomeOf(ApiClient::instance().get(ApiConstants::tables));
        QCOMPARE(out.error, ApiClient::kTimedOut);
        QVERIFY(out.unknown); // the request went out; its answer did not come
        // The bounds allow about 50 ms of slack below the 600 ms limit and fail if the client
        // waits nearly as long as the trickle.
        QVERIFY(clock.elapsed() >= 550);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(logged.filter(QStringLiteral("TIMEOUT ERROR: ")).size(), 1);
    }

    // A back-end that closes the connection instead of answering receives a write once, on
    // a fresh connection as on one kept alive by an earlier reply; the call fails with the
    // client's connection message.
    void writeDroppedMidRequestIsSentOnce_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("warm");
        QTest::addColumn<bool>("handled"); // the back-end handled it before the connection closed
        // Each case runs twice: once on a fresh connection and once after a successful GET has
        // left one open.
        for (const bool warm : {false, true}) {
            const char *conn = warm ? ", kept-alive connection" : "";
            QTest::addRow("POST login%s", conn) << "POST" << "/api/login" << warm << false;
            QTest::addRow("POST game push%s", conn) << "POST" << "/api/gameend/3" << warm << true;
            QTest::addRow("PUT member%s", conn) << "PUT" << "/api/updatemem/5" << warm << false;
            QTest::addRow("DELETE game%s", conn) << "DELETE" << "/api/delete/8" << warm << true;
        }
    }
    void writeDroppedMidRequestIsSentOnce()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, warm);
        QFETCH(bool, handled);
        test::StandIn standIn;
        ApiConstants::setServerRootForTests(standIn.server->rootUrl());
        const backend::Account club = standIn.club(QStringLiteral("owner@club.test"));
        signIn(club.token);
        auto &api = ApiClient::instance();
        if (warm) QVERIFY(outcomeOf(api.get(ApiConstants::tables)).map);

        backend::Override drop;
        drop.drop = true;
        // The row's handled value is passed as routeReply in the drop override, with a 50 ms
        // delay.
        drop.routeReply = handled;
        drop.delayMs = 50;
        standIn.server->setOverride(method, path, drop);
        const OrderedMap body{{"email", "owner@club.test"}, {"password", "hunter2"}};
        Outcome out;
        if (method == QLatin1String("POST")) out = outcomeOf(api.post(path, body));
        else if (method == QLatin1String("PUT")) out = outcomeOf(api.put(path, body));
        else out = outcomeOf(api.del(path));
        QCOMPARE(out.error, ApiClient::kNoInternet);
        QVERIFY(out.unknown); // the client cannot tell whether the back-end handled it
        QCOMPARE(logged.filter(QStringLiteral("SOCKET ERROR: ")).size(), 1);
        QTest::qWait(300); // a resend would arrive within this
        int arrived = 0;
        // Only requests with the same method and path are counted, so the warm-up GET is not
        // included.
        for (const auto &r : standIn.server->requests()) arrived += r.method == method && r.path == path;
        QCOMPARE(arrived, 1);
    }

    // --- the back-end's clock ---

    void replyDateTellsTheBackEndsClock_data()
    {
        QTest::addColumn<QByteArray>("date");  // the reply's Date header; empty: none
        QTest::addColumn<QDateTime>("read");   // what it says (UTC); invalid: not readable
        // The expected reading is 03:50 UTC for every readable form.
        const QDateTime at(QDate(2025, 3, 7), QTime(3, 50), Qt::UTC);
        QTest::newRow("IMF form") << QByteArray("Fri, 07 Mar 2025 03:50:00 GMT") << at;
        QTest::newRow("asctime form") << QByteArray("Fri Mar  7 03:50:00 2025") << at;
        // A numeric zone is applied: 08:50 at +0500 is 03:50 UTC.
        QTest::newRow("numeric zone") << QByteArray("Fri, 07 Mar 2025 08:50:00 +0500") << at;
        QTest::newRow("RFC 850 form is not read") << QByteArray("Friday, 07-Mar-25 03:50:00 GMT") << QDateTime();
        QTest::newRow("not a date") << QByteArray("yesterday") << QDateTime();
        QTest::newRow("no Date") << QByteArray() << QDateTime();
    }
    void replyDateTellsTheBackEndsClock()
    {
        QFETCH(QByteArray, date);
        QFETCH(QDateTime, read);
        // This computer's clock stands ten minutes ahead of the back-end's.
        Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(4, 0), Qt::UTC).toLocalTime());
        ServerClock &clock = ServerClock::instance();
        clock.reset();
        if (!date.isEmpty()) server->reply.headers = {{"Date", date}};
        QVERIFY(outcomeOf(ApiClient::instance().get(ApiConstants::tables)).map);
        if (!read.isValid()) {
            QVERIFY(!clock.now());
            // Without a readable Date the stamp is not marked as measured.
            QVERIFY(!ServerClock::isMeasured(clock.stamp())); // this computer's own time, as before
            Clock::reset();
            return;
        }
        QCOMPARE(clock.now()->toUTC(), read);
        // Time passes on the back-end as here; setting this computer's clock moves it not.
        Clock::advance(5000);
        Clock::moveWall(-3600 * 1000);
        QCOMPARE(clock.now()->toUTC(), read.addSecs(5));
        // The stamp is UTC with milliseconds and a trailing Z, here 03:50:05.000Z, and
        // parseStoredTime reads it back to the same instant.
        QCOMPARE(clock.stamp(), QStringLiteral("2025-03-07T03:50:05.000Z"));
        QVERIFY(ServerClock::isMeasured(clock.stamp()));
        QCOMPARE(parseStoredTime(clock.stamp())->toUTC(), read.addSecs(5));
        // A clock frozen or let go anew (a test's) makes the reading void.
        Clock::reset();
        QVERIFY(!clock.now());
    }

    void standInSendsItsClockInEveryReply()
    {
        test::StandIn standIn;
        const QDateTime now(QDate(2025, 3, 7), QTime(9, 0, 0));
        Clock::setFixed(now);
        standIn.server->setClockOffset(-10 * 60 * 1000);
        ApiConstants::setServerRootForTests(standIn.server->rootUrl());
        ServerClock::instance().reset();
        // Even a refusal carries it.
        QCOMPARE(outcomeOf(ApiClient::instance().get(ApiConstants::tables)).error, QStringLiteral("Unauthenticated."));
        QCOMPARE(*ServerClock::instance().now(), now.addSecs(-600));
        Clock::reset();
    }

    void refusedPortMeansNoInternet()
    {
        // The probe listens and closes at the end of its scope, so its port is then free and the
        // connection is expected to be refused.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        ApiConstants::setServerRootForTests(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        signIn();
        const Outcome out = outcomeOf(ApiClient::instance().post(ApiConstants::tables, {{"password", "hunter2"}}));
        // A refused connection gives the same kNoInternet message as a dropped one, and logs one
        // "SOCKET ERROR: " line.
        QCOMPARE(out.error, ApiClient::kNoInternet);
        QVERIFY(!out.unknown); // nothing reached a back-end
        QCOMPARE(logged.filter(QStringLiteral("SOCKET ERROR: ")).size(), 1);
    }
};

// The class is passed to DK_REGISTER_TEST, and the generated .moc is included after it.
DK_REGISTER_TEST(ApiClientTest)
#include "tst_api_client.moc"
