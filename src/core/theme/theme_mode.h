#pragma once
// Which of the two themes the system asks for. Qt 6.4 has no colour-scheme hint, so the
// choice is, in this order: an explicit override (setThemeModeOverride, for tests and
// screenshots, or DORVEL_THEME=light|dark in the environment), the desktop portal's
// org.freedesktop.appearance color-scheme over D-Bus (when the library is built with
// QtDBus and a bus answers), and last the lightness of the system palette.
#include "core/theme/app_theme.h"

#include <QPalette>
#include <QStringView>
#include <optional>

namespace dk {

std::optional<Brightness> parseThemeMode(QStringView text);

void setThemeModeOverride(std::optional<Brightness> mode);
// The override set above, else the one of DORVEL_THEME, else none.
std::optional<Brightness> themeModeOverride();

// The portal's preference: Dark for 1, Light for 2, none for 0 ("no preference"), no bus,
// no portal or a build without QtDBus. Fails fast (short time-out) without a bus.
std::optional<Brightness> portalColorScheme();

// Dark when the palette's window colour is darker than its text colour.
Brightness brightnessFromPalette(const QPalette &palette);

Brightness detectSystemBrightness(const QPalette &systemPalette);

} // namespace dk
