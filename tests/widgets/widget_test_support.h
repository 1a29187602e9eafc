#pragma once
// Shared bits of the control tests: a shown window to put controls in, and taps at window
// positions that land on whatever lies on top there (as a real tap would).
#include <QLayout>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace dk::test {

inline std::unique_ptr<QWidget> makeWindow(int w = 800, int h = 600)
{
    auto win = std::make_unique<QWidget>();
    win->resize(w, h);
    auto *l = new QVBoxLayout(win.get());
    l->setContentsMargins(20, 20, 20, 20);
    l->setAlignment(Qt::AlignTop);
    return win;
}

inline bool showWindow(QWidget *win)
{
    win->show();
    return QTest::qWaitForWindowExposed(win);
}

// Taps the topmost control at `pos` (window coordinates).
inline void tapAt(QWidget *window, const QPoint &pos)
{
    QWidget *target = window->childAt(pos);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, pos));
}

// The tooltip shown when the pointer rests at `pos` of `w` (empty when none).
inline QString toolTipAt(QWidget *w, const QPoint &pos)
{
    QToolTip::hideText();
    QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    QCoreApplication::sendEvent(w, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

inline QPoint centreIn(QWidget *window, const QWidget *w)
{
    return w->mapTo(window, w->rect().center());
}

} // namespace dk::test
