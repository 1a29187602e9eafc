/*
 * Provides the row machinery shared by the member lists. `MemberRowDelegate` gives every row the
 * subclass's `rowHeight()`. It turns left-button releases on the three action tiles into the
 * `MemberActions` callbacks and shows a tooltip per tile; subclasses supply the tile geometry and
 * the painting. `MembersListCard` stacks a heading, an optional column header, a two-page body
 * (the list view on page 0, the empty box on page 1) and a count footer. It calls `refresh()` on
 * model resets, inserts and removals to keep the footer and the visible page in step with the row
 * count. `paintAvatar` and `paintBadge` are painting helpers shared with the row delegates.
 */
#include "screens/dashboard/tabs/members_tab/members_list_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/members_tab/members_list_model.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/column_scheme.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace dk::members {

MemberRowDelegate::MemberRowDelegate(MemberActions actions, QObject *parent)
    : QStyledItemDelegate(parent), m_actions(std::move(actions))
{
}

QSize MemberRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every row is the subclass's fixed `rowHeight()` tall and as wide as the view offers; the
    // index plays no part.
    return {option.rect.width(), rowHeight()};
}

const MemberModel *MemberRowDelegate::memberOf(const QModelIndex &index)
{
    // With any model other than `MembersListModel` the cast fails, so the delegate finds no member
    // and ignores clicks on that row.
    const auto *model = qobject_cast<const MembersListModel *>(index.model());
    return model ? model->memberAt(index.row()) : nullptr;
}

bool MemberRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Only the release is handled; presses and other events return false and go on to the view's
    // default handling.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const MemberModel *m = memberOf(index);
    if (!m) return false;
    // `m` points into the model's list, so a callback that calls `setMembers` could leave it
    // dangling; the copy keeps `member` valid for the call.
    const MemberModel member = *m; // the action may change the model
    const QPoint at = mouse->position().toPoint();
    // The tiles are tested in the order Ledger, Edit, Delete; a release outside all three returns
    // false.
    if (actionTile(option.rect, RowAction::Ledger).contains(at)) {
        if (m_actions.onLedger) m_actions.onLedger(member);
        return true;
    }
    if (actionTile(option.rect, RowAction::Edit).contains(at)) {
        if (m_actions.onEdit) m_actions.onEdit(member);
        return true;
    }
    if (actionTile(option.rect, RowAction::Delete).contains(at)) {
        if (m_actions.onDelete) m_actions.onDelete(member);
        return true;
    }
    return false;
}

QString MemberRowDelegate::actionTip(RowAction action)
{
    switch (action) {
    case RowAction::Ledger: return QStringLiteral("Open khata ledger");
    case RowAction::Edit: return QStringLiteral("Edit member");
    case RowAction::Delete: return QStringLiteral("Delete member");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

bool MemberRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Only a tooltip over an action tile is handled here; every other help event goes to the base
    // delegate, which shows the model's `ToolTipRole` text.
    if (event->type() == QEvent::ToolTip) {
        for (const RowAction action : {RowAction::Ledger, RowAction::Edit, RowAction::Delete}) {
            const QRect tile = actionTile(option.rect, action);
            if (tile.contains(event->pos())) {
                // Passing the tile as the rectangle makes Qt hide the tooltip once the cursor
                // leaves that tile.
                QToolTip::showText(event->globalPos(), actionTip(action), view->viewport(), tile);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

namespace {

// The list view of the card: no frame, no selection, rows of one height.
QListView *makeView(QWidget *parent)
{
    auto *v = new QListView(parent);
    v->setFrameShape(QFrame::NoFrame);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setUniformItemSizes(true);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setFocusPolicy(Qt::NoFocus);
    // The viewport, the view and the style sheet are all made transparent so the card's own
    // rounded background shows behind the rows.
    v->viewport()->setAutoFillBackground(false);
    v->setAutoFillBackground(false);
    v->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return v;
}

} // namespace

MembersListCard::MembersListCard(MembersListModel *model, MemberRowDelegate *delegate, QWidget *columnHeader,
                                 QWidget *parent)
    : QWidget(parent), m_model(model), m_delegate(delegate)
{
    // The 1-pixel margin keeps the child widgets inside the border that `paintEvent` draws around
    // the card.
    auto *col = paddedColumn(this, {1, 1, 1, 1}, 0);

    auto *heading = new QWidget(this);
    auto *hl = paddedRow(heading, {20, 16, 20, 14}, 8);
    auto *icon = new IconView(QStringLiteral("group"), 18, tone::color(tone::green), heading);
    hl->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("All Members"), heading);
    title->setObjectName(QStringLiteral("listHeading"));
    title->setTextFormat(Qt::PlainText);
    hl->addWidget(title, 1);
    watchTheme(title, [title] {
        applyTextStyle(title, {interFont(15, 700), AppColorSchemeX::colors(title).textPrimary});
    });
    col->addWidget(heading);
    if (columnHeader) col->addWidget(columnHeader);

    m_body = new QStackedWidget(this);
    m_view = makeView(m_body);
    m_view->setModel(model);
    // The delegate is reparented to the view, so it is deleted with the view whatever parent its
    // creator gave it.
    delegate->setParent(m_view);
    m_view->setItemDelegate(delegate);
    // The view is added first and so becomes page 0; the empty page becomes page 1. `refresh()`
    // and `showsEmptyState()` depend on that order.
    m_body->addWidget(m_view);
    auto *emptyPage = new QWidget(m_body);
    auto *el = new QVBoxLayout(emptyPage);
    el->setContentsMargins(20, 16, 20, 16);
    m_empty = membersEmptyState(emptyPage);
    el->addWidget(m_empty);
    el->addStretch(1);
    m_body->addWidget(emptyPage);
    col->addWidget(m_body, 1);
    // Only a `ColumnHeadings` header is tied to the view; any other header widget is just shown
    // above the rows.
    if (auto *headings = qobject_cast<ColumnHeadings *>(columnHeader)) headings->follow(m_view);

    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("listFooter"));
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setContentsMargins(20, 12, 20, 14);
    watchTheme(m_footer, [this] {
        applyTextStyle(m_footer, {interFont(12), AppColorSchemeX::colors(m_footer).textSecondary});
    });
    col->addWidget(m_footer);

    // `dataChanged` is not connected because it never changes the row count, which is all
    // `refresh()` reads.
    connect(model, &QAbstractItemModel::modelReset, this, &MembersListCard::refresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, &MembersListCard::refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MembersListCard::refresh);
    // Sets the footer and the page for the rows the model already holds.
    refresh();
}

bool MembersListCard::showsEmptyState() const
{
    // Page 1 is the empty box added in the constructor.
    return m_body->currentIndex() == 1;
}

void MembersListCard::refresh()
{
    const int count = m_model->rowCount();
    m_footer->setText(footerText(count));
    // For example, 0 rows shows page 1 (the empty box) and 5 rows shows page 0 (the list); the
    // footer text is set in both cases.
    m_body->setCurrentIndex(count == 0 ? 1 : 0);
}

QRect MembersListCard::actionTile(int row, RowAction action) const
{
    const QRect r = m_view->visualRect(m_model->index(row));
    // An out-of-range row gives an invalid index and so an invalid rectangle, and then an empty
    // `QRect` is returned instead of asking the delegate.
    return r.isValid() ? m_delegate->actionTile(r, action) : QRect();
}

void MembersListCard::paintEvent(QPaintEvent *)
{
    const AppColorScheme &c = AppColorSchemeX::colors(this);
    paintRoundedCard(this, c.card, c.border, 14);
}

void paintAvatar(QPainter &p, const QRect &tile, const QWidget *context)
{
    const AppColorScheme &c = AppColorSchemeX::colors(context);
    // A background lightness under 128 counts as a dark scheme, which switches the avatar fill to
    // the input fill colour.
    const bool dark = c.background.lightness() < 128;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? c.inputFill : tone::color(tone::softFill));
    p.drawRoundedRect(QRectF(tile), 10, 10);
    AppIcon::paint(p, QRectF(tile), QStringLiteral("person"), tone::color(tone::muted), 20);
    p.restore();
}

void paintBadge(QPainter &p, const QRect &area, const MemberModel &m, Qt::Alignment align)
{
    // The font is built once, on the first call, and reused afterwards.
    static const QFont font = interFont(10, 700, 0.3);
    const QString text = balanceBadge(m);
    ChipLook look;
    look.fill = statusBg(m);
    look.text = statusColor(m);
    look.radius = 12;
    look.padH = 10;
    look.height = 24;
    look.font = font;
    const QSize size = chipSize(text, look);
    const int top = area.top() + (area.height() - size.height()) / 2;
    // The chip is centred vertically. With right alignment it ends on the area's last pixel: for
    // `area.right()` 199 and a chip 80 wide, `left` is 120.
    const int left = (align & Qt::AlignRight) ? area.right() + 1 - size.width() : area.left();
    paintChip(p, QRect(QPoint(left, top), size), text, look);
}

} // namespace dk::members
