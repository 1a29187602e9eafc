/*
 * ColumnScheme turns a list of columns into rectangles within a row. paintRow and ColumnHeadings
 * both use place, so painted cells and headings line up. layOut gives widget rows the same
 * proportions through stretch factors instead. ColumnHeadings runs place again whenever the band,
 * the followed scroll area or its viewport is resized, moved, shown or hidden.
 */
#include "shared/widgets/column_scheme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace dk {

ColumnScheme::ColumnScheme(QList<ListColumn> columns, int padding, Split split)
    : m_columns(std::move(columns)), m_padding(padding), m_split(split)
{
}

QStringList ColumnScheme::titles() const
{
    QStringList out;
    for (const ListColumn &c : m_columns) out << c.title;
    return out;
}

QList<QRect> ColumnScheme::place(const QRect &row) const
{
    const int left = row.left() + m_padding;
    const int width = row.width() - 2 * m_padding;
    // One pass sums the fixed widths and the shares, and notes the last shared column (-1 if there
    // is none).
    int fixedWidth = 0, shares = 0;
    qsizetype lastShared = -1;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        fixedWidth += m_columns[i].share > 0 ? 0 : m_columns[i].width;
        shares += m_columns[i].share;
        if (m_columns[i].share > 0) lastShared = i;
    }
    // Free width is clamped at 0 when the fixed columns need more than the row has.
    const int free = qMax(0, width - fixedWidth);
    const int unit = shares ? free / shares : 0;
    int used = 0; // shares of the columns placed so far
    auto widthOf = [&](const ListColumn &c) {
        if (c.share <= 0) return c.width;
        switch (m_split) {
        case Split::WholeUnits:
            return unit * c.share;
        case Split::RunningTotal: {
            // With free 100 and three shares of 1, Exact and WholeUnits give 33, 33, 33 and leave
            // 1 px. RunningTotal gives 33, 66 - 33 = 33 and 100 - 66 = 34, which fills all 100.
            // The lambda changes `used`, so it must be called once per column, in order.
            const int before = free * used / shares;
            used += c.share;
            return free * used / shares - before;
        }
        case Split::Exact:
            break;
        }
        return free * c.share / shares;
    };
    QList<QRect> out;
    int x = left;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        // With no shared column, lastShared is -1, so every column is pushed to the right end.
        if (i == lastShared + 1) {
            // The fixed columns at the end stand against the right end.
            int tail = 0;
            for (qsizetype j = i; j < m_columns.size(); ++j) tail += m_columns[j].width;
            // For example, with left 20, width 500 and trailing fixed widths of 100, the tail
            // starts at x = 420.
            x = left + width - tail;
        }
        const int w = widthOf(m_columns[i]);
        out << QRect(x, row.top(), w, row.height());
        x += w;
    }
    return out;
}

QString ColumnScheme::text(int column, int row) const
{
    const ListColumn &c = m_columns.at(column);
    // A column without a text function gives an empty string.
    return c.text ? c.text(row) : QString();
}

void ColumnScheme::paintRow(QPainter &p, const QRect &row, int index, const QWidget *view) const
{
    const QList<QRect> cells = place(row);
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].paint) m_columns[i].paint(p, cells[i], index, view);
}

void ColumnScheme::layOut(QHBoxLayout *row, const QList<QWidget *> &cells) const
{
    // Cells beyond the column count are not added to the row.
    for (qsizetype i = 0; i < m_columns.size() && i < cells.size(); ++i) {
        QWidget *cell = cells[i];
        if (m_columns[i].share > 0) {
            // The Ignored horizontal policy and a zero minimum let the stretch factor alone set
            // the width. The vertical policy is kept.
            cell->setSizePolicy(QSizePolicy::Ignored, cell->sizePolicy().verticalPolicy());
            cell->setMinimumWidth(0);
            row->addWidget(cell, m_columns[i].share);
        } else {
            cell->setFixedWidth(m_columns[i].width);
            row->addWidget(cell);
        }
    }
}

QString showingText(qsizetype count, const QString &what)
{
    const QString n = QString::number(count);
    // For example, 5 and "items" give "Showing 1 to 5 of 5 items".
    return QStringLiteral("Showing 1 to ") + n + QStringLiteral(" of ") + n + QLatin1Char(' ') + what;
}

ColumnHeadings::ColumnHeadings(ColumnScheme scheme, const MakeHeading &makeHeading, QWidget *parent)
    : QWidget(parent), m_scheme(std::move(scheme))
{
    for (const ListColumn &c : m_scheme.columns()) {
        QLabel *l = makeHeading(c.title, c.align);
        // The labels are children of the band with no layout; place sets their geometry directly.
        l->setParent(this);
        m_headings << l;
    }
}

void ColumnHeadings::follow(QAbstractScrollArea *rows)
{
    // Filters on the previously followed list are removed before switching to the new one.
    if (m_rows) {
        m_rows->removeEventFilter(this);
        m_rows->viewport()->removeEventFilter(this);
    }
    m_rows = rows;
    if (m_rows) {
        // The scroll area is watched for moves, shows and hides, and the viewport for resizes,
        // such as when a scroll bar appears.
        m_rows->installEventFilter(this);
        m_rows->viewport()->installEventFilter(this);
    }
    place();
}

void ColumnHeadings::resizeEvent(QResizeEvent *) { place(); }

bool ColumnHeadings::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

void ColumnHeadings::place()
{
    // The rows' width is the viewport's while the rows are shown (the placeholder in their
    // place has no scroll bar): then the band's own.
    QRect across = rect();
    // The viewport is used only while the rows are visible and in the same window, since both
    // positions are mapped to that window.
    if (m_rows && !m_rows->isHidden() && window() == m_rows->window()) {
        const QWidget *viewport = m_rows->viewport();
        // x is the viewport's left edge measured from the band's left edge.
        const int x = viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
        across = QRect(x, 0, viewport->width(), height());
    }
    const QList<QRect> cells = m_scheme.place(across);
    // m_headings was built from the same columns, so each heading has a cell.
    for (qsizetype i = 0; i < m_headings.size(); ++i) m_headings[i]->setGeometry(cells[i]);
}

} // namespace dk
