#pragma once
// The named text styles, all in Inter. The fixed members carry the light palette's text
// colours whatever the theme; the ...Of members take the colour of the theme in force at
// the given control.
#include "core/theme/app_color_scheme.h"
#include "core/theme/text_style.h"

class QWidget;

namespace dk {

struct AppTextStyles
{
    static TextStyle heading();    // 24, 600, -0.3, tone::ink
    static TextStyle bodySmall();  // 14, 400, tone::muted
    static TextStyle caption();    // 12, 400, tone::muted
    static TextStyle buttonText(); // 15, 600, 0.2, white

    static TextStyle headingOf(const QWidget *context);
    static TextStyle titleOf(const QWidget *context);
    static TextStyle subtitleOf(const QWidget *context);
    static TextStyle labelOf(const QWidget *context);
    static TextStyle bodySmallOf(const QWidget *context);
    static TextStyle captionOf(const QWidget *context);

    // The same, for a palette at hand.
    static TextStyle headingOf(const AppColorScheme &c);
    static TextStyle titleOf(const AppColorScheme &c);
    static TextStyle subtitleOf(const AppColorScheme &c);
    static TextStyle labelOf(const AppColorScheme &c);
    static TextStyle bodySmallOf(const AppColorScheme &c);
    static TextStyle captionOf(const AppColorScheme &c);
};

} // namespace dk
