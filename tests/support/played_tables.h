#pragma once
// A day's play on the monitoring place for the pictures: on four tables' runs, two games played
// and stopped and two running.
#include "support/wait.h"

#include "core/models/member_model.h"
#include "core/models/price_list_model.h"
#include "core/models/product_model.h"
#include "core/models/selected_canteen_item.h"
#include "core/utils/clock.h"
#include "provider/table_run.h"
#include "screens/monitoring/table_tiles.h"
#include "shared/widgets/monitoring/table_card.h"
#include "shared/widgets/monitoring/table_runs_access.h"

#include <QList>
#include <QtTest>
#include <optional>

namespace dk::test {

// The runs of the cards on `tiles` into `runs`, each once its restart restore has ended (check
// QTest::currentTestFailed() after).
inline void restoredRuns(TableTiles *tiles, QList<TableRun *> &runs)
{
    for (TableCard *c : tiles->cards()) {
        QTRY_VERIFY(c->run()->isRestored());
        runs << c->run();
    }
}

struct PlayedTables {
    MemberModel stoppedMember;                        // on the first stopped game
    std::optional<MemberModel> secondStoppedMember;   // on the second, if any
    MemberModel runningMember;                        // on the first running game
    PriceListModel secondRunningRule;                 // the second running game's rule
    qint64 runningMs = 0;                             // how long the running games have run
};

// runs[2]: started, two of products[1] and `stoppedMember`, stopped after 42 minutes; runs[3]:
// started with it (and `secondStoppedMember`), stopped 8 minutes later; runs[0] (with
// `runningMember` and one of products[0]) and runs[1] (on `secondRunningRule`) started then and
// running for `runningMs`, the cards ticked. Check QTest::currentTestFailed() after.
inline void playTables(const QList<TableRun *> &runs, const QList<ProductModel> &products, const PlayedTables &play)
{
    QVERIFY(runs[2]->start());
    QTRY_VERIFY(!runs[2]->isCreatePending());
    QVERIFY(runs[2]->addCanteenItems({SelectedCanteenItem{products[1], 2}}));
    QVERIFY(runs[2]->assignMember(play.stoppedMember));
    QVERIFY(runs[3]->start());
    QTRY_VERIFY(!runs[3]->isCreatePending());
    if (play.secondStoppedMember) QVERIFY(runs[3]->assignMember(*play.secondStoppedMember));
    Clock::advance(42 * 60'000);
    QVERIFY(await(runs[2]->stop()));
    Clock::advance(8 * 60'000);
    QVERIFY(await(runs[3]->stop()));
    QVERIFY(runs[0]->start());
    runs[1]->selectRule(play.secondRunningRule);
    QVERIFY(runs[1]->start());
    QTRY_VERIFY(!runs[0]->isCreatePending() && !runs[1]->isCreatePending());
    QVERIFY(runs[0]->assignMember(play.runningMember));
    QVERIFY(runs[0]->addCanteenItems({SelectedCanteenItem{products[0], 1}}));
    Clock::advance(play.runningMs);
    appTableRuns().tickAll();
}

} // namespace dk::test
