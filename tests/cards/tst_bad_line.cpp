// The operator on a bad line: a back-end that hangs (takes requests and never answers), one
// that answers 5 s late, one that refuses connections, and one that answers (the control),
// with the line itself up. STOP and payments take their time and figures when they are given;
// the look at the back-end they make first (another counter may have ended or paid the game)
// has a budget of its own, one look for a whole bill; past it they go ahead as offline, and
// the next push finds what the other counter did. A back-end that did not answer is not
// waited for again until it answers. The screen shows its busy state meanwhile, and a Sync
// that could not send says why.
#include "cards_fixture.h"
#include "monitoring_driving.h"
#include "other_counter.h"
#include "records/bad_line.h"
#include "support/child_process.h"
#include "support/test_registry.h"

#include "core/constants/api_constants.h"
#include "core/network/connectivity_service.h"
#include "core/network/operator_look.h"
#include "core/utils/operator_notices.h"
#include "core/window/fake_window_manager.h"
#include "database/repositories/game_repository.h"
#include "provider/dashboard_provider.h"
#include "screens/monitoring/billing/unpaid_games_panel.h"
#include "screens/monitoring/history_dialog.h"
#include "screens/dashboard/tabs/overview_tab/overview_tab.h"
#include "screens/monitoring/monitoring_bars.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/buttons/labelled_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/card_faces.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/table_card.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cstring>

using namespace dk;
using dk::test::await;
using dk::test::CardsFixture;

namespace {

const QString kPressed = QStringLiteral("2025-03-07 10:00:00");
const char *kBadLineChild = "DK_BAD_LINE_CHILD";

// The fixed clock goes on at the pace of real time while it lives.
class RunningClock
{
public:
    RunningClock()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [] { Clock::advance(10); });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

// The child of the kill test: run as `tst_cards BadLineKillChild` with DK_BAD_LINE_CHILD naming
// its data folder, DK_KILL_ROOT the back-end and DK_KILL_TOKEN/DK_KILL_USER/DK_KILL_EMAIL the
// signed-in club. It starts a game on the club's table, pushes it, says "ready", gives STOP and
// says "stopping"; the parent kills it while the STOP's look is out.
class BadLineKillChild : public QObject
{
    Q_OBJECT
private slots:
    void run()
    {
        const QString folder = qEnvironmentVariable(kBadLineChild);
        if (folder.isEmpty()) QSKIP("runs only as the child of the kill test");
        QCoreApplication::setApplicationName(folder);
        DatabaseHelper::instance().resetForTests();
        ApiConstants::setServerRootForTests(qEnvironmentVariable("DK_KILL_ROOT"));
        test::RecordsFixture::setOnline(true);
        await(SessionManager::instance().init());
        await(SessionManager::instance().saveSession(qEnvironmentVariable("DK_KILL_EMAIL"), QStringLiteral("owner"),
                                                     qEnvironmentVariable("DK_KILL_TOKEN"),
                                                     qEnvironmentVariable("DK_KILL_USER").toLongLong(), QStringLiteral("Owner")));
        AppProviders providers;
        providers.makeCurrent();
        await(providers.tables().loadTables());
        await(providers.pricelists().loadPricelists());
        QCOMPARE(providers.tables().tables().size(), 1);
        TableRuns &runs = TableRuns::of(providers.games(), providers.pricelists(), providers.members());
        TableRun *run = runs.run(providers.tables().tables().first());
        runs.attach(run->tableId());
        QVERIFY(QTest::qWaitFor([run] { return run->isRestored(); }, 5000));
        QVERIFY(run->start());
        QVERIFY(CardsFixture::settled(run));
        await(providers.games().syncPending());
        test::reportToParent(QStringLiteral("ready %1").arg(run->currentGameId().value_or(0)));
        run->stop();
        test::reportToParent(QStringLiteral("stopping"));
        QEventLoop killedMeanwhile;
        QTimer::singleShot(20000, &killedMeanwhile, &QEventLoop::quit);
        killedMeanwhile.exec();
        QFAIL("not killed");
    }
};

class BadLineTest : public QObject
{
    Q_OBJECT

    CardsFixture f;
    test::OtherCounter other{f};
    UnpaidGamesPanel *panel = nullptr;
    test::BadLine badLine{f};

    static qint64 budgetMs() { return test::BadLine::budgetMs(); }

    void showPanel()
    {
        f.window = test::panelWindow(panel);
        QVERIFY(f.window);
    }

    TableRun *startedAndPushed(const TableModel &table, const PriceListModel &rule)
    {
        TableRun *run = f.readyRun(table);
        run->selectRule(rule);
        if (!run->start() || !CardsFixture::settled(run) || !run->currentGameId()) return nullptr;
        await(f.games().syncPending());
        return run;
    }

    bool payable(qint64 gameId)
    {
        for (const GameModel &g : f.games().unpaidGames())
            if (g.id == gameId) return g.endTime && g.totalPrice;
        return false;
    }

    std::optional<UnpaidGamesPanel::Snapshot> snapshotOf(qint64 gameId)
    {
        panel->rebuild();
        for (const UnpaidBill &b : panel->bills())
            if (b.gameIds().contains(gameId)) return panel->snapshotOf(b);
        return std::nullopt;
    }

    // The other counter ended the game there at 09:50 and took its payment.
    void otherCounterPays(qint64 localId, double total)
    {
        const QJsonObject listed = other.serverGame(test::OtherCounter::wireId(QStringLiteral("games"), localId));
        other.pushes(listed, {{"end_time", "2025-03-07 09:50:00"}, {"game_total", total}, {"status", "paid"},
                              {"payment_mode", "cash"}, {"ticket_id", 777}});
    }

    static QString memberBalance(qint64 localId)
    {
        return test::localRow(QStringLiteral("members"), localId).value(QStringLiteral("current_balance")).toString();
    }

private slots:
    void init()
    {
        f.begin();
        f.setOnline(true);
        OperatorLook::resetForTests();
        panel = nullptr;
    }

    void cleanup()
    {
        f.end();
        OperatorLook::resetForTests();
    }

    // STOP and payments on every kind of line. The control finds the other counter's end or
    // payment at once and makes no bill of its own; on a bad line the action goes ahead within
    // its budget, billing the time up to the press, and the next push on a good line finds the
    // other counter's payment (its bill stands; nothing is billed twice).
    void anActionOnABadLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("action");
        for (const char *line : {"answers", "hangs", "late", "refuses"}) {
            for (const char *action : {"stop per-minute", "stop fixed", "cash one", "cash three", "khata"})
                QTest::addRow("%s, back-end %s", action, line) << QString::fromLatin1(line) << QString::fromLatin1(action);
        }
    }
    void anActionOnABadLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, action);
        const bool control = line == QLatin1String("answers");
        QList<TableModel> tables;
        for (int i = 1; i <= 3; ++i) tables << f.addTable(QStringLiteral("Table %1").arg(i));
        const PriceListModel minutes = f.addRule(QStringLiteral("Minutes"), 20, QStringLiteral("per_minute"));
        const PriceListModel century = f.addRule(QStringLiteral("Century"), 300);
        const MemberModel bilal = f.addMember(QStringLiteral("Bilal"));
        test::RecordsFixture::idle();
        showPanel();
        QElapsedTimer waited;
        QList<qint64> games;

        if (action.startsWith(QLatin1String("stop"))) {
            const bool perMinute = action == QLatin1String("stop per-minute");
            TableRun *run = startedAndPushed(tables[0], perMinute ? minutes : century);
            QVERIFY(run);
            const qint64 id = *run->currentGameId();
            games << id;
            Clock::advance(60 * 60'000); // 10:00:00
            otherCounterPays(id, 1000);
            OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
            badLine.set(line);
            {
                const RunningClock ticking;
                waited.start();
                run->stop();
                QVERIFY(QTest::qWaitFor([&] { return !run->isRunning() && !run->isStopping() && (control || payable(id)); }, 15000));
            }
            QVERIFY2(waited.elapsed() <= budgetMs() + test::BadLine::kMarginMs, qPrintable(QString::number(waited.elapsed())));
            const QVariantMap row = CardsFixture::gameRow(id);
            if (control) {
                QVERIFY(OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs()).contains(
                    QStringLiteral("Table 1 was stopped and billed on another counter: cash, PKR 1000")));
                QCOMPARE(row.value("total_price").toDouble(), 1000.0);
                QCOMPARE(row.value("status").toString(), QStringLiteral("paid"));
            } else {
                // The bill of the press: an hour of the game.
                QCOMPARE(row.value("end_time").toString(), kPressed);
                QCOMPARE(row.value("total_price").toDouble(), perMinute ? 1200.0 : 300.0);
                QCOMPARE(row.value("status").toString(), QStringLiteral("unpaid"));
            }
        } else {
            const bool three = action == QLatin1String("cash three");
            const bool khata = action == QLatin1String("khata");
            for (qsizetype i = 0; i < (three ? 3 : 1); ++i) {
                TableRun *run = f.readyRun(tables[i]);
                run->selectRule(century);
                QVERIFY(run->start() && CardsFixture::settled(run));
                if (khata) QVERIFY(run->assignMember(bilal));
                games << *run->currentGameId();
                QVERIFY(await(run->stop()));
            }
            if (three) await(f.games().mergeGames(games));
            await(f.games().syncPending());
            for (qint64 id : games) otherCounterPays(id, 300);
            const std::optional<UnpaidGamesPanel::Snapshot> snapshot = snapshotOf(games.first());
            QVERIFY(snapshot);
            QCOMPARE(snapshot->bill.games.size(), games.size());
            Clock::setFixed(QDateTime::fromString(kPressed, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            badLine.set(line);
            {
                const RunningClock ticking;
                waited.start();
                await(UnpaidGamesPanel::confirm(panel, f.window.get(), *snapshot, snapshot->amount,
                                                khata ? LocalPaymentMode::khata : LocalPaymentMode::cash));
            }
            QVERIFY2(waited.elapsed() <= budgetMs() + test::BadLine::kMarginMs, qPrintable(QString::number(waited.elapsed())));
            const QVariantMap row = CardsFixture::gameRow(games.first());
            if (control) {
                // Nothing paid here: every game of the bill holds the other counter's payment.
                QTRY_COMPARE(panel->paidThereCards().size(), 1);
                QCOMPARE(panel->paidThereCards().first()->text(),
                         snapshot->tableName + QStringLiteral(" was stopped and billed on another counter: cash, PKR 300. "
                                                              "Not paid here: give back any cash taken for this bill."));
                for (qint64 id : games) QCOMPARE(CardsFixture::gameRow(id).value("ticket_id").toLongLong(), 777);
                QCOMPARE(memberBalance(*bilal.id).toDouble(), 0.0);
            } else {
                QCOMPARE(row.value("status").toString(), QStringLiteral("paid"));
                QVERIFY(row.value("ticket_id").toLongLong() != 777);
                if (khata) {
                    // Taken as it was confirmed: the amount, at the press.
                    QCOMPARE(memberBalance(*bilal.id).toDouble(), 300.0);
                    QCOMPARE(test::localRow(QStringLiteral("members"), *bilal.id).value("updated_at").toString(),
                             QStringLiteral("2025-03-07T10:00:00.000"));
                }
            }
        }

        // The next push on a good line: the other counter's payment stands, once.
        badLine.restore();
        OperatorNotices::instance().take(OperatorNotices::Kind::PaidTwice, &f.games());
        await(f.games().syncPending());
        const QStringList notices = OperatorNotices::instance().take(OperatorNotices::Kind::PaidTwice, &f.games());
        for (qint64 id : games) {
            const QVariantMap row = CardsFixture::gameRow(id);
            QCOMPARE(row.value("status").toString(), QStringLiteral("paid"));
            QCOMPARE(row.value("ticket_id").toLongLong(), 777);
            const QJsonObject there = other.serverGame(test::OtherCounter::wireId(QStringLiteral("games"), id));
            QCOMPARE(there.value("ticket_id").toInteger(), 777);
            QCOMPARE(there.value("end_time").toString(), QStringLiteral("2025-03-07 09:50:00"));
        }
        const bool paidHere = !control && !action.startsWith(QLatin1String("stop"));
        QCOMPARE(std::any_of(notices.begin(), notices.end(),
                             [](const QString &n) { return n.startsWith(QStringLiteral("Table 1: PKR 300 was also paid on another counter")); }),
                 paidHere);
        if (action == QLatin1String("khata")) QCOMPARE(memberBalance(*bilal.id).toDouble(), 0.0); // undone here
        QTRY_VERIFY(f.games().unpaidGames().isEmpty());
    }

    // After a look that got no answer the back-end is not waited for again, until a request to
    // it is answered.
    void aBackEndThatDidNotAnswerIsNotWaitedForAgain()
    {
        const TableModel t1 = f.addTable(QStringLiteral("Table 1"));
        const TableModel t2 = f.addTable(QStringLiteral("Table 2"));
        const PriceListModel century = f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        TableRun *first = startedAndPushed(t1, century);
        TableRun *second = startedAndPushed(t2, century);
        QVERIFY(first && second);
        badLine.set(QStringLiteral("hangs"));
        // Until the card is idle (the reloads after it go on in the background).
        auto stopped = [](TableRun *run) {
            QElapsedTimer t;
            t.start();
            run->stop();
            return QTest::qWaitFor([run] { return !run->isRunning() && !run->isStopping(); }, 15000) ? t.elapsed() : -1;
        };
        QVERIFY(stopped(first) >= budgetMs() - 100);
        QVERIFY(OperatorLook::isRemembered());
        const qint64 again = stopped(second);
        QVERIFY2(again >= 0 && again < 500, qPrintable(QString::number(again)));

        // A pull answered: the next STOP looks again, and finds what the other counter did.
        badLine.restore();
        await(f.games().loadGames());
        QVERIFY(!OperatorLook::isRemembered());
        TableRun *third = startedAndPushed(t1, century);
        QVERIFY(third);
        otherCounterPays(*third->currentGameId(), 1000);
        OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs());
        QVERIFY(!await(third->stop()));
        QVERIFY(OperatorNotices::instance().take(OperatorNotices::Kind::TableRun, &f.runs()).contains(QStringLiteral("Table 1 was stopped and billed on another counter: cash, PKR 1000")));
    }

    // A line found back by the connectivity check (after it found none) is tried again; a
    // check that finds the line as it was leaves the back-end remembered.
    void theLineFoundBackIsTriedAgain()
    {
        await(ConnectivityService::instance().isConnected());
        OperatorLook::noteNotAnswered();
        QVERIFY(await(ConnectivityService::instance().isConnected()));
        QVERIFY(OperatorLook::isRemembered());
        test::RecordsFixture::setOnline(false);
        QVERIFY(!await(ConnectivityService::instance().isConnected()));
        QVERIFY(OperatorLook::isRemembered());
        test::RecordsFixture::setOnline(true);
        QVERIFY(await(ConnectivityService::instance().isConnected()));
        QVERIFY(!OperatorLook::isRemembered());
    }

    // While the STOP looks, its button is busy and the clock and the cost stand at the press;
    // the bill appears with the end of the press.
    void theStopShowsItIsBusyAndTheClockStands()
    {
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        const PriceListModel minutes = f.addRule(QStringLiteral("Minutes"), 20, QStringLiteral("per_minute"));
        test::RecordsFixture::idle();
        TableRun *run = startedAndPushed(t, minutes);
        QVERIFY(run);
        Clock::advance(60 * 60'000);
        f.window = std::make_unique<QWidget>();
        f.window->resize(600, 700);
        auto *card = new TableCard(t, f.window.get());
        card->resize(420, 580);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto *face = qobject_cast<ActiveFace *>(card->face());
        QVERIFY(face);
        badLine.set(QStringLiteral("hangs"));
        QTest::mouseClick(face->stopButton(), Qt::LeftButton);
        QVERIFY(run->isStopping());
        QTRY_VERIFY(face->stopButton()->isLoading());
        const QString clock = face->clock()->clockText();
        Clock::advance(1500);
        face->tick();
        QCOMPARE(face->clock()->clockText(), clock);
        QCOMPARE(run->sessionCost(), 1200.0);
        QTRY_VERIFY_WITH_TIMEOUT(!run->isRunning(), int(budgetMs() + test::BadLine::kMarginMs));
        QCOMPARE(CardsFixture::gameRow(*f.games().unpaidGames().first().id).value("end_time").toString(), kPressed);
    }

    // While a payment looks, its bill shows the busy sign in place of its "Print" chip.
    void aPaymentShowsItIsBusy()
    {
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        const PriceListModel century = f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        showPanel();
        TableRun *run = startedAndPushed(t, century);
        QVERIFY(run);
        const qint64 id = *run->currentGameId();
        QVERIFY(await(run->stop()));
        await(f.games().syncPending());
        const std::optional<UnpaidGamesPanel::Snapshot> snapshot = snapshotOf(id);
        QVERIFY(snapshot);
        badLine.set(QStringLiteral("hangs"));
        QSignalSpy finished(panel, &UnpaidGamesPanel::paymentFinished);
        UnpaidGamesPanel::confirm(panel, f.window.get(), *snapshot, 300, LocalPaymentMode::cash);
        const qint64 key = snapshot->bill.key;
        auto shownBusy = [&] {
            const BillCard *card = panel->cardOf(key); // (a rebuild may make the card anew)
            return card && card->payingSign() && card->payingSign()->isVisible() && !card->printChip()->isVisible();
        };
        QTRY_VERIFY(shownBusy());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, int(budgetMs() + test::BadLine::kMarginMs));
        QCOMPARE(finished.first().first().toBool(), true);
    }

    // A Sync on a bad line comes back soon and tells on the screen how many games did not go,
    // and why: within the look's budget when the back-end is remembered as not answering (the
    // two STOPs just found it so, and their bills' pushes wait on the games' lane), within one
    // time-out when it is not; the dashboard's Sync all alike. What it could not send stays
    // pending and goes once the line is back: each game once on the back-end, none lost.
    void aSyncThatCouldNotSendSaysWhy_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sync");
        QTest::addColumn<QString>("told");
        const QString gamesNotAnswered = QStringLiteral("2 games not sent: the server did not answer.");
        const QString gamesNoConnection = QStringLiteral("2 games not sent: no connection to the server.");
        for (const char *line : {"hangs", "late", "refuses"}) {
            const bool refused = !std::strcmp(line, "refuses");
            for (const char *sync : {"bills' pushes queued", "nothing queued", "Sync all"}) {
                const bool all = !std::strcmp(sync, "Sync all");
                const QString told = all ? QStringLiteral("Sync failed: ")
                                               + (refused ? ApiClient::kNoInternet : ApiClient::kTimedOut)
                                         : (refused ? gamesNoConnection : gamesNotAnswered);
                QTest::addRow("%s, back-end %s", sync, line) << QString::fromLatin1(line) << QString::fromLatin1(sync) << told;
            }
        }
    }
    void aSyncThatCouldNotSendSaysWhy()
    {
        QFETCH(QString, line);
        QFETCH(QString, sync);
        QFETCH(QString, told);
        const bool queued = sync == QLatin1String("bills' pushes queued");
        const bool all = sync == QLatin1String("Sync all");
        // A time-out past the late line's 5 s, so that it answers.
        constexpr qint64 kTimeOutMs = 6000;
        ApiClient::instance().setTimeout(std::chrono::milliseconds(kTimeOutMs));
        const TableModel t1 = f.addTable(QStringLiteral("Table 1"));
        const TableModel t2 = f.addTable(QStringLiteral("Table 2"));
        const PriceListModel century = f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        MonitoringScreen *screen = nullptr;
        f.window = test::screenWindow(1400, 900, screen);
        QVERIFY(f.window);
        TableRun *first = startedAndPushed(t1, century);
        TableRun *second = startedAndPushed(t2, century);
        QVERIFY(first && second);
        const QList<qint64> games{*first->currentGameId(), *second->currentGameId()};
        auto stopped = [](TableRun *run) {
            run->stop();
            return QTest::qWaitFor([run] { return !run->isRunning() && !run->isStopping(); }, 15000);
        };
        std::unique_ptr<QWidget> dashboard;
        if (!queued) {
            f.setOnline(false); // the bills stay to be sent
            QVERIFY(stopped(first) && stopped(second));
            QTRY_COMPARE(f.games().pendingSyncCount(), 2);
            if (all) {
                // A pricing rule made offline: the Overview offers "Sync (1)".
                f.addRule(QStringLiteral("Snooker"), 400);
                dashboard = std::make_unique<QWidget>();
                dashboard->resize(1400, 900);
                auto *l = new QVBoxLayout(dashboard.get());
                l->addWidget(new OverviewTab);
                dashboard->show();
                QVERIFY(QTest::qWaitForWindowExposed(dashboard.get()));
                QTRY_VERIFY(!f.providers->dashboard().isLoading());
            }
            test::RecordsFixture::idle();
            f.setOnline(true);
            OperatorLook::resetForTests(); // nothing known of the line
            badLine.set(line);
        } else {
            // Each STOP starts its bill's push; on a bad line they wait their turn on the lane.
            badLine.set(line);
            QVERIFY(stopped(first) && stopped(second));
            QTRY_COMPARE(f.games().pendingSyncCount(), 2);
        }
        const bool remembered = OperatorLook::isRemembered();
        QCOMPARE(remembered, queued && line != QLatin1String("refuses"));

        QAbstractButton *button = nullptr;
        if (all) {
            QTRY_VERIFY([&] {
                for (auto *b : dashboard->findChildren<QAbstractButton *>())
                    if (b->isVisible() && b->text() == QLatin1String("Sync (1)")) button = b;
                return button != nullptr;
            }());
        } else {
            button = f.window->findChild<SyncControl *>(QStringLiteral("syncControl"));
        }
        QVERIFY(button);
        auto syncing = [&] { return all ? f.providers->dashboard().isSyncing() : f.games().isSyncing(); };
        QElapsedTimer waited;
        waited.start();
        test::tap(button);
        QVERIFY(syncing());
        QVERIFY(QTest::qWaitFor([&] { return !syncing(); }, 90000));
        const qint64 bound = (remembered || line == QLatin1String("refuses") ? budgetMs() : kTimeOutMs) + test::BadLine::kMarginMs;
        QVERIFY2(waited.elapsed() <= bound, qPrintable(QStringLiteral("%1 ms").arg(waited.elapsed())));
        if (all) {
            QCOMPARE(f.providers->dashboard().error().value_or(QString()), told);
            QTRY_COMPARE(MessageBarHost::of(dashboard.get())->currentText(), told);
        } else {
            QTRY_COMPARE(MessageBarHost::of(f.window.get())->currentText(), told);
            QCOMPARE(qobject_cast<SyncControl *>(button)->text(), QStringLiteral("Sync (2)"));
        }

        // The line is back: what was left goes, once.
        badLine.restore();
        test::RecordsFixture::idle();
        await(f.games().syncPending());
        test::RecordsFixture::idle();
        QCOMPARE(f.games().pendingSyncCount(), 0);
        const QJsonArray there = f.serverList(ApiConstants::allGames);
        QCOMPARE(there.size(), 2);
        for (qint64 id : games) {
            const QVariantMap row = CardsFixture::gameRow(id);
            QCOMPARE(row.value("is_synced").toInt(), 1);
            const auto copy = std::find_if(there.begin(), there.end(), [&](const QJsonValue &v) {
                return v.toObject().value("server_id").toInteger() == row.value("server_id").toLongLong();
            });
            QVERIFY(copy != there.end());
            QCOMPARE(copy->toObject().value("end_time").toString(), row.value("end_time").toString());
            QCOMPARE(copy->toObject().value("total_price").toDouble(), 300.0);
        }
    }

    // A table's history on a back-end that hangs: its stored games show at once; with none, the
    // progress sign gives way to the empty note within a look's budget.
    void aTableHistoryOnAHungBackEnd_data()
    {
        QTest::addColumn<bool>("played");
        QTest::newRow("a game stored") << true;
        QTest::newRow("none stored") << false;
    }
    void aTableHistoryOnAHungBackEnd()
    {
        QFETCH(bool, played);
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        const PriceListModel century = f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        if (played) {
            TableRun *run = startedAndPushed(t, century);
            QVERIFY(run && await(run->stop()));
        }
        f.window = std::make_unique<QWidget>();
        f.window->resize(900, 800);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        badLine.set(QStringLiteral("hangs"));
        QElapsedTimer waited;
        waited.start();
        showHistoryDialog(f.window.get(), t.tableName, *t.id);
        auto *dialog = test::topContent<HistoryDialog>(f.window.get());
        QVERIFY(dialog);
        if (played) {
            QTRY_COMPARE_WITH_TIMEOUT(dialog->shownGames().size(), 1, 1000);
            QVERIFY(!dialog->showsProgress());
        } else {
            QVERIFY(dialog->showsProgress());
            QTRY_VERIFY_WITH_TIMEOUT(dialog->showsEmptyNote(), int(budgetMs() + test::BadLine::kMarginMs));
            QVERIFY2(waited.elapsed() >= budgetMs() - 100, qPrintable(QString::number(waited.elapsed())));
        }
    }

    // A STOP's bill and a payment start their push at once: a back-end that takes those pushes
    // and never answers holds the games' lane. The next action's look keeps its budget all
    // the same, and the action goes ahead as offline.
    void theNextActionKeepsItsBudgetWhileABillsPushHangs_data()
    {
        QTest::addColumn<bool>("payNext");
        QTest::newRow("the bill's payment after its STOP") << true;
        QTest::newRow("another table's STOP after a payment") << false;
    }
    void theNextActionKeepsItsBudgetWhileABillsPushHangs()
    {
        QFETCH(bool, payNext);
        const TableModel t1 = f.addTable(QStringLiteral("Table 1"));
        const TableModel t2 = f.addTable(QStringLiteral("Table 2"));
        const PriceListModel century = f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        showPanel();
        TableRun *first = startedAndPushed(t1, century);
        TableRun *second = startedAndPushed(t2, century);
        QVERIFY(first && second);
        const qint64 id = *first->currentGameId();
        const qint64 secondId = *second->currentGameId();
        backend::Override hang;
        hang.handleLate = true;
        hang.delayMs = 600000;
        auto pushesHang = [&] { f.standIn->server->setOverride(QStringLiteral("POST"), QStringLiteral("*"), hang); };
        const QString pushOfFirst = QStringLiteral("/api/gameend/%1").arg(test::OtherCounter::wireId(QStringLiteral("tables"), *t1.id));
        if (payNext) pushesHang();
        // Until the card is idle (the reloads after it wait on the lane, in the background).
        first->stop();
        QVERIFY(QTest::qWaitFor([&] { return !first->isRunning() && !first->isStopping(); }, 15000));
        if (!payNext) {
            test::RecordsFixture::idle();
            pushesHang();
        }
        const std::optional<UnpaidGamesPanel::Snapshot> snapshot = snapshotOf(id);
        QVERIFY(snapshot);
        QElapsedTimer waited;
        if (payNext) {
            QTRY_VERIFY(!f.requestsTo(QStringLiteral("POST"), pushOfFirst).isEmpty()); // the bill's push is out
            waited.start();
            await(UnpaidGamesPanel::confirm(panel, f.window.get(), *snapshot, snapshot->amount, LocalPaymentMode::cash));
            QVERIFY2(waited.elapsed() <= budgetMs() + test::BadLine::kMarginMs, qPrintable(QString::number(waited.elapsed())));
            QCOMPARE(CardsFixture::gameRow(id).value("status").toString(), QStringLiteral("paid"));
        } else {
            await(UnpaidGamesPanel::confirm(panel, f.window.get(), *snapshot, snapshot->amount, LocalPaymentMode::cash));
            QCOMPARE(CardsFixture::gameRow(id).value("status").toString(), QStringLiteral("paid"));
            QTRY_VERIFY(!f.requestsTo(QStringLiteral("POST"), pushOfFirst).isEmpty()); // the payment's push is out
            waited.start();
            second->stop();
            QVERIFY(QTest::qWaitFor([&] { return !second->isRunning() && !second->isStopping(); }, 15000));
            QVERIFY2(waited.elapsed() <= budgetMs() + test::BadLine::kMarginMs, qPrintable(QString::number(waited.elapsed())));
            const QVariantMap row = CardsFixture::gameRow(secondId); // billed at the press
            QVERIFY(!row.value("end_time").toString().isEmpty());
            QCOMPARE(row.value("status").toString(), QStringLiteral("unpaid"));
        }
    }

    // The close guard's look at the back-end for a game taken up from another counter keeps
    // the budget: on a back-end that hangs the close is refused within it.
    void theCloseGuardKeepsItsBudget()
    {
        FakeWindowManager wm;
        const TableModel t = f.addTable(QStringLiteral("Table 1"));
        f.addRule(QStringLiteral("Century"), 300);
        test::RecordsFixture::idle();
        other.starts(test::OtherCounter::wireId(QStringLiteral("tables"), *t.id), 300);
        await(f.games().loadGames());
        TableRun *run = f.readyRun(t);
        QTRY_VERIFY(run->isRunning());
        QVERIFY(!f.games().runningTakenUp().isEmpty());
        badLine.set(QStringLiteral("hangs"));
        MainShell shell(MainShell::kMonitoringIndex);
        MessageBarHost *bars = MessageBarHost::of(&shell);
        QElapsedTimer waited;
        waited.start();
        shell.onWindowClose();
        QVERIFY(QTest::qWaitFor([&] { return bars->isShowing(); }, 15000));
        QVERIFY2(waited.elapsed() <= budgetMs() + test::BadLine::kMarginMs, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(bars->currentText(), MainShell::kCloseBlocked);
        QVERIFY(!wm.destroyed);
    }

    // The counter killed while its STOP's look is out: nothing of the STOP was on file, the game
    // comes back running after the restart, and one STOP makes one bill.
    void aKillDuringTheLookLeavesOneBill()
    {
        const QString ownName = QCoreApplication::applicationName();
        const QString folder = ownName + QStringLiteral("-bad-line-child");
        QDir(test::childDataFolder(folder)).removeRecursively();
        const QJsonObject table = f.standIn->post(QStringLiteral("/api/tables"), test::jsonText({{"table_name", "Table 1"}}),
                                                  f.account.token).data();
        f.standIn->post(QStringLiteral("/api/pricelists"),
                        test::jsonText({{"game_type", "Century"}, {"cost", 300.0}, {"rate_type", "fixed"}}), f.account.token);
        const QString history = QStringLiteral("/api/table-history/%1").arg(table.value("id").toInteger());
        backend::Override hang;
        hang.handleLate = true;
        hang.delayMs = 600000;
        f.standIn->server->setOverride(QStringLiteral("GET"), history, hang);
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(kBadLineChild), folder);
        env.insert(QStringLiteral("DK_KILL_ROOT"), f.standIn->server->rootUrl());
        env.insert(QStringLiteral("DK_KILL_TOKEN"), f.account.token);
        env.insert(QStringLiteral("DK_KILL_USER"), QString::number(f.account.userId));
        env.insert(QStringLiteral("DK_KILL_EMAIL"), f.account.email);
        const test::KilledChild child = test::runUntilKilled(env, QStringLiteral("BadLineKillChild"), [&](const QByteArray &out) {
            return out.contains("@@ stopping") && !f.requestsTo(QStringLiteral("GET"), history).isEmpty();
        });
        QVERIFY2(child.killed, child.output.constData());
        f.standIn->server->clearOverrides();

        // This counter is the child, started again over its files.
        f.window.reset();
        f.providers.reset();
        Clock::reset();
        QCoreApplication::setApplicationName(folder);
        auto back = qScopeGuard([&] {
            f.providers.reset();
            QCoreApplication::setApplicationName(ownName);
            DatabaseHelper::instance().resetForTests();
            QDir(test::childDataFolder(folder)).removeRecursively();
        });
        DatabaseHelper::instance().resetForTests();
        SessionManager::resetForTests();
        await(SessionManager::instance().init());
        f.providers = std::make_unique<AppProviders>();
        f.providers->makeCurrent();
        await(f.providers->tables().loadTables());
        await(f.providers->pricelists().loadPricelists());
        await(f.games().loadGames());
        TableRun *run = f.readyRun(f.providers->tables().tables().first());
        QVERIFY(run->isRunning());
        QVERIFY(await(run->stop()));
        const QList<QVariantMap> rows = test::RecordsFixture::localRows(QStringLiteral("games"));
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows.first().value("end_time").toString().isEmpty());
        QCOMPARE(f.games().unpaidGames().size(), 1);
        await(f.games().syncPending());
        const QJsonArray there = f.serverList(ApiConstants::allGames);
        QCOMPARE(there.size(), 1);
        QCOMPARE(there.first().toObject().value("end_time").toString(), rows.first().value("end_time").toString());
    }
};

DK_REGISTER_TEST(BadLineKillChild)
DK_REGISTER_TEST(BadLineTest)
#include "tst_bad_line.moc"
