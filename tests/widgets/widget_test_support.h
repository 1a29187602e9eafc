#pragma once
// Shared bits of the control tests: a shown window to put controls in, and taps at window
// positions that land on whatever lies on top there (as a real tap would).
#include "shared/widgets/column_scheme.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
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

// `w`'s rectangle in the coordinates of `view`'s viewport (any two widgets of one window).
inline QRect inViewport(const QWidget *w, const QAbstractItemView *view)
{
    const QWidget *top = view->window();
    return QRect(w->mapTo(top, QPoint(0, 0)) - view->viewport()->mapTo(top, QPoint(0, 0)), w->size());
}

// Each heading of `band` stands over its column of `view`'s first row: the same left edge and
// width as the column the row's value is drawn in; the view's scroll bar shows as `scrolls` says.
inline void checkHeadingsOverRows(const ColumnHeadings *band, const QAbstractItemView *view, bool scrolls)
{
    QVERIFY(band && view);
    QCOMPARE(view->verticalScrollBar()->isVisible(), scrolls);
    const QRect row = view->visualRect(view->model()->index(0, 0));
    QVERIFY(row.isValid());
    QCOMPARE(row.width(), view->viewport()->width());
    const QList<QRect> values = band->scheme().place(row);
    const QList<QLabel *> headings = band->headings();
    QCOMPARE(headings.size(), values.size());
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const QRect heading = inViewport(headings[i], view);
        QVERIFY2(heading.left() == values[i].left() && heading.width() == values[i].width(),
                 qPrintable(QStringLiteral("%1: heading x %2 w %3, values x %4 w %5")
                                .arg(headings[i]->text())
                                .arg(heading.left())
                                .arg(heading.width())
                                .arg(values[i].left())
                                .arg(values[i].width())));
    }
}

} // namespace dk::test
