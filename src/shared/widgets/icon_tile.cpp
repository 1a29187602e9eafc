#include "shared/widgets/icon_tile.h"

#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk {

void paintIconTile(QPainter &p, const QRectF &tile, const QString &icon, const QColor &iconColour, const QColor &fill,
                   qreal iconPx, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, radius, radius);
    AppIcon::paint(p, tile, icon, iconColour, iconPx);
    p.restore();
}

} // namespace dk
