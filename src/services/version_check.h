#pragma once
// The check for a newer published version of the application: one GET of
// "<server root>/api/updates/latest", sent on its own (no token, no JSON headers) with a
// 6-second limit, compared against the installed version.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace dk {

struct AppUpdateInfo
{
    bool hasUpdate = false;
    std::optional<QString> latestVersion; // trimmed
    std::optional<QString> downloadUrl;   // absolute; none when the back-end gave none
    std::optional<QString> releaseNotes;  // unchanged
    bool forceUpdate = false;

    // No update.
    static AppUpdateInfo none() { return {}; }
    bool operator==(const AppUpdateInfo &) const = default;
};

class AppUpdateService
{
public:
    static inline const QString kInstalledVersion = QStringLiteral("1.2.0");
    static inline const QString kPath = QStringLiteral("/api/updates/latest");
    static constexpr std::chrono::milliseconds kTimeout{6000};

    // Never throws: every failure (time-out, no connection, a status other than 200, a
    // malformed reply) yields none.
    static QCoro::Task<AppUpdateInfo> check();

    // What a reply means (a time-out is status 408 with the body "{}").
    static AppUpdateInfo fromReply(int status, const QByteArray &body);

    // Remote minus installed at the first differing part ("1.3.0-beta" counts as 1.3.0,
    // "1.2.0+7" as 1.2.0, a part that is not a whole number as 0); 0 when equal.
    static int compareSemver(const QString &remote, const QString &installed = kInstalledVersion);

    // Test seam: another limit than 6 seconds (nullopt restores it).
    static void setTimeoutForTests(std::optional<std::chrono::milliseconds> limit);
};

} // namespace dk
