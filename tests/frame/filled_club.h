#pragma once
// A club with rows enough to scroll every list at 800 x 600, a long name among them, and a
// morning's paid games: for the tests that look at whole pages.
#include "support/game_builders.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "database/repositories/game_repository.h"
#include "provider/expense_provider.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"

#include <QtTest>

namespace dk::test {

inline constexpr int kFilledRecords = 12;

// Check QTest::currentTestFailed() after.
inline void fillTheClub()
{
    AppProviders *p = AppProviders::current();
    const QString longName = QStringLiteral("Muhammad Abdul Rehman Siddiqui Qureshi Chaudhry Malik Hussain Butt Awaan");
    for (int i = 0; i < kFilledRecords; ++i) {
        const QString name = i == 3 ? longName : QStringLiteral("Record %1").arg(i + 1);
        QVERIFY(await(p->tables().addTable({name, 30})));
        QVERIFY(await(p->pricelists().addPricelist(NewPricelist{name, 300, QStringLiteral("fixed")})));
        QVERIFY(await(p->members().addMember(NewMember{name, std::nullopt})));
        QVERIFY(await(p->products().addProduct(NewProduct{name, 150, QStringLiteral("Food / Snacks"), 20})));
        QVERIFY(await(p->expenses().addExpense(NewExpense{name, 1000.0, QStringLiteral("2025-03-07")})));
    }
    const QList<TableModel> tables = p->tables().tables();
    for (int i = 0; i < 6; ++i) {
        const QString start = QStringLiteral("2025-03-07 0%1:00:00").arg(i + 1);
        const QString end = QStringLiteral("2025-03-07 0%1:40:00").arg(i + 1);
        await(GameRepository::instance().createGame(storedGame(*tables[i].id, start, end, 400)));
    }
    await(p->games().loadGames());
}

} // namespace dk::test
