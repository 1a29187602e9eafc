#pragma once
// The desktop list of canteen items: one card with the title line and its count chip, the
// column labels, 400 px of rows that scroll by themselves (or the empty placeholder), and
// the footer.
#include "core/models/product_model.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/record_list_model.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/row_view.h"

#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;

namespace dk::canteen {

using ProductListModel = RecordListModel<ProductModel>;
using ProductAction = std::function<void(const ProductModel &)>;

// A quantity of 5 or less is low.
inline bool isLowStock(qint64 quantity) { return quantity <= 5; }

// Shares of the width by the table's columns (the last one a fixed 100 px).
QList<QRect> tableColumns(const QRect &row, const QList<int> &flex, int fixedLast = 100, int padding = 20);

class DesktopProductTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 66;
    static constexpr int kBodyHeight = 400;

    DesktopProductTable(ProductListModel *model, ProductAction onEdit, ProductAction onDelete, QWidget *parent = nullptr);

    RowView *view() const { return m_view; }
    QString chipText() const;
    QString footerText() const;
    bool showsEmptyState() const;
    // Follows the model's rows (count, footer, placeholder).
    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ProductListModel *m_model;
    RowView *m_view;
    QStackedWidget *m_body;
    QLabel *m_chip;
    QLabel *m_footer;
};

} // namespace dk::canteen
