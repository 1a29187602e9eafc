/*
 * Factories of button looks, each starting from a default ButtonLook and overriding only the
 * fields it needs. A colour is either fixed or a function of ThemeData, and ButtonTint::at
 * resolves it for a widget. withFocusRing, memberButton, bar and card set up shared bases that the
 * public factories copy and then change. Assignments after the base therefore override it, as
 * cardPill does with the base height, padding and radius.
 */
#include "shared/widgets/buttons/button_look.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"

namespace dk {

QColor ButtonTint::at(const QWidget *w) const
{
    // A theme function takes precedence over the fixed colour.
    return fromTheme ? fromTheme(themeOf(w)) : fixed;
}

namespace {
// The theme's focus ring, drawn over the label.
void withFocusRing(ButtonLook &l)
{
    // Ring focus mark coloured by the theme's focused-input colour, drawn over the label.
    l.focusMark = ButtonLook::FocusMark::Ring;
    l.focusColour = [](const ThemeData &t) { return t.input.focused.color; };
    l.focusOverLabel = true;
}
} // namespace

ButtonLook ButtonLook::primary(int height, const QString &icon)
{
    // The raised button's shape and font are the same in both themes.
    const FilledButtonTheme &bt = themeOf(nullptr).elevatedButton;
    // Only the radius and font are read from this theme; the colours are lambdas resolved against
    // each widget's own theme.
    ButtonLook l;
    l.height = height;
    l.fixedHeight = true;
    l.widthPolicy = QSizePolicy::Expanding;
    l.widthHint = 200;
    l.minimumWidth = 48;
    l.needsAction = true;
    l.radius = bt.radius;
    l.fill = [](const ThemeData &t) { return t.elevatedButton.background; };
    l.disabledFill = [](const ThemeData &t) { return t.elevatedButton.disabledBackground; };
    l.pressedDarker = 110;
    l.hoverDarker = 104;
    l.tintOnlyEnabled = true;
    l.focusMark = FocusMark::InnerLine;
    l.focusColour = tone::color(tone::white110);
    l.focusWidth = 2;
    l.font = bt.font;
    l.text = [](const ThemeData &t) { return t.elevatedButton.foreground; };
    l.disabledText = [](const ThemeData &t) { return t.elevatedButton.disabledForeground; };
    l.placement = Placement::Fractions;
    l.elide = true;
    l.icon = icon;
    l.busy = Busy::Dots;
    // Copies the text tint, lambda included, so the busy dots follow the foreground of whichever
    // theme is in use.
    l.busyColour = l.text;
    l.crossFade = true;
    return l;
}

ButtonLook ButtonLook::dialogPrimary()
{
    ButtonLook l;
    l.padding = 48;
    l.busyHintWidth = 18;
    l.needsAction = true;
    l.fill = tone::color(tone::green);
    l.disabledFill = [](const ThemeData &t) { return t.elevatedButton.disabledBackground; };
    l.pressedDarker = 110;
    l.hoverDarker = 104;
    l.tintOnlyEnabled = true;
    l.font = interFont(14, 600);
    l.text = tone::color(tone::white);
    // Disabled text is white at 0.6 opacity.
    l.disabledText = withOpacity(tone::color(tone::white), 0.6);
    l.busyColour = tone::color(tone::white);
    l.fontOnWidget = true;
    return l;
}

ButtonLook ButtonLook::dialogSecondary()
{
    const QColor soft = tone::color(tone::softFill);
    ButtonLook l;
    l.fill = soft;
    // darker(103) divides the colour's value by 1.03, darker(108) by 1.08: a slightly darker hover
    // and a darker press.
    l.hoverFill = soft.darker(103);
    l.pressedFill = soft.darker(108);
    l.font = interFont(14, 500);
    l.text = tone::color(tone::muted);
    l.disabledText = tone::color(tone::faint);
    l.fontOnWidget = true;
    return l;
}

ButtonLook ButtonLook::solid(const QColor &fill, int height, const QString &icon)
{
    ButtonLook l;
    l.height = height;
    l.fixedHeight = true;
    l.padding = 36;
    l.radius = 8;
    l.fill = fill;
    l.pressedDarker = 115;
    l.hoverDarker = 107;
    l.font = interFont(13, 700, 0.3);
    l.text = tone::color(tone::white);
    l.placement = Placement::WholePixels;
    l.icon = icon;
    l.fontOnWidget = true;
    return l;
}

ButtonLook ButtonLook::settingsGreen()
{
    const QColor green = tone::color(tone::green);
    ButtonLook l;
    l.height = 40;
    l.minimumHeight = 40;
    l.fill = green;
    l.pressedDarker = 112;
    l.hoverDarker = 105;
    l.focusMark = FocusMark::Ring;
    // Ring in the same green with its value divided by 1.4.
    l.focusColour = green.darker(140);
    l.focusOverLabel = true;
    l.font = interFont(13, 600);
    l.text = tone::color(tone::white);
    return l;
}

ButtonLook ButtonLook::tabFilled(const QColor &fill, int height, const QString &icon)
{
    ButtonLook l;
    l.height = height;
    l.widthPolicy = QSizePolicy::Fixed;
    l.focus = Qt::TabFocus;
    l.padding = 32;
    l.measureFractions = true;
    l.radius = 8;
    l.fill = fill;
    l.disabledFill = tone::color(tone::line);
    l.pressedDarker = 110;
    l.focusMark = FocusMark::InnerLine;
    l.focusColour = tone::color(tone::white170);
    // Fractional focus width 1.5 alongside fractional placement.
    l.focusWidth = 1.5;
    l.focusOverLabel = true;
    l.font = interFont(13, 700, 0.3);
    l.text = tone::color(tone::white);
    l.disabledText = tone::color(tone::faint);
    l.placement = Placement::Fractions;
    l.icon = icon;
    return l;
}

namespace {
ButtonLook memberButton()
{
    ButtonLook l;
    l.height = 46;
    l.fixedHeight = true;
    l.widthPolicy = QSizePolicy::Expanding;
    l.padding = 48;
    // Extra width reserved for an icon, with width measured in a font without the 0.3 letter
    // spacing the drawing font has.
    l.iconAllowance = 24;
    l.measureFont = interFont(13, 700);
    l.inset = 0.5;
    l.font = interFont(13, 700, 0.3);
    l.busy = ButtonLook::Busy::WholePixelSpinner;
    l.busyColour = tone::color(tone::white);
    return l;
}
} // namespace

ButtonLook ButtonLook::memberFilled(const QColor &fill)
{
    ButtonLook l = memberButton();
    // Copies the shared member base and adds only the fill, press shade and white text.
    l.fill = fill;
    l.pressedDarker = 110;
    l.text = tone::color(tone::white);
    return l;
}

ButtonLook ButtonLook::memberOutlined()
{
    ButtonLook l = memberButton();
    // Transparent fill; the border and text come from the theme per widget.
    l.fill = QColor(Qt::transparent);
    l.pressedFill = [](const ThemeData &t) { return withOpacity(t.colors.border, 0.5); };
    l.border = [](const ThemeData &t) { return t.colors.border; };
    l.borderWidth = 1;
    l.text = [](const ThemeData &t) { return t.colors.textPrimary; };
    return l;
}

ButtonLook ButtonLook::recordOutlined(int height)
{
    // Muted at 8% opacity, used for both hover and press.
    const QColor tint = withOpacity(tone::color(tone::muted), 0.08);
    ButtonLook l;
    l.height = height;
    l.fixedHeight = true;
    l.padding = 36;
    l.inset = 0.75;
    l.fill = QColor(Qt::transparent);
    l.hoverFill = tint;
    l.pressedFill = tint;
    l.border = [](const ThemeData &t) { return t.colors.border; };
    l.borderWidth = 1.5;
    l.font = interFont(13, 600);
    l.text = [](const ThemeData &t) { return t.colors.textSecondary; };
    l.fontOnWidget = true;
    return l;
}

ButtonLook ButtonLook::tabOutlined(int height)
{
    ButtonLook l;
    l.height = height;
    l.widthPolicy = QSizePolicy::Expanding;
    l.focus = Qt::TabFocus;
    l.padding = 32;
    l.measureFractions = true;
    l.inset = 0.6;
    l.fill = tone::color(tone::white);
    l.pressedFill = tone::color(tone::softFill);
    l.border = tone::color(tone::line);
    l.borderWidth = 1.2;
    l.focusBorder = tone::color(tone::faint);
    l.font = interFont(14, 600);
    l.text = tone::color(tone::muted);
    l.disabledText = tone::color(tone::faint);
    return l;
}

ButtonLook ButtonLook::settingsOutlined()
{
    ButtonLook l;
    l.height = 46;
    l.inset = 0.6;
    l.fill = QColor(Qt::transparent);
    l.pressedFill = [](const ThemeData &t) { return t.colors.inputFill; };
    l.border = [](const ThemeData &t) { return t.colors.border; };
    l.borderWidth = 1.2;
    l.focusBorder = [](const ThemeData &t) { return t.colors.hint; };
    l.font = interFont(14, 600);
    l.text = [](const ThemeData &t) { return t.colors.textSecondary; };
    return l;
}

ButtonLook ButtonLook::membersAdd()
{
    ButtonLook l;
    l.height = 38;
    l.fixedHeight = true;
    l.widthPolicy = QSizePolicy::Fixed;
    l.padding = 32;
    l.iconAllowance = 26;
    l.radius = 8;
    l.fill = tone::color(tone::green);
    l.pressedFill = tone::color(tone::greenPressed);
    l.font = interFont(12, 700, 0.4);
    l.text = tone::color(tone::white);
    l.placement = Placement::WholePixels;
    l.icon = QStringLiteral("person_add");
    return l;
}

ButtonLook ButtonLook::dashboardTop(const QString &icon)
{
    ButtonLook l;
    l.height = 36;
    l.fixedHeight = true;
    l.widthPolicy = QSizePolicy::Fixed;
    l.focus = Qt::TabFocus;
    l.padding = 28;
    l.radius = 8;
    l.fill = tone::color(tone::green);
    l.hoverFill = tone::color(tone::greenPressed);
    l.hoverFadeMs = 150;
    l.pressedDarker = 108;
    // On the focus colour's own fill: the ring is told apart by its white inner line.
    l.focusMark = FocusMark::Ring;
    // The theme's focus colour with its value divided by 1.4.
    l.focusColour = [](const ThemeData &t) { return t.input.focused.color.darker(140); };
    l.focusOverLabel = true;
    l.font = interFont(13, 600);
    l.text = tone::color(tone::white);
    // Leading placement with a 14 px edge.
    l.placement = Placement::Leading;
    l.edge = 14;
    l.icon = icon;
    return l;
}

// The monitoring screen's buttons.

ButtonLook ButtonLook::monitoringMerge()
{
    ButtonLook l;
    l.height = 44;
    l.fixedHeight = true;
    l.focus = Qt::TabFocus;
    l.fill = tone::color(tone::green);
    // Disabled: a white30 fill with white90 text.
    l.disabledFill = tone::color(tone::white30);
    withFocusRing(l);
    l.font = interFont(14, 600);
    l.text = tone::color(tone::white);
    l.disabledText = tone::color(tone::white90);
    return l;
}

ButtonLook ButtonLook::receiptPrint()
{
    QColor faded = tone::color(tone::green);
    // Disabled fill is the same green at half alpha.
    faded.setAlphaF(0.5);
    ButtonLook l;
    l.height = 40;
    l.fixedHeight = true;
    l.widthPolicy = QSizePolicy::Fixed;
    l.widthHint = 110;
    l.radius = 8;
    l.fill = tone::color(tone::green);
    l.disabledFill = faded;
    l.font = interFont(13, 600);
    l.text = tone::color(tone::white);
    l.placement = Placement::WholePixels;
    l.icon = QStringLiteral("print");
    l.iconSize = 16;
    l.iconGap = 6;
    // The busy spinner (14 px) is tied to the icon.
    l.busy = Busy::SpinnerForIcon;
    l.spinnerSize = 14;
    l.busyColour = tone::color(tone::white);
    return l;
}

ButtonLook ButtonLook::choiceTile()
{
    ButtonLook l;
    l.height = 44;
    l.fixedHeight = true;
    l.widthHint = 120;
    l.font = interFont(14, 600);
    l.fontOnWidget = true;
    return l;
}

namespace {
ButtonLook bar(const QColor &colour, const QString &icon)
{
    ButtonLook l;
    l.height = 36;
    l.fixedHeight = true;
    l.focus = Qt::TabFocus;
    l.padding = 30;
    l.iconAllowance = 24;
    l.radius = 10;
    l.inset = 0.5;
    withFocusRing(l);
    l.font = interFont(13, 600);
    l.text = colour;
    l.placement = ButtonLook::Placement::Leading;
    l.edge = 14;
    l.icon = icon;
    l.iconGap = 6;
    return l;
}
} // namespace

ButtonLook ButtonLook::barOutlined(const QColor &colour, const QString &icon)
{
    ButtonLook l = bar(colour, icon);
    // Alpha 0 keeps the colour's hue on a transparent fill; hover shows it at 14%.
    l.fill = withAlphaF(colour, 0.0);
    l.hoverFill = withAlphaF(colour, 0.14);
    l.border = colour;
    l.borderWidth = 1;
    return l;
}

ButtonLook ButtonLook::barFilled(const QColor &colour, const QString &icon)
{
    // The bar's text is always white; the colour passed in becomes the fill.
    ButtonLook l = bar(tone::color(tone::white), icon);
    l.fill = colour;
    // Hover lightens the fill by 110.
    l.hoverLighter = 110;
    return l;
}

namespace {
ButtonLook card(const QString &icon)
{
    ButtonLook l;
    l.height = 50;
    l.widthPolicy = QSizePolicy::Expanding;
    l.widthHint = 120;
    l.minimumWidth = 40;
    l.focus = Qt::TabFocus; // the keyboard reaches it; a click leaves the focus where it is
    l.radius = 12;
    l.inset = 0.75;
    withFocusRing(l);
    l.font = interFont(12, 700);
    l.text = tone::color(tone::white);
    l.placement = ButtonLook::Placement::Fitted;
    l.edge = 10;
    l.icon = icon;
    l.iconSize = 16;
    return l;
}
} // namespace

ButtonLook ButtonLook::cardFilled(const QColor &fill, const QString &icon)
{
    ButtonLook l = card(icon);
    l.fill = fill;
    l.pressedDarker = 115;
    return l;
}

ButtonLook ButtonLook::cardOutlined(const QString &icon)
{
    ButtonLook l = card(icon);
    // Translucent black fill (30%, 45% when pressed) with a 35% white border.
    l.fill = withAlphaF(tone::color(tone::black), 0.30);
    l.pressedFill = withAlphaF(tone::color(tone::black), 0.45);
    l.border = withAlphaF(tone::color(tone::white), 0.35);
    l.borderWidth = 1.5;
    return l;
}

ButtonLook ButtonLook::cardPill(const QColor &fill, const QColor &text, const QString &icon, int height)
{
    ButtonLook l = card(icon);
    l.height = height;
    l.widthPolicy = QSizePolicy::Minimum;
    l.widthHint = 0;
    l.minimumWidth = height;
    // card sets edge to 10, so the padding is 20.
    l.padding = 2 * l.edge;
    l.measureFractions = true;
    l.inset = 0;
    // Half the height rounds the ends fully: height 32 gives radius 16, and with minimumWidth =
    // height the narrowest pill is a circle.
    l.radius = height / 2.0;
    l.fill = fill;
    l.pressedDarker = 120;
    l.font = interFont(12, 600);
    l.text = text;
    return l;
}

// The shared widgets' own.

ButtonLook ButtonLook::raised(const QString &icon)
{
    const QColor green = tone::color(tone::green);
    ButtonLook l;
    l.height = 42;
    l.fixedHeight = true;
    l.widthPolicy = QSizePolicy::Fixed;
    l.padding = 36;
    l.fill = green;
    l.pressedDarker = 112;
    l.hoverDarker = 105;
    l.font = interFont(13, 700);
    l.text = tone::color(tone::white);
    l.placement = Placement::WholePixels;
    l.icon = icon;
    // Margins of 1 at each side and 3 below, with a shadow of green at 25% dropped by 2.
    l.raisedMargins = QMargins(1, 0, 1, 3);
    l.shadow = withOpacity(green, 0.25);
    l.shadowDrop = 2;
    return l;
}

} // namespace dk
