/*
 * Paints the narrow list's rows. Each row is drawn as a rounded card inset within the row: the
 * avatar, name, display id and balance badge on the first line, then a phone icon, the phone text
 * and three action tiles on the second. `cardRect` and `secondLine` give the geometry to both
 * `paint` and `actionTile`, so clicks handled by the base delegate land on the tiles drawn here.
 * Name and phone texts come from the table's `ColumnScheme` for the same row. `MobileList` is a
 * `MembersListCard` with a `MobileCard` delegate and no column header.
 */
#include "screens/dashboard/tabs/members_tab/members_mobile_list.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/members_tab/members_desktop_table.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/app_icon.h"

#include <QListView>
#include <QPainter>
#include <QScrollBar>

namespace dk::members {

namespace {

// The horizontal inset of the card from each side of its row.
constexpr int kInset = 12; // the card's space inside its row
// The padding between the card's sides and its contents.
constexpr int kPad = 14;

QRect cardRect(const QRect &row)
{
    // The 4-pixel gap above and below each card means a 108-pixel row holds a 100-pixel card.
    return row.adjusted(kInset, 4, -kInset, -4);
}

QRect secondLine(const QRect &row)
{
    const QRect card = cardRect(row).adjusted(kPad, 0, -kPad, 0);
    // For a row starting at y 0, the card starts at 4 and the second line covers y 64 to 97,
    // inside the card, which ends at 103.
    return QRect(card.left(), card.top() + 60, card.width(), 34);
}

} // namespace

MobileCard::MobileCard(const MembersListModel *model, MemberActions actions, QWidget *context)
    : MemberRowDelegate(std::move(actions), context), m_context(context), m_columns(memberColumns(model))
{
}

QRect MobileCard::actionTile(const QRect &row, RowAction action) const
{
    // This uses the same line as `paint`, and `RowAction`'s values 0 to 2 index the tiles in the
    // painted order: ledger, edit, delete.
    return RowActionButton::rowTiles(secondLine(row)).at(int(action));
}

void MobileCard::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const MemberModel *m = memberOf(index);
    if (!m) return;
    static const QFont nameFont = interFont(14, 600);
    static const QFont smallFont = interFont(11);
    static const QFont cellFont = interFont(13);
    // `option.widget` can be null, and then the widget given at construction supplies the colour
    // scheme.
    const QWidget *context = option.widget ? option.widget : m_context;
    const AppColorScheme &c = AppColorSchemeX::colors(context);
    const QRect card = cardRect(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool dark = c.background.lightness() < 128;
    p->setPen(QPen(c.border, 1));
    p->setBrush(dark ? c.surface : c.background);
    // The half-pixel inset puts the antialiased 1-pixel border on whole pixels.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRect inner = card.adjusted(kPad, 0, -kPad, 0);
    // first line: avatar, name over id, badge
    const QRect avatar(inner.left(), card.top() + 12, 38, 38);
    paintAvatar(*p, avatar, context);
    const QString badge = balanceBadge(*m);
    // This width matches the chip `paintBadge` draws: the same font, plus 10 pixels of padding on
    // each side. The badge is then right-aligned in this area.
    const int badgeWidth = QFontMetrics(interFont(10, 700, 0.3)).horizontalAdvance(badge) + 20;
    const QRect badgeArea(inner.right() + 1 - badgeWidth, avatar.top(), badgeWidth, avatar.height());
    paintBadge(*p, badgeArea, *m, Qt::AlignRight);
    const int textLeft = avatar.right() + 12;
    // `qMax` keeps the text width from going negative when the badge leaves no room.
    const int textWidth = qMax(0, badgeArea.left() - 8 - textLeft);
    p->setFont(nameFont);
    p->setPen(c.textPrimary);
    p->drawText(QRect(textLeft, avatar.top(), textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(m_columns.text(Info, index.row()), Qt::ElideRight, textWidth));
    p->setFont(smallFont);
    p->setPen(c.textSecondary);
    p->drawText(QRect(textLeft, avatar.top() + 21, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter, displayId(*m));

    // second line: phone and the three buttons
    const QRect line = secondLine(option.rect);
    AppIcon::paint(*p, QRectF(line.left(), line.top() + (line.height() - 16) / 2.0, 16, 16), QStringLiteral("phone"),
                   tone::color(tone::faint), 15);
    // The phone text leaves 22 pixels for the icon, plus the buttons' width and an 8-pixel gap.
    const QRect phone(line.left() + 22, line.top(), qMax(0, line.width() - 22 - RowActionButton::rowWidth() - 8), line.height());
    p->setFont(cellFont);
    p->setPen(c.textPrimary);
    p->drawText(phone, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(cellFont).elidedText(m_columns.text(Phone, index.row()), Qt::ElideRight, phone.width()));
    // The callbacks are left empty because clicks are handled by `editorEvent`; these buttons are
    // only painted.
    const QList<RowActionButton> buttons = RowActionButton::rowActions({}, {}, {});
    const QList<QRect> tiles = RowActionButton::rowTiles(line);
    // The loop of three relies on `rowActions` and `rowTiles` each returning three entries.
    for (int i = 0; i < 3; ++i) buttons[i].paint(*p, tiles[i], dark);
    p->restore();
}

MobileList::MobileList(MembersListModel *model, MemberActions actions, QWidget *parent)
    : MembersListCard(model, new MobileCard(model, std::move(actions), parent), nullptr, parent)
{
    setObjectName(QStringLiteral("membersMobileList"));
}

} // namespace dk::members
