/*
 * Builds the pieces of the record lists from shared layout helpers and RoundedCard. Each function
 * returns a new widget, or the layout that its caller fills next. addTableHead starts a table's
 * column and desktopRow gives each record's cell layout, with the same padding as the head so
 * cells line up under their headings; addTableFooter ends the column. A narrow list starts with
 * mobileListColumn, and each record gets mobileCard and then addCardButtons. scrollBody puts
 * content in a frameless scroll area over the page colour. The skeleton builders put shimmering
 * cards or rows into a SkeletonPage, which hides any piece its height cannot hold whole.
 */
#include "shared/widgets/lists/list_parts.h"

#include "core/theme/tones.h"
#include "shared/widgets/app_shimmer.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/column_scheme.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk {

namespace {
// An 8 by 8 antialiased filled circle in one colour, fixed at construction.
class Dot : public QWidget
{
public:
    Dot(QRgb c, QWidget *parent = nullptr) : QWidget(parent), m_colour(tone::color(c)) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};
} // namespace

QWidget *syncDot(qint64 isSynced)
{
    // Only exactly 1 counts as synced; 0 and every other value show Pending in amber.
    const bool synced = isSynced == 1;
    const QRgb colour = synced ? tone::syncedGreen : tone::amber;
    auto *w = new QWidget;
    auto *row = bareRow(w, 6);
    row->addWidget(new Dot(colour), 0, Qt::AlignVCenter);
    row->addWidget(interLabel(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"), 13, 600, colour));
    // The stretch keeps the dot and its word together at the left of the cell.
    row->addStretch(1);
    return w;
}

QLabel *headerCell(const QString &label, bool rightAligned)
{
    QLabel *l = interLabel(label, 10, 700, tone::faint);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    l->setFont(f);
    l->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

void addTableHead(QVBoxLayout *col, QWidget *title, const ColumnScheme &columns)
{
    auto *band = new QWidget;
    auto *titleRow = new QHBoxLayout(band);
    titleRow->setContentsMargins(20, 16, 20, 16);
    titleRow->addWidget(title);
    col->addWidget(band);
    col->addWidget(ruleLine(tone::color(tone::line)));
    auto *head = new QWidget;
    auto *headRow = paddedRow(head, {20, 10, 20, 10}, 12);
    QList<QWidget *> cells;
    // Each heading takes its column's alignment: a column whose alignment includes right gets a
    // right-aligned heading. columns.layOut then places the cells in headRow.
    for (const ListColumn &c : columns.columns()) cells << headerCell(c.title, c.align & Qt::AlignRight);
    columns.layOut(headRow, cells);
    col->addWidget(head);
    col->addWidget(ruleLine(tone::color(tone::line)));
}

QWidget *accentIconTile(const QString &icon)
{
    auto *tile = new RoundedCard(nullptr, 10, tone::greenPale, tone::greenPale, 0);
    tile->setFixedSize(40, 40);
    auto *l = bareRow(tile);
    l->addWidget(new IconView(icon, 20, tone::color(tone::green)), 0, Qt::AlignCenter);
    return tile;
}

QWidget *listTitle(const QString &icon, const QString &title, QWidget *end)
{
    auto *w = new QWidget;
    auto *row = bareRow(w, 8);
    row->addWidget(new IconView(icon, 20, tone::color(tone::green)));
    row->addWidget(interLabel(title, 15, 700, tone::ink));
    row->addStretch(1);
    if (end) row->addWidget(end);
    return w;
}

QHBoxLayout *desktopRow(QWidget *row)
{
    auto *col = bareColumn(row, 0);
    auto *rowBox = new QWidget;
    // The 20 px sides and 12 px spacing match the column head built in addTableHead, so a row's
    // cells sit under their headings.
    auto *cells = paddedRow(rowBox, {20, 12, 20, 12}, 12);
    col->addWidget(rowBox);
    // Each row brings its own rule beneath it, so the caller adds no separators.
    col->addWidget(ruleLine(tone::color(tone::softFill)));
    return cells;
}

QWidget *actionsCell(std::initializer_list<QWidget *> buttons)
{
    auto *actions = new QWidget;
    auto *row = bareRow(actions, 8);
    // The leading stretch pushes the buttons to the cell's right end.
    row->addStretch(1);
    for (QWidget *b : buttons) row->addWidget(b);
    return actions;
}

QLabel *addTableFooter(QVBoxLayout *col, qsizetype count, const QString &what, const QString &objectName)
{
    QLabel *footer = interLabel(showingText(count, what), 12, 400, tone::faint);
    footer->setObjectName(objectName);
    // The label's own contents margins give the footer its inset without a wrapper widget.
    footer->setContentsMargins(20, 14, 20, 14);
    col->addWidget(footer);
    return footer;
}

QHBoxLayout *mobileCard(QWidget *card, QWidget *tile)
{
    auto *l = bareColumn(card);
    auto *face = new RoundedCard(nullptr, 12);
    l->addWidget(face);
    // The row sits inside the white face card, not directly on `card`; the tile is pinned to the
    // top, so taller text grows downward beside it.
    auto *row = paddedRow(face, {14, 14, 14, 14}, 12);
    row->addWidget(tile, 0, Qt::AlignTop);
    return row;
}

void addCardButtons(QHBoxLayout *row, QWidget *edit, QWidget *del)
{
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(edit);
    actions->addWidget(del);
    // The stretch keeps the two buttons at the top of the card.
    actions->addStretch(1);
    row->addLayout(actions);
}

QVBoxLayout *mobileListColumn(QWidget *content, QWidget *title)
{
    // The title card goes in first; the caller appends the record cards after it in the returned
    // column.
    auto *col = bareColumn(content, 10);
    auto *head = new RoundedCard(nullptr, 12);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 14, 14, 14);
    headRow->addWidget(title);
    col->addWidget(head);
    return col;
}

QWidget *showScrolling(QWidget *owner, QWidget *content, int margin)
{
    auto *l = bareColumn(owner);
    // Returns the scroll area itself, not the owner's layout.
    QWidget *area = scrollBody(content, margin);
    l->addWidget(area);
    return area;
}

QWidget *scrollBody(QWidget *content, int margin)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // With a resizable widget and no horizontal bar, the page follows the viewport's width, and
    // content must fit that width. The stretch added after content keeps short content at the top.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = filledBox(tone::page);
    auto *col = paddedColumn(page, {margin, margin, margin, margin}, 0);
    col->addWidget(content);
    col->addStretch(1);
    area->setWidget(page);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, tone::color(tone::page));
    area->setPalette(pal);
    // The viewport stops painting its own background and the area's Window role is set to the page
    // colour, so only the page colour shows behind the page.
    area->viewport()->setAutoFillBackground(false);
    return area;
}

namespace {
// The page of a skeleton: it asks for no height of its own and shows as many of its pieces,
// from the first, as its height holds whole; the others wait hidden until the page grows.
// `around` is the height it spends besides the pieces, `spacing` the room between two.
class SkeletonPage : public QWidget
{
public:
    SkeletonPage(int around, int spacing) : m_colour(tone::color(tone::page)), m_around(around), m_spacing(spacing)
    {
        // The Ignored vertical policy makes the page ask for no height and take what its parent
        // gives; resizeEvent then decides which pieces fit.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    }
    void addPiece(QWidget *piece) { m_pieces << piece; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        // used starts at around minus one spacing because the loop adds a spacing before every
        // piece, the first included. With around 32, spacing 12 and three 100 px cards, used
        // reaches 132, 244 and 356, so a 300 px page hides the third.
        int used = m_around - m_spacing;
        for (QWidget *piece : std::as_const(m_pieces)) {
            const int least = qMax(piece->minimumHeight(), piece->minimumSizeHint().height());
            // Each piece counts at the height a layout would give it: its sizeHint bounded between
            // the larger minimum and its maximumHeight.
            used += m_spacing + qBound(least, piece->sizeHint().height(), piece->maximumHeight());
            // Pieces are hidden, not removed, so a later, taller resize shows them again.
            piece->setVisible(used <= height());
        }
    }

private:
    QColor m_colour;
    int m_around;
    int m_spacing;
    QList<QWidget *> m_pieces;
};
} // namespace

QWidget *shimmerCards(int count, int height, int margin)
{
    constexpr int kSpacing = 12;
    // around counts only the two outer margins.
    auto *page = new SkeletonPage(2 * margin, kSpacing);
    auto *col = paddedColumn(page, {margin, margin, margin, margin}, kSpacing);
    for (int i = 0; i < count; ++i) {
        auto *card = new RoundedCard(nullptr, 12);
        card->setFixedHeight(height);
        // The shimmer paints over the card's own pixels: a white card under a moving band.
        auto *shimmer = new AppShimmer(card);
        col->addWidget(shimmer);
        // The shimmer, not the card, is the piece, since the shimmer is what the column lays out.
        page->addPiece(shimmer);
    }
    col->addStretch(1);
    return page;
}

QWidget *shimmerTableCard(int rows, int margin)
{
    constexpr int kPadding = 16, kSpacing = 18;
    // around counts the outer margins and the card's top and bottom padding; the 18 px between
    // rows is the inner column's spacing.
    auto *page = new SkeletonPage(2 * margin + 2 * kPadding, kSpacing);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(margin, margin, margin, margin);
    auto *card = new RoundedCard(nullptr, 12);
    auto *inner = paddedColumn(card, {20, kPadding, 20, kPadding}, kSpacing);
    for (int i = 0; i < rows; ++i) {
        auto *row = new ShimmerTableRow;
        inner->addWidget(row);
        page->addPiece(row);
    }
    col->addWidget(card);
    col->addStretch(1);
    return page;
}

} // namespace dk
