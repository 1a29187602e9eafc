/*
 * Draws the focus ring as a rounded stroke kept inside the outline, with an optional thinner inner
 * line in a contrasting colour.
 */
#include "shared/widgets/focus_ring.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPen>

namespace dk {

QColor FocusRing::colour(const QWidget *context) { return themeOf(context).input.focused.color; }

void FocusRing::paint(QPainter &p, const QRectF &outline, qreal radius, const QColor &colour, const QColor &gap)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Insetting by half the 2 px stroke keeps it inside `outline`. The radius shrinks by the same
    // amount, clamped at 0, so the curves stay concentric.
    const qreal half = kWidth / 2;
    p.setPen(QPen(colour, kWidth));
    p.drawRoundedRect(outline.adjusted(half, half, -half, -half), qMax<qreal>(0, radius - half),
                      qMax<qreal>(0, radius - half));
    if (gap.isValid()) {
        // The inner line is centred 2.75 in and is 1.5 wide, so it spans 2.0 to 3.5 and starts
        // exactly at the ring's inner edge.
        const qreal in = kWidth + 0.75;
        p.setPen(QPen(gap, 1.5));
        p.drawRoundedRect(outline.adjusted(in, in, -in, -in), qMax<qreal>(0, radius - in), qMax<qreal>(0, radius - in));
    }
    p.restore();
}

} // namespace dk
