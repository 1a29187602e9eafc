/*
 * Lays out items in centred rows that wrap at the available width. One arrange pass computes the
 * rows and the height: it only measures for heightForWidth and sizeHint, and with apply set it
 * also places the items for setGeometry. The layout owns the items added to it until takeAt hands
 * one back.
 */
#include "shared/widgets/wrap_layout.h"

namespace dk {

WrapLayout::WrapLayout(int spacing, QWidget *parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // Items still held are owned here, so they are deleted with the layout.
    for (QLayoutItem *item : m_items)
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.push_back(item);
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w += item->sizeHint().width() + (w ? m_gap : 0);
    // The width keeps all items on one row, and the height for that width comes from the same
    // arrange pass.
    return {w, heightForWidth(w)};
}

QSize WrapLayout::minimumSize() const
{
    QSize s;
    // The widest and tallest minimum of any item, which allows one item per row.
    for (QLayoutItem *item : m_items)
        s = s.expandedTo(item->minimumSize());
    return s;
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    // Gather rows first, then centre each one.
    std::vector<std::vector<QLayoutItem *>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem *item : m_items) {
        const int w = item->sizeHint().width();
        // The first item of a row is always placed, even when it is wider than rect. e.g. at width
        // 100 with gap 10 and items 40, 40, 40: the second makes 90, and the third would make 140,
        // so it opens a second row.
        if (!rows.back().empty() && rowWidth + m_gap + w > rect.width()) {
            rows.emplace_back();
            rowWidth = 0;
        }
        rowWidth += (rows.back().empty() ? 0 : m_gap) + w;
        rows.back().push_back(item);
    }
    int y = rect.top();
    for (const auto &row : rows) {
        if (row.empty())
            continue;
        int width = 0, height = 0;
        for (QLayoutItem *item : row) {
            width += item->sizeHint().width() + (width ? m_gap : 0);
            height = qMax(height, item->sizeHint().height());
        }
        // In that example the rows start at 5 and 30; qMax keeps an overwide row at the left edge.
        int x = rect.left() + qMax(0, (rect.width() - width) / 2);
        for (QLayoutItem *item : row) {
            const QSize s = item->sizeHint();
            // Each item is centred vertically within its row's tallest height.
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (height - s.height()) / 2), s));
            x += s.width() + m_gap;
        }
        y += height + m_gap;
    }
    // The gap after the last row is dropped; with no items the height is 0.
    return y - rect.top() - (y > rect.top() ? m_gap : 0);
}

} // namespace dk
