#pragma once
// The chip of a canteen item's category, painted by a list's delegate.
#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;

namespace dk::canteen {

// The chip of a canteen item's category: the text in capitals in the category's colour.
struct CategoryBadge
{
    static QColor colorFor(const QString &category);
    static QSize sizeFor(const QString &category);
    // Paints the chip with its top left at `topLeft`.
    static void paint(QPainter &p, const QPoint &topLeft, const QString &category);
};

} // namespace dk::canteen
