/*
 * Widget tests for the billing dialogs: the session bill, the thermal receipt preview and Confirm
 * Amount. Each test opens a dialog over a window from dialogWindow through the dialog's static
 * show, which hands back a ModalRoute. It waits until the route's content sits at the route's
 * wanted geometry, then reads children by object name or by the "paperLine" and "receiptRow"
 * properties. Every class's cleanup flushes deferred deletes, so routes closed in one test
 * function are gone before the next one runs. ReceiptPreviewTest replaces the printer through
 * ThermalPrinterService::setPrinterForTest and puts it back in cleanup.
 */
#include "billing_test_support.h"
#include "records/records_fixture.h"
#include "support/fit_checks.h"
#include "support/paste.h"
#include "support/test_registry.h"
#include "support/wait.h"
#include "widgets/widget_test_support.h"

#include "app/app_providers.h"
#include "core/validators/pasted_amount.h"
#include "provider/settings_provider.h"
#include "screens/monitoring/billing/confirm_amount_dialog.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "shared/widgets/fields/digits_field.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/text_button.h"
#include "core/theme/app_fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QCoroTimer>

using namespace dk;
using namespace dk::test;

namespace {

// The paper's texts that lie outside the paper, or are cut: a text that wraps lower than its
// lines, one that does not narrower than its whole line.
QStringList paperMisfits(const QWidget *paper)
{
    // Only visible widgets that carry a non-empty "paperLine" property are checked; other children
    // of the paper are skipped.
    QStringList out;
    for (const QWidget *t : paper->findChildren<QWidget *>()) {
        const QString text = t->property("paperLine").toString();
        if (!t->isVisible() || text.isEmpty()) continue;
        // The position is mapped into the paper's coordinates, so a text nested in row widgets is
        // still measured against the paper's own edges.
        const QPoint at = t->mapTo(paper, QPoint(0, 0));
        if (at.x() < 0 || at.x() + t->width() > paper->width()) out << text.left(40) + QStringLiteral(" lies outside");
        // A wrapping text is cut when it is shorter than the height it needs at its present width.
        // Any other text is cut when it is narrower than its size hint. The report keeps the first
        // 40 characters so the failure message stays readable.
        if (t->hasHeightForWidth() ? t->height() < t->heightForWidth(t->width()) : t->width() < t->sizeHint().width())
            out << text.left(40) + QStringLiteral(" is cut");
    }
    return out;
}

// Builds a member with only an id, a name and a balance; the balance is 0 unless given.
MemberModel member(qint64 id, const QString &name, double balance = 0)
{
    MemberModel m;
    m.id = id;
    m.name = name;
    m.currentBalance = balance;
    return m;
}

// The base bill the tests change: one Frame game in Single mode at 450, from 13:00 to 14:05:30,
// with an amount of 450 and no member or canteen items.
SessionBill bill()
{
    SessionBill b;
    b.tableName = "Table 1";
    b.startTime = at("2025-03-05T13:00:00");
    b.endTime = at("2025-03-05T14:05:30");
    b.gameCount = 1;
    b.games = {{{"type", "Frame"}, {"mode", "Single"}, {"cost", 450.0}}};
    b.amount = 450;
    return b;
}

} // namespace

// Long names (of the member, the table, the game type, a canteen item) give way on the bill and
// the receipt preview: the amounts, the badge and the buttons stay whole inside the dialog,
// and each cut name keeps its whole text in its tooltip.
class LongNamesOnTheBillTest : public QObject
{
    Q_OBJECT

    static SessionBill longBill(const QString &name)
    {
        // The long name is placed in the table, the first game's type, the canteen item and the
        // member. The amount is the sum of the lines: 12500 + 450 + 150 × 12 (1800) = 14750. The
        // khata mode makes the payment badge appear.
        SessionBill b = bill();
        b.tableName = name;
        b.games = {{{"type", name}, {"mode", "Double"}, {"cost", 12500.0}}, {{"type", "Frame"}, {"mode", "Single"}, {"cost", 450.0}}};
        b.gameCount = 2;
        b.canteenItems = {item(1, name, 150, 12)};
        b.amount = 14750;
        b.member = member(3, name, 1200);
        b.paymentMode = LocalPaymentMode::khata;
        return b;
    }

private slots:
    // Routes that closed during a test are deleted only when deferred deletes run, so they are
    // flushed here before the next test function starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Each long name is tried in a 1400×900 window and in an 800×600 window.
    void namesGiveWay_data() { addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    void namesGiveWay()
    {
        // The row gives the long name and the size of the window to open.
        const auto [name, window] = fetchLongNameRow();
        auto win = dialogWindow(window.width(), window.height());
        QVERIFY(win);

        // The bill.
        QPointer<ModalRoute> route = SessionReceiptDialog::show(win.get(), longBill(name));
        QWidget *dialog = route->content();
        // QTRY_VERIFY waits until the dialog reaches its wanted geometry; measuring earlier would
        // check a size the dialog has not settled on.
        QTRY_VERIFY(dialog->geometry() == route->wantedGeometry());
        QVERIFY(win->rect().contains(dialog->geometry()));
        // The width is capped at 440 and keeps 24 px free on each side. In both windows here it
        // comes to 440: min(440, 1352) and min(440, 752).
        QCOMPARE(dialog->width(), std::min(440, window.width() - 48));
        QStringList problems = misfits(dialog, dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Collects every visible label that starts with "PKR ". The bill must show both game
        // costs, the canteen line of 1800 and the total of 14750, all whole.
        QStringList amounts;
        for (const QLabel *l : dialog->findChildren<QLabel *>())
            if (l->isVisible() && l->text().startsWith(QLatin1String("PKR "))) amounts << l->text();
        for (const char *a : {"PKR 12500", "PKR 450", "PKR 1800", "PKR 14750"})
            QVERIFY2(amounts.contains(QString::fromLatin1(a)), qPrintable(amounts.join(" | ")));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("paymentBadge"))->isVisible());
        // The player's line is elided, so its full text is compared rather than its shown text.
        // The two spaces after the colon are part of the text.
        bool player = false;
        for (const ElidedLabel *l : dialog->findChildren<ElidedLabel *>())
            player = player || l->fullText() == QStringLiteral("PLAYER:  ") + name;
        QVERIFY(player);

        // The receipt preview, from the bill's "Print Receipt".
        auto *print = qobject_cast<DialogFrame *>(dialog)->actionRow()->findChild<FilledButton *>();
        QTest::mouseClick(print, Qt::LeftButton);
        // After the click, the preview is the top route on the window's modal host; the bill's
        // route is no longer the one on top.
        ModalRoute *top = ModalHost::top(win.get());
        auto *preview = top ? qobject_cast<ThermalReceiptPreviewDialog *>(top->content()) : nullptr;
        QVERIFY(preview);
        QTRY_VERIFY(preview->geometry() == top->wantedGeometry());
        QVERIFY(win->rect().contains(preview->geometry()));
        problems = misfits(preview, preview);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The paper keeps its width: every amount at its right stands whole on the paper.
        auto *paper = preview->findChild<QScrollArea *>();
        QVERIFY(paper && paper->widget());
        // The paper is never wider than its viewport, so no row has to be scrolled sideways to be
        // read.
        QVERIFY(paper->widget()->width() <= paper->viewport()->width());
        // The paper's children are checked against the viewport's bounds, then against the paper
        // itself through paperMisfits.
        problems = misfits(paper->widget(), paper->viewport());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        problems = paperMisfits(paper->widget());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Rows of the paper read as label and value joined by " | ". Sub Total and Total equal the
        // bill's 14750.
        const QStringList texts = preview->paperTexts();
        for (const char *row : {"Sub Total | 14750.00 PKR", "Total | 14750.00 PKR", "Canteen Total | 1800.00 PKR"})
            QVERIFY2(texts.contains(QString::fromLatin1(row)), row);
        // A long label goes on to further lines, as on paper, inside the paper's width; its
        // amount stands whole at the right of the row's first line.
        int wrapped = 0;
        // Every "receiptRowLabel" must start and end inside the paper. It counts as wrapped when
        // it needs more height at its width than it would need on one unbounded line.
        for (QWidget *label : paper->widget()->findChildren<QWidget *>(QStringLiteral("receiptRowLabel"))) {
            const QRect at(label->mapTo(paper->widget(), QPoint(0, 0)), label->size());
            QVERIFY(at.left() >= 0 && at.right() < paper->widget()->width());
            if (label->heightForWidth(label->width()) > label->heightForWidth(QWIDGETSIZE_MAX)) ++wrapped;
            // A wrapped label must be given at least the height its lines need; otherwise its last
            // lines would be cut off.
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
        }
        QCOMPARE(wrapped, 2); // the game's type and the canteen item's name
        // Each amount counts as whole when its value widget is at least as wide as its size hint.
        // At least one widget must match for each amount.
        for (const char *amount : {"12500.00 PKR", "1800.00 PKR"}) {
            bool whole = false;
            for (const QWidget *v : paper->widget()->findChildren<QWidget *>(QStringLiteral("receiptRowValue")))
                whole = whole || (v->property("paperLine").toString() == QLatin1String(amount) &&
                                  v->width() >= v->sizeHint().width());
            QVERIFY2(whole, amount);
        }
    }

    // The club's and the customer's names go on to further lines, centred, as the printed
    // receipt does: whole and inside the paper, never cut.
    void clubAndCustomerNamesWrapOnThePaper_data() { addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    // The long name is stored as the club's name through the settings provider, then used as the
    // member's name on a preview.
    void clubAndCustomerNamesWrapOnThePaper()
    {
        const auto [name, window] = fetchLongNameRow();
        // The records fixture runs for the whole test. The inner block makes sure the providers,
        // the window and the preview are destroyed before fx.stop().
        RecordsFixture fx;
        fx.start();
        {
            AppProviders providers;
            // The preview is handed only the window and the bill. The club name it prints is
            // checked against the name stored through these current providers.
            providers.makeCurrent();
            SettingsProvider &settings = providers.settings();
            // The settings are fetched first so the current club can be copied. Only the name
            // changes; username, phone, email and address are sent back as they were.
            await(settings.fetchUserData());
            QVERIFY(settings.clubSettings());
            const ClubSettingsModel club = *settings.clubSettings();
            QVERIFY(await(settings.updateClub({name, club.username, club.phone, club.email, club.address})));
            // The settings are fetched again so the stored club name is the one read back and
            // compared.
            await(settings.fetchUserData());
            QCOMPARE(settings.clubSettings()->clubName, name);

            auto win = dialogWindow(window.width(), window.height());
            QVERIFY(win);
            SessionBill b = bill();
            b.member = member(3, name);
            ModalRoute *route = ThermalReceiptPreviewDialog::show(win.get(), b);
            auto *preview = qobject_cast<ThermalReceiptPreviewDialog *>(route->content());
            QVERIFY(preview);
            QTRY_VERIFY(preview->geometry() == route->wantedGeometry());
            const QStringList texts = preview->paperTexts();
            // The club's name must appear whole in capitals and as written, and the customer line
            // must appear whole. The failure message shows 80 characters at most.
            for (const QString &whole : {name.toUpper(), name, QStringLiteral("Customer: ") + name})
                QVERIFY2(texts.contains(whole), qPrintable(whole.left(80)));
            auto *paper = preview->findChild<QScrollArea *>();
            QVERIFY(paper && paper->widget());
            // No ElidedLabel may be on the paper, so no name there is shortened.
            QVERIFY(paper->widget()->findChildren<ElidedLabel *>().isEmpty());
            const QList<QWidget *> names = paper->widget()->findChildren<QWidget *>(QStringLiteral("receiptName"));
            // There are three "receiptName" widgets when the club has no phone, and one more when
            // it has a phone.
            QCOMPARE(names.size(), club.phone.isEmpty() ? 3 : 4);
            int wrapped = 0;
            for (QWidget *n : names) {
                const QRect at(n->mapTo(paper->widget(), QPoint(0, 0)), n->size());
                QVERIFY(at.left() >= 0 && at.right() < paper->widget()->width());
                QVERIFY(n->height() >= n->heightForWidth(n->width()));
                if (n->heightForWidth(n->width()) > n->heightForWidth(QWIDGETSIZE_MAX)) ++wrapped;
            }
            // Only the three names that carry the long name wrap; a phone line, if present, stays
            // on one line.
            QCOMPARE(wrapped, 3); // the club's name, in capitals and as written, and the customer's
            // The preview is closed and its deletion flushed while the providers still exist.
            route->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        fx.stop();
    }

    // Confirm Amount: "Payment for" and the name give way (elided, whole in the tooltip);
    // the amount field, the notice and both tiles stay whole inside the dialog.
    void confirmAmountNameGivesWay_data() { addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    // Opens Confirm Amount for a member with a long name, a bill of 14750 and a callback that does
    // nothing.
    void confirmAmountNameGivesWay()
    {
        const auto [name, window] = fetchLongNameRow();
        auto win = dialogWindow(window.width(), window.height());
        QVERIFY(win);
        QPointer<ModalRoute> route = ConfirmAmountDialog::show(
            win.get(), member(3, name, 1200), [](double, LocalPaymentMode) {}, 14750);
        QWidget *dialog = route->content();
        QTRY_VERIFY(dialog->geometry() == route->wantedGeometry());
        QVERIFY(win->rect().contains(dialog->geometry()));
        // The width is capped at 420 with 24 px free on each side, so it is 420 in both windows
        // tried.
        QCOMPARE(dialog->width(), std::min(420, window.width() - 48));
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(route);
        ElidedLabel *payingFor = d->paymentForLabel();
        // The "Payment for" line must be elided, and its tooltip must hold the whole text.
        QVERIFY(payingFor && payingFor->isElided());
        QCOMPARE(payingFor->toolTip(), QStringLiteral("Payment for ") + name);
        const QStringList problems = misfits(dialog, dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The amount field, the notice, and the cash and khata tiles must each lie entirely inside
        // the dialog's rect. The class name identifies a widget that fails.
        for (QWidget *w : {static_cast<QWidget *>(d->field()), static_cast<QWidget *>(d->noticeLabel()),
                           static_cast<QWidget *>(d->cashTile()), static_cast<QWidget *>(d->khataTile())}) {
            const QRect at(w->mapTo(dialog, QPoint(0, 0)), w->size());
            QVERIFY2(dialog->rect().contains(at), w->metaObject()->className());
        }
        // The khata tile must be at least as wide as the word "Khata" in its own font.
        QVERIFY(d->khataTile()->width() >= QFontMetrics(d->khataTile()->font()).horizontalAdvance(QStringLiteral("Khata")));
        route->close();
    }
};
DK_REGISTER_TEST(LongNamesOnTheBillTest)

class ConfirmAmountDialogTest : public QObject
{
    Q_OBJECT
    struct Confirmed
    {
        // Records the calls the dialog makes to its confirm callback, with the amount and the mode
        // of the last call.
        int calls = 0;
        double amount = 0;
        LocalPaymentMode mode = LocalPaymentMode::cash;
    };

    // The callback captures c by reference, so c must outlive any proceed made on the dialog it
    // opens.
    ModalRoute *open(QWidget *win, Confirmed &c, double systemBill, std::optional<MemberModel> m = std::nullopt)
    {
        return ConfirmAmountDialog::show(
            win, m,
            [&c](double amount, LocalPaymentMode mode) {
                ++c.calls;
                c.amount = amount;
                c.mode = mode;
            },
            systemBill);
    }

private slots:
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the operator does to the field, and the amount charged (or a refusal: -1).
    void amounts_data()
    {
        // Each row gives the bill the field is prefilled with, whether the field is emptied first,
        // what is typed, and the text the field must then hold. It also gives the amount charged,
        // with -1 meaning the proceed is refused.
        QTest::addColumn<double>("systemBill");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<double>("charged");
        // A bill of 99.6 is prefilled rounded to the whole "100" and charges 100. A bill of 12.5
        // shows "13". An emptied field charges the bill exactly, 99.6, but a zero bill is refused
        // either way.
        QTest::newRow("prefilled 99.6 charges 100") << 99.6 << false << "" << "100" << 100.0;
        QTest::newRow("a half rounds up: 12.5 charges 13") << 12.5 << false << "" << "13" << 13.0;
        QTest::newRow("an emptied field charges the bill exactly") << 99.6 << true << "" << "" << 99.6;
        QTest::newRow("0 is refused") << 450.0 << true << "0" << "0" << -1.0;
        QTest::newRow("000 is refused") << 450.0 << true << "000" << "000" << -1.0;
        QTest::newRow("a bill of 0 untouched is refused") << 0.0 << false << "" << "0" << -1.0;
        QTest::newRow("a bill of 0 emptied is refused") << 0.0 << true << "" << "" << -1.0;
        // Typed points, commas and minus signs never reach the field. Leading zeros stay in the
        // text, but "0150" charges 150. Four hundred nines are kept in the field but refused.
        QTest::newRow("the point is dropped: 12.5 gives 125") << 450.0 << true << "12.5" << "125" << 125.0;
        QTest::newRow("separators are dropped: 1,250") << 450.0 << true << "1,250" << "1250" << 1250.0;
        QTest::newRow("no sign: -50 gives 50") << 450.0 << true << "-50" << "50" << 50.0;
        QTest::newRow("leading zeros: 0150") << 450.0 << true << "0150" << "0150" << 150.0;
        QTest::newRow("too many digits for a number are refused") << 450.0 << true << QString(400, u'9') << QString(400, u'9') << -1.0;
    }
    void amounts()
    {
        QFETCH(double, systemBill);
        QFETCH(bool, clear);
        QFETCH(QString, typed);
        QFETCH(QString, fieldText);
        QFETCH(double, charged);
        auto win = dialogWindow();
        QVERIFY(win);
        Confirmed c;
        QPointer<ModalRoute> route = open(win.get(), c, systemBill);
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(route);
        QVERIFY(d);
        QLineEdit *edit = d->field()->edit();
        // The field is not focused when the dialog opens, so typing needs an explicit setFocus.
        QVERIFY(!edit->hasFocus()); // not focused when it opens
        // The field is emptied by selecting all and pressing Backspace, the way an operator would
        // do it.
        if (clear) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        if (!typed.isEmpty()) QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), fieldText);
        QTest::mouseClick(d->proceedButton(), Qt::LeftButton);
        // A refusal leaves the callback uncalled and the route open. The message bar shows
        // ConfirmAmountDialog::kRefused, and the field text is left as it was.
        if (charged < 0) {
            QCOMPARE(c.calls, 0);
            QVERIFY(route && !route->isClosing());
            QCOMPARE(MessageBarHost::of(win.get())->currentText(), ConfirmAmountDialog::kRefused);
            QCOMPARE(edit->text(), fieldText);
        } else {
            QCOMPARE(c.calls, 1);
            QCOMPARE(c.amount, charged);
            // The route is either already deleted, so the QPointer is null, or is closing.
            QVERIFY(!route || route->isClosing());
        }
        // The message bar is cleared so its text does not carry over.
        MessageBarHost::of(win.get())->clear();
    }

    void pastedTextKeepsOnlyDigits()
    {
        auto win = dialogWindow();
        Confirmed c;
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(open(win.get(), c, 450));
        QLineEdit *edit = d->field()->edit();
        edit->selectAll();
        // A paste reaches the field as one edit.
        edit->insert("1,2a5.0");
        emit edit->textEdited(edit->text());
        QCOMPARE(edit->text(), QString("1250"));
    }

    // A paste is read as one amount of whole rupees and replaces the prefilled bill; one the
    // field cannot hold enters nothing and the line under the field says why.
    void pastedAmount_data()
    {
        // Each row gives the pasted text, the text the field then holds, and the refusal note
        // shown under the field or an empty string. It also gives the amount a proceed then
        // charges.
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("charged");
        // A paste with zero paisa, or with only separators, replaces the prefilled 450. A paste
        // with paisa or a minus sign leaves 450 in place, and 450 is what gets charged.
        QTest::newRow("bank message") << "Rs.1,500.00" << "1500" << QString() << 1500.0;
        QTest::newRow("zero paisa") << "500.00" << "500" << QString() << 500.0;
        QTest::newRow("separator") << "1,250" << "1250" << QString() << 1250.0;
        QTest::newRow("paisa") << "1,500.50" << "450" << PastedAmount::kWholeRupees << 450.0;
        QTest::newRow("minus") << "-500" << "450" << PastedAmount::kNegative << 450.0;
    }
    void pastedAmount()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, fieldText);
        QFETCH(QString, refusal);
        QFETCH(double, charged);
        auto win = dialogWindow();
        QVERIFY(win);
        Confirmed c;
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(open(win.get(), c, 450));
        QVERIFY(d);
        paste(d->field()->edit(), pasted);
        QCOMPARE(d->field()->text(), fieldText);
        // The note counts only while it is visible; a hidden note compares as an empty string.
        QCOMPARE(d->pasteNote()->isVisible() ? d->pasteNote()->text() : QString(), refusal);
        QTest::mouseClick(d->proceedButton(), Qt::LeftButton);
        QCOMPARE(c.calls, 1);
        QCOMPARE(c.amount, charged);
    }

    void proceedConfirmsOnce()
    {
        auto win = dialogWindow();
        Confirmed c;
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(open(win.get(), c, 450));
        // A second proceed on the same dialog must not call the callback again.
        d->proceed();
        d->proceed();
        QCOMPARE(c.calls, 1);
    }

    // A tap outside does not close it; Esc is Cancel (nothing is charged); Enter, from the
    // amount field or with the dialog itself focused, is "Proceed to Payment".
    void aTapOutsideDoesNotCloseEscCancelsEnterProceeds()
    {
        auto win = dialogWindow();
        Confirmed c;
        QPointer<ModalRoute> route = open(win.get(), c, 450);
        // Each round waits 200 ms after opening before sending any input.
        QTest::qWait(200);
        // The tap lands at (5, 5) near the window's corner, and the route must stay open
        // afterwards.
        tapAt(win.get(), QPoint(5, 5));
        QTest::qWait(50);
        QVERIFY(route && !route->isClosing());
        QTest::keyClick(route->content(), Qt::Key_Escape);
        QVERIFY(!route || route->isClosing());
        QCOMPARE(c.calls, 0);

        // The same Confirmed is used across all three rounds, so the call count keeps adding up: 0
        // after Esc, 1 after the first Enter, 2 after the second.
        route = open(win.get(), c, 450);
        QTest::qWait(200);
        // Return goes to whatever has focus as the dialog opens. The field is not focused at open,
        // so this is the dialog's own Enter, and it charges the prefilled 450.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!route || route->isClosing());
        QCOMPARE(c.calls, 1);
        QCOMPARE(c.amount, 450.0);

        route = open(win.get(), c, 450);
        QTest::qWait(200);
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(route);
        d->field()->edit()->setFocus();
        d->field()->edit()->selectAll();
        QTest::keyClicks(d->field()->edit(), "400");
        // The keypad's Enter, sent from the amount field, proceeds with the typed 400.
        QTest::keyClick(d->field()->edit(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!route || route->isClosing());
        QCOMPARE(c.calls, 2);
        QCOMPARE(c.amount, 400.0);
    }

    void memberOpensOnKhataAndCashCanBeChosen()
    {
        auto win = dialogWindow();
        Confirmed c;
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(open(win.get(), c, 450, member(3, "Ali Khan")));
        // A dialog opened with a member starts on khata and shows a notice. Its title names the
        // member, and the khata tile shows the chosen fill.
        QCOMPARE(d->mode(), LocalPaymentMode::khata);
        QVERIFY(d->noticeLabel());
        QCOMPARE(d->noticeLabel()->text(), QString("Member assigned — choose cash or add to their khata."));
        QVERIFY(labelTexts(d->frame()).contains("Payment for Ali Khan"));
        QCOMPARE(d->khataTile()->fill(), QColor::fromRgba(0xFFEF4444));
        // Clicking the cash tile switches the mode and the tile's fill, and the proceed then
        // reports cash.
        QTest::mouseClick(d->cashTile(), Qt::LeftButton);
        QCOMPARE(d->cashTile()->fill(), QColor::fromRgba(0xFF10B981));
        QTest::mouseClick(d->proceedButton(), Qt::LeftButton);
        QCOMPARE(c.calls, 1);
        QCOMPARE(c.mode, LocalPaymentMode::cash);
    }

    void withoutMemberKhataIsInert()
    {
        auto win = dialogWindow();
        Confirmed c;
        ConfirmAmountDialog *d = ConfirmAmountDialog::of(open(win.get(), c, 450));
        QCOMPARE(d->mode(), LocalPaymentMode::cash);
        // Without a member there is no notice label at all, and the accessor returns null.
        QVERIFY(!d->noticeLabel());
        // Clicking the khata tile changes nothing: the mode stays cash and the tile keeps its
        // inactive fill.
        QTest::mouseClick(d->khataTile(), Qt::LeftButton);
        QCOMPARE(d->mode(), LocalPaymentMode::cash);
        QCOMPARE(d->khataTile()->fill(), QColor::fromRgba(0xFFE5E7EB));
        QVERIFY(labelTexts(d->frame()).contains("PKR 450"));
        QTest::mouseClick(d->proceedButton(), Qt::LeftButton);
        QCOMPARE(c.mode, LocalPaymentMode::cash);
    }
};
DK_REGISTER_TEST(ConfirmAmountDialogTest)

class SessionBillTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void texts_data()
    {
        // The kind says how the base bill is changed. "present" lists texts that must appear among
        // the body's labels, and "absent" lists texts that must not.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // 0 walk-in cash; 1 khata with canteen; 2 empty games; 3 maps without keys; 4 negative
        QTest::newRow("walk-in cash") << 0
            << QStringList{"PLAYER:  Walk-in Customer", "Session charge only", "CASH RECEIVED", "PKR 450", "Table 1",
                           "01:00 PM", "GAME", "Frame", "Single", "Session Total"}
            << QStringList{"CANTEEN ITEM", "ADDED TO KHATA"};
        // With one canteen item of 50.5 × 2, the canteen subtotal is PKR 101 and the session
        // charge is 450 − 101 = PKR 349.
        QTest::newRow("khata with canteen") << 1
            << QStringList{"PLAYER:  Ali Khan", "Session + Canteen charges", "ADDED TO KHATA", "CANTEEN ITEM", "Tea",
                           "PKR 101", "Canteen Subtotal", "PKR 349", "PKR 450"}
            << QStringList{"CASH RECEIVED", "Session charge only"};
        QTest::newRow("empty games") << 2 << QStringList{"PLAYER:  Walk-in Customer"}
                                     << QStringList{"GAME", "Session Total"};
        // A game map without type, mode and cost shows "-" for the type, "Single" for the mode and
        // "PKR 0" for the cost.
        QTest::newRow("maps without type, mode, cost") << 3 << QStringList{"-", "Single", "PKR 0"} << QStringList{};
        // An amount of 50 with a canteen total of 50 × 2 = 100 gives a session charge of PKR -50.
        QTest::newRow("amount below the canteen total") << 4 << QStringList{"PKR -50"} << QStringList{};
    }
    void texts()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        SessionBill b = bill();
        if (kind == 1) {
            b.member = member(3, "Ali Khan");
            b.paymentMode = LocalPaymentMode::khata;
            b.canteenItems = {item(1, "Tea", 50.5, 2)};
        }
        if (kind == 2) b.games.clear();
        if (kind == 3) b.games = {{{"start", "x"}}};
        if (kind == 4) {
            b.amount = 50;
            b.canteenItems = {item(1, "Tea", 50, 2)};
        }
        // Only the bill's body is built, with no dialog around it. The unique_ptr owns the body
        // for the length of the test.
        std::unique_ptr<QWidget> body(SessionReceiptDialog::buildBody(b));
        const QStringList texts = labelTexts(body.get());
        for (const QString &t : present) QVERIFY2(texts.contains(t), qPrintable(t + " missing in " + texts.join(" | ")));
        for (const QString &t : absent) QVERIFY2(!texts.contains(t), qPrintable(t));
        // The game count appears twice, under GAMES PLAYED and under TOTAL GAMES.
        QCOMPARE(texts.count(QString::number(b.gameCount)), 2); // GAMES PLAYED and TOTAL GAMES
    }

    void printReceiptReplacesTheBillByThePreview()
    {
        auto win = dialogWindow();
        QPointer<ModalRoute> route = SessionReceiptDialog::show(win.get(), bill());
        auto *frame = qobject_cast<DialogFrame *>(route->content());
        QVERIFY(frame);
        // The bill has a title, a close button and exactly one filled button in its action row.
        QCOMPARE(frame->titleLabel()->text(), QString("Session Completed"));
        QVERIFY(frame->closeButton());
        auto buttons = frame->actionRow()->findChildren<FilledButton *>();
        QCOMPARE(buttons.size(), 1);
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        // Printing closes the bill's route and leaves the preview as the top route.
        QVERIFY(!route || route->isClosing());
        ModalRoute *top = ModalHost::top(win.get());
        QVERIFY(top && qobject_cast<ThermalReceiptPreviewDialog *>(top->content()));
    }
};
DK_REGISTER_TEST(SessionBillTest)

class ReceiptPreviewTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The printer is put back to the default, so a replacement printer set in one test does
        // not reach the next.
        ThermalPrinterService::setPrinterForTest(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void paperWithoutProfile()
    {
        // The clock is frozen so the paper's date line reads "5/3/2025 14:07".
        FixedClock clock(at("2025-03-05T14:07:00"));
        auto win = dialogWindow();
        SessionBill b = bill();
        b.paymentMode = LocalPaymentMode::khata;
        b.member = member(3, "Ali Khan");
        b.canteenItems = {item(1, "Tea", 50, 2)};
        ModalRoute *route = ThermalReceiptPreviewDialog::show(win.get(), b);
        auto *preview = qobject_cast<ThermalReceiptPreviewDialog *>(route->content());
        // Two rules are compared: one of 36 copies of the character 0x2500 and one of 36 hyphens.
        const QString full(36, QChar(0x2500));
        const QString dash(36, u'-');
        // The expected lines cover the club header, the date and customer, the game line, the
        // canteen block and the totals, then the khata label, the start, end and duration, and the
        // footer. The 65.5 minutes between 13:00 and 14:05:30 read as "1h 5m".
        const QStringList expected{"We're here to help", "DORVEL KASPIN", "Dorvel Kaspin",
                                   "We proudly support local businesses", full, "Tax Invoice / Receipt", "5/3/2025 14:07",
                                   "Customer: Ali Khan", full, "Frame (Single) | 450.00 PKR", dash, "CANTEEN ITEMS", dash,
                                   "  Tea x2 | 100.00 PKR", "Canteen Total | 100.00 PKR", full, "Sub Total | 450.00 PKR",
                                   "Total | 450.00 PKR", "ADDED TO KHATA (UDHAAR)", full, "Started At | 01:00 PM",
                                   "Finished At | 02:05 PM", "Duration | 1h 5m", full,
                                   "A receipt or proof of purchase\nmust accompany returns.",
                                   "Thank you for shopping with us!", full, "Powered by LUMARIS"};
        QCOMPARE(preview->paperTexts(), expected);
        // The print job carries the payment label without the "(UDHAAR)" that is printed on the
        // paper. Its address and phone are empty, and it has no logo URL.
        const ReceiptJob job = preview->printJob();
        QCOMPARE(job.paymentLabel, QString("ADDED TO KHATA"));
        QCOMPARE(job.clubName, QString("Dorvel Kaspin"));
        QCOMPARE(job.clubAddress, QString());
        QCOMPARE(job.clubPhone, QString());
        QVERIFY(!job.logoUrl);
        QCOMPARE(job.customerName, QString("Ali Khan"));
    }

    // The paper's lines stand one and a half times their size apart (11.5 → 17.25 px, 10 → 15
    // px) and the paper casts a soft shadow on the bars above and below it; "Close" is the
    // theme's text button (Inter 14, weight 600, padding 8 × 4).
    void paperLinesShadowAndClose()
    {
        auto win = dialogWindow();
        ModalRoute *route = ThermalReceiptPreviewDialog::show(win.get(), bill());
        auto *preview = qobject_cast<ThermalReceiptPreviewDialog *>(route->content());
        QTRY_VERIFY(preview->geometry() == route->wantedGeometry());
        auto *paper = preview->findChild<QScrollArea *>();
        QVERIFY(paper && paper->widget());
        // Only direct children of the paper are searched. A child matches by its "paperLine"
        // property, its "receiptRow" property or its label text, and the lookup returns -1 when
        // nothing matches.
        const auto heightOf = [paper](const QString &text) {
            for (const QWidget *w : paper->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (w->property("paperLine").toString() == text || w->property("receiptRow").toString() == text ||
                    (qobject_cast<const QLabel *>(w) && static_cast<const QLabel *>(w)->text() == text))
                    return w->height();
            return -1;
        };
        // Heights are whole pixels, so 17.25 becomes 17. The two-line text of 10 px takes 2 × 15 =
        // 30.
        QCOMPARE(heightOf(QStringLiteral("We're here to help")), 17);
        QCOMPARE(heightOf(QStringLiteral("We proudly support local businesses")), 15);
        QCOMPARE(heightOf(QStringLiteral("A receipt or proof of purchase\nmust accompany returns.")), 30);
        // A rule line takes 4 px above and 4 px below a 17 px line. A row takes 1 px above and 1
        // px below.
        QCOMPARE(heightOf(QString(36, QChar(0x2500))), 4 + 17 + 4);
        QCOMPARE(heightOf(QStringLiteral("Sub Total | 450.00 PKR")), 1 + 17 + 1);
        // The shadow: darker than the bars' white just above and just below the paper.
        const QImage shot = preview->grab().toImage();
        const QRect at(paper->mapTo(preview, QPoint(0, 0)), paper->size());
        const int x = at.left() + at.width() / 3;
        QCOMPARE(shot.pixelColor(x, at.top() - 8), QColor(Qt::white));
        // Just outside the paper the pixels are darker than near-white, and the shadow fades with
        // distance: 2 px below is darker than 4 px below. 8 px away the bars are plain white.
        QVERIFY(shot.pixelColor(x, at.top() - 1).red() < 250);
        QVERIFY(shot.pixelColor(x, at.bottom() + 1).red() < 250);
        QVERIFY(shot.pixelColor(x, at.bottom() + 2).red() < shot.pixelColor(x, at.bottom() + 4).red());
        QCOMPARE(shot.pixelColor(x, at.bottom() + 8), QColor(Qt::white));
        auto *close = qobject_cast<TextButton *>(preview->closeButton());
        QVERIFY(close);
        const QFontMetrics fm(interFont(14, 600));
        // The size hint is the width of "Close" plus 8 px on each side. Its height is at least the
        // font's height plus 4 px above and 4 px below.
        QCOMPARE(close->sizeHint().width(), fm.horizontalAdvance(QStringLiteral("Close")) + 16);
        QVERIFY(close->sizeHint().height() >= fm.height() + 8);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::top(win.get()));
    }

    void printSendsThenClosesAfterASecond()
    {
        auto win = dialogWindow();
        // The console is captured while the test runs, so the line written by the default printer
        // can be checked.
        LogCapture log;
        QPointer<ModalRoute> route = ThermalReceiptPreviewDialog::show(win.get(), bill());
        auto *preview = qobject_cast<ThermalReceiptPreviewDialog *>(route->content());
        QCOMPARE(preview->statusLabel()->text(), ThermalReceiptPreviewDialog::kIdleStatus);
        QTest::mouseClick(preview->printButton(), Qt::LeftButton);
        QTRY_COMPARE(preview->statusLabel()->text(), ThermalReceiptPreviewDialog::kSentStatus);
        QVERIFY(log.lines.contains("[PRINTER]   printSessionReceipt() called"));
        // Right after the print is sent the route is still open; it must close within two seconds.
        QVERIFY(route && !route->isClosing());
        QTRY_VERIFY_WITH_TIMEOUT(!route || route->isClosing(), 2000);
    }

    void aFailedPrintSaysSoAndStaysOpen()
    {
        auto win = dialogWindow();
        int jobs = 0;
        // The replacement printer counts its jobs and always reports failure.
        ThermalPrinterService::setPrinterForTest([&jobs](ReceiptJob) -> QCoro::Task<PrintResult> {
            ++jobs;
            co_return PrintResult{false};
        });
        QPointer<ModalRoute> route = ThermalReceiptPreviewDialog::show(win.get(), bill());
        auto *preview = qobject_cast<ThermalReceiptPreviewDialog *>(route->content());
        QTest::mouseClick(preview->printButton(), Qt::LeftButton);
        QTRY_COMPARE(preview->statusLabel()->text(), ThermalReceiptPreviewDialog::kFailedStatus);
        // The failed status shows in the colour the test expects, and the print button is enabled
        // again.
        QCOMPARE(preview->statusLabel()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFEF4444));
        QVERIFY(!preview->isPrinted());
        QVERIFY(preview->printButton()->isEnabled());
        // The wait of 1.3 s is longer than the one second after which a successful print closes
        // the preview, and the route is still open afterwards.
        QTest::qWait(1300);
        QVERIFY(route && !route->isClosing());
        QCOMPARE(jobs, 1);
    }

    void closedMidPrintIsLeftAlone()
    {
        auto win = dialogWindow();
        QPointer<ModalRoute> route = ThermalReceiptPreviewDialog::show(win.get(), bill());
        // The preview is held by a QPointer because closing the route can delete it while the
        // print is still running.
        QPointer<ThermalReceiptPreviewDialog> preview = qobject_cast<ThermalReceiptPreviewDialog *>(route->content());
        bool finished = false;
        // The replacement printer takes 200 ms and then reports success, so the dialog can be
        // closed while the print is in flight.
        ThermalPrinterService::setPrinterForTest([&finished](ReceiptJob) -> QCoro::Task<PrintResult> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(200));
            finished = true;
            co_return PrintResult{true};
        });
        QTest::mouseClick(preview->printButton(), Qt::LeftButton);
        QVERIFY(preview->isPrinting());
        QTest::mouseClick(preview->closeButton(), Qt::LeftButton);
        // After the slow print finishes, no route is on top of the window.
        QTRY_VERIFY(finished);
        QTest::qWait(50);
        QVERIFY(ModalHost::top(win.get()) == nullptr);
    }
};
DK_REGISTER_TEST(ReceiptPreviewTest)

#include "tst_billing_dialogs.moc"
