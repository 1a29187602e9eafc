#pragma once
// The narrow list of canteen items: one card per item (name and code, low-stock chip, edit
// and delete, category, price and stock), or the empty placeholder.
#include "screens/dashboard/tabs/canteen_inventory_tab/desktop_product_table.h"
#include "screens/dashboard/tabs/records/row_view.h"

class QStackedWidget;

namespace dk::canteen {

class MobileProductList : public QWidget
{
    Q_OBJECT
public:
    // The names of a row's buttons (the table's rows too).
    static inline const QString kEditName = QStringLiteral("Edit product");
    static inline const QString kDeleteName = QStringLiteral("Delete product");
    static constexpr int kCardHeight = 96;
    static constexpr int kCardGap = 10;

    MobileProductList(ProductListModel *model, ProductAction onEdit, ProductAction onDelete, QWidget *parent = nullptr);

    records::RowView *view() const { return m_view; }
    bool showsEmptyState() const;
    void refresh();

private:
    ProductListModel *m_model;
    records::RowView *m_view;
    QStackedWidget *m_stack;
};

} // namespace dk::canteen
