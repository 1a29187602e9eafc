// The member holder: khata debts, cash payments, and the answers of its changes.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "core/network/api_client.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"
#include "database/safeguards/member_balance.h"
#include "provider/member_provider.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace dk;
using test::await;

class MemberProviderTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;

    static QVariantMap row(qint64 localId) { return test::localRow(QStringLiteral("members"), localId); }
    static double storedBalance(qint64 localId) { return row(localId).value("current_balance").toDouble(); }

    // A member stored on this computer only (offline), not in any holder's list.
    MemberModel localMember(double balance)
    {
        f.setOnline(false);
        MemberProvider adder;
        const auto m = await(adder.addMember({.name = QStringLiteral("Asad"), .number = QStringLiteral("+923001234567")}));
        test::setColumn(QStringLiteral("members"), *m->id, QStringLiteral("current_balance"), balance);
        f.setOnline(true);
        MemberModel copy = *m;
        copy.currentBalance = balance;
        return copy;
    }

    // A member that reached the back-end with the given balance; `p` has loaded it (synced).
    MemberModel pushedMember(MemberProvider &p, double balance)
    {
        const auto m = await(p.addMember({.name = QStringLiteral("Bilal"), .number = std::nullopt}));
        f.idle();
        await(p.loadMembers({.force = true}));
        MemberModel::Changes c;
        c.currentBalance = balance;
        await(p.editMember(p.getById(*m->id)->copyWith(c)));
        f.idle();
        await(p.syncNow()); // brings the back-end's ledger
        const MemberModel loaded = *p.getById(*m->id);
        if (!loaded.serverId || loaded.isSynced != 1) qFatal("the member did not reach the back-end");
        return loaded;
    }

    QJsonObject serverMember(qint64 serverId)
    {
        return f.standIn->get(QStringLiteral("/api/singlemember/%1").arg(serverId), f.account.token).data();
    }
    double serverBalance(qint64 serverId) { return serverMember(serverId).value("current_balance").toDouble(); }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        Clock::reset();
        f.stop();
    }

    void khataDebtRaisesTheStoredBalance()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1200);
        QVERIFY(!m.history.isEmpty());
        QSignalSpy spy(&p, &StateHolder::changed);

        QVERIFY(await(p.addKhataDebt(m, 500)));
        QCOMPARE(spy.count(), 1);
        const MemberModel shown = *p.getById(*m.id);
        QCOMPARE(shown.currentBalance, 1700.0);
        QCOMPARE(shown.isSynced, 0);
        QCOMPARE(shown.history, m.history);
        QCOMPARE(storedBalance(*m.id), 1700.0);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 0);
        QCOMPARE(row(*m.id).value("history_log").toString(), m.historyLogText());
        QCOMPARE(row(*m.id).value("server_id").toLongLong(), *m.serverId);
    }

    // Two bills put on the khata from one copy of the member (a picker's) both count.
    void twoDebtsFromOneCopyBothCount()
    {
        const MemberModel copy = localMember(1200);
        MemberProvider p; // never loaded: the member is not in its list
        QSignalSpy spy(&p, &StateHolder::changed);
        auto first = p.addKhataDebt(copy, 500);
        auto second = p.addKhataDebt(copy, 300);
        QVERIFY(await(first));
        QVERIFY(await(second));
        QCOMPARE(storedBalance(*copy.id), 2000.0);
        QCOMPARE(spy.count(), 0);
    }

    // The list's copy is older than the row: the debt goes onto the stored balance, and the
    // list then shows the stored one.
    void debtOnAnOlderCopyAddsToTheStoredBalance()
    {
        const MemberModel copy = localMember(1200);
        MemberProvider p;
        await(p.loadMembers());
        test::setColumn(QStringLiteral("members"), *copy.id, QStringLiteral("current_balance"), 1500.0);
        QSignalSpy spy(&p, &StateHolder::changed);

        QVERIFY(await(p.addKhataDebt(*p.getById(*copy.id), 100)));
        QCOMPARE(storedBalance(*copy.id), 1600.0);
        QCOMPARE(p.getById(*copy.id)->currentBalance, 1600.0);
        QCOMPARE(spy.count(), 2); // the debt at once, then the stored balance
    }

    void debtThatCannotBeStoredIsAnsweredFalse()
    {
        const MemberModel copy = localMember(1200);
        MemberProvider p;
        await(p.loadMembers());
        test::refuse(QStringLiteral("members"), QStringLiteral("UPDATE"));
        QSignalSpy spy(&p, &StateHolder::changed);

        QVERIFY(!await(p.addKhataDebt(*p.getById(*copy.id), 500)));
        QCOMPARE(spy.count(), 3); // shown, restored, and once more
        QCOMPARE(p.getById(*copy.id)->currentBalance, 1200.0);
        QCOMPARE(p.getById(*copy.id)->isSynced, copy.isSynced);
        QCOMPARE(storedBalance(*copy.id), 1200.0);
    }

    void debtOnARemovedMemberIsAnsweredFalse()
    {
        MemberProvider p;
        const MemberModel m = localMember(1200);
        test::setColumn(QStringLiteral("members"), *m.id, QStringLiteral("is_deleted"), 1);
        QVERIFY(!await(p.addKhataDebt(m, 500)));
        QCOMPARE(storedBalance(*m.id), 1200.0);
    }

    // An unpushed debt reaches the back-end before the payment, so the back-end's copy that
    // comes back includes it.
    void paymentPushesThePendingDebtFirst()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1200);
        QVERIFY(await(p.addKhataDebt(m, 500)));
        f.standIn->server->clearRequests();
        QSignalSpy spy(&p, &StateHolder::changed);

        const PaymentOutcome paid = await(p.receivePayment(*p.getById(*m.id), 700));
        QCOMPARE(paid.state, PaymentOutcome::State::Taken);
        QVERIFY(!paid.earlier);
        QVERIFY(paid.member);
        QCOMPARE(paid.member->currentBalance, 1000.0);
        QCOMPARE(spy.count(), 1);
        const auto requests = f.standIn->server->requests();
        const qsizetype push = test::requestIndex(requests, QStringLiteral("/api/updatemem/"));
        const qsizetype payment = test::requestIndex(requests, QStringLiteral("/api/paymentmem/"));
        QVERIFY(push >= 0);
        QVERIFY(push < payment);
        QCOMPARE(serverBalance(*m.serverId), 1000.0);
        QCOMPARE(storedBalance(*m.id), 1000.0);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 1);
        QCOMPARE(p.getById(*m.id)->currentBalance, 1000.0);
        QCOMPARE(p.getById(*m.id)->history.last().type, QStringLiteral("payment"));
    }

    void refusedPushOfThePendingDebtFailsThePayment()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1200);
        QVERIFY(await(p.addKhataDebt(m, 500)));
        f.overrideRoute(QStringLiteral("PUT"), QStringLiteral("/api/updatemem/%1").arg(*m.serverId), 500);
        f.standIn->server->clearRequests();
        QSignalSpy spy(&p, &StateHolder::changed);

        QCOMPARE(await(p.receivePayment(*p.getById(*m.id), 700)).state, PaymentOutcome::State::Refused);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(test::requestIndex(f.standIn->server->requests(), QStringLiteral("/api/paymentmem/")), -1);
        QCOMPARE(storedBalance(*m.id), 1700.0);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 0);
        QCOMPARE(serverBalance(*m.serverId), 1200.0);
    }

    // The back-end took the payment; reading the member back failed: still a success, with
    // the balance the payment's reply gave.
    void paymentStandsWhenReadingTheMemberBackFails()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1200);
        f.overrideRoute(QStringLiteral("GET"), QStringLiteral("/api/singlemember/%1").arg(*m.serverId), 500);
        QSignalSpy spy(&p, &StateHolder::changed);

        const PaymentOutcome paid = await(p.receivePayment(m, 200));
        QCOMPARE(paid.state, PaymentOutcome::State::Taken);
        QVERIFY(!paid.earlier);
        QVERIFY(paid.member);
        QCOMPARE(paid.member->currentBalance, 1000.0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(p.getById(*m.id)->currentBalance, 1000.0);
        QCOMPARE(storedBalance(*m.id), 1000.0);
        f.standIn->server->clearOverrides();
        QCOMPARE(serverBalance(*m.serverId), 1000.0);
    }

    // A bill put on the khata while the payment is on its way stays on top of the back-end's
    // new balance and waits for its push.
    void debtDuringThePaymentStaysOnTop()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1200);
        f.slowRoute(QStringLiteral("POST"), QStringLiteral("/api/paymentmem/%1").arg(*m.serverId), 300);
        auto payment = p.receivePayment(m, 200);
        QTest::qWait(100);
        QVERIFY(await(p.addKhataDebt(m, 100)));
        const PaymentOutcome paid = await(payment);
        QVERIFY(paid.taken() && !paid.earlier);
        QCOMPARE(storedBalance(*m.id), 1100.0);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 0);
        QCOMPARE(p.getById(*m.id)->currentBalance, 1100.0);
    }

    // An edit of a member's name or number made from a copy older than the stored row (a
    // bill put on the khata since the copy was taken, as the counter's payment stores it
    // before this holder hears of it) keeps the stored balance; an edit that sets the
    // balance stores the balance it sets. The back-end receives the same.
    void editFromAnOlderCopyKeepsTheStoredBalance_data()
    {
        QTest::addColumn<bool>("setsBalance");
        QTest::newRow("number only") << false;
        QTest::newRow("balance set") << true;
    }
    void editFromAnOlderCopyKeepsTheStoredBalance()
    {
        QFETCH(bool, setsBalance);
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1200);
        QVERIFY(await(member_balance::addDebt(*m.id, 500, isoNow())));
        MemberModel::Changes edit;
        edit.number = QStringLiteral("+923009876543");
        if (setsBalance) edit.currentBalance = 300;
        const auto stored = await(p.editMember(p.getById(*m.id)->copyWith(edit)));
        QVERIFY(stored);
        const double expected = setsBalance ? 300 : 1700;
        QCOMPARE(stored->currentBalance, expected);
        QCOMPARE(storedBalance(*m.id), expected);
        QCOMPARE(row(*m.id).value("number").toString(), *edit.number);
        QCOMPARE(p.getById(*m.id)->currentBalance, expected);
        f.idle();
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 1);
        QCOMPARE(serverBalance(*m.serverId), expected);
    }

    // A member whose first push is a creation (which carries no balance) keeps the balance
    // it was given before: it reaches the back-end, and the same synchronisation's pull does
    // not take it away.
    void balanceBeforeTheFirstPushReachesTheBackEnd_data()
    {
        QTest::addColumn<bool>("byEdit");
        QTest::newRow("khata bill") << false;
        QTest::newRow("opening balance") << true;
    }
    void balanceBeforeTheFirstPushReachesTheBackEnd()
    {
        QFETCH(bool, byEdit);
        MemberProvider p;
        f.setOnline(false);
        const auto m = await(p.addMember({.name = QStringLiteral("Kamran"), .number = std::nullopt}));
        QVERIFY(m);
        if (byEdit) {
            MemberModel::Changes opening;
            opening.currentBalance = 500;
            QVERIFY(await(p.editMember(m->copyWith(opening))));
        } else {
            QVERIFY(await(p.addKhataDebt(*m, 500)));
        }
        f.setOnline(true);
        await(p.syncNow());

        const QVariantMap stored = row(*m->id);
        QCOMPARE(stored.value("current_balance").toDouble(), 500.0);
        QCOMPARE(stored.value("is_synced").toInt(), 1);
        QVERIFY(stored.value("server_id").toLongLong() > 0);
        QCOMPARE(serverBalance(stored.value("server_id").toLongLong()), 500.0);
        QCOMPARE(p.getById(*m->id)->currentBalance, 500.0);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/memcreate")).size(), 1);
    }

    // A member pull that runs while the payment is on its way already holds the payment;
    // it is not taken off a second time, and the back-end ends with the right balance.
    void paymentOverlappingAPullIsTakenOnce()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1000);
        const QString path = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
        f.slowRoute(QStringLiteral("POST"), path, 600);
        auto payment = p.receivePayment(m, 300);
        QTRY_COMPARE(f.requestsTo(QStringLiteral("POST"), path).size(), 1);
        await(MemberRepository::instance().syncWithServer());
        const PaymentOutcome paid = await(payment);
        QVERIFY(paid.taken() && !paid.earlier);
        f.standIn->server->clearOverrides();
        QCOMPARE(storedBalance(*m.id), 700.0);
        QCOMPARE(serverBalance(*m.serverId), 700.0);

        QVERIFY(await(p.addKhataDebt(*p.getById(*m.id), 500)));
        await(p.syncNow());
        QCOMPARE(serverBalance(*m.serverId), 1200.0);
        QCOMPARE(storedBalance(*m.id), 1200.0);
        QCOMPARE(p.getById(*m.id)->currentBalance, 1200.0);
    }

    // The connection closes before the payment's reply: posted once, reported as a failure,
    // nothing changed here.
    void paymentDroppedMidRequestIsPostedOnce()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1000);
        const QString path = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
        backend::Override drop;
        drop.drop = true;
        f.standIn->server->setOverride(QStringLiteral("POST"), path, drop);
        QCOMPARE(await(p.receivePayment(m, 300)).state, PaymentOutcome::State::Refused);
        QTest::qWait(200);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), path).size(), 1);
        QCOMPARE(storedBalance(*m.id), 1000.0);
        QCOMPARE(serverBalance(*m.serverId), 1000.0);
    }

    // A payment whose answer is lost or comes too late is found out at once by reading the
    // member back: taken when the back-end holds it, not taken when it does not; posted once.
    void lostAnswerIsFoundOutByReadingBack_data()
    {
        QTest::addColumn<bool>("handled");  // the back-end took the payment before the answer was lost
        QTest::addColumn<bool>("timedOut"); // the answer came after the time-out (else the connection closed)
        QTest::newRow("closed after it was taken") << true << false;
        QTest::newRow("closed before it was taken") << false << false;
        QTest::newRow("answered after the time-out") << true << true;
    }
    void lostAnswerIsFoundOutByReadingBack()
    {
        QFETCH(bool, handled);
        QFETCH(bool, timedOut);
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1000);
        const QString path = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
        backend::Override lost;
        lost.routeReply = handled;
        lost.drop = !timedOut;
        lost.delayMs = timedOut ? 1500 : 50;
        f.standIn->server->setOverride(QStringLiteral("POST"), path, lost);
        if (timedOut) ApiClient::instance().setTimeout(std::chrono::milliseconds(400));
        QSignalSpy held(f.standIn->server.get(), &backend::StandInServer::heldReplyEnded);

        const PaymentOutcome paid = await(p.receivePayment(m, 300));
        ApiClient::instance().setTimeout(std::chrono::seconds(10));
        const double expected = handled ? 700 : 1000;
        QCOMPARE(paid.state, handled ? PaymentOutcome::State::Taken : PaymentOutcome::State::Refused);
        QVERIFY(!paid.earlier);
        QCOMPARE(storedBalance(*m.id), expected);
        QCOMPARE(p.getById(*m.id)->currentBalance, expected);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 1);
        QVERIFY(!p.paymentToReport(m));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), path).size(), 1);
        f.standIn->server->clearOverrides();
        QCOMPARE(serverBalance(*m.serverId), expected);

        // The held answer's time comes (after a time-out the client has long gone, so it is
        // not even written): nothing changes, nothing is posted again.
        QVERIFY(!held.isEmpty() || held.wait(10000));
        const QList<QVariant> late = held.takeFirst();
        QCOMPARE(late.at(0).toString(), QStringLiteral("POST"));
        QCOMPARE(late.at(1).toString(), path);
        QCOMPARE(late.at(2).toBool(), !timedOut);
        QCoreApplication::processEvents();
        QCOMPARE(storedBalance(*m.id), expected);
        QCOMPARE(p.getById(*m.id)->currentBalance, expected);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 1);
        QVERIFY(!p.paymentToReport(m));
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), path).size(), 1);
        QCOMPARE(serverBalance(*m.serverId), expected);
    }

    // The answer is lost and reading the member back fails too: the payment stays in doubt.
    // Until it is found out nothing else of the member reaches the back-end (a second
    // payment, the push of a khata debt, a pull over the row); then it is found out once,
    // and the debt goes on top of the back-end's balance.
    void paymentInDoubtHoldsTheMemberBack()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1000);
        const QString pay = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
        const QString readBack = QStringLiteral("/api/singlemember/%1").arg(*m.serverId);
        backend::Override lost;
        lost.routeReply = true;
        lost.drop = true;
        lost.delayMs = 200;
        f.standIn->server->setOverride(QStringLiteral("POST"), pay, lost);
        f.standIn->server->clearRequests();
        auto payment = p.receivePayment(m, 300);
        QTRY_COMPARE(f.requestsTo(QStringLiteral("POST"), pay).size(), 1);
        f.overrideRoute(QStringLiteral("GET"), readBack, 500);
        const PaymentOutcome first = await(payment);
        QCOMPARE(first.state, PaymentOutcome::State::Unknown);
        QVERIFY(!first.earlier);
        QCOMPARE(p.paymentToReport(m)->amount, 300.0);
        QCOMPARE(storedBalance(*m.id), 1000.0);

        // A second press posts nothing.
        const PaymentOutcome second = await(p.receivePayment(*p.getById(*m.id), 300));
        QCOMPARE(second.state, PaymentOutcome::State::Unknown);
        QVERIFY(second.earlier);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), pay).size(), 1);
        // A bill on the khata is stored here, and not pushed over the back-end's balance.
        QVERIFY(await(p.addKhataDebt(*p.getById(*m.id), 100)));
        await(p.syncNow());
        QVERIFY(f.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/updatemem/")).isEmpty());
        QCOMPARE(storedBalance(*m.id), 1100.0);
        f.standIn->server->clearOverrides();
        QCOMPARE(serverBalance(*m.serverId), 700.0);

        // Now the member can be read: the earlier payment is found, nothing more is posted.
        const PaymentOutcome found = await(p.receivePayment(*p.getById(*m.id), 300));
        QCOMPARE(found.state, PaymentOutcome::State::Taken);
        QVERIFY(found.earlier);
        QCOMPARE(found.amount, 300.0);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), pay).size(), 1);
        QVERIFY(!p.paymentToReport(m));
        QCOMPARE(storedBalance(*m.id), 800.0);
        QCOMPARE(p.getById(*m.id)->currentBalance, 800.0);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 0); // the debt still waits for its push
        await(p.syncNow());
        QCOMPARE(serverBalance(*m.serverId), 800.0);
        QCOMPARE(storedBalance(*m.id), 800.0);
    }

    // A member synchronisation finds out a payment in doubt before it pushes or pulls; the
    // next press then reports that payment and posts nothing.
    void syncFindsOutAPaymentInDoubt()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1000);
        const QString pay = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
        backend::Override lost;
        lost.drop = true; // before it was taken
        lost.delayMs = 200;
        f.standIn->server->setOverride(QStringLiteral("POST"), pay, lost);
        auto payment = p.receivePayment(m, 300);
        QTRY_COMPARE(f.requestsTo(QStringLiteral("POST"), pay).size(), 1);
        f.overrideRoute(QStringLiteral("GET"), QStringLiteral("/api/singlemember/%1").arg(*m.serverId), 500, {}, 1);
        QCOMPARE(await(payment).state, PaymentOutcome::State::Unknown);

        f.standIn->server->clearOverrides();
        await(p.syncNow());
        QVERIFY(p.paymentToReport(m)); // found out, not reported yet
        const PaymentOutcome missing = await(p.receivePayment(*p.getById(*m.id), 500));
        QCOMPARE(missing.state, PaymentOutcome::State::Refused);
        QVERIFY(missing.earlier);
        QCOMPARE(missing.amount, 300.0);
        QCOMPARE(f.requestsTo(QStringLiteral("POST"), pay).size(), 1);
        QVERIFY(!p.paymentToReport(m));
        // Only now is a payment posted again.
        const PaymentOutcome again = await(p.receivePayment(*p.getById(*m.id), 500));
        QVERIFY(again.taken() && !again.earlier);
        QCOMPARE(serverBalance(*m.serverId), 500.0);
    }

    // A payment's intent is on file before it is posted and kept until decided: after a
    // restart with new holders it is found out first and posts nothing. Taken only when the
    // back-end's ledger shows one more payment of the amount (by its absolute amount) written
    // after it was sent and nothing else can explain it; where another payment could, or
    // nothing trustworthy was read before, the operator decides. Once decided, the member is
    // the back-end's copy plus the bills put on it here meanwhile.
    void paymentInDoubtIsKeptOnFile_data()
    {
        QTest::addColumn<bool>("handled");      // the back-end took it before its answer was lost
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("firstLook");     // PaymentOutcome::State after the restart
        QTest::addColumn<double>("expected");   // the balance on the back-end and here once decided
        using S = PaymentOutcome::State;
        QTest::newRow("taken, a khata bill of 200 during the flight") << true << "khata" << int(S::Taken) << 900.0;
        QTest::newRow("not taken") << false << "" << int(S::Refused) << 1000.0;
        QTest::newRow("not taken, another computer took as much before it left") << false << "other" << int(S::Unclear)
                                                                                 << 700.0;
        QTest::newRow("not taken, no read before and a stale ledger here") << false << "stale" << int(S::Unclear) << 700.0;
        QTest::newRow("taken, payments written negative") << true << "negative" << int(S::Taken) << 700.0;
    }
    void paymentInDoubtIsKeptOnFile()
    {
        QFETCH(bool, handled);
        QFETCH(QString, meanwhile);
        QFETCH(int, firstLook);
        QFETCH(double, expected);
        Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
        MemberModel m;
        {
            MemberProvider p;
            m = pushedMember(p, 1000);
            const QString pay = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
            const QString one = QStringLiteral("/api/singlemember/%1").arg(*m.serverId);
            if (meanwhile == QLatin1String("stale")) {
                QCOMPARE(f.standIn->post(pay, "{\"amount\":300.0}", f.account.token).status, 200);
                f.overrideRoute(QStringLiteral("GET"), one, 500, {}, 1); // the read just before
            }
            if (meanwhile == QLatin1String("other")) f.slowRoute(QStringLiteral("GET"), one, 1000);
            backend::Override lost;
            lost.routeReply = handled;
            lost.drop = true;
            lost.delayMs = 300;
            lost.times = 1;
            f.standIn->server->setOverride(QStringLiteral("POST"), pay, lost);
            f.standIn->server->clearRequests();

            auto payment = p.receivePayment(m, 300);
            if (meanwhile == QLatin1String("other")) {
                // Between the read just before and the post, another computer takes as much.
                QTRY_COMPARE(f.requestsTo(QStringLiteral("GET"), one).size(), 1);
                f.standIn->server->clearOverrides();
                QCOMPARE(f.standIn->post(pay, "{\"amount\":300.0}", f.account.token).status, 200);
                f.standIn->server->setOverride(QStringLiteral("POST"), pay, lost);
                Clock::advance(5000);
            }
            QTRY_VERIFY(!f.requestsTo(QStringLiteral("POST"), pay).isEmpty());
            if (meanwhile == QLatin1String("khata")) QVERIFY(await(p.addKhataDebt(m, 200)));
            f.overrideRoute(QStringLiteral("GET"), one, 500); // the read back fails: in doubt
            QCOMPARE(await(payment).state, PaymentOutcome::State::Unknown);
            f.standIn->server->clearOverrides();
            if (meanwhile == QLatin1String("negative")) {
                QJsonObject copy = serverMember(*m.serverId);
                QJsonArray lines = copy.value("history_log").toArray();
                QJsonObject last = lines.last().toObject();
                last.insert("amount", -last.value("amount").toDouble());
                lines.replace(lines.size() - 1, last);
                copy.insert("history_log", lines);
                f.overrideRoute(QStringLiteral("GET"), one, 200, test::jsonText({{"status", true}, {"data", copy}}), 1);
            }
        }
        f.standIn->server->clearRequests();

        // A restart: the payment is on file, the holders are new.
        DatabaseHelper::instance().resetForTests();
        MemberRepository::instance().forgetPaymentsForTests();
        MemberProvider q;
        await(q.loadMembers());
        const std::optional<PaymentInDoubt> onFile = q.paymentToReport(m);
        QVERIFY(onFile);
        QCOMPARE(onFile->amount, 300.0);
        const PaymentOutcome looked = await(q.receivePayment(*q.getById(*m.id), 300));
        QCOMPARE(int(looked.state), firstLook);
        QVERIFY(looked.earlier);
        QVERIFY(f.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/paymentmem/")).isEmpty());
        if (looked.state == PaymentOutcome::State::Unclear) {
            QVERIFY(q.paymentUnclear(m));
            QCOMPARE(looked.member->currentBalance, 700.0); // the back-end's copy, with the other payment
            QCOMPARE(storedBalance(*m.id), 1000.0);          // not stored while undecided
            const PaymentOutcome decided = await(q.decidePayment(*q.getById(*m.id), false));
            QCOMPARE(decided.state, PaymentOutcome::State::Refused);
        }
        QVERIFY(!q.paymentToReport(m));
        await(q.syncNow());
        QCOMPARE(serverBalance(*m.serverId), expected);
        QCOMPARE(storedBalance(*m.id), expected);
        QCOMPARE(q.getById(*m.id)->currentBalance, expected);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 1);
    }

    // The payment was taken and reading the member back fails: a balance is never taken from
    // a field that is missing or unreadable. The member keeps its stored balance less the
    // payment, stays synced, and the next member synchronisation reads it back.
    void takenPaymentWithoutReadableBalance_data()
    {
        QTest::addColumn<QByteArray>("paymentAnswer");
        QTest::addColumn<QByteArray>("readBack"); // empty: the read fails
        const QByteArray member = "{\"status\":true,\"data\":{\"id\":%1,\"name\":\"Bilal\"}}";
        QTest::newRow("no new_balance, read fails") << QByteArray("{\"status\":true}") << QByteArray();
        QTest::newRow("null new_balance, read fails") << QByteArray("{\"status\":true,\"new_balance\":null}") << QByteArray();
        QTest::newRow("text new_balance, read fails") << QByteArray("{\"status\":true,\"new_balance\":\"n/a\"}") << QByteArray();
        QTest::newRow("no new_balance, read without balance") << QByteArray("{\"status\":true}") << member;
    }
    void takenPaymentWithoutReadableBalance()
    {
        QFETCH(QByteArray, paymentAnswer);
        QFETCH(QByteArray, readBack);
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1000);
        // The canned answers stand for a back-end that took the payment; the stand-in's own
        // copy stays at 1000.
        f.overrideRoute(QStringLiteral("POST"), QStringLiteral("/api/paymentmem/%1").arg(*m.serverId), 200, paymentAnswer);
        const QString one = QStringLiteral("/api/singlemember/%1").arg(*m.serverId);
        if (readBack.isEmpty()) f.overrideRoute(QStringLiteral("GET"), one, 500);
        else f.overrideRoute(QStringLiteral("GET"), one, 200, QString::fromUtf8(readBack).arg(*m.serverId).toUtf8());

        f.standIn->server->clearRequests();
        const PaymentOutcome paid = await(p.receivePayment(m, 200));
        QCOMPARE(paid.state, PaymentOutcome::State::Taken);
        QVERIFY(!paid.earlier);
        QVERIFY(paid.member);
        QCOMPARE(paid.member->currentBalance, 800.0);
        QCOMPARE(storedBalance(*m.id), 800.0);
        QCOMPARE(p.getById(*m.id)->currentBalance, 800.0);
        QCOMPARE(row(*m.id).value("is_synced").toInt(), 1);

        f.standIn->server->clearOverrides();
        await(p.syncNow());
        QCOMPARE(storedBalance(*m.id), 1000.0); // read back: the back-end's figure
        QVERIFY(f.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/updatemem/")).isEmpty());
    }

    // A 200 answer whose "status" is false is a refusal: nothing is taken or changed.
    void refusalWithStatusFalse()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1000);
        f.overrideRoute(QStringLiteral("POST"), QStringLiteral("/api/paymentmem/%1").arg(*m.serverId), 200,
                        "{\"status\":false,\"message\":\"Member not found\"}");
        const PaymentOutcome refused = await(p.receivePayment(m, 200));
        QCOMPARE(refused.state, PaymentOutcome::State::Refused);
        QCOMPARE(refused.failure, QStringLiteral("Member not found"));
        QVERIFY(!p.paymentToReport(m));
        QCOMPARE(storedBalance(*m.id), 1000.0);
        QCOMPARE(p.getById(*m.id)->currentBalance, 1000.0);
    }

    void offlinePaymentAnswersNothingAndChangesNothing()
    {
        MemberProvider p;
        const MemberModel m = pushedMember(p, 1200);
        f.setOnline(false);
        QSignalSpy spy(&p, &StateHolder::changed);
        QCOMPARE(await(p.receivePayment(m, 200)).state, PaymentOutcome::State::NotSent);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(storedBalance(*m.id), 1200.0);
        QCOMPARE(p.getById(*m.id)->currentBalance, 1200.0);
    }

    void loadsOnceUnlessForced()
    {
        const MemberModel m = localMember(0);
        MemberProvider p;
        QSignalSpy spy(&p, &StateHolder::changed);
        await(p.loadMembers());
        QVERIFY(p.loaded());
        QCOMPARE(spy.count(), 2);
        test::setColumn(QStringLiteral("members"), *m.id, QStringLiteral("name"), QStringLiteral("Asad Ali"));
        await(p.loadMembers());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(p.members().first().name, QStringLiteral("Asad"));
        await(p.loadMembers({.force = true}));
        QCOMPARE(spy.count(), 4);
        QCOMPARE(p.members().first().name, QStringLiteral("Asad Ali"));
        QVERIFY(!p.getById(*m.id + 100));
    }

    void removalAnswersAfterThePauseOrReloadsWhenRefused()
    {
        f.setOnline(false);
        MemberProvider p;
        const auto a = await(p.addMember({.name = QStringLiteral("Asad")}));
        const auto b = await(p.addMember({.name = QStringLiteral("Bilal")}));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(await(p.removeMember(*a)));
        // (A coarse timer may end up to 5 % early.)
        QVERIFY(clock.elapsed() >= MemberProvider::kRemovalPauseMs * 95 / 100);
        QCOMPARE(p.members().size(), 1); // the other unpushed member stays

        test::refuse(QStringLiteral("members"), QStringLiteral("UPDATE"));
        QSignalSpy spy(&p, &StateHolder::changed);
        QVERIFY(!await(p.removeMember(*b)));
        QCOMPARE(p.members().size(), 1);
        QCOMPARE(p.members().first().name, QStringLiteral("Bilal"));
        QCOMPARE(spy.count(), 4); // out at once, the reload's two, and the answer
    }

    void refusedAddAndEditAnswerNothing()
    {
        f.setOnline(false);
        MemberProvider p;
        const auto kept = await(p.addMember({.name = QStringLiteral("Asad")}));
        QSignalSpy spy(&p, &StateHolder::changed);

        test::refuse(QStringLiteral("members"), QStringLiteral("INSERT"));
        QVERIFY(!await(p.addMember({.name = QStringLiteral("Bilal")})));
        QCOMPARE(spy.count(), 1);

        test::refuse(QStringLiteral("members"), QStringLiteral("UPDATE"));
        MemberModel::Changes c;
        c.name = QStringLiteral("Asad Ali");
        QVERIFY(!await(p.editMember(kept->copyWith(c))));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(p.members().size(), 1);
        QCOMPARE(p.members().first().name, QStringLiteral("Asad"));
    }
};

DK_REGISTER_TEST(MemberProviderTest)
#include "tst_member_provider.moc"
