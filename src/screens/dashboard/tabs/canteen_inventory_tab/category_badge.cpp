/*
 * Gives each canteen category a colour and paints its name in capitals as a tinted chip, using the
 * shared chip helpers. sizeFor and paint build the same upper-cased text and the same look, so the
 * measured size matches the painted chip.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/category_badge.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/chip.h"

#include <QHash>
#include <QPainter>

namespace dk::canteen {

namespace {
// The category's colour on a pale tint of it, outlined, corner 5, in small bold capitals.
ChipLook badgeLook(const QString &category)
{
    ChipLook k = ChipLook::tint(CategoryBadge::colorFor(category), 0.10, 0.30);
    k.radius = 5;
    k.font = interFont(9, 700, 0.4);
    return k;
}
} // namespace

QColor CategoryBadge::colorFor(const QString &category)
{
    static const QHash<QString, QColor> map{
        {QStringLiteral("Drinks & Beverages"), tone::color(tone::blue)},
        {QStringLiteral("Food / Snacks"), tone::color(tone::green)},
        {QStringLiteral("Smoking Items"), QColor::fromRgba(tone::indigo)},
        {QStringLiteral("Equipment"), tone::color(tone::amber)},
        {QStringLiteral("Accessories"), QColor::fromRgba(tone::violet)},
        {QStringLiteral("Drinks"), tone::color(tone::blue)},
        {QStringLiteral("Other Items"), tone::color(tone::muted)},
    };
    // The lookup is an exact, case-sensitive match. Unknown names fall back to muted, so "drinks"
    // is muted while "Drinks" and "Drinks & Beverages" are both blue.
    return map.value(category, tone::color(tone::muted));
}

QSize CategoryBadge::sizeFor(const QString &category)
{
    return chipSize(category.toUpper(), badgeLook(category));
}

void CategoryBadge::paint(QPainter &p, const QPoint &topLeft, const QString &category)
{
    paintChip(p, QRect(topLeft, sizeFor(category)), category.toUpper(), badgeLook(category));
}

} // namespace dk::canteen
