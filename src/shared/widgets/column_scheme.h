#pragma once
// The columns of a list, written once for a tab: each column's heading, its part of the width
// (a share of what the fixed columns leave, or a fixed width), the heading's alignment and how
// a row draws its value there. The desktop table's heading band and its rows are both placed
// by it, and the narrow list reads the same values from it.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractScrollArea;
class QHBoxLayout;
class QLabel;
class QPainter;

namespace dk {

struct ListColumn
{
    // Draws row `row`'s value into `cell` (the column's part of the row, view coordinates).
    using Paint = std::function<void(QPainter &, const QRect &cell, int row, const QWidget *view)>;
    // Row `row`'s value in words, as both layouts show it (none where the layouts differ).
    using Text = std::function<QString(int row)>;

    QString title;
    int share = 0; // of the width the fixed columns leave; 0: a fixed column
    int width = 0; // of a fixed column
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter; // of the heading
    Paint paint;
    Text text;

    static ListColumn shared(const QString &title, int share, Paint paint = {}, Text text = {})
    {
        return {title, share, 0, Qt::AlignLeft | Qt::AlignVCenter, std::move(paint), std::move(text)};
    }
    static ListColumn fixed(const QString &title, int width, Qt::Alignment align, Paint paint = {})
    {
        return {title, 0, width, align | Qt::AlignVCenter, std::move(paint), {}};
    }
};

class ColumnScheme
{
public:
    // How the shared width is cut: each column its exact part rounded down, or whole units of
    // the width (the rest of the width left free before the fixed columns in both), or each
    // column up to its running total's part (the shared columns fill the width).
    enum class Split { Exact, WholeUnits, RunningTotal };

    ColumnScheme() = default;
    explicit ColumnScheme(QList<ListColumn> columns, int padding = 20, Split split = Split::Exact);

    const QList<ListColumn> &columns() const { return m_columns; }
    qsizetype size() const { return m_columns.size(); }
    int padding() const { return m_padding; }
    QStringList titles() const;

    // Where each column lies in `row` (`padding` kept free at both ends); fixed columns after
    // the last shared one stand at the row's right end.
    QList<QRect> place(const QRect &row) const;
    QRect cell(const QRect &row, int column) const { return place(row).value(column); }
    // Column `column`'s value of row `row` in words.
    QString text(int column, int row) const;
    // Draws every column's value of row `row` into its cell.
    void paintRow(QPainter &p, const QRect &row, int index, const QWidget *view) const;
    // Lays a row of widgets, one a column, into `row`: a shared column's widget takes its share
    // whatever it would like, a fixed one its width. Headings laid out so stand over the cells.
    void layOut(QHBoxLayout *row, const QList<QWidget *> &cells) const;

private:
    QList<ListColumn> m_columns;
    int m_padding = 20;
    Split m_split = Split::Exact;
};

// The footer of a list of `count` records: "Showing 1 to n of n <what>".
QString showingText(qsizetype count, const QString &what);

// The band of a table's column headings, each heading placed over its column by the scheme.
// Over a scrolling list it follows the list's viewport: while the list's scroll bar shows, the
// band gives up the bar's width too, so headings and values stay in one column.
class ColumnHeadings : public QWidget
{
    Q_OBJECT
public:
    // `makeHeading` makes one heading's label (its text and alignment given).
    using MakeHeading = std::function<QLabel *(const QString &text, Qt::Alignment align)>;

    ColumnHeadings(ColumnScheme scheme, const MakeHeading &makeHeading, QWidget *parent = nullptr);

    // Places the headings over `rows`' viewport (from now on, as it changes).
    void follow(QAbstractScrollArea *rows);
    const ColumnScheme &scheme() const { return m_scheme; }
    QList<QLabel *> headings() const { return m_headings; }

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    ColumnScheme m_scheme;
    QList<QLabel *> m_headings;
    QPointer<QAbstractScrollArea> m_rows;
};

} // namespace dk
