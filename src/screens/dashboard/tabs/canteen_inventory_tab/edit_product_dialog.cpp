/*
 * Fills a ProductForm with an existing item's name, cost at two decimals, quantity and stored
 * category, under a title built from the name. show opens it through showProductForm, which passes
 * the caller's callback along.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/edit_product_dialog.h"

#include "core/utils/money.h"

namespace dk::canteen {

using namespace records;

// nameRequired is false here; the add dialog is the one that requires a name.
EditProductDialog::EditProductDialog(const ProductModel &product, QWidget *parent)
    : ProductForm({.title = QStringLiteral("Update: ") + product.name,
                   .nameHint = QStringLiteral("Product name"),
                   .costCaption = QStringLiteral("COST (PKR)"),
                   .qtyCaption = QStringLiteral("STOCK QTY"),
                   .dropHint = QStringLiteral("Select..."),
                   .saveLabel = QStringLiteral("UPDATE ITEM"),
                   .nameRequired = false},
                  {product.name, money::twoDecimals(product.cost), QString::number(product.quantity), product.category},
                  parent)
{
    setObjectName(QStringLiteral("editProductDialog"));
}

EditProductDialog *EditProductDialog::show(QWidget *context, const ProductModel &product,
                                           std::function<void(std::optional<ProductAnswer>)> onAnswer)
{
    auto *dialog = new EditProductDialog(product);
    showProductForm(context, dialog, std::move(onAnswer));
    return dialog;
}

} // namespace dk::canteen
