/*
 * Helpers that present a named icon as a fixed picture. They paint it on a rounded fill with a
 * QPainter, render it to a pixmap in a QLabel (bare or on a stylesheet-tinted square), or show it
 * as an IconView on a palette-filled square.
 */
#include "shared/widgets/icon_tile.h"

#include "core/theme/app_color_scheme.h"
#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/icon_view.h"

#include <QLabel>
#include <QPainter>

namespace dk {

void paintIconTile(QPainter &p, const QRectF &tile, const QString &icon, const QColor &iconColour, const QColor &fill,
                   qreal iconPx, qreal radius)
{
    // Save and restore leave the caller's pen, brush and render hints as they were, since the
    // delegates go on painting with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, radius, radius);
    AppIcon::paint(p, tile, icon, iconColour, iconPx);
    p.restore();
}

QLabel *iconLabel(const QString &name, int pixelSize, const QColor &color)
{
    auto *l = new QLabel;
    // The pixmap is rendered once, at the ratio the label reports when created, and is not redrawn
    // afterwards.
    l->setPixmap(AppIcon::pixmap(name, pixelSize, color, l->devicePixelRatioF()));
    l->setFixedSize(pixelSize, pixelSize);
    return l;
}

QLabel *iconTileLabel(const QString &name, int pixelSize, const QColor &fg, const QColor &bg, int side, int radius)
{
    auto *l = new QLabel;
    l->setPixmap(AppIcon::pixmap(name, pixelSize, fg, l->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(side, side);
    // The label's fill and rounded corners come from a stylesheet, with the colour turned into CSS
    // text by cssColour.
    l->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}").arg(cssColour(bg)).arg(radius));
    return l;
}

QWidget *iconSquare(const QString &icon, int iconSize, int side, QWidget *parent)
{
    auto *v = new IconView(icon, iconSize, tone::color(tone::muted), parent);
    // The fixed side may exceed the icon size, giving a padded square around the icon.
    v->setFixedSize(side, side);
    // IconView paints only the icon, so the square's fill comes from the palette.
    fillBackground(v, tone::color(tone::softFill));
    return v;
}

} // namespace dk
