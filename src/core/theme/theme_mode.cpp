/*
 * Decides which theme the system wants by trying an override, then the desktop portal, then the
 * system palette. detectSystemBrightness is the one function that chains them, and it always
 * returns a brightness. The override is a process-wide value. When it is unset, the DORVEL_THEME
 * variable is parsed again on every call. The portal query is compiled in only with QtDBus, and it
 * answers none on every failure.
 */
#include "core/theme/theme_mode.h"

#include <QtGlobal>

#if defined(QT_DBUS_LIB) && __has_include(<QtDBus/QDBusInterface>)
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>
// Defined only when QtDBus is linked and its header exists; otherwise portalColorScheme always
// answers none.
#define DK_HAVE_DBUS 1
#endif

namespace dk {

namespace {
std::optional<Brightness> g_override;
}

// Spaces around the word and letter case are ignored, so " Dark " gives Dark; an empty text or any
// other word gives none.
std::optional<Brightness> parseThemeMode(QStringView text)
{
    const QString t = text.trimmed().toString().toLower();
    if (t == QLatin1String("light"))
        return Brightness::Light;
    if (t == QLatin1String("dark"))
        return Brightness::Dark;
    return std::nullopt;
}

void setThemeModeOverride(std::optional<Brightness> mode)
{
    g_override = mode;
}

std::optional<Brightness> themeModeOverride()
{
    // A value set in code wins over the environment variable.
    if (g_override)
        return g_override;
    return parseThemeMode(qEnvironmentVariable("DORVEL_THEME"));
}

std::optional<Brightness> portalColorScheme()
{
#ifdef DK_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusInterface settings(QStringLiteral("org.freedesktop.portal.Desktop"),
                            QStringLiteral("/org/freedesktop/portal/desktop"),
                            QStringLiteral("org.freedesktop.portal.Settings"), bus);
    if (!settings.isValid())
        return std::nullopt;
    // A portal that does not answer costs at most 500 ms per call.
    settings.setTimeout(500);
    const QDBusReply<QVariant> reply = settings.call(QStringLiteral("Read"),
                                                     QStringLiteral("org.freedesktop.appearance"),
                                                     QStringLiteral("color-scheme"));
    if (!reply.isValid())
        return std::nullopt;
    QVariant v = reply.value();
    // The reply may wrap the value in one or more QDBusVariant layers; each layer is unwrapped
    // until a plain value remains.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    // toUInt gives 0 for a value that is not a number, so such a value also ends as none.
    switch (v.toUInt()) {
    case 1: return Brightness::Dark;
    case 2: return Brightness::Light;
    default: return std::nullopt;
    }
#else
    return std::nullopt;
#endif
}

Brightness brightnessFromPalette(const QPalette &palette)
{
    const int window = palette.color(QPalette::Window).lightness();
    const int text = palette.color(QPalette::WindowText).lightness();
    // Compares HSL lightness: a window of lightness 30 under text of 230 gives Dark, and equal
    // lightness gives Light.
    return window < text ? Brightness::Dark : Brightness::Light;
}

Brightness detectSystemBrightness(const QPalette &systemPalette)
{
    if (auto o = themeModeOverride())
        return *o;
    if (auto p = portalColorScheme())
        return *p;
    return brightnessFromPalette(systemPalette);
}

} // namespace dk
