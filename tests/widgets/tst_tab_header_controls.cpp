/*
 * Two classes test the tab header controls. SyncButtonTest checks the label, colour, icon, spinner
 * and whether a tap starts a sync for combinations of a pending count and a syncing flag, and that
 * setState moves the button between them. PullToRefreshTest wraps a 40-row scroll area in a
 * PullToRefresh whose reload, slowReload, stays unfinished until openGate finishes its promise, so
 * each test can inspect the refreshing state while a reload runs. drag simulates a finger pull as
 * a press, ten moves and a release. cleanup opens the gate before destroying the window, so no
 * reload is left waiting.
 */
#include "support/test_registry.h"
#include "widget_test_support.h"

#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/sync_button.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace dk;
using namespace dk::test;

class SyncButtonTest : public QObject
{
    Q_OBJECT
private slots:
    void states_data()
    {
        QTest::addColumn<int>("pending");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("syncsOnTap");
        // Syncing takes precedence over a pending count: no icon, the spinner runs and a tap does
        // not sync.
        QTest::newRow("syncing wins over pending") << 2 << true << "SYNCING..." << SyncButton::kSyncingColor << "" << 0;
        QTest::newRow("syncing, nothing pending") << 0 << true << "SYNCING..." << SyncButton::kSyncingColor << "" << 0;
        QTest::newRow("nothing pending") << 0 << false << "SYNCED" << SyncButton::kSyncedColor << "cloud_done" << 1;
        // A count of -1 is shown as nothing pending.
        QTest::newRow("negative count counts as none") << -1 << false << "SYNCED" << SyncButton::kSyncedColor << "cloud_done" << 1;
        QTest::newRow("one pending") << 1 << false << "SYNC (1)" << SyncButton::kPendingColor << "sync" << 1;
        QTest::newRow("two pending") << 2 << false << "SYNC (2)" << SyncButton::kPendingColor << "sync" << 1;
    }
    void states()
    {
        QFETCH(int, pending);
        QFETCH(bool, syncing);
        QFETCH(QString, text);
        QFETCH(QRgb, colour);
        QFETCH(QString, icon);
        QFETCH(int, syncsOnTap);
        auto win = makeWindow();
        int syncs = 0;
        auto *b = new SyncButton(pending, syncing, [&] { ++syncs; });
        win->layout()->addWidget(b);
        QVERIFY(showWindow(win.get()));
        QCOMPARE(b->text(), text);
        // The expected colour is kept as a QRgb; fromRgba keeps its alpha for the comparison.
        QCOMPARE(b->colour(), QColor::fromRgba(colour));
        QCOMPARE(b->iconName(), icon);
        QCOMPARE(b->isSpinning(), syncing);
        // syncsOnTap is 1 only when not syncing.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(syncs, syncsOnTap);
    }

    // The tab feeds the holder's flags at each rebuild; the button follows them.
    void followsItsState()
    {
        auto win = makeWindow();
        int syncs = 0;
        auto *b = new SyncButton(3, false, [&] { ++syncs; });
        win->layout()->addWidget(b);
        QVERIFY(showWindow(win.get()));
        QCOMPARE(b->text(), QString("SYNC (3)"));
        // The count stays 3 but syncing turns on, so the spinner runs and the tap below is
        // ignored.
        b->setState(3, true);
        QVERIFY(b->isSpinning());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(syncs, 0);
        b->setState(0, false);
        QVERIFY(!b->isSpinning());
        QCOMPARE(b->text(), QString("SYNCED"));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(syncs, 1);
        // After the text changes from "SYNC (3)" to "SYNCED", the button is at least as wide as
        // its size hint, so the label is not squeezed.
        QVERIFY(b->width() >= b->sizeHint().width());
    }
};

class PullToRefreshTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;
    PullToRefresh *pull = nullptr;
    QScrollArea *area = nullptr;
    int reloads = 0;
    // The promise for the running reload; empty between reloads.
    std::optional<QPromise<void>> gate;

    // A reload that ends only when the test opens the gate.
    QCoro::Task<> slowReload()
    {
        ++reloads;
        // Each reload makes a fresh promise, replacing any earlier one.
        gate.emplace();
        gate->start();
        QFuture<void> done = gate->future();
        // Suspends the reload until openGate finishes the promise.
        co_await done;
    }

    void openGate()
    {
        // Does nothing when no reload is waiting, so cleanup may always call it.
        if (gate) {
            gate->finish();
            gate.reset();
        }
    }

    // Drags from the middle of the list's viewport down by `dy` pixels in small steps.
    void drag(int dy, QWidget *on = nullptr)
    {
        QWidget *target = on ? on : area->viewport();
        const QPoint start = target->rect().center();
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, start);
        // Ten moves: for dy = 250 they land at 25, 50, ... 250 px below the start.
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            // Built by hand so each move carries the held left button.
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, dy * i / steps)),
                             target->mapToGlobal(QPointF(start + QPoint(0, dy * i / steps))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        // Released at the final point of the drag.
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
    }

    QScrollArea *makeList(int rows)
    {
        auto *a = new QScrollArea;
        auto *inner = new QWidget;
        // 40 px per row: 40 rows make 1600 px, taller than the 400 px window, so the list scrolls.
        inner->setFixedSize(300, rows * 40);
        a->setWidget(inner);
        return a;
    }

private slots:
    void init()
    {
        reloads = 0;
        win = makeWindow(400, 400);
        area = makeList(40);
        // The area becomes the pull's content, and each reload runs slowReload.
        pull = new PullToRefresh([this] { return slowReload(); }, area);
        win->layout()->addWidget(pull);
        QVERIFY(showWindow(win.get()));
    }
    void cleanup()
    {
        openGate();
        win.reset();
    }

    void pullPastTheTopReloadsAndSpinsUntilDone()
    {
        QSignalSpy spy(pull, &PullToRefresh::refreshingChanged);
        // Far enough for the trigger distance after the drag ratio and the slop.
        drag(int(PullToRefresh::kTriggerDistance / PullToRefresh::kDragRatio) + 30);
        QCOMPARE(reloads, 1);
        QVERIFY(pull->isRefreshing());
        QVERIFY(pull->indicator()->isVisible());
        // One change so far: refreshing turned on.
        QCOMPARE(spy.count(), 1);

        // A second pull while the reload runs does nothing.
        drag(250);
        // refresh returns false and starts nothing while a reload runs.
        QVERIFY(!pull->refresh());
        QCOMPARE(reloads, 1);

        openGate();
        QTRY_VERIFY(!pull->isRefreshing());
        QVERIFY(!pull->indicator()->isVisible());
        // The second change turns refreshing off.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }

    void shortPullOrScrolledListDoesNotReload()
    {
        drag(40); // below the trigger distance
        QCOMPARE(reloads, 0);
        QVERIFY(!pull->isRefreshing());
        QTRY_VERIFY(!pull->indicator()->isVisible());

        // Scrolled 200 px down, so the list is no longer at its top.
        area->verticalScrollBar()->setValue(200);
        QCOMPARE(area->verticalScrollBar()->value(), 200);
        drag(300); // the list is not at its top: an ordinary drag
        QCOMPARE(reloads, 0);
        // An upward drag starts no reload either.
        drag(-300);
        QCOMPARE(reloads, 0);
    }

    // The body is swapped while the reload runs (the skeleton, then the list again); the pull
    // works on whatever body is shown and the old one is released.
    void replacedBodyKeepsWorking()
    {
        // refresh starts a reload without any drag and returns true.
        QVERIFY(pull->refresh());
        QPointer<QScrollArea> old(area);
        auto *skeleton = new QWidget;
        skeleton->setMinimumHeight(200);
        pull->setContent(skeleton);
        // setContent releases the previous body; the QPointer turns null once it is deleted.
        QTRY_VERIFY(old.isNull());
        openGate();
        QTRY_VERIFY(!pull->isRefreshing());

        // Three rows make 120 px, shorter than the viewport, with nothing to scroll.
        area = makeList(3); // a short list still pulls
        pull->setContent(area);
        QCOMPARE(pull->content(), area);
        drag(250);
        // init reset the count, so this second reload makes 2.
        QCOMPARE(reloads, 2);
        openGate();
        QTRY_VERIFY(!pull->isRefreshing());
    }

    // A reload that throws still ends the spinner.
    void failingReloadEnds()
    {
        // co_return makes the lambda a coroutine, so the throw happens inside the returned task.
        pull->setReload([]() -> QCoro::Task<> {
            throw std::runtime_error("boom");
            co_return;
        });
        QVERIFY(pull->refresh());
        QTRY_VERIFY(!pull->isRefreshing());
    }

    void goneWhileReloading()
    {
        QVERIFY(pull->refresh());
        // The window and the pull are destroyed while slowReload waits; gate belongs to the test
        // object, so openGate can still finish it.
        win.reset(); // the tab goes while the reload runs
        openGate();
        // Lets the resumed reload run after its owner is gone.
        QTest::qWait(10);
    }
};

DK_REGISTER_TEST(SyncButtonTest)
DK_REGISTER_TEST(PullToRefreshTest)
#include "tst_tab_header_controls.moc"
