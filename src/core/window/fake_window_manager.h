#pragma once
// A window manager for tests: no window, only a record of the calls made on it, in order
// ("show", "restore", "focus", "maximize", "setMinimumSize 800x600", "destroy", ...), and a
// state that follows them. Tests raise window events with emitEvent(name).
//
// The state behaves as an X11 window under a real window manager does: a window starts at
// the toolkit's default size (640 x 480), a minimum size larger than the window grows it, and
// growing a maximised window that way undoes the maximised state. `centredSize` is the size
// the window had when it was last centred, i.e. the one a restore shows centred.
#include "core/window/window_manager.h"

#include <QStringList>

#include <stdexcept>

namespace dk {

class FakeWindowManager : public WindowManager
{
public:
    FakeWindowManager() { WindowManager::setInstance(this); }
    ~FakeWindowManager() override = default;

    void ensureInitialized() override { calls << QStringLiteral("ensureInitialized"); }
    void waitUntilReadyToShow(const WindowOptions &options, const std::function<void()> &ready) override
    {
        calls << QStringLiteral("waitUntilReadyToShow");
        lastOptions = options;
        if (options.centreOnPointerScreen) centredSize = normalSize;
        if (failReady) throw std::runtime_error("the window could not be prepared");
        if (ready) ready();
    }
    void show() override { calls << QStringLiteral("show"); visible = true; }
    void hide() override { calls << QStringLiteral("hide"); visible = false; }
    void maximize() override
    {
        calls << QStringLiteral("maximize");
        maximized = true;
        minimized = false;
        visible = true;
    }
    void focus() override { calls << QStringLiteral("focus"); }
    void restore() override { calls << QStringLiteral("restore"); minimized = false; }
    void center() override
    {
        calls << QStringLiteral("center");
        centredSize = normalSize;
    }
    void setMinimumSize(const QSize &size) override
    {
        calls << QStringLiteral("setMinimumSize %1x%2").arg(size.width()).arg(size.height());
        minimumSize = size;
        const QSize grown = normalSize.expandedTo(size);
        if (grown != normalSize) {
            normalSize = grown;
            maximized = false;
        }
    }
    bool isMinimized() const override { return minimized; }
    void destroy() override { calls << QStringLiteral("destroy"); destroyed = true; visible = false; }

    QStringList calls;
    WindowOptions lastOptions;
    QSize minimumSize;
    QSize normalSize{640, 480}; // the size a restore gives
    QSize centredSize;          // invalid until centred
    bool visible = false;
    bool maximized = false;
    bool minimized = false;
    bool destroyed = false;
    bool failReady = false; // waitUntilReadyToShow throws
};

} // namespace dk
