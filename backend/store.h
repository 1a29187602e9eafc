#pragma once
// The stand-in back-end's own SQLite file: club accounts, bearer-token digests, and one
// generic table of records (tables, pricing rules, expenses, products, members, games),
// each row tagged with its club and kind. Used on the thread that created it only.
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk::backend {

struct ClubRow {
    qint64 id = 0;
    QString email;
    QString passwordHash;
    QString username;
    QString phone;
    QString clubName;
    QString address;
    QString logo;             // path under /storage, empty when none
    QString pinHash;          // empty when no PIN is set
    QString role = QStringLiteral("user");
    QString status = QStringLiteral("active");
    QString createdAt;
    QString updatedAt;
};

struct StoredRecord {
    qint64 id = 0;
    qint64 tableId = 0;       // games only
    QVariantMap data;         // the record's fields as stored (integers stay integers, reals reals)
    QString createdAt;
    QString updatedAt;
};

class Store
{
public:
    // Opens (creating when needed) the file; throws DbError.
    explicit Store(const QString &filePath);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Runs fn in one transaction; a call inside another joins the outer one.
    template <typename F>
    auto transaction(F fn) -> decltype(fn())
    {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                commit();
            } else {
                auto r = fn();
                commit();
                return r;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    std::optional<ClubRow> clubById(qint64 id);
    std::optional<ClubRow> clubByEmail(const QString &email);
    qint64 insertClub(const ClubRow &club);
    void updateClub(const ClubRow &club);   // every column but id and created_at

    void addToken(qint64 clubId, const QByteArray &digest);
    std::optional<qint64> clubForToken(const QByteArray &digest);
    void removeToken(const QByteArray &digest);
    void removeOtherTokens(qint64 clubId, const QByteArray &keepDigest);

    std::optional<StoredRecord> record(qint64 clubId, const QString &kind, qint64 id);
    // Oldest first; tableId filters games by table.
    QList<StoredRecord> records(qint64 clubId, const QString &kind, std::optional<qint64> tableId = {});
    qint64 countRecords(qint64 clubId, const QString &kind);
    StoredRecord insertRecord(qint64 clubId, const QString &kind, qint64 tableId, const QVariantMap &data);
    StoredRecord updateRecord(qint64 clubId, const QString &kind, const StoredRecord &record);
    bool deleteRecord(qint64 clubId, const QString &kind, qint64 id);

private:
    void begin();
    void commit();
    void rollback();

    QString m_connection;
    QSqlDatabase m_db;
    int m_depth = 0;
};

} // namespace dk::backend
