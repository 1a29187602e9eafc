/*
 * Builds each named text style as an Inter font from interFont paired with a colour. The fixed
 * styles take their colour from tones whatever the theme. The palette forms take textPrimary or
 * textSecondary of the palette given. The widget forms look up the palette in force at that widget
 * and pass it on to the palette forms, so both kinds share size, weight and spacing.
 */
#include "core/theme/app_text_styles.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"

namespace dk {

// heading and headingOf share 24 px, weight 600 and -0.3 px letter spacing; only the source of the
// colour differs.
TextStyle AppTextStyles::heading() { return {interFont(24, 600, -0.3), tone::color(tone::ink)}; }
TextStyle AppTextStyles::bodySmall() { return {interFont(14, 400), tone::color(tone::muted)}; }
TextStyle AppTextStyles::caption() { return {interFont(12, 400), tone::color(tone::muted)}; }
TextStyle AppTextStyles::buttonText() { return {interFont(15, 600, 0.2), QColor(Qt::white)}; }

TextStyle AppTextStyles::headingOf(const AppColorScheme &c) { return {interFont(24, 600, -0.3), c.textPrimary}; }
TextStyle AppTextStyles::titleOf(const AppColorScheme &c) { return {interFont(20, 600), c.textPrimary}; }
TextStyle AppTextStyles::subtitleOf(const AppColorScheme &c) { return {interFont(18, 500), c.textPrimary}; }
TextStyle AppTextStyles::labelOf(const AppColorScheme &c) { return {interFont(14, 500), c.textPrimary}; }
TextStyle AppTextStyles::bodySmallOf(const AppColorScheme &c) { return {interFont(14, 400), c.textSecondary}; }
TextStyle AppTextStyles::captionOf(const AppColorScheme &c) { return {interFont(12, 400), c.textSecondary}; }

// The palette is looked up when the call is made and the style returned is a value, so it does not
// change by itself when the theme changes later; callers build it again on changed().
TextStyle AppTextStyles::headingOf(const QWidget *w) { return headingOf(AppColorSchemeX::colors(w)); }
TextStyle AppTextStyles::titleOf(const QWidget *w) { return titleOf(AppColorSchemeX::colors(w)); }
TextStyle AppTextStyles::subtitleOf(const QWidget *w) { return subtitleOf(AppColorSchemeX::colors(w)); }
TextStyle AppTextStyles::labelOf(const QWidget *w) { return labelOf(AppColorSchemeX::colors(w)); }
TextStyle AppTextStyles::bodySmallOf(const QWidget *w) { return bodySmallOf(AppColorSchemeX::colors(w)); }
TextStyle AppTextStyles::captionOf(const QWidget *w) { return captionOf(AppColorSchemeX::colors(w)); }

} // namespace dk
