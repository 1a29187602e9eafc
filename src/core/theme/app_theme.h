#pragma once
// The two application themes built from the palettes, and how a control finds the theme in
// force at its place on screen.
#include "core/theme/app_color_scheme.h"
#include "core/theme/text_style.h"

#include <QMargins>
#include <QPalette>
#include <QString>
#include <optional>

class QWidget;

namespace dk {

enum class Brightness { Light, Dark };

struct BorderSide
{
    QColor color;
    qreal width = 1;
};

struct ColorRoles
{
    Brightness brightness = Brightness::Light;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
    QColor primaryContainer, onPrimaryContainer, onSurfaceVariant, outline;
    QColor background, onBackground, surfaceVariant;
};

struct InputTheme
{
    QColor fill;
    int contentPadding = 14;
    qreal radius = 12;
    TextStyle label, floatingLabel, hint, error;
    QColor iconFocused, iconIdle;
    BorderSide enabled, focused, errorBorder, focusedError, disabled;
};

struct FilledButtonTheme
{
    QColor background, foreground, disabledBackground, disabledForeground;
    qreal radius = 12;
    int minHeight = 50;
    QFont font;
};

struct OutlinedButtonTheme
{
    QColor foreground;
    BorderSide outline;
    qreal radius = 12;
    int minHeight = 50;
    QFont font;
};

struct TextButtonTheme
{
    QColor foreground;
    QFont font;
    QMargins padding;
};

struct CheckboxTheme
{
    QColor fillChecked, fillUnchecked, check, pressHighlight;
    qreal radius = 4;
    BorderSide outline;
};

struct CardTheme
{
    QColor color;
    qreal radius = 12;
    BorderSide outline;
};

struct DividerTheme
{
    QColor color;
    int thickness = 1;
};

struct IconTheme
{
    int size = 20;
    QColor color;
};

struct AppBarTheme
{
    QColor background;
    int iconSize = 22;
    QColor iconColor;
    TextStyle title;
};

struct BottomNavTheme
{
    QColor background, selected, unselected;
};

struct PopupMenuTheme
{
    QColor color;
    qreal radius = 12;
    BorderSide outline;
    int elevation = 8;
    QColor shadow;
    TextStyle text;
};

struct DialogTheme
{
    QColor background;
    qreal radius = 16;
    TextStyle title, content;
};

struct SnackBarTheme
{
    QColor background, action;
    TextStyle content;
    qreal radius = 10;
};

struct ChipTheme
{
    QColor background;
    QMargins padding;
    BorderSide outline;
    qreal radius = 8;
    TextStyle label;
};

struct ThemeData
{
    Brightness brightness = Brightness::Light;
    AppColorScheme colors; // the palette attached to the theme
    QColor scaffoldBackground;
    QColor primaryColor;
    ColorRoles colorScheme;
    QFont textFont; // Inter, the family of every text of the theme
    QColor bodyColor, displayColor;
    InputTheme input;
    FilledButtonTheme elevatedButton;
    OutlinedButtonTheme outlinedButton;
    TextButtonTheme textButton;
    CheckboxTheme checkbox;
    CardTheme card;
    DividerTheme divider;
    IconTheme icon;
    AppBarTheme appBar;
    BottomNavTheme bottomNav;
    PopupMenuTheme popupMenu;
    DialogTheme dialog;
    SnackBarTheme snackBar;
    ChipTheme chip;

    // For the toolkit's stock widgets: a palette following the theme.
    QPalette palette() const;
};

struct AppTheme
{
    static ThemeData light();
    static ThemeData dark();
    static ThemeData build(const AppColorScheme &palette, Brightness brightness);
};

// The theme in force at `context`: the nearest fixed theme set with setThemeScope on it or
// an ancestor, else the application's current (possibly animating) theme. Null context →
// the application's theme. The reference stays valid until the theme next changes.
const ThemeData &themeOf(const QWidget *context);

struct AppColorSchemeX
{
    static const AppColorScheme &colors(const QWidget *context) { return themeOf(context).colors; }
};

// Draws `w` and everything inside it in a fixed theme whatever the system's mode (nullopt
// removes the scope again). Also sets the matching palette for stock widgets inside.
void setThemeScope(QWidget *w, std::optional<Brightness> brightness);

} // namespace dk
