/*
 * Defines the product column scheme shared by the desktop table and the narrow cards, and
 * assembles the RecordTable parts. Each row is painted by inserting a divider, then the columns'
 * values in a rect inset 14 px top and bottom. Hit rects for the row buttons come from the same
 * scheme, and taps are routed to the edit and delete callbacks. refresh rewrites the count chip
 * and footer from the model's current row count.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/desktop_product_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/category_badge.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/mobile_product_list.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "screens/dashboard/tabs/records/record_table.h"
#include "screens/dashboard/tabs/records/row_buttons.h"
#include "shared/widgets/app_icon.h"

#include <QLabel>
#include <QPainter>

namespace dk::canteen {

using namespace records;

namespace {

// The rows' values sit 14 px below the row's top and above its bottom.
QRect valuesOf(const QRect &row) { return row.adjusted(0, 14, 0, -14); }

} // namespace

// The code comes from the row's position in the shown list, not from the item, so filtering
// renumbers: row 2 gives "SKU: #PRD-3".
QString skuText(int row) { return QStringLiteral("SKU: #PRD-") + QString::number(row + 1); }

ColumnScheme productColumns(const ProductListModel *model)
{
    // Every column lambda reads the model through this pointer, so the model must outlive the
    // scheme.
    auto item = [model](int row) -> const ProductModel & { return model->at(row); };
    auto price = [item](int row) { return QStringLiteral("PKR ") + money::twoDecimals(item(row).cost); };
    // The trailing "MANAGEMENT" column holds the row buttons and matches the last ProductColumn
    // entry.
    return recordColumns(
        {ListColumn::shared(QStringLiteral("PRODUCT INFO"), 4,
                            [item](QPainter &p, const QRect &info, int row, const QWidget *view) {
                                const AppColorScheme &c = paletteAt(view);
                                // A 38 px square vertically centred on the cell: its top sits 19
                                // px above the centre, nudged down 1 px.
                                const QRectF square(info.left(), info.center().y() - 19 + 1, 38, 38);
                                p.setPen(Qt::NoPen);
                                p.setBrush(tintAt(view, tone::color(tone::green)));
                                p.drawRoundedRect(square, 10, 10);
                                AppIcon::paint(p, square, QStringLiteral("shopping_cart"), tone::color(tone::green),
                                               18);
                                // Text starts after the square and a 12 px gap, and leaves 8 px
                                // free at the right.
                                const int textX = info.left() + 38 + 12;
                                const int textW = info.width() - 38 - 12 - 8;
                                const QFont nameFont = interFont(14, 600);
                                p.setFont(nameFont);
                                p.setPen(c.textPrimary);
                                const QFontMetrics nfm(nameFont);
                                // The name is elided to the text width; the SKU line sits 2 px
                                // below the name's line height.
                                p.drawText(QRect(textX, info.top() + 2, textW, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                                           nfm.elidedText(item(row).name, Qt::ElideRight, textW));
                                p.setFont(interFont(12));
                                p.setPen(c.textSecondary);
                                p.drawText(QRect(textX, info.top() + 2 + nfm.height() + 2, textW, 16),
                                           Qt::AlignLeft | Qt::AlignVCenter, skuText(row));
                            },
                            [item](int row) { return item(row).name; }),
         ListColumn::shared(QStringLiteral("CATEGORY"), 2,
                            [item](QPainter &p, const QRect &cell, int row, const QWidget *) {
                                const QString &category = item(row).category;
                                const QSize badge = CategoryBadge::sizeFor(category);
                                p.save();
                                // The clip reaches 14 px into the row's top and bottom inset and
                                // stops 8 px short of the cell's right edge, so a long badge is
                                // cut off instead of spilling into UNIT PRICE.
                                p.setClipRect(cell.adjusted(0, -14, -8, 14));
                                CategoryBadge::paint(p, QPoint(cell.left(), cell.center().y() - badge.height() / 2 + 1),
                                                     category);
                                p.restore();
                            }),
         ListColumn::shared(QStringLiteral("UNIT PRICE"), 2,
                            [price](QPainter &p, const QRect &cell, int row, const QWidget *view) {
                                p.setFont(interFont(13, 600));
                                p.setPen(paletteAt(view).textPrimary);
                                p.drawText(cell.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, price(row));
                            },
                            price),
         ListColumn::shared(QStringLiteral("STOCK QTY"), 2,
                            [item](QPainter &p, const QRect &cell, int row, const QWidget *view) {
                                const ProductModel &product = item(row);
                                const QString qty = QString::number(product.quantity) + QStringLiteral(" Items");
                                p.setFont(interFont(13, 500));
                                p.setPen(paletteAt(view).textPrimary);
                                // A quantity of 6 prints one centred line. A quantity of 3 prints
                                // "3 Items" at top + 2 and "LOW STOCK" below it at top + 22.
                                if (!isLowStock(product.quantity)) {
                                    p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, qty);
                                    return;
                                }
                                p.drawText(QRect(cell.left(), cell.top() + 2, cell.width(), 20), Qt::AlignVCenter | Qt::AlignLeft, qty);
                                p.setFont(interFont(10, 700, 0.3));
                                p.setPen(tone::color(tone::red));
                                p.drawText(QRect(cell.left(), cell.top() + 22, cell.width(), 14), Qt::AlignVCenter | Qt::AlignLeft,
                                           QStringLiteral("LOW STOCK"));
                            }),
         ListColumn::shared(QStringLiteral("SYNC"), 2,
                            [item](QPainter &p, const QRect &cell, int row, const QWidget *) {
                                paintSyncState(p, cell, item(row).isSynced);
                            })},
        QStringLiteral("MANAGEMENT"));
}

namespace {

RecordTable::Parts productTableParts(ProductListModel *model, ProductAction onEdit, ProductAction onDelete,
                                     QLabel *chip)
{
    RecordTable::Parts parts;
    parts.icon = QStringLiteral("storefront");
    parts.iconColour = tone::color(tone::green);
    parts.title = QStringLiteral("Product Catalog");
    parts.chip = chip;
    parts.columns = productColumns(model);
    parts.placeholder = new EmptyState;
    parts.rowsName = QStringLiteral("productRows");
    parts.rowHeight = DesktopProductTable::kRowHeight;
    // Captures a copy of the scheme. Each row draws its divider first, then the values inside the
    // inset rect from valuesOf.
    parts.painter = [columns = parts.columns](QPainter &p, const QRect &r, int row, const QWidget *view) {
        p.setRenderHint(QPainter::Antialiasing);
        paintRowDivider(p, r, row, view);
        columns.paintRow(p, valuesOf(r), row, view);
    };
    // Button rects are derived from the column scheme, so they line up with the MANAGEMENT column.
    parts.buttons = [columns = parts.columns](const QRect &r, IBtn::Kind kind) { return rowButton(columns, r, kind); };
    parts.onTap = rowTaps<ProductModel>(model, std::move(onEdit), std::move(onDelete));
    return parts;
}

} // namespace

DesktopProductTable::DesktopProductTable(ProductListModel *model, ProductAction onEdit, ProductAction onDelete,
                                         QWidget *parent)
    : RecordTable(model,
                  productTableParts(model, std::move(onEdit), std::move(onDelete),
                                    tintedChip(QStringLiteral("itemsChip"), 11, tone::color(tone::green), 4, 0.10)),
                  parent),
      m_model(model)
{
    setObjectName(QStringLiteral("desktopProductTable"));
    // Sets the chip and footer to match the model as it is at construction.
    refresh();
}

QString DesktopProductTable::chipText() const { return chip()->text(); }

void DesktopProductTable::refresh()
{
    const int n = m_model->rowCount();
    // Counts the shown rows, so 12 rows give "12 ITEMS IN STOCK".
    chip()->setText(QString::number(n) + QStringLiteral(" ITEMS IN STOCK"));
    showRows(n, showingText(n, QStringLiteral("products")));
}

} // namespace dk::canteen
