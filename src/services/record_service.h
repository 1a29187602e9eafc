#pragma once
// The REST services of the club's synchronised records. One generic service carries a kind
// between the repositories and the back-end: fetch the list, create, update, delete, each one
// call through ApiClient; the five named services give it their routes and request bodies.
// They keep no data and decide nothing; every failure reaches the caller.
#include "core/network/api_client.h"
#include "core/utils/ordered_map.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <optional>

namespace dk {

struct RecordRoutes
{
    QString list;                      // GET, root-relative
    QString create;                    // POST, root-relative
    QString (*updatePath)(qint64 id);  // PUT
    QString (*deletePath)(qint64 id);  // DELETE
    bool logsList = false;             // the fetched list is written to the console
};

class RecordService
{
public:
    explicit RecordService(RecordRoutes routes);

    // The reply's "data" when it is an array (its elements, each to be read as an object),
    // else an empty list.
    QCoro::Task<QVariantList> fetchList() const;
    // The reply's "data"."id" (a number, fraction cut off); any other shape fails.
    QCoro::Task<qint64> create(OrderedMap body) const;
    QCoro::Task<> update(qint64 id, OrderedMap body) const;
    QCoro::Task<> remove(qint64 id) const;

    // Reply readers, shared with the services' own calls.
    static QVariantList listOf(const QVariantMap &reply);
    static qint64 createdId(const QVariantMap &reply);

protected:
    ApiClient &m_api;

private:
    RecordRoutes m_routes;
};

class TableService : public RecordService
{
public:
    static TableService &instance();
    static OrderedMap body(const QString &tableName, std::optional<qint64> defaultMinutes);

    QCoro::Task<QVariantList> fetchTables() const { return fetchList(); }
    QCoro::Task<qint64> createTable(const QString &tableName, std::optional<qint64> defaultMinutes) const
    { return create(body(tableName, defaultMinutes)); }
    QCoro::Task<> updateTable(qint64 id, const QString &tableName, std::optional<qint64> defaultMinutes) const
    { return update(id, body(tableName, defaultMinutes)); }
    QCoro::Task<> deleteTable(qint64 id) const { return remove(id); }

private:
    TableService();
};

class PricelistService : public RecordService
{
public:
    static PricelistService &instance();
    static OrderedMap body(const QString &gameType, double cost, const QString &rateType);

    QCoro::Task<QVariantList> fetchPricelists() const { return fetchList(); }
    QCoro::Task<qint64> createPricelist(const QString &gameType, double cost, const QString &rateType) const
    { return create(body(gameType, cost, rateType)); }
    QCoro::Task<> updatePricelist(qint64 id, const QString &gameType, double cost, const QString &rateType) const
    { return update(id, body(gameType, cost, rateType)); }
    QCoro::Task<> deletePricelist(qint64 id) const { return remove(id); }

private:
    PricelistService();
};

class ExpenseService : public RecordService
{
public:
    static ExpenseService &instance();
    static OrderedMap body(const QString &name, double cost, const QString &date);

    QCoro::Task<QVariantList> fetchExpenses() const { return fetchList(); }
    QCoro::Task<qint64> createExpense(const QString &name, double cost, const QString &date) const
    { return create(body(name, cost, date)); }
    QCoro::Task<> updateExpense(qint64 id, const QString &name, double cost, const QString &date) const
    { return update(id, body(name, cost, date)); }
    QCoro::Task<> deleteExpense(qint64 id) const { return remove(id); }

private:
    ExpenseService();
};

class ProductService : public RecordService
{
public:
    static ProductService &instance();
    static OrderedMap body(const QString &name, double cost, const QString &category, qint64 quantity);

    QCoro::Task<QVariantList> fetchProducts() const { return fetchList(); }
    QCoro::Task<qint64> createProduct(const QString &name, double cost, const QString &category, qint64 quantity) const
    { return create(body(name, cost, category, quantity)); }
    QCoro::Task<> updateProduct(qint64 id, const QString &name, double cost, const QString &category,
                                qint64 quantity) const
    { return update(id, body(name, cost, category, quantity)); }
    QCoro::Task<> deleteProduct(qint64 id) const { return remove(id); }

private:
    ProductService();
};

class MemberService : public RecordService
{
public:
    static MemberService &instance();
    // "name", then "number" only when given and not empty.
    static OrderedMap createBody(const QString &name, const std::optional<QString> &number);
    // As createBody, then "current_balance" always.
    static OrderedMap updateBody(const QString &name, const std::optional<QString> &number, double currentBalance);

    QCoro::Task<QVariantList> fetchMembers() const { return fetchList(); }
    QCoro::Task<qint64> createMember(const QString &name, const std::optional<QString> &number) const
    { return create(createBody(name, number)); }
    QCoro::Task<> updateMember(qint64 id, const QString &name, const std::optional<QString> &number,
                               double currentBalance) const
    { return update(id, updateBody(name, number, currentBalance)); }
    QCoro::Task<> deleteMember(qint64 id) const { return remove(id); }
    // The reply's "data" object; anything else fails.
    QCoro::Task<QVariantMap> fetchMember(qint64 id) const;
    // The reply's top-level "new_balance" when it is a number (or a text holding one);
    // nothing when it is missing or unreadable.
    QCoro::Task<std::optional<double>> addPayment(qint64 id, double amount) const;

private:
    MemberService();
};

} // namespace dk
