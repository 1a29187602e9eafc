#pragma once
// Shared bits of the control tests: a shown window to put controls in, and taps at window
// positions that land on whatever lies on top there (as a real tap would).
#include <QLayout>
#include <QPointer>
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

inline QPoint centreIn(QWidget *window, const QWidget *w)
{
    return w->mapTo(window, w->rect().center());
}

} // namespace dk::test
