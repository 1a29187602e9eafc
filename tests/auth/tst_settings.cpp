/*
 * Tests SettingsProvider against the fixture's back-end with its owner already signed in. Areas
 * covered: loading the club profile from user data, storing a PIN from that data only in hashed
 * form in the users table, PIN, password and club updates with their exact request bodies, the
 * PIN-lock switch, and network failures. init creates the fixture, signs the owner in and installs
 * a log sink that collects every log line, so tests can check that no PIN text reaches the log.
 * Several tests race a delayed user-data reply against a session change or a PIN change, showing
 * that a reply read earlier never overwrites newer PIN state.
 */
#include "support/test_registry.h"

#include "auth_fixture.h"
#include "multipart.h"
#include "network/raw_http_server.h"

#include "core/security/pin_hash.h"
#include "core/session/preferences.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "provider/settings_provider.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace dk;
using namespace dk::test;

namespace {

// The success shape of a user-data reply: a boolean status and the profile under "data".
QByteArray userDataReply(const QJsonObject &data) { return jsonText({{"status", true}, {"data", data}}); }

const QJsonObject kClub{{"name", "Green Baize"}, {"address", "12 Mall Road"}, {"logo", "logos/a.png"}};

// Arguments follow ClubSettingsModel's order: club name, user name, phone, email, address, logo.
ClubSettingsModel profile(const QString &club, const QString &user, const QString &phone, const QString &email,
                          const QString &address, std::optional<QString> logo)
{
    return ClubSettingsModel{club, user, phone, email, address, std::move(logo)};
}

// Puts a value straight into the `pin` column, as an older version left it.
void storeRawPin(qint64 userId, const QString &value)
{
    // Writes the row straight through DatabaseHelper, without PinHash, so tests can seed clear or
    // low-iteration values the provider must cope with.
    await(DatabaseHelper::instance().run([userId, value](QSqlDatabase &db) {
        sql::insert(db, QStringLiteral("users"),
                    OrderedMap{{"server_id", userId}, {"pin", value}, {"username", "Owner"}, {"is_synced", 1}});
    }));
}

// The pin column of the first users row; with no rows, value(0) gives an empty map and so an empty
// string.
QString storedPin() { return userRows().value(0).value(QStringLiteral("pin")).toString(); }

} // namespace

class SettingsProviderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthFixture> fx;
    // The owner that init signs in; tests compare stored rows and headers against its id, name,
    // email and token.
    backend::Account account;
    // Every line sent to the log sink during the current test.
    QStringList logged;

    // A holder whose first load has given it the stand-in's profile.
    void loadOnce(SettingsProvider &settings)
    {
        // Uses the fixture's normal reply, so a variant test starts from a loaded profile that a
        // failed reload must keep.
        await(settings.fetchUserData());
        QVERIFY(settings.clubSettings());
    }

private slots:
    void init()
    {
        fx = std::make_unique<AuthFixture>();
        account = fx->owner();
        signIn(account);
        logged.clear();
        // The sink captures this, so cleanup removes it before anything else.
        setLogSink([this](const QString &line) { logged << line; });
    }
    void cleanup()
    {
        setLogSink(nullptr);
        fx.reset();
    }

    void fetchUserDataLoadsTheProfile()
    {
        SettingsProvider settings;
        // A new holder has no profile until fetchUserData has completed.
        QCOMPARE(settings.clubSettings(), std::nullopt);
        QSignalSpy spy(&settings, &SettingsProvider::changed);
        await(settings.fetchUserData());
        QCOMPARE(spy.count(), 2);
        QVERIFY(!settings.isLoading());
        QCOMPARE(settings.message(), std::nullopt);
        // With the fixture's own reply, the club name and the user name both come from
        // account.username; phone and address are empty and there is no logo.
        QCOMPARE(settings.clubSettings(),
                 profile(account.username, account.username, QString(), account.email, QString(), std::nullopt));

        const auto sent = fx->requestsTo(ApiConstants::userData);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QStringLiteral("GET"));
        QCOMPARE(header(sent[0], "Authorization"), "Bearer " + account.token.toUtf8());
        const QList<QByteArray> names = headerNames(sent[0]);
        // Header names are looked up in lower case; the order authorization, accept, content-type
        // is itself under test.
        QVERIFY(names.indexOf("authorization") < names.indexOf("accept"));
        QVERIFY(names.indexOf("accept") < names.indexOf("content-type"));
        QCOMPARE(header(sent[0], "Content-Type"), QByteArray("application/json"));
    }

    // loads false means the profile from loadOnce must stay; an empty message means none may be
    // set.
    void userDataVariants_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("loads");         // false: the earlier profile stays
        QTest::addColumn<ClubSettingsModel>("expected");
        QTest::addColumn<QString>("message");    // empty: none

        QJsonObject full{{"username", "imran"}, {"name", "Imran Khan"}, {"email", "imran@club.test"},
                         {"phone", "0300"}, {"snooker_club", kClub}};
        QTest::newRow("full") << 200 << userDataReply(full) << true
                              << profile("Green Baize", "imran", "0300", "imran@club.test", "12 Mall Road",
                                         QStringLiteral("logos/a.png"))
                              << "";
        QJsonObject byName = full;
        byName.remove("username");
        // When "username" is missing, "name" fills the user-name field.
        QTest::newRow("name for a missing user name")
            << 200 << userDataReply(byName) << true
            << profile("Green Baize", "Imran Khan", "0300", "imran@club.test", "12 Mall Road", QStringLiteral("logos/a.png"))
            << "";
        QJsonObject noClub = full;
        noClub.remove("snooker_club");
        // With no club object, the club name and address are empty and the logo is absent.
        QTest::newRow("no club") << 200 << userDataReply(noClub) << true
                                 << profile("", "imran", "0300", "imran@club.test", "", std::nullopt) << "";
        QJsonObject nulls{{"username", QJsonValue()}, {"phone", QJsonValue()},
                          {"snooker_club", QJsonObject{{"name", "Club"}, {"logo", QJsonValue()}}}};
        // JSON nulls read as empty strings, and a null logo as no logo.
        QTest::newRow("nulls") << 200 << userDataReply(nulls) << true
                               << profile("Club", "", "", "", "", std::nullopt) << "";
        QTest::newRow("status false") << 200 << jsonText({{"status", false}}) << false << ClubSettingsModel()
                                      << "Failed to load data";
        QTest::newRow("status false, message") << 200 << jsonText({{"status", false}, {"message", "Club suspended"}})
                                               << false << ClubSettingsModel() << "Club suspended";
        // Status must be the boolean true; the text "true" fails with "Failed to load data" even
        // though the data is complete.
        QTest::newRow("status as text") << 200 << jsonText({{"status", "true"}, {"data", full}}) << false
                                        << ClubSettingsModel() << "Failed to load data";
        QJsonObject numericName = full;
        numericName["phone"] = qint64(3001234567);
        // A number where text belongs is refused with a message naming the field and the Qt type
        // found, here qlonglong.
        QTest::newRow("a number for a text") << 200 << userDataReply(numericName) << false << ClubSettingsModel()
                                             << "user data: \"phone\" must be a text, found a qlonglong";
        QTest::newRow("club not an object") << 200 << userDataReply(QJsonObject{{"snooker_club", "Green Baize"}})
                                            << false << ClubSettingsModel() << "Invalid response from server";
        QTest::newRow("no data") << 200 << jsonText({{"status", true}}) << false << ClubSettingsModel()
                                 << "Invalid response from server";
        QTest::newRow("refused with a message") << 403 << jsonText({{"status", false}, {"message", "Not yours"}})
                                                << false << ClubSettingsModel() << "Not yours";
        // A refusal with neither message nor text falls back to the raw reply body, which is the
        // compact JSON text here.
        QTest::newRow("refused without a message") << 500 << jsonText({{"error", "boom"}}) << false
                                                   << ClubSettingsModel() << "{\"error\":\"boom\"}";
        // A message that is not text gives the generic "Something went wrong".
        QTest::newRow("refused, message not text") << 422 << jsonText({{"message", 7}}) << false
                                                   << ClubSettingsModel() << "Something went wrong";
        // A non-JSON error page and an empty 200 body both read as "Invalid response from server".
        QTest::newRow("error page") << 502 << QByteArray("<html>Bad gateway</html>") << false << ClubSettingsModel()
                                    << "Invalid response from server";
        QTest::newRow("empty success") << 200 << QByteArray() << false << ClubSettingsModel()
                                       << "Invalid response from server";
    }

    void userDataVariants()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, loads);
        QFETCH(ClubSettingsModel, expected);
        QFETCH(QString, message);

        SettingsProvider settings;
        loadOnce(settings);
        const auto earlier = settings.clubSettings();
        fx->answer("GET", ApiConstants::userData, status, body);
        QSignalSpy spy(&settings, &SettingsProvider::changed);
        await(settings.fetchUserData());
        // Two changed emissions per fetch, whatever the outcome.
        QCOMPARE(spy.count(), 2);
        QVERIFY(!settings.isLoading());
        // On failure the profile loaded earlier survives untouched.
        QCOMPARE(settings.clubSettings(), loads ? std::optional(expected) : earlier);
        QCOMPARE(settings.message(), message.isEmpty() ? std::nullopt : std::optional(message));
    }

    // stored is the PIN that must verify afterwards. Blanks around a PIN are trimmed before
    // hashing, while blank, empty, numeric or null values store nothing and leave the users table
    // empty.
    void aPinInTheUserDataIsStoredHashed_data()
    {
        QTest::addColumn<QJsonValue>("pin");
        QTest::addColumn<QString>("stored");  // the PIN that verifies; empty: none stored

        QTest::newRow("plain") << QJsonValue("4821") << "4821";
        QTest::newRow("surrounding blanks") << QJsonValue("  4821 ") << "4821";
        QTest::newRow("blanks only") << QJsonValue("   ") << "";
        QTest::newRow("empty") << QJsonValue("") << "";
        QTest::newRow("a number") << QJsonValue(4821) << "";
        QTest::newRow("null") << QJsonValue() << "";
    }

    void aPinInTheUserDataIsStoredHashed()
    {
        QFETCH(QJsonValue, pin);
        QFETCH(QString, stored);
        fx->answer("GET", ApiConstants::userData, 200,
                   userDataReply(QJsonObject{{"username", "imran"}, {"pin", pin}}));
        SettingsProvider settings;
        await(settings.fetchUserData());
        QCOMPARE(settings.message(), std::nullopt);

        // hasPin follows the users row written from the reply.
        QCOMPARE(await(settings.hasPin()), !stored.isEmpty());
        if (stored.isEmpty()) {
            QVERIFY(userRows().isEmpty());
            return;
        }
        QVERIFY(await(settings.verifyPin(stored)));
        // Entries are not trimmed, although the value from the server was.
        QVERIFY(!await(settings.verifyPin(QLatin1Char(' ') + stored)));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("1234"))));

        const QList<QVariantMap> rows = userRows();
        QCOMPARE(rows.size(), 1);
        const QVariantMap &row = rows[0];
        // The row holds the hashed form and never the clear digits.
        QVERIFY(PinHash::isHashedForm(row["pin"].toString()));
        QVERIFY(!row["pin"].toString().contains(stored));
        // The row's identity comes from the signed-in session, not from the reply: server id, name
        // and email of account, role owner, status active, marked synced, with a creation time
        // that parses.
        QCOMPARE(row["server_id"].toLongLong(), account.userId);
        QCOMPARE(row["username"].toString(), account.username);
        QCOMPARE(row["email"].toString(), account.email);
        QCOMPARE(row["role"].toString(), QStringLiteral("owner"));
        QCOMPARE(row["status"].toString(), QStringLiteral("active"));
        QCOMPARE(row["is_synced"].toInt(), 1);
        QVERIFY(parseStoredTime(row["created_at"].toString()));
        // No log line may contain the PIN.
        for (const QString &line : logged) QVERIFY2(!line.contains(stored), qPrintable(line));
    }

    void aLaterUserDataLoadReplacesThePin()
    {
        SettingsProvider settings;
        // Two loads with different PINs update the one row, and only the latest PIN opens it.
        for (const char *pin : {"1111", "2222"}) {
            fx->answer("GET", ApiConstants::userData, 200, userDataReply(QJsonObject{{"pin", pin}}));
            await(settings.fetchUserData());
        }
        QCOMPARE(userRows().size(), 1);
        QVERIFY(await(settings.verifyPin(QStringLiteral("2222"))));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("1111"))));
    }

    // A reply for the user who has signed out meanwhile leaves the next user's PIN alone.
    void aPinArrivingAfterTheSessionChangedIsNotStored()
    {
        // The reply waits 300 ms, long enough for a new session with another user id to be saved
        // while it is in flight.
        backend::Override slow;
        slow.status = 200;
        slow.body = userDataReply(QJsonObject{{"pin", "4821"}});
        slow.delayMs = 300;
        fx->standIn.server->setOverride("GET", ApiConstants::userData, slow);
        SettingsProvider settings;
        auto fetch = settings.fetchUserData();
        await(SessionManager::instance().saveSession("next@club.test", "owner", "tok-next", account.userId + 1, "Next"));
        await(std::move(fetch));
        // The late PIN was dropped: neither the new user nor the old one gets a row.
        QVERIFY(!await(settings.hasPin()));
        QVERIFY(userRows().isEmpty());
    }

    // A user-data reply and a PIN change on one road: a reply that may have been read before
    // the change (sent before it or while it ran) never puts the old PIN back over the new one,
    // also when its connection drops; a reply sent after the change ended brings its PIN.
    void aUserDataReplyAroundAPinChange_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("opens"); // the PIN that opens the gate afterwards
        QTest::newRow("sent before the change, answered after it") << "before" << "2222";
        QTest::newRow("sent while the change runs, answered after it") << "during" << "2222";
        QTest::newRow("sent before the change, connection dropped") << "dropped" << "2222";
        QTest::newRow("sent after the change") << "after" << "3333";
    }
    void aUserDataReplyAroundAPinChange()
    {
        QFETCH(QString, order);
        QFETCH(QString, opens);
        SettingsProvider settings;
        // PIN 1111 is set first, so the change from 1111 to 2222 has a valid current PIN.
        QVERIFY(await(settings.updatePin({.currentPin = {}, .newPin = "1111", .confirmation = "1111"})));
        backend::Override reply;
        // Rows answered around the change carry the old 1111; the "after" row carries 3333, to
        // show that a reply sent after the change is applied.
        reply.body = userDataReply(QJsonObject{{"pin", order == "after" ? "3333" : "1111"}});
        // 1500 ms holds the reply until the change has ended; the "after" row needs no delay.
        reply.delayMs = order == "after" ? 0 : 1500;
        reply.drop = order == "dropped";
        fx->standIn.server->setOverride("GET", ApiConstants::userData, reply);
        const PinChange change{.currentPin = "1111", .newPin = "2222", .confirmation = "2222"};
        if (order == "after") {
            QVERIFY(await(settings.updatePin(change)));
            await(settings.fetchUserData());
        } else if (order == "during") {
            backend::Override slowChange;
            slowChange.routeReply = true;
            slowChange.delayMs = 300;
            fx->standIn.server->setOverride("POST", ApiConstants::updatePin, slowChange);
            auto changing = settings.updatePin(change);
            // Two requests means the first 1111 update plus this change, so the change is in
            // progress when the fetch is sent.
            QVERIFY(QTest::qWaitFor([&] { return fx->requestsTo(ApiConstants::updatePin).size() == 2; }));
            auto fetch = settings.fetchUserData();
            QVERIFY(await(std::move(changing)));
            await(std::move(fetch));
        } else {
            auto fetch = settings.fetchUserData();
            // One request means the fetch has reached the server before the change starts, which
            // makes it "sent before".
            QVERIFY(QTest::qWaitFor([&] { return fx->requestsTo(ApiConstants::userData).size() == 1; }));
            QVERIFY(await(settings.updatePin(change)));
            await(std::move(fetch));
        }
        // Only the dropped connection leaves a message; a stale reply that is ignored is not an
        // error.
        QCOMPARE(settings.message().has_value(), order == "dropped");
        QCOMPARE(userRows().size(), 1);
        // Exactly one of the three PINs opens the gate, the row's expected one.
        for (const QString pin : {"1111", "2222", "3333"})
            QCOMPARE(await(settings.verifyPin(pin)), pin == opens);
    }

    void withoutAUserIdNoPinIsKeptOrChecked()
    {
        // A hashed row exists for the owner, but clearing the session removes the user id; without
        // it nothing is checked, and the later fetch adds no row.
        storeRawPin(account.userId, PinHash::hash(QStringLiteral("4821"), 1000));
        await(SessionManager::instance().clearSession());
        SettingsProvider settings;
        QVERIFY(!await(settings.hasPin()));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("4821"))));
        fx->answer("GET", ApiConstants::userData, 200, userDataReply(QJsonObject{{"pin", "5555"}}));
        await(settings.fetchUserData());
        QCOMPARE(userRows().size(), 1);
    }

    // Each value is written raw into the pin column; none may count as a PIN.
    void blankStoredValuesCountAsNoPin_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("blanks") << QVariant(QStringLiteral("   "));
    }

    void blankStoredValuesCountAsNoPin()
    {
        QFETCH(QVariant, value);
        const qint64 id = account.userId;
        await(DatabaseHelper::instance().run([id, value](QSqlDatabase &db) {
            sql::insert(db, QStringLiteral("users"), OrderedMap{{"server_id", id}, {"pin", value}});
        }));
        SettingsProvider settings;
        QVERIFY(!await(settings.hasPin()));
        // Neither an empty nor a blank entry may match a blank stored value.
        QVERIFY(!await(settings.verifyPin(QString())));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("   "))));
    }

    // An older version kept the PIN itself: it still checks, and its clear form goes away as
    // soon as the PIN is known (a right entry, or the next store).
    void aLegacyClearPinIsReplacedOnceEntered()
    {
        storeRawPin(account.userId, QStringLiteral("4821"));
        SettingsProvider settings;
        QVERIFY(await(settings.hasPin()));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("4812"))));
        QCOMPARE(storedPin(), QStringLiteral("4821"));  // a wrong entry changes nothing
        QVERIFY(await(settings.verifyPin(QStringLiteral("4821"))));
        // After the right entry, the row is rewritten in hashed form at today's iteration count.
        QVERIFY(PinHash::isHashedForm(storedPin()));
        QVERIFY(!PinHash::needsRehash(storedPin()));
        // The rewritten row still accepts the same PIN and still refuses the wrong one.
        QVERIFY(await(settings.verifyPin(QStringLiteral("4821"))));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("4812"))));
    }

    void aLegacyClearPinIsHashedAtTheNextStore()
    {
        storeRawPin(account.userId, QStringLiteral("4821"));
        SettingsProvider settings;
        // A first PIN set without a current PIN replaces the legacy clear value in the same single
        // row.
        QVERIFY(await(settings.updatePin({.currentPin = {}, .newPin = "7788", .confirmation = "7788"})));
        QCOMPARE(userRows().size(), 1);
        QVERIFY(PinHash::isHashedForm(storedPin()));
        QVERIFY(await(settings.verifyPin(QStringLiteral("7788"))));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("4821"))));
    }

    void pinChanges()
    {
        SettingsProvider settings;
        QSignalSpy spy(&settings, &SettingsProvider::changed);

        // The first PIN: no current PIN is sent.
        QVERIFY(await(settings.updatePin({.currentPin = {}, .newPin = "1234", .confirmation = "1234"})));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(settings.message(), std::nullopt);
        QVERIFY(await(settings.hasPin()));
        QVERIFY(await(settings.verifyPin(QStringLiteral("1234"))));
        auto sent = fx->requestsTo(ApiConstants::updatePin);
        // For a first PIN, the body has no current_pin key: just pin then pin_confirmation.
        QCOMPARE(sent.last().body, QByteArray("{\"pin\":\"1234\",\"pin_confirmation\":\"1234\"}"));
        QCOMPARE(header(sent.last(), "Content-Type"), QByteArray("application/json"));

        // Refused: the back-end's reason, and the stored PIN stays.
        const QString before = storedPin();
        // The server refuses the wrong current PIN; its reason is shown, and the stored hash stays
        // byte for byte.
        QVERIFY(!await(settings.updatePin({.currentPin = "9999", .newPin = "5678", .confirmation = "5678"})));
        QCOMPARE(settings.message(), QStringLiteral("The current PIN is incorrect."));
        QVERIFY(!settings.isLoading());
        QCOMPARE(storedPin(), before);

        QVERIFY(await(settings.updatePin({.currentPin = "1234", .newPin = "5678", .confirmation = "5678"})));
        QCOMPARE(settings.message(), std::nullopt);
        sent = fx->requestsTo(ApiConstants::updatePin);
        // Once a PIN exists, current_pin is sent first, before the new PIN and its confirmation.
        QCOMPARE(sent.last().body,
                 QByteArray("{\"current_pin\":\"1234\",\"pin\":\"5678\",\"pin_confirmation\":\"5678\"}"));
        QVERIFY(await(settings.verifyPin(QStringLiteral("5678"))));
        QVERIFY(!await(settings.verifyPin(QStringLiteral("1234"))));
        // The new PIN must appear in no log line.
        for (const QString &line : logged) QVERIFY2(!line.contains(QStringLiteral("5678")), qPrintable(line));
    }

    void passwordChanges()
    {
        SettingsProvider settings;
        // The refusal text comes from the server reply.
        QVERIFY(!await(settings.updatePassword(
            {.currentPassword = "not-it", .newPassword = "new-secret", .confirmation = "new-secret"})));
        QCOMPARE(settings.message(), QStringLiteral("The current password is incorrect."));

        QSignalSpy spy(&settings, &SettingsProvider::changed);
        QVERIFY(await(settings.updatePassword(
            {.currentPassword = AuthFixture::kPassword, .newPassword = "new-secret", .confirmation = "new-secret"})));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(settings.message(), std::nullopt);
        // Keys are old_password, password, password_confirmation, in that order.
        QCOMPARE(fx->requestsTo(ApiConstants::updatePassword).last().body,
                 "{\"old_password\":\"" + AuthFixture::kPassword.toUtf8()
                     + "\",\"password\":\"new-secret\",\"password_confirmation\":\"new-secret\"}");
        // A password change never writes to the users table.
        QVERIFY(userRows().isEmpty());
    }

    // When the server returns status false with no message, each update shows its own fallback
    // text.
    void updatesFallBackToTheirOwnText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("club") << ApiConstants::updateClub << "Update failed";
        QTest::newRow("password") << ApiConstants::updatePassword << "Password update failed";
        QTest::newRow("pin") << ApiConstants::updatePin << "PIN update failed";
    }

    void updatesFallBackToTheirOwnText()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        fx->answer("POST", path, 200, jsonText({{"status", false}}));
        SettingsProvider settings;
        QSignalSpy spy(&settings, &SettingsProvider::changed);
        bool ok = true;
        // Each row drives the update that posts to its path; the password update is sent with
        // empty fields.
        if (path == ApiConstants::updateClub) ok = await(settings.updateClub({.name = "Club"}));
        else if (path == ApiConstants::updatePassword) ok = await(settings.updatePassword({}));
        else ok = await(settings.updatePin({.newPin = "1234", .confirmation = "1234"}));
        QVERIFY(!ok);
        QCOMPARE(settings.message(), message);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!settings.isLoading());
        // Even a refused PIN update leaves no users row.
        QVERIFY(userRows().isEmpty());
    }

    void updateClubSendsTheFormAndTheLogo()
    {
        QTemporaryDir dir;
        // The quotes in the file name test the escaping of the multipart filename header.
        const QString logoPath = dir.filePath(QStringLiteral("club \"logo\".png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(logoPath, "PNG"));
        QFile file(logoPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray logoBytes = file.readAll();

        SettingsProvider settings;
        QSignalSpy spy(&settings, &SettingsProvider::changed);
        QVERIFY(await(settings.updateClub({.name = "Green Baize", .username = "imran", .phone = "0300 1234567",
                                           .email = "imran@club.test", .address = "12 Mall Road",
                                           .logo = LogoUpload{logoBytes, QFileInfo(logoPath).fileName()}})));
        QCOMPARE(spy.count(), 4);  // start, the reload's start and end, end
        QCOMPARE(settings.message(), std::nullopt);

        const auto sent = fx->requestsTo(ApiConstants::updateClub);
        QCOMPARE(sent.size(), 1);
        const QByteArray contentType = header(sent[0], "Content-Type");
        // The boundary is read from this header to split the body into parts.
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType.constData());
        QCOMPARE(header(sent[0], "Authorization"), "Bearer " + account.token.toUtf8());
        QCOMPARE(header(sent[0], "Accept"), QByteArray("application/json"));
        const auto parts = backend::parseMultipart(sent[0].body, backend::multipartBoundary(contentType));
        QVERIFY(parts);
        QStringList names;
        for (const auto &p : *parts) names << p.name;
        // The form fields come in a fixed order, with the logo last.
        QCOMPARE(names, QStringList({"name", "username", "phone", "email", "address", "logo"}));
        QCOMPARE((*parts)[2].data, QByteArray("0300 1234567"));
        QVERIFY(!(*parts)[0].isFile);
        const backend::FormPart &logo = parts->last();
        QVERIFY(logo.isFile);
        // The logo part is a file sent as octet-stream, carrying the exact bytes read from disk.
        QCOMPARE(logo.contentType, QByteArray("application/octet-stream"));
        QCOMPARE(logo.data, logoBytes);
        // A quote in the file name cannot end the header's quoted value.
        QVERIFY(sent[0].body.contains("filename=\"club %22logo%22.png\""));

        // The reload brought the new profile, and the logo is served from the storage.
        const auto reload = fx->requestsTo(ApiConstants::userData);
        // A successful update triggers exactly one reload of user data, which brings the new
        // profile.
        QCOMPARE(reload.size(), 1);
        const auto club = settings.clubSettings();
        QVERIFY(club);
        QCOMPARE(club->clubName, QStringLiteral("Green Baize"));
        QCOMPARE(club->address, QStringLiteral("12 Mall Road"));
        QVERIFY(club->logo && !club->logo->isEmpty());
        // The reloaded logo is a relative path, served by the fixture's server under /storage/.
        QCOMPARE(fx->standIn.get(QStringLiteral("/storage/") + *club->logo).body, logoBytes);
    }

    void updateClubWithoutALogoSendsTheFiveFields()
    {
        SettingsProvider settings;
        QVERIFY(await(settings.updateClub({.name = "N", .username = "U", .phone = "P", .email = "e@club.test",
                                           .address = "A"})));
        const auto sent = fx->requestsTo(ApiConstants::updateClub);
        const auto parts = backend::parseMultipart(sent[0].body, backend::multipartBoundary(header(sent[0], "Content-Type")));
        QVERIFY(parts);
        // Without a logo the form has only the five text parts, in the order name, username,
        // phone, email, address.
        QCOMPARE(parts->size(), 5);
        QStringList values;
        for (const auto &p : *parts) values << QString::fromUtf8(p.data);
        QCOMPARE(values, QStringList({"N", "U", "P", "e@club.test", "A"}));
        QCOMPARE(settings.clubSettings()->clubName, QStringLiteral("N"));
    }

    // (A logo file that cannot be read is refused by the form before anything is sent.)
    void updateClubRefusals()
    {
        // The invalid address reaches the server, which refuses it with its own message.
        SettingsProvider settings;
        const ClubUpdate update{.name = "N", .email = "not-an-address"};
        QVERIFY(!await(settings.updateClub(update)));
        QCOMPARE(settings.message(), QStringLiteral("The email must be a valid email address."));
        QVERIFY(!settings.isLoading());
        // One request was sent, and no reload follows a refusal.
        QCOMPARE(fx->requestsTo(ApiConstants::updateClub).size(), 1);
        QCOMPARE(fx->requestsTo(ApiConstants::userData).size(), 0);
    }

    void theLockSwitchSurvivesANewHolder()
    {
        {
            SettingsProvider settings;
            QVERIFY(!settings.pinLockEnabled());
            QSignalSpy spy(&settings, &SettingsProvider::changed);
            // Turning the switch on emits changed once and returns true once it is stored.
            QVERIFY(await(settings.setPinLockEnabled(true)));
            QCOMPARE(spy.count(), 1);
            QVERIFY(settings.pinLockEnabled());
        }
        // Neither a sign-out nor a restart loses the setting.
        await(SessionManager::instance().clearSession());  // a sign-out keeps it
        restartSession();
        SettingsProvider next;
        QVERIFY(next.pinLockEnabled());  // read as the holder is made
        QSignalSpy spy(&next, &SettingsProvider::changed);
        await(next.loadPinLockSetting());
        QVERIFY(next.pinLockEnabled());
        // loadPinLockSetting emits once even though the value does not change.
        QCOMPARE(spy.count(), 1);
    }

    void aLockSwitchThatCannotBeStoredSaysSo()
    {
        // A folder is put where the preferences file goes, so the switch cannot be saved.
        SessionManager::resetForTests();
        QFile::remove(appDataPath(Preferences::kFileName));
        QVERIFY(QDir().mkpath(appDataPath(Preferences::kFileName)));  // a folder where the file goes
        SettingsProvider settings;
        QSignalSpy spy(&settings, &SettingsProvider::changed);
        // Saving fails and returns false, yet the value holds in memory for this run, with one
        // changed emission.
        QVERIFY(!await(settings.setPinLockEnabled(true)));
        QVERIFY(settings.pinLockEnabled());  // for this run
        QCOMPARE(spy.count(), 1);
        QVERIFY(QDir(appDataPath(Preferences::kFileName)).removeRecursively());
    }

    void aSilentBackEndMeetsTheDeadline()
    {
        // The server accepts connections but never answers.
        RawHttpServer silent;
        silent.reply.never = true;
        ApiConstants::setServerRootForTests(silent.root());
        SettingsProvider settings;
        // Both deadlines are far below await's 5000 ms limit, so the timeouts must come from the
        // service and not from the test.
        settings.service().setDeadlines(std::chrono::milliseconds(200), std::chrono::milliseconds(300));
        await(settings.fetchUserData(), 5000);
        QCOMPARE(settings.message(), QStringLiteral("Connection timed out"));
        QVERIFY(!settings.isLoading());
        QVERIFY(!await(settings.updateClub({.name = "N"}), 5000));
        QCOMPARE(settings.message(), QStringLiteral("Connection timed out"));
        // Both requests reached the server before timing out.
        QCOMPARE(silent.requests.size(), 2);
    }

    void noConnection()
    {
        // Same trick as closedAddress in the login tests: a port released just after binding.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString root = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        ApiConstants::setServerRootForTests(root);
        SettingsProvider settings;
        QVERIFY(!await(settings.updatePin({.newPin = "1234", .confirmation = "1234"})));
        QCOMPARE(settings.message(), QStringLiteral("No internet connection"));
        // With the update failed, no PIN was stored locally.
        QVERIFY(!await(settings.hasPin()));
    }

    // The 302 points its Location at the fixture's real user-data path.
    void redirectsAreNotFollowed()
    {
        RawHttpServer redirecting;
        redirecting.reply.status = 302;
        redirecting.reply.body = "{\"message\":\"Moved\"}";
        redirecting.reply.headers = {{"Location", fx->standIn.server->rootUrl().toUtf8() + ApiConstants::userData.toUtf8()}};
        ApiConstants::setServerRootForTests(redirecting.root());
        SettingsProvider settings;
        await(settings.fetchUserData());
        QCOMPARE(settings.message(), QStringLiteral("Moved"));
        QCOMPARE(settings.clubSettings(), std::nullopt);
        // The message comes from the redirect's own body, no profile is set, and the fixture's
        // server never saw a user-data request, so the redirect was not followed.
        QCOMPARE(fx->requestsTo(ApiConstants::userData).size(), 0);
    }
};

DK_REGISTER_TEST(SettingsProviderTest)

#include "tst_settings.moc"
