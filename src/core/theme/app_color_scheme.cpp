/*
 * Builds the dark and light palettes once each, as function-local statics, and blends palettes
 * field by field. lerp calls lerpColor on each of the fourteen colours, and lerpColor interpolates
 * each RGBA channel with rounding and clamping. The free helpers set a colour's alpha or write the
 * colour as a style-sheet string.
 */
#include "core/theme/app_color_scheme.h"

#include <QtMath>

namespace dk {

namespace {

// v is read as 0xAARRGGBB, the QRgb layout.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

AppColorScheme makeDark()
{
    AppColorScheme s;
    s.primary = argb(0xFF10B981);
    s.primaryDark = argb(0xFF0EA572);
    s.background = argb(0xFF0B0F1A);
    s.surface = argb(0xFF131929);
    s.card = argb(0xFF1A2235);
    s.textPrimary = argb(0xFFF1F5F9);
    s.textSecondary = argb(0xFF94A3B8);
    s.border = argb(0xFF2D3748);
    s.inputFill = argb(0xFF1E293B);
    s.hint = argb(0xFF475569);
    s.success = argb(0xFF10B981);
    s.error = argb(0xFFEF4444);
    s.warning = argb(0xFFF59E0B);
    s.info = argb(0xFF3B82F6);
    return s;
}

AppColorScheme makeLight()
{
    AppColorScheme s;
    // primary, primaryDark, success, error, warning and info are the same in both palettes; only
    // the surface, text, border, input and hint colours differ.
    s.primary = argb(0xFF10B981);
    s.primaryDark = argb(0xFF0EA572);
    s.background = argb(0xFFF8FAFC);
    s.surface = argb(0xFFFFFFFF);
    s.card = argb(0xFFFFFFFF);
    s.textPrimary = argb(0xFF1E293B);
    s.textSecondary = argb(0xFF64748B);
    s.border = argb(0xFFE2E8F0);
    s.inputFill = argb(0xFFFFFFFF);
    s.hint = argb(0xFFCBD5E1);
    s.success = argb(0xFF10B981);
    s.error = argb(0xFFEF4444);
    s.warning = argb(0xFFF59E0B);
    s.info = argb(0xFF3B82F6);
    return s;
}

int lerpChannel(int a, int b, double t)
{
    // The result is rounded, then clamped. From 0 to 255 at t = 0.5 gives qRound(127.5) = 128. A t
    // outside 0..1 extrapolates: from 100 to 200 at t = 2 gives 300, which is clamped to 255.
    return qBound(0, qRound(a + (b - a) * t), 255);
}

} // namespace

const AppColorScheme &AppColorScheme::dark()
{
    static const AppColorScheme s = makeDark();
    return s;
}

const AppColorScheme &AppColorScheme::light()
{
    static const AppColorScheme s = makeLight();
    return s;
}

QColor AppColorScheme::lerpColor(const QColor &a, const QColor &b, double t)
{
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

AppColorScheme AppColorScheme::lerp(const AppColorScheme *other, double t) const
{
    // A null other gives an unchanged copy; t = 0 reproduces this palette and t = 1 reproduces the
    // other.
    if (!other)
        return *this;
    AppColorScheme r;
    r.primary = lerpColor(primary, other->primary, t);
    r.primaryDark = lerpColor(primaryDark, other->primaryDark, t);
    r.background = lerpColor(background, other->background, t);
    r.surface = lerpColor(surface, other->surface, t);
    r.card = lerpColor(card, other->card, t);
    r.textPrimary = lerpColor(textPrimary, other->textPrimary, t);
    r.textSecondary = lerpColor(textSecondary, other->textSecondary, t);
    r.border = lerpColor(border, other->border, t);
    r.inputFill = lerpColor(inputFill, other->inputFill, t);
    r.hint = lerpColor(hint, other->hint, t);
    r.success = lerpColor(success, other->success, t);
    r.error = lerpColor(error, other->error, t);
    r.warning = lerpColor(warning, other->warning, t);
    r.info = lerpColor(info, other->info, t);
    return r;
}

bool AppColorScheme::operator==(const AppColorScheme &o) const
{
    return primary == o.primary && primaryDark == o.primaryDark && background == o.background
        && surface == o.surface && card == o.card && textPrimary == o.textPrimary
        && textSecondary == o.textSecondary && border == o.border && inputFill == o.inputFill
        && hint == o.hint && success == o.success && error == o.error && warning == o.warning
        && info == o.info;
}

QColor withOpacity(const QColor &c, double opacity)
{
    QColor r = c;
    // Replaces the alpha outright: an opacity of 0.5 gives 128, and values outside 0..1 clamp to 0
    // or 255.
    r.setAlpha(qBound(0, qRound(opacity * 255.0), 255));
    return r;
}

QString cssColour(const QColor &c)
{
    // Opaque colours become "#rrggbb". Others use rgba with the alpha as a 0-255 integer, so alpha
    // 128 gives rgba(r,g,b,128).
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor withAlphaF(const QColor &c, double opacity)
{
    QColor r = c;
    // Unlike withOpacity, this passes the fraction to setAlphaF without clamping it or rounding it
    // to 0-255 here.
    r.setAlphaF(float(opacity));
    return r;
}

} // namespace dk
