#pragma once
// A canteen product and the quantity chosen for a table's session.
#include "core/models/product_model.h"

#include <QList>

namespace dk {

struct SelectedCanteenItem
{
    ProductModel product;
    qint64 quantity = 0;

    bool operator==(const SelectedCanteenItem &) const = default;
};

// Sum of unit cost times quantity; 0 for no items.
double canteenTotal(const QList<SelectedCanteenItem> &items);

} // namespace dk
