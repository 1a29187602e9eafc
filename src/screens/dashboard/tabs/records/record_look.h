#pragma once
// The look the record tabs (canteen items, expenses) share: the role colours (green, amber,
// red, blue and the greys; fixed in both themes), the theme's neutrals and tints, labels and
// backgrounds that follow the theme, the loading spinner and the scrolling desktop page.
#include "core/theme/app_color_scheme.h"
#include "core/theme/tones.h"

#include <QColor>
#include <functional>

class QLabel;
class QWidget;

namespace dk {
struct ThemeData;
} // namespace dk

namespace dk::records {

// The neutrals of the theme in force at `w`.
const AppColorScheme &paletteAt(const QWidget *w);
// A pale tint of a role colour that reads on the theme's cards (light: the colour at
// `lightOpacity`, dark: a little stronger).
QColor tintAt(const QWidget *w, const QColor &role, double lightOpacity = 0.10);

// Runs `refresh` at each theme change (as watchTheme does), but not again from inside itself:
// a refresh that sets the widget's palette or style sheet would otherwise call itself.
void onTheme(QWidget *w, std::function<void()> refresh);
// Fills `w`'s background with a theme neutral, again at each theme change.
void themedBackground(QWidget *w, std::function<QColor(const AppColorScheme &)> colour);

// The record tabs' body pieces: the green loading spinner centred in its page, and the
// desktop page that scrolls `content` (set 20 px in from every side, the rest left free).
QWidget *centredSpinner();
QWidget *pageScroll(QWidget *content);

} // namespace dk::records
