#pragma once
// The parts of the dashboard's record lists (tables, pricing rules): a desktop table is a card
// with a title band, a column head laid out by a ColumnScheme, rows and a footer; a narrow list
// is a column of cards headed by a title card. Their colours are the theme's tones, the same
// in light and dark mode.
#include <QString>
#include <QtGlobal>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace dk {

class ColumnScheme;

// A record's sync cell: an 8-pixel dot and "Synced" (green) when isSynced is 1, else
// "Pending" (amber).
QWidget *syncDot(qint64 isSynced);

// A header cell of a desktop table: small bold grey capitals, left or right aligned.
QLabel *headerCell(const QString &label, bool rightAligned);

// The top of a desktop table card in `col`: `title` in its band, a rule, the column head
// (header cells laid out by `columns`, a right-aligned column's heading right-aligned), a rule.
void addTableHead(QVBoxLayout *col, QWidget *title, const ColumnScheme &columns);

// The rows and cards of the lists:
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
// skeleton table rows. A skeleton asks for no height: it shows the cards or rows its page's
// height holds whole, up to `count` or `rows`.
QWidget *shimmerCards(int count, int height, int margin);
QWidget *shimmerTableCard(int rows, int margin);

// A vertical scroll area without a frame over the page background, always scrollable by a
// pull, holding `content`; margins around it.
QWidget *scrollBody(QWidget *content, int margin);

} // namespace dk
