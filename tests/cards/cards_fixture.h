#pragma once
// The table-card tests: a signed-in club against the stand-in (offline unless a test says
// otherwise), a fresh set of state holders, a counting alert sound, a fixed clock, and a
// restart over the same files.
#include "holders/holders_fixture.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "core/platform/alert_sound.h"
#include "core/utils/clock.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"

#include <QSemaphore>
#include <QtTest>
#include <memory>

namespace dk::test {

class FakeSound : public AlertSound
{
public:
    FakeSound() { AlertSound::setInstance(this); }
    ~FakeSound() override { AlertSound::setInstance(nullptr); }
    void play(qint64 tableId) override { plays << tableId; }
    QList<qint64> plays;
};

inline const QDateTime kNine(QDate(2025, 3, 7), QTime(9, 0, 0));

class CardsFixture : public RecordsFixture
{
public:
    void begin()
    {
        start();
        sound.plays.clear();
        setOnline(false);
        Clock::setFixed(kNine);
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
    }

    void end()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        Clock::reset();
        stop();
    }

    // Everything in memory goes; the database and preferences files stay.
    void restart()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        DatabaseHelper::instance().resetForTests();
        SessionManager::resetForTests();
        await(SessionManager::instance().init());
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
    }

    GameProvider &games() { return providers->games(); }
    TableRuns &runs() { return TableRuns::of(providers->games(), providers->pricelists(), providers->members()); }

    TableModel addTable(const QString &name, std::optional<qint64> minutes = 30)
    {
        const std::optional<TableModel> t = await(providers->tables().addTable(NewTable{name, minutes}));
        if (!t) throw std::runtime_error("table not stored");
        return *t;
    }
    PriceListModel addRule(const QString &type, double cost, const QString &rate = QStringLiteral("fixed"))
    {
        const std::optional<PriceListModel> r = await(providers->pricelists().addPricelist(NewPricelist{type, cost, rate}));
        if (!r) throw std::runtime_error("rule not stored");
        return *r;
    }
    ProductModel addProduct(const QString &name, double cost, qint64 stock)
    {
        const std::optional<ProductModel> p =
            await(providers->products().addProduct(NewProduct{name, cost, QStringLiteral("Food / Snacks"), stock}));
        if (!p) throw std::runtime_error("product not stored");
        return *p;
    }
    MemberModel addMember(const QString &name, std::optional<QString> number = std::nullopt)
    {
        const std::optional<MemberModel> m = await(providers->members().addMember(NewMember{name, number}));
        if (!m) throw std::runtime_error("member not stored");
        return *m;
    }

    // A run of the table whose restart restore has ended.
    // With `view`, a view of it exists (its clock ticks once a second).
    TableRun *readyRun(const TableModel &table, bool view = true)
    {
        TableRun *r = runs().run(table);
        if (view) runs().attach(table.id.value_or(0));
        if (!QTest::qWaitFor([r] { return r->isRestored(); }, 5000)) throw std::runtime_error("no restore");
        return r;
    }

    // Waits until the run's row is stored (or its store failed).
    static bool settled(TableRun *r)
    {
        return QTest::qWaitFor([r] { return !r->isCreatePending(); }, 5000);
    }

    static QVariantMap gameRow(qint64 id)
    {
        for (const QVariantMap &row : localRows(QStringLiteral("games")))
            if (row.value(QStringLiteral("id")).toLongLong() == id) return row;
        return {};
    }

    // The database worker waits until release() (a store "under way").
    void holdDatabase()
    {
        held = std::make_shared<QSemaphore>();
        auto hold = [](std::shared_ptr<QSemaphore> gate) -> QCoro::Task<> {
            auto wait = [gate](QSqlDatabase &) { gate->acquire(); };
            co_await DatabaseHelper::instance().run(wait);
        };
        holding.emplace(hold(held));
    }
    void releaseDatabase()
    {
        if (held) held->release();
        held.reset();
        if (holding) await(std::move(*holding));
        holding.reset();
    }

    FakeSound sound;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<QSemaphore> held;
    std::optional<QCoro::Task<>> holding;
};

} // namespace dk::test
