/*
 * Lays out and paints the desktop member list. memberColumns builds one ColumnScheme, and both
 * DesktopRow and TableHeader are built from it, so header captions and row cells use the same
 * widths: shares of 3 : 2 : 2 : 2 and a fixed 120 px actions column. DesktopRow paints each cell
 * from the model's member at that row, then a border line under the row; actionTile maps an action
 * to its tile in the actions cell. DesktopTable puts the row delegate and the header into a
 * MembersListCard.
 */
#include "screens/dashboard/tabs/members_tab/members_desktop_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/members_tab/members_list_model.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QPainter>

namespace dk::members {

ColumnScheme memberColumns(const MembersListModel *model)
{
    // Each cell reads the member at the painted row through the captured model pointer, so the
    // scheme always shows the model's current rows.
    auto member = [model](int row) -> const MemberModel & { return *model->memberAt(row); };
    // A member without a number shows N/A, both in the painted cell and in the text the column
    // gives to its readers.
    auto phone = [member](int row) { return member(row).number.value_or(QStringLiteral("N/A")); };
    return ColumnScheme(
        {ListColumn::shared(QStringLiteral("MEMBER INFO"), 3,
                            [member](QPainter &p, const QRect &cell, int row, const QWidget *view) {
                                // Static fonts are built on the first paint and reused for every
                                // later row.
                                static const QFont nameFont = interFont(14, 600);
                                static const QFont smallFont = interFont(11);
                                const AppColorScheme &c = AppColorSchemeX::colors(view);
                                const MemberModel &m = member(row);
                                // The 38 px avatar is centred vertically; in a 68 px cell it
                                // starts 15 px down.
                                const QRect avatar(cell.left(), cell.top() + (cell.height() - 38) / 2, 38, 38);
                                paintAvatar(p, avatar, view);
                                // The text starts 13 px right of the avatar and ends about 8 px
                                // before the cell's right edge. For a cell from x 0 to 299:
                                // avatar.right 37, left 50, width 299 - 37 - 21 = 241. qMax stops
                                // a negative width in a narrow cell.
                                const QRect text(avatar.right() + 13, cell.top(), qMax(0, cell.right() - avatar.right() - 21),
                                                 cell.height());
                                const QFontMetrics nfm(nameFont);
                                p.setFont(nameFont);
                                p.setPen(c.textPrimary);
                                p.drawText(QRect(text.left(), cell.top() + 14, text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                                           nfm.elidedText(m.name, Qt::ElideRight, text.width()));
                                p.setFont(smallFont);
                                p.setPen(c.textSecondary);
                                p.drawText(QRect(text.left(), cell.top() + 35, text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                                           displayId(m));
                            },
                            [member](int row) { return member(row).name; }),
         ListColumn::shared(QStringLiteral("PHONE NUMBER"), 2,
                            [phone](QPainter &p, const QRect &cell, int row, const QWidget *view) {
                                static const QFont cellFont = interFont(13);
                                AppIcon::paint(p, QRectF(cell.left(), cell.top() + (cell.height() - 16) / 2.0, 16, 16),
                                               QStringLiteral("phone"), tone::color(tone::faint), 15);
                                p.setFont(cellFont);
                                p.setPen(AppColorSchemeX::colors(view).textPrimary);
                                // The number starts 22 px in, past the 16 px icon, and is elided 8
                                // px before the cell's right edge.
                                const QRect number = cell.adjusted(22, 0, -8, 0);
                                p.drawText(number, Qt::AlignLeft | Qt::AlignVCenter,
                                           QFontMetrics(cellFont).elidedText(phone(row), Qt::ElideRight, number.width()));
                            },
                            phone),
         ListColumn::shared(QStringLiteral("ACCOUNT STATUS"), 2,
                            [member](QPainter &p, const QRect &cell, int row, const QWidget *) {
                                paintBadge(p, cell, member(row), Qt::AlignLeft);
                            }),
         ListColumn::shared(QStringLiteral("SYNC"), 2,
                            [member](QPainter &p, const QRect &cell, int row, const QWidget *) {
                                static const QFont syncFont = interFont(12, 600);
                                // Only a value of exactly 1 counts as synced; any other value
                                // paints the amber "Pending".
                                const bool synced = member(row).isSynced == 1;
                                const QColor syncColor =
                                    synced ? tone::color(tone::syncedGreen) : tone::color(tone::amber);
                                p.setRenderHint(QPainter::Antialiasing);
                                p.setPen(Qt::NoPen);
                                p.setBrush(syncColor);
                                // The 8 px dot is centred vertically, and the word starts 16 px
                                // in, after the dot.
                                p.drawEllipse(QRectF(cell.left(), cell.top() + cell.height() / 2.0 - 4, 8, 8));
                                p.setFont(syncFont);
                                p.setPen(syncColor);
                                p.drawText(cell.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                           synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
                            }),
         ListColumn::fixed(QStringLiteral("ACTIONS"), 120, Qt::AlignRight,
                           [](QPainter &p, const QRect &cell, int, const QWidget *view) {
                               // The three buttons get empty callbacks because they are only drawn
                               // here; they are drawn into the same rowTiles that actionTile
                               // returns.
                               const QList<RowActionButton> buttons = RowActionButton::rowActions({}, {}, {});
                               const QList<QRect> tiles = RowActionButton::rowTiles(cell);
                               // Lightness below 128 (on Qt's 0–255 scale) counts as a dark
                               // scheme.
                               const bool dark = AppColorSchemeX::colors(view).background.lightness() < 128;
                               for (int i = 0; i < 3; ++i) buttons[i].paint(p, tiles[i], dark);
                           })},
        20, ColumnScheme::Split::WholeUnits);
}

DesktopRow::DesktopRow(const MembersListModel *model, MemberActions actions, QWidget *context)
    : MemberRowDelegate(std::move(actions), context), m_context(context), m_columns(memberColumns(model))
{
}

QRect DesktopRow::actionTile(const QRect &row, RowAction action) const
{
    // The action's enum value is the index into the ACTIONS cell's tiles, so RowAction's order has
    // to match the tile order.
    return RowActionButton::rowTiles(m_columns.cell(row, Actions)).at(int(action));
}

void DesktopRow::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // An index with no member paints nothing, not even the line under the row.
    if (!memberOf(index)) return;
    // When the view passes no widget, the context given at construction supplies the colours.
    const QWidget *context = option.widget ? option.widget : m_context;
    const QRect r = option.rect;
    // save and restore keep the fonts, pens, brushes and antialiasing set by the cells from
    // leaking into the next row's painting.
    p->save();
    m_columns.paintRow(*p, r, index.row(), context);
    // the line under the row
    p->setPen(QPen(AppColorSchemeX::colors(context).border, 1));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->restore();
}

namespace {

// The label factory ColumnHeadings uses for each caption; its style is set again whenever the
// theme watch runs.
QLabel *caption(const QString &text, Qt::Alignment align)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    watchTheme(l, [l] { applyTextStyle(l, {interFont(11, 700, 0.5), AppColorSchemeX::colors(l).textSecondary}); });
    return l;
}

} // namespace

TableHeader::TableHeader(const MembersListModel *model, QWidget *parent)
    : ColumnHeadings(memberColumns(model), &caption, parent)
{
    setObjectName(QStringLiteral("tableHeader"));
    setFixedHeight(40);
}

void TableHeader::paintEvent(QPaintEvent *)
{
    const AppColorScheme &c = AppColorSchemeX::colors(this);
    QPainter p(this);
    const QRect r = rect();
    const bool dark = c.background.lightness() < 128;
    // In a dark scheme the band uses the surface colour, in a light one the background, with a
    // border line at both top and bottom.
    p.fillRect(r, dark ? c.surface : c.background);
    p.setPen(QPen(c.border, 1));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

DesktopTable::DesktopTable(MembersListModel *model, MemberActions actions, QWidget *parent)
    : MembersListCard(model, new DesktopRow(model, std::move(actions), parent), new TableHeader(model), parent)
{
    setObjectName(QStringLiteral("membersDesktopTable"));
}

} // namespace dk::members
