#include "core/constants/api_constants.h"

namespace dk {

namespace {

std::optional<QString> &serverRootOverride()
{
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
    if (override) return *override;
    const QString fromEnv = qEnvironmentVariable(envName).trimmed();
    return fromEnv.isEmpty() ? fallback : fromEnv;
}

} // namespace

QString ApiConstants::serverRoot()
{
    QString root = configured(serverRootOverride(), "DORVEL_SERVER_ROOT", kDefaultServerRoot);
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    return root;
}

QString ApiConstants::baseUrl() { return serverRoot() + QStringLiteral("/api"); }

QString ApiConstants::storageUrl() { return serverRoot() + QStringLiteral("/storage"); }

QString ApiConstants::connectivityHost()
{
    return configured(connectivityHostOverride(), "DORVEL_CONNECTIVITY_HOST", kDefaultConnectivityHost);
}

void ApiConstants::setServerRootForTests(std::optional<QString> root) { serverRootOverride() = std::move(root); }

void ApiConstants::setConnectivityHostForTests(std::optional<QString> host)
{
    connectivityHostOverride() = std::move(host);
}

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

QString ApiConstants::singleMemberById(qint64 id) { return withId(singleMember, id); }
QString ApiConstants::updateMemberById(qint64 id) { return withId(updateMember, id); }
QString ApiConstants::deleteMemberById(qint64 id) { return withId(deleteMember, id); }
QString ApiConstants::memberPaymentById(qint64 id) { return withId(memberPayment, id); }

} // namespace dk
