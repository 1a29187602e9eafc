/*
 * Adds a stock difference to a product's stored row and reads that row back as a ProductModel,
 * both in one transaction run on the database worker.
 */
#include "database/safeguards/product_stock.h"

#include "database/database_helper.h"
#include "database/sql.h"

namespace dk::product_stock {

QCoro::Task<std::optional<ProductModel>> addToStock(qint64 localId, qint64 delta, QString updatedAt)
{
    auto job = [localId, delta, updatedAt](QSqlDatabase &db) {
        return sql::transaction(db, [&]() -> std::optional<ProductModel> {
            // The sum is worked out in SQL from the quantity as stored, so two changes made from
            // different copies both count. It is clamped: 3 with delta -5 stores 0, and 999995
            // with delta 10 stores 999999.
            const QSqlQuery q = sql::exec(db,
                                          QStringLiteral("UPDATE products SET quantity = MIN(999999, MAX(0, quantity + ?)), updated_at = ?, "
                                                         "is_synced = 0 WHERE id = ? AND is_deleted = 0"),
                                          {delta, updatedAt, localId});
            if (q.numRowsAffected() < 1) return std::nullopt;
            const auto rows = sql::select(db, QStringLiteral("SELECT * FROM products WHERE id = ?"), {localId});
            if (rows.isEmpty()) return std::nullopt;
            return ProductModel::fromJson(rows.first());
        });
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

} // namespace dk::product_stock
