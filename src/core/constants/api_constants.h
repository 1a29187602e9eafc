#pragma once
// The back-end's addresses: its root, the REST paths (relative to the root) and the builders
// of addresses that carry a record id. The root and the host looked up by the connectivity
// test have built-in defaults, can be pointed elsewhere through the environment
// (DORVEL_SERVER_ROOT, DORVEL_CONNECTIVITY_HOST) and, in tests, through the setters.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace dk {

class ApiConstants
{
public:
    // Built-in values, used when neither a test override nor the environment sets one.
    static inline const QString kDefaultServerRoot = QStringLiteral("https://api.dorvel-kaspin.example");
    static inline const QString kDefaultConnectivityHost = QStringLiteral("google.com");

    // Scheme and host (and port) of the back-end, without a trailing "/".
    static QString serverRoot();
    // Why serverRoot() must not be used, or nothing: the bearer token travels only over https,
    // or over plain http to this computer (the stand-in on a loopback address).
    static std::optional<QString> serverRootRefusal();
    // serverRoot() + "/api"
    static QString baseUrl();
    // serverRoot() + "/storage": where the club logo is served from.
    static QString storageUrl();
    // The public host name whose lookup tells whether the machine is online.
    static QString connectivityHost();

    // Test seams: an override wins over the environment; std::nullopt removes it.
    static void setServerRootForTests(std::optional<QString> root);
    static void setConnectivityHostForTests(std::optional<QString> host);

    // Paths relative to serverRoot().
    static inline const QString login = QStringLiteral("/api/login");
    static inline const QString forgotPassword = QStringLiteral("/api/forgot-password");
    static inline const QString logout = QStringLiteral("/api/logout");
    static inline const QString userData = QStringLiteral("/api/user-data");
    static inline const QString updateClub = QStringLiteral("/api/update-club");
    static inline const QString updatePassword = QStringLiteral("/api/update-password");
    static inline const QString updatePin = QStringLiteral("/api/update-pin");
    static inline const QString tables = QStringLiteral("/api/tables");
    static inline const QString pricelists = QStringLiteral("/api/pricelists");
    static inline const QString allExpenses = QStringLiteral("/api/allexpenses");
    static inline const QString expenses = QStringLiteral("/api/expenses");
    static inline const QString products = QStringLiteral("/api/products");
    static inline const QString allMembers = QStringLiteral("/api/allmembers");
    static inline const QString singleMember = QStringLiteral("/api/singlemember/");
    static inline const QString memberCreate = QStringLiteral("/api/memcreate");
    static inline const QString updateMember = QStringLiteral("/api/updatemem/");
    static inline const QString deleteMember = QStringLiteral("/api/deletemember/");
    static inline const QString memberPayment = QStringLiteral("/api/paymentmem/");
    static inline const QString allGames = QStringLiteral("/api/all");

    // Full addresses: baseUrl() + segment + decimal id.
    static QString tableById(qint64 id);          // "/tables/"
    static QString pricelistById(qint64 id);      // "/pricelists/"
    static QString productById(qint64 id);        // "/products/"
    static QString expenseById(qint64 id);        // "/updateexpenses/"
    static QString deleteExpenseById(qint64 id);  // "/deleteexpenses/"
    static QString tableHistory(qint64 tableId);  // "/table-history/"
    static QString endGame(qint64 tableId);       // "/gameend/"
    static QString deleteGame(qint64 serverId);   // "/delete/"
    // Root-relative member paths with the id: singleMember + id, and so on.
    static QString singleMemberById(qint64 id);
    static QString updateMemberById(qint64 id);
    static QString deleteMemberById(qint64 id);
    static QString memberPaymentById(qint64 id);

private:
    static QString withId(const QString &prefix, qint64 id);
};

} // namespace dk
