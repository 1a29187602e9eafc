/*
 * Tests AuthProvider's login, forgot-password and logout against the fixture's HTTP back-end,
 * checking the stored session, error texts, changed-signal counts and the exact requests sent.
 * Each test gets a fresh AuthFixture in init, together with a synchronisation hook installed on
 * AuthService. The hook counts its runs, notes whether the session was already stored and the
 * provider still busy when it finished, and can be made to throw. Most checks re-read the session
 * through restartSession, so they test what was persisted and not just the in-memory state. Tests
 * that need an unreachable server point ApiConstants at a loopback port that was just released.
 */
#include "support/test_registry.h"

#include "auth_fixture.h"

#include "core/session/preferences.h"
#include "core/session/secure_store.h"
#include "provider/auth_provider.h"
#include "provider/settings_provider.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace dk;
using namespace dk::test;

namespace {

// Wraps a user object in a successful login reply with a fixed token, for the data rows where only
// the user part varies.
QByteArray userJson(const QJsonObject &user)
{
    return jsonText(QJsonObject{{"status", true}, {"token", "tok-canned-1"}, {"user", user}});
}

// Its email is what loginReplies expects to find stored whatever address was typed, and its id 41
// is the userId expected from every row that signs in with it.
const QJsonObject kCannedUser{{"id", 41}, {"username", "Canned Owner"}, {"email", "canned@club.test"},
                              {"role", "owner"}};

// A loopback address where nothing listens.
QString closedAddress()
{
    // Listening on port 0 lets the system pick a free port; closing the probe straight away leaves
    // a port with no listener, so a request there cannot connect.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

// Test state shared by the hook and the test methods is reset in init, so no value from one test
// leaks into the next.
class AuthTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    // What the synchronisation hook saw.
    int syncCalls = 0;
    // Snapshots taken inside the hook after its 50 ms wait, so they describe the state while the
    // login is still awaiting the hook.
    bool sessionStoredAtSync = false;
    bool busyAtSync = false;
    // Set by a test before logging in; the hook then throws only after recording its snapshots and
    // count.
    bool syncFails = false;
    // The provider whose isLoading the hook samples; while it is null, busyAtSync stays false.
    AuthProvider *watched = nullptr;

    // Reloads the session through restartSession, so the check covers what reached storage; true
    // only with no token, no user id and not logged in.
    bool storedSessionIsEmpty()
    {
        SessionManager &session = restartSession();
        return !session.token() && !session.userId() && !session.isLoggedIn();
    }

private slots:
    void init()
    {
        // A new fixture per test gives every test its own back-end and stores.
        fx = std::make_unique<AuthFixture>();
        syncCalls = 0;
        sessionStoredAtSync = busyAtSync = syncFails = false;
        watched = nullptr;
        // The hook is a coroutine with a 50 ms timer wait. If a login returned before the hook
        // finished, syncCalls would already be 1 but sessionStoredAtSync and busyAtSync would
        // still be false when the test reads them.
        AuthService::instance().setSyncAfterLogin([this]() -> QCoro::Task<> {
            ++syncCalls;
            QTimer timer;
            timer.start(50);
            co_await timer;  // the login waits for the whole synchronisation
            sessionStoredAtSync = SessionManager::instance().isLoggedIn();
            busyAtSync = watched && watched->isLoading();
            // Thrown after the snapshots, so a test with syncFails still sees syncCalls at 1 and
            // can check that the login outcome ignores the failure.
            if (syncFails) throw std::runtime_error("the connection dropped");
        });
    }
    void cleanup()
    {
        // The hook is removed before the fixture goes, so no captured lambda outlives the test
        // that installed it.
        AuthService::instance().setSyncAfterLogin(nullptr);
        fx.reset();
    }

    void loginStoresTheSessionAndAwaitsTheSynchronisation()
    {
        // The owner is created with a mixed-case address; the later checks compare against
        // account.email and the reply's values, not the typed text.
        const auto account = fx->owner(QStringLiteral("Owner@Club.test"));
        AuthProvider auth;
        watched = &auth;
        QSignalSpy spy(&auth, &AuthProvider::changed);

        QVERIFY(await(auth.login({.email = account.email, .password = AuthFixture::kPassword})));
        QCOMPARE(syncCalls, 1);
        QVERIFY(sessionStoredAtSync);
        // True here and false on the next line: isLoading stays set for the whole synchronisation
        // and is cleared only after it.
        QVERIFY(busyAtSync);
        QVERIFY(!auth.isLoading());
        QCOMPARE(auth.error(), std::nullopt);
        // The spy was attached before login, so this counts every changed emission of a successful
        // login, hook included.
        QCOMPARE(spy.count(), 3);

        // The stored e-mail, role and name are the reply's, and survive a restart.
        SessionManager &session = restartSession();
        QVERIFY(session.isLoggedIn());
        QCOMPARE(session.userId(), account.userId);
        QCOMPARE(session.email(), account.email);
        QCOMPARE(session.role(), QStringLiteral("user"));  // as the reply gives it
        QCOMPARE(session.username(), account.username);
        QVERIFY(session.token() && !session.token()->isEmpty());
        // Proves the stored token is live: the fixture's server answers a user-data GET with it
        // with 200.
        QCOMPARE(fx->standIn.get(ApiConstants::userData, *session.token()).status, 200);
    }

    void aRefusedLoginShowsTheServersMessage()
    {
        const auto account = fx->owner();
        AuthProvider auth;
        QSignalSpy spy(&auth, &AuthProvider::changed);
        QVERIFY(!await(auth.login({.email = account.email, .password = QStringLiteral("wrong-pass")})));
        QCOMPARE(auth.error(), QStringLiteral("Invalid email or password."));
        QVERIFY(!auth.isLoading());
        QCOMPARE(spy.count(), 3);
        // A refused login never reaches the hook, and storedSessionIsEmpty confirms nothing was
        // persisted.
        QCOMPARE(syncCalls, 0);
        QVERIFY(storedSessionIsEmpty());

        // A later successful login clears the error.
        QVERIFY(await(auth.login({.email = account.email, .password = AuthFixture::kPassword})));
        QCOMPARE(auth.error(), std::nullopt);
    }

    // Each row makes the fixture answer the login POST with a given status and body. An empty
    // error means the login must succeed, and userId is the id then expected in the stored
    // session. The rows show that only the boolean false in "status" refuses a login: the text
    // "false" or no status at all still signs in. Values of the wrong JSON type give the generic
    // message; missing or empty ones give specific texts.
    void loginReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");  // empty: signed in
        QTest::addColumn<qint64>("userId");

        QJsonObject noId = kCannedUser;
        noId.remove("id");
        // Status false with no message falls back to "Login failed"; a numeric message such as 42
        // is shown as its text "42".
        QTest::newRow("status false, no message") << 200 << jsonText({{"status", false}}) << "Login failed" << 0ll;
        QTest::newRow("numeric message") << 200 << jsonText({{"status", false}, {"message", 42}}) << "42" << 0ll;
        QTest::newRow("status true") << 200 << userJson(kCannedUser) << "" << 41ll;
        QTest::newRow("status text") << 200
                                     << jsonText({{"status", "false"}, {"token", "t-1"}, {"user", kCannedUser}})
                                     << "" << 41ll;
        QTest::newRow("no status") << 200 << jsonText({{"token", "t-1"}, {"user", kCannedUser}}) << "" << 41ll;
        // A user object with no id still signs in, and the stored userId is then 0.
        QTest::newRow("user without id") << 200 << userJson(noId) << "" << 0ll;
        QTest::newRow("user null") << 200 << jsonText({{"status", true}, {"token", "t-1"}, {"user", QJsonValue()}})
                                   << "User data missing in response" << 0ll;
        QTest::newRow("no user") << 200 << jsonText({{"token", "t-1"}}) << "User data missing in response" << 0ll;
        QTest::newRow("empty token") << 200 << jsonText({{"token", ""}, {"user", kCannedUser}})
                                     << "Invalid response from server" << 0ll;
        QTest::newRow("no token") << 200 << jsonText({{"status", true}, {"user", kCannedUser}})
                                  << "Invalid response from server" << 0ll;
        QTest::newRow("numeric token") << 200 << jsonText({{"token", 5}, {"user", kCannedUser}})
                                       << "Something went wrong. Please try again." << 0ll;
        QTest::newRow("user is text") << 200 << jsonText({{"token", "t-1"}, {"user", "owner"}})
                                      << "Something went wrong. Please try again." << 0ll;
        QTest::newRow("user id is text") << 200 << userJson(QJsonObject{{"id", "forty-one"}})
                                         << "Something went wrong. Please try again." << 0ll;
        // For non-200 replies the text comes from "message", or from "error" when there is no
        // message.
        QTest::newRow("server message") << 503 << jsonText({{"message", "Down for maintenance"}})
                                        << "Down for maintenance" << 0ll;
        QTest::newRow("server error field") << 422 << jsonText({{"error", "Account locked"}}) << "Account locked"
                                            << 0ll;
        // A 200 reply whose body is not JSON gives the short "Something went wrong", without the
        // "Please try again." that malformed JSON fields give.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>") << "Something went wrong" << 0ll;
    }

    void loginReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(qint64, userId);
        fx->answer("POST", ApiConstants::login, status, body);

        AuthProvider auth;
        const bool ok = await(auth.login({.email = QStringLiteral("typed@club.test"), .password = "pw"}));
        // Success and the absence of an expected error must agree row by row, and the hook must
        // run exactly once on success and never on failure.
        QCOMPARE(ok, error.isEmpty());
        QCOMPARE(auth.error(), error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        QCOMPARE(syncCalls, ok ? 1 : 0);
        if (ok) {
            SessionManager &session = restartSession();
            QCOMPARE(session.userId(), userId);
            QCOMPARE(session.email(), QStringLiteral("canned@club.test"));  // the reply's, not the typed one
        } else {
            QVERIFY(storedSessionIsEmpty());
        }
    }

    // The email has a leading blank and the password holds a quote and a trailing blank. Both must
    // reach the server untrimmed, with the quote JSON-escaped as \" and the keys in the order
    // email, password.
    void theLoginBodyCarriesTheCredentialsUnchanged()
    {
        AuthProvider auth;
        await(auth.login({.email = QStringLiteral(" a@b.test"), .password = QStringLiteral("p\"w ")}));
        const auto sent = fx->requestsTo(ApiConstants::login);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, QByteArray("{\"email\":\" a@b.test\",\"password\":\"p\\\"w \"}"));
        // A login carries no Authorization header, because no token exists yet.
        QCOMPARE(header(sent[0], "Authorization"), QByteArray());
    }

    // With the hook throwing, login still returns true and the session stays logged in, so a
    // synchronisation failure never undoes a sign-in.
    void aFailedSynchronisationStillSignsIn()
    {
        const auto account = fx->owner();
        syncFails = true;
        AuthProvider auth;
        QVERIFY(await(auth.login({.email = account.email, .password = AuthFixture::kPassword})));
        QCOMPARE(syncCalls, 1);
        QVERIFY(SessionManager::instance().isLoggedIn());
    }

    void anUnreachableBackEnd()
    {
        // Every request from here on goes to a loopback port with nothing listening, which must
        // map to "No internet connection".
        ApiConstants::setServerRootForTests(closedAddress());
        AuthProvider auth;
        QVERIFY(!await(auth.login({.email = QStringLiteral("owner@club.test"), .password = "pw"})));
        QCOMPARE(auth.error(), QStringLiteral("No internet connection"));
        QVERIFY(!auth.isLoading());
    }

    // The session is written in several steps; when one of them fails, what was written is
    // taken back, so no half session (a token without its user, or the reverse) survives.
    void aLoginFailingWhileTheSessionIsWrittenClearsIt_data()
    {
        // Names a file the session writes; the test makes a directory at that path, so writing the
        // file fails.
        QTest::addColumn<QString>("blocked");
        QTest::newRow("secure store") << SecureStore::kDataFileName;
        QTest::newRow("preferences") << Preferences::kFileName;
    }

    void aLoginFailingWhileTheSessionIsWrittenClearsIt()
    {
        QFETCH(QString, blocked);
        const auto account = fx->owner();
        // The session manager is reset before the folder is made and initialised after, so the
        // re-created instance meets the blocked path from the start.
        SessionManager::resetForTests();
        QVERIFY(QDir().mkpath(appDataPath(blocked)));  // a folder where the file goes
        await(SessionManager::instance().init());

        AuthProvider auth;
        QVERIFY(!await(auth.login({.email = account.email, .password = AuthFixture::kPassword})));
        // The failed write surfaces as the generic message, and the hook is not called because no
        // complete session exists to synchronise.
        QCOMPARE(auth.error(), QStringLiteral("Something went wrong. Please try again."));
        QCOMPARE(syncCalls, 0);
        QCOMPARE(SessionManager::instance().token(), std::nullopt);
        QVERIFY(!SessionManager::instance().isLoggedIn());

        // The folder is removed before the reload, so restartSession reads the stores from a
        // normal path and the check is about what survived.
        QVERIFY(QDir(appDataPath(blocked)).removeRecursively());
        QVERIFY(storedSessionIsEmpty());
    }

    // A status of 0 means no override, so the fixture's server answers on its own and judges the
    // address itself.
    void forgotPassword_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");   // empty: the stand-in's own answer
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("result");    // empty: success

        QTest::newRow("sent") << 0 << QByteArray() << "owner@club.test" << "";
        QTest::newRow("refused address") << 0 << QByteArray() << "not-an-address"
                                         << "The email must be a valid email address.";
        // A status given as the text "true" still counts as a failure; its message is returned, or
        // "Request failed" when the reply has none.
        QTest::newRow("status as text") << 200 << jsonText({{"status", "true"}, {"message", "Try later"}})
                                        << "owner@club.test" << "Try later";
        QTest::newRow("status as text, no message") << 200 << jsonText({{"status", "true"}}) << "owner@club.test"
                                                    << "Request failed";
    }

    void forgotPassword()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, email);
        QFETCH(QString, result);
        if (status) fx->answer("POST", ApiConstants::forgotPassword, status, body);

        AuthProvider auth;
        QSignalSpy spy(&auth, &AuthProvider::changed);
        // forgotPassword returns nullopt on success and the failure text otherwise; that text is
        // returned only and never put into error().
        const auto answer = await(auth.forgotPassword(email));
        QCOMPARE(answer, result.isEmpty() ? std::nullopt : std::optional<QString>(result));
        // Exactly two changed emissions per request, success or failure.
        QCOMPARE(spy.count(), 2);
        QVERIFY(!auth.isLoading());
        QCOMPARE(auth.error(), std::nullopt);
        const auto sent = fx->requestsTo(ApiConstants::forgotPassword);
        QCOMPARE(sent.size(), 1);
        // The expected body is built from the raw address bytes; the rows use addresses that need
        // no JSON escaping.
        QCOMPARE(sent[0].body, "{\"email\":\"" + email.toUtf8() + "\"}");
    }

    // Before logging out, the test turns the PIN lock on and sets a PIN, so it can show what
    // logout leaves behind.
    void logoutEndsTheTokenAndKeepsTheLocalData()
    {
        const auto account = fx->owner();
        AuthProvider auth;
        QVERIFY(await(auth.login({.email = account.email, .password = AuthFixture::kPassword})));
        const QString token = *SessionManager::instance().token();
        SettingsProvider settings;
        QVERIFY(await(settings.setPinLockEnabled(true)));
        QVERIFY(await(settings.updatePin({.currentPin = {}, .newPin = "2468", .confirmation = "2468"})));

        QSignalSpy spy(&auth, &AuthProvider::changed);
        await(auth.logout());
        QCOMPARE(spy.count(), 1);
        // The old token is now refused with 401, so logout ended it on the server and not only
        // locally.
        QCOMPARE(fx->standIn.get(ApiConstants::userData, token).status, 401);
        QVERIFY(storedSessionIsEmpty());
        // The PIN-lock preference and the single users row, which holds the PIN, both outlive the
        // logout.
        QVERIFY(restartSession().preferences().getBool(SettingsProvider::kPinLockKey).value_or(false));
        QCOMPARE(userRows().size(), 1);
    }

    void logoutWithoutAConnectionStillClearsTheSession()
    {
        // signIn stores a session without going through the provider; the server is then made
        // unreachable, and logout must still clear the local session.
        signIn(fx->owner());
        ApiConstants::setServerRootForTests(closedAddress());
        AuthProvider auth;
        await(auth.logout());
        QVERIFY(storedSessionIsEmpty());
    }
};

DK_REGISTER_TEST(AuthTest)

#include "tst_auth.moc"
