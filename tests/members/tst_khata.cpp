// The ledger with its cash receipt and the member deletion flow, through the widgets and
// against the stand-in back-end.
#include "members_fixture.h"
#include "support/fit_checks.h"
#include "support/test_registry.h"

#include "core/network/api_client.h"

using namespace dk;
using namespace dk::members;
using test::await;

// Drives the ledger dialog, the cash receipt and member deletion through the members tab. Each
// test starts its own fixture, and cleanup stops it after every row.
class KhataTest : public QObject
{
    Q_OBJECT
    test::MembersFixture f;

    // Opens the ledger from the member's row button. When no ledger dialog is on top, it records a
    // failure and returns nullptr.
    LedgerDialog *openLedger(const QString &name)
    {
        f.tapAction(name, RowAction::Ledger);
        LedgerDialog *d = f.dialog<LedgerDialog>();
        if (!d) QTest::qFail("no ledger dialog", __FILE__, __LINE__);
        return d;
    }

    // Builds a history entry whose description depends only on the type: "payment" gets "Cash
    // received", and any other type gets "Game bill".
    static HistoryEntry entry(const QString &date, const QString &type, double amount, double after)
    {
        HistoryEntry e;
        e.date = date;
        e.type = type;
        e.amount = amount;
        e.description = type == "payment" ? "Cash received" : "Game bill";
        e.balanceAfter = after;
        return e;
    }

private slots:
    void cleanup() { f.stop(); }

    // A 24-hour stored time becomes 12-hour with AM/PM, and a bare date shows midnight. A trailing
    // Z and fraction are not converted, so 23:15 stays 11:15 PM. Text that is not a date, and
    // empty text, pass through unchanged.
    void dates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("space") << "2025-03-05 14:30:00" << "05 Mar, 25 | 02:30 PM";
        QTest::newRow("T") << "2025-12-01T09:05:00" << "01 Dec, 25 | 09:05 AM";
        QTest::newRow("date alone") << "2025-01-05" << "05 Jan, 25 | 12:00 AM";
        QTest::newRow("zone not applied") << "2025-06-30T23:15:00.000000Z" << "30 Jun, 25 | 11:15 PM";
        QTest::newRow("noon") << "2025-07-04 12:00:00" << "04 Jul, 25 | 12:00 PM";
        QTest::newRow("not a date") << "pending" << "pending";
        QTest::newRow("empty") << "" << "";
    }
    void dates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(fmtDate(stored), shown);
    }

    // The balance label rounds halves up (1250.5 shows 1251). A negative balance shows its
    // magnitude followed by "Credit". Positive, negative and zero each get their own colour.
    void ledgerTexts_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("balanceText");
        QTest::addColumn<QColor>("balanceColor");
        QTest::newRow("dues") << 1500.0 << "PKR 1500" << QColor::fromRgba(0xFFEF4444);
        QTest::newRow("half up") << 1250.5 << "PKR 1251" << QColor::fromRgba(0xFFEF4444);
        QTest::newRow("credit") << -250.0 << "PKR 250 Credit" << QColor::fromRgba(0xFF10B981);
        QTest::newRow("settled") << 0.0 << "PKR 0" << QColor::fromRgba(0xFF64748B);
    }
    void ledgerTexts()
    {
        f.start();
        QFETCH(double, balance);
        // The history is set on this local copy only. The dialog is shown from that copy, not from
        // the holder.
        MemberModel m = f.addLocal("Omar", std::nullopt, balance);
        m.history = {entry("2025-12-01T09:05:00", "game", 500, 500), entry("2025-12-02 10:00:00", "payment", 500, 0),
                     entry("2025-12-03 11:00:00", "khata", -500, -500), entry("pending", "payment", 1250.5, -1750.5)};
        // Shown directly rather than from a row tap, so the hand-built history reaches the dialog.
        LedgerDialog *d = LedgerDialog::show(f.tab, *f.provider, m);
        QFETCH(QString, balanceText);
        QCOMPARE(d->balanceLabel()->text(), balanceText);
        QFETCH(QColor, balanceColor);
        QCOMPARE(d->balanceLabel()->palette().color(QPalette::WindowText), balanceColor);
        LedgerModel *ledger = d->ledger();
        QCOMPARE(ledger->rowCount(), 4);
        auto texts = [&](int r, int role) { return ledger->index(r).data(role).toString(); };
        // Payment rows show a minus and other rows a plus, whatever the stored sign. The khata row
        // stores -500 but shows +500. The balance column keeps its sign, and halves round away
        // from zero: -1750.5 shows -1751.
        QCOMPARE(texts(0, LedgerModel::DateRole), QStringLiteral("01 Dec, 25 | 09:05 AM"));
        QCOMPARE(texts(0, LedgerModel::AmountRole), QStringLiteral("+500"));
        QCOMPARE(ledger->index(0).data(LedgerModel::AmountColorRole).value<QColor>(), QColor::fromRgba(0xFFEF4444));
        QCOMPARE(texts(1, LedgerModel::AmountRole), QStringLiteral("-500"));
        QCOMPARE(ledger->index(1).data(LedgerModel::AmountColorRole).value<QColor>(), QColor::fromRgba(0xFF10B981));
        QCOMPARE(texts(2, LedgerModel::AmountRole), QStringLiteral("+500"));
        QCOMPARE(texts(2, LedgerModel::BalanceRole), QStringLiteral("-500"));
        QCOMPARE(texts(3, LedgerModel::DateRole), QStringLiteral("pending"));
        QCOMPARE(texts(3, LedgerModel::AmountRole), QStringLiteral("-1251"));
        QCOMPARE(texts(3, LedgerModel::BalanceRole), QStringLiteral("-1751"));
        QVERIFY(!d->showsNoTransactions());
    }

    // A name too long for the title gives way at its end, whole in the tooltip; nothing of
    // the dialog is cut without a sign.
    void aLongNameGivesWayInTheTitle_data() { test::addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    void aLongNameGivesWayInTheTitle()
    {
        // Each row gives a long name and a window size (1400x900 or 800x600).
        const auto [name, window] = test::fetchLongNameRow();
        f.start(window.width(), window.height());
        LedgerDialog *d = LedgerDialog::show(f.tab, *f.provider, f.addLocal(name));
        QLabel *title = nullptr;
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("Member Ledger: "))) title = l;
        QVERIFY(title);
        // Waits for layout to give the title a width below the full text's advance, which proves
        // that it is cut.
        QTRY_VERIFY(title->width() > 0 && title->width() < title->fontMetrics().horizontalAdvance("Member Ledger: " + name));
        // misfits reports any child of the dialog that is cut without a sign; the list must be
        // empty.
        const QStringList problems = test::misfits(d, d);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        auto *elided = qobject_cast<ElidedLabel *>(title);
        QVERIFY(elided && elided->isElided());
        QCOMPARE(elided->toolTip(), QStringLiteral("Member Ledger: ") + name);
    }

    void amountFieldTakesDigitsOnly()
    {
        f.start();
        f.addLocal("Omar");
        LedgerDialog *d = openLedger("Omar");
        QVERIFY(d->showsNoTransactions());
        // "a1-2.5x" leaves "125": letters, the minus and the dot are all dropped, so neither
        // negative nor fractional amounts can be entered.
        QTest::keyClicks(d->amountField(), "a1-2.5x");
        QCOMPARE(d->amountField()->text(), QStringLiteral("125"));
        // Empty or 0: ignored without a message.
        d->amountField()->setText("0");
        // After the press the dialog is not processing, no bar shows, and no payment POST was
        // recorded.
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(!d->isProcessing());
        QVERIFY(f.messageText().isEmpty());
        QVERIFY(f.records.requestsTo("POST", "/api/paymentmem/").isEmpty());
    }

    // Online, a member on the back-end: the dialog and the row show the back-end's figures,
    // and the back-end's ledger holds the payment.
    void paymentReceived()
    {
        f.start();
        // A synced member with 1500 due, so the payment can go to the back-end.
        const MemberModel m = f.addPushed("Omar", 1500);
        LedgerDialog *d = openLedger("Omar");
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 1500"));
        QTest::keyClicks(d->amountField(), "500");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        // An emptied amount field marks a completed receipt. The payment can take up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(d->amountField()->text(), QString(), 10000);
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 1000"));
        QVERIFY(!d->showsNoTransactions());
        const int last = d->ledger()->rowCount() - 1;
        QCOMPARE(d->ledger()->index(last).data(LedgerModel::AmountRole).toString(), QStringLiteral("-500"));
        // The result is checked in three places: the holder (1500 - 500 = 1000), the list row,
        // which updates later and so is polled, and the back-end's record and history log.
        QCOMPARE(f.provider->getById(*m.id)->currentBalance, 1000.0);
        QTRY_COMPARE(f.model()->members().first().currentBalance, 1000.0);
        const QVariantMap server = f.serverMember(*m.serverId);
        QCOMPARE(server.value("current_balance").toDouble(), 1000.0);
        const QVariantList log = server.value("history_log").toList();
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.last().toMap().value("type").toString(), QStringLiteral("payment"));
        QCOMPARE(log.last().toMap().value("amount").toDouble(), 500.0);
        QVERIFY(f.dialog<LedgerDialog>() == d); // a receipt does not close it
    }

    // Each row makes the payment fail for a different reason. The expected text is either the
    // generic failure or notTakenText around the cause.
    void paymentRefused_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QByteArray>("answer"); // the payment's answer (empty: the back-end's own)
        QTest::addColumn<bool>("pendingDebt");  // a khata debt waits to be pushed first (refused)
        QTest::addColumn<QString>("message");   // the connection is named only when it is the cause
        const QByteArray none;
        QTest::newRow("offline") << false << true << none << false << LedgerDialog::kPaymentFailed;
        QTest::newRow("never pushed")
            << true << false << none << false
            << LedgerDialog::notTakenText("This member has not reached the server yet: sync the members, then take the payment");
        QTest::newRow("refused with status false")
            << true << true << QByteArray("{\"status\":false,\"message\":\"Member not found\"}") << false
            << LedgerDialog::notTakenText("Member not found");
        QTest::newRow("khata change refused first")
            << true << true << none << true
            << LedgerDialog::notTakenText("The member's khata change could not be sent first: Balance refused");
    }
    void paymentRefused()
    {
        f.start();
        QFETCH(bool, pushed);
        // Only the pushed member has a serverId. The rows that build routes from it (pendingDebt
        // or a custom answer) all use a pushed member.
        const MemberModel m = pushed ? f.addPushed("Omar", 800) : f.addLocal("Omar", std::nullopt, 800);
        QFETCH(bool, pendingDebt);
        if (pendingDebt) {
            // The khata update for this member answers status false. The debt of 0 is still stored
            // locally (checked below), so it waits to be pushed before the payment.
            f.records.overrideRoute("PUT", QStringLiteral("/api/updatemem/%1").arg(*m.serverId), 200,
                                    "{\"status\":false,\"message\":\"Balance refused\"}");
            QVERIFY(await(f.provider->addKhataDebt(*f.provider->getById(*m.id), 0)));
        }
        QFETCH(bool, online);
        // Set after the member is added, because addPushed always goes online.
        f.setOnline(online);
        QFETCH(QByteArray, answer);
        if (!answer.isEmpty())
            f.records.overrideRoute("POST", QStringLiteral("/api/paymentmem/%1").arg(*m.serverId), 200, answer);
        LedgerDialog *d = openLedger("Omar");
        QTest::keyClicks(d->amountField(), "300");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QFETCH(QString, message);
        // Whatever the cause, the amount stays in the field for a retry, and the balance stays 800
        // in both the dialog and the holder.
        QTRY_COMPARE_WITH_TIMEOUT(f.messageText(), message, 5000);
        QCOMPARE(d->amountField()->text(), QStringLiteral("300"));
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 800"));
        QCOMPARE(f.provider->getById(*m.id)->currentBalance, 800.0);
        QVERIFY(!d->isProcessing());
    }

    // A pending khata debt is pushed before the payment; the back-end's answer shows.
    void pendingDebtGoesFirst()
    {
        f.start();
        const MemberModel m = f.addPushed("Omar", 1000);
        // The debt raises the local balance to 1200. After the payment of 700, both the label and
        // the back-end must read 500, so the debt arrived before the payment.
        QVERIFY(await(f.provider->addKhataDebt(*f.provider->getById(*m.id), 200)));
        LedgerDialog *d = openLedger("Omar");
        QTest::keyClicks(d->amountField(), "700");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(d->balanceLabel()->text(), QStringLiteral("PKR 500"), 10000);
        QCOMPARE(f.serverMember(*m.serverId).value("current_balance").toDouble(), 500.0);
    }

    // One receipt at a time, also while a member synchronisation runs; the back-end takes
    // the payment once.
    void slowPaymentDuringASync()
    {
        f.start();
        const MemberModel m = f.addPushed("Omar", 1000);
        // Delays the payment's answer by 500 ms, so the second press and the sync both land while
        // it is pending.
        f.records.slowRoute("POST", QStringLiteral("/api/paymentmem/%1").arg(*m.serverId), 500);
        LedgerDialog *d = openLedger("Omar");
        QTest::keyClicks(d->amountField(), "400");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTRY_VERIFY(d->isProcessing());
        QVERIFY(d->receiveButton()->isLoading());
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton); // ignored
        // A sync started while the receipt is in flight.
        QTest::mouseClick(f.tab->header()->syncButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!d->isProcessing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.provider->isSyncing(), 10000);
        f.records.idle();
        // Exactly one POST reached the back-end, and its balance is 1000 - 400 = 600.
        QCOMPARE(f.records.requestsTo("POST", "/api/paymentmem/").size(), 1);
        QCOMPARE(f.serverMember(*m.serverId).value("current_balance").toDouble(), 600.0);
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 600"));
        // A further sync must leave the row at 600, so pulling from the back-end does not bring
        // the older balance back.
        await(f.provider->syncNow());
        QTRY_COMPARE(f.model()->members().first().currentBalance, 600.0);
    }

    // The connection drops (the request times out) mid-payment: a red bar, nothing changes
    // locally, and the dialog can be used again.
    void connectionDroppedMidPayment()
    {
        f.start();
        const MemberModel m = f.addPushed("Omar", 1000);
        // The reply is held for 3000 ms while the client gives up after 300 ms, so the request
        // times out.
        backend::Override o;
        o.delayMs = 3000;
        o.status = 200;
        o.body = "{\"status\":true}";
        f.records.standIn->server->setOverride("POST", QStringLiteral("/api/paymentmem/%1").arg(*m.serverId), o);
        ApiClient::instance().setTimeout(std::chrono::milliseconds(300));
        LedgerDialog *d = openLedger("Omar");
        QTest::keyClicks(d->amountField(), "400");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.messageText(), LedgerDialog::kPaymentFailed, 5000);
        QVERIFY(!d->isProcessing());
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 1000"));
        QCOMPARE(f.provider->getById(*m.id)->currentBalance, 1000.0);
        // The timeout is set back to 10 s for later tests. The wait lets the held reply arrive
        // during this test rather than the next one.
        ApiClient::instance().setTimeout(std::chrono::seconds(10));
        QTest::qWait(3000); // let the late reply go by
    }

    // The payment's answer is lost and the member cannot be read back: the dialog says the
    // payment is not confirmed, and RECEIVE CASH only finds out (no second payment) until it
    // is known; then it reports what the back-end holds.
    void unconfirmedPaymentIsCheckedFirst()
    {
        f.start();
        const MemberModel m = f.addPushed("Omar", 1000);
        const QString pay = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
        // The first POST is handled but its answer is dropped after 200 ms. The back-end ends at
        // 700 with a single POST, which shows it took the payment.
        backend::Override lost;
        lost.routeReply = true;
        lost.drop = true;
        lost.delayMs = 200;
        f.records.standIn->server->setOverride("POST", pay, lost);
        LedgerDialog *d = openLedger("Omar");
        QVERIFY(!d->unconfirmedNote()->isVisible());
        QTest::keyClicks(d->amountField(), "300");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.records.requestsTo("POST", pay).size(), 1);
        // Once the POST is seen, reading the member back fails with status 500, so the dialog
        // cannot confirm the payment.
        f.records.overrideRoute("GET", QStringLiteral("/api/singlemember/%1").arg(*m.serverId), 500);
        QTRY_VERIFY_WITH_TIMEOUT(!d->isProcessing(), 10000);
        // The same text appears in the bar and in the note under the amount, while the balance
        // stays at the old 1000.
        QCOMPARE(f.messageText(), LedgerDialog::unconfirmedText(300));
        QVERIFY(d->unconfirmedNote()->isVisible());
        QCOMPARE(d->unconfirmedNote()->text(), LedgerDialog::unconfirmedText(300));
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 1000"));

        // Still not known: a press posts nothing.
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!d->isProcessing(), 10000);
        QVERIFY(d->unconfirmedNote()->isVisible());
        QCOMPARE(f.records.requestsTo("POST", pay).size(), 1);

        // Reading back works again. The bar is cleared so the next message can be told apart.
        f.records.standIn->server->clearOverrides();
        MessageBarHost::of(f.window.get())->clear();
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        // The check finds the first payment: 1000 - 300 = 700, the field is cleared, and still
        // only one POST was sent.
        QTRY_COMPARE_WITH_TIMEOUT(f.messageText(), LedgerDialog::foundText(300), 10000);
        QVERIFY(!d->unconfirmedNote()->isVisible());
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 700"));
        QCOMPARE(d->amountField()->text(), QString());
        QCOMPARE(f.records.requestsTo("POST", pay).size(), 1);
        QCOMPARE(f.serverMember(*m.serverId).value("current_balance").toDouble(), 700.0);
        QTRY_COMPARE(f.model()->members().first().currentBalance, 700.0);
    }

    // The back-end's ledger cannot tell (nothing was read just before, and another computer
    // took as much since this one's last pull): the dialog says so and shows the back-end's
    // ledger; NOT RECORDED ends the doubt, and the next press takes the payment.
    void unclearPaymentIsTheOperatorsToDecide()
    {
        f.start();
        const MemberModel m = f.addPushed("Omar", 1000);
        const QString pay = QStringLiteral("/api/paymentmem/%1").arg(*m.serverId);
        // Another client takes 300 directly, so the back-end already holds 700 before the dialog
        // pays.
        QCOMPARE(f.records.standIn->post(pay, "{\"amount\":300.0}", f.records.account.token).status, 200);
        // The member read fails with status 500, so nothing of the back-end is read before the
        // payment.
        f.records.overrideRoute("GET", QStringLiteral("/api/singlemember/%1").arg(*m.serverId), 500, {}, 1);
        backend::Override lost;
        lost.drop = true; // before it was taken
        // Only the dialog's first POST is dropped, and a later press goes through.
        lost.times = 1;
        f.records.standIn->server->setOverride("POST", pay, lost);
        LedgerDialog *d = openLedger("Omar");
        QVERIFY(!d->recordedButton()->isVisible());
        QTest::keyClicks(d->amountField(), "300");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        // Two POSTs: the direct one above and the dialog's dropped one.
        QTRY_VERIFY_WITH_TIMEOUT(f.records.requestsTo("POST", pay).size() == 2 && !d->isProcessing(), 10000);
        QCOMPARE(f.messageText(), LedgerDialog::unclearText(300));
        QCOMPARE(d->unconfirmedNote()->text(), LedgerDialog::unclearText(300));
        QVERIFY(d->recordedButton()->isVisible());
        QVERIFY(d->notRecordedButton()->isVisible());
        QCOMPARE(d->balanceLabel()->text(), QStringLiteral("PKR 700")); // the back-end's copy...
        QCOMPARE(d->ledger()->index(d->ledger()->rowCount() - 1).data(LedgerModel::AmountRole).toString(),
                 QStringLiteral("-300"));                              // ...with the other payment
        QCOMPARE(f.model()->members().first().currentBalance, 1000.0);  // not stored while undecided

        MessageBarHost::of(f.window.get())->clear();
        // NOT RECORDED takes the back-end's copy as the truth. The row moves to 700, and the doubt
        // controls hide.
        QTest::mouseClick(d->notRecordedButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.messageText(), LedgerDialog::missingText(300), 10000);
        QVERIFY(!d->unconfirmedNote()->isVisible());
        QVERIFY(!d->recordedButton()->isVisible());
        QTRY_COMPARE(f.model()->members().first().currentBalance, 700.0);
        // The next press pays again: 700 - 300 = 400, which makes three POSTs in all.
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(d->balanceLabel()->text(), QStringLiteral("PKR 400"), 10000);
        QCOMPARE(f.records.requestsTo("POST", pay).size(), 3);
        QCOMPARE(f.serverMember(*m.serverId).value("current_balance").toDouble(), 400.0);
    }

    // Closed before the answer: the holder still completes the receipt, the tab shows it.
    void closedBeforeTheAnswer()
    {
        f.start();
        const MemberModel m = f.addPushed("Omar", 1000);
        // A 400 ms delay keeps the payment in flight while the dialog is closed.
        f.records.slowRoute("POST", QStringLiteral("/api/paymentmem/%1").arg(*m.serverId), 400);
        LedgerDialog *d = openLedger("Omar");
        QTest::keyClicks(d->amountField(), "250");
        QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
        QTRY_VERIFY(d->isProcessing());
        ModalHost::close(d);
        QTRY_VERIFY(!f.anyDialog());
        // The holder still applies the receipt (1000 - 250 = 750). With the dialog gone, no bar
        // message is shown.
        QTRY_COMPARE_WITH_TIMEOUT(f.model()->members().first().currentBalance, 750.0, 10000);
        QVERIFY(f.messageText().isEmpty());
    }

    void pendingKhataRefusesDeletion()
    {
        f.start();
        // A positive balance makes Delete open the pending-khata dialog instead of the
        // confirmation.
        f.addLocal("Omar", std::nullopt, 1200);
        f.tapAction("Omar", RowAction::Delete);
        PendingKhataDialog *p = f.dialog<PendingKhataDialog>();
        QVERIFY(p);
        QCOMPARE(p->messageText(), QStringLiteral("\"Omar\" still has a pending balance.\nPlease clear PKR 1200 before "
                                                  "deleting this member."));
        QCOMPARE(p->findChild<QLabel *>("outstandingAmount")->text(), QStringLiteral("PKR 1200"));
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        QCOMPARE(f.shownNames(), QStringList{"Omar"});

        // A tap beside the dialog: nothing more.
        f.tapAction("Omar", RowAction::Delete);
        QVERIFY(f.dialog<PendingKhataDialog>());
        // Acts as a tap outside the dialog.
        ModalHost::top(f.window.get())->barrierTapped();
        QTRY_VERIFY(!f.anyDialog());
        QCOMPARE(f.shownNames(), QStringList{"Omar"});

        // "Clear Khata" opens the member's ledger.
        f.tapAction("Omar", RowAction::Delete);
        QTest::mouseClick(f.dialog<PendingKhataDialog>()->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(f.dialog<LedgerDialog>());
        QCOMPARE(f.dialog<LedgerDialog>()->member().name, QStringLiteral("Omar"));
        QCOMPARE(f.shownNames(), QStringList{"Omar"});
    }

    void pendingAmountRounds()
    {
        // Halves round up, and whole amounts show no fraction.
        QCOMPARE(PendingKhataDialog::amountText(1200.5), QStringLiteral("PKR 1201"));
        QCOMPARE(PendingKhataDialog::amountText(1200), QStringLiteral("PKR 1200"));
    }

    void deletion_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("confirm");
        // A zero balance and a credit both reach the delete confirmation. Only a positive balance
        // is refused above.
        QTest::newRow("settled, deleted") << 0.0 << true;
        QTest::newRow("credit, deleted") << -300.0 << true;
        QTest::newRow("cancelled") << 0.0 << false;
    }
    void deletion()
    {
        f.start();
        QFETCH(double, balance);
        f.addLocal("Omar", std::nullopt, balance);
        f.addLocal("Zain");
        f.tapAction("Omar", RowAction::Delete);
        ConfirmDeleteMemberDialog *c = f.dialog<ConfirmDeleteMemberDialog>();
        QVERIFY(c);
        QCOMPARE(c->messageText(), QStringLiteral("Remove \"Omar\" from the directory?\nThis action cannot be undone."));
        QFETCH(bool, confirm);
        QTest::mouseClick(confirm ? c->deleteButton() : c->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        if (confirm) {
            QTRY_COMPARE(f.shownNames(), QStringList{"Zain"}); // the other never-pushed member stays
        } else {
            // Gives a deletion that should not happen time to show before the names are compared.
            QTest::qWait(50);
            QCOMPARE(f.shownNames(), (QStringList{"Omar", "Zain"}));
        }
    }

    // Against the stand-in: deleted from the back-end too; offline, at the next sync.
    void deletedOnTheBackEnd_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline, at the next sync") << false;
    }
    void deletedOnTheBackEnd()
    {
        f.start();
        f.addPushed("Omar");
        f.addPushed("Zain");
        // Both members are on the back-end before the deletion.
        QCOMPARE(f.serverMembers().size(), 2);
        QFETCH(bool, online);
        f.setOnline(online);
        f.tapAction("Omar", RowAction::Delete);
        QTest::mouseClick(f.dialog<ConfirmDeleteMemberDialog>()->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(f.shownNames(), QStringList{"Zain"});
        if (online) {
            QTRY_COMPARE_WITH_TIMEOUT(f.serverMembers().size(), 1, 10000);
        } else {
            // Offline, after a wait and with records idle, the back-end still holds both members.
            QTest::qWait(400);
            f.records.idle();
            QCOMPARE(f.serverMembers().size(), 2);
        }
        if (!online) {
            f.setOnline(true);
            // Back online, a sync pushes the deletion, leaving one member on the back-end and Zain
            // alone in the list.
            QTest::mouseClick(f.tab->header()->syncButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!f.provider->isSyncing(), 10000);
            QCOMPARE(f.serverMembers().size(), 1);
            QCOMPARE(f.shownNames(), QStringList{"Zain"});
        }
    }

    void deletionNotStoredIsReported()
    {
        f.start();
        f.addLocal("Omar");
        // The members table refuses UPDATE, so the deletion cannot be stored. The tab reports
        // kNotDeleted and keeps Omar. The next line allows UPDATE again for later tests.
        test::refuse("members", "UPDATE");
        f.tapAction("Omar", RowAction::Delete);
        QTest::mouseClick(f.dialog<ConfirmDeleteMemberDialog>()->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(f.messageText(), MembersTab::kNotDeleted);
        QTRY_COMPARE(f.shownNames(), QStringList{"Omar"});
        test::allow("members", "UPDATE");
    }
};

DK_REGISTER_TEST(KhataTest)
#include "tst_khata.moc"
