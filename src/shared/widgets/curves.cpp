/*
 * Builds the design's easing curves, each a single cubic Bézier segment whose two control points
 * are passed to the helper below.
 */
#include "shared/widgets/curves.h"

#include <QPointF>

namespace dk::Curves {

namespace {
QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve c(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0), so ending this one segment at (1, 1) spans the whole curve.
    c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}
} // namespace

QEasingCurve easeIn() { return cubic(0.42, 0, 1, 1); }
QEasingCurve easeOut() { return cubic(0, 0, 0.58, 1); }
QEasingCurve easeInOut() { return cubic(0.42, 0, 0.58, 1); }

} // namespace dk::Curves
