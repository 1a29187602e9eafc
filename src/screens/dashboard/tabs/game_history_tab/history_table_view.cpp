/*
 * Paints the Game History desktop table through one delegate, fades a tint onto the row under the
 * mouse, and turns clicks on a row's eye or waste bin into onAction calls. The view owns the
 * delegate and writes its hoverRow and levels; the delegate reads them in paint and reads each
 * row's data from the HistoryModel through lookOf. A hover change snapshots the current levels
 * into m_fadeFrom and restarts one 120 ms animation, whose steps move every listed row towards its
 * target in fadeTo. Column widths are set again on each show and resize from historyColumns, the
 * same scheme the ColumnTitles strip is built from.
 */
#include "screens/dashboard/tabs/game_history_tab/history_table_view.h"

#include "core/constants/record_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/game_history_tab/history_paint.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/labels.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace dk::game_history {


// Paints every cell of a row itself; hoverRow and levels are public so the view can write them,
// and a row absent from levels paints as level 0.
class DesktopRowDelegate : public QStyledItemDelegate
{
public:
    DesktopRowDelegate(const HistoryModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}
    int hoverRow = -1;
    QHash<int, qreal> levels; // how far each tinted row is tinted (0 white, 1 light grey)

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        p->fillRect(r, tone::color(tone::white));
        // A level of 0.5 lays softFill at half alpha over the white, so a row fading in or out
        // passes through the shades between white and grey.
        if (const qreal level = levels.value(index.row()); level > 0) {
            QColor c = tone::color(tone::softFill);
            c.setAlphaF(level);
            p->fillRect(r, c);
        }
        // A one-pixel strip along each cell's bottom edge forms the line between rows.
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), tone::line);
        // The shown row is mapped through the model's rows() to a row of the history index before
        // its look is read.
        const int row = m_model.rows()[size_t(index.row())];
        const RowLook look = lookOf(m_model.historyIndex(), row);
        // Column 0 gets 16 px of left padding, column 7 16 px of right padding, and every other
        // column an 8 px gap on its right; a 120 px cell in column 3 leaves 112 px.
        const QRectF cell = QRectF(r).adjusted(index.column() == 0 ? 16 : 0, 0, index.column() == 7 ? -16 : -8, 0);
        const qreal cy = cell.center().y();
        switch (index.column()) {
        case HistoryModel::TableType: {
            drawCheck(*p, QRectF(cell.left(), cy - 13, 26, 26));
            const QRectF text(cell.left() + 36, cell.top(), cell.width() - 36, cell.height());
            // The block of lines is centred on the cell: with a ticket the chip, name and type
            // lines stack 17 + 17 + 15 = 49 px and start 24 above the centre; without one, 17 + 15
            // = 32 px start 16 above.
            qreal y = cy - (look.first.ticketId ? 24 : 16);
            if (look.first.ticketId) {
                drawChip(*p, QPointF(text.left(), y), QStringLiteral("T#%1").arg(*look.first.ticketId), tone::blue,
                         QColor::fromRgba(tone::bluePale), interFont(9, 700), 4);
                // The table name moves below the 17 px line of the ticket chip.
                y += 17;
            }
            drawElided(*p, QRectF(text.left(), y, text.width(), 17), look.texts->tableName, interFont(13, 600),
                       tone::ink);
            drawElided(*p, QRectF(text.left(), y + 17, text.width(), 15), look.first.gameType, interFont(11, 400),
                       tone::muted);
            break;
        }
        case HistoryModel::Mode:
            drawChip(*p, QPointF(cell.left(), cy), look.first.playerMode, tone::muted, tone::softFill,
                     interFont(11, 500), 6, Qt::AlignVCenter);
            break;
        case HistoryModel::Duration:
            drawElided(*p, QRectF(cell.left(), cy - 17, cell.width(), 17), look.texts->timeSpan, interFont(12, 500),
                       tone::ink);
            drawElided(*p, QRectF(cell.left(), cy + 1, cell.width(), 16),
                       QStringLiteral("( ") + look.texts->duration + QStringLiteral(" )"), interFont(11, 400),
                       tone::muted);
            break;
        case HistoryModel::SessionTotal:
            drawElided(*p, cell, look.texts->total, interFont(13, 700), tone::green);
            break;
        case HistoryModel::Date:
            drawElided(*p, cell, look.texts->date, interFont(12, 400), tone::ink);
            break;
        case HistoryModel::Status:
            // Any status other than paid shows as UNPAID.
            if (look.status == GameStatus::paid)
                drawChip(*p, QPointF(cell.left(), cy), QStringLiteral("PAID"), tone::green, tone::greenPale,
                         interFont(10, 700), 6, Qt::AlignVCenter);
            else
                drawChip(*p, QPointF(cell.left(), cy), QStringLiteral("UNPAID"), tone::amber, tone::amberPale,
                         interFont(10, 700), 6, Qt::AlignVCenter);
            break;
        case HistoryModel::Sync: {
            // A game counts as synced when it has a serverId: a green dot and "Synced"; otherwise
            // an amber dot and "Pending".
            const bool synced = look.first.serverId.has_value();
            const QColor c = synced ? tone::green : tone::amber;
            p->setPen(Qt::NoPen);
            p->setBrush(c);
            p->drawEllipse(QPointF(cell.left() + 4, cy), 3.5, 3.5);
            drawElided(*p, QRectF(cell.left() + 14, cell.top(), cell.width() - 14, cell.height()),
                       synced ? QStringLiteral("Synced") : QStringLiteral("Pending"), interFont(12, 500), c);
            break;
        }
        case HistoryModel::Action:
            // Both buttons are placed by the same actionRect the view hit-tests with, so the drawn
            // and the clickable squares match.
            for (int which = 0; which < 2; ++which) {
                const QRect a = actionRect(r, which);
                p->setPen(Qt::NoPen);
                p->setBrush(which == 0 ? QColor::fromRgba(tone::bluePale) : QColor::fromRgba(tone::redPale));
                p->drawRoundedRect(QRectF(a), 6, 6);
                AppIcon::paint(*p, QRectF(a),
                               which == 0 ? QStringLiteral("visibility") : QStringLiteral("delete_outline"),
                               which == 0 ? tone::blue : tone::red, 16);
            }
            break;
        default: break;
        }
        // Restoring the saved state keeps this cell's pen, brush and render hint from reaching the
        // next cell painted.
        p->restore();
    }

    // The eye (0) and the waste bin (1) inside the action cell `cell`.
    static QRect actionRect(const QRect &cell, int which)
    {
        // Two 28 px squares 6 px apart, starting 2 px in from the cell's left: for a cell at left
        // 500 with centre y 30, the eye is at (502, 17) and the bin at (536, 17).
        const int side = 28;
        const int y = cell.center().y() - side / 2 + 1;
        return QRect(cell.left() + 2 + which * (side + 6), y, side, side);
    }

private:
    const HistoryModel &m_model;
};

// Builds a headerless table with fixed-height rows of kRowHeight and no grid, selection, editing
// or focus, so the delegate's painting is the only look.
HistoryTableView::HistoryTableView(HistoryModel *model, QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("HistoryTable"));
    setModel(model);
    m_delegate = new DesktopRowDelegate(*model, this);
    setItemDelegate(m_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking on both the view and its viewport makes mouseMoveEvent arrive without a
    // button held, which the hover tint depends on.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    fillBackground(viewport(), tone::color(tone::white));
    // One animation runs from 0 to 1 over 120 ms; each step hands its progress to fadeTo.
    m_fade = new QVariantAnimation(this);
    m_fade->setObjectName(QStringLiteral("rowHoverFade"));
    m_fade->setDuration(120);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { fadeTo(v.toReal()); });
}

QRect HistoryTableView::actionRect(int shownRow, int which) const
{
    // The Action cell's rect comes from visualRect in viewport coordinates, the same coordinates
    // the mouse positions use.
    const QRect cell = visualRect(model()->index(shownRow, HistoryModel::Action));
    return DesktopRowDelegate::actionRect(cell, which);
}

int HistoryTableView::hoverRow() const { return m_delegate->hoverRow; }

void HistoryTableView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    layoutColumns();
}

void HistoryTableView::showEvent(QShowEvent *e)
{
    QTableView::showEvent(e);
    layoutColumns();
}

void HistoryTableView::mouseMoveEvent(QMouseEvent *e)
{
    // Over blank space indexAt gives an invalid index whose row is -1, which clears the hover.
    setHover(indexAt(e->position().toPoint()).row());
    QTableView::mouseMoveEvent(e);
}

void HistoryTableView::leaveEvent(QEvent *e)
{
    setHover(-1);
    QTableView::leaveEvent(e);
}

void HistoryTableView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // Only a left release inside the Action column, with a callback set, is checked against the
    // two buttons.
    if (e->button() == Qt::LeftButton && i.isValid() && i.column() == HistoryModel::Action && onAction)
        for (int which = 0; which < 2; ++which)
            if (actionRect(i.row(), which).contains(e->position().toPoint())) {
                const int row = i.row();
                // The call is queued, so onAction runs after this handler and the base class's
                // release handling have returned.
                QMetaObject::invokeMethod(this, [this, row, which] { onAction(row, which); }, Qt::QueuedConnection);
                break;
            }
    QTableView::mouseReleaseEvent(e);
}

void HistoryTableView::setHover(int row)
{
    // Moving within the same row starts no new fade.
    if (row == m_delegate->hoverRow) return;
    m_delegate->hoverRow = row;
    // Every tinted row fades from where it stands: the new row towards grey, the others back
    // to white, all in one fade.
    m_fadeFrom = m_delegate->levels;
    // The new hover row joins the fade even when it had no level yet, starting from 0: with row 3
    // at 0.6 and the mouse moving onto row 5, the fade starts from {3: 0.6, 5: 0}.
    if (row >= 0) m_fadeFrom.insert(row, m_fadeFrom.value(row));
    // Stopping first restarts the animation from progress 0 even when a fade is still running.
    m_fade->stop();
    m_fade->start();
}

void HistoryTableView::fadeTo(qreal progress)
{
    QHash<int, qreal> &levels = m_delegate->levels;
    const int width = viewport()->width();
    for (auto it = m_fadeFrom.cbegin(); it != m_fadeFrom.cend(); ++it) {
        const qreal target = it.key() == m_delegate->hoverRow ? 1.0 : 0.0;
        // A straight line from each row's start level to its target: at progress 0.5, row 3 goes
        // from 0.6 to 0.3 and row 5 from 0 to 0.5.
        const qreal level = it.value() + (target - it.value()) * progress;
        // Rows that reach 0 are removed, so levels holds only tinted rows.
        if (level > 0)
            levels.insert(it.key(), level);
        else
            levels.remove(it.key());
        // Only the strip of this row is repainted, across the full viewport width.
        viewport()->update(QRect(0, rowViewportPosition(it.key()), width, rowHeight(it.key())));
    }
}

void HistoryTableView::layoutColumns()
{
    // The outer columns carry the row's side padding; the others follow the titles' columns.
    const ColumnScheme &columns = historyColumns();
    // The scheme places its cells inside a one-pixel-high rect as wide as the viewport; only their
    // x positions and widths are used.
    const QList<QRect> cells = columns.place(QRect(0, 0, viewport()->width(), 1));
    const int last = int(cells.size()) - 1;
    // Column 0 runs from 0 to its cell's right edge, taking in the left padding (a cell at x 24,
    // width 100 gives a width of 124); the last column adds the scheme's padding on its right.
    for (int c = 0; c <= last; ++c)
        setColumnWidth(c, c == 0 ? cells[0].right() + 1 : cells[c].width() + (c == last ? columns.padding() : 0));
}

namespace {

// A heading label: 10 px bold in the muted tone with 0.5 letter spacing, aligned as its column
// asks.
QLabel *title(const QString &text, Qt::Alignment align)
{
    QLabel *l = interLabel(text, 10, 700, tone::muted, nullptr, 0.5);
    l->setAlignment(align);
    return l;
}

} // namespace

// The titles come from the same historyColumns scheme as the table's columns, made by title, in a
// strip 40 px high that follows the table.
ColumnTitles::ColumnTitles(HistoryTableView *rows) : ColumnHeadings(historyColumns(), &title)
{
    setFixedHeight(40);
    setObjectName(QStringLiteral("columnTitles"));
    follow(rows);
}

void ColumnTitles::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole strip with the page colour; no border or divider is drawn.
    p.fillRect(rect(), tone::color(tone::page));
}

} // namespace dk::game_history
