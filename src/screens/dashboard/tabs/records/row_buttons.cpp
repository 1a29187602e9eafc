/*
 * Paints one record-row button as an icon tile, choosing the icon and colours from the button
 * kind.
 */
#include "screens/dashboard/tabs/records/row_buttons.h"

#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_tile.h"

#include <QPainter>

namespace dk::records {

void IBtn::paint(QPainter &p, const QRect &rect, Kind kind)
{
    // Edit gets a blue icon on pale blue, and Delete (the only other kind) gets red on pale red.
    paintIconTile(p, QRectF(rect), kind == Edit ? QStringLiteral("edit") : QStringLiteral("delete_outline"),
                  kind == Edit ? tone::color(tone::blue) : tone::color(tone::red),
                  kind == Edit ? tone::color(tone::bluePale) : tone::color(tone::redPale));
}

} // namespace dk::records
