#pragma once
// The REST services of the club's synchronised records. One generic service carries a kind
// between the repositories and the back-end: fetch the list, create, update, delete, each one
// call through ApiClient; the five named services give it their routes and request bodies.
// They keep no data and decide nothing; every failure reaches the caller. Each call is sent
// under the session of the run that makes it (see ApiClient).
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
    QCoro::Task<QVariantList> fetchList(SessionPass under) const;
    // The reply's "data"."id" (a number, fraction cut off); any other shape fails.
    QCoro::Task<qint64> create(SessionPass under, OrderedMap body) const;
    QCoro::Task<> update(SessionPass under, qint64 id, OrderedMap body) const;
    QCoro::Task<> remove(SessionPass under, qint64 id) const;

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

    QCoro::Task<QVariantList> fetchTables(SessionPass under) const { return fetchList(std::move(under)); }
    QCoro::Task<qint64> createTable(SessionPass under, const QString &tableName, std::optional<qint64> defaultMinutes) const
    { return create(std::move(under), body(tableName, defaultMinutes)); }
    QCoro::Task<> updateTable(SessionPass under, qint64 id, const QString &tableName, std::optional<qint64> defaultMinutes) const
    { return update(std::move(under), id, body(tableName, defaultMinutes)); }
    QCoro::Task<> deleteTable(SessionPass under, qint64 id) const { return remove(std::move(under), id); }

private:
    TableService();
};

class PricelistService : public RecordService
{
public:
    static PricelistService &instance();
    static OrderedMap body(const QString &gameType, double cost, const QString &rateType);

    QCoro::Task<QVariantList> fetchPricelists(SessionPass under) const { return fetchList(std::move(under)); }
    QCoro::Task<qint64> createPricelist(SessionPass under, const QString &gameType, double cost, const QString &rateType) const
    { return create(std::move(under), body(gameType, cost, rateType)); }
    QCoro::Task<> updatePricelist(SessionPass under, qint64 id, const QString &gameType, double cost,
                                  const QString &rateType) const
    { return update(std::move(under), id, body(gameType, cost, rateType)); }
    QCoro::Task<> deletePricelist(SessionPass under, qint64 id) const { return remove(std::move(under), id); }

private:
    PricelistService();
};

class ExpenseService : public RecordService
{
public:
    static ExpenseService &instance();
    static OrderedMap body(const QString &name, double cost, const QString &date);

    QCoro::Task<QVariantList> fetchExpenses(SessionPass under) const { return fetchList(std::move(under)); }
    QCoro::Task<qint64> createExpense(SessionPass under, const QString &name, double cost, const QString &date) const
    { return create(std::move(under), body(name, cost, date)); }
    QCoro::Task<> updateExpense(SessionPass under, qint64 id, const QString &name, double cost, const QString &date) const
    { return update(std::move(under), id, body(name, cost, date)); }
    QCoro::Task<> deleteExpense(SessionPass under, qint64 id) const { return remove(std::move(under), id); }

private:
    ExpenseService();
};

class ProductService : public RecordService
{
public:
    static ProductService &instance();
    static OrderedMap body(const QString &name, double cost, const QString &category, qint64 quantity);

    QCoro::Task<QVariantList> fetchProducts(SessionPass under) const { return fetchList(std::move(under)); }
    QCoro::Task<qint64> createProduct(SessionPass under, const QString &name, double cost, const QString &category,
                                      qint64 quantity) const
    { return create(std::move(under), body(name, cost, category, quantity)); }
    QCoro::Task<> updateProduct(SessionPass under, qint64 id, const QString &name, double cost, const QString &category,
                                qint64 quantity) const
    { return update(std::move(under), id, body(name, cost, category, quantity)); }
    QCoro::Task<> deleteProduct(SessionPass under, qint64 id) const { return remove(std::move(under), id); }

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

    QCoro::Task<QVariantList> fetchMembers(SessionPass under) const { return fetchList(std::move(under)); }
    QCoro::Task<qint64> createMember(SessionPass under, const QString &name, const std::optional<QString> &number) const
    { return create(std::move(under), createBody(name, number)); }
    QCoro::Task<> updateMember(SessionPass under, qint64 id, const QString &name, const std::optional<QString> &number,
                               double currentBalance) const
    { return update(std::move(under), id, updateBody(name, number, currentBalance)); }
    QCoro::Task<> deleteMember(SessionPass under, qint64 id) const { return remove(std::move(under), id); }
    // The reply's "data" object; anything else fails.
    QCoro::Task<QVariantMap> fetchMember(SessionPass under, qint64 id) const;
    // The reply's top-level "new_balance" when it is a number (or a text holding one);
    // nothing when it is missing or unreadable.
    QCoro::Task<std::optional<double>> addPayment(SessionPass under, qint64 id, double amount) const;

private:
    MemberService();
};

} // namespace dk
