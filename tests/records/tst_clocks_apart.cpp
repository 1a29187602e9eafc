#include "support/test_registry.h"
#include "records_fixture.h"
#include "support/game_builders.h"

#include "core/network/server_clock.h"
#include "core/utils/clock.h"
#include "database/repositories/game_repository.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace dk;
using dk::test::await;

// A creation or a payment whose answer was lost is found on the back-end, or known not to be
// there, whatever the back-end's clock says against this computer's: the back-end's time is
// read off its replies, and a send time is kept on that clock.
class ClocksApartTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    qint64 m_tableId = 0; // the table the games are played on, on the back-end

    static QDateTime ten() { return QDateTime(QDate(2025, 3, 7), QTime(10, 0)); }

    QString listPath(const QString &kind) const
    {
        return kind == "game" ? "/api/all" : kind == "expense" ? "/api/allexpenses" : "/api/allmembers";
    }
    QString createPath(const QString &kind) const
    {
        return kind == "game" ? QStringLiteral("/api/gameend/%1").arg(m_tableId) : kind == "expense" ? "/api/expenses" : "/api/memcreate";
    }
    // Looks at the back-end's list of the kind (and pushes what waits), as a synchronisation does.
    void synchronise(const QString &kind)
    {
        if (kind == "game") {
            await(GameRepository::instance().syncPending());
            await(GameRepository::instance().syncWithServer());
        } else if (kind == "expense") {
            await(ExpenseRepository::instance().syncWithServer());
        } else {
            await(MemberRepository::instance().syncWithServer());
        }
    }
    void create(const QString &kind)
    {
        if (kind == "game") {
            GameModel g = test::newGame(m_tableId, "2025-03-07 09:00:00");
            g.snookerClubId = f.account.userId;
            await(GameRepository::instance().createGame(g));
            await(GameRepository::instance().syncPending());
        } else if (kind == "expense") {
            await(ExpenseRepository::instance().createExpense("Tea", 100, "2025-03-07"));
        } else {
            await(MemberRepository::instance().createMember("Zain", std::nullopt));
        }
        f.idle();
    }
    // What another counter of the club sends: an equal record.
    void theirs(const QString &kind)
    {
        const QByteArray body = kind == "expense" ? R"({"name":"Tea","cost":100.0,"date":"2025-03-07"})" : R"({"name":"Zain"})";
        QVERIFY(f.standIn->post(createPath(kind), body, f.account.token).status < 300);
    }

    // The local rows of the kind: each holds its record on the back-end, none is still in doubt.
    void eachRowHoldsItsRecord(const QString &kind, int records)
    {
        const QString table = kind == "game" ? "games" : kind == "expense" ? "expenses" : "members";
        const QList<QVariantMap> rows = test::RecordsFixture::localRows(table);
        QCOMPARE(rows.size(), records);
        for (const QVariantMap &row : rows) {
            QVERIFY(!row.value("server_id").isNull());
            QVERIFY(row.value("maybe_stored").isNull());
        }
    }

    // How a row below learns the back-end's clock: the replies' Date or none (a proxy strips
    // it), and whether what is lost is the first request since the start (nothing of the
    // back-end's clock known when it leaves).
    static void clockColumns()
    {
        QTest::addColumn<bool>("dateKept");
        QTest::addColumn<int>("behind");        // minutes the back-end's clock stands behind this computer's
        QTest::addColumn<bool>("firstRequest"); // the lost one is the first request since the start
        QTest::addColumn<int>("setBack");       // minutes this computer's clock is set back before the retry
    }
    // `kind` empty: the test has no kind column.
    static void addClockRows(const QString &kind = {})
    {
        struct Row { const char *name; bool dateKept; int behind; bool firstRequest; int setBack; };
        static const Row rows[] = {
            {"no Date, back-end 10 minutes behind", false, 10, false, 0},
            {"no Date, back-end 4 minutes behind", false, 4, false, 0},
            {"Date kept, back-end 10 minutes behind (control)", true, 10, false, 0},
            {"Date kept, the first request since the start, back-end 10 minutes behind", true, 10, true, 0},
            {"the same, this computer's clock set back an hour before the retry", true, 10, true, 60},
        };
        for (const Row &r : rows) {
            QTestData &row = kind.isEmpty() ? QTest::newRow(r.name)
                                            : QTest::addRow("%s, %s", qPrintable(kind), r.name) << kind;
            row << r.dateKept << r.behind << r.firstRequest << r.setBack;
        }
    }
    // The replies carry the Date or not; the counter has created a table (answered) and, for
    // a first request, has been started again since: nothing of the back-end's clock is known.
    void startClub(bool dateKept, int behind, bool firstRequest)
    {
        f.standIn->server->setSendsDate(dateKept);
        f.standIn->server->setClockOffset(-qint64(behind) * 60'000);
        m_tableId = *await(TableRepository::instance().createTable("T1", std::nullopt)).id;
        f.idle();
        QCOMPARE(f.serverList("/api/tables").size(), 1);
        if (firstRequest) ServerClock::instance().reset();
    }

    // This computer's clock is set back; the back-end's stays where it was.
    void setBackThisComputer(int minutes, int backEndBehind)
    {
        Clock::moveWall(-qint64(minutes) * 60'000);
        f.standIn->server->setClockOffset(qint64(minutes - backEndBehind) * 60'000);
    }

    // A minute later (this computer's clock set back `setBack` minutes first), the kind is
    // synchronised twice.
    void retryLater(const QString &kind, int setBack, int backEndBehind)
    {
        Clock::advance(60'000);
        setBackThisComputer(setBack, backEndBehind);
        synchronise(kind);
        synchronise(kind);
    }

    // A member is created; a cash payment for it is posted and its answer lost (as the first
    // request since the start: nothing known of the back-end's clock); with `setBack`, the read
    // back fails and this computer's clock is set back before the payment is taken again.
    // It is found taken, posted once.
    void lostPaymentIsTakenOnce(int behind, bool firstRequest, int setBack)
    {
        f.standIn->server->setClockOffset(-qint64(behind) * 60'000);
        auto &repo = MemberRepository::instance();
        const MemberModel zain = await(repo.createMember("Zain", std::nullopt));
        f.idle();
        const MemberModel stored = *await(repo.stored(*zain.id));
        QVERIFY(stored.serverId);
        if (firstRequest) ServerClock::instance().reset();
        const QString pay = QStringLiteral("/api/paymentmem/%1").arg(*stored.serverId);
        backend::Override lost = test::lostReply();
        lost.delayMs = 200;
        f.standIn->server->setOverride("POST", pay, lost);
        Clock::advance(3000);
        auto paying = repo.takePayment(stored, 300);
        // Once it is posted, reading the member back fails: the payment stays in doubt.
        QTRY_COMPARE(f.requestsTo("POST", pay).size(), 1);
        if (setBack) f.overrideRoute("GET", QStringLiteral("/api/singlemember/%1").arg(*stored.serverId), 500, {}, 1);
        PaymentOutcome outcome = await(std::move(paying));
        if (setBack) {
            QCOMPARE(outcome.state, PaymentOutcome::State::Unknown);
            Clock::advance(60'000);
            setBackThisComputer(setBack, behind);
            outcome = await(repo.takePayment(*await(repo.stored(*zain.id)), 300));
            QVERIFY(outcome.earlier);
        }
        QCOMPARE(outcome.state, PaymentOutcome::State::Taken);
        QCOMPARE(f.requestsTo("POST", pay).size(), 1);
        QCOMPARE(await(repo.stored(*zain.id))->currentBalance, -300.0);
        QVERIFY(!repo.paymentToReport(*zain.id));
    }

private slots:
    void init()
    {
        Clock::setFixed(ten());
        f.start();
        ServerClock::instance().reset();
    }
    void cleanup()
    {
        f.stop();
        Clock::reset();
        ServerClock::instance().reset();
    }

    void lostCreationIsFoundWhateverTheClocks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("behind");     // minutes the back-end's clock stands behind this computer's
        QTest::addColumn<int>("setBack");    // minutes this computer's clock is set back before the retry
        QTest::addColumn<bool>("theirsJustBefore"); // another counter's equal record made just before the send
        QTest::addColumn<int>("records");    // on the back-end at the end
        for (const QString kind : {"game", "expense", "member"}) {
            const QByteArray k = kind.toLatin1();
            QTest::addRow("%s, same clocks (control)", k.constData()) << kind << 0 << 0 << false << 1;
            QTest::addRow("%s, back-end 4 minutes behind (control)", k.constData()) << kind << 4 << 0 << false << 1;
            QTest::addRow("%s, back-end 10 minutes behind", k.constData()) << kind << 10 << 0 << false << 1;
            QTest::addRow("%s, counter set back an hour before the retry", k.constData()) << kind << 0 << 60 << false << 1;
            // A game is its table and start: another counter's game of both is that game.
            if (kind != "game")
                QTest::addRow("%s, the other counter's made just before the send", k.constData()) << kind << 0 << 0 << true << 2;
        }
    }
    void lostCreationIsFoundWhateverTheClocks()
    {
        QFETCH(QString, kind);
        QFETCH(int, behind);
        QFETCH(int, setBack);
        QFETCH(bool, theirsJustBefore);
        QFETCH(int, records);
        f.standIn->server->setClockOffset(-qint64(behind) * 60'000);
        if (kind == "game") {
            m_tableId = *await(TableRepository::instance().createTable("T1", std::nullopt)).id;
            f.idle();
        }
        synchronise(kind); // an earlier look at the back-end: its replies tell its clock

        if (theirsJustBefore) {
            theirs(kind);
            Clock::advance(10'000);
            f.dropRoute("POST", createPath(kind)); // this one's creation is not handled
        } else {
            f.standIn->server->setOverride("POST", createPath(kind), test::lostReply());
        }
        create(kind);
        QCOMPARE(f.serverList(listPath(kind)).size(), 1);

        retryLater(kind, setBack, behind);
        QCOMPARE(f.serverList(listPath(kind)).size(), records);
        eachRowHoldsItsRecord(kind, records);
    }

    // The same when no reply carries a Date (a proxy strips it): the reply to the counter's
    // own creation tells the back-end's clock by the record's time. And a creation lost as
    // the first request since the start is put on the back-end's clock by the first reply
    // read after it, whatever this computer's clock did in between.
    void lostCreationIsFoundOnceWhateverTellsTheClock_data()
    {
        QTest::addColumn<QString>("kind");
        clockColumns();
        for (const QString kind : {"game", "expense", "member"}) addClockRows(kind);
    }
    void lostCreationIsFoundOnceWhateverTellsTheClock()
    {
        QFETCH(QString, kind);
        QFETCH(bool, dateKept);
        QFETCH(int, behind);
        QFETCH(bool, firstRequest);
        QFETCH(int, setBack);
        startClub(dateKept, behind, firstRequest);
        f.standIn->server->setOverride("POST", createPath(kind), test::lostReply());
        create(kind);
        QCOMPARE(f.serverList(listPath(kind)).size(), 1);

        retryLater(kind, setBack, behind);
        QCOMPARE(f.requestsTo("POST", createPath(kind)).size(), 1);
        QCOMPARE(f.serverList(listPath(kind)).size(), 1);
        eachRowHoldsItsRecord(kind, 1);
    }

    // A cash payment whose answer was lost is found in the member's ledger once read back.
    void lostPaymentIsFoundWhateverTheClocks_data()
    {
        QTest::addColumn<int>("behind");
        QTest::addColumn<int>("setBack"); // minutes, between the post and the read that finds it
        QTest::newRow("same clocks (control)") << 0 << 0;
        QTest::newRow("back-end a minute behind") << 1 << 0;
        QTest::newRow("back-end 10 minutes behind") << 10 << 0;
        QTest::newRow("counter set back an hour before the retry (control)") << 0 << 60;
    }
    void lostPaymentIsFoundWhateverTheClocks()
    {
        QFETCH(int, behind);
        QFETCH(int, setBack);
        lostPaymentIsTakenOnce(behind, false, setBack);
    }

    // With no Date anywhere, a creation lost as the first request since the start is put on
    // the back-end's clock by the next answered write (a table created before the retry). With
    // none at all, the five minutes stand (the back-end 4 minutes behind: found all the same),
    // and the console says so once.
    void firstRequestIsPlacedByTheNextAnsweredWrite_data()
    {
        QTest::addColumn<bool>("writeBetween");
        QTest::addColumn<int>("behind");
        QTest::newRow("a table created before the retry, back-end 10 minutes behind") << true << 10;
        QTest::newRow("nothing tells the clock, back-end 4 minutes behind") << false << 4;
    }
    void firstRequestIsPlacedByTheNextAnsweredWrite()
    {
        QFETCH(bool, writeBetween);
        QFETCH(int, behind);
        startClub(false, behind, true);
        for (const QString kind : {"expense", "member"}) {
            f.standIn->server->setOverride("POST", createPath(kind), test::lostReply());
            create(kind);
        }
        Clock::advance(60'000);
        if (writeBetween) {
            await(TableRepository::instance().createTable("T2", std::nullopt));
            f.idle();
        }
        const QString unknown = QStringLiteral("[SYNC] The server's clock is not known");
        for (const QString kind : {"expense", "member"}) {
            synchronise(kind);
            synchronise(kind);
            QCOMPARE(f.requestsTo("POST", createPath(kind)).size(), 1);
            QCOMPARE(f.serverList(listPath(kind)).size(), 1);
            eachRowHoldsItsRecord(kind, 1);
        }
        QCOMPARE(f.logged.filter(unknown).size(), writeBetween ? 0 : 1);
    }

    // The same rows for a cash payment whose answer was lost: settled as taken, posted once.
    // (A payment reads the member just before it is posted: with the Date kept, that reply
    // tells the clock even when the payment is the first since the start.)
    void lostPaymentIsSettledWhateverTellsTheClock_data()
    {
        clockColumns();
        addClockRows();
    }
    void lostPaymentIsSettledWhateverTellsTheClock()
    {
        QFETCH(bool, dateKept);
        QFETCH(int, behind);
        QFETCH(bool, firstRequest);
        QFETCH(int, setBack);
        f.standIn->server->setSendsDate(dateKept);
        lostPaymentIsTakenOnce(behind, firstRequest, setBack);
    }
};

DK_REGISTER_TEST(ClocksApartTest)
#include "tst_clocks_apart.moc"
