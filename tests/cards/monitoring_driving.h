#pragma once
// Driving the monitoring place as the operator does: the screen in a shown window, the cards
// of its tables once restored, taps, and the content of the dialog on top.
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/monitoring_screen.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/table_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace dk::test {

// The content of the dialog on top of `window` (or a child of it) of type T.
template <typename T>
T *topContent(QWidget *window)
{
    ModalRoute *route = ModalHost::top(window);
    if (!route) return nullptr;
    if (auto *t = qobject_cast<T *>(route->content())) return t;
    return route->content()->findChild<T *>();
}

inline void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// A shown window holding only an unpaid panel, at its right edge as on the screen.
inline std::unique_ptr<QWidget> panelWindow(UnpaidGamesPanel *&panel)
{
    auto window = std::make_unique<QWidget>();
    window->resize(1300, 900);
    auto *l = new QHBoxLayout(window.get());
    l->addStretch(1);
    panel = new UnpaidGamesPanel;
    panel->setFixedWidth(320);
    l->addWidget(panel);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

// A shown window holding only a monitoring screen.
inline std::unique_ptr<QWidget> screenWindow(int width, int height, MonitoringScreen *&screen)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    auto *l = new QVBoxLayout(window.get());
    l->setContentsMargins(0, 0, 0, 0);
    screen = new MonitoringScreen;
    l->addWidget(screen);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

// The card of a table in the layout shown now, once its restart restore has ended; null if
// none comes within 5 s.
inline TableCard *restoredCard(MonitoringScreen *screen, qint64 tableId)
{
    TableCard *card = nullptr;
    const bool restored = QTest::qWaitFor(
        [&] {
            card = screen->tiles() ? screen->tiles()->card(tableId) : nullptr;
            return card && card->run()->isRestored();
        },
        5000);
    return restored ? card : nullptr;
}

} // namespace dk::test
