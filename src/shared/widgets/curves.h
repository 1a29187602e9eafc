#pragma once
// The animation curves of the design (cubic Béziers).
#include <QEasingCurve>

namespace dk::Curves {

QEasingCurve easeIn();    // (0.42, 0, 1, 1)
QEasingCurve easeOut();   // (0, 0, 0.58, 1)
QEasingCurve easeInOut(); // (0.42, 0, 0.58, 1)

} // namespace dk::Curves
