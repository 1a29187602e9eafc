#pragma once
// The desktop list of canteen items: one card with the title line and its count chip, the
// column labels, 400 px of rows that scroll by themselves (or the empty placeholder), and
// the footer.
#include "core/models/product_model.h"
#include "screens/dashboard/tabs/records/placeholder.h"
#include "screens/dashboard/tabs/records/record_list_model.h"
#include "screens/dashboard/tabs/records/record_table.h"

#include <functional>

namespace dk::canteen {

using ProductListModel = records::RecordListModel<ProductModel>;
using ProductAction = std::function<void(const ProductModel &)>;

// The placeholder of an empty product list.
class EmptyState : public records::Placeholder
{
    Q_OBJECT
public:
    explicit EmptyState(QWidget *parent = nullptr)
        : records::Placeholder(QStringLiteral("inventory_2"), QStringLiteral("No products found"), parent)
    {
    }
};

// A quantity of 5 or less is low.
inline bool isLowStock(qint64 quantity) { return quantity <= 5; }

// The columns of the item list: the table's headings and rows; the narrow cards read the
// name (`Info`), the code and the price from them.
enum ProductColumn { Info, Category, Price, Stock, Sync, Management };
ColumnScheme productColumns(const ProductListModel *model);
// The item's code: its 1-based place in the list as shown ("SKU: #PRD-3").
QString skuText(int row);

class DesktopProductTable : public records::RecordTable
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 66;

    DesktopProductTable(ProductListModel *model, ProductAction onEdit, ProductAction onDelete, QWidget *parent = nullptr);

    QString chipText() const;
    // Follows the model's rows (count, footer, placeholder).
    void refresh();

private:
    ProductListModel *m_model;
};

} // namespace dk::canteen
