/*
 * Resolves the back-end root and the connectivity host, and derives every other address from the
 * root. Each value comes from a test override if one is set, else from a non-blank environment
 * variable, else from the built-in default. The overrides live in function-local statics that the
 * test setters write. serverRootRefusal parses the resolved root and accepts https to any host, or
 * http only to a loopback host; any other root yields a message for the user. The id builders
 * append the decimal id either to baseUrl() plus a segment or to a root-relative member path.
 */
#include "core/constants/api_constants.h"

#include <QHostAddress>
#include <QUrl>

namespace dk {

namespace {

std::optional<QString> &serverRootOverride()
{
    // A function-local static is created on first use; std::nullopt means no override is set.
    static std::optional<QString> value;
    return value;
}

std::optional<QString> &connectivityHostOverride()
{
    static std::optional<QString> value;
    return value;
}

// Test override, else the environment variable when set and not blank, else the default.
QString configured(const std::optional<QString> &override, const char *envName, const QString &fallback)
{
    // An override is returned as given, with no trimming, unlike the environment value.
    if (override) return *override;
    const QString fromEnv = qEnvironmentVariable(envName).trimmed();
    // A variable that is unset, empty or only whitespace falls back to the default.
    return fromEnv.isEmpty() ? fallback : fromEnv;
}

} // namespace

QString ApiConstants::serverRoot()
{
    QString root = configured(serverRootOverride(), "DORVEL_SERVER_ROOT", kDefaultServerRoot);
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    return root;
}

std::optional<QString> ApiConstants::serverRootRefusal()
{
    // StrictMode makes a malformed address invalid. An invalid address or one without a host gets
    // the first message.
    const QUrl url(serverRoot(), QUrl::StrictMode);
    const QString host = url.host();
    if (!url.isValid() || host.isEmpty())
        return QStringLiteral("The back-end address is not a valid https:// address: the sign-in token travels only "
                              "over https (plain http only to this computer).");
    const QString scheme = url.scheme().toLower();
    // https is accepted whatever the host.
    if (scheme == QLatin1String("https")) return std::nullopt;
    // Shown without any user name or password the address may carry.
    const QString shown = url.toString(QUrl::RemoveUserInfo);
    // Any scheme other than http and https is refused here.
    if (scheme != QLatin1String("http"))
        return QStringLiteral("The back-end address %1 is not an https:// address: the sign-in token travels only "
                              "over https (plain http only to this computer).")
            .arg(shown);
    const QHostAddress address(host);
    const bool loopback = address.isNull() ? host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                                           : address.isLoopback();
    if (loopback) return std::nullopt;
    return QStringLiteral("The back-end address %1 is plain http to another computer: the sign-in token would travel "
                          "unencrypted. Use an https:// address (plain http only to this computer).")
        .arg(shown);
}

// The root is resolved again on each call, so a changed override or variable applies to the next
// address built.
QString ApiConstants::baseUrl() { return serverRoot() + QStringLiteral("/api"); }

QString ApiConstants::storageUrl() { return serverRoot() + QStringLiteral("/storage"); }

QString ApiConstants::connectivityHost()
{
    return configured(connectivityHostOverride(), "DORVEL_CONNECTIVITY_HOST", kDefaultConnectivityHost);
}

// Passing std::nullopt removes the override and returns to the environment or the default.
void ApiConstants::setServerRootForTests(std::optional<QString> root) { serverRootOverride() = std::move(root); }

void ApiConstants::setConnectivityHostForTests(std::optional<QString> host)
{
    connectivityHostOverride() = std::move(host);
}

// For example, tableById(42) yields baseUrl() followed by "/tables/42".
QString ApiConstants::withId(const QString &prefix, qint64 id) { return prefix + QString::number(id); }

QString ApiConstants::tableById(qint64 id) { return withId(baseUrl() + QStringLiteral("/tables/"), id); }
QString ApiConstants::pricelistById(qint64 id) { return withId(baseUrl() + QStringLiteral("/pricelists/"), id); }
QString ApiConstants::productById(qint64 id) { return withId(baseUrl() + QStringLiteral("/products/"), id); }
QString ApiConstants::expenseById(qint64 id) { return withId(baseUrl() + QStringLiteral("/updateexpenses/"), id); }
QString ApiConstants::deleteExpenseById(qint64 id)
{
    return withId(baseUrl() + QStringLiteral("/deleteexpenses/"), id);
}
QString ApiConstants::tableHistory(qint64 tableId)
{
    return withId(baseUrl() + QStringLiteral("/table-history/"), tableId);
}
QString ApiConstants::endGame(qint64 tableId) { return withId(baseUrl() + QStringLiteral("/gameend/"), tableId); }
QString ApiConstants::deleteGame(qint64 serverId) { return withId(baseUrl() + QStringLiteral("/delete/"), serverId); }

// These return paths relative to the root, not full addresses: updateMemberById(7) gives
// "/api/updatemem/7".
QString ApiConstants::singleMemberById(qint64 id) { return withId(singleMember, id); }
QString ApiConstants::updateMemberById(qint64 id) { return withId(updateMember, id); }
QString ApiConstants::deleteMemberById(qint64 id) { return withId(deleteMember, id); }
QString ApiConstants::memberPaymentById(qint64 id) { return withId(memberPayment, id); }

} // namespace dk
