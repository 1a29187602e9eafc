#pragma once
// The program's one layout rule: a window at least 1200 logical pixels wide gets the desktop
// layout, a narrower one the narrow layout. For a control, see shared/widgets/responsive_switch.h.
#include <QtGlobal>

namespace dk::Responsive {

inline constexpr int kDesktopMinWidth = 1200;

constexpr bool isDesktop(qreal windowLogicalWidth)
{
    return windowLogicalWidth >= kDesktopMinWidth;
}

} // namespace dk::Responsive
