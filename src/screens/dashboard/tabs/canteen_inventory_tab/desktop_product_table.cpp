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
using namespace records::colours;

namespace {

const QList<int> kFlex{4, 2, 2, 2, 2};

void paintProductRow(QPainter &p, const QRect &r, int row, const ProductListModel *model, const QWidget *view)
{
    const ProductModel &item = model->at(row);
    const AppColorScheme &c = paletteAt(view);
    p.setRenderHint(QPainter::Antialiasing);
    paintRowDivider(p, r, row, view);
    const QList<QRect> cols = tableColumns(r.adjusted(0, 14, 0, -14), kFlex);

    // PRODUCT INFO
    const QRect info = cols[0];
    const QRectF square(info.left(), info.center().y() - 19 + 1, 38, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(tintAt(view, kGreen));
    p.drawRoundedRect(square, 10, 10);
    AppIcon::paint(p, square, QStringLiteral("shopping_cart"), kGreen, 18);
    const int textX = info.left() + 38 + 12;
    const int textW = info.width() - 38 - 12 - 8;
    const QFont nameFont = interFont(14, 600);
    p.setFont(nameFont);
    p.setPen(c.textPrimary);
    const QFontMetrics nfm(nameFont);
    p.drawText(QRect(textX, info.top() + 2, textW, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nfm.elidedText(item.name, Qt::ElideRight, textW));
    p.setFont(interFont(12));
    p.setPen(c.textSecondary);
    p.drawText(QRect(textX, info.top() + 2 + nfm.height() + 2, textW, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SKU: #PRD-") + QString::number(row + 1));

    // CATEGORY
    const QSize badge = CategoryBadge::sizeFor(item.category);
    p.save();
    p.setClipRect(cols[1].adjusted(0, -14, -8, 14));
    CategoryBadge::paint(p, QPoint(cols[1].left(), cols[1].center().y() - badge.height() / 2 + 1), item.category);
    p.restore();

    // UNIT PRICE
    p.setFont(interFont(13, 600));
    p.setPen(c.textPrimary);
    p.drawText(cols[2].adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("PKR ") + money::twoDecimals(item.cost));

    // STOCK QTY
    const QString qty = QString::number(item.quantity) + QStringLiteral(" Items");
    if (isLowStock(item.quantity)) {
        p.setFont(interFont(13, 500));
        p.setPen(c.textPrimary);
        p.drawText(QRect(cols[3].left(), cols[3].top() + 2, cols[3].width(), 20), Qt::AlignVCenter | Qt::AlignLeft, qty);
        p.setFont(interFont(10, 700, 0.3));
        p.setPen(kRed);
        p.drawText(QRect(cols[3].left(), cols[3].top() + 22, cols[3].width(), 14), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("LOW STOCK"));
    } else {
        p.setFont(interFont(13, 500));
        p.setPen(c.textPrimary);
        p.drawText(cols[3], Qt::AlignVCenter | Qt::AlignLeft, qty);
    }

    // SYNC
    paintSyncState(p, cols[4], item.isSynced);

    // MANAGEMENT
    IBtn::paint(p, rowButton(r, kFlex, IBtn::Edit), IBtn::Edit);
    IBtn::paint(p, rowButton(r, kFlex, IBtn::Delete), IBtn::Delete);
}

RecordTable::Parts productTableParts(ProductListModel *model, ProductAction onEdit, ProductAction onDelete,
                                     QLabel *chip)
{
    RecordTable::Parts parts;
    parts.icon = QStringLiteral("storefront");
    parts.iconColour = kGreen;
    parts.title = QStringLiteral("Product Catalog");
    parts.chip = chip;
    parts.headings = {QStringLiteral("PRODUCT INFO"), QStringLiteral("CATEGORY"), QStringLiteral("UNIT PRICE"),
                      QStringLiteral("STOCK QTY"), QStringLiteral("SYNC")};
    parts.flex = kFlex;
    parts.buttonsHeading = QStringLiteral("MANAGEMENT");
    parts.placeholder = new EmptyState;
    parts.rowsName = QStringLiteral("productRows");
    parts.rowHeight = DesktopProductTable::kRowHeight;
    parts.painter = [model](QPainter &p, const QRect &r, int row, const QWidget *view) {
        paintProductRow(p, r, row, model, view);
    };
    parts.buttons = [](const QRect &r, IBtn::Kind kind) { return rowButton(r, kFlex, kind); };
    parts.onTap = rowTaps<ProductModel>(model, std::move(onEdit), std::move(onDelete));
    return parts;
}

} // namespace

DesktopProductTable::DesktopProductTable(ProductListModel *model, ProductAction onEdit, ProductAction onDelete,
                                         QWidget *parent)
    : RecordTable(model, productTableParts(model, std::move(onEdit), std::move(onDelete),
                                           tintedChip(QStringLiteral("itemsChip"), 11, colours::kGreen, 4, 0.10)),
                  parent),
      m_model(model)
{
    setObjectName(QStringLiteral("desktopProductTable"));
    view()->setButtonTips(MobileProductList::kEditTip, MobileProductList::kDeleteTip);
    refresh();
}

QString DesktopProductTable::chipText() const { return chip()->text(); }

void DesktopProductTable::refresh()
{
    const int n = m_model->rowCount();
    chip()->setText(QString::number(n) + QStringLiteral(" ITEMS IN STOCK"));
    showRows(n, QStringLiteral("Showing 1 to ") + QString::number(n) + QStringLiteral(" of ") + QString::number(n) +
                    QStringLiteral(" products"));
}

} // namespace dk::canteen
