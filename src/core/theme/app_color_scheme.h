#pragma once
// The application's two fixed palettes of fourteen colours. Screens read the palette of the
// theme in force through AppColorSchemeX::colors(widget) (app_theme.h).
#include <QColor>
#include <QString>

namespace dk {

struct AppColorScheme
{
    QColor primary;
    QColor primaryDark;
    QColor background;
    QColor surface;
    QColor card;
    QColor textPrimary;
    QColor textSecondary;
    QColor border;
    QColor inputFill;
    QColor hint;
    QColor success;
    QColor error;
    QColor warning;
    QColor info;

    static const AppColorScheme &dark();
    static const AppColorScheme &light();

    // Every colour interpolated channel by channel (alpha, red, green, blue) between this
    // palette (t = 0) and `other` (t = 1). A null `other` gives this palette unchanged.
    AppColorScheme lerp(const AppColorScheme *other, double t) const;
    AppColorScheme lerp(const AppColorScheme &other, double t) const { return lerp(&other, t); }

    static QColor lerpColor(const QColor &a, const QColor &b, double t);

    bool operator==(const AppColorScheme &o) const;
    bool operator!=(const AppColorScheme &o) const { return !(*this == o); }
};

// Colour with its alpha replaced by `opacity` (0..1) of full; used for "X at N % opacity".
QColor withOpacity(const QColor &c, double opacity);
// The same kept to QColor's finer alpha steps (QColor::setAlphaF): the painted controls of
// the monitoring screen were drawn so; on a pixel it can be one step off withOpacity's.
QColor withAlphaF(const QColor &c, double opacity);
// The colour as a style-sheet value: "#rrggbb", or "rgba(r,g,b,a)" while it is translucent.
QString cssColour(const QColor &c);

} // namespace dk
