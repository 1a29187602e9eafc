// The register and edit dialogs through their widgets, against the stand-in back-end.
#include "members_fixture.h"
#include "support/paste.h"
#include "support/test_registry.h"

#include "core/validators/pasted_amount.h"

using namespace dk;
using namespace dk::members;
using test::await;

// MemberDialogsTest drives the register, edit and ledger dialogs with real mouse and key events.
// It then checks three things: what each dialog shows, what the fixture's model holds, and what
// reached the local table and the server records.
class MemberDialogsTest : public QObject
{
    Q_OBJECT
    test::MembersFixture f;

    // Opens the register dialog by clicking the tab header's add button, as a user would. If no
    // dialog appears, it records a failure and returns null, so callers follow it with QVERIFY(d)
    // or stop on that failure.
    RegisterMemberDialog *openRegister()
    {
        QTest::mouseClick(f.tab->header()->addButton(), Qt::LeftButton);
        RegisterMemberDialog *d = f.dialog<RegisterMemberDialog>();
        // qFail marks the test as failed but does not leave the calling test function. The null
        // result still has to be checked by the caller.
        if (!d) QTest::qFail("no register dialog", __FILE__, __LINE__);
        return d;
    }

    // Opens the edit dialog through the Edit action of the row whose shown name is name. It has
    // the same null-on-failure contract as openRegister.
    EditMemberDialog *openEdit(const QString &name)
    {
        f.tapAction(name, RowAction::Edit);
        EditMemberDialog *d = f.dialog<EditMemberDialog>();
        if (!d) QTest::qFail("no edit dialog", __FILE__, __LINE__);
        return d;
    }

    // Reads the members row with this local id straight from the local store. Tests use it to
    // confirm what was stored, not only what the model shows.
    static QVariantMap row(qint64 id) { return test::localRow(QStringLiteral("members"), id); }

private slots:
    // QtTest calls init before and cleanup after every function, and after every data row of a
    // data-driven one. So each row starts from the fixture's fresh state, with no dialog left open
    // by an earlier row.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Each row gives the name, the country and the national digits to type, and whether those
    // digits are then deleted again. It also gives the exact error texts expected under the name
    // and phone fields, where an empty text means the field passes.
    void registerChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("national");
        QTest::addColumn<bool>("clearAfter");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("phoneError");
        const QString required = "Full name is required";
        const QString phoneRequired = "Phone number is required";
        const QString tooShort = "Phone number is too short (10 digits required)";
        // Both fields are empty and both errors are expected together, so one submit reports every
        // failing field rather than stopping at the first.
        QTest::newRow("nothing") << "" << "PK" << "" << false << required << phoneRequired;
        QTest::newRow("nine digits") << "Rafi" << "PK" << "300123456" << false << "" << tooShort;
        // Whitespace alone counts as no name.
        QTest::newRow("spaces as name") << "   " << "PK" << "3001234567" << false << required << "";
        // Three digits are typed, then each is backspaced away. The emptied field must say
        // "required", not "too short".
        QTest::newRow("digits typed and deleted") << "Rafi" << "PK" << "300" << true << "" << phoneRequired;
        // The digit rule depends on the chosen country. The same ten-digit length is refused under
        // US and accepted under GB.
        QTest::newRow("ten digits under +1") << "Rafi" << "US" << "2025550123" << false << "" << tooShort;
        QTest::newRow("ten digits under +44") << "Rafi" << "GB" << "7911123456" << false << "" << "";
        QTest::newRow("valid") << "Rafi Khalden" << "PK" << "3001234567" << false << "" << "";
    }
    void registerChecks()
    {
        RegisterMemberDialog *d = openRegister();
        QVERIFY(d);
        QFETCH(QString, name);
        QFETCH(QString, national);
        QTest::keyClicks(d->nameField()->lineEdit(), name);
        QFETCH(QString, country);
        // The country is set directly on the phone field before the digits are typed, without
        // going through its picker.
        d->phoneField()->setCountry(country);
        QTest::keyClicks(d->phoneField()->lineEdit(), national);
        QFETCH(bool, clearAfter);
        if (clearAfter)
            for (int i = 0; i < national.size(); ++i) QTest::keyClick(d->phoneField()->lineEdit(), Qt::Key_Backspace);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QFETCH(QString, nameError);
        QFETCH(QString, phoneError);
        // A row is a valid registration only when neither field is expected to show an error.
        const bool valid = nameError.isEmpty() && phoneError.isEmpty();
        if (valid) {
            // The save finishes asynchronously after the click, so the QTRY_ macros poll. A closed
            // dialog is the sign that the save succeeded.
            QTRY_VERIFY(!f.anyDialog());
            // The name is shown trimmed, so the expected list uses name.trimmed().
            QTRY_COMPARE(f.shownNames(), QStringList{name.trimmed()});
            const MemberModel m = f.model()->members().first();
            // Of the two valid rows, only "ten digits under +44" uses GB. The stored number is the
            // dial code followed by the typed digits, for example "+92" + "3001234567" =
            // "+923001234567".
            const QString dial = QTest::currentDataTag() == QByteArray("ten digits under +44") ? "+44" : "+92";
            QCOMPARE(m.number, std::optional<QString>(dial + national));
            // A newly registered member starts at a zero balance.
            QCOMPARE(m.currentBalance, 0.0);
            return;
        }
        // The error text and the field's own error styling must agree, both when the field is in
        // error and when it is not.
        QCOMPARE(d->nameError(), nameError);
        QCOMPARE(d->phoneError(), phoneError);
        QCOMPARE(d->nameField()->showsError(), !nameError.isEmpty());
        QCOMPARE(d->phoneField()->showsError(), !phoneError.isEmpty());
        QVERIFY(f.dialog<RegisterMemberDialog>());
        // The short wait gives any wrongly started save time to reach the provider before its
        // member list is checked as empty.
        QTest::qWait(20);
        QVERIFY(f.provider->members().isEmpty());
        // Typing clears the error of that field.
        if (!nameError.isEmpty()) {
            // Only the name field's clearing is exercised here.
            QTest::keyClicks(d->nameField()->lineEdit(), "x");
            QVERIFY(d->nameError().isEmpty());
        }
    }

    // A number typed or pasted whole, in any form a Pakistani number is written, is taken as
    // its national significant number (the trunk 0 or the dial code off, then the ten digits
    // fit) and shown as typed; one that cannot be a number of the chosen country is refused
    // with a message, never cut.
    void registerTakesTheNumberAsTyped_data()
    {
        // typed is either pasted whole or typed key by key. shown is the field text expected
        // afterwards, saved is the stored number (empty when refused), and error is the refusal
        // text.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("shown"); // the field's text
        QTest::addColumn<QString>("saved"); // "" = refused
        QTest::addColumn<QString>("error");
        const QString number = "+923001234567";
        const QString notPk = "Not a phone number of Pakistan";
        QTest::newRow("trunk 0") << "03001234567" << false << "03001234567" << number << "";
        QTest::newRow("national") << "3001234567" << false << "3001234567" << number << "";
        QTest::newRow("international") << "+92 300 1234567" << false << "+92 300 1234567" << number << "";
        QTest::newRow("00 prefix") << "0092 300 1234567" << false << "0092 300 1234567" << number << "";
        QTest::newRow("trunk 0, pasted") << "0300-1234567" << true << "0300-1234567" << number << "";
        QTest::newRow("too short") << "030012345" << false << "030012345" << ""
                                   << "Phone number is too short (10 digits required)";
        QTest::newRow("letters") << "300abc4567" << false << "300abc4567" << "" << notPk;
        QTest::newRow("another country's code") << "+44 7911 123456" << false << "+44 7911 123456" << "" << notPk;
        // The eleventh digit of the number itself is not taken, typed or pasted.
        QTest::newRow("a digit too many") << "030012345678" << false << "03001234567" << number << "";
        // Pasted in one piece, the over-long number is refused whole. The field stays empty, and
        // submitting then reports the number as required.
        QTest::newRow("a digit too many, pasted") << "+92 300 12345678" << true << "" << ""
                                                  << "Phone number is required";
    }
    void registerTakesTheNumberAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        QFETCH(QString, error);
        RegisterMemberDialog *d = openRegister();
        QVERIFY(d);
        QTest::keyClicks(d->nameField()->lineEdit(), "Rafi");
        QLineEdit *phone = d->phoneField()->lineEdit();
        // test::paste goes through the line edit's paste path, so the field's paste handling
        // applies instead of per-key filtering.
        if (pasted) test::paste(phone, typed);
        else QTest::keyClicks(phone, typed);
        // shown is checked before submitting and again after a refusal. A refused number is left
        // exactly as entered, never reformatted.
        QCOMPARE(phone->text(), shown);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        if (!saved.isEmpty()) {
            QTRY_VERIFY(!f.anyDialog());
            QTRY_COMPARE(f.shownNames(), QStringList{"Rafi"});
            QCOMPARE(f.model()->members().first().number, std::optional<QString>(saved));
            return;
        }
        QCOMPARE(d->phoneError(), error);
        QVERIFY(d->phoneField()->showsError());
        QCOMPARE(phone->text(), shown);
        QTest::qWait(20);
        QVERIFY(f.dialog<RegisterMemberDialog>());
        QVERIFY(f.provider->members().isEmpty());
    }

    // Nothing stored: the dialog stays open, says so in red and can be sent again.
    void registerThatIsNotStoredStaysOpen()
    {
        // The local store is made to reject inserts into members. Validation passes, but the save
        // itself fails.
        test::refuse("members", "INSERT");
        RegisterMemberDialog *d = openRegister();
        QTest::keyClicks(d->nameField()->lineEdit(), "Rafi");
        QTest::keyClicks(d->phoneField()->lineEdit(), "3001234567");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(f.messageText(), RegisterMemberDialog::kNotStored);
        QVERIFY(f.dialog<RegisterMemberDialog>() == d);
        // Once saving has ended, submit works again. The second click after allow proves the same
        // dialog can resend.
        QVERIFY(!d->isSaving());
        QVERIFY(f.shownNames().isEmpty());
        // Inserts are allowed again so the resend can succeed.
        test::allow("members", "INSERT");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        QTRY_COMPARE(f.shownNames(), QStringList{"Rafi"});
    }

    // Against the stand-in: registered, then edited, both reach the back-end.
    void memberAddedAndEditedReachTheBackEnd()
    {
        RegisterMemberDialog *d = openRegister();
        // The padded name must reach the server trimmed, as "Rafi Khalden".
        QTest::keyClicks(d->nameField()->lineEdit(), "  Rafi Khalden ");
        QTest::keyClicks(d->phoneField()->lineEdit(), "3001234567");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        // Called before each read of server data in this file, after the save that should have
        // been pushed.
        f.records.idle();
        QJsonArray list = f.serverMembers();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject().value("name").toString(), QStringLiteral("Rafi Khalden"));
        QCOMPARE(list[0].toObject().value("number").toString(), QStringLiteral("+923001234567"));

        // A forced reload gives the local member its serverId. The edit below then changes an
        // existing server record, and the lookup by serverId needs that id.
        await(f.provider->loadMembers({.force = true}));
        QTRY_VERIFY(f.model()->members().first().serverId.has_value());
        EditMemberDialog *e = openEdit("Rafi Khalden");
        QCOMPARE(e->nameField()->text(), QStringLiteral("Rafi Khalden"));
        // The edit dialog shows only the national digits. The "+92" is held by the field's
        // country.
        QCOMPARE(e->phoneField()->lineEdit()->text(), QStringLiteral("3001234567"));
        // typeInto replaces the field's text; the balance rows show this, where "40.5" over
        // "100.00" saves 40.5.
        f.typeInto(e->nameField()->lineEdit(), "Rafi K.");
        f.typeInto(e->balanceField()->lineEdit(), "750");
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        f.records.idle();
        const qint64 serverId = *f.model()->members().first().serverId;
        const QVariantMap server = f.serverMember(serverId);
        QCOMPARE(server.value("name").toString(), QStringLiteral("Rafi K."));
        QCOMPARE(server.value("current_balance").toDouble(), 750.0);
        QTRY_COMPARE(f.model()->members().first().name, QStringLiteral("Rafi K."));
    }

    void editBalance_data()
    {
        // stored is the balance before editing and opening is the field text on opening. typed is
        // what is entered ("<keep>" means untouched), and saved is the balance expected
        // afterwards.
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("saved");
        QTest::newRow("opens with two decimals, untouched") << 1500.0 << "1500.00" << "<keep>" << 1500.0;
        // A zero balance opens as an empty field, so the "0.00" placeholder shows instead.
        QTest::newRow("zero opens empty") << 0.0 << "" << "<keep>" << 0.0;
        // An emptied field means no change, not zero. Setting zero needs "0" typed, as the next
        // row does.
        QTest::newRow("emptied: unchanged") << 1500.0 << "1500.00" << "" << 1500.0;
        QTest::newRow("0") << 1500.0 << "1500.00" << "0" << 0.0;
        QTest::newRow("credit") << 1500.0 << "1500.00" << "-200" << -200.0;
        // Text that does not read as a number leaves the balance unchanged rather than blocking
        // the save.
        QTest::newRow("not a number: unchanged") << 1500.0 << "1500.00" << "1.2.3" << 1500.0;
        // The typed value replaces the balance: 100 becomes 40.5, not 140.5.
        QTest::newRow("replaces, not adds") << 100.0 << "100.00" << "40.5" << 40.5;
    }
    void editBalance()
    {
        QFETCH(double, stored);
        f.addLocal("Omar", QStringLiteral("+923001234567"), stored);
        QTRY_COMPARE(f.shownNames(), QStringList{"Omar"});
        EditMemberDialog *e = openEdit("Omar");
        QFETCH(QString, opening);
        QCOMPARE(e->balanceField()->text(), opening);
        QCOMPARE(e->balanceField()->lineEdit()->placeholderText(), QStringLiteral("0.00"));
        QFETCH(QString, typed);
        if (typed != "<keep>") f.typeInto(e->balanceField()->lineEdit(), typed);
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        QFETCH(double, saved);
        QTRY_COMPARE(f.model()->members().first().currentBalance, saved);
        // The local table row must hold the same balance as the model.
        QCOMPARE(row(*f.model()->members().first().id).value("current_balance").toDouble(), saved);
    }

    void balanceFilterKeepsSignDigitsAndPoint()
    {
        f.addLocal("Omar");
        EditMemberDialog *e = openEdit("Omar");
        // Each key passes through the field's filter. Here "a", "x" and "e" are dropped while the
        // sign, the digits and the point are kept, giving "-12.5".
        QTest::keyClicks(e->balanceField()->lineEdit(), "a-1x2.5e");
        QCOMPARE(e->balanceField()->text(), QStringLiteral("-12.5"));
    }

    // A pasted amount is read as the amount it writes, or not entered at all (the field says
    // why): the ledger's cash takes whole rupees, the balance a sign and decimals. What is
    // entered is what RECEIVE CASH takes and what the balance stores.
    void pastedAmounts_data()
    {
        // ledger rows paste into the ledger's cash amount, and the others into the edit dialog's
        // balance. kept is the field text afterwards, empty when the paste is refused; refusal is
        // the text the field shows.
        QTest::addColumn<bool>("ledger"); // else the edit dialog's balance
        QTest::addColumn<double>("balance"); // the member's, before
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept"); // empty: nothing entered
        QTest::addColumn<QString>("refusal");
        const QString ok;
        QTest::newRow("amount, thousands separator") << true << 2000.0 << "1,500" << "1500" << ok;
        QTest::newRow("amount, currency") << true << 2000.0 << "Rs 500" << "500" << ok;
        QTest::newRow("amount, bank message") << true << 2000.0 << "Rs.1,500.00" << "1500" << ok;
        // Zero paisa is still a whole amount, so "500.00" is entered as "500". "1,500.50" on the
        // next row is refused.
        QTest::newRow("amount, zero paisa") << true << 2000.0 << "500.00" << "500" << ok;
        QTest::newRow("amount, paisa") << true << 2000.0 << "1,500.50" << "" << PastedAmount::kWholeRupees;
        QTest::newRow("amount, two numbers") << true << 2000.0 << "500 200" << "" << PastedAmount::kTwoNumbers;
        QTest::newRow("amount, letters left") << true << 2000.0 << "1500 only" << "" << PastedAmount::kNotAnAmount;
        QTest::newRow("amount, minus") << true << 2000.0 << "-500" << "" << PastedAmount::kNegative;
        // The balance keeps decimals, so "1,500.50" becomes "1500.50".
        QTest::newRow("balance, separator and point") << false << 800.0 << "1,500.50" << "1500.50" << ok;
        QTest::newRow("balance, currency and sign") << false << 800.0 << "Rs -250" << "-250" << ok;
        QTest::newRow("balance, currency with a point, empty field") << false << 0.0 << "Rs. 1,500" << "1500" << ok;
        QTest::newRow("balance, currency with a point") << false << 800.0 << "Rs. 1,500" << "1500" << ok;
        QTest::newRow("balance, PKR after") << false << 800.0 << "2,000 PKR" << "2000" << ok;
        QTest::newRow("balance, two numbers") << false << 800.0 << "Rs 1,500 2" << "" << PastedAmount::kTwoNumbers;
        // "1,50" has a comma that does not group three digits, so it is not read as 150.
        QTest::newRow("balance, a comma that groups nothing") << false << 800.0 << "1,50" << "" << PastedAmount::kNotAnAmount;
        // The balance accepts a minus sign but refuses a plus.
        QTest::newRow("balance, plus") << false << 800.0 << "+250" << "" << PastedAmount::kPlus;
    }
    void pastedAmounts()
    {
        QFETCH(bool, ledger);
        QFETCH(double, balance);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(QString, refusal);
        // Ledger rows need a pushed member, because the received cash is checked on the server by
        // serverId. Balance rows use a local member with no number.
        const MemberModel m = ledger ? f.addPushed("Omar", balance) : f.addLocal("Omar", std::nullopt, balance);
        QTRY_COMPARE(f.shownNames(), QStringList{"Omar"});
        if (ledger) {
            f.tapAction("Omar", RowAction::Ledger);
            LedgerDialog *d = f.dialog<LedgerDialog>();
            QVERIFY(d);
            test::paste(d->amountField(), pasted);
            QCOMPARE(d->amountField()->text(), kept);
            // After an accepted paste, the cursor sits at the end of the entered text.
            if (!kept.isEmpty()) QCOMPARE(d->amountField()->cursorPosition(), int(kept.size()));
            // The note is compared only while visible. A hidden note stands for no refusal, the
            // empty ok.
            QCOMPARE(d->pasteNote()->isVisible() ? d->pasteNote()->text() : QString(), refusal);
            // Receive is clicked even after a refusal, to show that nothing gets sent.
            QTest::mouseClick(d->receiveButton(), Qt::LeftButton);
            if (kept.isEmpty()) {
                // Nothing should start, so a fixed wait is followed by checks that nothing is
                // processing and no POST was made.
                QTest::qWait(50);
                QVERIFY(!d->isProcessing());
                QVERIFY(f.records.requestsTo("POST", "/api/paymentmem/").isEmpty());
            } else {
                // A successful receive empties the amount field. The timeout allows up to ten
                // seconds for the round trip.
                QTRY_COMPARE_WITH_TIMEOUT(d->amountField()->text(), QString(), 10000);
                // Received cash lowers the debt, for example 2000 - 1500 = 500.
                QCOMPARE(f.serverMember(*m.serverId).value("current_balance").toDouble(), balance - kept.toDouble());
            }
            return;
        }
        EditMemberDialog *e = openEdit("Omar");
        const QString opening = e->balanceField()->text();
        test::paste(e->balanceField()->lineEdit(), pasted);
        // A refused paste leaves the field's opening text untouched.
        QCOMPARE(e->balanceField()->text(), kept.isEmpty() ? opening : kept);
        if (!kept.isEmpty()) QCOMPARE(e->balanceField()->lineEdit()->cursorPosition(), int(kept.size()));
        QCOMPARE(e->balanceField()->errorText(), refusal);
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        // When the paste was refused, the balance is saved as it was before.
        const double saved = kept.isEmpty() ? balance : kept.toDouble();
        QTRY_COMPARE(f.model()->members().first().currentBalance, saved);
        QCOMPARE(row(*m.id).value("current_balance").toDouble(), saved);
    }

    void editPhone_data()
    {
        // The action is keep, clear, or type:<national>, where the digits after "type:" replace
        // the field's text.
        QTest::addColumn<QString>("stored");  // "" = no number
        QTest::addColumn<QString>("action");  // keep | clear | type:<national>
        QTest::addColumn<QString>("saved");   // "" = no number
        QTest::addColumn<QString>("error");
        QTest::newRow("no number, untouched") << "" << "keep" << "" << "";
        QTest::newRow("number untouched") << "+923001234567" << "keep" << "+923001234567" << "";
        // Emptying the phone field does not remove the number; the stored one is kept.
        QTest::newRow("cleared keeps the stored number") << "+923001234567" << "clear" << "+923001234567" << "";
        QTest::newRow("new number") << "+923001234567" << "type:3217654321" << "+923217654321" << "";
        // A number stored in national form and left untouched is saved exactly as stored, not
        // rewritten with "+92".
        QTest::newRow("national form untouched: kept as stored") << "03001234567" << "keep" << "03001234567" << "";
        // A too-short number is refused, and the stored number stays until the dialog is fixed.
        QTest::newRow("too short typed") << "+923001234567" << "type:321" << "+923001234567"
                                         << "Phone number is too short (10 digits required)";
    }
    void editPhone()
    {
        QFETCH(QString, stored);
        f.addLocal("Omar", stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
        EditMemberDialog *e = openEdit("Omar");
        QFETCH(QString, action);
        QLineEdit *phone = e->phoneField()->lineEdit();
        if (action == "clear") {
            // Focus is given first, as a user's would be, before the digits are deleted one by
            // one.
            phone->setFocus();
            while (!phone->text().isEmpty()) QTest::keyClick(phone, Qt::Key_Backspace);
            // Once emptied, the field's full phone is only the dial code. The save still keeps the
            // stored number.
            QCOMPARE(e->fullPhone(), QStringLiteral("+92"));
        } else if (action.startsWith("type:")) {
            // mid(5) drops the "type:" prefix, leaving the national digits.
            f.typeInto(phone, action.mid(5));
        }
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QFETCH(QString, error);
        QFETCH(QString, saved);
        const std::optional<QString> expected = saved.isEmpty() ? std::nullopt : std::optional<QString>(saved);
        if (!error.isEmpty()) {
            QCOMPARE(e->phoneError(), error);
            QVERIFY(f.dialog<EditMemberDialog>());
            // After a refusal, the model still holds the stored number.
            QCOMPARE(f.model()->members().first().number, expected);
            return;
        }
        QTRY_VERIFY(!f.anyDialog());
        // (The member was added offline: pending before the edit too, so the edit's own store
        // is waited for by what it changes.)
        QTRY_COMPARE(f.model()->members().first().number, expected);
        // isSynced of 0 shows the change is still pending for the server.
        QCOMPARE(f.model()->members().first().isSynced, qint64(0));
    }

    // A stored number is shown read into its country and national significant number, whole;
    // left as shown it is kept exactly as stored, and retyped it is saved as the field writes
    // it ("+", dial code, national number). One that cannot be read is shown as stored with
    // the field's error, and kept.
    void storedNumbersShownWhole_data()
    {
        // country and national are what the field shows on opening. readable says whether the
        // stored text parsed. retyped is the number saved after the last digit is typed again,
        // empty where no retyping is done.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("country");  // shown
        QTest::addColumn<QString>("national"); // shown
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("retyped");  // saved after the last digit is typed again
        QTest::newRow("international") << "+923001234567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("trunk 0, eleven digits") << "03219876543" << "PK" << "3219876543" << true << "+923219876543";
        QTest::newRow("trunk 0") << "03001234567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("no trunk 0") << "3001234567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("dash") << "0300-1234567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("spaces") << "0300 123 4567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("international, spaces") << "+92 300 1234567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("international, trunk 0") << "+92 0300 1234567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("00 prefix") << "0092 300 1234567" << "PK" << "3001234567" << true << "+923001234567";
        QTest::newRow("United Kingdom") << "+447400123456" << "GB" << "7400123456" << true << "+447400123456";
        // (Retyped, +1 and ten digits are eleven: the dialogs refuse them as too short.)
        QTest::newRow("Canada") << "+1 416 555 0123" << "CA" << "4165550123" << true << "";
        QTest::newRow("bare dial code: no number") << "+92" << "PK" << "" << true << "";
        QTest::newRow("too few digits") << "12345" << "PK" << "12345" << false << "";
        // Digits beyond a valid length are shown as stored rather than cut to fit.
        QTest::newRow("too many digits, not cut") << "+9230012345678901" << "PK" << "+9230012345678901" << false << "";
        QTest::newRow("extension") << "0300 1234567 ext 9" << "PK" << "0300 1234567 ext 9" << false << "";
        QTest::newRow("letters") << "call the shop" << "PK" << "call the shop" << false << "";
    }
    void storedNumbersShownWhole()
    {
        QFETCH(QString, stored);
        QFETCH(QString, country);
        QFETCH(QString, national);
        QFETCH(bool, readable);
        f.addLocal("Omar", stored);
        EditMemberDialog *e = openEdit("Omar");
        AppPhoneField *field = e->phoneField();
        // The stored text is read into a country and national digits, for example "0300-1234567"
        // gives PK and "3001234567".
        QCOMPARE(field->country().isoCode, country);
        QCOMPARE(field->lineEdit()->text(), national);
        QCOMPARE(e->phoneError(), readable ? QString() : EditMemberDialog::kUnreadablePhone);
        QCOMPARE(field->showsError(), !readable);
        // Until the field is edited, fullPhone returns the stored text unchanged, even for a
        // readable form such as "0300 123 4567".
        QCOMPARE(e->fullPhone(), stored); // nothing reported yet

        // Left as shown: saved with the name, the number as stored.
        f.typeInto(e->nameField()->lineEdit(), "Omar F.");
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        QTRY_COMPARE(f.model()->members().first().name, QStringLiteral("Omar F."));
        // Only the name was changed, so the number comes back byte for byte as stored.
        QCOMPARE(f.model()->members().first().number, std::optional<QString>(stored));

        e = openEdit("Omar F.");
        QLineEdit *edit = e->phoneField()->lineEdit();
        QFETCH(QString, retyped);
        // Rows with no retyped value stop here after their error check.
        if (retyped.isEmpty()) {
            // Changing the number clears the field's error.
            if (!readable) {
                edit->setFocus();
                // A single Backspace on an unreadable number is enough to clear its error.
                QTest::keyClick(edit, Qt::Key_Backspace);
                QVERIFY(e->phoneError().isEmpty());
                QVERIFY(!e->phoneField()->showsError());
            }
            return;
        }
        edit->setFocus();
        // end(false) moves the cursor to the end without selecting. The Backspace then removes
        // only the last digit, and typing it again restores the same national text.
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, national.right(1));
        // The retyped digit alone switches the number to the field's own form: "+", dial code,
        // national digits.
        QCOMPARE(e->fullPhone(), retyped);
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        QTRY_COMPARE(f.model()->members().first().number, std::optional<QString>(retyped));
    }

    void emptyNameIsRefused()
    {
        f.addLocal("Omar");
        EditMemberDialog *e = openEdit("Omar");
        // A name of spaces only is refused like an empty one.
        f.typeInto(e->nameField()->lineEdit(), "  ");
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QCOMPARE(e->nameError(), QStringLiteral("Full name is required"));
        QVERIFY(f.dialog<EditMemberDialog>());
        // The refused edit leaves the stored name as it was.
        QCOMPARE(f.model()->members().first().name, QStringLiteral("Omar"));
    }

    // A khata debt stored at the counter while the dialog is open stays when only the name is
    // changed, here and on the back-end.
    void debtWhileEditingStays()
    {
        // The member is pushed with a balance of 1000, so the dialog opens showing "1000.00".
        const MemberModel m = f.addPushed("Omar", 1000);
        EditMemberDialog *e = openEdit("Omar");
        QCOMPARE(e->balanceField()->text(), QStringLiteral("1000.00"));
        // A debt of 250 lands while the dialog is open. Since only the name is edited, the
        // untouched balance field is not written back as 1000, and 1000 + 250 = 1250 holds locally
        // and on the server.
        QVERIFY(await(f.provider->addKhataDebt(*f.provider->getById(*m.id), 250)));
        f.typeInto(e->nameField()->lineEdit(), "Omar Farooq");
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        f.records.idle();
        QTRY_COMPARE(f.provider->getById(*m.id)->currentBalance, 1250.0);
        QCOMPARE(f.provider->getById(*m.id)->name, QStringLiteral("Omar Farooq"));
        QCOMPARE(row(*m.id).value("current_balance").toDouble(), 1250.0);
        QCOMPARE(f.serverMember(*m.serverId).value("current_balance").toDouble(), 1250.0);
    }

    // A typed balance still replaces the balance, also after a debt landed meanwhile.
    void typedBalanceWinsOverADebt()
    {
        const MemberModel m = f.addLocal("Omar", std::nullopt, 1000);
        EditMemberDialog *e = openEdit("Omar");
        QVERIFY(await(f.provider->addKhataDebt(*f.provider->getById(*m.id), 250)));
        // A typed balance replaces the balance even over a later debt: 1000 + 250 becomes 300, not
        // 550.
        f.typeInto(e->balanceField()->lineEdit(), "300");
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        QTRY_COMPARE(f.provider->getById(*m.id)->currentBalance, 300.0);
    }

    void editThatIsNotStoredStaysOpen()
    {
        f.addLocal("Omar");
        EditMemberDialog *e = openEdit("Omar");
        // Updates are refused only after the dialog has opened, so loading works and only the save
        // fails.
        test::refuse("members", "UPDATE");
        f.typeInto(e->nameField()->lineEdit(), "Omar F");
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(f.messageText(), EditMemberDialog::kNotStored);
        QVERIFY(f.dialog<EditMemberDialog>() == e);
        QVERIFY(!e->isSaving());
        QCOMPARE(f.model()->members().first().name, QStringLiteral("Omar"));
        // Updates are allowed again before the test returns.
        test::allow("members", "UPDATE");
    }

    // The cross closes at once; a save already under way still completes.
    void closedWhileSavingStillSaves()
    {
        f.addLocal("Omar");
        EditMemberDialog *e = openEdit("Omar");
        QPointer<EditMemberDialog> alive(e);
        f.typeInto(e->nameField()->lineEdit(), "Omar F");
        QTest::mouseClick(e->submitButton(), Qt::LeftButton);
        // Cancel is clicked right after submit, before the asynchronous save ends. The dialog
        // closes, yet the new name is still stored.
        QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.anyDialog());
        QTRY_COMPARE(f.model()->members().first().name, QStringLiteral("Omar F"));
    }
};

DK_REGISTER_TEST(MemberDialogsTest)
#include "tst_member_dialogs.moc"
