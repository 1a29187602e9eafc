#include "screens/dashboard/tabs/canteen_inventory_tab/category_badge.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/records/record_look.h"

#include <QHash>
#include <QPainter>

namespace dk::canteen {

using namespace records::colours;

namespace {
QFont badgeFont() { return interFont(9, 700, 0.4); }
} // namespace

QColor CategoryBadge::colorFor(const QString &category)
{
    static const QHash<QString, QColor> map{
        {QStringLiteral("Drinks & Beverages"), kBlue},
        {QStringLiteral("Food / Snacks"), kGreen},
        {QStringLiteral("Smoking Items"), QColor::fromRgba(tone::indigo)},
        {QStringLiteral("Equipment"), kAmber},
        {QStringLiteral("Accessories"), QColor::fromRgba(tone::violet)},
        {QStringLiteral("Drinks"), kBlue},
        {QStringLiteral("Other Items"), kSlate},
    };
    return map.value(category, kSlate);
}

QSize CategoryBadge::sizeFor(const QString &category)
{
    const QFontMetrics fm(badgeFont());
    return {fm.horizontalAdvance(category.toUpper()) + 16, fm.height() + 6};
}

void CategoryBadge::paint(QPainter &p, const QPoint &topLeft, const QString &category)
{
    const QColor c = colorFor(category);
    const QRect r(topLeft, sizeFor(category));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(c, 0.30), 1));
    p.setBrush(withOpacity(c, 0.10));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setFont(badgeFont());
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, category.toUpper());
    p.restore();
}

} // namespace dk::canteen
