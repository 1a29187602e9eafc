/*
 * Paints each product as a card inside a RowView whose row pitch is the card height plus the gap.
 * buttonOf gives the edit and delete rects to both the painter and the RowView for hit testing, so
 * drawn buttons and tap areas coincide. The name and price text come from the shared
 * productColumns scheme. A stacked widget switches between the view and the empty placeholder
 * whenever refresh runs.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/mobile_product_list.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/category_badge.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "screens/dashboard/tabs/records/record_table.h"
#include "screens/dashboard/tabs/records/row_buttons.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"

#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::canteen {

using namespace records;

namespace {

// The card is inset 16 px on each side and is kCardHeight tall; the rest of the row pitch is the
// gap below it.
QRect cardOf(const QRect &row) { return QRect(row.left() + 16, row.top(), row.width() - 32, MobileProductList::kCardHeight); }

// Buttons sit right-aligned 14 px inside the card, delete rightmost and edit one side plus gap to
// its left, centred on the 36 px top line.
QRect buttonOf(const QRect &row, IBtn::Kind kind)
{
    const QRect card = cardOf(row);
    // QRect::right() is the last pixel, so +1 gives the exclusive edge. A 400 px row gives
    // card.right() 383 and a button edge of 370.
    const int right = card.right() - 14 + 1;
    const int x = kind == IBtn::Delete ? right - IBtn::kSide : right - 2 * IBtn::kSide - IBtn::kGap;
    return QRect(x, card.top() + 14 + (36 - IBtn::kSide) / 2, IBtn::kSide, IBtn::kSide);
}

void paintCard(QPainter &p, const QRect &row, int index, const ProductListModel *model, const ColumnScheme &columns,
               const QWidget *view)
{
    const ProductModel &item = model->at(index);
    const AppColorScheme &c = paletteAt(view);
    const bool low = isLowStock(item.quantity);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardOf(row);
    paintCardFrame(p, card, view);

    const int x0 = card.left() + 14;
    const int y0 = card.top() + 14;
    const QRectF square(x0, y0, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(tintAt(view, tone::color(tone::green)));
    p.drawRoundedRect(square, 9, 9);
    AppIcon::paint(p, square, QStringLiteral("shopping_cart"), tone::color(tone::green), 18);

    // The name area ends 8 px before the edit button, and shrinks further when the LOW STOCK chip
    // is drawn.
    int right = buttonOf(row, IBtn::Edit).left() - 8;
    if (low) {
        ChipLook look;
        look.fill = tintAt(view, tone::color(tone::red), 0.12);
        look.text = tone::color(tone::red);
        look.radius = 5;
        look.padH = 6;
        look.height = 18;
        look.font = interFont(9, 700, 0.3);
        const QString lowStock = QStringLiteral("LOW STOCK");
        const QSize size = chipSize(lowStock, look);
        // The 18 px chip at y0 + 9 is centred on the 36 px icon square (9 + 18 + 9).
        const QRect chip(QPoint(right - size.width(), y0 + 9), size);
        paintChip(p, chip, lowStock, look);
        right = chip.left() - 8;
    }
    const int textX = x0 + 36 + 10;
    // Clamped at 0 so a very narrow card elides the name to nothing instead of passing a negative
    // width.
    const int textW = qMax(0, right - textX);
    const QFont nameFont = interFont(14, 600);
    const QFontMetrics nfm(nameFont);
    p.setFont(nameFont);
    p.setPen(c.textPrimary);
    p.drawText(QRect(textX, y0, textW, 19), Qt::AlignLeft | Qt::AlignVCenter,
               nfm.elidedText(columns.text(Info, index), Qt::ElideRight, textW));
    p.setFont(interFont(11));
    p.setPen(c.textSecondary);
    p.drawText(QRect(textX, y0 + 20, textW, 15), Qt::AlignLeft | Qt::AlignVCenter, skuText(index));
    IBtn::paint(p, buttonOf(row, IBtn::Edit), IBtn::Edit);
    IBtn::paint(p, buttonOf(row, IBtn::Delete), IBtn::Delete);

    // Second line: category, price, stock.
    const int y1 = y0 + 36 + 10;
    const int lineH = 20;
    const QFont valueFont = interFont(12, 600);
    const QFontMetrics vfm(valueFont);
    const QString qty = QString::number(item.quantity) + QStringLiteral(" pcs");
    const QString price = columns.text(Price, index);
    // Each value takes a 16 px icon, a 4 px gap and its text.
    const int qtyW = 16 + 4 + vfm.horizontalAdvance(qty);
    const int priceW = 16 + 4 + vfm.horizontalAdvance(price);
    // The line is laid out from the right: the quantity is flush with the card's padding, and the
    // price sits 14 px to its left.
    const int end = card.right() - 14 + 1;
    const int qtyX = end - qtyW;
    const int priceX = qtyX - 14 - priceW;
    AppIcon::paint(p, QRectF(x0, y1 + 2, 16, 16), QStringLiteral("sell"), tone::color(tone::faint), 14);
    p.save();
    // The category badge gets only the space between its icon and 8 px before the price, and is
    // clipped there.
    p.setClipRect(QRect(x0 + 20, y1 - 2, qMax(0, priceX - 8 - x0 - 20), lineH + 4));
    const QSize badge = CategoryBadge::sizeFor(item.category);
    CategoryBadge::paint(p, QPoint(x0 + 20, y1 + (lineH - badge.height()) / 2), item.category);
    p.restore();
    AppIcon::paint(p, QRectF(priceX, y1 + 2, 16, 16), QStringLiteral("monetization_on"), tone::color(tone::faint), 14);
    p.setFont(valueFont);
    p.setPen(c.textPrimary);
    p.drawText(QRect(priceX + 20, y1, priceW, lineH), Qt::AlignLeft | Qt::AlignVCenter, price);
    AppIcon::paint(p, QRectF(qtyX, y1 + 2, 16, 16), QStringLiteral("inventory_2"), tone::color(tone::faint), 14);
    // The quantity turns red when stock is low, matching the chip.
    p.setPen(low ? tone::color(tone::red) : c.textPrimary);
    p.drawText(QRect(qtyX + 20, y1, qtyW, lineH), Qt::AlignLeft | Qt::AlignVCenter, qty);
}

} // namespace

MobileProductList::MobileProductList(ProductListModel *model, ProductAction onEdit, ProductAction onDelete,
                                     QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("mobileProductList"));
    auto *l = bareColumn(this);
    m_stack = new QStackedWidget;
    // The painter keeps a copy of the column scheme built from the model.
    auto painter = [model, columns = productColumns(model)](QPainter &p, const QRect &r, int row, const QWidget *view) {
        paintCard(p, r, row, model, columns, view);
    };
    m_view = new RowView(kCardHeight + kCardGap, painter, &buttonOf,
                         rowTaps<ProductModel>(model, std::move(onEdit), std::move(onDelete)));
    m_view->setObjectName(QStringLiteral("productCards"));
    m_view->setEdgeMargins(14, 14);
    m_view->setModel(model);
    m_stack->addWidget(m_view);
    // The placeholder must be index 1, because refresh and showsEmptyState test that index.
    m_stack->addWidget(new EmptyState);
    l->addWidget(m_stack);
    refresh();
}

bool MobileProductList::showsEmptyState() const { return m_stack->currentIndex() == 1; }

// No rows shows the placeholder; any row shows the cards.
void MobileProductList::refresh() { m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0); }

} // namespace dk::canteen
