#pragma once
// Building blocks the owner's dashboard tabs share (their colours are the theme's tones, the
// same in light and dark mode): white cards, plain-text labels, the header's title block and
// search field, the square action tiles, the sync dot, chips, icons, the parts of their
// tables and lists.
#include "core/theme/tones.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/rounded_card.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace dk {
class ColumnScheme;
}

namespace dk::tab_parts {
// A record's name in Inter: one line that gives way to the amounts, badges and buttons beside
// it (elided where it does not fit, whole in its tooltip then).
QLabel *nameText(const QString &s, qreal px, int weight, const QColor &colour);

// The colour as a style sheet value.
QString css(const QColor &c);
// A white frame with a light grey border and rounded corners (drawn by its style sheet).
QFrame *card(int radius = 12, QWidget *parent = nullptr);
// One named icon.
QLabel *icon(const QString &name, int pixelSize, const QColor &color);
// An icon centred in a tinted rounded square.
QLabel *iconTile(const QString &name, int pixelSize, const QColor &fg, const QColor &bg, int side, int radius = 8);

// A filled rectangle: page backgrounds, header bands, thin lines.
QWidget *filled(QRgb colour, QWidget *parent = nullptr);

// The title in bold with "Home › <crumb>" under it (the crumb in the accent green).
QWidget *titleBlock(const QString &title, const QString &crumb);

// A search field: search icon, white fill, light grey outline that turns green with focus.
// A width of 0 lets it take the width it is given.
QWidget *searchField(const QString &hint, int width, int height = 38);
QLineEdit *searchEditOf(QWidget *field);

// A square tile holding one icon; a tap anywhere on it runs the action. With `hoverTint`
// the tile takes the icon colour at 15 % opacity while pointed at (over 120 ms).
class TileButton : public QAbstractButton
{
public:
    static constexpr int kHoverMs = 120;
    TileButton(const QString &icon, int iconPx, QRgb iconColour, QRgb tileColour, std::function<void()> onTap,
               bool hoverTint, int side = 32, QWidget *parent = nullptr);
    QString iconName() const { return m_icon; }
    QColor iconColour() const { return m_iconColour; }
    QColor tileColour() const { return m_tileColour; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString m_icon;
    int m_iconPx;
    QColor m_iconColour, m_tileColour;
    bool m_hoverTint;
    bool m_hovered = false;
    QVariantAnimation m_hover;
};

// An 8-pixel dot and "Synced" (green) when isSynced is 1, else "Pending" (amber).
QWidget *syncDot(qint64 isSynced);

// A small rounded chip with a text (corner 6, 8 px beside the text, 3 above and below).
Chip *chip(const QString &text, QRgb background, QRgb textColour, qreal px = 11, int weight = 600);

// A header cell of a desktop table: small bold grey capitals, left or right aligned.
QLabel *headerCell(const QString &label, bool rightAligned);

// The top of a desktop table card in `col`: `title` in its band, a rule, the column head
// (header cells laid out by `columns`, a right-aligned column's heading right-aligned), a rule.
void addTableHead(QVBoxLayout *col, QWidget *title, const ColumnScheme &columns);

// The rows and cards of the Table Control and Pricing Rules lists:
// - the green-tinted tile (40 px, corner 10) with a 20-px accent icon that opens each of them;
// - a list's title line: the accent icon, the bold title, room to the end and `end` there;
// - a desktop row of `row`: the layout its cells go in (20 px in, 12 apart, as the column
//   head's) over a grey line;
// - a desktop row's last cell: `buttons` at its right end, 8 px apart;
// - a desktop table's footer in `col` ("Showing ..."), named `objectName`;
// - a narrow card of `card`: a white card whose row (14 px in, 12 apart) opens with `tile`;
// - the edit and delete buttons of a narrow card, one above the other at the row's end;
// - a narrow list's column in `content` (cards 10 apart), headed by a card holding `title`;
// - `content` shown in `owner` in a scrolling page (scrollBody), `margin` around it.
QWidget *accentIconTile(const QString &icon);
QWidget *listTitle(const QString &icon, const QString &title, QWidget *end = nullptr);
QHBoxLayout *desktopRow(QWidget *row);
QWidget *actionsCell(std::initializer_list<QWidget *> buttons);
QLabel *addTableFooter(QVBoxLayout *col, qsizetype count, const QString &what, const QString &objectName);
QHBoxLayout *mobileCard(QWidget *card, QWidget *tile);
void addCardButtons(QHBoxLayout *row, QWidget *edit, QWidget *del);
QVBoxLayout *mobileListColumn(QWidget *content, QWidget *title);
QWidget *showScrolling(QWidget *owner, QWidget *content, int margin);

// Skeletons: blank white cards of `height`, 12 apart, each under a shimmer; or one card of
// skeleton table rows.
QWidget *shimmerCards(int count, int height, int margin);
QWidget *shimmerTableCard(int rows, int margin);

// A vertical scroll area without a frame over the page background, always scrollable by a
// pull, holding `content`; margins around it.
QWidget *scrollBody(QWidget *content, int margin);

} // namespace dk::tab_parts

namespace dk::tab_parts {

// The close button of the dialogs: a cross on a grey tile.
QAbstractButton *closeTile(std::function<void()> onTap);

} // namespace dk::tab_parts
