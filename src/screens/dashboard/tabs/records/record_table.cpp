/*
 * Implements the desktop record table card and the painting helpers its rows share. recordColumns
 * appends a fixed 100 px column that paints the edit and delete pair. rowButton applies the same
 * buttonIn geometry to the last placed column, so the hit areas match what is painted. RecordTable
 * stacks a title line, column headings tied to the row view, a fixed-height stack of rows or
 * placeholder, and a footer. showRows chooses the stack page and sets the footer text, and
 * paintEvent draws the card outline and the rules between its sections.
 */
#include "screens/dashboard/tabs/records/record_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::records {

namespace {

// The edit and delete pair centred in `column`.
QRect buttonIn(const QRect &column, IBtn::Kind kind)
{
    // The pair is two squares and one gap, centred horizontally in the column. The delete square
    // sits one side plus one gap to the right of the edit square, and both are centred vertically.
    const int pairW = 2 * IBtn::kSide + IBtn::kGap;
    const int x = column.left() + (column.width() - pairW) / 2 + (kind == IBtn::Delete ? IBtn::kSide + IBtn::kGap : 0);
    return QRect(x, column.top() + (column.height() - IBtn::kSide) / 2, IBtn::kSide, IBtn::kSide);
}

} // namespace

ColumnScheme recordColumns(QList<ListColumn> shared, const QString &buttonsTitle)
{
    shared << ListColumn::fixed(buttonsTitle, 100, Qt::AlignCenter, [](QPainter &p, const QRect &cell, int, const QWidget *) {
        IBtn::paint(p, buttonIn(cell, IBtn::Edit), IBtn::Edit);
        IBtn::paint(p, buttonIn(cell, IBtn::Delete), IBtn::Delete);
    });
    return ColumnScheme(std::move(shared));
}

QRect rowButton(const ColumnScheme &columns, const QRect &row, IBtn::Kind kind)
{
    // This relies on the scheme having been built by recordColumns, so that the last placed column
    // is the buttons column.
    return buttonIn(columns.place(row).last(), kind);
}

void paintRowDivider(QPainter &p, const QRect &row, int index, const QWidget *view)
{
    // The first row gets no line, because the rule under the headings already separates it.
    if (index > 0) p.fillRect(QRect(row.left(), row.top(), row.width(), 1), paletteAt(view).border);
}

void paintSyncState(QPainter &p, const QRect &column, qint64 isSynced)
{
    // Only the value 1 counts as synced; 0 or any other value shows Pending in amber.
    const QColor c = isSynced == 1 ? tone::color(tone::syncedGreen) : tone::color(tone::amber);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The 8 px dot starts at the column's left edge, and the text starts 14 px in, leaving a 6 px
    // gap after the dot.
    p.drawEllipse(QRectF(column.left(), column.center().y() - 3.5, 8, 8));
    p.setFont(interFont(12, 600));
    p.setPen(c);
    p.drawText(column.adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               isSynced == 1 ? QStringLiteral("Synced") : QStringLiteral("Pending"));
}

void paintCardFrame(QPainter &p, const QRect &card, const QWidget *view)
{
    const AppColorScheme &c = paletteAt(view);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    // The half-pixel inset puts the 1 px stroke on whole pixels inside the rect.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

Chip *tintedChip(const QString &objectName, int px, const QColor &role, int verticalMargin, double tint)
{
    ChipLook look;
    // The role colour is the chip's text colour; its fill is set separately, per theme, in the
    // hook below. The chip starts with empty text for callers to set.
    look.text = role;
    look.padH = 10;
    look.padV = verticalMargin;
    look.font = interFont(px, 700);
    auto *chip = new Chip(QString(), look);
    chip->setObjectName(objectName);
    chip->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
    onTheme(chip, [chip, role, tint] {
        // The look is rebuilt from the chip's current one, so only the fill changes and any other
        // look settings are kept.
        ChipLook themed = chip->look();
        themed.fill = tintAt(chip, role, tint);
        chip->setLook(themed);
    });
    return chip;
}

namespace {

QLabel *heading(const QString &text, Qt::Alignment align)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    applyTextStyle(l, {interFont(11, 700, 0.6), tone::color(tone::faint)});
    return l;
}

} // namespace

RecordTable::RecordTable(QAbstractItemModel *model, Parts parts, QWidget *parent) : QWidget(parent), m_chip(parts.chip)
{
    // The 1 px padding on every side keeps the children off the outline that paintEvent draws.
    auto *v = paddedColumn(this, {1, 1, 1, 1}, 0);

    // Title line.
    auto *title = new QWidget;
    auto *tl = paddedRow(title, {20, 16, 20, 16}, 10);
    tl->addWidget(new IconView(parts.icon, 20, parts.iconColour));
    tl->addWidget(makeThemedLabel(parts.title, interFont(15, 700), [](const AppColorScheme &c) { return c.textPrimary; }));
    tl->addStretch(1);
    // The chip is reparented into the title row and also kept in m_chip for subclasses to update.
    tl->addWidget(parts.chip);
    v->addWidget(title);

    // Column headings on a light band, over the rows' columns.
    m_labels = new ColumnHeadings(parts.columns, &heading);
    m_labels->setObjectName(QStringLiteral("columnLabels"));
    themedBackground(m_labels, [](const AppColorScheme &c) { return c.background; });
    m_labels->setFixedHeight(40);
    v->addWidget(m_labels);

    // Rows or the placeholder.
    m_body = new QStackedWidget;
    // The fixed 400 px keeps the card the same height whether it shows rows or the placeholder;
    // rows beyond that scroll inside the view.
    m_body->setFixedHeight(kBodyHeight);
    m_view = new RowView(parts.rowHeight, std::move(parts.painter), std::move(parts.buttons), std::move(parts.onTap));
    m_view->setObjectName(parts.rowsName);
    m_view->setModel(model);
    m_body->addWidget(m_view);
    // The rows are page 0 and the placeholder is page 1; showRows and showsEmptyState both depend
    // on this order.
    m_body->addWidget(parts.placeholder);
    v->addWidget(m_body);
    m_labels->follow(m_view);

    // Footer.
    auto *footer = new QWidget;
    auto *fl = new QHBoxLayout(footer);
    fl->setContentsMargins(20, 14, 20, 14);
    m_footer = makeThemedLabel(QString(), interFont(12, 400), [](const AppColorScheme &c) { return c.textSecondary; });
    m_footer->setObjectName(QStringLiteral("footer"));
    fl->addWidget(m_footer);
    fl->addStretch(1);
    v->addWidget(footer);

    // paintEvent reads the palette's colours, so a theme change only needs a repaint.
    onTheme(this, [this] { update(); });
}

QString RecordTable::footerText() const { return m_footer->text(); }
bool RecordTable::showsEmptyState() const { return m_body->currentIndex() == 1; }

void RecordTable::showRows(int count, const QString &footer)
{
    m_footer->setText(footer);
    // A count of 0 shows the placeholder and any other count shows the rows; the footer text is
    // set in both cases.
    m_body->setCurrentIndex(count == 0 ? 1 : 0);
}

void RecordTable::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &c = paletteAt(this);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Rules above and below the column headings and above the footer.
    p.setPen(Qt::NoPen);
    p.setBrush(c.border);
    // The rules run 1 px in from each side so they meet the outline. This one sits on the last
    // pixel above the headings.
    p.drawRect(QRect(1, m_labels->y() - 1, width() - 2, 1));
    // geometry().bottom() is the headings' last pixel row, so +1 is the first row below them; the
    // body's rule on the next line is placed the same way.
    p.drawRect(QRect(1, m_labels->geometry().bottom() + 1, width() - 2, 1));
    p.drawRect(QRect(1, m_body->geometry().bottom() + 1, width() - 2, 1));
}

} // namespace dk::records
