/*
 * Small light-theme helpers. fill paints a widget's background with a fixed colour through its
 * palette. divider and iconSquare use fill to build a one-pixel line and a muted icon on a grey
 * square.
 */
#include "shared/widgets/monitoring/light_parts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/icon_view.h"

#include <QFrame>
#include <QLabel>

namespace dk::light {

void fill(QWidget *w, QRgb color)
{
    // Without auto-fill, the palette's Window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(color));
    w->setPalette(pal);
}

QWidget *divider(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFixedHeight(1);
    fill(rule, tone::line);
    return rule;
}

QWidget *iconSquare(const QString &icon, int iconSize, int side, QWidget *parent)
{
    auto *v = new IconView(icon, iconSize, QColor::fromRgba(tone::muted), parent);
    v->setFixedSize(side, side);
    fill(v, tone::softFill);
    return v;
}

} // namespace dk::light
