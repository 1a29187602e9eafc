#pragma once
// The five kinds of records as the kind-independent record tests drive them: a new record, a
// synchronisation, and a local edit that the back-end shows under one key.
#include "database/repositories/record_repositories.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>

namespace dk::test {

// What the kind-independent tests need of each kind.
struct Kind {
    QString table;       // local table
    QString listPath;    // back-end list
    QString createPath;  // back-end creation
    std::function<QCoro::Task<qint64>()> createOne;  // a new record; answers its local id
    std::function<QCoro::Task<int>()> sync;
    std::function<QCoro::Task<>(qint64)> changeOne;  // a local edit of the record
    QString changedKey;                               // ...seen on the back-end under this key
    QVariant changedValue;
};

// Edits the stored record through the kind's repository.
template <typename M, typename Repo>
QCoro::Task<> edit(Repo &repo, qint64 localId, typename M::Changes changes)
{
    const auto listed = co_await repo.list();
    for (const M &row : listed.rows) {
        if (row.id != localId) continue;
        const M changed = row.copyWith(changes);
        co_await repo.update(changed);
    }
}

inline QCoro::Task<qint64> idOf(QCoro::Task<TableModel> t) { co_return *(co_await std::move(t)).id; }
inline QCoro::Task<qint64> idOf(QCoro::Task<PriceListModel> t) { co_return *(co_await std::move(t)).id; }
inline QCoro::Task<qint64> idOf(QCoro::Task<ExpenseModel> t) { co_return *(co_await std::move(t)).id; }
inline QCoro::Task<qint64> idOf(QCoro::Task<MemberModel> t) { co_return *(co_await std::move(t)).id; }
inline QCoro::Task<qint64> idOf(QCoro::Task<ProductModel> t) { co_return *(co_await std::move(t)).id; }

inline const QMap<QString, Kind> &kinds()
{
    static const QMap<QString, Kind> all{
        {"tables", {"tables", "/api/tables", "/api/tables",
                    [] { return idOf(TableRepository::instance().createTable("Table 1", 30)); },
                    [] { return TableRepository::instance().syncWithServer(); },
                    [](qint64 id) { return edit<TableModel>(TableRepository::instance(), id, {.defaultMinutes = 45}); },
                    "default_minutes", 45}},
        {"pricelists", {"pricelists", "/api/pricelists", "/api/pricelists",
                        [] { return idOf(PricelistRepository::instance().createPricelist("Century", 150, "fixed")); },
                        [] { return PricelistRepository::instance().syncWithServer(); },
                        [](qint64 id) { return edit<PriceListModel>(PricelistRepository::instance(), id, {.cost = 175}); },
                        "cost", 175.0}},
        {"expenses", {"expenses", "/api/allexpenses", "/api/expenses",
                      [] { return idOf(ExpenseRepository::instance().createExpense("Chalk", 200, "2025-03-01")); },
                      [] { return ExpenseRepository::instance().syncWithServer(); },
                      // Its identity changes: it is still the record sent.
                      [](qint64 id) { return edit<ExpenseModel>(ExpenseRepository::instance(), id, {.name = "Chalk box"}); },
                      "name", "Chalk box"}},
        {"members", {"members", "/api/allmembers", "/api/memcreate",
                     [] { return idOf(MemberRepository::instance().createMember("Ali", QString("+923001234567"))); },
                     [] { return MemberRepository::instance().syncWithServer(); },
                     [](qint64 id) { return edit<MemberModel>(MemberRepository::instance(), id, {.currentBalance = 500}); },
                     "current_balance", 500.0}},
        {"products", {"products", "/api/products", "/api/products",
                      [] { return idOf(ProductRepository::instance().createProduct("Tea", 50, "Drinks", 12)); },
                      [] { return ProductRepository::instance().syncWithServer(); },
                      [](qint64 id) { return edit<ProductModel>(ProductRepository::instance(), id, {.quantity = 20}); },
                      "quantity", 20}},
    };
    return all;
}

} // namespace dk::test
