// Pictures of the Overview, Game History, Table Control and Pricing Rules tabs, desktop and
// narrow, light and dark, and of their dialogs, for people to look at. Runs only when
// DK_LOOK_SHOTS names a folder to write them to.
#include "support/test_registry.h"
#include "tables_tabs_fixture.h"

#include "core/theme/theme_controller.h"
#include "core/utils/clock.h"
#include "provider/dashboard_provider.h"
#include "screens/dashboard/tabs/game_history_tab/game_history_tab.h"
#include "screens/dashboard/tabs/overview_tab/overview_tab.h"
#include "screens/dashboard/tabs/pricing_rules_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/delete_pricing_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/desktop_header.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_desktop_table.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"
#include "screens/dashboard/tabs/table_control_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/migrate_delete_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/table_control_header.h"
#include "screens/dashboard/tabs/table_control_tab/table_control_tab.h"
#include "shared/widgets/buttons/filled_button.h"

#include <QAbstractItemView>
#include <QDir>

using namespace dk;
using namespace dk::test;

// Drives the four tabs through one fixture and saves grabs of the window. fill stores the data
// once, then shots runs once per brightness over two window sizes. Only the light desktop pass
// also opens each dialog and saves a picture of it.
class DashboardTabShots : public QObject
{
    Q_OBJECT
    TablesTabsFixture f;
    // The folder the pictures go to, taken from DK_LOOK_SHOTS.
    QString dir;

    // Waits 250 ms so queued repaints can land, then writes the whole window as name.png in the
    // folder.
    void save(const QString &name)
    {
        QTest::qWait(250);
        QVERIFY(f.window->grab().save(dir + "/" + name + ".png"));
    }

    // Closes the topmost dialog through its content and waits until no dialog is open, so the next
    // click reaches the tab.
    void closeDialog()
    {
        if (ModalRoute *route = ModalHost::top(f.window.get())) ModalHost::close(route->content());
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
    }

    // Builds a finished game of the signed-in club at 300 per minute, of the given type. Games
    // that share one ticket number are grouped as a single ticket.
    GameModel game(qint64 table, const QString &start, const QString &end, double price, std::optional<qint64> ticket,
                   const QString &status, const QString &type = QStringLiteral("Century"))
    {
        GameModel g = storedGame(table, start, end, price, ticket, status);
        g.snookerClubId = f.account.userId;
        g.pricePerMinute = 300;
        g.gameType = type;
        return g;
    }

    // Three tables, two rules (one pending), games in and out of tickets, one running.
    void fill()
    {
        // One table has a default of 30 minutes and the other has none, so both kinds of row
        // appear.
        const TableModel one = f.addTable("Table 1", 30);
        const TableModel two = f.addTable("Table 2", std::nullopt);
        f.addRule("Century", 250);
        // The data stored up to here is added while online, and what follows is added offline,
        // which leaves one rule pending.
        f.idle();
        f.setOnline(false);
        f.addTable("VIP Table with a rather long name", 90);
        f.addRule("8 Ball", 12.5, "per_minute");
        // This game and the next share a ticket number, so the history shows them as one ticket.
        GameModel withTea = game(*one.id, "2025-03-07 08:00:00", "2025-03-07 09:05:00", 650, 1741330000000, "paid");
        withTea.productsRaw = R"([{"product_id":1,"name":"Tea","quantity":3,"unit_cost":50,"total_cost":150}])";
        for (const GameModel &g :
             {withTea, game(*two.id, "2025-03-07 09:10:00", "2025-03-07 09:50:00", 400, 1741330000000, "unpaid", "8 Ball"),
              game(*two.id, "2025-03-06 18:00:00", "2025-03-06 19:30:00", 900, std::nullopt, "paid"),
              // (pulled on a table this computer does not know: kept under the negative of
              // the back-end's id, shown by that id)
              game(-77, "2025-03-05 21:00:00", "2025-03-05 21:45:00", 450, std::nullopt, "paid", "Snooker")})
            await(GameRepository::instance().createGame(g));
        // This game is left open, so it is the running one.
        f.storeGame(*one.id, true);
        // Loads the games written straight into the store into the game holder.
        await(f.games().loadGames());
    }

    // Shows the tab, waits another 150 ms and settles again. It returns null if either step fails,
    // which the caller's QVERIFY turns into a failure.
    template <typename Tab>
    Tab *tabAt(int width, int height)
    {
        auto *tab = f.showTab<Tab>(width, height);
        QTest::qWait(150);
        return tab && f.settle() ? tab : nullptr;
    }

    void shots(Brightness b, const QString &mode)
    {
        ThemeController::instance().setBrightness(b, false);
        // Dialogs are pictured only once, during the light pass.
        const bool dialogs = b == Brightness::Light;
        // Each tab is shot at a desktop size and at a narrow one.
        for (const auto &[width, height, layout] :
             {std::tuple{1440, 900, QStringLiteral("desktop")}, std::tuple{800, 600, QStringLiteral("narrow")}}) {
            QVERIFY(tabAt<OverviewTab>(width, height));
            save("overview-" + layout + "-" + mode);

            auto *history = tabAt<GameHistoryTab>(width, height);
            QVERIFY(history);
            // Waits for rows to appear so the picture is not of an empty table.
            QTRY_VERIFY(history->model().rowCount() > 0);
            save("history-" + layout + "-" + mode);
            if (dialogs && layout == "desktop") {
                QAbstractItemView *view = history->rowsView();
                // Row 3 is the ticket of two games, row 0 the running game.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, history->actionRect(3, 0).center());
                QTRY_VERIFY(ModalHost::hasOpenModal(f.window.get()));
                save("history-ticket-details");
                closeDialog();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, history->actionRect(3, 1).center());
                QTRY_VERIFY(ModalHost::hasOpenModal(f.window.get()));
                save("history-delete-ticket");
                closeDialog();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, history->actionRect(2, 1).center());
                QTRY_VERIFY(ModalHost::hasOpenModal(f.window.get()));
                save("history-delete-session");
                closeDialog();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, history->actionRect(0, 1).center());
                QTRY_VERIFY(ModalHost::hasOpenModal(f.window.get()));
                save("history-game-still-running");
                closeDialog();
            }

            auto *tables = tabAt<TableControlTab>(width, height);
            QVERIFY(tables);
            save("tables-" + layout + "-" + mode);
            if (dialogs && layout == "desktop") {
                f.click(tables->tableHeader()->addButton());
                QTRY_VERIFY(f.dialog<AddTableDialog>());
                save("tables-add");
                closeDialog();
                // The third row is edited and the second row is deleted, each opening its own
                // dialog.
                f.click(tables->desktopRows().at(2)->editTile());
                QTRY_VERIFY(f.dialog<AddTableDialog>());
                save("tables-edit");
                closeDialog();
                f.click(tables->desktopRows().at(1)->deleteTile());
                QTRY_VERIFY(f.dialog<MigrateDeleteDialog>());
                // Picks the first table to move games to, so the picture shows a choice already
                // made.
                f.click(f.dialog<MigrateDeleteDialog>()->chips().first());
                save("tables-migrate-delete");
                // Closed with the dialog's own cancel button, then waited on.
                f.click(f.dialog<MigrateDeleteDialog>()->cancelButton());
                QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
                // Opened through the notice's own show call rather than by deleting tables.
                OnlyTableNotice::show(tables);
                QTRY_VERIFY(f.dialog<OnlyTableNotice>());
                save("tables-only-table");
                closeDialog();
            }

            auto *rules = tabAt<PricingRulesTab>(width, height);
            QVERIFY(rules);
            save("pricing-" + layout + "-" + mode);
            if (dialogs && layout == "desktop") {
                // The cast holds because dialogs are opened only in the desktop layout, where the
                // header and body are the desktop kinds.
                f.click(dynamic_cast<pricing_rules::DesktopHeader *>(rules->header())->addButton());
                QTRY_VERIFY(f.dialog<PricingFormDialog>());
                save("pricing-add");
                closeDialog();
                auto *table = dynamic_cast<pricing_rules::PricingDesktopTable *>(rules->body());
                f.click(table->rows().first()->editButton());
                QTRY_VERIFY(f.dialog<PricingFormDialog>());
                save("pricing-edit");
                closeDialog();
                f.click(table->rows().first()->deleteButton());
                QTRY_VERIFY(f.dialog<DeletePricingDialog>());
                save("pricing-delete");
                closeDialog();
            }
        }
    }

private slots:
    // Skips unless DK_LOOK_SHOTS is set, and creates the folder if it is missing.
    void pictures()
    {
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        if (dir.isEmpty()) QSKIP("DK_LOOK_SHOTS is not set");
        QDir().mkpath(dir);
        f.startTabs();
        // Fixes the current time at noon on the day of the newest games, so anything measured from
        // now comes out the same on every run.
        Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::LocalTime));
        fill();
        shots(Brightness::Light, "light");
        shots(Brightness::Dark, "dark");
        // Restores light brightness and the real clock so later tests do not inherit this state.
        ThemeController::instance().setBrightness(Brightness::Light, false);
        Clock::reset();
        f.stopTabs();
    }
};

// Registers the picture test with the shared test registry.
DK_REGISTER_TEST(DashboardTabShots)
#include "tst_dashboard_shots.moc"
