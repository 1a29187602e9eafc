#pragma once
// Runs `refresh` whenever the theme in force at `w` may have changed: the application's
// theme changed (also every frame of its animation), a fixed theme scope was set around `w`
// (its palette changed), or `w` moved under another parent. Also runs it once at once.
#include "core/theme/text_style.h"

#include <functional>

class QWidget;

namespace dk {

void watchTheme(QWidget *w, std::function<void()> refresh);

// Font and text colour of a label-like control.
void applyTextStyle(QWidget *w, const TextStyle &style);

} // namespace dk
