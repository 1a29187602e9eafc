/*
 * Asks the server for its latest published version and turns the answer into an AppUpdateInfo.
 * check sends one GET through its own network manager and waits up to kTimeout, or up to the limit
 * set by setTimeoutForTests. It then hands the status and body to fromReply. fromReply accepts
 * only a 200 answer whose JSON object has data.version newer than the installed version by
 * compareSemver; it then fills in the download link, the force flag and the notes. Every failure
 * path, thrown exceptions included, ends in AppUpdateInfo::none().
 */
#include "services/version_check.h"

#include "core/constants/api_constants.h"
#include "core/network/run_manager.h"
#include "core/network/transport_error.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <memory>

namespace dk {

namespace {

// The process-wide limit set by setTimeoutForTests; when empty, kTimeout applies.
std::optional<std::chrono::milliseconds> &timeoutOverride()
{
    static std::optional<std::chrono::milliseconds> limit;
    return limit;
}

// Its own manager, with Qt's default redirect policy (unlike the back-end's calls).
QNetworkAccessManager *updateManager()
{
    // A QPointer reads as null once the manager is destroyed, which runManager can test for.
    static QPointer<QNetworkAccessManager> manager;
    return runManager(manager, std::nullopt);
}

// The text form of a JSON value; none for an absent or null one.
std::optional<QString> textOf(const QJsonValue &v)
{
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        // Numbers go through QVariant, so a whole number such as 2 reads as "2", not "2.0".
        const QVariant n = v.toVariant();
        return n.toString();
    }
    return std::nullopt; // a list or an object has no text form worth reading
}

bool isForced(const QJsonValue &v)
{
    // Forced for true, for any number whose whole part is 1 (1 or 1.7), or for exactly the string
    // "1". The string "true" and the number 0 are not forced.
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return std::trunc(v.toDouble()) == 1.0;
    if (v.isString()) return v.toString() == QStringLiteral("1");
    return false;
}

QList<int> versionParts(const QString &version)
{
    QString core = version;
    // Cuts at the first '-' or '+', whichever comes earlier: "1.3.0-beta+7" keeps "1.3.0".
    const qsizetype cut = [&] {
        const qsizetype dash = core.indexOf(QLatin1Char('-'));
        const qsizetype plus = core.indexOf(QLatin1Char('+'));
        if (dash < 0) return plus;
        if (plus < 0) return dash;
        return std::min(dash, plus);
    }();
    if (cut >= 0) core.truncate(cut);
    QList<int> parts;
    for (const QString &part : core.split(QLatin1Char('.'))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // Every part is kept, with unreadable ones counted as 0: "1.x.2" gives [1, 0, 2] and an
        // empty string gives [0].
        parts << (ok ? n : 0);
    }
    return parts;
}

} // namespace

int AppUpdateService::compareSemver(const QString &remote, const QString &installed)
{
    const QList<int> a = versionParts(remote);
    const QList<int> b = versionParts(installed);
    // A missing part counts as 0, so 1.2 equals 1.2.0. Example: 1.3.0 against 1.2.0 returns 3 - 2
    // = 1 at the second part.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = a.value(i, 0);
        const int y = b.value(i, 0);
        if (x != y) return x - y;
    }
    return 0;
}

AppUpdateInfo AppUpdateService::fromReply(int status, const QByteArray &body)
{
    // Any status but 200 means no update, including the 408 that a time-out is mapped to.
    if (status != 200) return AppUpdateInfo::none();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return AppUpdateInfo::none();
    const QJsonValue dataValue = doc.object().value(QStringLiteral("data"));
    // The version must sit inside a "data" object; a version at the top level is not read.
    if (!dataValue.isObject()) return AppUpdateInfo::none();
    const QJsonObject data = dataValue.toObject();

    const QString version = textOf(data.value(QStringLiteral("version"))).value_or(QString()).trimmed();
    // A missing remote version, an equal one or an older one means no update.
    if (version.isEmpty() || compareSemver(version) <= 0) return AppUpdateInfo::none();

    AppUpdateInfo info;
    info.hasUpdate = true;
    info.latestVersion = version;
    const QString link = textOf(data.value(QStringLiteral("download_url"))).value_or(QString()).trimmed();
    if (!link.isEmpty()) {
        // A link starting with "http" (so "https" too) is kept as it is. Any other link is joined
        // to the server root, and a slash is added only when the link has no leading one:
        // "files/app" becomes root + "/files/app".
        if (link.startsWith(QStringLiteral("http"))) info.downloadUrl = link;
        else
            info.downloadUrl = ApiConstants::serverRoot() + (link.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + link;
    }
    info.forceUpdate = isForced(data.value(QStringLiteral("force_update")));
    // The notes are not trimmed; a list or an object gives none.
    info.releaseNotes = textOf(data.value(QStringLiteral("release_notes")));
    return info;
}

QCoro::Task<AppUpdateInfo> AppUpdateService::check()
{
    try {
        const QUrl url(ApiConstants::serverRoot() + kPath);
        if (!url.isValid()) co_return AppUpdateInfo::none();
        // The reply is owned here, so it is released on every exit path, including the catch.
        std::unique_ptr<QNetworkReply, DeleteLater> reply(updateManager()->get(QNetworkRequest(url)));
        // A true result is handled as a time-out and mapped to status 408, which fromReply turns
        // into none.
        if (co_await finishWithin(reply.get(), timeoutOverride().value_or(kTimeout)))
            co_return fromReply(408, QByteArrayLiteral("{}"));
        // A transport error with no HTTP status, such as no connection, gives none. An error reply
        // that still carries a status goes on to fromReply, which refuses anything but 200.
        if (reply->error() != QNetworkReply::NoError
            && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            co_return AppUpdateInfo::none();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return fromReply(status, reply->readAll());
    } catch (...) {
        co_return AppUpdateInfo::none();
    }
}

void AppUpdateService::setTimeoutForTests(std::optional<std::chrono::milliseconds> limit) { timeoutOverride() = limit; }

} // namespace dk
