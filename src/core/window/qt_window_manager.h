#pragma once
// The window manager over the program's one top-level widget: the platform's window
// buttons, close prevention through the window's close event, and the window's state,
// activation and visibility changes turned into the named events.
//
// "blur" is reported when the focus leaves the application (another program is active), not
// when it moves to one of the application's own windows such as a file dialog.
#include "core/window/window_manager.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace dk {

class QtWindowManager : public QObject, public WindowManager
{
    Q_OBJECT
public:
    explicit QtWindowManager(QWidget *window, QObject *parent = nullptr);
    ~QtWindowManager() override;

    QWidget *window() const { return m_window; }

    void ensureInitialized() override;
    void waitUntilReadyToShow(const WindowOptions &options, const std::function<void()> &ready) override;
    void show() override;
    void hide() override;
    void maximize() override;
    void focus() override;
    void restore() override;
    void center() override;
    void setMinimumSize(const QSize &size) override;
    bool isMinimized() const override;
    // Closes the window on the next turn of the event loop and ends the program.
    void destroy() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void post(const QString &eventName);
    void reportBlurIfAppInactive();

    QPointer<QWidget> m_window;
    bool m_destroying = false;
};

} // namespace dk
