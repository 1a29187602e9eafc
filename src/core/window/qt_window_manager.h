#pragma once
// The window manager over the program's one top-level widget: the platform's window
// buttons, close prevention through the window's close event, and the window's state,
// activation and visibility changes turned into the named events.
//
// The minimum size is cut to what the window's display holds beside the frame the window
// manager draws (its title bar): on a display no larger than the minimum, the window asked
// for would reach past the display's bottom edge, maximised or not.
//
// "blur" is reported when the focus leaves the application (another program is active), not
// when it moves to one of the application's own windows such as a file dialog.
#include "core/utils/coalesced.h"
#include "core/window/window_manager.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSize>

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
    // The minimum asked for, cut to the display; the window brought inside the display when
    // it was placed at a larger minimum.
    void fitMinimum();
    void scheduleFit();

    QPointer<QWidget> m_window;
    QSize m_minimum;
    QMargins m_frame; // the largest frame seen around the window
    Coalesced m_fit{this, [this] { fitMinimum(); }};
    bool m_destroying = false;
};

} // namespace dk
