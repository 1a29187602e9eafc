#pragma once
// The desktop window as the frame sees it: show, maximise, focus, restore, minimum size,
// centre, close prevention and destroy, and the window's events ("close", "minimize",
// "restore", "maximize", "unmaximize", "focus", "blur", "show", "hide") delivered to every
// registered listener, first by name (onWindowEvent), then to the event's own handler.
//
// WindowManager::instance() is the one the running program uses (the Qt implementation set
// up by main, qt_window_manager.h); tests install a FakeWindowManager (fake_window_manager.h).
// Without one installed, a manager that does nothing stands in.
#include "core/theme/tones.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace dk {

class WindowListener
{
public:
    virtual ~WindowListener() = default;
    virtual void onWindowEvent(const QString &eventName) { Q_UNUSED(eventName); }
    virtual void onWindowClose() {}
    virtual void onWindowMinimize() {}
    virtual void onWindowRestore() {}
    virtual void onWindowMaximize() {}
    virtual void onWindowUnmaximize() {}
    virtual void onWindowFocus() {}
    virtual void onWindowBlur() {}
    virtual void onWindowShow() {}
    virtual void onWindowHide() {}
};

// How the window is first shown.
struct WindowOptions
{
    bool normalTitleBar = true;        // the platform's title bar with its window buttons
    bool centreOnPointerScreen = true; // the display under the mouse pointer, else the primary one
    QColor background = tone::color(tone::black);     // opaque, until the content paints
    bool skipTaskbar = false;
    QSize size;                        // invalid: no size of its own
    QString title;                     // empty: no title of its own
};

class WindowManager
{
public:
    // The event names, as listeners receive them.
    static inline const QString kClose = QStringLiteral("close");
    static inline const QString kMinimize = QStringLiteral("minimize");
    static inline const QString kRestore = QStringLiteral("restore");
    static inline const QString kMaximize = QStringLiteral("maximize");
    static inline const QString kUnmaximize = QStringLiteral("unmaximize");
    static inline const QString kFocus = QStringLiteral("focus");
    static inline const QString kBlur = QStringLiteral("blur");
    static inline const QString kShow = QStringLiteral("show");
    static inline const QString kHide = QStringLiteral("hide");

    virtual ~WindowManager();

    // The manager in use (never null).
    static WindowManager &instance();
    // Installs `manager` (not owned; null puts the do-nothing one back).
    static void setInstance(WindowManager *manager);

    virtual void ensureInitialized() {}
    // Applies the options, then runs `ready` once the window can be shown.
    virtual void waitUntilReadyToShow(const WindowOptions &options, const std::function<void()> &ready);
    virtual void show() {}
    virtual void hide() {}
    virtual void maximize() {}
    virtual void focus() {}
    virtual void restore() {}
    virtual void center() {}
    virtual void setMinimumSize(const QSize &size) { Q_UNUSED(size); }
    virtual bool isMinimized() const { return false; }
    // Ends the window (and with it the program), whatever the close prevention says.
    virtual void destroy() {}
    // Brings the window forward: shown, restored when minimised, then raised and focused.
    void bringToFront();

    // While on, a close request of the window only reaches the listeners ("close").
    void setPreventClose(bool on) { m_preventClose = on; }
    bool isPreventClose() const { return m_preventClose; }

    void addListener(WindowListener *listener);
    void removeListener(WindowListener *listener);
    bool hasListener(WindowListener *listener) const { return m_listeners.contains(listener); }
    int listenerCount() const { return int(m_listeners.size()); }

    // Tells every listener about the event: by name, then through its own handler. A
    // listener removed meanwhile is skipped.
    void emitEvent(const QString &eventName);

private:
    QList<WindowListener *> m_listeners;
    bool m_preventClose = false;
};

} // namespace dk
