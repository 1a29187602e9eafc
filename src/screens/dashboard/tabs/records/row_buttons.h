#pragma once
// The edit and delete buttons of a record row or card (IBtn), painted by a list's delegate.
#include <QRect>

class QPainter;

namespace dk::records {

// The small square icon button of the rows and cards: a 14-px icon on a square of its pale
// colour (6 px around it, corner 6). Always used as a pair, edit then delete, 6 px apart.
struct IBtn
{
    enum Kind { Edit, Delete };
    static constexpr int kSide = 26; // 14 + 2 × 6
    static constexpr int kGap = 6;

    // Paints a button of `kind` in `rect`.
    static void paint(QPainter &p, const QRect &rect, Kind kind);
};

} // namespace dk::records
