/*
 * Keeps the one application theme and moves it between light and dark. The switch is either
 * immediate or spread over kAnimationMs by a QVariantAnimation. Each animation step rebuilds
 * m_current from the palette interpolated between m_from and the target, then emits changed().
 * attach() installs an application-wide event filter: a change of the system palette reruns mode
 * detection with animation, and each window shown gets the current palette unless it has a theme
 * scope. A scope is a dynamic property read by themeOf up the parent chain and served from two
 * fixed themes built once.
 */
#include "core/theme/theme_controller.h"

#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

namespace dk {

namespace {
// Holds int(Brightness) on a scoped widget; an invalid QVariant means the widget has no scope.
const char *const kScopeProperty = "dkThemeScope";

// Both themes are built on the first call and kept, so the references themeOf hands out for scoped
// widgets never dangle.
const ThemeData &fixedTheme(Brightness b)
{
    static const ThemeData light = AppTheme::light();
    static const ThemeData dark = AppTheme::dark();
    return b == Brightness::Dark ? dark : light;
}
} // namespace

ThemeController &ThemeController::instance()
{
    static ThemeController *c = new ThemeController; // lives as long as the process
    return *c;
}

ThemeController::ThemeController()
    : m_current(AppTheme::light())
{
}

bool ThemeController::isAnimating() const
{
    return m_anim && m_anim->state() == QAbstractAnimation::Running;
}

void ThemeController::setBrightness(Brightness b, bool animate)
{
    // Returns early only when already showing b with no animation running. A call during an
    // animation, even one to the same target, restarts from the colours on screen now.
    if (b == m_target && !isAnimating() && m_current.brightness == b)
        return;
    const AppColorScheme &to = b == Brightness::Dark ? AppColorScheme::dark() : AppColorScheme::light();
    // The animation starts from the palette shown at this moment, which may be a mid-way mix, so
    // reversing half-way through carries on from there without a jump.
    m_from = m_current.colors;
    m_target = b;
    if (m_anim)
        m_anim->stop();
    // Without an application object no timer can run the animation, so the change is made at once.
    if (!animate || QCoreApplication::instance() == nullptr) {
        m_current = AppTheme::build(to, b);
        applyToApplication();
        emit changed();
        return;
    }
    // Created once and reused. The step reads m_target and m_from each time it runs, so a later
    // setBrightness turns the same animation towards the new target; at a value of 0.5 each
    // channel lies half-way between m_from and the target.
    if (!m_anim) {
        m_anim = new QVariantAnimation(this);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        m_anim->setDuration(kAnimationMs);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const AppColorScheme &target =
                m_target == Brightness::Dark ? AppColorScheme::dark() : AppColorScheme::light();
            m_current = AppTheme::build(m_from.lerp(target, v.toDouble()), m_target);
            emit changed();
        });
    }
    // Stock widgets switch at once; the shared controls follow the animated palette.
    {
        // applyToApplication reads m_current, so the target theme is swapped in for that one call
        // and then the shown theme is put back for the animation to start from.
        const ThemeData target = AppTheme::build(to, b);
        ThemeData keep = m_current;
        m_current = target;
        applyToApplication();
        m_current = keep;
    }
    m_anim->start();
}

void ThemeController::followSystem(bool animate)
{
    // Once attached, the palette recorded at attach or at the last ApplicationPaletteChange is
    // used; before that the application's palette is read directly.
    const QPalette system = m_attached ? m_systemPalette : QGuiApplication::palette();
    setBrightness(detectSystemBrightness(system), animate);
}

void ThemeController::attach()
{
    // Runs only once, and only with a QApplication; a QGuiApplication or no application leaves the
    // controller unattached.
    if (m_attached || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    loadInterfaceFonts();
    m_systemPalette = QGuiApplication::palette();
    m_attached = true;
    qApp->installEventFilter(this);
    // m_attached is set before followSystem so its applyToApplication takes effect. The call below
    // covers the case where setBrightness returned early because the mode was already in force.
    QApplication::setFont(interFont(14));
    followSystem(false);
    applyToApplication();
}

void ThemeController::applyToApplication()
{
    if (!m_attached)
        return;
    // While set, the event filter ignores ApplicationPaletteChange, so a change raised during this
    // call is not taken for a change of system mode.
    m_applying = true;
    // The palette goes on each window, not on the application: the application palette stays
    // the system's, so a later change of the system's mode still arrives here.
    const QPalette pal = m_current.palette();
    // Windows with a theme scope keep the palette that setThemeScope gave them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->property(kScopeProperty).isValid())
            w->setPalette(pal);
    // Style sheets would stop palettes from reaching child widgets: tooltips get a palette.
    QPalette tip = pal;
    tip.setColor(QPalette::ToolTipBase, m_current.snackBar.background);
    tip.setColor(QPalette::ToolTipText, QColor(Qt::white));
    QToolTip::setPalette(tip);
    m_applying = false;
}

bool ThemeController::eventFilter(QObject *watched, QEvent *event)
{
    // The new system palette is recorded first so that followSystem's detection reads it; the
    // resulting change is animated.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_applying) {
        m_systemPalette = QGuiApplication::palette();
        followSystem(true);
    } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() && !w->property(kScopeProperty).isValid())
            w->setPalette(m_current.palette());
    }
    return QObject::eventFilter(watched, event);
}

void ThemeController::resetForTests()
{
    // Scope properties set on widgets and the stored start palette are left as they are.
    if (m_anim)
        m_anim->stop();
    if (m_attached && qApp) {
        qApp->removeEventFilter(this);
        m_attached = false;
        // Unscoped windows go back to a default-constructed palette.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!w->property(kScopeProperty).isValid())
                w->setPalette(QPalette());
    }
    m_target = Brightness::Light;
    m_current = AppTheme::light();
    emit changed();
}

const ThemeData &themeOf(const QWidget *context)
{
    // The nearest scope wins: the walk starts with context itself and stops at the first widget
    // whose property is set. Any stored value other than Dark's gives the light theme.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        const QVariant scope = w->property(kScopeProperty);
        if (scope.isValid())
            return fixedTheme(scope.toInt() == int(Brightness::Dark) ? Brightness::Dark : Brightness::Light);
    }
    return ThemeController::instance().current();
}

void setThemeScope(QWidget *w, std::optional<Brightness> brightness)
{
    if (!w)
        return;
    if (!brightness) {
        w->setProperty(kScopeProperty, QVariant());
        // Clearing the property lets a top-level widget receive the current palette again at the
        // next applyToApplication or show.
        w->setPalette(QPalette());
    } else {
        // Stored as an int so that themeOf can compare it with int(Brightness::Dark).
        w->setProperty(kScopeProperty, int(*brightness));
        w->setPalette(fixedTheme(*brightness).palette());
    }
    w->update();
}

} // namespace dk
