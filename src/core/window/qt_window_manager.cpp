#include "core/window/qt_window_manager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace dk {

QtWindowManager::QtWindowManager(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window)
{
}

QtWindowManager::~QtWindowManager()
{
    if (m_window) m_window->removeEventFilter(this);
}

void QtWindowManager::ensureInitialized()
{
    if (m_window) m_window->installEventFilter(this);
}

void QtWindowManager::waitUntilReadyToShow(const WindowOptions &options, const std::function<void()> &ready)
{
    if (!m_window) return;
    Qt::WindowFlags flags = Qt::Window;
    if (options.normalTitleBar)
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    m_window->setWindowFlags(flags);
    if (options.background.isValid()) {
        QPalette pal = m_window->palette();
        pal.setColor(QPalette::Window, options.background);
        m_window->setPalette(pal);
        m_window->setAutoFillBackground(true);
    }
    if (options.size.isValid()) m_window->resize(options.size);
    if (!options.title.isEmpty()) m_window->setWindowTitle(options.title);
    if (options.centreOnPointerScreen) center();
    // A widget window can be shown at once.
    if (ready) ready();
}

void QtWindowManager::show()
{
    if (m_window) m_window->show();
}

void QtWindowManager::hide()
{
    if (m_window) m_window->hide();
}

void QtWindowManager::maximize()
{
    if (m_window) m_window->showMaximized();
}

void QtWindowManager::focus()
{
    if (!m_window) return;
    m_window->raise();
    m_window->activateWindow();
}

void QtWindowManager::restore()
{
    if (!m_window) return;
    if (m_window->isMinimized()) m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    if (!m_window->isVisible()) m_window->show();
}

void QtWindowManager::center()
{
    if (!m_window) return;
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    m_window->move(frame.topLeft());
}

void QtWindowManager::setMinimumSize(const QSize &size)
{
    m_minimum = size;
    fitMinimum();
}

void QtWindowManager::fitMinimum()
{
    if (!m_window || !m_minimum.isValid()) return;
    QScreen *screen = m_window->screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // The frame is known once the window manager has framed the shown window; a maximised
    // window's is thinner (no borders), and the window gets both in turn: the larger counts.
    const QRect frame = m_window->frameGeometry(), inside = m_window->geometry();
    m_frame = QMargins(qMax(m_frame.left(), inside.left() - frame.left()), qMax(m_frame.top(), inside.top() - frame.top()),
                       qMax(m_frame.right(), frame.right() - inside.right()),
                       qMax(m_frame.bottom(), frame.bottom() - inside.bottom()));
    const QSize around(m_frame.left() + m_frame.right(), m_frame.top() + m_frame.bottom());
    const QSize fitted = m_minimum.boundedTo(room.size() - around);
    const QSize before = m_window->minimumSize();
    if (before != fitted) m_window->setMinimumSize(fitted);
    if (!m_window->isVisible() || m_window->isMinimized() || m_window->isFullScreen()) return;
    const QSize framed = m_window->size() + around;
    if (framed.width() <= room.width() && framed.height() <= room.height()) return;
    if (m_window->isMaximized()) {
        // Maximised at the larger minimum, which a window manager keeps: maximised again.
        if (fitted.width() >= before.width() && fitted.height() >= before.height()) return;
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        return;
    }
    // Restored to a size the display cannot hold with the frame: the new minimum, centred by
    // the window's own place (not the frame's, which Qt may not know yet).
    const QSize spare = room.size() - fitted - around;
    m_window->setGeometry(QRect(room.topLeft() + QPoint(spare.width() / 2 + m_frame.left(), spare.height() / 2 + m_frame.top()),
                                fitted));
}

void QtWindowManager::scheduleFit()
{
    if (m_minimum.isValid()) m_fit.request();
}

bool QtWindowManager::isMinimized() const { return m_window && m_window->isMinimized(); }

void QtWindowManager::destroy()
{
    // Never from inside the event being handled (a close handler calls this).
    QTimer::singleShot(0, this, [this] {
        m_destroying = true;
        if (m_window) m_window->close();
        QCoreApplication::quit();
    });
}

void QtWindowManager::post(const QString &eventName)
{
    // Listeners act on the window (show it, restore it): never from inside its own event.
    QMetaObject::invokeMethod(this, [this, eventName] { emitEvent(eventName); }, Qt::QueuedConnection);
}

void QtWindowManager::reportBlurIfAppInactive()
{
    // Activation moves between the application's own windows in two steps; decide once the
    // new window is active.
    QTimer::singleShot(0, this, [this] {
        if (m_window && !QApplication::activeWindow()) emitEvent(kBlur);
    });
}

bool QtWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (m_destroying) break;
        if (isPreventClose()) {
            event->ignore();
            post(kClose);
            return true;
        }
        post(kClose);
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        const Qt::WindowStates now = m_window->windowState();
        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) post(kMinimize);
        else if (!(now & Qt::WindowMinimized) && (before & Qt::WindowMinimized)) post(kRestore);
        if ((now & Qt::WindowMaximized) && !(before & Qt::WindowMaximized)) post(kMaximize);
        else if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)) && (before & Qt::WindowMaximized))
            post(kUnmaximize);
        scheduleFit();
        break;
    }
    case QEvent::WindowActivate:
        post(kFocus);
        break;
    case QEvent::WindowDeactivate:
        reportBlurIfAppInactive();
        break;
    case QEvent::Show:
        post(kShow);
        scheduleFit();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The frame, or the display, may have changed.
        scheduleFit();
        break;
    case QEvent::Hide:
        if (!m_destroying) post(kHide);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dk
