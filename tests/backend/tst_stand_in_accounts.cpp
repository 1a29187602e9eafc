// The stand-in's sign-in, password reset, sign-out, user data, club profile with its logo,
// password and PIN changes, and the open routes (version check, stored logos).
#include "stand_in_fixture.h"
#include "support/test_registry.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using dk::test::HttpResult;
using dk::test::StandIn;
using dk::test::jsonText;

namespace {

// Builds the login body with both fields as JSON strings, so a test that needs a password of
// another type writes its body by hand instead.
QByteArray login(const QString &email, const QString &password)
{
    return jsonText(QJsonObject{{"email", email}, {"password", password}});
}

// Upload bytes for a logo; the explicit lengths make QByteArray keep the embedded NUL bytes, where
// the length-less constructor would stop at the first one. The served file is later compared
// against these bytes exactly.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\0\0\0\rIHDR-some-image-bytes", 24);

} // namespace

// Each slot builds its own StandIn, so every test starts from an empty server on a new temporary
// data folder and no state carries from one test to the next.
class AccountRoutesTest : public QObject
{
    Q_OBJECT

private slots:
    void loginWithTheRightPassword()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"), QStringLiteral("right-pass"));
        // The address is sent in mixed case while the club was created in lower case, so the login
        // must match addresses without regard to case; the reply still carries the address as
        // stored.
        const HttpResult r = s.post("/api/login", login(QStringLiteral("Owner@Club.test"), QStringLiteral("right-pass")));
        QCOMPARE(r.status, 200);
        const QJsonObject reply = r.json();
        QCOMPARE(reply.value("status"), QJsonValue(true));
        const QString token = reply.value("token").toString();
        QVERIFY(token.size() >= 32);   // at least 128 random bits in hex
        // A login issues a new token of its own rather than handing back the one from account
        // creation.
        QVERIFY(token != club.token);
        const QJsonObject user = reply.value("user").toObject();
        // The id must arrive as a JSON integer, which QJsonValue reports as LongLong, rather than
        // as a string.
        QCOMPARE(user.value("id").toVariant().typeId(), QMetaType::LongLong);
        QCOMPARE(user.value("id").toInteger(), club.userId);
        QCOMPARE(user.value("email").toString(), QStringLiteral("owner@club.test"));
        QCOMPARE(user.value("username").toString(), club.username);
        QCOMPARE(user.value("role").toString(), QStringLiteral("user"));
        // Neither secret may be echoed in the user object, under any name used here.
        QVERIFY(!user.contains("password"));
        QVERIFY(!user.contains("pin"));
        // The freshly issued token must pass a guarded route, not merely be returned.
        QCOMPARE(s.get("/api/tables", token).status, 200);
    }

    // Both refusals must be byte-identical in status and body, so the reply never reveals whether
    // an address has an account.
    void aWrongPasswordAndAnUnknownAddressGetTheSameRefusal()
    {
        StandIn s;
        s.club(QStringLiteral("owner@club.test"), QStringLiteral("right-pass"));
        const HttpResult wrong = s.post("/api/login", login(QStringLiteral("owner@club.test"), QStringLiteral("wrong-pass")));
        const HttpResult unknown = s.post("/api/login", login(QStringLiteral("nobody@club.test"), QStringLiteral("right-pass")));
        QCOMPARE(wrong.status, 401);
        QCOMPARE(wrong.json().value("status"), QJsonValue(false));
        QCOMPARE(wrong.message(), QStringLiteral("Invalid email or password."));
        QCOMPARE(unknown.status, wrong.status);
        QCOMPARE(unknown.body, wrong.body);
        // A missing email is a validation failure, 422, and is kept apart from the 401 for bad
        // credentials.
        QCOMPARE(s.post("/api/login", login(QString(), QStringLiteral("x"))).status, 422);
        // The password sent as a JSON number is refused as malformed rather than turned into a
        // string and checked.
        QCOMPARE(s.post("/api/login", "{\"email\":\"owner@club.test\",\"password\":5}").status, 422);
    }

    void forgotPasswordAnswersAlikeForKnownAndUnknownAddresses()
    {
        StandIn s;
        s.club(QStringLiteral("owner@club.test"));
        // Known and unknown addresses must get identical replies, as with login, so this route
        // cannot be used to find accounts.
        const HttpResult known = s.post("/api/forgot-password", "{\"email\":\"owner@club.test\"}");
        const HttpResult unknown = s.post("/api/forgot-password", "{\"email\":\"nobody@club.test\"}");
        QCOMPARE(known.status, 200);
        QCOMPARE(known.json().value("status"), QJsonValue(true));
        QVERIFY(!known.message().isEmpty());
        QCOMPARE(unknown.status, known.status);
        QCOMPARE(unknown.body, known.body);
        // An empty object has no email field and is refused by validation.
        QCOMPARE(s.post("/api/forgot-password", "{}").status, 422);
    }

    void logoutEndsOnlyThatToken()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"), QStringLiteral("right-pass"));
        // A second sign-in for the same club, made before the logout, so two live tokens exist.
        const QString second = s.post("/api/login", login(club.email, club.password)).json().value("token").toString();
        // The logout body is an empty object; only the bearer token decides which sign-in ends.
        const HttpResult out = s.post("/api/logout", "{}", club.token);
        QCOMPARE(out.status, 200);
        QCOMPARE(out.json().value("status"), QJsonValue(true));
        QCOMPARE(s.get("/api/tables", club.token).status, 401);
        QCOMPARE(s.get("/api/tables", second).status, 200);
    }

    // A PIN is set first so that the absence of a pin field in the reply is a real check, not just
    // a result of there being none; no current_pin is sent because none exists yet.
    void userDataShape()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"));
        s.post("/api/update-pin", "{\"pin\":\"1234\",\"pin_confirmation\":\"1234\"}", club.token);
        const HttpResult r = s.get("/api/user-data", club.token);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value("status"), QJsonValue(true));
        const QJsonObject data = r.data();
        QCOMPARE(data.value("username").toString(), club.username);
        // For a fresh club the name field carries the same value as the username.
        QCOMPARE(data.value("name").toString(), club.username);
        QCOMPARE(data.value("email").toString(), club.email);
        QVERIFY(data.value("phone").isString());
        QVERIFY(!data.contains("pin"));        // kept only as a hash
        const QJsonObject snookerClub = data.value("snooker_club").toObject();
        QVERIFY(snookerClub.value("name").isString());
        QVERIFY(snookerClub.value("address").isString());
        // With no logo uploaded yet the field is JSON null, not an empty string.
        QVERIFY(snookerClub.value("logo").isNull());
    }

    void updatePassword()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"), QStringLiteral("old-pass"));
        const QString other = s.post("/api/login", login(club.email, club.password)).json().value("token").toString();
        // Every change is sent with club.token, the sign-in that makes the change; the second
        // login in other is the one expected to end.
        auto change = [&](const char *old, const char *password, const char *confirmation) {
            return s.post("/api/update-password",
                          jsonText(QJsonObject{{"old_password", old}, {"password", password},
                                               {"password_confirmation", confirmation}}),
                          club.token);
        };
        // Each refused change leaves the old password in place, which is why the later calls can
        // still pass old-pass as the current password.
        QCOMPARE(change("bad-pass", "new-pass", "new-pass").message(), QStringLiteral("The current password is incorrect."));
        QCOMPARE(change("old-pass", "new-pass", "new-pazz").message(), QStringLiteral("The password confirmation does not match."));
        // A five-character password is refused by validation with a 422.
        QCOMPARE(change("old-pass", "short", "short").status, 422);
        const HttpResult ok = change("old-pass", "new-pass", "new-pass");
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.json().value("status"), QJsonValue(true));
        QCOMPARE(s.post("/api/login", login(club.email, QStringLiteral("old-pass"))).status, 401);
        QCOMPARE(s.post("/api/login", login(club.email, QStringLiteral("new-pass"))).status, 200);
        QCOMPARE(s.get("/api/tables", club.token).status, 200);   // the changing sign-in stays
        QCOMPARE(s.get("/api/tables", other).status, 401);        // other sign-ins end
    }

    void updatePin()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"));
        // Each call sends the given body as JSON under the club's token; the PIN state carries
        // from one call to the next, so the order of calls matters.
        auto change = [&](const QJsonObject &body) { return s.post("/api/update-pin", jsonText(body), club.token); };
        // The four-digit rule fails here even though no PIN is set yet, so the format is judged on
        // its own.
        QCOMPARE(change({{"current_pin", "1"}, {"pin", "12a4"}, {"pin_confirmation", "12a4"}}).message(),
                 QStringLiteral("The PIN must be exactly 4 digits."));
        QCOMPARE(change({{"current_pin", "1"}, {"pin", "1234"}, {"pin_confirmation", "1235"}}).message(),
                 QStringLiteral("The PIN confirmation does not match."));
        // No PIN yet: whatever the form sends as the current PIN is accepted.
        QCOMPARE(change({{"current_pin", "9"}, {"pin", "1234"}, {"pin_confirmation", "1234"}}).status, 200);
        // From here a PIN of 1234 exists, so the current PIN is now checked: 4321 is refused.
        QCOMPARE(change({{"current_pin", "4321"}, {"pin", "5678"}, {"pin_confirmation", "5678"}}).message(),
                 QStringLiteral("The current PIN is incorrect."));
        // Leaving current_pin out altogether gets its own message, separate from a wrong value.
        QCOMPARE(change({{"pin", "5678"}, {"pin_confirmation", "5678"}}).message(),
                 QStringLiteral("The current PIN is required."));
        const HttpResult ok = change({{"current_pin", "1234"}, {"pin", "5678"}, {"pin_confirmation", "5678"}});
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.json().value("status"), QJsonValue(true));
        // After the change to 5678, the old PIN 1234 no longer counts as current.
        QCOMPARE(change({{"current_pin", "1234"}, {"pin", "1111"}, {"pin_confirmation", "1111"}}).status, 422);
    }

    void updateClubWithALogo()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"));
        const QList<std::pair<QString, QString>> fields = {
            {"name", "Green Baize"}, {"username", "Imran"}, {"phone", "+923001234567"},
            {"email", "imran@club.test"}, {"address", "12 Cue Street"}};
        // postForm always sends the logo as application/octet-stream named club logo.png, so the
        // stored file's type cannot come from a declared content type.
        const HttpResult r = s.postForm("/api/update-club", fields, kPng, club.token);
        // QVERIFY2 prints the reply body if the status is wrong, which shows the server's own
        // message.
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.json().value("status"), QJsonValue(true));

        const QJsonObject data = s.get("/api/user-data", club.token).data();
        QCOMPARE(data.value("username").toString(), QStringLiteral("Imran"));
        QCOMPARE(data.value("email").toString(), QStringLiteral("imran@club.test"));
        QCOMPARE(data.value("phone").toString(), QStringLiteral("+923001234567"));
        const QJsonObject snookerClub = data.value("snooker_club").toObject();
        QCOMPARE(snookerClub.value("name").toString(), QStringLiteral("Green Baize"));
        QCOMPARE(snookerClub.value("address").toString(), QStringLiteral("12 Cue Street"));
        const QString logo = snookerClub.value("logo").toString();
        // The logo field holds a path relative to /storage/, whose file name ends with the image's
        // extension.
        QVERIFY(logo.endsWith(".png"));

        const HttpResult image = s.get("/storage/" + logo);   // no token: an image fetch
        QCOMPARE(image.status, 200);
        QCOMPARE(image.body, kPng);
        QCOMPARE(image.contentType, QByteArray("image/png"));

        // Without a logo part the stored logo stays; a new logo replaces the old file.
        QCOMPARE(s.postForm("/api/update-club", fields, QByteArray(), club.token).status, 200);
        QCOMPARE(s.get("/api/user-data", club.token).data().value("snooker_club").toObject().value("logo").toString(), logo);
        // The upload is again named club logo.png, so the .gif ending expected below shows the
        // stored extension follows the bytes, not the file name.
        QCOMPARE(s.postForm("/api/update-club", fields, QByteArray("GIF89a-tiny-image"), club.token).status, 200);
        const QString gif = s.get("/api/user-data", club.token).data().value("snooker_club").toObject().value("logo").toString();
        QVERIFY(gif.endsWith(".gif"));
        // Replacing the logo removes the old file from storage, not just the link to it.
        QCOMPARE(s.get("/storage/" + logo).status, 404);
        QCOMPARE(s.get("/storage/" + gif).status, 200);
        // The email changed through the form becomes the sign-in address; secret-pass is the
        // default password club() uses.
        QCOMPARE(s.post("/api/login", login(QStringLiteral("imran@club.test"), QStringLiteral("secret-pass"))).status, 200);
    }

    void updateClubRefusals()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"));
        s.club(QStringLiteral("taken@club.test"));
        // Script text in the logo part is refused as not an image.
        const HttpResult notImage = s.postForm("/api/update-club", {{"name", "X"}}, QByteArray("#!/bin/sh\necho"), club.token);
        QCOMPARE(notImage.status, 422);
        QCOMPARE(notImage.message(), QStringLiteral("The logo must be a PNG, JPEG, GIF or WebP image."));
        // The taken address differs only in case from another club's, and still counts as taken.
        const HttpResult taken = s.postForm("/api/update-club", {{"name", "X"}, {"email", "Taken@club.test"}}, QByteArray(), club.token);
        QCOMPARE(taken.status, 422);
        QCOMPARE(taken.message(), QStringLiteral("The email has already been taken."));
        // An empty email is refused, not taken as a request to clear it.
        QCOMPARE(s.postForm("/api/update-club", {{"email", ""}}, QByteArray(), club.token).status, 422);
        // A JSON body is refused on this route, which takes only multipart form data.
        QCOMPARE(s.post("/api/update-club", "{\"name\":\"X\"}", club.token).status, 422);
        // Nothing of a refused update was stored.
        const QJsonObject data = s.get("/api/user-data", club.token).data();
        QCOMPARE(data.value("email").toString(), QStringLiteral("owner@club.test"));
        // The name X from the refused requests must not have reached the stored club.
        QVERIFY(data.value("snooker_club").toObject().value("name").toString() != QStringLiteral("X"));
    }

    // Each row is a path under /storage/ that must not be served: files outside the logo folder,
    // encoded ways out of it, a well-formed name never stored, and the folder itself.
    void storageServesOnlyStoredLogos_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("database") << "/storage/stand-in.sqlite";
        // The slash is percent-encoded, so a server that decodes after splitting the path would
        // climb out of the logo folder.
        QTest::newRow("up a level") << "/storage/logos/..%2Fstand-in.sqlite";
        // The dot segment is percent-encoded, so it reaches the server as %2e%2e rather than a
        // plain parent reference.
        QTest::newRow("encoded dots") << "/storage/%2e%2e/stand-in.sqlite";
        QTest::newRow("unknown logo") << "/storage/logos/0123456789abcdef0123456789abcdef.png";
        QTest::newRow("folder") << "/storage/logos/";
    }

    void storageServesOnlyStoredLogos()
    {
        QFETCH(QString, path);
        StandIn s;
        s.club(QStringLiteral("owner@club.test"));
        // One club is created so the database file named in the rows exists on disk while access
        // to it is refused.
        QCOMPARE(s.get(path).status, 404);
    }

    void versionCheckNeedsNoToken()
    {
        StandIn s;
        const HttpResult r = s.get("/api/updates/latest");
        QCOMPARE(r.status, 200);
        const QJsonObject data = r.data();
        QCOMPARE(data.value("version").toString(), QStringLiteral("1.2.0"));
        QCOMPARE(data.value("force_update"), QJsonValue(false));
        QVERIFY(data.contains("download_url"));
        QVERIFY(data.contains("release_notes"));

        // The release is changed on the running server with no restart; force_update goes in as 1
        // and is read back as a number, so the value passes through as given.
        s.server->setLatestRelease({{"version", "1.3.0"}, {"download_url", "/downloads/app"},
                                    {"force_update", 1}, {"release_notes", "Faster sync"}});
        const QJsonObject newer = s.get("/api/updates/latest").data();
        QCOMPARE(newer.value("version").toString(), QStringLiteral("1.3.0"));
        QCOMPARE(newer.value("download_url").toString(), QStringLiteral("/downloads/app"));
        QCOMPARE(newer.value("force_update").toInt(), 1);
    }

    void secretsAreNotStoredInClear()
    {
        StandIn s;
        const auto club = s.club(QStringLiteral("owner@club.test"), QStringLiteral("clear-text-pass"));
        s.post("/api/update-pin", "{\"pin\":\"2468\",\"pin_confirmation\":\"2468\"}", club.token);
        const QString token = s.post("/api/login", login(club.email, club.password)).json().value("token").toString();
        QVERIFY(!token.isEmpty());
        // The server is destroyed first so the database file is opened directly only after the
        // server has stopped using it.
        s.server.reset();

        {
            // A named connection keeps this inspection apart from the default connection; the
            // inner braces end db and q before removeDatabase, which expects no live object still
            // using the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
            db.setDatabaseName(s.dir.filePath("stand-in.sqlite"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT password_hash, pin_hash FROM clubs"));
            QVERIFY(q.next());
            // Both stored secrets must be argon2id hash strings.
            QVERIFY(q.value(0).toString().startsWith("$argon2id$"));
            QVERIFY(q.value(1).toString().startsWith("$argon2id$"));
            QVERIFY(!q.value(1).toString().contains("2468"));
            // Tokens are stored as digests, so no row may equal either token as issued to the
            // client.
            QVERIFY(q.exec("SELECT digest FROM tokens"));
            while (q.next()) QVERIFY(q.value(0).toString() != token && q.value(0).toString() != club.token);
        }
        QSqlDatabase::removeDatabase("inspect");

        // The bytes of every plain file in the data folder are scanned, catching a secret stored
        // outside the columns checked above.
        QByteArray files;
        for (const QString &name : QDir(s.dir.path()).entryList(QDir::Files)) {
            QFile f(s.dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            files += f.readAll();
        }
        // The scan must have read something, or the checks below would pass on nothing.
        QVERIFY(!files.isEmpty());
        QVERIFY(!files.contains("clear-text-pass"));
        QVERIFY(!files.contains(token.toLatin1()));
        QVERIFY(!files.contains(club.token.toLatin1()));
    }
};

// Registers the class with the test registry so its slots are run.
DK_REGISTER_TEST(AccountRoutesTest)

#include "tst_stand_in_accounts.moc"
