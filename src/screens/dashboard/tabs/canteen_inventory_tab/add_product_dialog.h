#pragma once
// "Register New Item": a new canteen item's name (required), unit cost, initial quantity and
// category.
#include "screens/dashboard/tabs/canteen_inventory_tab/product_form.h"

namespace dk::canteen {

class AddProductDialog : public ProductForm
{
    Q_OBJECT
public:
    explicit AddProductDialog(QWidget *parent = nullptr);
    // Opens the dialog; `onAnswer` gets the values, or nothing when it was closed without saving.
    static AddProductDialog *show(QWidget *context, std::function<void(std::optional<ProductAnswer>)> onAnswer);
};

} // namespace dk::canteen
