/*
 * Picks between a desktop and a narrow child widget from the width of the window holding this
 * widget. A null widget counts as narrow. The switch builds once at construction, then filters
 * resize events on its top-level window (or uses its own resize when it is the window). It builds
 * again only when the desktop/narrow verdict flips. watchWindow runs again on each show, because
 * reparenting can change which window holds it.
 */
#include "shared/widgets/responsive_switch.h"

#include "shared/widgets/boxes.h"

#include <QEvent>
#include <QVBoxLayout>

namespace dk {

bool Responsive::isDesktop(const QWidget *context)
{
    if (!context)
        return false;
    return isDesktop(qreal(context->window()->width()));
}

ResponsiveSwitch::ResponsiveSwitch(Builder build, QWidget *parent)
    : QWidget(parent), m_build(std::move(build))
{
    bareColumn(this);
    watchWindow();
    rebuild();
}

void ResponsiveSwitch::watchWindow()
{
    QWidget *w = window();
    // Avoids adding a second filter on the same window.
    if (w == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    // A switch that is its own window has no window above it to watch; resizeEvent covers that
    // case.
    if (w != this)
        w->installEventFilter(this);
}

void ResponsiveSwitch::rebuild()
{
    m_desktop = Responsive::isDesktop(this);
    // The old child is deleted later, so signals it is still handling finish first.
    if (m_current)
        m_current->deleteLater();
    // The builder may be empty or return null, leaving the switch with no child.
    m_current = m_build ? m_build(m_desktop) : nullptr;
    if (m_current)
        layout()->addWidget(m_current);
    m_built = true;
    emit layoutReplaced(m_desktop);
}

void ResponsiveSwitch::check()
{
    if (Responsive::isDesktop(this) != m_desktop)
        rebuild();
}

bool ResponsiveSwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        check();
    // The filter only watches; it never consumes the window's events.
    return QWidget::eventFilter(watched, event);
}

void ResponsiveSwitch::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (isWindow()) // no window above to watch: its own width is the window's
        check();
}

void ResponsiveSwitch::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    watchWindow();
    check();
}

} // namespace dk
