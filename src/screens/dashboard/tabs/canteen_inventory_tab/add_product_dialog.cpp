/*
 * Sets up the shared product form for registering a new canteen item: fixed captions, a required
 * name, and starting values of an empty first field, "0.00", "0" and the first of
 * productCategories(), which must not be empty. show builds one dialog, passes it with the answer
 * callback to showProductForm, and returns it.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/add_product_dialog.h"

namespace dk::canteen {

using namespace records;

AddProductDialog::AddProductDialog(QWidget *parent)
    : ProductForm({.title = QStringLiteral("Register New Item"),
                   .nameHint = QStringLiteral("Enter product name"),
                   .costCaption = QStringLiteral("UNIT COST (PKR)"),
                   .qtyCaption = QStringLiteral("INITIAL QTY"),
                   .dropHint = QStringLiteral("Select category"),
                   .saveLabel = QStringLiteral("SAVE TO INVENTORY"),
                   .nameRequired = true},
                  {QString(), QStringLiteral("0.00"), QStringLiteral("0"), productCategories().first()}, parent)
{
    setObjectName(QStringLiteral("addProductDialog"));
}

AddProductDialog *AddProductDialog::show(QWidget *context, std::function<void(std::optional<ProductAnswer>)> onAnswer)
{
    // Created without a parent; context is handed only to showProductForm.
    auto *dialog = new AddProductDialog;
    showProductForm(context, dialog, std::move(onAnswer));
    return dialog;
}

} // namespace dk::canteen
