#include "core/models/selected_canteen_item.h"

namespace dk {

// Example: cost 20.5 with quantity 3 adds 61.5 to the total.
double canteenTotal(const QList<SelectedCanteenItem> &items)
{
    double total = 0;
    for (const auto &item : items) total += item.product.cost * double(item.quantity);
    return total;
}

} // namespace dk
