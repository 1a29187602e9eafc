#pragma once
// A window manager for tests: no window, only a record of the calls made on it, in order
// ("show", "restore", "focus", "maximize", "setMinimumSize 800x600", "destroy", ...), and a
// state that follows them. Tests raise window events with emitEvent(name).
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
        if (failReady) throw std::runtime_error("the window could not be prepared");
        if (ready) ready();
    }
    void show() override { calls << QStringLiteral("show"); visible = true; }
    void hide() override { calls << QStringLiteral("hide"); visible = false; }
    void maximize() override { calls << QStringLiteral("maximize"); maximized = true; minimized = false; }
    void focus() override { calls << QStringLiteral("focus"); }
    void restore() override { calls << QStringLiteral("restore"); minimized = false; }
    void center() override { calls << QStringLiteral("center"); }
    void setMinimumSize(const QSize &size) override
    {
        calls << QStringLiteral("setMinimumSize %1x%2").arg(size.width()).arg(size.height());
        minimumSize = size;
    }
    bool isMinimized() const override { return minimized; }
    void destroy() override { calls << QStringLiteral("destroy"); destroyed = true; visible = false; }

    QStringList calls;
    WindowOptions lastOptions;
    QSize minimumSize;
    bool visible = false;
    bool maximized = false;
    bool minimized = false;
    bool destroyed = false;
    bool failReady = false; // waitUntilReadyToShow throws
};

} // namespace dk
