#pragma once
// Shared bits of the billing tests: captured console lines, a fixed clock, products and a
// shown window to open dialogs over.
#include "core/models/product_model.h"
#include "core/models/selected_canteen_item.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "shared/widgets/modal_host.h"

#include <QStringList>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace dk::test {

// Console lines written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        setLogSink([this](const QString &l) { lines << l; });
    }
    ~LogCapture() { setLogSink(nullptr); }
    QStringList lines;
};

// The clock frozen while it lives.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &t) { Clock::setFixed(t); }
    ~FixedClock() { Clock::reset(); }
};

inline QString spaces(int n) { return QString(n, u' '); }

inline ProductModel product(qint64 id, const QString &name, double cost)
{
    ProductModel p;
    p.id = id;
    p.name = name;
    p.cost = cost;
    return p;
}

inline SelectedCanteenItem item(qint64 id, const QString &name, double cost, qint64 quantity)
{
    return {product(id, name, cost), quantity};
}

inline QDateTime at(const QString &iso) { return QDateTime::fromString(iso, Qt::ISODate); }

// A shown window for dialogs.
inline std::unique_ptr<QWidget> dialogWindow(int w = 1300, int h = 900)
{
    auto win = std::make_unique<QWidget>();
    win->resize(w, h);
    win->show();
    if (!QTest::qWaitForWindowExposed(win.get())) return nullptr;
    return win;
}

// Every label text under `w` (visible ones), in creation order.
QStringList labelTexts(const QWidget *w);

} // namespace dk::test
