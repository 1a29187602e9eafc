/*
 * Implements RowView, a list view that gives each row's painting and button hit-testing to
 * functions passed in at construction. A private delegate sizes every row to the viewport width
 * and the fixed row height, and asks the view to paint each row. It also turns a left-button
 * release over a button rect into the view's tap callback. setModel saves the vertical scroll
 * value before a model reset and restores it after relayout.
 */
#include "screens/dashboard/tabs/records/row_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace dk::records {

namespace {

class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(RowView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every row gets the same size, which fits the uniform item sizes set in the constructor.
        return {m_view->viewport()->width(), m_view->rowHeight()};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // save and restore keep pen, brush or transform changes made by the painter function from
        // leaking into the next row.
        p->save();
        m_view->paintRow(*p, option.rect, index.row());
        p->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only the release position is tested, so a tap counts where the button is released,
        // wherever the press began.
        if (event->type() != QEvent::MouseButtonRelease) return false;
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton) return false;
        // Edit is tested before Delete, and the first rect containing the point consumes the
        // event. Clicks elsewhere fall through.
        for (const IBtn::Kind kind : {IBtn::Edit, IBtn::Delete}) {
            if (m_view->placeOf(option.rect, kind).contains(me->position().toPoint())) {
                const int row = index.row();
                m_view->tapped(row, kind);
                return true;
            }
        }
        return false;
    }

    // The buttons have no tooltip; the rest of the row has the row's own (its name).
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip) {
            for (const IBtn::Kind kind : {IBtn::Edit, IBtn::Delete}) {
                // Over a button the tooltip is hidden and the event is consumed, so the row's own
                // tooltip never appears there.
                if (m_view->placeOf(option.rect, kind).contains(event->pos())) {
                    QToolTip::hideText();
                    return true;
                }
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    RowView *m_view;
};

} // namespace

RowView::RowView(int rowHeight, Painter painter, ButtonPlace buttons, OnTap onTap, QWidget *parent)
    : QListView(parent), m_rowHeight(rowHeight), m_painter(std::move(painter)), m_buttons(std::move(buttons)),
      m_onTap(std::move(onTap))
{
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    verticalScrollBar()->setSingleStep(24);
}

void RowView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model()) disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model) return;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_savedScroll = verticalScrollBar()->value(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // Lays the rows out at once so the scroll range fits the new rows before the saved value
        // is set. Otherwise the scroll bar would clamp that value to the old range.
        doItemsLayout();
        verticalScrollBar()->setValue(m_savedScroll);
    });
}

QRect RowView::buttonRect(int row, IBtn::Kind kind) const
{
    // Rows out of range, or rows without a visible rect, give an empty QRect without calling the
    // placement function.
    if (!model() || row < 0 || row >= model()->rowCount()) return {};
    const QRect r = visualRect(model()->index(row, 0));
    if (r.isEmpty()) return {};
    return m_buttons(r, kind);
}

} // namespace dk::records
