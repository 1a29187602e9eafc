#pragma once
// Named Material icons painted from the bundled icon font ("close", "search", "visibility").
// The names are those of the font's code point list (resources/fonts/*.codepoints).
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace dk::AppIcon {

// The icon's code point, or 0 for an unknown name.
char32_t codepoint(const QString &name);
bool exists(const QString &name);

QFont font(qreal pixelSize);

// Paints the icon centred in `rect` at `pixelSize` (the rect's smaller side when 0).
void paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color, qreal pixelSize = 0);

QPixmap pixmap(const QString &name, int pixelSize, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, int pixelSize, const QColor &color);

} // namespace dk::AppIcon
