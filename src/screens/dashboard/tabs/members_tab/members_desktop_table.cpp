#include "screens/dashboard/tabs/members_tab/members_desktop_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk::members {

DesktopColumns DesktopColumns::of(const QRect &row)
{
    DesktopColumns c;
    const QRect inner = row.adjusted(kPadding, 0, -kPadding, 0);
    const int shared = qMax(0, inner.width() - kActionsWidth);
    const int unit = shared / 9;
    int x = inner.left();
    auto take = [&](int shares) {
        const QRect r(x, row.top(), unit * shares, row.height());
        x += unit * shares;
        return r;
    };
    c.info = take(3);
    c.phone = take(2);
    c.status = take(2);
    c.sync = take(2);
    c.actions = QRect(inner.right() + 1 - kActionsWidth, row.top(), kActionsWidth, row.height());
    return c;
}

DesktopRow::DesktopRow(MemberActions actions, QWidget *context)
    : MemberRowDelegate(std::move(actions), context), m_context(context)
{
}

QRect DesktopRow::actionTile(const QRect &row, RowAction action) const
{
    return RowActionButton::rowTiles(DesktopColumns::of(row).actions).at(int(action));
}

void DesktopRow::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const MemberModel *m = memberOf(index);
    if (!m) return;
    static const QFont nameFont = interFont(14, 600);
    static const QFont smallFont = interFont(11);
    static const QFont cellFont = interFont(13);
    static const QFont syncFont = interFont(12, 600);
    const QWidget *context = option.widget ? option.widget : m_context;
    const AppColorScheme &c = AppColorSchemeX::colors(context);
    const QRect r = option.rect;
    const DesktopColumns cols = DesktopColumns::of(r);
    p->save();

    // MEMBER INFO
    const QRect avatar(cols.info.left(), r.top() + (r.height() - 38) / 2, 38, 38);
    paintAvatar(*p, avatar, context);
    const QRect text(avatar.right() + 13, r.top(), qMax(0, cols.info.right() - avatar.right() - 21), r.height());
    const QFontMetrics nfm(nameFont);
    p->setFont(nameFont);
    p->setPen(c.textPrimary);
    p->drawText(QRect(text.left(), r.top() + 14, text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                nfm.elidedText(m->name, Qt::ElideRight, text.width()));
    p->setFont(smallFont);
    p->setPen(c.textSecondary);
    p->drawText(QRect(text.left(), r.top() + 35, text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, displayId(*m));

    // PHONE NUMBER
    AppIcon::paint(*p, QRectF(cols.phone.left(), r.top() + (r.height() - 16) / 2.0, 16, 16), QStringLiteral("phone"),
                   kLightGrey, 15);
    p->setFont(cellFont);
    p->setPen(c.textPrimary);
    const QRect phone = cols.phone.adjusted(22, 0, -8, 0);
    p->drawText(phone, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(cellFont).elidedText(m->number.value_or(QStringLiteral("N/A")), Qt::ElideRight, phone.width()));

    // ACCOUNT STATUS
    paintBadge(*p, cols.status, *m, Qt::AlignLeft);

    // SYNC
    const bool synced = m->isSynced == 1;
    const QColor syncColor = synced ? kSyncGreen : kAmber;
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(syncColor);
    p->drawEllipse(QRectF(cols.sync.left(), r.top() + r.height() / 2.0 - 4, 8, 8));
    p->setFont(syncFont);
    p->setPen(syncColor);
    p->drawText(cols.sync.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));

    // ACTIONS
    const QList<RowActionButton> buttons = RowActionButton::rowActions({}, {}, {});
    const QList<QRect> tiles = RowActionButton::rowTiles(cols.actions);
    const bool dark = c.background.lightness() < 128;
    for (int i = 0; i < 3; ++i) buttons[i].paint(*p, tiles[i], dark);

    // the line under the row
    p->setPen(QPen(c.border, 1));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->restore();
}

TableHeader::TableHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tableHeader"));
    setFixedHeight(40);
}

QStringList TableHeader::captions() const
{
    return {QStringLiteral("MEMBER INFO"), QStringLiteral("PHONE NUMBER"), QStringLiteral("ACCOUNT STATUS"),
            QStringLiteral("SYNC"), QStringLiteral("ACTIONS")};
}

void TableHeader::paintEvent(QPaintEvent *)
{
    static const QFont font = interFont(11, 700, 0.5);
    const AppColorScheme &c = AppColorSchemeX::colors(this);
    QPainter p(this);
    const QRect r = rect();
    const bool dark = c.background.lightness() < 128;
    p.fillRect(r, dark ? c.surface : c.background);
    p.setPen(QPen(c.border, 1));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    const DesktopColumns cols = DesktopColumns::of(r);
    const QStringList text = captions();
    p.setFont(font);
    p.setPen(c.textSecondary);
    p.drawText(cols.info, Qt::AlignLeft | Qt::AlignVCenter, text[0]);
    p.drawText(cols.phone, Qt::AlignLeft | Qt::AlignVCenter, text[1]);
    p.drawText(cols.status, Qt::AlignLeft | Qt::AlignVCenter, text[2]);
    p.drawText(cols.sync, Qt::AlignLeft | Qt::AlignVCenter, text[3]);
    p.drawText(cols.actions, Qt::AlignRight | Qt::AlignVCenter, text[4]);
}

DesktopTable::DesktopTable(MembersListModel *model, MemberActions actions, QWidget *parent)
    : MembersListCard(model, new DesktopRow(std::move(actions), parent), new TableHeader, parent)
{
    setObjectName(QStringLiteral("membersDesktopTable"));
}

} // namespace dk::members
