/*
 * Keeps the installed manager in a function-local static pointer and hands out either it or a
 * built-in manager that does nothing. Delivers window events to the registered listeners, first by
 * name and then through the matching handler.
 */
#include "core/window/window_manager.h"

namespace dk {

namespace {
WindowManager *&installed()
{
    static WindowManager *manager = nullptr;
    return manager;
}
} // namespace

WindowManager::~WindowManager()
{
    // The slot is cleared when the installed manager is destroyed, so instance() falls back to the
    // idle manager instead of a destroyed one.
    if (installed() == this) installed() = nullptr;
}

WindowManager &WindowManager::instance()
{
    // The idle manager is a plain WindowManager: its virtual calls do nothing, and its
    // waitUntilReadyToShow runs `ready` at once.
    static WindowManager idle;
    return installed() ? *installed() : idle;
}

void WindowManager::setInstance(WindowManager *manager) { installed() = manager; }

void WindowManager::waitUntilReadyToShow(const WindowOptions &options, const std::function<void()> &ready)
{
    Q_UNUSED(options);
    if (ready) ready();
}

void WindowManager::bringToFront()
{
    show();
    restore();
    focus();
}

void WindowManager::addListener(WindowListener *listener)
{
    // Null and already-registered listeners are ignored, so each listener receives an event once.
    if (listener && !m_listeners.contains(listener)) m_listeners.append(listener);
}

void WindowManager::removeListener(WindowListener *listener) { m_listeners.removeAll(listener); }

void WindowManager::emitEvent(const QString &eventName)
{
    using Handler = void (WindowListener::*)();
    static const QList<std::pair<QString, Handler>> handlers{
        {kClose, &WindowListener::onWindowClose},       {kMinimize, &WindowListener::onWindowMinimize},
        {kRestore, &WindowListener::onWindowRestore},   {kMaximize, &WindowListener::onWindowMaximize},
        {kUnmaximize, &WindowListener::onWindowUnmaximize}, {kFocus, &WindowListener::onWindowFocus},
        {kBlur, &WindowListener::onWindowBlur},         {kShow, &WindowListener::onWindowShow},
        {kHide, &WindowListener::onWindowHide},
    };
    Handler handler = nullptr;
    for (const auto &[name, h] : handlers)
        if (name == eventName) handler = h;

    // Delivery walks a copy, so a handler that adds or removes listeners does not disturb the
    // loop. Membership is checked again before each call: a listener removed before its turn gets
    // nothing, and one removed by its own onWindowEvent misses its specific handler.
    const auto listeners = m_listeners;
    for (WindowListener *listener : listeners) {
        if (!m_listeners.contains(listener)) continue;
        listener->onWindowEvent(eventName);
        if (handler && m_listeners.contains(listener)) (listener->*handler)();
    }
}

} // namespace dk
