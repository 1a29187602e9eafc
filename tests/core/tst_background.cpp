/*
 * Tests the helpers for background work. Detached coroutines log a failure under their name
 * through the log sink. A guarded wait ends a coroutine with OwnerGone once its owner is deleted.
 * ScopedCount raises a counter and lowers it again. Coalesced folds requests into one run per
 * event-loop turn, and OperatorNotices keeps texts by kind and holder. Each test collects log
 * lines through a sink set in init and cleared in cleanup, and drives asynchronous steps by
 * setting an AsyncEvent and then spinning the event loop with settle.
 */
#include "support/test_registry.h"

#include "core/utils/async_lock.h"
#include "core/utils/background.h"
#include "core/utils/coalesced.h"
#include "core/utils/log.h"
#include "core/utils/operator_notices.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>
#include <stdexcept>

using namespace dk;

namespace {

// Answers `answer` once `go` is set; throws `failure` instead when one is given.
QCoro::Task<int> answerWhenSet(AsyncEvent *go, int answer, QString failure = {})
{
    // Suspends until the test calls set, so each test can see the task still pending before it
    // lets it finish.
    co_await go->wait();
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    co_return answer;
}

// A member coroutine as the holders write them: a guarded wait, then a touch of the owner.
struct Owner : QObject
{
    int touched = 0;
    int pulls = 0;
    QCoro::Task<int> read(AsyncEvent *go, QString failure = {})
    {
        // If this object is deleted during the wait, the coroutine ends with OwnerGone instead of
        // resuming, so the increment below never runs on a freed object.
        const int answer = co_await guarded(this, answerWhenSet(go, 7, failure));
        ++touched;
        co_return answer;
    }
    QCoro::Task<> countedRead(AsyncEvent *go, QString failure)
    {
        // Raises pulls now and lowers it on leaving the scope, whether the wait answered or threw,
        // as the scoped-count test checks for both rows.
        const ScopedCount counted(this, pulls);
        co_await answerWhenSet(go, 1, failure);
    }
};

void settle()
{
    // Several passes so that work posted while an earlier pass runs also gets its turn before the
    // test checks results.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

class BackgroundTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_lines.clear();
        // Every log line of the running test lands in m_lines, which was emptied just above.
        setLogSink([this](const QString &line) { m_lines << line; });
    }
    void cleanup() { setLogSink(nullptr); }

    void detachedFailureIsLoggedUnderItsName()
    {
        AsyncEvent go;
        detach(answerWhenSet(&go, 1, QStringLiteral("the server did not answer")), QStringLiteral("[GAME] Push of game 4"));
        QVERIFY(m_lines.isEmpty()); // still running
        go.set();
        settle();
        // The line is the detach name, then " failed: ", then the exception's message.
        QCOMPARE(m_lines, QStringList{QStringLiteral("[GAME] Push of game 4 failed: the server did not answer")});
    }

    void detachedSuccessSaysNothing()
    {
        AsyncEvent go;
        detach(answerWhenSet(&go, 1), QStringLiteral("[GAME] Push of game 4"));
        go.set();
        settle();
        QVERIFY(m_lines.isEmpty());
    }

    void guardedWaitAnswersWhileTheOwnerLives()
    {
        Owner owner;
        AsyncEvent go;
        std::optional<int> got;
        // The lambda captures locals by reference, which is valid because settle finishes the task
        // before the test returns.
        auto run = [&]() -> QCoro::Task<> { got = co_await owner.read(&go); };
        auto task = run();
        go.set();
        settle();
        QCOMPARE(got, std::optional<int>(7));
        QCOMPARE(owner.touched, 1);
    }

    void guardedWaitEndsTheCoroutineOfAnOwnerThatWent_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("answered") << QString();
        QTest::newRow("failed") << QStringLiteral("no connection");
    }
    void guardedWaitEndsTheCoroutineOfAnOwnerThatWent()
    {
        QFETCH(QString, failure);
        auto *owner = new Owner;
        AsyncEvent go;
        bool gone = false;
        bool answered = false;
        auto run = [&]() -> QCoro::Task<> {
            try {
                // The test passes only if OwnerGone is not caught as std::exception by the first
                // handler, since that handler would set answered.
                co_await owner->read(&go, failure);
                answered = true;
            } catch (const std::exception &) {
                answered = true; // a failure handler must not take it
            } catch (const OwnerGone &) {
                gone = true;
            }
        };
        auto task = run();
        delete owner; // a use after free below, were the wait to go on (the sanitizer run)
        go.set();
        settle();
        QVERIFY(gone);
        // In both rows neither the answer nor the failure reaches the caller once the owner is
        // gone.
        QVERIFY(!answered);
    }

    void detachedTaskOfAnOwnerThatWentEndsQuietly()
    {
        auto *owner = new Owner;
        AsyncEvent go;
        detach(owner->read(&go), QStringLiteral("[GAME] Read"));
        delete owner;
        go.set();
        settle();
        // Unlike an ordinary failure, an OwnerGone end of a detached task logs nothing.
        QVERIFY(m_lines.isEmpty());
    }

    void scopedCountFallsHoweverTheScopeIsLeft_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("answered") << QString();
        QTest::newRow("failed") << QStringLiteral("no connection");
    }
    void scopedCountFallsHoweverTheScopeIsLeft()
    {
        QFETCH(QString, failure);
        Owner owner;
        AsyncEvent go;
        detach(owner.countedRead(&go, failure), QStringLiteral("[GAME] Pull"));
        // The coroutine has already run up to its wait, so the count is 1 before go is set.
        QCOMPARE(owner.pulls, 1);
        go.set();
        settle();
        QCOMPARE(owner.pulls, 0);
    }

    void scopedCountLeavesAGoneOwnerAlone()
    {
        int count = 0;
        {
            auto *owner = new QObject;
            ScopedCount counted(owner, count);
            QCOMPARE(count, 1);
            delete owner; // (the count is the owner's: it is not touched once the owner went)
        }
        // Still 1: the count was not lowered after its owner was deleted.
        QCOMPARE(count, 1);
    }

    void coalescedRunsOncePerTurn()
    {
        QObject context;
        int runs = 0;
        Coalesced redraw(&context, [&runs] { ++runs; });
        redraw.request();
        redraw.request();
        redraw.request();
        // Three requests leave a single queued run, and nothing has run yet.
        QVERIFY(redraw.isQueued());
        QCOMPARE(runs, 0);
        settle();
        QCOMPARE(runs, 1);
        QVERIFY(!redraw.isQueued());
        redraw.request();
        settle();
        QCOMPARE(runs, 2);
    }

    void coalescedRunsNothingOnceItsContextWent()
    {
        auto *context = new QObject;
        int runs = 0;
        auto redraw = std::make_unique<Coalesced>(context, [&runs] { ++runs; });
        redraw->request();
        // Deleting the context drops the queued run even though the Coalesced object itself still
        // lives.
        delete context;
        settle();
        QCOMPARE(runs, 0);
    }

    // The operator's notices: taken by kind and holder, oldest first; a Sync's unsent notice
    // only the latest; a holder's untaken texts go with it.
    void operatorNotices()
    {
        using Kind = OperatorNotices::Kind;
        OperatorNotices &notices = OperatorNotices::instance();
        auto a = std::make_unique<QObject>();
        QObject b;
        QSignalSpy added(&notices, &OperatorNotices::added);
        notices.add(Kind::TableRun, QStringLiteral("a1"), a.get());
        notices.add(Kind::TableRun, QStringLiteral("b1"), &b);
        notices.add(Kind::PaidTwice, QStringList{QStringLiteral("a2"), QStringLiteral("a3")}, a.get());
        // An empty list adds nothing: six add calls give only five added signals.
        notices.add(Kind::PaidTwice, QStringList{}, a.get());
        notices.add(Kind::Unsent, QStringLiteral("first"), &b);
        // Unsent keeps only the latest text per holder, yet each add still signals.
        notices.add(Kind::Unsent, QStringLiteral("second"), &b);
        QCOMPARE(added.count(), 5);
        QCOMPARE(notices.take(Kind::PaidTwice, a.get()), (QStringList{QStringLiteral("a2"), QStringLiteral("a3")}));
        // Taking removes the texts, so a second take returns an empty list.
        QCOMPARE(notices.take(Kind::PaidTwice, a.get()), QStringList());
        QCOMPARE(notices.take(Kind::Unsent, &b), QStringList{QStringLiteral("second")});
        a.reset();
        // Resetting a removed its untaken a1, so a take by kind alone finds only b1.
        QCOMPARE(notices.take(Kind::TableRun), QStringList{QStringLiteral("b1")});
    }

private:
    QStringList m_lines;
};

// The moc include after this is needed because the Q_OBJECT class is declared in this .cpp file.
DK_REGISTER_TEST(BackgroundTest)
#include "tst_background.moc"
