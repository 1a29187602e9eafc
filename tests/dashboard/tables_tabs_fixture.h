#pragma once
// The Table Control and Pricing Rules tab tests: a signed-in club against the stand-in, the
// application's holders, and one tab in a shown window.
#include "holders/holders_fixture.h"
#include "support/game_builders.h"
#include "widgets/widget_test_support.h"

#include "app/app_providers.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/table_provider.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::test {

class TablesTabsFixture : public RecordsFixture
{
public:
    void startTabs()
    {
        start();
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
    }
    void stopTabs()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        idle();
        providers.reset();
        stop();
    }

    TableProvider &tables() { return providers->tables(); }
    PricelistProvider &rules() { return providers->pricelists(); }
    GameProvider &games() { return providers->games(); }

    // The tab in a window of the given size, after its first load.
    template <typename Tab>
    Tab *showTab(int width = 1400, int height = 900)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        auto *tab = new Tab;
        l->addWidget(tab);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()) || !settle()) return nullptr;
        return tab;
    }

    // Lets the loads and rebuilds queued so far finish; false when a load is still running
    // after 5 s.
    [[nodiscard]] bool settle()
    {
        QTest::qWait(30);
        if (!QTest::qWaitFor([this] { return !tables().isLoading() && !rules().isLoading(); }, 5000)) return false;
        QTest::qWait(30);
        return true;
    }

    TableModel addTable(const QString &name, std::optional<qint64> minutes = 30)
    {
        auto stored = await(tables().addTable(NewTable{.tableName = name, .defaultMinutes = minutes}));
        if (!stored) QTest::qFail("the table was not stored", __FILE__, __LINE__);
        return stored.value_or(TableModel{});
    }

    PriceListModel addRule(const QString &type, double cost = 250, const QString &rate = QStringLiteral("fixed"))
    {
        auto stored = await(rules().addPricelist(NewPricelist{.gameType = type, .cost = cost, .rateType = rate}));
        if (!stored) QTest::qFail("the rule was not stored", __FILE__, __LINE__);
        return stored.value_or(PriceListModel{});
    }

    // A finished (or, with running, an open) game stored on a table.
    GameModel storeGame(qint64 tableId, bool running = false, const QString &status = QStringLiteral("unpaid"))
    {
        GameModel g = newGame(tableId);
        g.snookerClubId = account.userId;
        if (!running) {
            g.endTime = QStringLiteral("2025-03-07 10:00:00");
            g.totalPrice = 600;
            g.status = status;
        }
        return await(GameRepository::instance().createGame(g));
    }

    static QList<QVariantMap> gameRows() { return localRows(QStringLiteral("games")); }

    template <typename W>
    W *dialog() const
    {
        ModalRoute *route = ModalHost::top(window.get());
        return route ? qobject_cast<W *>(route->content()) : nullptr;
    }

    QString messageText() const
    {
        MessageBarHost *host = MessageBarHost::of(window.get());
        return host && host->isShowing() ? host->currentText() : QString();
    }
    void clearMessages()
    {
        if (MessageBarHost *host = MessageBarHost::of(window.get())) host->clear();
    }

    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

    // The texts of every label under `w`, in creation order.
    static QStringList labelTexts(const QWidget *w)
    {
        QStringList out;
        for (const QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisibleTo(w->window())) out << l->text();
        return out;
    }

    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<QWidget> window;
};

} // namespace dk::test
