/*
 * Builds the Game History tab. A HistoryModel exposes the filtered row indices of a HistoryIndex,
 * and the desktop layout paints them as table rows while the narrow layout paints them as cards.
 * Both sit inside a HistoryLayout that a ResponsiveSwitch rebuilds when the layout class flips.
 * GameHistoryTab owns the index, the model and the filter state (search text, chosen table and
 * period). Provider change signals are folded into refreshNow, which re-indexes only what changed,
 * refilters, and has the live layout present the result. The row actions open a ticket details
 * dialog or a delete confirmation, and deleteRows removes the chosen games one at a time through
 * the game provider.
 */
#include "screens/dashboard/tabs/game_history_tab.h"

#include "app/app_providers.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "screens/dashboard/tabs/tab_parts.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/spinner.h"

#include <QFrame>
#include <QLabel>
#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace dk {

namespace game_history {

using namespace tab_parts;

namespace {

const QColor kHover = rgb(kGreyTile);
// Relative widths of the first seven columns, 15 units in all; the action column is fixed instead.
const int kShares[] = {3, 1, 3, 2, 2, 2, 2};
const int kActionWidth = 70;
const int kRowHeight = 64;
const int kCardHeight = 142;
const int kCardGap = 12;

// The x ranges of the eight columns inside `width` (the action column fixed at 70).
QList<QPair<int, int>> columnSpans(int width, int padding = 16)
{
    // Example: width 1000 gives inner 1000 - 32 - 70 = 898. The first column ends at 16 + 898*3/15
    // = 195 and the last share ends at 914, leaving the action column 914 to 984 and 16 of
    // padding. Ends are computed from the running total of shares, so integer rounding never
    // accumulates. max keeps very narrow widths from going negative.
    const int inner = std::max(0, width - 2 * padding - kActionWidth);
    QList<QPair<int, int>> spans;
    int x = padding;
    int units = 0;
    for (int s : kShares) units += s;
    int used = 0;
    for (int s : kShares) {
        used += s;
        const int end = padding + inner * used / units;
        spans.append({x, end - x});
        x = end;
    }
    spans.append({x, kActionWidth});
    return spans;
}

// The chip is the text's width plus 16 and its height plus 6. `at` is the top-left corner, unless
// AlignVCenter is given, in which case the chip is centred vertically on at.y. No other alignment
// flag has an effect.
void drawChip(QPainter &p, const QPointF &at, const QString &text, const QColor &fg, const QColor &bg,
              const QFont &font, qreal radius = 6, Qt::Alignment align = Qt::AlignLeft)
{
    const QFontMetricsF fm(font);
    const QSizeF size(fm.horizontalAdvance(text) + 16, fm.height() + 6);
    QPointF origin = at;
    if (align & Qt::AlignVCenter) origin.ry() -= size.height() / 2;
    const QRectF r(origin, size);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(fg);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, text);
}

// A pale green disc with the check icon inset by 5 on each side.
void drawCheck(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(kGreenBg));
    p.drawEllipse(r);
    AppIcon::paint(p, r.adjusted(5, 5, -5, -5), QStringLiteral("check_circle"), kAccent);
}

// Text wider than the rectangle is cut with a trailing ellipsis.
void drawElided(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, int(r.width())));
}

// The row's table chip, table name and type, status and sync state.
struct RowLook
{
    GameModel first;
    // Points into the index's text cache, so a RowLook must not be kept past the next setGames or
    // setTables.
    const RowTexts *texts;
    QString status;
};

// Combines the row's first game, its cached texts and the status the index reports for the row.
RowLook lookOf(const HistoryIndex &index, int row)
{
    const Row &r = index.row(row);
    RowLook look{index.games()[r.first], &index.texts(row), index.rowStatus(row)};
    return look;
}

} // namespace

// --- the model ---

HistoryModel::HistoryModel(const HistoryIndex &index, QObject *parent) : QAbstractTableModel(parent), m_index(index) {}

// A full reset, because the set and order of rows can change completely with each filter.
void HistoryModel::setRows(std::vector<int> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Repaints every cell without resetting the model, so rows and scroll position stay when only
// table names changed. An empty model emits nothing.
void HistoryModel::relabel()
{
    if (!m_rows.empty()) emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

// A flat table: only the invalid root has children.
int HistoryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int HistoryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QStringList HistoryModel::columnTitles()
{
    return {QStringLiteral("TABLE / TYPE"), QStringLiteral("MODE"),   QStringLiteral("DURATION"),
            QStringLiteral("SESSION TOTAL"), QStringLiteral("DATE"),  QStringLiteral("STATUS"),
            QStringLiteral("SYNC"),          QStringLiteral("ACTION")};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles exist; every other request yields an empty QVariant.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return columnTitles().at(section);
    return {};
}

QVariant HistoryModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || idx.row() >= int(m_rows.size())) return {};
    // Turns the view row into a HistoryIndex row index.
    const int row = m_rows[size_t(idx.row())];
    // kRowRole hands out that index row, for code that must reach the index's own records.
    if (role == kRowRole) return row;
    if (role != Qt::DisplayRole) return {};
    const RowLook look = lookOf(m_index, row);
    switch (idx.column()) {
    case TableType: return look.texts->tableName;
    case Mode: return look.first.playerMode;
    // Example: a time span "9:00 PM - 10:30 PM" and duration "1h 30m" give "9:00 PM - 10:30 PM (
    // 1h 30m )".
    case Duration: return look.texts->timeSpan + QStringLiteral(" ( ") + look.texts->duration + QStringLiteral(" )");
    case SessionTotal: return look.texts->total;
    case Date: return look.texts->date;
    // Any status other than exactly "paid" shows as UNPAID.
    case Status: return look.status == QLatin1String("paid") ? QStringLiteral("PAID") : QStringLiteral("UNPAID");
    // A game counts as synced once it has a server id.
    case Sync: return look.first.serverId ? QStringLiteral("Synced") : QStringLiteral("Pending");
    default: return QString();
    }
}

// --- the desktop rows ---

class DesktopRowDelegate : public QStyledItemDelegate
{
public:
    // Holds the model by reference, so the model must outlive the delegate. The view sets hoverRow
    // and hoverLevel from outside.
    DesktopRowDelegate(const HistoryModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}
    int hoverRow = -1;
    qreal hoverLevel = 0;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        p->fillRect(r, Qt::white);
        // hoverLevel rises from 0 to 1 during the fade, so the tint grows in over it.
        if (index.row() == hoverRow && hoverLevel > 0) {
            QColor c = kHover;
            c.setAlphaF(hoverLevel);
            p->fillRect(r, c);
        }
        // Each cell draws its own one-pixel bottom rule, which together form the row divider.
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kBorder);
        const int row = m_model.rows()[size_t(index.row())];
        const RowLook look = lookOf(m_model.historyIndex(), row);
        // Column 0 is inset 16 on the left and column 7 16 on the right, matching the padding
        // layoutColumns adds to those columns. Other columns keep an 8 gap on the right.
        const QRectF cell = QRectF(r).adjusted(index.column() == 0 ? 16 : 0, 0, index.column() == 7 ? -16 : -8, 0);
        const qreal cy = cell.center().y();
        switch (index.column()) {
        case HistoryModel::TableType: {
            drawCheck(*p, QRectF(cell.left(), cy - 13, 26, 26));
            const QRectF text(cell.left() + 36, cell.top(), cell.width() - 36, cell.height());
            // With a ticket chip the block is three lines and starts 24 above the centre; without
            // one it is two lines starting 16 above.
            qreal y = cy - (look.first.ticketId ? 24 : 16);
            if (look.first.ticketId) {
                drawChip(*p, QPointF(text.left(), y), QStringLiteral("T#%1").arg(*look.first.ticketId), kBlue,
                         QColor::fromRgba(0xFFEFF6FF), interFont(9, 700), 4);
                y += 17;
            }
            drawElided(*p, QRectF(text.left(), y, text.width(), 17), look.texts->tableName, interFont(13, 600), kText);
            drawElided(*p, QRectF(text.left(), y + 17, text.width(), 15), look.first.gameType, interFont(11, 400), kMuted);
            break;
        }
        case HistoryModel::Mode:
            drawChip(*p, QPointF(cell.left(), cy), look.first.playerMode, kMuted, kGreyTile, interFont(11, 500), 6,
                     Qt::AlignVCenter);
            break;
        case HistoryModel::Duration:
            drawElided(*p, QRectF(cell.left(), cy - 17, cell.width(), 17), look.texts->timeSpan, interFont(12, 500), kText);
            drawElided(*p, QRectF(cell.left(), cy + 1, cell.width(), 16),
                       QStringLiteral("( ") + look.texts->duration + QStringLiteral(" )"), interFont(11, 400), kMuted);
            break;
        case HistoryModel::SessionTotal:
            drawElided(*p, cell, look.texts->total, interFont(13, 700), kAccent);
            break;
        case HistoryModel::Date:
            drawElided(*p, cell, look.texts->date, interFont(12, 400), kText);
            break;
        case HistoryModel::Status:
            if (look.status == QLatin1String("paid"))
                drawChip(*p, QPointF(cell.left(), cy), QStringLiteral("PAID"), kAccent, kGreenBg, interFont(10, 700), 6,
                         Qt::AlignVCenter);
            else
                drawChip(*p, QPointF(cell.left(), cy), QStringLiteral("UNPAID"), kAmber, kAmberBg, interFont(10, 700), 6,
                         Qt::AlignVCenter);
            break;
        case HistoryModel::Sync: {
            const bool synced = look.first.serverId.has_value();
            const QColor c = synced ? kAccent : kAmber;
            p->setPen(Qt::NoPen);
            p->setBrush(c);
            p->drawEllipse(QPointF(cell.left() + 4, cy), 3.5, 3.5);
            drawElided(*p, QRectF(cell.left() + 14, cell.top(), cell.width() - 14, cell.height()),
                       synced ? QStringLiteral("Synced") : QStringLiteral("Pending"), interFont(12, 500), c);
            break;
        }
        case HistoryModel::Action:
            // Index 0 draws the eye and index 1 the bin, in the same rectangles mouseReleaseEvent
            // hit-tests.
            for (int which = 0; which < 2; ++which) {
                const QRect a = actionRect(r, which);
                p->setPen(Qt::NoPen);
                p->setBrush(which == 0 ? QColor::fromRgba(0xFFEFF6FF) : QColor::fromRgba(0xFFFEF2F2));
                p->drawRoundedRect(QRectF(a), 6, 6);
                AppIcon::paint(*p, QRectF(a), which == 0 ? QStringLiteral("visibility") : QStringLiteral("delete_outline"),
                               which == 0 ? kBlue : kRed, 16);
            }
            break;
        default: break;
        }
        p->restore();
    }

    // The eye (0) and the waste bin (1) inside the action cell `cell`.
    static QRect actionRect(const QRect &cell, int which)
    {
        const int side = 28;
        // Example: a cell from x 900 with its centre at y 32 puts the eye at 902 to 930 and the
        // bin at 936 to 964, both from y 19.
        const int y = cell.center().y() - side / 2 + 1;
        return QRect(cell.left() + 2 + which * (side + 6), y, side, side);
    }

private:
    const HistoryModel &m_model;
};

// The table of the desktop layout: painted rows, hover tint, the two row actions.
class HistoryTableView : public QTableView
{
public:
    HistoryTableView(HistoryModel *model, QWidget *parent = nullptr) : QTableView(parent)
    {
        setObjectName(QStringLiteral("HistoryTable"));
        setModel(model);
        m_delegate = new DesktopRowDelegate(*model, this);
        setItemDelegate(m_delegate);
        // Both headers are hidden; the HeaderLine above the table paints the column titles
        // instead.
        horizontalHeader()->hide();
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(kRowHeight);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setShowGrid(false);
        setFrameShape(QFrame::NoFrame);
        // No selection, editing or focus. Clicks matter only in the action cell, which
        // mouseReleaseEvent handles.
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setMouseTracking(true);
        // Tracking on the viewport is needed for move events to arrive with no button held, which
        // is what drives the hover.
        viewport()->setMouseTracking(true);
        viewport()->setAutoFillBackground(true);
        fillBackground(viewport(), Qt::white);
        // A 120 ms ramp from 0 to 1 feeds hoverLevel and repaints the viewport on every step.
        m_fade.setDuration(120);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_delegate->hoverLevel = v.toReal();
            viewport()->update();
        });
    }
    // Receives the view row and 0 for the eye or 1 for the bin.
    std::function<void(int, int)> onAction; // shown row, which

    QRect actionRect(int shownRow, int which) const
    {
        const QRect cell = visualRect(model()->index(shownRow, HistoryModel::Action));
        return DesktopRowDelegate::actionRect(cell, which);
    }
    int hoverRow() const { return m_delegate->hoverRow; }

protected:
    // Column widths depend on the viewport width, so they are recomputed on every resize and again
    // when the view is shown.
    void resizeEvent(QResizeEvent *e) override
    {
        QTableView::resizeEvent(e);
        layoutColumns();
    }
    void showEvent(QShowEvent *e) override
    {
        QTableView::showEvent(e);
        layoutColumns();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Over empty space indexAt gives an invalid index with row -1, which clears the hover.
        setHover(indexAt(e->position().toPoint()).row());
        QTableView::mouseMoveEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        setHover(-1);
        QTableView::leaveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QModelIndex i = indexAt(e->position().toPoint());
        // Only a left-button release inside the action column and inside one of the two button
        // rectangles triggers an action.
        if (e->button() == Qt::LeftButton && i.isValid() && i.column() == HistoryModel::Action && onAction)
            for (int which = 0; which < 2; ++which)
                if (actionRect(i.row(), which).contains(e->position().toPoint())) {
                    const int row = i.row();
                    // Queued so the handler, which may open a modal or reset the model, runs after
                    // the view has finished handling the release.
                    QMetaObject::invokeMethod(this, [this, row, which] { onAction(row, which); }, Qt::QueuedConnection);
                    break;
                }
        QTableView::mouseReleaseEvent(e);
    }

private:
    void setHover(int row)
    {
        // Moving within the same row keeps the running fade. A new row restarts it from 0, and -1
        // just clears the tint.
        if (row == m_delegate->hoverRow) return;
        m_delegate->hoverRow = row;
        m_delegate->hoverLevel = 0;
        m_fade.stop();
        if (row >= 0) m_fade.start();
        viewport()->update();
    }
    void layoutColumns()
    {
        // The outer columns carry the row's side padding; the others follow the titles' spans.
        const auto spans = columnSpans(viewport()->width());
        // Column 0 spans from 0 to the end of its span, taking in the left padding; column 7 gets
        // 16 more for the right padding. With width 1000, column 0 is 195 and column 1 is 60.
        for (int c = 0; c < spans.size(); ++c)
            setColumnWidth(c, c == 0 ? spans[0].first + spans[0].second : spans[c].second + (c == 7 ? 16 : 0));
    }

    DesktopRowDelegate *m_delegate;
    QVariantAnimation m_fade;
};

// --- the narrow cards ---

class MobileCardDelegate : public QStyledItemDelegate
{
public:
    // Holds the model by reference, as the desktop delegate does.
    MobileCardDelegate(const HistoryModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every card has the same height plus the gap below it, which lets the list use uniform
        // item sizes.
        return QSize(200, kCardHeight + kCardGap);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The bottom gap is cut off the item rectangle, and the half-pixel insets keep the
        // one-pixel border sharp.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kCardGap - 0.5);
        p->setPen(QPen(rgb(kBorder), 1));
        p->setBrush(Qt::white);
        p->drawRoundedRect(card, 12, 12);
        const int row = m_model.rows()[size_t(index.row())];
        const RowLook look = lookOf(m_model.historyIndex(), row);
        const QRectF in = card.adjusted(14, 12, -14, -12);

        drawCheck(*p, QRectF(in.left(), in.top() + 4, 28, 28));
        const QFont amountFont = interFont(18, 700);
        // The amount is measured first, so the name column gets only what the amount leaves.
        const qreal amountWidth = QFontMetricsF(amountFont).horizontalAdvance(look.texts->total) + 4;
        p->setFont(amountFont);
        p->setPen(kAccent);
        p->drawText(QRectF(in.right() - amountWidth, in.top(), amountWidth, 36), Qt::AlignRight | Qt::AlignVCenter,
                    look.texts->total);
        const qreal textLeft = in.left() + 38;
        const qreal textWidth = in.right() - amountWidth - 8 - textLeft;
        const QFont nameFont = interFont(14, 600);
        const bool local = !look.first.serverId.has_value();
        // 48 pixels are set aside for the LOCAL badge on games without a server id.
        const qreal badgeWidth = local ? 48 : 0;
        // The name is cut short enough for the badge to fit after it; the badge is then placed at
        // the measured width of the cut name.
        const QString name = QFontMetrics(nameFont).elidedText(look.texts->tableName, Qt::ElideRight,
                                                               int(std::max<qreal>(0, textWidth - badgeWidth)));
        drawElided(*p, QRectF(textLeft, in.top(), textWidth, 20), name, nameFont, kText);
        if (local)
            drawChip(*p, QPointF(textLeft + QFontMetricsF(nameFont).horizontalAdvance(name) + 8, in.top() + 2),
                     QStringLiteral("LOCAL"), kAmber, kAmberBg, interFont(9, 700), 4);
        drawElided(*p, QRectF(textLeft, in.top() + 20, textWidth, 16), look.first.gameType, interFont(12, 400), kMuted);

        // A rule 46 below the top separates the name block from the mode and time line.
        const qreal divider = in.top() + 46;
        p->fillRect(QRectF(in.left(), divider, in.width(), 1), kBorder);
        const QFont chipFont = interFont(11, 500);
        drawChip(*p, QPointF(in.left(), divider + 10), look.first.playerMode, kMuted, kGreyTile, chipFont);
        // The chip width is measured the same way drawChip sizes it (text plus 16), so the time
        // span starts 10 past the chip.
        const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(look.first.playerMode) + 16;
        drawElided(*p, QRectF(in.left() + chipWidth + 10, divider + 10, in.width() - chipWidth - 10, 20),
                   look.texts->timeSpan, interFont(12, 500), kText);
        const qreal line = divider + 42;
        AppIcon::paint(*p, QRectF(in.left(), line, 16, 16), QStringLiteral("calendar_today"), kMutedLight, 14);
        drawElided(*p, QRectF(in.left() + 22, line - 2, in.width() / 2 - 24, 20), look.texts->date, interFont(12, 400),
                   kMuted);
        AppIcon::paint(*p, QRectF(in.left() + in.width() / 2, line, 16, 16), QStringLiteral("timer"), kMutedLight, 14);
        drawElided(*p, QRectF(in.left() + in.width() / 2 + 22, line - 2, in.width() / 2 - 22, 20), look.texts->duration,
                   interFont(12, 400), kMuted);
        p->restore();
    }

private:
    const HistoryModel &m_model;
};

// The tab's own drop-down: a white box 40 high with a plain list of texts.
class AppDropdown : public QComboBox
{
public:
    AppDropdown(std::function<void(const QString &)> onChosen)
    {
        setFixedHeight(40);
        setFont(interFont(13, 500));
        setStyleSheet(QStringLiteral("QComboBox{background:#FFFFFF;color:#1E293B;border:1px solid #E2E8F0;"
                                     "border-radius:8px;padding:0 10px;}"
                                     "QComboBox::drop-down{border:none;width:24px;}"
                                     "QComboBox QAbstractItemView{background:#FFFFFF;color:#1E293B;"
                                     "selection-background-color:#ECFDF5;selection-color:#1E293B;}"));
        // activated fires only on a user's choice. Changes made in code through setItems are also
        // silenced by a signal blocker.
        connect(this, &QComboBox::activated, this, [this, onChosen](int i) {
            if (i >= 0 && i < count()) onChosen(itemText(i));
        });
    }
    // Shows the items with `value` chosen (the first item when it is not among them).
    void setItems(const QStringList &items, const QString &value)
    {
        // Blocks signals while items and index are set, so filling the box never reports a choice.
        QSignalBlocker block(this);
        // The items are replaced only when the list differs, so an unchanged list keeps the popup
        // as it is.
        if (m_items != items) {
            clear();
            addItems(items);
            m_items = items;
        }
        // A value not among the items falls back to index 0.
        const int i = int(items.indexOf(value));
        setCurrentIndex(i >= 0 ? i : 0);
    }

private:
    QStringList m_items;
};

// --- the two layouts ---

class HistoryLayout : public QWidget
{
public:
    // Built afresh on each layout flip. It reads the tab's filter state and model directly and
    // calls back into the tab for every user action.
    HistoryLayout(GameHistoryTab *tab, bool desktop) : m_tab(tab), m_desktop(desktop)
    {
        setObjectName(desktop ? QStringLiteral("HistoryDesktop") : QStringLiteral("HistoryMobile"));
        fillBackground(this, kPageBg);
        auto *l = new QVBoxLayout(this);
        const int margin = desktop ? 24 : 16;
        // The mobile layout has no bottom margin, so the cards run to the bottom edge.
        l->setContentsMargins(margin, margin, margin, desktop ? margin : 0);
        l->setSpacing(16);
        l->addWidget(buildHeader());
        m_banner = new QFrame;
        m_banner->setObjectName(QStringLiteral("errorBanner"));
        m_banner->setStyleSheet(
            QStringLiteral("QFrame#errorBanner{background:#FEF2F2;border:1px solid #FECACA;border-radius:10px;}"));
        auto *bl = new QHBoxLayout(m_banner);
        bl->setContentsMargins(12, 8, 8, 8);
        bl->setSpacing(10);
        bl->addWidget(tab_parts::icon(QStringLiteral("error"), 18, kRed));
        m_bannerText = tab_parts::text(QString(), 13, 500, kRed);
        m_bannerText->setWordWrap(true);
        bl->addWidget(m_bannerText, 1);
        m_bannerClose = new IconButton(QStringLiteral("close"), 16, kRed);
        m_bannerClose->setObjectName(QStringLiteral("clearError"));
        // The close button clears the provider's error. The banner hides again when present is
        // next called with no error.
        connect(m_bannerClose, &QAbstractButton::clicked, this, [] {
            if (AppProviders *p = AppProviders::current()) p->games().clearError();
        });
        bl->addWidget(m_bannerClose);
        m_banner->hide();
        l->addWidget(m_banner);

        // Page 0 of the body is the progress ring and page 1 the rows, the order present selects
        // by.
        m_body = new QStackedWidget;
        m_ring = new QWidget;
        auto *rl = new QVBoxLayout(m_ring);
        auto *spinner = new Spinner(32, 3, kAccent);
        spinner->setObjectName(QStringLiteral("progressRing"));
        rl->addStretch(1);
        rl->addWidget(spinner, 0, Qt::AlignHCenter);
        rl->addStretch(2);
        m_body->addWidget(m_ring);
        // Only the part for this layout is built; the other layout's widgets do not exist in this
        // instance.
        m_body->addWidget(desktop ? buildDesktopTable() : buildMobileList());
        // Pulling the rows down past their top reloads the games, server pull included.
        m_pull = new PullToRefresh(&GameHistoryTab::reloadGames, m_body);
        l->addWidget(m_pull, 1);
    }

    void present(bool ring, const std::optional<QString> &error)
    {
        // Blocks the field's signals while its text is brought in line with the tab.
        QSignalBlocker block(m_search);
        // The text is rewritten only when it differs, which keeps the cursor where the user left
        // it.
        if (m_search->text() != m_tab->m_fieldText) m_search->setText(m_tab->m_fieldText);
        // The table options may have changed, for example after a rename, so the drop-down is
        // refilled on every present.
        m_tables->setItems(m_tab->m_options, m_tab->m_selectedTable);
        m_periods->setItems(periods(), m_tab->m_selectedPeriod);
        m_banner->setVisible(error.has_value());
        if (error) m_bannerText->setText(*error);
        m_body->setCurrentIndex(ring ? 0 : 1);
        showRows();
    }
    // Updates only the total chip and the rows-or-empty page, so refilter can call it without
    // touching the header.
    void showRows()
    {
        const bool empty = m_tab->m_model->rowCount() == 0;
        const QString total = money::whole(m_tab->m_total);
        // Desktop labels the chip "TOTAL: PKR", mobile just "PKR".
        m_totalChip->setText(m_desktop ? QStringLiteral("TOTAL: PKR ") + total : QStringLiteral("PKR ") + total);
        // Page 1 of m_rowsOrEmpty is the empty state.
        m_rowsOrEmpty->setCurrentIndex(empty ? 1 : 0);
    }

    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
    AppDropdown *m_tables = nullptr;
    AppDropdown *m_periods = nullptr;
    QAbstractItemView *m_view = nullptr;
    HistoryTableView *m_table = nullptr;
    PullToRefresh *m_pull = nullptr;

private:
    QWidget *buildHeader()
    {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("HistoryHeader"));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        auto *titles = new QWidget;
        auto *tl = new QVBoxLayout(titles);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(4);
        tl->addWidget(tab_parts::text(QStringLiteral("Session Histories"), m_desktop ? 24 : 18, 700, kText));
        auto *crumbs = hbox({tab_parts::text(QStringLiteral("Home"), 12, 400, kMuted),
                             tab_parts::icon(QStringLiteral("chevron_right"), 14, kMutedLight),
                             tab_parts::text(QStringLiteral("Game Logs"), 12, 500, kAccent), nullptr},
                            4);
        tl->addWidget(crumbs);
        l->addWidget(titles);

        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("historySearch"));
        m_search->setPlaceholderText(m_desktop ? QStringLiteral("Search anything...") : QStringLiteral("Search sessions..."));
        m_search->setFixedHeight(40);
        m_search->setFont(interFont(13));
        m_search->setStyleSheet(QStringLiteral("QLineEdit{background:#FFFFFF;color:#1E293B;border:1px solid #E2E8F0;"
                                               "border-radius:8px;padding:0 8px;}"
                                               "QLineEdit:focus{border:1px solid #10B981;}"));
        m_search->addAction(AppIcon::icon(QStringLiteral("search"), 18, kMutedLight), QLineEdit::LeadingPosition);
        // A rebuilt layout starts with the text the tab already holds, so a layout flip does not
        // lose typing.
        m_search->setText(m_tab->m_fieldText);
        // textEdited fires only on user edits, so each keystroke refilters while the field's own
        // setText in present does not.
        connect(m_search, &QLineEdit::textEdited, m_tab, [tab = m_tab](const QString &t) { tab->setSearchText(t); });
        // Enter confirms the search, which trims the text.
        connect(m_search, &QLineEdit::returnPressed, m_tab, [tab = m_tab] { tab->confirmSearch(); });
        m_tables = new AppDropdown([tab = m_tab](const QString &e) { tab->chooseTable(e); });
        m_tables->setObjectName(QStringLiteral("tableDropdown"));
        m_periods = new AppDropdown([tab = m_tab](const QString &e) { tab->choosePeriod(e); });
        m_periods->setObjectName(QStringLiteral("periodDropdown"));
        // Desktop puts the search, its button and both drop-downs on one row. Mobile puts the
        // search on its own line, with the two drop-downs sharing the next row equally.
        if (m_desktop) {
            m_search->setFixedWidth(280);
            m_searchButton = new QPushButton(AppIcon::icon(QStringLiteral("search"), 16, Qt::white), QStringLiteral("SEARCH"));
            m_searchButton->setObjectName(QStringLiteral("searchButton"));
            m_searchButton->setCursor(Qt::PointingHandCursor);
            m_searchButton->setFixedHeight(40);
            m_searchButton->setFont(interFont(12, 700, 0.5));
            m_searchButton->setStyleSheet(QStringLiteral("QPushButton{background:#10B981;color:#FFFFFF;border:none;"
                                                         "border-radius:8px;padding:0 16px;}"
                                                         "QPushButton:pressed{background:#0EA572;}"));
            connect(m_searchButton, &QPushButton::clicked, m_tab, [tab = m_tab] { tab->confirmSearch(); });
            m_tables->setFixedWidth(160);
            m_periods->setFixedWidth(140);
            l->addWidget(hbox({m_search, m_searchButton, nullptr, m_tables, m_periods}, 10));
        } else {
            l->addWidget(m_search);
            auto *row = new QWidget;
            auto *rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            rl->setSpacing(10);
            rl->addWidget(m_tables, 1);
            rl->addWidget(m_periods, 1);
            l->addWidget(row);
        }
        return w;
    }

    QWidget *emptyState()
    {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("noSessions"));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(16, 32, 16, 32);
        l->setSpacing(8);
        l->addWidget(tab_parts::icon(QStringLiteral("history"), 40, kMutedLight), 0, Qt::AlignHCenter);
        QLabel *t = tab_parts::text(QStringLiteral("No sessions found"), 14, 500, kMuted);
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
        return w;
    }

    // The title row of the session list in `holder`: the filter icon, the title, and the chip
    // with the total at the right end (returned).
    static QLabel *addListTitle(QWidget *holder, const QMargins &margins, const QString &title)
    {
        // The returned chip is kept by the caller as m_totalChip and filled by showRows.
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(margins);
        row->setSpacing(8);
        row->addWidget(tab_parts::icon(QStringLiteral("filter_list"), 18, kText));
        row->addWidget(tab_parts::text(title, 14, 600, kText));
        row->addStretch(1);
        QLabel *total = pill(QString(), kAccent, kGreenBg, 12, 700, 8);
        total->setObjectName(QStringLiteral("totalChip"));
        row->addWidget(total);
        return total;
    }

    QWidget *buildDesktopTable()
    {
        QFrame *c = card();
        c->setObjectName(QStringLiteral("dkCard"));
        auto *l = new QVBoxLayout(c);
        // One-pixel margins keep the card's border visible around the table.
        l->setContentsMargins(1, 1, 1, 1);
        l->setSpacing(0);
        auto *title = new QWidget;
        m_totalChip = addListTitle(title, {16, 14, 16, 14}, QStringLiteral("Filtered Game Sessions"));
        l->addWidget(title);
        l->addWidget(ruleLine());

        auto *heads = new HeaderLine;
        l->addWidget(heads);
        l->addWidget(ruleLine());

        // Page 0 holds the rows and page 1 the empty state, the order showRows relies on.
        m_rowsOrEmpty = new QStackedWidget;
        m_table = new HistoryTableView(m_tab->m_model);
        m_table->onAction = [tab = QPointer<GameHistoryTab>(m_tab)](int shown, int which) {
            // The model may have been reset between the click and this queued call, so both the
            // tab and the row number are checked.
            if (!tab || shown < 0 || shown >= tab->m_model->rowCount()) return;
            // The view row is mapped to an index row, and rowModel then gives the combined model
            // for a ticket row.
            const GameModel row = tab->m_index.rowModel(tab->m_model->rows()[size_t(shown)]);
            if (which == 0) tab->showDetails(row);
            else tab->confirmDelete(row);
        };
        m_view = m_table;
        m_rowsOrEmpty->addWidget(m_table);
        auto *empty = new QWidget;
        auto *el = new QVBoxLayout(empty);
        el->addWidget(emptyState());
        el->addStretch(1);
        m_rowsOrEmpty->addWidget(empty);
        l->addWidget(m_rowsOrEmpty, 1);
        return c;
    }

    QWidget *buildMobileList()
    {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        QFrame *head = card();
        m_totalChip = addListTitle(head, {14, 12, 14, 12}, QStringLiteral("Filtered Sessions"));
        l->addWidget(head);

        m_rowsOrEmpty = new QStackedWidget;
        auto *list = new QListView;
        list->setObjectName(QStringLiteral("HistoryCards"));
        list->setModel(m_tab->m_model);
        // The delegate is parented to the list and so goes with it.
        list->setItemDelegate(new MobileCardDelegate(*m_tab->m_model, list));
        // Safe to turn on because the card delegate's sizeHint is the same for every row.
        list->setUniformItemSizes(true);
        list->setFrameShape(QFrame::NoFrame);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fillBackground(list->viewport(), kPageBg);
        m_view = list;
        m_rowsOrEmpty->addWidget(list);
        auto *empty = new QWidget;
        auto *el = new QVBoxLayout(empty);
        el->setContentsMargins(0, 0, 0, 0);
        QFrame *emptyCard = card();
        auto *ecl = new QVBoxLayout(emptyCard);
        ecl->addWidget(emptyState());
        el->addWidget(emptyCard);
        el->addStretch(1);
        m_rowsOrEmpty->addWidget(empty);
        l->addWidget(m_rowsOrEmpty, 1);
        return w;
    }

    // The column titles, spread like the rows' columns.
    class HeaderLine : public QWidget
    {
    public:
        HeaderLine()
        {
            setFixedHeight(40);
            setObjectName(QStringLiteral("columnTitles"));
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.fillRect(rect(), rgb(kPageBg));
            // Uses the same columnSpans as the table, so each title sits over its column. Each
            // title leaves 8 pixels before the next column.
            const auto spans = columnSpans(width());
            const QStringList titles = HistoryModel::columnTitles();
            p.setFont(interFont(10, 700, 0.5));
            p.setPen(kMuted);
            for (int c = 0; c < spans.size(); ++c)
                p.drawText(QRect(spans[c].first, 0, spans[c].second - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
                           titles[c]);
        }
    };

    static QWidget *ruleLine()
    {
        auto *r = new QWidget;
        r->setFixedHeight(1);
        fillBackground(r, kBorder);
        return r;
    }

    GameHistoryTab *m_tab;
    bool m_desktop;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    IconButton *m_bannerClose = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_ring = nullptr;
    QLabel *m_totalChip = nullptr;
    QStackedWidget *m_rowsOrEmpty = nullptr;
};

// --- the dialogs ---

namespace {

// Fixed colours of the dark details dialog.
const QColor kDialog = QColor::fromRgba(0xFF1E293B);
const QColor kDialogCard = QColor::fromRgba(0xFF0F172A);
const QColor kDialogBorder = QColor::fromRgba(0xFF334155);
const QColor kDialogText = QColor::fromRgba(0xFFF1F5F9);

// A rounded card of one colour.
class Panel : public QFrame
{
public:
    Panel(const QColor &fill, const QColor &border, int radius, int maxWidth = 0)
        : m_fill(fill), m_border(border), m_radius(radius)
    {
        // A maxWidth of 0 leaves the width unlimited.
        if (maxWidth > 0) setMaximumWidth(maxWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An invalid border colour draws no outline.
        p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill, m_border;
    int m_radius;
};

// The dialog's time form: "9:05 PM"; "--" when missing; an unreadable text unchanged.
QString dialogTime(const std::optional<QString> &t)
{
    if (!t) return QStringLiteral("--");
    // Only a readable time is reformatted; unreadable text is shown as stored.
    const auto w = readWallTime(*t);
    return w ? fmtTime(t, w) : *t;
}

QWidget *labelled(const QString &label, const QString &value)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 12, 0);
    l->setSpacing(2);
    l->addWidget(tab_parts::text(label, 10, 500, kMutedLight));
    QLabel *v = tab_parts::text(value, 12, 600, kDialogText);
    // The value label is named after its field label, such as "value_Price", so each field can be
    // found by name.
    v->setObjectName(QStringLiteral("value_") + label);
    l->addWidget(v);
    return w;
}

// The chip's fill is a translucent version of its text colour.
QWidget *chipLabel(bool paid)
{
    return paid ? pill(QStringLiteral("PAID"), kAccent, QColor::fromRgba(0x3310B981), 10, 700)
                : pill(QStringLiteral("UNPAID"), kAmber, QColor::fromRgba(0x33F59E0B), 10, 700);
}

// A row of widgets that wraps onto further lines when the width is short.
class WrapRow : public QWidget
{
public:
    explicit WrapRow(QList<QWidget *> items) : m_items(std::move(items))
    {
        // Each item is reparented here and placed by hand in place, with no layout involved.
        for (QWidget *w : m_items) w->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures without moving anything, so the layout can ask for the height at any width.
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return QSize(400, place(400, false)); }
    QSize minimumSizeHint() const override { return QSize(100, place(100, false)); }

protected:
    // Places the items at the new width.
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // Example: at width 300 with three items 120 wide and 20 high, the first two sit at x 0 and
    // 128. The third would end at 376, so it wraps to y 28, and the result is 48.
    int place(int width, bool move) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            // The x > 0 test keeps an item wider than the row alone on its own line instead of
            // wrapping it endlessly.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + 8;
                line = 0;
            }
            if (move) w->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 8;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    QList<QWidget *> m_items;
};

} // namespace

// A scroll area as tall as its content at its present width, up to a limit; scrolls beyond.
class FitScroll : public QScrollArea
{
public:
    explicit FitScroll(int maxHeight) : m_max(maxHeight)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A fixed vertical policy with height-for-width, so the layout asks heightForWidth for the
        // height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const QWidget *content = widget();
        if (!content) return 0;
        // Takes the largest of the content's size hint, its minimum hint and its height for this
        // width.
        int h = std::max(content->sizeHint().height(), content->minimumSizeHint().height());
        if (content->hasHeightForWidth()) h = std::max(h, content->heightForWidth(w));
        // Frame included and capped at m_max. Example: content 450 tall with a limit of 300 gives
        // 300, and the rest scrolls.
        return std::min(m_max, h + 2 * frameWidth());
    }
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        const int w = content ? content->sizeHint().width() : 0;
        // Before the area has a width, the content's own width stands in.
        return {w, heightForWidth(width() > 0 ? width() : w)};
    }

private:
    int m_max;
};

class TicketDetailsDialog : public Panel
{
public:
    // Lists each game of the ticket as a card and totals their prices in the footer, counting a
    // missing price as 0.
    TicketDetailsDialog(const QList<GameModel> &games, const QHash<qint64, QString> &names)
        : Panel(kDialog, kDialogBorder, 16, 520)
    {
        setObjectName(QStringLiteral("TicketDetailsDialog"));
        setFixedWidth(520);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(20, 18, 20, 20);
        l->setSpacing(14);
        auto *close = new IconButton(QStringLiteral("close"), 20, kMutedLight);
        close->setObjectName(QStringLiteral("closeDetails"));
        // Closes the modal shown by ModalHost with this panel as its content.
        connect(close, &QAbstractButton::clicked, this, [this] { ModalHost::close(this); });
        l->addWidget(hbox({tab_parts::icon(QStringLiteral("receipt_long"), 20, kAccent),
                           tab_parts::text(QStringLiteral("Ticket Details"), 16, 700, kDialogText), nullptr, close},
                          10));

        auto *list = new QWidget;
        auto *ll = new QVBoxLayout(list);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(10);
        double sum = 0;
        for (const GameModel &g : games) {
            sum += g.totalPrice.value_or(0);
            ll->addWidget(gameCard(g, names));
        }
        ll->addStretch(1);
        // The list grows with its content up to 300 high and scrolls beyond that.
        auto *scroll = new FitScroll(300);
        scroll->setObjectName(QStringLiteral("detailsScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The list follows the viewport's width, which lets each card's WrapRow wrap at the dialog
        // width.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(list);
        // Both backgrounds are made transparent so the dark panel shows behind the cards.
        scroll->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"
                                             "QScrollBar:vertical{background:transparent;width:6px;margin:0;}"
                                             "QScrollBar::handle:vertical{background:#475569;border-radius:3px;}"
                                             "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                                             "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}"));
        l->addWidget(scroll);

        auto *foot = new Panel(QColor::fromRgba(0x1A10B981), kAccent, 10);
        auto *fl = new QHBoxLayout(foot);
        fl->setContentsMargins(16, 12, 16, 12);
        fl->addWidget(tab_parts::text(QStringLiteral("TOTAL"), 13, 700, kDialogText, nullptr, 0.5));
        fl->addStretch(1);
        QLabel *total = tab_parts::text(pkr(sum), 16, 700, kAccent);
        total->setObjectName(QStringLiteral("detailsTotal"));
        fl->addWidget(total);
        l->addWidget(foot);
    }

private:
    static QWidget *gameCard(const GameModel &g, const QHash<qint64, QString> &names)
    {
        auto *c = new Panel(kDialogCard, kDialogBorder, 12);
        c->setObjectName(QStringLiteral("ticketGame"));
        auto *l = new QVBoxLayout(c);
        l->setContentsMargins(14, 12, 14, 12);
        l->setSpacing(6);
        // Names come from the map passed in; an unknown id shows "Table #" followed by the id.
        QLabel *name = tab_parts::text(names.value(g.tableId, QStringLiteral("Table #%1").arg(g.tableId)), 14, 600, kDialogText);
        name->setObjectName(QStringLiteral("gameTable"));
        l->addWidget(hbox({name, nullptr, chipLabel(g.status == QLatin1String("paid"))}));
        l->addWidget(tab_parts::text(g.gameType, 12, 400, kMutedLight));
        l->addWidget(new WrapRow({labelled(QStringLiteral("Mode"), g.playerMode),
                                  labelled(QStringLiteral("Time"),
                                           dialogTime(g.startTime) + QStringLiteral(" \u2192 ") + dialogTime(g.endTime)),
                                  labelled(QStringLiteral("Duration"), g.durationDisplay()),
                                  labelled(QStringLiteral("Price"), pkr(g.totalPrice))}));
        // The canteen section appears only when the game has products.
        const QList<GameProduct> products = g.productsList();
        if (!products.isEmpty()) {
            auto *rule = new QWidget;
            rule->setFixedHeight(1);
            fillBackground(rule, kDialogBorder);
            l->addWidget(rule);
            l->addWidget(hbox({tab_parts::icon(QStringLiteral("fastfood"), 14, kAmber),
                               tab_parts::text(QStringLiteral("Canteen"), 11, 600, kMutedLight), nullptr},
                              6));
            for (const GameProduct &item : products) {
                QString line = QStringLiteral("\u2022  ") + item.name;
                // A quantity is shown only when it is 2 or more.
                if (item.quantity >= 2) line += QStringLiteral("  \u00D7") + QString::number(item.quantity);
                QLabel *left = tab_parts::text(line, 12, 400, kDialogText);
                left->setObjectName(QStringLiteral("canteenLine"));
                l->addWidget(hbox({left, nullptr, tab_parts::text(pkr(item.totalCost), 12, 600, kDialogText)}));
            }
        }
        return c;
    }
};

namespace {

// A white card with an amber icon ring, title, body and a row of buttons sharing the width
// equally. The caller connects the buttons.
QWidget *noticeCard(const QString &objectName, const QString &iconName, const QString &title, const QString &body,
                    QList<QWidget *> buttons)
{
    auto *c = new Panel(Qt::white, QColor(), 16, 360);
    c->setObjectName(objectName);
    auto *l = new QVBoxLayout(c);
    l->setContentsMargins(24, 24, 24, 20);
    l->setSpacing(12);
    auto *ring = new Panel(rgb(kAmberBg), QColor::fromRgba(0xFFFDE68A), 28);
    ring->setFixedSize(56, 56);
    auto *rl = new QVBoxLayout(ring);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(tab_parts::icon(iconName, 28, kAmber), 0, Qt::AlignCenter);
    l->addWidget(ring, 0, Qt::AlignHCenter);
    QLabel *t = tab_parts::text(title, 17, 700, kText);
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    QLabel *b = tab_parts::text(body, 13, 400, kMuted);
    b->setObjectName(QStringLiteral("noticeText"));
    b->setAlignment(Qt::AlignCenter);
    b->setWordWrap(true);
    l->addWidget(b);
    auto *row = new QWidget;
    auto *bl = new QHBoxLayout(row);
    bl->setContentsMargins(0, 8, 0, 0);
    bl->setSpacing(10);
    for (QWidget *w : buttons) bl->addWidget(w, 1);
    l->addWidget(row);
    return c;
}

QPushButton *flatButton(const QString &label, const QString &style)
{
    auto *b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(42);
    b->setFont(interFont(13, 700, 0.3));
    b->setStyleSheet(style);
    return b;
}

} // namespace

} // namespace game_history

using namespace game_history;

// The model reads m_index by reference, so the index must stay in place for as long as the model
// exists.
GameHistoryTab::GameHistoryTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GameHistoryTab"));
    m_model = new HistoryModel(m_index, this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Each new layout schedules refreshNow for the next event-loop pass, after the switch has
    // installed it, so its fields and rows are filled.
    m_switch = new ResponsiveSwitch([this](bool desktop) -> QWidget * {
        auto *layout = new HistoryLayout(this, desktop);
        QTimer::singleShot(0, this, [this] { refreshNow(); });
        return layout;
    });
    l->addWidget(m_switch);
    // A zero-interval single shot folds several changed signals in one pass into one refreshNow.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &GameHistoryTab::refreshNow);
    // Without providers, the tab gets no change signals and starts no load.
    if (AppProviders *p = AppProviders::current()) {
        connect(&p->games(), &GameProvider::changed, this, &GameHistoryTab::scheduleRefresh);
        connect(&p->tables(), &TableProvider::changed, this, &GameHistoryTab::scheduleRefresh);
        // The first load once the tab's first frame is out.
        QTimer::singleShot(0, this, [self = QPointer<GameHistoryTab>(this)] {
            AppProviders *p = AppProviders::current();
            // m_loadStarted makes sure this deferred first load runs only once.
            if (!self || !p || self->m_loadStarted) return;
            self->m_loadStarted = true;
            p->games().loadGames();
        });
    }
}

GameHistoryTab::~GameHistoryTab() = default;

QWidget *GameHistoryTab::layoutWidget() const { return m_switch->current(); }

bool GameHistoryTab::isDesktopLayout() const { return m_switch->isDesktopLayout(); }

// Gives null when no layout is current or the current widget is not a HistoryLayout.
static HistoryLayout *layoutOf(const ResponsiveSwitch *s) { return dynamic_cast<HistoryLayout *>(s->current()); }

// These accessors give null until a layout exists.
QLineEdit *GameHistoryTab::searchField() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_search : nullptr; }
QAbstractButton *GameHistoryTab::searchButton() const
{
    return layoutOf(m_switch) ? layoutOf(m_switch)->m_searchButton : nullptr;
}
QComboBox *GameHistoryTab::tableDropdown() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_tables : nullptr; }
QComboBox *GameHistoryTab::periodDropdown() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_periods : nullptr; }
PullToRefresh *GameHistoryTab::pullToRefresh() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_pull : nullptr; }

// Static, so PullToRefresh can hold it as a plain function. It does nothing without providers.
QCoro::Task<> GameHistoryTab::reloadGames()
{
    if (AppProviders *p = AppProviders::current()) co_await p->games().loadGames();
}

QAbstractItemView *GameHistoryTab::rowsView() const { return layoutOf(m_switch) ? layoutOf(m_switch)->m_view : nullptr; }

QRect GameHistoryTab::actionRect(int shownRow, int which) const
{
    HistoryLayout *l = layoutOf(m_switch);
    // Only the desktop layout has a table, so mobile gets an empty rectangle.
    return l && l->m_table ? l->m_table->actionRect(shownRow, which) : QRect();
}

// The combined model of every row now shown, in view order.
QList<GameModel> GameHistoryTab::shownRows() const
{
    QList<GameModel> out;
    for (const int r : m_model->rows()) out << m_index.rowModel(r);
    return out;
}

void GameHistoryTab::scheduleRefresh() { m_refresh.start(); }

void GameHistoryTab::refreshNow()
{
    // Stopping the timer drops any refresh that was scheduled before this one ran.
    m_refresh.stop();
    AppProviders *p = AppProviders::current();
    const QList<GameModel> games = p ? p->games().games() : QList<GameModel>();
    const QList<TableModel> tables = p ? p->tables().tables() : QList<TableModel>();
    // The holders hand out shared copies of their lists: the same storage, the same records.
    const bool gamesChanged = !m_indexed || games.constData() != m_gamesSeen.constData() || games.size() != m_gamesSeen.size();
    // Equal storage and size means the holder handed out the same shared list, so re-indexing is
    // skipped.
    const bool tablesChanged =
        !m_indexed || tables.constData() != m_tablesSeen.constData() || tables.size() != m_tablesSeen.size();
    if (gamesChanged) {
        // The games are indexed at the present moment, which supplies the key used for missing
        // times.
        m_index.setGames(games, Clock::now());
        m_gamesSeen = games;
    }
    if (gamesChanged || tablesChanged) {
        // setTables also runs after a games change, because it is what resets the text cache for
        // the new rows.
        m_index.setTables(tables);
        m_tablesSeen = tables;
        m_options = m_index.tableOptions();
    }
    m_indexed = true;
    // A chosen table that is no longer among the options, after a rename or removal, falls back to
    // all tables. A chosen table or period always refilters, since names or the present moment may
    // shift the result.
    const bool fellBack = !m_options.contains(m_selectedTable);
    if (fellBack) m_selectedTable = kAllTables;
    // A change of names alone keeps the rows when no table is chosen.
    if (gamesChanged || fellBack || m_selectedTable != kAllTables || m_selectedPeriod != kAllTime) refilter();
    else if (tablesChanged) m_model->relabel();

    // A refresh that arrives before any layout exists updates the state but presents nothing.
    if (HistoryLayout *l = layoutOf(m_switch)) {
        // The ring shows only while loading with no games at all.
        const bool ring = p && p->games().isLoading() && games.isEmpty();
        l->present(ring, p ? p->games().error() : std::nullopt);
    }
}

void GameHistoryTab::refilter()
{
    // The period is judged at the present moment, so this can drop rows without any change of
    // data.
    std::vector<int> rows = m_index.filter(m_searchText, m_selectedTable, m_selectedPeriod, Clock::now());
    // The total covers only the rows shown.
    m_total = m_index.total(rows);
    m_model->setRows(std::move(rows));
    if (HistoryLayout *l = layoutOf(m_switch)) l->showRows();
}

void GameHistoryTab::setSearchText(const QString &text)
{
    // Live typing filters on the text as it stands, untrimmed. Only confirmSearch trims it.
    m_fieldText = text;
    m_searchText = text;
    refilter();
}

void GameHistoryTab::confirmSearch()
{
    // The field is read again in case its text changed without a textEdited signal.
    if (QLineEdit *f = searchField()) m_fieldText = f->text();
    // Example: "  pool " becomes "pool".
    m_searchText = m_fieldText.trimmed();
    refilter();
}

// Goes through refreshNow so that the table fallback and present run, which also brings the
// drop-downs in line.
void GameHistoryTab::chooseTable(const QString &entry)
{
    m_selectedTable = entry;
    refreshNow();
}

void GameHistoryTab::choosePeriod(const QString &entry)
{
    m_selectedPeriod = entry;
    refreshNow();
}

// Table names are taken fresh from the provider rather than from the index.
void GameHistoryTab::showDetails(const GameModel &row)
{
    QHash<qint64, QString> names;
    if (AppProviders *p = AppProviders::current())
        for (const TableModel &t : p->tables().tables())
            if (t.id) names.insert(*t.id, t.tableName);
    // For a ticket row the dialog lists every game of the ticket; otherwise it lists the row
    // alone.
    auto *dialog = new TicketDetailsDialog(getTicketGames(row, m_index.games()), names);
    ModalHost::show(this, dialog);
}

QString GameHistoryTab::deleteQuestion(const GameModel &row, int ticketGames)
{
    // Example: ticket 7 with three games gives "Delete ticket T#7 (3 sessions)?".
    if (ticketGames >= 2 && row.ticketId)
        return QStringLiteral("Delete ticket T#%1 (%2 sessions)?").arg(*row.ticketId).arg(ticketGames);
    // Otherwise the question names the row's game type.
    return QStringLiteral("Delete \"%1\" session?").arg(row.gameType);
}

QCoro::Task<> GameHistoryTab::confirmDelete(GameModel row)
{
    // A ticket row stands for every game of its ticket.
    QList<GameModel> games = row.ticketId ? getTicketGames(row, m_index.games()) : QList<GameModel>{row};
    if (games.isEmpty()) games = {row};
    // With no ticket games found in the index, the row alone is used.
    const bool ticket = games.size() >= 2;
    // A ticket counts as running if any of its games has no end time; a single row checks its own
    // end time.
    const bool running = ticket ? std::any_of(games.begin(), games.end(), [](const GameModel &g) { return !g.endTime; })
                                : !row.endTime.has_value();
    // A running game only gets a notice, and nothing is deleted.
    if (running) {
        QPushButton *ok = flatButton(QStringLiteral("Got it"),
                                     QStringLiteral("QPushButton{background:#10B981;color:#FFFFFF;border:none;border-radius:10px;}"));
        ok->setObjectName(QStringLiteral("gotIt"));
        QWidget *notice = noticeCard(
            QStringLiteral("GameStillRunning"), QStringLiteral("timer"), QStringLiteral("Game Still Running"),
            QStringLiteral("This game is currently active on the table. Stop the game first, then you can delete it from history."),
            {ok});
        connect(ok, &QPushButton::clicked, notice, [notice] { ModalHost::close(notice); });
        ModalHost::show(this, notice);
        co_return;
    }
    // A single game is deleted as the row itself.
    if (!ticket) games = {row};

    QPushButton *yes = flatButton(QStringLiteral("YES, DELETE"),
                                  QStringLiteral("QPushButton{background:#EF4444;color:#FFFFFF;border:none;border-radius:10px;}"));
    yes->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton *no = flatButton(QStringLiteral("CANCEL"),
                                 QStringLiteral("QPushButton{background:#FFFFFF;color:#64748B;border:1px solid #CBD5E1;"
                                                "border-radius:10px;}"));
    no->setObjectName(QStringLiteral("cancelDelete"));
    QWidget *dialog = noticeCard(QStringLiteral("DeleteDialog"), QStringLiteral("warning_amber"),
                                 QStringLiteral("Delete Session?"),
                                 deleteQuestion(row, int(games.size())) + QStringLiteral("\nThis action cannot be undone."),
                                 {yes, no});
    // The two buttons close with true and false. Any other way of closing gives an invalid answer,
    // which the callback treats as no.
    connect(yes, &QPushButton::clicked, dialog, [dialog] { ModalHost::close(dialog, true); });
    connect(no, &QPushButton::clicked, dialog, [dialog] { ModalHost::close(dialog, false); });
    QPointer<GameHistoryTab> self(this);
    // The games are captured by value, so the deletion works on the list as it stood when the
    // dialog opened.
    ModalHost::show(this, dialog, [self, games](const QVariant &answer) {
        if (!self || !answer.isValid() || !answer.toBool()) return;
        self->deleteRows(games);
    });
}

// Builds the error text for a deletion that stopped part way.
QString GameHistoryTab::partialDeletionText(const QList<GameModel> &games, int deleted,
                                            const std::optional<QString> &error)
{
    // Some of a ticket's sessions are gone on both sides already: say so, not "failed".
    if (deleted > 0 && games.first().ticketId)
        return QStringLiteral("Deleted %1 of %2 sessions of T#%3; the rest could not be deleted (check internet)")
            .arg(deleted)
            .arg(games.size())
            .arg(*games.first().ticketId);
    return error && !error->isEmpty() ? *error : QStringLiteral("Delete failed");
}

QCoro::Task<> GameHistoryTab::deleteRows(QList<GameModel> games)
{
    QPointer<GameHistoryTab> self(this);
    AppProviders *p = AppProviders::current();
    // Without providers nothing is deleted, and deletionEnded is not emitted.
    if (!p) co_return;
    GameProvider &holder = p->games();
    QPointer<GameProvider> holderAlive(&holder);
    // The games the back-end holds go first, one at a time; the first refusal stops the
    // deletion and the games that never reached it stay with the rest of their ticket.
    QList<GameModel> pushed, local;
    // Games with a server id are collected first, then local ones, keeping list order within each
    // group.
    for (const GameModel &g : games) (g.serverId ? pushed : local) << g;
    int deletedCount = 0;
    for (const GameModel &g : pushed + local) {
        bool deleted = false;
        // Synced games go through deleteGame, local ones through deleteLocalOnly.
        if (g.serverId) deleted = co_await holder.deleteGame(g);
        else deleted = co_await holder.deleteLocalOnly(g);
        // If the tab or the provider went away while waiting, the deletion stops quietly, with no
        // error and no signal.
        if (!self || !holderAlive) co_return;
        if (!deleted) {
            // Example: on the third game of a three-game ticket, after two were deleted, the
            // message reads "Deleted 2 of 3 sessions of T#…". Otherwise the provider's error, or
            // "Delete failed", is shown.
            MessageBarHost::showError(this, partialDeletionText(games, deletedCount, holder.error()));
            // deletionEnded is emitted after a failure as well as after full success.
            emit deletionEnded();
            co_return;
        }
        ++deletedCount;
    }
    emit deletionEnded();
}

} // namespace dk
