#pragma once
// A font with its colour: what the theme and AppTextStyles hand to the controls.
#include "core/theme/app_fonts.h"

#include <QColor>
#include <QFont>

namespace dk {

struct TextStyle
{
    QFont font;
    QColor color;

    TextStyle withColor(const QColor &c) const { return {font, c}; }
};

// Inter at `px` pixels of `weight` in a fixed colour.
inline TextStyle interStyle(qreal px, int weight, QRgb colour) { return {interFont(px, weight), QColor::fromRgba(colour)}; }

} // namespace dk
