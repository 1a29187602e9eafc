/*
 * Tests for the table-management screen, in three groups. TableFormTest drives AddTableDialog
 * alone, passing a coroutine callback that records what the form hands on, and checks which inputs
 * it accepts and how it closes. TableControlTabTest drives TableControlTab through
 * TablesTabsFixture, which starts the tabs in init and stops them in cleanup. It seeds tables and
 * games, clicks rows, tiles and dialogs, then reads the holder's tables, local rows and the
 * server's lists. LongNamesInTheListsTest checks that one long name stays inside its row in the
 * tables and pricing lists at desktop and narrow sizes.
 */
#include "shared/widgets/buttons/tile_button.h"
#include "support/fit_checks.h"
#include "support/test_registry.h"
#include "tables_tabs_fixture.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_desktop_table.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_mobile_list.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"

#include "screens/dashboard/tabs/table_control_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/migrate_delete_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/shimmer_body.h"
#include "screens/dashboard/tabs/table_control_tab/table_control_header.h"
#include "screens/dashboard/tabs/table_control_tab/table_control_tab.h"
#include "screens/dashboard/tabs/table_control_tab/tables_mobile_list.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/sync_button.h"

#include <QLineEdit>
#include <QtTest>

using namespace dk;
using namespace dk::test;
using namespace dk::table_control;

namespace {
// What the form's submit callback last received; init resets it so that nothing carries over
// between test functions.
struct Submitted
{
    QString name;
    // -1 marks "never called", since every accepted duration in these tests lies between 5 and 45.
    qint64 minutes = -1;
    std::optional<TableModel> existing;
    // Counts callback runs; the tests expect exactly 0 when the form refuses and exactly 1 when it
    // accepts.
    int calls = 0;
};
} // namespace

// The table form on its own: what it accepts, what it refuses and what it hands on.
class TableFormTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;
    // Written by the lambda built in open(), which is why that lambda captures this.
    Submitted got;

    // Shows the form as a modal on win and returns it through the top ModalHost route, or nullptr
    // when no route is open or its content is not an AddTableDialog. Passing a table opens the
    // form in edit mode; nullopt opens it for a new table.
    AddTableDialog *open(std::optional<TableModel> table = std::nullopt)
    {
        // The coroutine records its arguments and finishes at once. The dialog's own closing
        // therefore happens after a callback that has already completed, which checks() relies on.
        AddTableDialog::OnSubmit submit = [this](QString name, qint64 minutes,
                                                 std::optional<TableModel> existing) -> QCoro::Task<> {
            got.name = name;
            got.minutes = minutes;
            got.existing = existing;
            ++got.calls;
            co_return;
        };
        AddTableDialog::show(win.get(), submit, table);
        ModalRoute *route = ModalHost::top(win.get());
        return route ? qobject_cast<AddTableDialog *>(route->content()) : nullptr;
    }

private slots:
    // Each test gets a fresh, shown 900×700 window and an empty record.
    void init()
    {
        got = {};
        win = makeWindow(900, 700);
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    // An empty error column means the field must show no error. A storedMinutes of -1 means the
    // save must be refused, so the callback never runs and the form stays open.
    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("minutesError");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedMinutes");
        // A null QString, the value error() is compared against when a field has no error.
        const QString none;
        // The name is trimmed before it is handed on: "  Table 7  " arrives as "Table 7".
        QTest::newRow("blanks around the name") << "  Table 7  " << "30" << none << none << "Table 7" << 30;
        QTest::newRow("ten letters") << "ABCDEFGHIJ" << "30" << none << none << "ABCDEFGHIJ" << 30;
        // Ten characters is the limit, so eleven gives kNameTooLong.
        QTest::newRow("eleven letters") << "ABCDEFGHIJK" << "30" << AddTableDialog::kNameTooLong << none << none << -1;
        // Length is counted in UTF-16 units: "Table " is 6 units and each emoji is a surrogate
        // pair of 2, so 6 + 4 = 10 is accepted.
        QTest::newRow("ten UTF-16 units") << QString::fromUtf8("Table 🎱🎱") << "30" << none << none
                                          << QString::fromUtf8("Table 🎱🎱") << 30;
        // "Tables " is 7 units, and 7 + 4 = 11, so this is one unit over the limit.
        QTest::newRow("eleven UTF-16 units") << QString::fromUtf8("Tables 🎱🎱") << "30" << AddTableDialog::kNameTooLong
                                             << none << none << -1;
        // Blanks trim to an empty name, which is reported as required rather than too long.
        QTest::newRow("blanks only") << "   " << "30" << AddTableDialog::kNameRequired << none << none << -1;
        // 5 and 45 are the inclusive ends of the accepted range; 4, 0 and 46 fall outside it.
        QTest::newRow("5 minutes") << "T1" << "5" << none << none << "T1" << 5;
        QTest::newRow("45 minutes") << "T1" << "45" << none << none << "T1" << 45;
        QTest::newRow("4 minutes") << "T1" << "4" << none << AddTableDialog::kMinutesTooFew << none << -1;
        QTest::newRow("0 minutes") << "T1" << "0" << none << AddTableDialog::kMinutesTooFew << none << -1;
        QTest::newRow("46 minutes") << "T1" << "46" << none << AddTableDialog::kMinutesTooMany << none << -1;
        // "007" is read as the number 7, not refused.
        QTest::newRow("leading zeros") << "T1" << "007" << none << none << "T1" << 7;
        // An empty duration counts as too few minutes; there is no separate "required" error for
        // it.
        QTest::newRow("emptied duration") << "T1" << "" << none << AddTableDialog::kMinutesTooFew << none << -1;
        // Both fields are checked on the same save, and each shows its own error.
        QTest::newRow("both refused") << "" << "50" << AddTableDialog::kNameRequired << AddTableDialog::kMinutesTooMany
                                      << none << -1;
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, minutes);
        QFETCH(QString, nameError);
        QFETCH(QString, minutesError);
        QFETCH(QString, storedName);
        QFETCH(int, storedMinutes);
        // A QPointer, because an accepted save deletes the dialog and the checks below must not
        // touch a dangling pointer.
        QPointer<AddTableDialog> d = open();
        QVERIFY(d);
        d->nameField()->lineEdit()->setText(name);
        d->minutesField()->lineEdit()->setText(minutes);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // Once the dialog is gone, a null string is compared, so every accepted row must also
        // expect no errors.
        QCOMPARE(d ? d->nameField()->error() : QString(), nameError);
        QCOMPARE(d ? d->minutesField()->error() : QString(), minutesError);
        if (storedMinutes < 0) {
            QCOMPARE(got.calls, 0);
            QVERIFY(d); // stays open
        } else {
            QCOMPARE(got.calls, 1);
            QCOMPARE(got.name, storedName);
            QCOMPARE(got.minutes, qint64(storedMinutes));
            // A new-table form passes no existing table.
            QVERIFY(!got.existing);
            // Polls, because the dialog closes only after the callback has returned.
            QTRY_VERIFY(d.isNull()); // closes after the callback
        }
    }

    // The duration field drops non-digits both when keys are typed and when text is set in one go.
    // digitsOnly is the static filter behind it.
    void durationKeepsDigitsOnly()
    {
        AddTableDialog *d = open();
        QLineEdit *e = d->minutesField()->lineEdit();
        e->clear();
        // Of "1a-.2", only the digits 1 and 2 survive, giving "12".
        QTest::keyClicks(e, "1a-.2");
        QCOMPARE(e->text(), QString("12"));
        e->setText("3x4"); // a paste
        QCOMPARE(e->text(), QString("34"));
        // A non-ASCII digit is dropped too, so only ASCII 0–9 are kept.
        QCOMPARE(AddTableDialog::digitsOnly(QString::fromUtf8("٣4")), QString("4"));
    }

    // Saving with an empty name and "2" minutes sets both errors. Typing into the name then clears
    // the name error but leaves the minutes error.
    void typingClearsOnlyItsOwnError()
    {
        AddTableDialog *d = open();
        d->minutesField()->lineEdit()->setText("2");
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QVERIFY(d->nameField()->hasError());
        QVERIFY(d->minutesField()->hasError());
        QTest::keyClicks(d->nameField()->lineEdit(), "T");
        QVERIFY(!d->nameField()->hasError());
        QVERIFY(d->minutesField()->hasError());
    }

    // In edit mode the title and button text change and the fields are filled from the table. The
    // table here has no default minutes, yet the field shows 30, and the save hands back that 30
    // together with the same table id.
    void editOpensWithTheTable()
    {
        TableModel t;
        t.id = 4;
        t.tableName = "Table 4";
        AddTableDialog *d = open(t);
        QCOMPARE(d->title(), QString("Edit Table"));
        QCOMPARE(d->saveButton()->label(), QString("Update Table"));
        QCOMPARE(d->nameField()->lineEdit()->text(), QString("Table 4"));
        QCOMPARE(d->minutesField()->lineEdit()->text(), QString("30")); // no default minutes
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(got.calls, 1);
        QCOMPARE(got.minutes, qint64(30));
        QVERIFY(got.existing && got.existing->id == t.id);
    }

    // Cancel, the close button and a tap on the barrier each close the form without calling the
    // callback. The form starts in create mode with its own title and button text.
    void cancelCloseAndBarrierStoreNothing()
    {
        AddTableDialog *d = open();
        QCOMPARE(d->title(), QString("Setup New Table"));
        QCOMPARE(d->saveButton()->label(), QString("Create Table"));
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::hasOpenModal(win.get()));
        d = open();
        QTest::mouseClick(d->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::hasOpenModal(win.get()));
        open();
        ModalHost::top(win.get())->barrierTapped();
        QTRY_VERIFY(!ModalHost::hasOpenModal(win.get()));
        QCOMPARE(got.calls, 0);
    }
};

// The tab against the stand-in.
class TableControlTabTest : public QObject
{
    Q_OBJECT
    TablesTabsFixture f;

    // Linear search by tableName; it returns the first match, or nullptr when no row has that
    // name.
    TableDesktopRow *rowOf(TableControlTab *tab, const QString &name)
    {
        for (TableDesktopRow *r : tab->desktopRows())
            if (r->table().tableName == name) return r;
        return nullptr;
    }

    // Types into the open table form and saves.
    void fillForm(const QString &name, const QString &minutes)
    {
        // Requires the table form to be open. After saving, it waits for the modal to close and
        // for the fixture to settle before returning.
        AddTableDialog *d = f.dialog<AddTableDialog>();
        QVERIFY(d);
        d->nameField()->lineEdit()->setText(name);
        d->minutesField()->lineEdit()->setText(minutes);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        QVERIFY(f.settle());
    }

    QStringList serverTableNames()
    {
        // idle() first, so that background work has reached the server before its list is read.
        f.idle();
        QStringList names;
        for (const QJsonValue &v : f.serverList("/api/tables"))
            names << v.toObject().value("table_name").toString();
        return names;
    }

private slots:
    // Each test starts from the fixture's freshly started tabs and ends by stopping them.
    void init() { f.startTabs(); }
    void cleanup() { f.stopTabs(); }

    // With no tables, the header reads SYNCED and the body shows the empty message and "Showing 1
    // to 0 of 0 entries".
    void emptyClub()
    {
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        QVERIFY(tab->tableHeader()->syncButton());
        QCOMPARE(tab->tableHeader()->syncButton()->text(), QString("SYNCED"));
        const QStringList texts = f.labelTexts(tab->body());
        QVERIFY(texts.contains("Table Inventory"));
        QVERIFY(texts.contains("No tables added yet"));
        QVERIFY(texts.contains("Showing 1 to 0 of 0 entries"));
        QVERIFY(texts.contains("IDENTITY / NAME"));
    }

    void rowsShowDurationsAndSync()
    {
        // Table 2 has no default minutes and is shown as "- mins"; Table 1's 25 is shown as "25
        // mins".
        f.addTable("Table 1", 25);
        f.addTable("Table 2", std::nullopt);
        TableModel third = f.addTable("Table 3");
        f.idle();
        await(f.tables().loadTables());
        // One pending change (offline: it stays pending).
        f.setOnline(false);
        // Saving Table 3 unchanged while offline still counts as an edit. The result is 2 "Synced"
        // rows, 1 "Pending" row and "SYNC (1)" in the header.
        await(f.tables().editTable(third.copyWith({.tableName = QString("Table 3")})));
        f.idle();
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        const QStringList texts = f.labelTexts(tab->body());
        QVERIFY(texts.contains("25 mins"));
        QVERIFY(texts.contains("- mins"));
        QVERIFY(texts.contains("Showing 1 to 3 of 3 entries"));
        QCOMPARE(texts.count("Synced"), 2);
        QCOMPARE(texts.count("Pending"), 1);
        QCOMPARE(tab->tableHeader()->syncButton()->text(), QString("SYNC (1)"));
    }

    void addEditDeleteThroughTheWidgets()
    {
        f.addTable("Table 1");
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        // Add.
        f.click(tab->tableHeader()->addButton());
        // Surrounding blanks are trimmed before storing, and 20 is stored as defaultMinutes.
        fillForm("  Table 2 ", "20");
        QCOMPARE(f.tables().tables().size(), 2);
        QCOMPARE(f.tables().tables().last().tableName, QString("Table 2"));
        QCOMPARE(f.tables().tables().last().defaultMinutes, std::optional<qint64>(20));
        QVERIFY(serverTableNames().contains("Table 2"));
        // Edit.
        TableDesktopRow *row = rowOf(tab, "Table 2");
        QVERIFY(row);
        f.click(row->editTile());
        fillForm("Table 9", "40");
        await(f.tables().loadTables());
        QVERIFY(serverTableNames().contains("Table 9"));
        QVERIFY(!serverTableNames().contains("Table 2"));
        // Delete, moving its games to Table 1.
        QVERIFY(f.settle());
        const TableModel nine = *f.tables().getById(*f.tables().tables().last().id);
        const TableModel one = f.tables().tables().first();
        const GameModel paid = f.storeGame(*nine.id, false, "paid");
        const GameModel unpaid = f.storeGame(*nine.id);
        f.storeGame(*one.id);
        row = rowOf(tab, "Table 9");
        f.click(row->deleteTile());
        auto *migrate = f.dialog<MigrateDeleteDialog>();
        QVERIFY(migrate);
        // Table 1 is the only other table, so there is a single chip. Confirm stays disabled until
        // a chip is chosen.
        QCOMPARE(migrate->chips().size(), 1);
        QVERIFY(!migrate->confirmButton()->isEnabled());
        f.click(migrate->chips().first());
        QVERIFY(migrate->confirmButton()->isEnabled());
        f.click(migrate->confirmButton());
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        QTRY_COMPARE(f.tables().tables().size(), 1);
        // Every local game now points at Table 1. The two moved games are marked unsynced so that
        // they get pushed.
        for (const QVariantMap &g : f.gameRows()) {
            QCOMPARE(g.value("table_id").toLongLong(), *one.id);
            if (g.value("id").toLongLong() == *paid.id || g.value("id").toLongLong() == *unpaid.id)
                QCOMPARE(g.value("is_synced").toLongLong(), 0LL); // waiting to be pushed
        }
        QTRY_VERIFY(!serverTableNames().contains("Table 9"));
        // The games' push puts them on the target at the back-end.
        await(GameRepository::instance().syncPending());
        const QJsonArray serverGames = f.serverList("/api/all");
        QCOMPARE(serverGames.size(), 3);
        for (const QJsonValue &g : serverGames)
            QCOMPARE(g.toObject().value("table_id").toVariant().toLongLong(), *one.id);
    }

    // An empty "edited" column means a new table is created. The other rows show that names are
    // compared without regard to case or to blanks around the stored name (" Table 2 "), and that
    // a table may keep its own name in other capitals.
    void duplicateNames_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("submitted");
        QTest::addColumn<bool>("refused");
        QTest::newRow("new, other case and blank") << "" << "table 1" << true;
        QTest::newRow("new, unused") << "" << "Table 3" << false;
        QTest::newRow("edit to its own name in capitals") << "Table 1" << "TABLE 1" << false;
        QTest::newRow("edit to another table's name") << "Table 1" << "Table 2" << true;
    }
    void duplicateNames()
    {
        QFETCH(QString, edited);
        QFETCH(QString, submitted);
        QFETCH(bool, refused);
        const TableModel one = f.addTable("Table 1");
        f.addTable(" Table 2 ");
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        std::optional<TableModel> existing;
        if (!edited.isEmpty()) existing = one;
        // Calls the tab's save path directly, without the form.
        await(tab->addOrUpdateTable(submitted, 30, existing));
        if (refused) {
            // The refusal message is the submitted name in quotes followed by "already exists",
            // and nothing is stored or renamed.
            QCOMPARE(f.messageText(), "'" + submitted + " already exists'");
            QCOMPARE(f.tables().tables().size(), 2);
            QCOMPARE(f.tables().tables().first().tableName, QString("Table 1"));
        } else {
            QVERIFY(f.messageText().isEmpty());
            // An edit keeps two tables and renames the first; a new name adds a third at the end.
            QVERIFY(f.tables().tables().size() == (existing ? 2 : 3));
            const QString stored = existing ? f.tables().tables().first().tableName : f.tables().tables().last().tableName;
            QCOMPARE(stored, submitted);
        }
    }

    void saveFailureIsReported()
    {
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        // INSERTs into tables are refused before the form saves.
        refuse("tables", "INSERT");
        f.click(tab->tableHeader()->addButton());
        fillForm("Table 1", "30");
        // The refusal is lifted before the comparisons, because a failing QCOMPARE returns from
        // the function and would otherwise leave inserts refused.
        allow("tables", "INSERT");
        QCOMPARE(f.messageText(), TableControlTab::kSaveFailed);
        QVERIFY(f.tables().tables().isEmpty());
    }

    // A club's only table cannot be deleted. Its delete tile opens OnlyTableNotice instead of the
    // migrate dialog, and either "Got it" or a barrier tap closes it.
    void onlyTableCannotGo()
    {
        f.addTable("Table 1");
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        f.click(tab->desktopRows().first()->deleteTile());
        auto *notice = f.dialog<OnlyTableNotice>();
        QVERIFY(notice);
        QVERIFY(f.labelTexts(notice).contains(OnlyTableNotice::kMessage));
        f.click(notice->gotItButton());
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        f.click(tab->desktopRows().first()->deleteTile());
        ModalHost::top(f.window.get())->barrierTapped(); // a tap outside closes the notice too
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        QCOMPARE(f.tables().tables().size(), 1);
    }

    // The chips list every other table in order, skipping the one being deleted. A barrier tap
    // does not close this dialog, and picking Table 3 and then Table 1 sends the game to Table 1.
    void candidatesInOrderAndTheLastChoiceWins()
    {
        const TableModel one = f.addTable("Table 1");
        const TableModel two = f.addTable("Table 2");
        f.addTable("Table 3");
        const GameModel g = f.storeGame(*two.id);
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        f.click(rowOf(tab, "Table 2")->deleteTile());
        auto *d = f.dialog<MigrateDeleteDialog>();
        QCOMPARE(d->chips().size(), 2);
        QCOMPARE(d->chips().at(0)->accessibleName(), QString("Table 1"));
        QCOMPARE(d->chips().at(1)->accessibleName(), QString("Table 3"));
        QVERIFY(f.labelTexts(d).contains("Deleting \"Table 2\""));
        // Taps outside do nothing.
        ModalHost::top(f.window.get())->barrierTapped();
        QVERIFY(ModalHost::hasOpenModal(f.window.get()));
        f.click(d->chips().at(1));
        f.click(d->chips().at(0));
        f.click(d->confirmButton());
        QTRY_COMPARE(f.tables().tables().size(), 2);
        QCOMPARE(localRow("games", *g.id).value("table_id").toLongLong(), *one.id);
    }

    void cancelMovesNothing()
    {
        f.addTable("Table 1");
        const TableModel two = f.addTable("Table 2");
        const GameModel g = f.storeGame(*two.id);
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        f.click(rowOf(tab, "Table 2")->deleteTile());
        f.click(f.dialog<MigrateDeleteDialog>()->cancelButton());
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        // Gives any late asynchronous work a chance to run before the test checks that nothing
        // moved.
        QTest::qWait(50);
        QCOMPARE(f.tables().tables().size(), 2);
        QCOMPARE(localRow("games", *g.id).value("table_id").toLongLong(), *two.id);
    }

    // What changed while the dialog was open, and what fails, leaves the games where they were.
    void deletionFaults_data()
    {
        // Each fault is applied after a chip is chosen and before confirming, so the dialog's view
        // is out of date. Only "removal refused" moves the games, and in no row does the table go.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("gamesMove");
        QTest::addColumn<bool>("tableGoes");
        QTest::newRow("target removed meanwhile") << "target gone" << "Table 1 no longer exists" << false << false;
        QTest::newRow("a game started meanwhile") << "game started" << "Cannot delete Table 2 while game is active" << false
                                                  << false;
        QTest::newRow("the move fails") << "move fails" << "Games of Table 2 could not be moved; nothing was deleted"
                                        << false << false;
        QTest::newRow("the removal is refused") << "removal refused" << "Could not delete Table 2" << true << false;
    }
    void deletionFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, gamesMove);
        QFETCH(bool, tableGoes);
        const TableModel one = f.addTable("Table 1");
        const TableModel two = f.addTable("Table 2");
        const GameModel g = f.storeGame(*two.id);
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        f.click(rowOf(tab, "Table 2")->deleteTile());
        auto *d = f.dialog<MigrateDeleteDialog>();
        f.click(d->chips().first());
        if (fault == "target gone") {
            // Removes the chosen target behind the dialog's back.
            QVERIFY(await(f.tables().removeTable(one)));
        } else if (fault == "game started") {
            // Stored directly in the database, so the tab must check again for running games at
            // confirm time.
            f.storeGame(*two.id, true); // on the monitoring screen of another window; this holder has not seen it
        } else if (fault == "move fails") {
            refuse("games", "UPDATE");
        } else {
            refuse("tables", "UPDATE");
        }
        // Clears old messages so that QTRY_COMPARE waits for the one this confirmation produces.
        f.clearMessages();
        f.click(d->confirmButton());
        QTRY_COMPARE(f.messageText(), message);
        // Lifts the refusals before comparing, so that a failure cannot leave them in place.
        if (fault == "move fails") allow("games", "UPDATE");
        if (fault == "removal refused") allow("tables", "UPDATE");
        QCOMPARE(localRow("games", *g.id).value("table_id").toLongLong(), gamesMove ? *one.id : *two.id);
        bool present = false;
        for (const TableModel &t : f.tables().tables()) present |= t.id == two.id;
        QCOMPARE(present, !tableGoes);
    }

    // A running game marks its row as active and gives the edit tile a fixed icon colour. Edit and
    // delete then show messages instead of opening a modal; once the game ends, editing opens the
    // form again.
    void runningGameGreysTheDesktopRow()
    {
        f.addTable("Table 1");
        const TableModel two = f.addTable("Table 2");
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        std::optional<GameModel> running = await(f.games().createGame(newGame(*two.id)));
        QVERIFY(running);
        QTRY_VERIFY(rowOf(tab, "Table 2")->isActive());
        TableDesktopRow *row = rowOf(tab, "Table 2");
        QVERIFY(!rowOf(tab, "Table 1")->isActive());
        QCOMPARE(static_cast<TileButton *>(row->editTile())->iconColour(), QColor(0xFF94A3B8));
        f.click(row->editTile());
        QCOMPARE(f.messageText(), QString("Table 2 currently has an active game"));
        QVERIFY(!ModalHost::hasOpenModal(f.window.get()));
        f.clearMessages();
        f.click(row->deleteTile());
        QCOMPARE(f.messageText(), QString("Cannot delete Table 2 while game is active"));
        QVERIFY(!ModalHost::hasOpenModal(f.window.get()));
        // The game ends: the buttons act again.
        QVERIFY(await(f.games().endGame("2025-03-07 10:00:00", *running->id, "[]", "[]", 100)));
        QTRY_VERIFY(!rowOf(tab, "Table 2")->isActive());
        f.click(rowOf(tab, "Table 2")->editTile());
        QVERIFY(f.dialog<AddTableDialog>());
    }

    void narrowLayout()
    {
        // Offline, so that the tables stay pending: online, their background creations race
        // the tab's first load, and the badge read "✓ Synced" whenever they won.
        f.setOnline(false);
        f.addTable("Table 1");
        const TableModel two = f.addTable("Table 2", 25);
        QVERIFY(await(f.games().createGame(newGame(*two.id))));
        // At 800×600 the tab uses the narrow layout: a card list with no sync button and no
        // "Showing" line.
        auto *tab = f.showTab<TableControlTab>(800, 600);
        QVERIFY(tab);
        QVERIFY(!tab->isDesktopLayout());
        QVERIFY(!tab->tableHeader()->syncButton()); // no way to sync here
        auto *list = qobject_cast<TablesMobileList *>(tab->body());
        QVERIFY(list);
        QCOMPARE(list->cards().size(), 2);
        TableMobileCard *card = list->cards().at(1);
        // Badges appear in this order: minutes, ACTIVE, then the sync state.
        QCOMPARE(card->badgeTexts(), QStringList({"25 mins", "ACTIVE", "⏳ Pending"}));
        QVERIFY(list->cards().at(0)->badgeTexts().contains("ACTIVE"));
        QVERIFY(!f.labelTexts(list).join(' ').contains("Showing"));
        f.click(card->deleteButton());
        QCOMPARE(f.messageText(), QString("Cannot delete Table 2 while game is active"));
        QVERIFY(!ModalHost::hasOpenModal(f.window.get()));
        // On a card, an active game blocks delete but not edit.
        f.click(card->editButton()); // edit still opens the form
        QVERIFY(f.dialog<AddTableDialog>());
        // Widening switches to the desktop layout.
        ModalHost::top(f.window.get())->close();
        // Widening to 1400×900 switches the tab back to the desktop rows, sync button included.
        f.window->resize(1400, 900);
        QTRY_VERIFY(tab->isDesktopLayout());
        QVERIFY(tab->tableHeader()->syncButton());
    }

    void syncButtonSyncsAndReloads()
    {
        // Two tables added offline give "SYNC (2)". Going online and pressing the button pushes
        // both tables, after which the header reads SYNCED.
        f.setOnline(false);
        f.addTable("Table 1");
        f.addTable("Table 2");
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        QCOMPARE(tab->tableHeader()->syncButton()->text(), QString("SYNC (2)"));
        f.setOnline(true);
        f.click(tab->tableHeader()->syncButton());
        QTRY_COMPARE(tab->tableHeader()->syncButton()->text(), QString("SYNCED"));
        QCOMPARE(serverTableNames().size(), 2);
    }

    void skeletonWhileLoadingAndTimer()
    {
        auto *tab = f.showTab<TableControlTab>();
        QVERIFY(tab);
        // The tab reloads every 30000 ms while it is shown.
        QCOMPARE(tab->refreshTimer().interval(), 30000);
        QVERIFY(tab->refreshTimer().isActive());
        // While the holder reports loading, the body is swapped for a ShimmerBody, and it is
        // swapped back when loading ends.
        f.tables().setLoading(true);
        QTRY_VERIFY(qobject_cast<ShimmerBody *>(tab->body()));
        f.tables().setLoading(false);
        QTRY_VERIFY(!qobject_cast<ShimmerBody *>(tab->body()));
        // A pull reloads through the holder.
        QVERIFY(tab->pull()->refresh());
        QTRY_VERIFY(!tab->pull()->isRefreshing());
    }
};

// One long name among the tables (names from the back-end are not capped) or the pricing
// rules gives way in its own row: every row's amounts, badges and buttons stay whole inside
// the row and the window, desktop and narrow.
class LongNamesInTheListsTest : public QObject
{
    Q_OBJECT
    TablesTabsFixture f;

    // Each row: its labels and buttons inside it and inside the window.
    void checkRows(const QList<QWidget *> &rows, const QString &name)
    {
        // At least two rows, so that ordinary rows are checked alongside the long one.
        QVERIFY(rows.size() >= 2);
        for (QWidget *row : rows) {
            // Each row is checked against its own bounds and against the window, and every misfit
            // is listed in the failure message.
            QStringList problems = misfits(row, row) + misfits(row, f.window.get());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        }
        bool found = false;
        for (QWidget *row : rows)
            for (const ElidedLabel *l : row->findChildren<ElidedLabel *>()) found = found || l->fullText() == name;
        QVERIFY(found);
    }

    // Collects every descendant of type Row within the tab, upcast to QWidget for checkRows.
    template <typename Row>
    static QList<QWidget *> rowsOf(QWidget *tab)
    {
        QList<QWidget *> out;
        for (Row *r : tab->findChildren<Row *>()) out << r;
        return out;
    }

private slots:
    void init() { f.startTabs(); }
    void cleanup() { f.stopTabs(); }

    // One row per window size: 1400×900 gives the desktop layout and 800×600 the narrow one.
    void namesGiveWay_data() { addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    void namesGiveWay()
    {
        const auto [name, window] = fetchLongNameRow();
        // Eight short tables plus the long one make the 9 rows checked below.
        for (int i = 1; i <= 8; ++i) f.addTable(QStringLiteral("Table %1").arg(i), 30);
        f.addTable(name, 45);
        f.addRule(QStringLiteral("Century"), 250);
        // The long rule also carries a large amount and a per_minute type, so its row has wide
        // content besides the name.
        f.addRule(name, 99999, QStringLiteral("per_minute"));
        f.idle();
        // Widths of 1200 and above are treated as desktop, so 1400 picks desktop rows and 800
        // picks cards.
        const bool desktop = window.width() >= 1200;

        auto *tables = f.showTab<TableControlTab>(window.width(), window.height());
        QVERIFY(tables);
        const QList<QWidget *> tableRows = desktop ? rowsOf<table_control::TableDesktopRow>(tables)
                                                   : rowsOf<table_control::TableMobileCard>(tables);
        QCOMPARE(tableRows.size(), 9);
        checkRows(tableRows, name);

        auto *rules = f.showTab<PricingRulesTab>(window.width(), window.height());
        QVERIFY(rules);
        checkRows(desktop ? rowsOf<pricing_rules::PricingDesktopRow>(rules) : rowsOf<pricing_rules::PricingMobileCard>(rules),
                  name);
    }
};

// Registers the three classes. Because they are Q_OBJECT classes declared in this .cpp file, the
// moc output is included at the end.
DK_REGISTER_TEST(TableFormTest)
DK_REGISTER_TEST(TableControlTabTest)
DK_REGISTER_TEST(LongNamesInTheListsTest)
#include "tst_table_control.moc"
