#pragma once
// The application's theme in force: light or dark as the system asks (theme_mode.h), and a
// change of mode animated over 200 ms through the interpolated palette. Every control that
// paints from the theme repaints on changed().
#include "core/theme/app_theme.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

class QVariantAnimation;

namespace dk {

class ThemeController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    static ThemeController &instance();

    // The current theme; while animating, its colours lie between the two palettes.
    const ThemeData &current() const { return m_current; }
    // The mode being shown or animated to.
    Brightness brightness() const { return m_target; }
    bool isAnimating() const;

    void setBrightness(Brightness b, bool animate = true);
    // Takes the mode the system asks for now (override, portal, then the system palette).
    void followSystem(bool animate = true);

    // Applies the theme to the application's stock widgets (the palette of every window and of
    // tooltips, Inter as the default font) and follows later system changes. Call once after
    // QApplication exists.
    void attach();

    // Tests: back to the light theme, not attached, no animation.
    void resetForTests();

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemeController();
    void applyToApplication();

    ThemeData m_current;
    Brightness m_target = Brightness::Light;
    AppColorScheme m_from;
    QPointer<QVariantAnimation> m_anim;
    QPalette m_systemPalette;
    bool m_attached = false;
    bool m_applying = false;
};

} // namespace dk
