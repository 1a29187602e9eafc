// Pictures of the canteen and expense tabs and their dialogs, desktop and narrow, light and
// dark, for people to look at. Runs only when DK_LOOK_SHOTS names a folder to write them to.
#include "support/paste.h"
#include "support/test_registry.h"
#include "tabs_fixture.h"

#include "core/theme/theme_controller.h"
#include "provider/expense_provider.h"
#include "provider/product_provider.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/canteen_inventory_tab.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/product_form.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_tracker_tab.h"
#include "screens/dashboard/tabs/records/form_field.h"

#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/calendar_picker.h"
#include "shared/widgets/notifiers.h"

#include <QDir>

using namespace dk;
using test::await;

// Each row of pictures runs the canteen sequence, then the expense sequence, in one theme. The
// fixture `f` holds the window and its dialogs between init and cleanup. `dir` must be set by
// pictures before either sequence calls save.
class StockShots : public QObject
{
    Q_OBJECT
    test::TabsFixture f;
    // The folder the PNGs go to, read from DK_LOOK_SHOTS at the start of each row.
    QString dir;

    void save(const QString &name)
    {
        // The pause lets layout and painting settle before the window is grabbed. The test fails
        // if the PNG cannot be written.
        QTest::qWait(250);
        QVERIFY(f.window->grab().save(dir + "/" + name + ".png"));
    }

    // Opens a dialog with `open`, pictures it, and closes it.
    void dialogShot(const QString &name, const std::function<void()> &open)
    {
        open();
        QTRY_VERIFY(f.dialogOpen());
        save(name);
        // Only the topmost modal is closed, so if `open` left a second modal on top, the following
        // wait for no dialog would time out.
        ModalHost::close(ModalHost::top(f.window.get())->content());
        QTRY_VERIFY(!f.dialogOpen());
    }

    void canteen(const QString &mode)
    {
        // Six products, one with zero quantity and one with a fractional cost. Each add is
        // awaited, so all six are stored before the tab is built.
        ProductProvider holder;
        for (const auto &[name, category, qty, cost] :
             QList<std::tuple<QString, QString, qint64, double>>{{"Coca-Cola 500ml", "Drinks & Beverages", 48, 120},
                                                                 {"Lays Masala", "Food / Snacks", 5, 60},
                                                                 {"Gold Leaf", "Smoking Items", 0, 350},
                                                                 {"Cue tip (Kamui)", "Equipment", 12, 1450.5},
                                                                 {"Chalk box", "Accessories", 6, 400},
                                                                 {"Old stock", "Drinks", 3, 90}})
            QVERIFY(await(holder.addProduct({.name = name, .cost = cost, .category = category, .quantity = qty})));
        // At 1440x900 the tab starts in its desktop layout. The later resize to 800x600 switches
        // it to the narrow layout, and the QTRY_VERIFY waits for that switch.
        auto *tab = f.show(new canteen::CanteenInventoryTab(holder), 1440, 900);
        QVERIFY(tab);
        QTRY_COMPARE(tab->model()->rowCount(), 6);
        save("canteen-desktop-" + mode);
        dialogShot("canteen-add-" + mode, [&] { f.click(f.button(tab, "ADD NEW PRODUCT")); });
        // Presses SAVE TO INVENTORY on a freshly opened form, so the picture shows how the form
        // reacts to a save without input.
        dialogShot("canteen-add-errors-" + mode, [&] {
            f.click(f.button(tab, "ADD NEW PRODUCT"));
            QTRY_VERIFY(f.dialogOpen());
            f.click(f.button(ModalHost::top(f.window.get())->content(), "SAVE TO INVENTORY"));
        });
        dialogShot("canteen-edit-" + mode, [&] { f.tapRow(tab->rows(), 3, records::IBtn::Edit); });
        dialogShot("canteen-edit-paste-refused-" + mode, [&] {
            f.tapRow(tab->rows(), 3, records::IBtn::Edit);
            QTRY_VERIFY(f.dialogOpen());
            // Pastes text that is not a plain number into the cost field, for a picture of the
            // form refusing it.
            test::paste(f.dialog<canteen::ProductForm>()->costField()->lineEdit(), "Rs 1,450.505");
        });
        dialogShot("canteen-delete-" + mode, [&] { f.tapRow(tab->rows(), 0, records::IBtn::Delete); });
        f.window->resize(800, 600);
        QTRY_VERIFY(!tab->isDesktopLayout());
        save("canteen-narrow-" + mode);
        // The narrow layout labels its add button "Add Item" rather than "ADD NEW PRODUCT".
        dialogShot("canteen-add-narrow-" + mode, [&] { f.click(f.button(tab, "Add Item")); });
        dialogShot("canteen-add-paste-refused-narrow-" + mode, [&] {
            f.click(f.button(tab, "Add Item"));
            QTRY_VERIFY(f.dialogOpen());
            test::paste(f.dialog<canteen::ProductForm>()->costField()->lineEdit(), "120 and 60");
        });
        // Destroys the window before the expense sequence shows its own.
        f.window.reset();
    }

    void expenses(const QString &mode)
    {
        ExpenseProvider holder;
        // Three dates are taken relative to today (today, yesterday, nine days back), so they stay
        // recent whenever this runs. The last date is fixed text. storedDate turns the relative
        // ones into the stored text form.
        const QDate today = QDate::currentDate();
        for (const auto &[name, cost, date] :
             QList<std::tuple<QString, double, QString>>{{"Electricity Bill", 18500.5, expenses::storedDate(today)},
                                                         {"Shop Rent", 45000, expenses::storedDate(today.addDays(-1))},
                                                         {"Cue tips and chalk", 2300, expenses::storedDate(today.addDays(-9))},
                                                         {"Cleaning", 1200, "05/01/2025"}})
            QVERIFY(await(holder.addExpense({.name = name, .cost = cost, .date = date})));
        auto *tab = f.show(new expenses::ExpenseTrackerTab(holder), 1440, 900);
        QVERIFY(tab);
        QTRY_COMPARE(tab->model()->rowCount(), 4);
        save("expenses-desktop-" + mode);
        dialogShot("expenses-add-" + mode, [&] { f.click(f.button(tab, "ADD EXPENSE")); });
        {
            // The calendar of the date field, over the dialog, on the field's day.
            CalendarPicker calendar;
            f.click(f.button(tab, "ADD EXPENSE"));
            QTRY_VERIFY(f.dialogOpen());
            // The date field is found by its object name inside the open dialog. Its calendar
            // opens as a second modal route, hence the wait for two routes.
            f.click(ModalHost::top(f.window.get())->content()->findChild<QAbstractButton *>("datePickerField"));
            QTRY_COMPARE(ModalHost::routes(f.window.get()).size(), 2);
            save("expenses-date-picker-" + mode);
            // Two closes: the first removes the calendar, the second the add dialog under it.
            ModalHost::close(ModalHost::top(f.window.get())->content());
            ModalHost::close(ModalHost::top(f.window.get())->content());
            QTRY_VERIFY(!f.dialogOpen());
        }
        dialogShot("expenses-edit-" + mode, [&] { f.tapRow(tab->rows(), 0, records::IBtn::Edit); });
        dialogShot("expenses-delete-" + mode, [&] { f.tapRow(tab->rows(), 0, records::IBtn::Delete); });
        // Opens the period dropdown directly for its picture, then closes it before the resize.
        tab->header()->periodField()->open();
        save("expenses-periods-" + mode);
        tab->header()->periodField()->close();
        f.window->resize(800, 600);
        QTRY_VERIFY(!tab->isDesktopLayout());
        save("expenses-narrow-" + mode);
        dialogShot("expenses-add-narrow-" + mode, [&] { f.click(f.button(tab, "Add")); });
        // The short wait after destroying the window lets pending events run before a new tab is
        // shown.
        f.window.reset();
        QTest::qWait(50);
        // A fresh tab over the same four expenses. A search that matches none of them gives the
        // picture of the empty list.
        auto *empty = f.show(new expenses::ExpenseTrackerTab(holder), 1440, 900);
        QVERIFY(empty);
        empty->searchText()->setText("nothing like this");
        empty->onSearch();
        save("expenses-none-" + mode);
        f.window.reset();
    }

private slots:
    // Each row starts and stops its own fixture, so no window or dialog carries over between the
    // light and dark rows.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void pictures_data()
    {
        // Brightness is carried as an int in the data column and cast back in pictures.
        QTest::addColumn<int>("brightness");
        QTest::newRow("light") << int(Brightness::Light);
        QTest::newRow("dark") << int(Brightness::Dark);
    }
    void pictures()
    {
        QFETCH(int, brightness);
        dir = qEnvironmentVariable("DK_LOOK_SHOTS");
        // When the variable is unset, both rows skip, so ordinary runs write no files.
        if (dir.isEmpty()) QSKIP("DK_LOOK_SHOTS is not set");
        QDir().mkpath(dir);
        const Brightness b = Brightness(brightness);
        ThemeController::instance().setBrightness(b, false);
        const QString mode = b == Brightness::Dark ? "dark" : "light";
        canteen(mode);
        expenses(mode);
        // Puts the theme back to light, so later tests start from it.
        ThemeController::instance().setBrightness(Brightness::Light, false);
    }
};

DK_REGISTER_TEST(StockShots)
#include "tst_stock_shots.moc"
