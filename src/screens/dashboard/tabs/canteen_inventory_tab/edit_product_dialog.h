#pragma once
// "Update: <name>": an existing canteen item's name, cost, stock and category. The drop-down
// shows the stored category even when it is none of the offered ones, and the answer keeps it
// unless another is picked; the answer tells whether the stock field was changed.
#include "core/models/product_model.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/product_form.h"

namespace dk::canteen {

class EditProductDialog : public ProductForm
{
    Q_OBJECT
public:
    explicit EditProductDialog(const ProductModel &product, QWidget *parent = nullptr);
    static EditProductDialog *show(QWidget *context, const ProductModel &product,
                                   std::function<void(std::optional<ProductAnswer>)> onAnswer);
};

} // namespace dk::canteen
