/*
 * Tests the signed-in session across restarts, the sealed key-value store that holds the token,
 * and the INI preferences file. SessionManager tests use the real app-data folder under a renamed
 * application, and the three session files are wiped before and after each test. restart() drops
 * the singleton and awaits init(), so each check reads only what the files hold. SecureStore tests
 * each get a fresh temporary folder and a captured log, and cleanup fails any test whose log lines
 * carry the token. A coroutine's StoreError becomes an optional message by awaiting the task
 * inside a second coroutine, which QCoro::waitFor then blocks on.
 */
#include "support/test_registry.h"

#include "core/session/preferences.h"
#include "core/session/secure_store.h"
#include "core/session/session_manager.h"
#include "core/session/store_error.h"
#include "core/utils/log.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace dk;

namespace {

// The token value the checks search for. Finding its bytes, or their Base64 form, in any session
// file or log line means it was kept or written in clear.
const QString kToken = QStringLiteral("tok-8d41e0b7a9c2f35e61d0");

// The folder follows the application name, and initTestCase renames the application, so these
// paths belong to this group's own data folder and not to other test executables running
// alongside.
QString appDataFile(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + name;
}

void wipeSessionFiles()
{
    // The singleton is reset before its files go, so no live instance keeps state read from files
    // that no longer exist.
    SessionManager::resetForTests();
    for (const QString &name : {Preferences::kFileName, SecureStore::kDataFileName, SecureStore::kKeyFileName}) {
        const QString path = appDataFile(name);
        // A path may be a folder, as storeFailuresReachTheCaller makes one where the data file
        // goes. Folders are removed recursively and plain files removed directly.
        if (QFileInfo(path).isDir()) QDir(path).removeRecursively();
        else QFile::remove(path);
    }
}

QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    // Gives empty bytes when the file cannot be opened, so a missing file reads the same as an
    // empty one in the contains() checks.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY in a void helper only returns from the helper. The failure is recorded for the
    // running test, but the caller carries on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The failure message of a task, or nothing when it succeeded. (QCoro::waitFor does not carry
// a coroutine's exception out, so it is caught inside one.)
QCoro::Task<std::optional<QString>> failureIn(QCoro::Task<> task)
{
    try {
        // A StoreError thrown inside the awaited task comes out at this co_await, inside a
        // coroutine, where it can be caught. Exceptions of other types are not caught here.
        co_await std::move(task);
    } catch (const StoreError &e) {
        co_return e.message();
    }
    co_return std::nullopt;
}

// Blocks until the wrapped task ends. std::nullopt means the save or clear finished without a
// StoreError.
std::optional<QString> failureOf(QCoro::Task<> task) { return QCoro::waitFor(failureIn(std::move(task))); }

void saveOwnerSession(const QString &token = kToken)
{
    // The saved values are email, role, token, user id 7 and username. Comparing the result with
    // std::nullopt puts any StoreError message into the failure output.
    QCOMPARE(failureOf(SessionManager::instance().saveSession(QStringLiteral("owner@club.test"),
                                                              QStringLiteral("owner"), token, 7,
                                                              QStringLiteral("Imran"))),
             std::nullopt);
}

// A fresh instance that starts from the files, as at start-up.
SessionManager &restart()
{
    // Dropping the instance before init() makes the next instance() a new object with no memory of
    // the old one. Whatever it then reports comes from the preferences and the secure store alone.
    SessionManager::resetForTests();
    QCoro::waitFor(SessionManager::instance().init());
    return SessionManager::instance();
}

} // namespace

class SessionManagerTest : public QObject
{
    Q_OBJECT

    QString previousAppName;
private slots:
    // Test executables run in parallel: this group keeps its session files in a data
    // folder of its own.
    void initTestCase()
    {
        // The name is kept so cleanupTestCase can restore it, and the other groups in this file go
        // back to the usual data folder.
        previousAppName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(previousAppName + QStringLiteral("-session"));
    }
    void cleanupTestCase() { QCoreApplication::setApplicationName(previousAppName); }

    void init() { wipeSessionFiles(); }
    void cleanup() { wipeSessionFiles(); }

    void signedOutAtFirstStart()
    {
        // With init() having wiped the files, a first start has no token, user id or username, and
        // reports itself signed out.
        SessionManager &session = restart();
        QVERIFY(!session.token());
        QVERIFY(!session.userId());
        QVERIFY(!session.username());
        QVERIFY(!session.isLoggedIn());
    }

    void sessionSurvivesARestart()
    {
        // The first restart gives saveSession an initialised instance. The second restart reads
        // everything back from the files alone.
        restart();
        saveOwnerSession();
        SessionManager &session = restart();
        QCOMPARE(session.token().value_or(QString()), kToken);
        QCOMPARE(session.userId().value_or(0), qint64(7));
        QCOMPARE(session.username().value_or(QString()), QStringLiteral("Imran"));
        QCOMPARE(session.email().value_or(QString()), QStringLiteral("owner@club.test"));
        QCOMPARE(session.role().value_or(QString()), QStringLiteral("owner"));
        QVERIFY(session.isLoggedIn());

        // The preferences are an INI file; the token is in neither file in clear.
        const QByteArray prefs = contentsOf(appDataFile(Preferences::kFileName));
        // The login flag and the user id are stored as plain INI lines. The loop below then checks
        // all three files for the token in clear and in Base64.
        QVERIFY(prefs.contains("is_logged_in=true"));
        QVERIFY(prefs.contains("user_id=7"));
        for (const QString &name : {Preferences::kFileName, SecureStore::kDataFileName, SecureStore::kKeyFileName}) {
            const QByteArray bytes = contentsOf(appDataFile(name));
            QVERIFY2(!bytes.contains(kToken.toUtf8()), qPrintable(name));
            QVERIFY2(!bytes.contains(kToken.toUtf8().toBase64()), qPrintable(name));
        }
    }

    void clearSessionKeepsOtherPreferences()
    {
        SessionManager &session = restart();
        saveOwnerSession();
        // These keys are not part of the session and are set after the save. They are the ones
        // expected to outlive clearSession.
        session.preferences().setBool(QStringLiteral("pin_lock_enabled"), true);
        session.preferences().setString(QStringLiteral("table_session_4"), QStringLiteral("{\"count\":2}"));

        QCOMPARE(failureOf(session.clearSession()), std::nullopt);
        QVERIFY(!session.token());
        QVERIFY(!session.isLoggedIn());
        QVERIFY(!session.userId());

        SessionManager &later = restart();
        QVERIFY(!later.token());
        // A new SecureStore on the same folder shows that the token entry itself was removed, not
        // merely forgotten by the manager.
        QVERIFY(!SecureStore().read(SessionManager::kTokenKey));
        // Exactly these two keys remain after the restart, so clearing also took the login flag,
        // user id and other session keys out of the preferences.
        QCOMPARE(later.preferences().keys(),
                 (QStringList{QStringLiteral("pin_lock_enabled"), QStringLiteral("table_session_4")}));
        QCOMPARE(later.preferences().getBool(QStringLiteral("pin_lock_enabled")), std::optional<bool>(true));
    }

    void flagWithoutTokenIsSignedOut()
    {
        restart();
        saveOwnerSession();
        // Deleting the secure data file loses the token, while the preference still says logged
        // in.
        QFile::remove(appDataFile(SecureStore::kDataFileName));
        SessionManager &session = restart();
        // The flag is still true in the preferences, so the signed-out answer can only come from
        // the missing token.
        QCOMPARE(session.preferences().getBool(SessionManager::kLoggedInKey), std::optional<bool>(true));
        QVERIFY(!session.isLoggedIn());
    }

    void legacyTokenMigration_data()
    {
        // "-" means nothing is written at all. This differs from an empty string, which is written
        // as a real empty value.
        QTest::addColumn<QString>("secured");   // "-" = none in the secure store
        QTest::addColumn<QString>("legacy");    // "-" = no preference
        QTest::addColumn<QString>("token");     // expected in memory and secure store; "-" = none
        QTest::addColumn<bool>("prefRemains");
        // Together the rows set the migration rules. A legacy token moves into the secure store
        // and its preference is deleted. A non-empty secured token wins over the legacy one, and
        // an empty secured token is replaced by it. An empty legacy preference is left where it is
        // and yields no token.
        QTest::newRow("moved from the preferences") << "-" << "old-token" << "old-token" << false;
        QTest::newRow("replaces an empty secure token") << "" << "old-token" << "old-token" << false;
        QTest::newRow("secure store wins") << "new-token" << "old-token" << "new-token" << false;
        QTest::newRow("empty preference left alone") << "new-token" << "" << "new-token" << true;
        QTest::newRow("empty preference, nothing secured") << "-" << "" << "-" << true;
        QTest::newRow("nothing anywhere") << "-" << "-" << "-" << false;
    }
    void legacyTokenMigration()
    {
        QFETCH(QString, secured);
        QFETCH(QString, legacy);
        QFETCH(QString, token);
        QFETCH(bool, prefRemains);
        const QString none = QStringLiteral("-");
        // Both values are written straight to the files before restart(), so init() meets them as
        // an earlier run would have left them.
        if (secured != none) SecureStore().write(SessionManager::kTokenKey, secured);
        if (legacy != none) Preferences().setString(SessionManager::kTokenKey, legacy);

        SessionManager &session = restart();
        const std::optional<QString> expected = token == none ? std::nullopt : std::optional<QString>(token);
        QCOMPARE(session.token(), expected);
        // Whenever a token is expected, the secure store must hold it too, so a migrated token has
        // been written there.
        if (expected) QCOMPARE(SecureStore().read(SessionManager::kTokenKey), expected);
        QCOMPARE(Preferences().contains(SessionManager::kTokenKey), prefRemains);
        // A non-empty legacy token must be gone from the raw bytes of the preferences file, not
        // only from its key list.
        if (legacy != none && !legacy.isEmpty())
            QVERIFY(!contentsOf(appDataFile(Preferences::kFileName)).contains(legacy.toUtf8()));
    }

    void storeFailuresReachTheCaller()
    {
        SessionManager &session = restart();
        // A folder at the data file's path makes the write fail. The failure must reach the caller
        // as a StoreError, and its message must not quote the token.
        QVERIFY(QDir().mkpath(appDataFile(SecureStore::kDataFileName)));  // a folder where the file goes
        const std::optional<QString> failure = failureOf(session.saveSession(
            QStringLiteral("owner@club.test"), QStringLiteral("owner"), kToken, 7, QStringLiteral("Imran")));
        QVERIFY(failure);
        QVERIFY(!failure->contains(kToken));
    }
};

// Each test gets its own temporary folder and a log sink that collects lines. cleanup detaches the
// sink and fails any test that logged the token.
class SecureStoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Log lines captured through setLogSink. They are checked in cleanup, and in the damage cases
    // they must not be empty.
    QStringList logged;

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logged.clear();
        setLogSink([this](const QString &line) { logged << line; });
    }
    void cleanup()
    {
        // The sink is detached first, so no new line lands in the list while it is inspected, and
        // the lambda capturing this is gone before the folder is dropped.
        setLogSink(nullptr);
        for (const QString &line : std::as_const(logged)) QVERIFY2(!line.contains(kToken), qPrintable(line));
        dir.reset();
    }

    void roundTripAcrossInstances()
    {
        SecureStore store(dir->path());
        QVERIFY(!store.read(QStringLiteral("auth_token")));
        store.write(QStringLiteral("auth_token"), kToken);
        // Non-ASCII text, including a character outside the Basic Multilingual Plane, must come
        // back unchanged.
        store.write(QStringLiteral("other"), QStringLiteral("é ü 🎱"));
        // A second instance on the same folder has to read from the files, not from the first
        // instance's memory.
        SecureStore again(dir->path());
        QCOMPARE(again.read(QStringLiteral("auth_token")), std::optional<QString>(kToken));
        QCOMPARE(again.read(QStringLiteral("other")), std::optional<QString>(QStringLiteral("é ü 🎱")));
        // Removing one key leaves the other readable. A clean round trip logs nothing at all.
        again.remove(QStringLiteral("auth_token"));
        QVERIFY(!SecureStore(dir->path()).read(QStringLiteral("auth_token")));
        QVERIFY(SecureStore(dir->path()).read(QStringLiteral("other")));
        QVERIFY(logged.isEmpty());
    }

    void filesHoldNoClearValueAndKeyIsOwnerOnly()
    {
        SecureStore store(dir->path());
        store.write(QStringLiteral("auth_token"), kToken);
        const QByteArray first = contentsOf(store.dataFilePath());
        QVERIFY(!first.isEmpty());
        QVERIFY(!first.contains(kToken.toUtf8()));
        // The key names are sealed as well: neither the value nor the name "auth_token" appears in
        // the data file.
        QVERIFY(!first.contains("auth_token"));
        QVERIFY(!contentsOf(store.keyFilePath()).contains(kToken.toUtf8()));

        // Any group or other permission bit fails the check. The owner must at least be able to
        // read both files.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &path : {store.keyFilePath(), store.dataFilePath()}) {
            const QFileDevice::Permissions p = QFile::permissions(path);
            QVERIFY2((p & others) == 0, qPrintable(path));
            QVERIFY(p & QFileDevice::ReadOwner);
        }

        // A fresh nonce at every write: the same pairs seal differently.
        store.write(QStringLiteral("auth_token"), kToken);
        // Writing the same pair again gives different bytes, which is the fresh nonce the comment
        // above expects.
        QVERIFY(contentsOf(store.dataFilePath()) != first);
    }

    void damagedStoreReadsEmpty_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("ciphertext byte flipped") << QStringLiteral("flip-last");
        QTest::newRow("nonce byte flipped") << QStringLiteral("flip-nonce");
        QTest::newRow("truncated") << QStringLiteral("truncate");
        QTest::newRow("not a store file") << QStringLiteral("garbage");
        QTest::newRow("key file lost") << QStringLiteral("no-key");
        QTest::newRow("key file replaced") << QStringLiteral("other-key");
        QTest::newRow("key file short") << QStringLiteral("short-key");
    }
    void damagedStoreReadsEmpty()
    {
        QFETCH(QString, damage);
        SecureStore store(dir->path());
        store.write(QStringLiteral("auth_token"), kToken);
        QByteArray data = contentsOf(store.dataFilePath());
        // Flips the lowest bit of the last byte. The seal check has to reject even this one-bit
        // change.
        if (damage == "flip-last") { data[data.size() - 1] = char(data.back() ^ 0x01); overwrite(store.dataFilePath(), data); }
        // Byte 8 is taken to lie within the nonce. Flipping its top bit must also make the whole
        // store unreadable.
        if (damage == "flip-nonce") { data[8] = char(data[8] ^ 0x80); overwrite(store.dataFilePath(), data); }
        if (damage == "truncate") overwrite(store.dataFilePath(), data.left(data.size() / 2));
        if (damage == "garbage") overwrite(store.dataFilePath(), "auth_token=" + kToken.toUtf8());
        if (damage == "no-key") QFile::remove(store.keyFilePath());
        // 32 bytes of different content, next to a key file that is lost or cut to 7 bytes. Each
        // case must read as empty, not fail in some other way.
        if (damage == "other-key") overwrite(store.keyFilePath(), QByteArray(32, 'k'));
        if (damage == "short-key") overwrite(store.keyFilePath(), QByteArray(7, 'k'));

        // Cleared so only this read's lines count. The damaged read must log something and still
        // return no value.
        logged.clear();
        SecureStore again(dir->path());
        QVERIFY(!again.read(QStringLiteral("auth_token")));
        QVERIFY(!logged.isEmpty());

        // The next write replaces the damaged store.
        again.write(QStringLiteral("auth_token"), QStringLiteral("replacement"));
        // A fresh instance reads the new value, so the write started a new store instead of
        // failing on the damaged one.
        QCOMPARE(SecureStore(dir->path()).read(QStringLiteral("auth_token")),
                 std::optional<QString>(QStringLiteral("replacement")));
    }
};

class PreferencesTest : public QObject
{
    Q_OBJECT
private slots:
    void typedValuesReadBackFromTheFile()
    {
        QTemporaryDir dir;
        // The nested folder does not exist yet. The values read back below depend on Preferences
        // creating it.
        const QString path = dir.filePath(QStringLiteral("nested/preferences.ini"));
        {
            // This instance is destroyed at the end of the block, before the second one opens the
            // file, so the reads below come from disk.
            Preferences prefs(path);
            // The value is larger than 32 bits, to show the integer is kept at 64 bits.
            prefs.setInt(QStringLiteral("user_id"), 1234567890123);
            prefs.setBool(QStringLiteral("pin_lock_enabled"), false);
            prefs.setString(QStringLiteral("table_session_12"), QStringLiteral("{\"games\":[1,2]}"));
            prefs.setString(QStringLiteral("username"), QStringLiteral("abc"));
        }
        Preferences prefs(path);
        QCOMPARE(prefs.getInt(QStringLiteral("user_id")), std::optional<qint64>(1234567890123));
        QCOMPARE(prefs.getBool(QStringLiteral("pin_lock_enabled")), std::optional<bool>(false));
        QCOMPARE(prefs.getString(QStringLiteral("table_session_12")), std::optional<QString>("{\"games\":[1,2]}"));
        // Reading a text value as an integer gives std::nullopt rather than a converted number. An
        // absent key gives std::nullopt for a bool too.
        QCOMPARE(prefs.getInt(QStringLiteral("username")), std::nullopt);
        QCOMPARE(prefs.getBool(QStringLiteral("missing")), std::nullopt);
        prefs.remove(QStringLiteral("username"));
        QVERIFY(!Preferences(path).contains(QStringLiteral("username")));
        // Three of the four keys remain after "username" is removed.
        QCOMPARE(Preferences(path).keys().size(), 3);
    }
};

// All three groups are registered from this one file. The moc include supplies their Q_OBJECT
// code.
DK_REGISTER_TEST(SessionManagerTest)
DK_REGISTER_TEST(SecureStoreTest)
DK_REGISTER_TEST(PreferencesTest)
#include "tst_session.moc"
