#pragma once
// The small square icon buttons of the record rows and cards: an icon centred on a rounded
// tile of its pale colour. Lists paint them from their delegates.
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace dk {

void paintIconTile(QPainter &p, const QRectF &tile, const QString &icon, const QColor &iconColour, const QColor &fill,
                   qreal iconPx = 14, qreal radius = 6);

} // namespace dk
