// Sign-in, sign-out, password reset, user data, club profile (multipart, with the logo),
// password and PIN changes.
#include "accounts.h"
#include "multipart.h"
#include "router.h"
#include "secrets.h"
#include "stand_in_clock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace dk::backend {

namespace {

// Limit on the raw logo bytes after multipart decoding: 5 × 1024 × 1024 = 5,242,880 bytes. A file
// one byte larger is refused with a 422.
constexpr qsizetype kMaxLogoBytes = 5 * 1024 * 1024;

// Turns an empty club logo path into JSON null, so a club without a logo replies "logo": null
// rather than an empty string.
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(s);
}

// A non-empty string value of the body, else nothing.
std::optional<QString> text(const QJsonObject &body, const char *key)
{
    const QJsonValue v = body.value(QLatin1String(key));
    // A missing key, a non-string such as the number 5, and "" all come back as nullopt. Callers
    // therefore treat an empty string the same as an absent field.
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

bool plausibleEmail(const QString &email)
{
    // The whole string must be one '@' with no whitespace and at least one character on each side.
    // "a@b" passes; "a@b@c", "a b@c" and "@b" fail.
    static const QRegularExpression re(QStringLiteral("\\A[^@\\s]+@[^@\\s]+\\z"));
    return re.match(email).hasMatch();
}

// The file extension of a supported image, told by its first bytes; empty otherwise.
QString imageExtension(const QByteArray &data)
{
    // Only leading signature bytes are checked, so any payload with a matching prefix is accepted.
    // The returned text becomes the stored file's extension.
    if (data.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("png");
    if (data.startsWith("\xff\xd8\xff")) return QStringLiteral("jpg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) return QStringLiteral("gif");
    // The WebP case needs at least 12 bytes because its tag is compared at bytes 8 to 11.
    if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP") return QStringLiteral("webp");
    return {};
}

Reply login(Store &store, const Call &call)
{
    const auto body = jsonBody(call);
    if (!body) return badJsonReply();
    const auto email = text(*body, "email");
    const auto password = text(*body, "password");
    // An email made only of spaces counts as missing.
    if (!email || email->trimmed().isEmpty() || !password)
        return messageReply(422, QStringLiteral("The email and password fields are required."));
    const auto club = store.clubByEmail(*email);
    // An unknown address still does one secret verification before the same 401 as a wrong
    // password.
    if (!club) verifyAgainstDummy(*password);
    // Unknown email and wrong password give one identical message, so the reply does not show
    // which one failed.
    if (!club || !verifySecret(*password, club->passwordHash))
        return messageReply(401, QStringLiteral("Invalid email or password."));
    // The plain token goes only into this reply. It cannot be read back later because the store
    // keeps its digest.
    const QByteArray token = issueToken(store, club->id);
    return jsonReply(200, OrderedMap{{"status", true}, {"message", QStringLiteral("Login successful.")},
                                     {"token", QString::fromLatin1(token)}, {"token_type", QStringLiteral("Bearer")},
                                     {"user", QVariant::fromValue(userItem(*club))}});
}

// The same answer whether or not the address belongs to a club (no mail is sent: a stand-in).
Reply forgotPassword(const Call &call)
{
    const auto body = jsonBody(call);
    if (!body) return badJsonReply();
    const auto email = text(*body, "email");
    if (!email || !plausibleEmail(email->trimmed()))
        return messageReply(422, QStringLiteral("The email must be a valid email address."));
    return messageReply(200, QStringLiteral("If this address belongs to an account, a password reset link has been sent to it."));
}

Reply updatePassword(Store &store, const Call &call)
{
    const auto body = jsonBody(call);
    if (!body) return badJsonReply();
    const auto old = text(*body, "old_password");
    const auto password = text(*body, "password");
    const auto confirmation = text(*body, "password_confirmation");
    // All three fields are checked for presence first. The current password is then checked before
    // confirmation and length, so a wrong old password is reported even when the new ones also
    // fail.
    if (!old || !password || !confirmation)
        return messageReply(422, QStringLiteral("The old password, password and password confirmation fields are required."));
    auto club = store.clubById(call.clubId);
    if (!club) return messageReply(401, QStringLiteral("Unauthenticated."));
    if (!verifySecret(*old, club->passwordHash))
        return messageReply(422, QStringLiteral("The current password is incorrect."));
    if (*password != *confirmation)
        return messageReply(422, QStringLiteral("The password confirmation does not match."));
    // The length is counted in QString UTF-16 units: "abc12" has 5 and gets a 422, and "abc123"
    // passes.
    if (password->size() < 6)
        return messageReply(422, QStringLiteral("The password must be at least 6 characters."));
    club->passwordHash = hashSecret(*password);
    club->updatedAt = standInIsoNow();
    // The new hash and the token cleanup are saved in one transaction, so if either step fails
    // neither is kept.
    store.transaction([&] {
        store.updateClub(*club);
        // Other sign-ins end with the old password; this one stays.
        store.removeOtherTokens(club->id, call.tokenDigest);
    });
    return messageReply(200, QStringLiteral("Password updated successfully."));
}

Reply updatePin(Store &store, const Call &call)
{
    const auto body = jsonBody(call);
    if (!body) return badJsonReply();
    static const QRegularExpression fourDigits(QStringLiteral("\\A[0-9]{4}\\z"));
    // toString() on a non-string gives "", so a PIN sent as the JSON number 1234 fails the
    // four-digit check below; it must be the string "1234".
    const QString pin = body->value(QStringLiteral("pin")).toString();
    const QString confirmation = body->value(QStringLiteral("pin_confirmation")).toString();
    if (!fourDigits.match(pin).hasMatch())
        return messageReply(422, QStringLiteral("The PIN must be exactly 4 digits."));
    if (pin != confirmation)
        return messageReply(422, QStringLiteral("The PIN confirmation does not match."));
    auto club = store.clubById(call.clubId);
    if (!club) return messageReply(401, QStringLiteral("Unauthenticated."));
    // Setting the first PIN needs no current PIN. Once a PIN hash exists, changing it needs
    // current_pin to verify against that hash.
    if (!club->pinHash.isEmpty()) {
        const auto current = text(*body, "current_pin");
        if (!current) return messageReply(422, QStringLiteral("The current PIN is required."));
        if (!verifySecret(*current, club->pinHash))
            return messageReply(422, QStringLiteral("The current PIN is incorrect."));
    }
    club->pinHash = hashSecret(pin);
    club->updatedAt = standInIsoNow();
    store.updateClub(*club);
    return messageReply(200, QStringLiteral("PIN updated successfully."));
}

Reply updateClub(Context &context, const Call &call)
{
    Store &store = *context.store;
    const QByteArray boundary = multipartBoundary(call.contentType);
    if (boundary.isEmpty())
        return messageReply(422, QStringLiteral("The club update must be sent as multipart/form-data."));
    const auto parts = parseMultipart(call.body, boundary);
    if (!parts) return messageReply(400, QStringLiteral("The multipart body is not well formed."));
    // The club is looked up only after the body has parsed. No field change below reaches the
    // store until updateClub near the end, so every early return leaves the stored row untouched.
    auto club = store.clubById(call.clubId);
    if (!club) return messageReply(401, QStringLiteral("Unauthenticated."));

    QByteArray logo;
    for (const FormPart &part : *parts) {
        if (part.name == QLatin1String("logo")) {
            // If several parts are named logo, the last one wins. It is taken whether or not it
            // carries a filename.
            logo = part.data;
            continue;
        }
        // Other file parts are ignored. Unknown text part names are skipped by the chain below,
        // and text values are stored untrimmed except the email.
        if (part.isFile) continue;
        const QString value = QString::fromUtf8(part.data);
        if (part.name == QLatin1String("name")) club->clubName = value;
        else if (part.name == QLatin1String("username")) club->username = value;
        else if (part.name == QLatin1String("phone")) club->phone = value;
        else if (part.name == QLatin1String("address")) club->address = value;
        else if (part.name == QLatin1String("email")) {
            const QString email = value.trimmed();
            if (!plausibleEmail(email))
                return messageReply(422, QStringLiteral("The email must be a valid email address."));
            const auto holder = store.clubByEmail(email);
            // Keeping the club's own address is allowed. Only an address held by a different club
            // is refused.
            if (holder && holder->id != club->id)
                return messageReply(422, QStringLiteral("The email has already been taken."));
            club->email = email;
        }
    }

    QString newFile;
    const QString oldLogo = club->logo;
    // An absent or empty logo part keeps the current logo unchanged.
    if (!logo.isEmpty()) {
        if (logo.size() > kMaxLogoBytes)
            return messageReply(422, QStringLiteral("The logo may not be greater than 5 MB."));
        const QString extension = imageExtension(logo);
        if (extension.isEmpty())
            return messageReply(422, QStringLiteral("The logo must be a PNG, JPEG, GIF or WebP image."));
        // The random name has to fit the logos/<hex>.<ext> pattern that the /storage/ route checks
        // before serving a file.
        const QString relative = QStringLiteral("logos/%1.%2").arg(randomHex(16), extension);
        newFile = context.storageDir + QLatin1Char('/') + relative;
        // The folder is created first so that QSaveFile can open its file inside it.
        QDir().mkpath(QFileInfo(newFile).absolutePath());
        QSaveFile file(newFile);
        // QSaveFile writes to a temporary file and renames it only on commit(), so a failed or
        // short write never leaves a partial logo under the final name.
        if (!file.open(QIODevice::WriteOnly) || file.write(logo) != logo.size() || !file.commit())
            return messageReply(500, QStringLiteral("The logo could not be stored."));
        club->logo = relative;
    }
    club->updatedAt = standInIsoNow();
    try {
        store.updateClub(*club);
    } catch (...) {
        if (!newFile.isEmpty()) QFile::remove(newFile);
        throw;
    }
    // The old file is deleted only after the row points at the new one. Without a new upload the
    // old logo stays.
    if (!newFile.isEmpty() && !oldLogo.isEmpty()) QFile::remove(context.storageDir + QLatin1Char('/') + oldLogo);
    return jsonReply(200, OrderedMap{{"status", true}, {"message", QStringLiteral("Club updated successfully.")},
                                     {"data", QVariant::fromValue(userData(*club))}});
}

} // namespace

ClubRow createOrResetClub(Store &store, const QString &email, const QString &password, const QString &username)
{
    // An existing club with this email only gets a new password hash and updatedAt, and keeps its
    // username. A new club gets a trimmed email and uses username as its club name too. The
    // transaction returns the lambda's row.
    return store.transaction([&] {
        const QString now = standInIsoNow();
        if (auto existing = store.clubByEmail(email)) {
            existing->passwordHash = hashSecret(password);
            existing->updatedAt = now;
            store.updateClub(*existing);
            return *existing;
        }
        ClubRow club;
        club.email = email.trimmed();
        club.passwordHash = hashSecret(password);
        club.username = username;
        club.clubName = username;
        club.createdAt = club.updatedAt = now;
        club.id = store.insertClub(club);
        return club;
    });
}

QByteArray issueToken(Store &store, qint64 clubId)
{
    // The plain token goes back to the caller; only tokenDigest(token) reaches the store.
    const QByteArray token = newToken();
    store.addToken(clubId, tokenDigest(token));
    return token;
}

OrderedMap userItem(const ClubRow &club)
{
    // OrderedMap keeps the keys in the order written here, which fixes the key order of the JSON
    // reply.
    return OrderedMap{
        {"id", club.id}, {"username", club.username}, {"email", club.email}, {"phone", club.phone},
        {"role", club.role}, {"status", club.status},
        {"created_at", club.createdAt}, {"updated_at", club.updatedAt},
    };
}

OrderedMap userData(const ClubRow &club)
{
    // The PIN is kept only as a hash, so it is never sent back.
    return OrderedMap{
        {"id", club.id}, {"username", club.username}, {"name", club.username}, {"email", club.email},
        {"phone", club.phone}, {"role", club.role}, {"status", club.status},
        {"snooker_club", QVariant::fromValue(OrderedMap{
            {"id", club.id}, {"name", club.clubName}, {"address", club.address}, {"phone", club.phone},
            {"logo", textOrNull(club.logo)}})},
    };
}

void addAccountRoutes(QList<Route> &routes, Context &context)
{
    // The lambdas capture store and context by reference, so the Context must outlive the route
    // list. Token routes read call.clubId and call.tokenDigest.
    Store &store = *context.store;
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");
    routes.append({post, QStringLiteral("/api/login"), Match::Exact, Access::Open,
                   [&store](const Call &call) { return login(store, call); }});
    routes.append({post, QStringLiteral("/api/forgot-password"), Match::Exact, Access::Open, forgotPassword});
    routes.append({post, QStringLiteral("/api/logout"), Match::Exact, Access::Token, [&store](const Call &call) {
        // Only the token of this request is removed; the club's other sign-ins stay valid.
        store.removeToken(call.tokenDigest);
        return messageReply(200, QStringLiteral("Logged out successfully."));
    }});
    routes.append({get, QStringLiteral("/api/user-data"), Match::Exact, Access::Token, [&store](const Call &call) {
        const auto club = store.clubById(call.clubId);
        // A valid token whose club row no longer exists still gets a 401.
        if (!club) return messageReply(401, QStringLiteral("Unauthenticated."));
        return jsonReply(200, OrderedMap{{"status", true}, {"data", QVariant::fromValue(userData(*club))}});
    }});
    routes.append({post, QStringLiteral("/api/update-club"), Match::Exact, Access::Token,
                   [&context](const Call &call) { return updateClub(context, call); }});
    routes.append({post, QStringLiteral("/api/update-password"), Match::Exact, Access::Token,
                   [&store](const Call &call) { return updatePassword(store, call); }});
    routes.append({post, QStringLiteral("/api/update-pin"), Match::Exact, Access::Token,
                   [&store](const Call &call) { return updatePin(store, call); }});
}

} // namespace dk::backend
