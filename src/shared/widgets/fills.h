#pragma once
// Plain fills: a widget's background in one colour, and the one-pixel rules between parts.
#include <QColor>
#include <Qt>

class QWidget;

namespace dk {

// `w` fills its background with `colour` (its palette's window colour, drawn by Qt).
void fillBackground(QWidget *w, const QColor &colour);
// A widget that paints itself in one colour: page backgrounds, header bands.
QWidget *filledBox(QRgb colour, QWidget *parent = nullptr);
// A one-pixel line of `colour`: across (1 high) or upright (1 wide).
QWidget *ruleLine(const QColor &colour, Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
// A one-pixel line across in the theme's border colour, following the theme.
QWidget *themedRule(QWidget *parent = nullptr);

} // namespace dk
