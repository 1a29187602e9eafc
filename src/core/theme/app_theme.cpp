/*
 * Turns one palette into a complete ThemeData: colour roles, styles for inputs, buttons, check
 * boxes, cards, menus, dialogs, snack bars and chips, and a QPalette for stock widgets. light()
 * and dark() only choose the palette and brightness and hand them to build. build fills every part
 * from the palette's colours, white, two tones and fixed sizes. Any palette therefore yields a
 * whole theme, including the interpolated ones the theme controller passes at each animation step.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"

namespace dk {

namespace {

// onPrimary, onSecondary and onError, the filled button's label and the check box's tick all use
// this white in both themes.
const QColor kWhite = QColor(0xFF, 0xFF, 0xFF);

TextStyle inter(qreal px, int weight, const QColor &c, qreal spacing = 0)
{
    return {interFont(px, weight, spacing), c};
}

} // namespace

ThemeData AppTheme::light()
{
    return build(AppColorScheme::light(), Brightness::Light);
}

ThemeData AppTheme::dark()
{
    return build(AppColorScheme::dark(), Brightness::Dark);
}

ThemeData AppTheme::build(const AppColorScheme &p, Brightness brightness)
{
    ThemeData t;
    t.brightness = brightness;
    t.colors = p;
    t.scaffoldBackground = p.background;
    t.primaryColor = p.primary;

    // The roles repeat palette colours under role names. secondary is a fixed dark green from
    // tones, not from the palette, so it does not move while the palette animates.
    ColorRoles &s = t.colorScheme;
    s.brightness = brightness;
    s.primary = p.primary;
    s.onPrimary = kWhite;
    s.secondary = tone::color(tone::greenNight);
    s.onSecondary = kWhite;
    s.error = p.error;
    s.onError = kWhite;
    s.surface = p.surface;
    s.onSurface = p.textPrimary;
    // withOpacity sets alpha to 12 % of full, about 31 of 255, whatever the primary's own alpha.
    s.primaryContainer = withOpacity(p.primary, 0.12);
    s.onPrimaryContainer = p.primary;
    s.onSurfaceVariant = p.textSecondary;
    s.outline = p.border;
    s.background = p.background;
    s.onBackground = p.textPrimary;
    s.surfaceVariant = p.card;

    t.textFont = interFont(14);
    t.bodyColor = p.textPrimary;
    t.displayColor = p.textPrimary;

    InputTheme &in = t.input;
    in.fill = p.inputFill;
    in.contentPadding = 14;
    in.radius = 12;
    in.label = inter(14, 500, p.textSecondary);
    in.floatingLabel = inter(13, 600, p.primary);
    in.hint = inter(14, 400, p.hint);
    in.error = inter(12, 400, p.error);
    in.iconFocused = p.primary;
    in.iconIdle = p.textSecondary;
    // Border widths by state: 1 px at rest and on error, 1.5 px when focused; disabled keeps 1 px
    // with the border colour at half alpha.
    in.enabled = {p.border, 1};
    in.focused = {p.primary, 1.5};
    in.errorBorder = {p.error, 1};
    in.focusedError = {p.error, 1.5};
    in.disabled = {withOpacity(p.border, 0.5), 1};

    FilledButtonTheme &eb = t.elevatedButton;
    eb.background = p.primary;
    eb.foreground = kWhite;
    // Disabled keeps the primary hue at 45 % alpha and the label at 60 % white, so the button
    // fades rather than turning grey.
    eb.disabledBackground = withOpacity(p.primary, 0.45);
    eb.disabledForeground = withOpacity(kWhite, 0.60);
    eb.radius = 12;
    eb.minHeight = 50;
    eb.font = interFont(15, 600, 0.2);

    OutlinedButtonTheme &ob = t.outlinedButton;
    ob.foreground = p.primary;
    ob.outline = {p.primary, 1.5};
    ob.radius = 12;
    ob.minHeight = 50;
    ob.font = interFont(15, 600);

    t.textButton = {p.primary, interFont(14, 600), QMargins(8, 4, 8, 4)};

    CheckboxTheme &cb = t.checkbox;
    cb.fillChecked = p.primary;
    cb.fillUnchecked = Qt::transparent;
    cb.check = kWhite;
    cb.pressHighlight = withOpacity(p.primary, 0.08);
    cb.radius = 4;
    cb.outline = {p.border, 1.5};

    // Brace order follows CardTheme's fields: fill, radius 12, then a 1 px border outline.
    t.card = {p.card, 12, {p.border, 1}};
    t.divider = {p.border, 1};
    t.icon = {20, p.textSecondary};
    t.appBar = {p.surface, 22, p.textPrimary, inter(18, 600, p.textPrimary)};
    t.bottomNav = {p.surface, p.primary, p.textSecondary};
    // In PopupMenuTheme's field order: fill, radius 12, outline, elevation 8, a shadow of black at
    // 10 % alpha, then the item text.
    t.popupMenu = {p.surface, 12, {p.border, 1}, 8, withOpacity(Qt::black, 0.10),
                   inter(14, 400, p.textPrimary)};
    t.dialog = {p.surface, 16, inter(18, 600, p.textPrimary), inter(14, 400, p.textSecondary)};
    // The light theme's snack bar is dark ink whatever the palette holds; the dark theme's uses
    // the card colour. palette() and the controller's tooltip palette read this background too.
    t.snackBar = {brightness == Brightness::Dark ? p.card : tone::color(tone::ink), p.primary,
                  inter(14, 400, kWhite), 10};
    t.chip = {p.card, QMargins(10, 6, 10, 6), {p.border, 1}, 8, inter(13, 500, p.textPrimary)};
    return t;
}

// setColor without a group sets the role in every colour group. The disabled group's three text
// roles are then overwritten with textSecondary at 60 %, so disabled text is dimmer than active
// text.
QPalette ThemeData::palette() const
{
    const AppColorScheme &p = colors;
    QPalette pal;
    pal.setColor(QPalette::Window, p.background);
    pal.setColor(QPalette::WindowText, p.textPrimary);
    pal.setColor(QPalette::Base, p.inputFill);
    pal.setColor(QPalette::AlternateBase, p.card);
    pal.setColor(QPalette::Text, p.textPrimary);
    pal.setColor(QPalette::PlaceholderText, p.hint);
    pal.setColor(QPalette::Button, p.card);
    pal.setColor(QPalette::ButtonText, p.textPrimary);
    pal.setColor(QPalette::BrightText, QColor(Qt::white));
    pal.setColor(QPalette::Highlight, p.primary);
    pal.setColor(QPalette::HighlightedText, QColor(Qt::white));
    // Tooltips share the snack bar's background, with white text in both themes.
    pal.setColor(QPalette::ToolTipBase, snackBar.background);
    pal.setColor(QPalette::ToolTipText, QColor(Qt::white));
    pal.setColor(QPalette::Link, p.primary);
    pal.setColor(QPalette::Light, p.surface);
    pal.setColor(QPalette::Midlight, p.border);
    pal.setColor(QPalette::Mid, p.border);
    pal.setColor(QPalette::Dark, p.textSecondary);
    // Black at alpha 60 of 255 in both themes.
    pal.setColor(QPalette::Shadow, QColor(0, 0, 0, 60));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, withOpacity(p.textSecondary, 0.6));
    return pal;
}

} // namespace dk
