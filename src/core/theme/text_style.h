#pragma once
// A font with its colour: what the theme and AppTextStyles hand to the controls.
#include <QColor>
#include <QFont>

namespace dk {

struct TextStyle
{
    QFont font;
    QColor color;

    TextStyle withColor(const QColor &c) const { return {font, c}; }
};

} // namespace dk
