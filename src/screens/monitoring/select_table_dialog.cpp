/*
 * Builds the modal table choice: a header with an icon and title, a subtitle, a scrollable column
 * of one tile per id in the given order, and a Cancel button. ModalHost shows the panel and
 * returns its route. A TableSelectTile is a key button that fades a green tint in and out on
 * hover. Up and Down move focus between tiles that share the same parent.
 */
#include "screens/monitoring/select_table_dialog.h"

#include "app/app_providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "provider/table_provider.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk {

namespace {

// Falls back to the table's unknown name when there are no providers.
QString nameOf(qint64 id)
{
    AppProviders *p = AppProviders::current();
    return p ? p->tables().nameOf(id) : TableModel::unknownName(id);
}

// The night panel with a faint white outline.
DialogFrameLook choiceLook()
{
    DialogFrameLook k = DialogFrameLook::nightPanel(380);
    // Only the outline and spacing change; everything else comes from the night panel look.
    k.border = [](const QWidget *) { return tone::color(tone::white20); };
    k.spacing = 8;
    return k;
}

} // namespace

TableSelectTile::TableSelectTile(const QString &name, QWidget *parent) : KeyButton(parent)
{
    setText(name);
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); // as wide as the list, beside its scroll bar too
    // With Tab focus only, a click does not move focus onto a tile.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    m_tint.setDuration(150);
    m_tint.setStartValue(0.0);
    m_tint.setEndValue(1.0);
    // Each animation step repaints the tile, and paintEvent reads the current value.
    connect(&m_tint, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void TableSelectTile::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    // A tint that is still running turns around from its current value instead of jumping to an
    // end.
    m_tint.setDirection(QAbstractAnimation::Forward);
    m_tint.start();
}

void TableSelectTile::leaveEvent(QEvent *)
{
    m_hovered = false;
    m_tint.setDirection(QAbstractAnimation::Backward);
    m_tint.start();
}

void TableSelectTile::keyPressEvent(QKeyEvent *e)
{
    // Only unmodified Up and Down are handled, and only when the tile has a parent whose other
    // tiles it can reach.
    if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && e->modifiers() == Qt::NoModifier && parentWidget()) {
        // Tiles are direct children of the list, in the order they were added.
        const QList<TableSelectTile *> tiles = parentWidget()->findChildren<TableSelectTile *>(Qt::FindDirectChildrenOnly);
        const qsizetype at = tiles.indexOf(this) + (e->key() == Qt::Key_Down ? 1 : -1);
        // At the ends the index falls outside the list, for example Down on the last tile gives
        // tiles.size(), so focus stays where it is while the key is still accepted.
        if (at >= 0 && at < tiles.size()) tiles[at]->setFocus(e->key() == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        e->accept();
        return;
    }
    KeyButton::keyPressEvent(e);
}

void TableSelectTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Outside an animation the tint is fully on or fully off, following the hover state.
    const qreal t = m_tint.state() == QAbstractAnimation::Running ? m_tint.currentValue().toReal() : (m_hovered ? 1 : 0);
    const QColor green = tone::color(tone::green);
    QColor fill = green;
    // At t = 0.5 the fill is green at alpha 0.095 and the edge green at 0.55; at t = 1 they are
    // 0.15 and 0.8.
    fill.setAlphaF(0.04 + 0.11 * t);
    // When not hovered at all, a plain faint white fill replaces the green one.
    if (t == 0) fill = tone::color(tone::white10);
    QColor edge = t > 0 ? green : tone::color(tone::white25);
    if (t > 0) edge.setAlphaF(0.3 + 0.5 * t);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the 1-pixel outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    AppIcon::paint(p, QRectF(12, 12, 20, 20), QStringLiteral("local_bar"), green, 20);
    p.setPen(tone::color(tone::white));
    p.setFont(interFont(14, 500));
    // The text starts at 42, past the left icon (12 to 32), and ends 38 before the right edge,
    // clear of the arrow icon (width-30 to width-16).
    p.drawText(QRect(42, 0, width() - 80, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    AppIcon::paint(p, QRectF(width() - 30, 15, 14, 14), QStringLiteral("arrow_forward_ios"), tone::color(tone::white128), 14);
    paintFocusRing(p, 10);
}

ModalRoute *SelectTableDialog::show(QWidget *context, const QList<qint64> &tableIds, const QString &title,
                                    const QString &subtitle, std::function<void(qint64)> onSelect)
{
    auto *panel = new DialogFrame(choiceLook());
    panel->setObjectName(QStringLiteral("selectTableDialog"));
    QVBoxLayout *col = panel->body();
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("table_restaurant"), 22, tone::color(tone::green), panel->devicePixelRatioF()));
    head->addWidget(icon);
    head->addSpacing(8);
    head->addWidget(makeLabel(title, {interFont(17, 700), tone::color(tone::white)}), 1);
    col->addLayout(head);
    col->addWidget(makeLabel(subtitle, {interFont(12, 400), tone::color(tone::white128)}));
    col->addSpacing(6);
    // The guard turns null when the panel is destroyed, so a late click does nothing.
    QPointer<DialogFrame> guard(panel);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("selectTableList"));
    auto *tiles = bareColumn(list, 8);
    // An empty id list gives a panel with only the Cancel button.
    for (qint64 id : tableIds) {
        auto *tile = new TableSelectTile(nameOf(id), list);
        tile->setProperty("tableId", id);
        // The panel is the connection context, so these connections end with the panel.
        QObject::connect(tile, &QAbstractButton::clicked, panel, [guard, id, onSelect] {
            if (!guard) return;
            // The choice is closed before onSelect runs, so the action starts after the panel has
            // been dismissed.
            ModalHost::close(guard);
            if (onSelect) onSelect(id);
        });
        tiles->addWidget(tile);
    }
    col->addWidget(new cards::DarkScroll(list), 1);
    col->addSpacing(6);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("selectTableCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFont(interFont(14, 600));
    cancel->setMinimumHeight(42);
    cancel->setAutoDefault(true); // Enter presses it while it has the focus
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 10px; }"
                                         "QPushButton:focus { border: 2px solid %4; }")
                              .arg(tone::color(tone::white180).name(QColor::HexArgb),
                                   tone::color(tone::white15).name(QColor::HexArgb),
                                   tone::color(tone::white30).name(QColor::HexArgb), FocusRing::colour(context).name()));
    QObject::connect(cancel, &QAbstractButton::clicked, panel, [guard] {
        if (guard) ModalHost::close(guard);
    });
    col->addWidget(cancel);
    return ModalHost::show(context, panel);
}

} // namespace dk
