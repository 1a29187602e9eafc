// A member's push sends the back-end's balance read just before plus this counter's changes
// it has not seen: two counters of one club (two sets of holders over two databases, one
// account) changing one member before either synchronises both count, on the back-end and on
// both, also one made while the other's push is out; a push whose answer is lost is looked
// for before it is sent again.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "database/safeguards/member_balance.h"
#include "provider/member_provider.h"

#include <QtTest>

using namespace dk;
using test::await;

Q_DECLARE_METATYPE(dk::backend::Override)

class MemberPushTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    test::TwoCounters counters{f};

    void use(const QString &counter) { counters.use(counter); }

    qint64 memberOnServer(double opening)
    {
        const QByteArray body = "{\"name\":\"Bilal\",\"current_balance\":" + QByteArray::number(opening) + "}";
        return f.standIn->post("/api/memcreate", body, f.account.token).data().value("id").toInteger();
    }

    QJsonObject serverMember(qint64 serverId)
    {
        return f.standIn->get(QStringLiteral("/api/singlemember/%1").arg(serverId), f.account.token).data();
    }

    static MemberModel listed(const MemberProvider &p)
    {
        const QList<MemberModel> all = p.members();
        return all.isEmpty() ? MemberModel() : all.first();
    }

    static QVariantMap storedRow()
    {
        const QList<QVariantMap> rows = test::RecordsFixture::localRows(QStringLiteral("members"));
        return rows.size() == 1 ? rows.first() : QVariantMap();
    }

    // The member's next update is held before it is handled (taken up only after what the
    // test does meanwhile); answers its path.
    QString holdNextUpdate(qint64 serverId)
    {
        const QString update = QStringLiteral("/api/updatemem/%1").arg(serverId);
        backend::Override held;
        held.handleLate = true;
        held.delayMs = 300;
        held.times = 1;
        f.standIn->server->setOverride("PUT", update, held);
        return update;
    }
    void waitForRequest(const QString &path) { QTRY_VERIFY(test::requestIndex(f.standIn->server->requests(), path) >= 0); }

    // The next read of the member fails (closed before an answer).
    void failNextRead(qint64 serverId)
    {
        backend::Override dropped;
        dropped.drop = true;
        dropped.times = 2; // a read is sent again once by the HTTP layer
        f.standIn->server->setOverride("GET", QStringLiteral("/api/singlemember/%1").arg(serverId), dropped);
    }

    void compareStored(double expected)
    {
        const QVariantMap row = storedRow();
        QCOMPARE(row.value("current_balance").toDouble(), expected);
        QCOMPARE(row.value("is_synced").toInt(), 1);
    }

private slots:
    void init()
    {
        f.start();
        counters.begin();
    }
    void cleanup()
    {
        counters.end();
        f.stop();
    }

    // Counter B bills the member on the khata or takes cash, counter A bills 200 on the khata,
    // neither having synchronised since; then A, B and A again synchronise.
    void everyCountersChangeCounts_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<bool>("otherTakesCash");
        QTest::addColumn<double>("otherAmount");
        QTest::addColumn<double>("expected");
        QTest::newRow("both bill 200 on the khata") << 0.0 << false << 200.0 << 400.0;
        QTest::newRow("the other's cash payment of 300 reaches the back-end first") << 1000.0 << true << 300.0 << 900.0;
    }
    void everyCountersChangeCounts()
    {
        QFETCH(double, opening);
        QFETCH(bool, otherTakesCash);
        QFETCH(double, otherAmount);
        QFETCH(double, expected);
        const qint64 serverId = memberOnServer(opening);
        const qsizetype openingLines = serverMember(serverId).value("history_log").toArray().size();

        use("A");
        MemberProvider a;
        await(a.syncNow());
        use("B");
        MemberProvider b;
        await(b.syncNow());
        QCOMPARE(listed(b).currentBalance, opening);
        if (otherTakesCash) QVERIFY(await(b.receivePayment(listed(b), otherAmount)).taken());
        else QVERIFY(await(b.addKhataDebt(listed(b), otherAmount)));

        use("A");
        QVERIFY(await(a.addKhataDebt(listed(a), 200)));
        await(a.syncNow());
        use("B");
        await(b.syncNow());
        use("A");
        await(a.syncNow());

        const QJsonObject onServer = serverMember(serverId);
        QCOMPARE(onServer.value("current_balance").toDouble(), expected);
        const QJsonArray lines = onServer.value("history_log").toArray();
        QCOMPARE(lines.size(), openingLines + 2); // one each, none written over
        QCOMPARE(listed(a).currentBalance, expected);
        compareStored(expected);
        use("B");
        QCOMPARE(listed(b).currentBalance, expected);
        compareStored(expected);
    }

    // Another counter's change reaches the back-end while this counter's push is between its
    // read of the member and its write: the write, an absolute balance, undoes it there. The
    // ledger read after the write shows it, and the next push puts it back: every change
    // counts, on the back-end and here. When that read fails, the push is looked at again
    // before the member's next push, as one whose answer was lost.
    void changeMadeWhileThePushIsOutCounts_data()
    {
        QTest::addColumn<bool>("numberOnly"); // the change here: a new number, not a khata bill of 200
        QTest::addColumn<bool>("otherTakesCash");
        QTest::addColumn<bool>("readAfterFails");
        QTest::addColumn<double>("expected");
        QTest::newRow("the other's cash payment of 300") << false << true << false << 900.0;
        QTest::newRow("the other's khata push of 150") << false << false << false << 1350.0;
        QTest::newRow("the other's cash payment of 300, the read after the write fails") << false << true << true << 900.0;
        QTest::newRow("the other's khata push of 150, the read after the write fails") << false << false << true << 1350.0;
        // The push carries the balance unchanged: written after the other's change, it undid it.
        QTest::newRow("a new number here, the other's cash payment of 300") << true << true << false << 700.0;
        QTest::newRow("a new number here, the other's cash payment of 300, the read after the write fails")
            << true << true << true << 700.0;
    }
    void changeMadeWhileThePushIsOutCounts()
    {
        QFETCH(bool, numberOnly);
        QFETCH(bool, otherTakesCash);
        QFETCH(bool, readAfterFails);
        QFETCH(double, expected);
        const qint64 serverId = memberOnServer(1000);
        use("A");
        MemberProvider a;
        await(a.syncNow());
        if (numberOnly) {
            MemberModel::Changes change;
            change.number = QStringLiteral("+923001234567");
            change.isSynced = 0;
            // Stored as an edit is, its push left to the synchronisation below.
            QVERIFY(await(member_balance::storeDetails(listed(a).copyWith(change))));
        } else {
            QVERIFY(await(a.addKhataDebt(listed(a), 200)));
        }

        const QString update = holdNextUpdate(serverId); // taken up only after the other counter's change
        auto pushing = a.syncNow();
        waitForRequest(update);
        if (otherTakesCash)
            QCOMPARE(f.standIn->post(QStringLiteral("/api/paymentmem/%1").arg(serverId), "{\"amount\":300}", f.account.token).status, 200);
        else
            QCOMPARE(f.standIn->put(update, "{\"name\":\"Bilal\",\"current_balance\":1150}", f.account.token).status, 200);
        if (readAfterFails) failNextRead(serverId);
        await(std::move(pushing));
        if (readAfterFails) QCOMPARE(storedRow().value("is_synced").toInt(), 0);
        await(a.syncNow());
        await(a.syncNow());

        QCOMPARE(serverMember(serverId).value("current_balance").toDouble(), expected);
        QCOMPARE(listed(a).currentBalance, expected);
        compareStored(expected);
    }

    // A cash payment first pushes the member's change waiting here; when that push's read-back
    // fails, the payment is not posted (the balance is not confirmed yet). Taken again, once
    // the push has been looked at, both count once.
    void paymentWaitsForAnUnconfirmedPush()
    {
        const qint64 serverId = memberOnServer(1000);
        use("A");
        MemberProvider a;
        await(a.syncNow());
        QVERIFY(await(a.addKhataDebt(listed(a), 200)));
        const QString update = holdNextUpdate(serverId);
        auto paying = a.receivePayment(listed(a), 300);
        waitForRequest(update);
        failNextRead(serverId);
        QVERIFY(!await(std::move(paying)).taken());
        QCOMPARE(f.requestsTo("POST", QStringLiteral("/api/paymentmem/%1").arg(serverId)).size(), 0);

        QVERIFY(await(a.receivePayment(listed(a), 300)).taken());
        await(a.syncNow());
        const QJsonObject onServer = serverMember(serverId);
        QCOMPARE(onServer.value("current_balance").toDouble(), 900.0);
        qsizetype payments = 0;
        for (const QJsonValue &line : onServer.value("history_log").toArray())
            payments += line.toObject().value("type").toString() == QStringLiteral("payment");
        QCOMPARE(payments, qsizetype(1));
        QCOMPARE(listed(a).currentBalance, 900.0);
        compareStored(900.0);
    }

    // A push the back-end took whose answer never came (closed after handling, a gateway's
    // error), or that it never took (closed before handling): after a restart the member is
    // read back first, and the bill counts once.
    void lostPushIsLookedForFirst_data()
    {
        QTest::addColumn<backend::Override>("fault");
        QTest::newRow("reply lost after handling") << test::lostReply();
        QTest::newRow("502 after handling") << test::gatewayError(502);
        backend::Override before;
        before.drop = true;
        before.times = 1;
        QTest::newRow("closed before handling") << before;
    }
    void lostPushIsLookedForFirst()
    {
        QFETCH(backend::Override, fault);
        const qint64 serverId = memberOnServer(0);
        use("A");
        MemberProvider a;
        await(a.syncNow());
        QVERIFY(await(a.addKhataDebt(listed(a), 200)));
        f.standIn->server->setOverride("PUT", QStringLiteral("/api/updatemem/%1").arg(serverId), fault);
        await(a.syncNow());
        QCOMPARE(storedRow().value("is_synced").toInt(), 0);

        use("A"); // a restart
        MemberProvider again;
        await(again.syncNow());
        QCOMPARE(serverMember(serverId).value("current_balance").toDouble(), 200.0);
        QCOMPARE(serverMember(serverId).value("history_log").toArray().size(), 1);
        QCOMPARE(listed(again).currentBalance, 200.0);
        compareStored(200.0);
    }

    // The console line of a push looked for after its answer was lost carries the balance
    // sent in full, never in exponent form.
    void lostPushLineCarriesTheWholeBalance_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::newRow("seven digits") << 1234567.0 << "1234567.0";
        QTest::newRow("seven digits and a half") << 1234567.5 << "1234567.5";
        QTest::newRow("eight digits, round") << 12000000.0 << "12000000.0";
        QTest::newRow("a half") << 0.5 << "0.5";
    }
    void lostPushLineCarriesTheWholeBalance()
    {
        QFETCH(double, balance);
        QFETCH(QString, text);
        const qint64 serverId = memberOnServer(0);
        use("A");
        MemberProvider a;
        await(a.syncNow());
        QVERIFY(await(a.addKhataDebt(listed(a), balance)));
        f.standIn->server->setOverride("PUT", QStringLiteral("/api/updatemem/%1").arg(serverId), test::lostReply());
        await(a.syncNow());
        await(a.syncNow());
        const QString line = QStringLiteral("[SYNC] Balance %1 of member %2 sent at ").arg(text).arg(*listed(a).id);
        QVERIFY2(std::any_of(f.logged.cbegin(), f.logged.cend(), [&](const QString &l) { return l.startsWith(line); }),
                 qPrintable(f.logged.join('\n')));
        QCOMPARE(serverMember(serverId).value("current_balance").toDouble(), balance);
    }
};

DK_REGISTER_TEST(MemberPushTest)
#include "tst_member_pushes.moc"
