#pragma once
// Stock changes of a canteen product's stored row: a difference applied to the quantity as
// stored, in one job on the database worker, so that changes made from several copies of
// the product (two canteen pickers) all count.
#include "core/models/product_model.h"

#include <QCoroTask>
#include <optional>

namespace dk::product_stock {

// Adds `delta` (negative for a sale) to the stored quantity of the product's row (not one
// marked deleted), kept within 0 to 999999, and marks the row changed (update time
// `updatedAt`, isSynced 0). The row as it is then, or nothing when there is no such row.
QCoro::Task<std::optional<ProductModel>> addToStock(qint64 localId, qint64 delta, QString updatedAt);

} // namespace dk::product_stock
