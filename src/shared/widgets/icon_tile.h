#pragma once
// Icons as fixed pictures: the small square icon buttons of the record rows and cards (an icon
// centred on a rounded tile of its pale colour, painted by the lists' delegates), and a named
// icon, bare or centred on a tinted rounded square, as a label.
#include <QColor>
#include <QRectF>
#include <QString>

class QLabel;
class QWidget;
class QPainter;

namespace dk {

void paintIconTile(QPainter &p, const QRectF &tile, const QString &icon, const QColor &iconColour, const QColor &fill,
                   qreal iconPx = 14, qreal radius = 6);

// One named icon.
QLabel *iconLabel(const QString &name, int pixelSize, const QColor &color);
// A muted icon on a light grey square of `side` (the light dialogs' rows and heads).
QWidget *iconSquare(const QString &icon, int iconSize, int side, QWidget *parent = nullptr);
// An icon centred in a tinted rounded square.
QLabel *iconTileLabel(const QString &name, int pixelSize, const QColor &fg, const QColor &bg, int side, int radius = 8);

} // namespace dk
