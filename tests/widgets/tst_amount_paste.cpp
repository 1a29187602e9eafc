// A paste into an amount field: read as the one amount it writes, or not entered at all.
#include "support/paste.h"
#include "support/test_registry.h"
#include "widget_test_support.h"

#include "shared/widgets/amount_paste.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

using namespace dk;
using namespace dk::test;

// Registering AmountRule as a metatype lets QTest::addColumn<AmountRule> and QFETCH carry a rule
// in each data row.
Q_DECLARE_METATYPE(dk::AmountRule)

class AmountPasteTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;
    // Both pointers are children of win, so they are only valid between a makeField call and the
    // next cleanup, which deletes the window and everything in it.
    QLineEdit *edit = nullptr;
    QLabel *note = nullptr;

    // A whole-rupee field unless told otherwise, its refusals in `note`.
    void makeField(AmountRule rule = AmountRule::wholeRupees(), const QString &text = QString())
    {
        // Assigning a new window drops any earlier one, so each call starts from a single fresh
        // field and label.
        win = makeWindow();
        edit = new QLineEdit(text, win.get());
        note = new QLabel(win.get());
        win->layout()->addWidget(edit);
        win->layout()->addWidget(note);
        // The paste handling is attached with the chosen rule, and its refusals are sent to the
        // label rather than shown elsewhere.
        AmountPaste::attach(edit, rule, AmountPaste::noteIn(note));
        QVERIFY(showWindow(win.get()));
    }
    // A hidden label counts as no refusal, so the tests compare against an empty string instead of
    // stale label text.
    QString shownNote() const { return note->isVisible() ? note->text() : QString(); }

private slots:
    // Runs after every test function and every data row, so no field or note outlives its row.
    void cleanup() { win.reset(); }

    void readsOneAmount_data()
    {
        QTest::addColumn<AmountRule>("rule");
        QTest::addColumn<QString>("pasted");
        // The field starts empty, so an empty value here means the paste changed nothing.
        QTest::addColumn<QString>("entered"); // empty: nothing entered
        QTest::addColumn<QString>("refusal");
        const AmountRule whole = AmountRule::wholeRupees(), cost = AmountRule::cost(), balance = AmountRule::balance();
        // A null QString, which compares equal to the empty string shownNote returns when no
        // refusal is visible.
        const QString ok;
        // The whole-rupee rule accepts a ".00" tail and drops it, so "Rs.1,500.00" becomes "1500".
        QTest::newRow("bank message") << whole << "Rs.1,500.00" << "1500" << ok;
        QTest::newRow("zero paisa") << whole << "500.00" << "500" << ok;
        QTest::newRow("separator") << whole << "1,500" << "1500" << ok;
        QTest::newRow("Rs and a space") << whole << "Rs 1500" << "1500" << ok;
        QTest::newRow("lower case, no space") << whole << "rs.750" << "750" << ok;
        QTest::newRow("PKR after") << whole << "1500 pkr" << "1500" << ok;
        // Both lakh grouping (1,50,000) and million grouping (1,500,000) lose their commas to give
        // plain digits.
        QTest::newRow("lakh grouping") << whole << "PKR 1,50,000" << "150000" << ok;
        QTest::newRow("million grouping") << whole << "1,500,000" << "1500000" << ok;
        QTest::newRow("spaces and a line break") << whole << "  1,500\n" << "1500" << ok;
        QTest::newRow("point at the end") << whole << "1500." << "1500" << ok;
        // Non-zero paisa is refused under whole rupees, while "500.00" above is accepted because
        // its paisa are zero.
        QTest::newRow("paisa in whole rupees") << whole << "1,500.50" << "" << PastedAmount::kWholeRupees;
        QTest::newRow("two numbers") << whole << "500 200" << "" << PastedAmount::kTwoNumbers;
        QTest::newRow("two amounts") << whole << "Rs 500 Rs 200" << "" << PastedAmount::kTwoNumbers;
        // A range counts as two numbers, so it is refused with the same message as "500 200".
        QTest::newRow("a range") << whole << "500-700" << "" << PastedAmount::kTwoNumbers;
        QTest::newRow("letters left") << whole << "1500 only" << "" << PastedAmount::kNotAnAmount;
        // A comma followed by only two digits fits neither grouping above, so it is refused rather
        // than read as a decimal comma.
        QTest::newRow("decimal comma") << whole << "1,50" << "" << PastedAmount::kNotAnAmount;
        QTest::newRow("european") << whole << "1.500,00" << "" << PastedAmount::kNotAnAmount;
        QTest::newRow("currency alone") << whole << "Rs." << "" << PastedAmount::kNotAnAmount;
        QTest::newRow("minus") << whole << "-500" << "" << PastedAmount::kNegative;
        QTest::newRow("plus") << whole << "+500" << "" << PastedAmount::kPlus;
        // The cost rule keeps up to two decimals and refuses a sign, like whole rupees.
        QTest::newRow("cost, separator") << cost << "1,500" << "1500" << ok;
        QTest::newRow("cost, currency") << cost << "Rs 1500" << "1500" << ok;
        QTest::newRow("cost, two decimals") << cost << "PKR 1,500.75" << "1500.75" << ok;
        // A zero in the third decimal place is dropped ("7.500" becomes "7.50"), but a non-zero
        // third digit, as in "12.345", is refused with tooManyDecimals(2).
        QTest::newRow("cost, zero after two decimals") << cost << "7.500" << "7.50" << ok;
        QTest::newRow("cost, leading point") << cost << ".5" << "0.5" << ok;
        QTest::newRow("cost, third decimal") << cost << "12.345" << "" << PastedAmount::tooManyDecimals(2);
        QTest::newRow("cost, two points") << cost << "1.2.3" << "" << PastedAmount::kNotAnAmount;
        QTest::newRow("cost, minus") << cost << "Rs -50" << "" << PastedAmount::kNegative;
        // The balance rule accepts a leading minus for a credit on either side of the currency and
        // any number of decimals, but it still refuses a plus sign and a doubled minus.
        QTest::newRow("balance, currency with a point") << balance << "Rs. 1,500" << "1500" << ok;
        QTest::newRow("balance, credit after the currency") << balance << "Rs -250" << "-250" << ok;
        QTest::newRow("balance, credit before the currency") << balance << "-PKR 1,500.75" << "-1500.75" << ok;
        QTest::newRow("balance, any decimals") << balance << "12.345" << "12.345" << ok;
        QTest::newRow("balance, plus") << balance << "+250" << "" << PastedAmount::kPlus;
        QTest::newRow("balance, two minus signs") << balance << "--250" << "" << PastedAmount::kNotAnAmount;
    }
    // Each row builds a fresh field with its own rule, pastes once, then checks both the entered
    // text and the visible refusal.
    void readsOneAmount()
    {
        QFETCH(AmountRule, rule);
        QFETCH(QString, pasted);
        QFETCH(QString, entered);
        QFETCH(QString, refusal);
        makeField(rule);
        paste(edit, pasted);
        QCOMPARE(edit->text(), entered);
        QCOMPARE(shownNote(), refusal);
    }

    // Every way of pasting is read alike.
    void everyRoadIsRead_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Ctrl+V") << "keys";
        QTest::newRow("Shift+Insert") << "shift insert";
        QTest::newRow("context menu") << "menu";
        QTest::newRow("drop") << "drop";
    }
    // The same bank-style text must come out as "1500" whichever way it reaches the field.
    void everyRoadIsRead()
    {
        QFETCH(QString, road);
        makeField();
        const QString pasted = "Rs.1,500.00";
        // The key and menu routes read the system clipboard, so it is filled first; the drop route
        // carries its own mime data.
        QGuiApplication::clipboard()->setText(pasted);
        // Key clicks go to the focused widget, so the field takes focus before Ctrl+V or
        // Shift+Insert.
        edit->setFocus();
        if (road == "keys") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (road == "shift insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (road == "menu") {
            // Sending a mouse context-menu event makes QLineEdit build its standard menu as a
            // child, which findChild then picks up.
            QContextMenuEvent event(QContextMenuEvent::Mouse, edit->rect().center(), edit->mapToGlobal(edit->rect().center()));
            QCoreApplication::sendEvent(edit, &event);
            QMenu *menu = edit->findChild<QMenu *>();
            QVERIFY(menu);
            QAction *action = nullptr;
            for (QAction *a : menu->actions())
                if (a->text().startsWith(QLineEdit::tr("&Paste"))) action = a;
            QVERIFY(action);
            action->trigger();
            // The menu is closed so it does not stay open into the next row.
            menu->close();
        } else {
            // Dragged in from elsewhere: it enters the field, then is dropped.
            QMimeData mime;
            mime.setText(pasted);
            const QPoint at = edit->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter);
            // A real drag only drops after an accepted enter, so the test checks that the field
            // accepts it before sending the drop.
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &drop);
        }
        // Every route must give the same result as readsOneAmount's "bank message" row.
        QCOMPARE(edit->text(), QString("1500"));
    }

    // An amount takes the place of what the field holds, so its digits never join those
    // already there; a refused one leaves the text as it was. Undo brings the old text back.
    void pasteTakesTheWholeField_data()
    {
        QTest::addColumn<QString>("holding");
        // With -1 the cursor is moved to the end with nothing selected; otherwise selectFrom and
        // selectLength mark the selection.
        QTest::addColumn<int>("selectFrom"); // -1: no selection, the cursor at the end
        QTest::addColumn<int>("selectLength");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        // Typed "12" followed by a pasted "1,500" gives "1500", not "121500", because the amount
        // replaces the text.
        QTest::newRow("after typed digits") << "12" << -1 << 0 << "1,500" << "1500";
        QTest::newRow("cursor in the middle") << "1200" << 2 << 0 << "Rs 50" << "50";
        QTest::newRow("over part of it") << "1500" << 2 << 2 << "25" << "25";
        QTest::newRow("over all of it") << "1500" << 0 << 4 << "PKR 900" << "900";
        // "2.5" is refused under whole rupees, so "1500" stays even though half of it was
        // selected.
        QTest::newRow("refused next to a selection") << "1500" << 2 << 2 << "2.5" << "1500";
    }
    void pasteTakesTheWholeField()
    {
        QFETCH(QString, holding);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        makeField(AmountRule::wholeRupees(), holding);
        edit->setFocus();
        // end(false) moves the cursor to the end without extending a selection.
        if (selectFrom < 0) edit->end(false);
        else edit->setSelection(selectFrom, selectLength);
        paste(edit, pasted);
        QCOMPARE(edit->text(), after);
        // One Ctrl+Z must restore the original text: after an accepted paste it undoes the
        // replacement, and after a refusal the text never changed.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), holding);
    }

    // The refusal stands until the field is edited again.
    void refusalClearsOnTheNextEdit()
    {
        makeField();
        // The paisa refusal shows first, so the test can watch typing clear it.
        paste(edit, "1,500.50");
        QCOMPARE(shownNote(), PastedAmount::kWholeRupees);
        // Typing "15" is an edit, so it hides the refusal, and the pasted text never reached the
        // field.
        QTest::keyClicks(edit, "15");
        QCOMPARE(shownNote(), QString());
        QCOMPARE(edit->text(), QString("15"));
        paste(edit, "500 200");
        QCOMPARE(shownNote(), PastedAmount::kTwoNumbers);
        // A paste that is accepted also clears the refusal left by the earlier paste.
        paste(edit, "Rs 700");
        QCOMPARE(shownNote(), QString());
        QCOMPARE(edit->text(), QString("700"));
    }
};

DK_REGISTER_TEST(AmountPasteTest)
#include "tst_amount_paste.moc"
