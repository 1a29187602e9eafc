/*
 * A wrapping layout: items keep their size hints and are placed left to right, and a new line
 * starts when the next item would pass the right edge. doLayout does the placing for setGeometry
 * and, in test mode, measures for heightForWidth, so the reported height matches what is drawn.
 * The layout owns its items and deletes them on destruction.
 */
#include "shared/widgets/flow_layout.h"

namespace dk {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::sizeHint() const
{
    // Only the largest single item plus margins; the real height for a width comes from
    // heightForWidth.
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + m_gap;
        // Wraps only when the line already holds an item, so an item wider than the area sits
        // alone on its own line. Example: area x 0..99, gap 8, items 60 wide. The first goes at x
        // 0 with nextX 68. For the second, nextX is 136, and 136 − 8 = 128 > 100, so it wraps to y
        // = 60-high line + 8.
        if (nextX - m_gap > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + m_gap;
            nextX = x + hint.width() + m_gap;
            lineHeight = 0;
        }
        if (!testOnly) item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // Height is measured from the rect's top, so the bottom margin is added back here.
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace dk
