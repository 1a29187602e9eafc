// The Canteen Inventory tab and its dialogs, driven through their widgets.
#include "support/fit_checks.h"
#include "support/paste.h"
#include "support/test_registry.h"
#include "tabs_fixture.h"

#include "core/validators/pasted_amount.h"
#include "provider/product_provider.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/add_product_dialog.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/canteen_inventory_tab.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/category_badge.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/delete_dialog.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/edit_product_dialog.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/sync_button.h"

#include <QLabel>

#include <QJsonArray>
#include <QJsonObject>

using namespace dk;
using namespace dk::canteen;
using namespace dk::records;
using test::await;

class CanteenTabTest : public QObject
{
    Q_OBJECT

    test::TabsFixture f;
    // Created in init and reset in cleanup only after the window, because each tab is built on a
    // reference to this provider.
    std::unique_ptr<ProductProvider> holder;

    // Returns null when the window never shows or when the provider's load does not end within
    // qWaitFor's default timeout. The short wait after that lets queued updates reach the widgets.
    CanteenInventoryTab *openTab(int width = 1400)
    {
        auto *tab = f.show(new CanteenInventoryTab(*holder), width);
        if (tab && !QTest::qWaitFor([&] { return !holder->isLoading(); })) return nullptr;
        QTest::qWait(10);
        return tab;
    }

    // Awaits the provider's add, so the product is stored before any tab opens. A failed add ends
    // the whole test run through qFatal rather than failing one test.
    ProductModel addItem(const QString &name, const QString &category, qint64 quantity = 10, double cost = 100)
    {
        const auto stored = await(holder->addProduct({.name = name, .cost = cost, .category = category, .quantity = quantity}));
        if (!stored) qFatal("the product was not stored");
        return *stored;
    }

    // The tab is refreshed first, so the names come from the model's current rows, in the model's
    // order.
    static QStringList shownNames(CanteenInventoryTab *tab)
    {
        tab->refresh();
        QStringList out;
        for (const ProductModel &p : tab->model()->rows()) out << p.name;
        return out;
    }

    void submitSearch(CanteenInventoryTab *tab, const QString &text)
    {
        test::TabsFixture::submit(tab->header()->searchBox()->lineEdit(), text);
    }

    // The product's stored local row, by local id; the tests read updated_at, category, quantity,
    // name and is_synced from it.
    QVariantMap row(qint64 id) const { return test::localRow(QStringLiteral("products"), id); }

private slots:
    void init()
    {
        f.start();
        holder = std::make_unique<ProductProvider>();
    }
    void cleanup()
    {
        // Writes still under way finish before their holder goes.
        QVERIFY(QTest::qWaitFor([&] { return !holder->isLoading(); }));
        // The window holding the tab goes before the provider it references; f.stop then finds an
        // empty window.
        f.window.reset();
        holder.reset();
        f.stop();
    }

    // A long name is painted elided in its row, whole in the row's tooltip; the row's buttons
    // stay inside the list, desktop and narrow.
    void longNamesGiveWay_data() { test::addLongNameRows({QSize(1400, 900), QSize(800, 600)}); }
    void longNamesGiveWay()
    {
        const auto [name, window] = test::fetchLongNameRow();
        addItem(QStringLiteral("Chips"), QStringLiteral("Food / Snacks"));
        // The long text also serves as the category, and the cost is large, so more than one
        // column is stretched.
        addItem(name, name, 7, 99999.5);
        auto *tab = f.show(new CanteenInventoryTab(*holder), window.width(), window.height());
        QVERIFY(tab && QTest::qWaitFor([&] { return !holder->isLoading(); }));
        QTRY_COMPARE(tab->model()->rowCount(), 2);
        records::RowView *view = tab->rows();
        // The row is found by name instead of assuming the two items' order in the model.
        int row = -1;
        for (int i = 0; i < tab->model()->rowCount(); ++i)
            if (tab->model()->at(i).name == name) row = i;
        QVERIFY(row >= 0);
        // Scrolled into view first, because the tooltip point and the button rects are both taken
        // in viewport coordinates.
        view->scrollTo(tab->model()->index(row));
        QCOMPARE(test::toolTipAt(view, view->visualRect(tab->model()->index(row)).center()), name);
        for (const records::IBtn::Kind kind : {records::IBtn::Edit, records::IBtn::Delete}) {
            const QRect button = view->buttonRect(row, kind);
            QVERIFY(button.isValid() && view->viewport()->rect().contains(button));
        }
    }

    // The column headings stand over their values at each window size, with and without the
    // scroll bar of the 400-px body (the narrow layout has cards and no headings).
    void headingsOverValues_data() { test::addAlignmentRows(); }
    void headingsOverValues()
    {
        QFETCH(QSize, window);
        QFETCH(int, rows);
        // Quantities run 0, 1, 2 and so on, one per row; with 14 rows the desktop body may need
        // its scroll bar.
        for (int i = 0; i < rows; ++i) addItem(QStringLiteral("Item %1").arg(i + 1), QStringLiteral("Food / Snacks"), i);
        auto *tab = f.show(new CanteenInventoryTab(*holder), window.width(), window.height());
        QVERIFY(tab && QTest::qWaitFor([&] { return !holder->isLoading(); }));
        // Whether a scroll bar is expected is worked out from rows times
        // DesktopProductTable::kRowHeight against the table's body height.
        test::checkTabHeadings(tab, window, rows, DesktopProductTable::kRowHeight);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        // Matching ignores case and looks at both name and category. "DrInKs" takes Cola and Water
        // by their categories and "Soft drinks pack" by its name, but not "Drinking straws". A
        // query with no match, or with only spaces, shows all five items, and spaces around a
        // query are ignored.
        QTest::newRow("drinks by category, any case") << "DrInKs" << QStringList{"Cola", "Water", "Soft drinks pack"};
        QTest::newRow("a name") << "chips" << QStringList{"Chips"};
        QTest::newRow("no match shows all") << "zzz" << QStringList{"Cola", "Chips", "Drinking straws", "Water", "Soft drinks pack"};
        QTest::newRow("only spaces shows all") << "   " << QStringList{"Cola", "Chips", "Drinking straws", "Water", "Soft drinks pack"};
        QTest::newRow("spaces around") << "  chips " << QStringList{"Chips"};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        // The expected lists follow this insertion order.
        addItem("Cola", "Drinks & Beverages");
        addItem("Chips", "Food / Snacks");
        addItem("Drinking straws", "Other Items");
        addItem("Water", "Drinks");
        addItem("Soft drinks pack", "Other Items");
        auto *tab = openTab();
        QVERIFY(tab);
        submitSearch(tab, query);
        QCOMPARE(shownNames(tab), shown);
        // The chip and the footer count only the filtered rows; 3 matches give "3 ITEMS IN STOCK"
        // and "Showing 1 to 3 of 3 products".
        QCOMPARE(tab->table()->chipText(), QString::number(shown.size()) + " ITEMS IN STOCK");
        QCOMPARE(tab->table()->footerText(),
                 QString("Showing 1 to %1 of %1 products").arg(shown.size()));
    }

    // The row's icon buttons show no tooltip (the rest of the row shows its name), in the
    // table and the cards; assistive tools are told their names as the row's description.
    void rowButtonsHaveNoTooltip()
    {
        addItem("Cola", "Drinks & Beverages");
        // 1400 gives the desktop table and 800 the narrow cards.
        for (const int width : {1400, 800}) {
            auto *tab = openTab(width);
            QVERIFY(tab);
            records::RowView *rows = tab->rows();
            QTRY_COMPARE(rows->model()->rowCount(), 1);
            for (const records::IBtn::Kind kind : {records::IBtn::Edit, records::IBtn::Delete})
                QCOMPARE(test::toolTipAt(rows, rows->buttonRect(0, kind).center()), QString());
            // The point 40 px right and 20 px down from the row's corner lies on the row itself,
            // away from the icon buttons.
            QCOMPARE(test::toolTipAt(rows, rows->visualRect(rows->model()->index(0, 0)).topLeft() + QPoint(40, 20)),
                     QStringLiteral("Cola"));
            QCOMPARE(rows->model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
                     QStringLiteral("Edit product, Delete product"));
            // Destroying the window destroys this tab, so the next width builds a new one.
            f.window.reset();
        }
    }

    // Typing alone filters nothing; the applied query stays until the next submission.
    void typingAloneFiltersNothing()
    {
        addItem("Cola", "Drinks & Beverages");
        addItem("Chips", "Food / Snacks");
        auto *tab = openTab();
        // Typing alone leaves both rows shown; the SEARCH button then applies the text, and text
        // typed later is not applied until the next submission.
        test::TabsFixture::type(tab->header()->searchBox()->lineEdit(), "chips");
        QCOMPARE(shownNames(tab), (QStringList{"Cola", "Chips"}));
        test::TabsFixture::click(test::TabsFixture::button(tab, "SEARCH"));
        QCOMPARE(shownNames(tab), QStringList{"Chips"});
        test::TabsFixture::type(tab->header()->searchBox()->lineEdit(), "cola");
        QCOMPARE(shownNames(tab), QStringList{"Chips"});
        QCOMPARE(tab->searchText()->text(), QString("cola"));
    }

    void emptyList()
    {
        auto *tab = openTab();
        QVERIFY(tab->table());
        QCOMPARE(tab->table()->chipText(), QString("0 ITEMS IN STOCK"));
        // With no products the footer still starts at 1: "Showing 1 to 0 of 0 products".
        QCOMPARE(tab->table()->footerText(), QString("Showing 1 to 0 of 0 products"));
        QVERIFY(tab->table()->showsEmptyState());
        QVERIFY(!tab->showsSpinner());
    }

    void narrowLayout()
    {
        addItem("Cola", "Drinks & Beverages");
        addItem("Chips", "Food / Snacks");
        // At 900 wide the tab uses the narrow layout: a list instead of the table, no SEARCH
        // button, and an "Add Item" button. Enter in the search box still filters, and "snacks"
        // matches Chips by its category.
        auto *tab = openTab(900);
        QVERIFY(!tab->isDesktopLayout());
        QVERIFY(tab->list());
        QVERIFY(!test::TabsFixture::button(tab, "SEARCH"));
        QVERIFY(test::TabsFixture::button(tab, "Add Item"));
        QCOMPARE(tab->header()->searchBox()->lineEdit()->placeholderText(), QString("Search products..."));
        submitSearch(tab, "snacks");
        QCOMPARE(shownNames(tab), QStringList{"Chips"});
    }

    void categoryColours_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QRgb>("colour");
        // Both drinks categories share one colour.
        QTest::newRow("drinks & beverages") << "Drinks & Beverages" << QRgb(0xFF3B82F6);
        QTest::newRow("drinks") << "Drinks" << QRgb(0xFF3B82F6);
        QTest::newRow("food") << "Food / Snacks" << QRgb(0xFF10B981);
        QTest::newRow("smoking") << "Smoking Items" << QRgb(0xFF6366F1);
        QTest::newRow("equipment") << "Equipment" << QRgb(0xFFF59E0B);
        QTest::newRow("accessories") << "Accessories" << QRgb(0xFF8B5CF6);
        QTest::newRow("other") << "Other Items" << QRgb(0xFF64748B);
        // Matching is exact. A known name in another letter case, one with a leading space, and
        // the empty string all get the same colour as "Other Items".
        QTest::newRow("other letter case") << "equipment" << QRgb(0xFF64748B);
        QTest::newRow("extra spaces") << " Equipment" << QRgb(0xFF64748B);
        QTest::newRow("empty") << "" << QRgb(0xFF64748B);
    }
    void categoryColours()
    {
        QFETCH(QString, category);
        QFETCH(QRgb, colour);
        QCOMPARE(CategoryBadge::colorFor(category).rgba(), colour);
    }

    void lowStock_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<bool>("low");
        // The line lies between 5 and 6: 5 and below count as low stock, zero and negatives
        // included.
        QTest::newRow("5") << qint64(5) << true;
        QTest::newRow("6") << qint64(6) << false;
        QTest::newRow("0") << qint64(0) << true;
        QTest::newRow("-2") << qint64(-2) << true;
    }
    void lowStock()
    {
        QFETCH(qint64, quantity);
        QFETCH(bool, low);
        QCOMPARE(isLowStock(quantity), low);
    }

    void addNeedsAName_data()
    {
        QTest::addColumn<QString>("name");
        // An empty name and a name of only spaces are both refused, with the dialog left open and
        // nothing stored.
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
    }
    void addNeedsAName()
    {
        QFETCH(QString, name);
        auto *tab = openTab();
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD NEW PRODUCT"));
        auto *dialog = f.dialog<AddProductDialog>();
        QVERIFY(dialog);
        test::TabsFixture::type(dialog->nameField()->lineEdit(), name);
        test::TabsFixture::click(test::TabsFixture::button(dialog, "SAVE TO INVENTORY"));
        QCOMPARE(dialog->nameField()->errorText(), QString("Name is required"));
        QVERIFY(f.dialogOpen());
        QVERIFY(holder->products().isEmpty());
    }

    // Only a name typed: cost 0, quantity 0, the first category.
    void addWithDefaults()
    {
        auto *tab = openTab();
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD NEW PRODUCT"));
        auto *dialog = f.dialog<AddProductDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QString("Register New Item"));
        QCOMPARE(dialog->costField()->lineEdit()->text(), QString("0.00"));
        QCOMPARE(dialog->qtyField()->lineEdit()->text(), QString("0"));
        // Spaces around the name are trimmed on save, and cleared cost and quantity fields are
        // stored as zero.
        test::TabsFixture::type(dialog->nameField()->lineEdit(), "  Green Tea ");
        test::TabsFixture::type(dialog->costField()->lineEdit(), "");
        test::TabsFixture::type(dialog->qtyField()->lineEdit(), "");
        test::TabsFixture::click(test::TabsFixture::button(dialog, "SAVE TO INVENTORY"));
        // The add is asynchronous, so the test waits for the provider to hold the product.
        QVERIFY(QTest::qWaitFor([&] { return holder->products().size() == 1; }));
        const ProductModel p = holder->products().first();
        QCOMPARE(p.name, QString("Green Tea"));
        QCOMPARE(p.cost, 0.0);
        QCOMPARE(p.quantity, qint64(0));
        QCOMPARE(p.category, QString("Drinks & Beverages"));
        QVERIFY(QTest::qWaitFor([&] { return shownNames(tab) == QStringList{"Green Tea"}; }));
    }

    void closingAddsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        // button() also matches an accessible name, which is how a close button without text is
        // found.
        QTest::newRow("close button") << "Close";
        QTest::newRow("barrier") << "barrier";
    }
    void closingAddsNothing()
    {
        QFETCH(QString, how);
        auto *tab = openTab();
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD NEW PRODUCT"));
        auto *dialog = f.dialog<AddProductDialog>();
        QVERIFY(dialog);
        test::TabsFixture::type(dialog->nameField()->lineEdit(), "Cola");
        if (how == "barrier") f.tapBarrier();
        else test::TabsFixture::click(test::TabsFixture::button(dialog, how));
        // The test waits for the dialog to finish closing, then pauses briefly so a late write
        // would already show in the provider.
        QVERIFY(QTest::qWaitFor([&] { return !f.dialogOpen(); }));
        QTest::qWait(50);
        QVERIFY(holder->products().isEmpty());
    }

    // Typing keeps the filter's leading part; a paste is read as one cost or not entered at
    // all, and the field says why.
    void fieldFilters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("refusal");
        const QString ok;
        // Typed text keeps its longest accepted start: "12.345" stops at two decimals and "12a"
        // stops at the letter.
        QTest::newRow("third decimal typed") << "cost" << false << "12.345" << "12.34" << ok;
        QTest::newRow("letter typed after digits") << "cost" << false << "12a" << "12" << ok;
        // A paste is read as a whole. Separators and the currency words are dropped, so "PKR
        // 1,500.50" becomes "1500.50". A paste that is not one non-negative amount with at most
        // two decimals leaves the field empty and shows the matching PastedAmount message.
        QTest::newRow("pasted with a thousands separator") << "cost" << true << "1,500" << "1500" << ok;
        QTest::newRow("pasted with the currency") << "cost" << true << "Rs 1500" << "1500" << ok;
        QTest::newRow("pasted with paisa") << "cost" << true << "PKR 1,500.50" << "1500.50" << ok;
        QTest::newRow("pasted with a letter inside") << "cost" << true << "12a5" << "" << PastedAmount::kTwoNumbers;
        QTest::newRow("pasted, starting with a letter") << "cost" << true << "a12" << "" << PastedAmount::kNotAnAmount;
        QTest::newRow("pasted with a second point") << "cost" << true << "1.2.3" << "" << PastedAmount::kNotAnAmount;
        QTest::newRow("pasted with three decimals") << "cost" << true << "7.999" << "" << PastedAmount::tooManyDecimals(2);
        QTest::newRow("pasted with a minus") << "cost" << true << "-120" << "" << PastedAmount::kNegative;
        // The quantity field keeps only the digits of a paste, so "1a2-3" becomes "123".
        QTest::newRow("quantity, digits only") << "qty" << true << "1a2-3" << "123" << ok;
    }
    void fieldFilters()
    {
        QFETCH(QString, field);
        QFETCH(bool, paste);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, refusal);
        openTab();
        // The dialog is opened directly on the tab's window with empty arguments, not through the
        // tab's button.
        AddProductDialog::show(f.window.get(), {});
        auto *dialog = f.dialog<AddProductDialog>();
        QVERIFY(dialog);
        AppFormField *input = field == "cost" ? dialog->costField() : dialog->qtyField();
        QLineEdit *edit = input->lineEdit();
        if (paste) {
            // The field is cleared before the paste, so the paste replaces the default text.
            test::TabsFixture::type(edit, "");
            test::paste(edit, typed);
        } else {
            test::TabsFixture::type(edit, typed);
        }
        QCOMPARE(edit->text(), kept);
        QCOMPARE(input->errorText(), refusal);
    }

    void numbersRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("cost");
        // A lone point or an empty text reads as 0; a point at either end is read as a plain
        // decimal.
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("ends with a point") << "12." << 12.0;
        QTest::newRow("starts with a point") << ".5" << 0.5;
        QTest::newRow("two decimals") << "1500.25" << 1500.25;
    }
    void numbersRead()
    {
        QFETCH(QString, text);
        QFETCH(double, cost);
        QCOMPARE(readCost(text), cost);
        // Twenty nines are beyond qint64, and such a quantity reads as 0.
        QCOMPARE(readQuantity("99999999999999999999"), qint64(0));
    }

    // An item in a category the dialogs do not offer keeps it when saved untouched, and takes
    // another only when one is picked.
    void unknownCategoryStays_data()
    {
        QTest::addColumn<int>("pick"); // -1: none
        QTest::addColumn<QString>("stored");
        QTest::newRow("untouched") << -1 << "Drinks";
        QTest::newRow("another picked") << 3 << "Equipment";
    }
    // "Drinks" is not among the dialog's categories, so the dropdown shows the stored text with no
    // selected row (-1); the row checked as pick 3 is Equipment.
    void unknownCategoryStays()
    {
        QFETCH(int, pick);
        QFETCH(QString, stored);
        const ProductModel water = addItem("Water", "Drinks");
        auto *tab = openTab();
        test::TabsFixture::tapRow(tab->rows(), 0, IBtn::Edit);
        auto *dialog = f.dialog<EditProductDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QString("Update: Water"));
        QCOMPARE(dialog->categoryField()->shownText(), QString("Drinks"));
        QCOMPARE(dialog->categoryField()->selectedRow(), -1);
        if (pick >= 0) {
            dialog->categoryField()->open();
            test::TabsFixture::click(dialog->categoryField()->menuRow(pick));
        }
        // updated_at is noted before saving, and the 5 ms pause lets a stamp written by the save
        // differ from it, so the wait below can tell that the save has landed.
        const QString before = row(*water.id).value("updated_at").toString();
        QTest::qWait(5);
        test::TabsFixture::click(test::TabsFixture::button(dialog, "UPDATE ITEM"));
        QVERIFY(QTest::qWaitFor([&] { return row(*water.id).value("updated_at").toString() != before && !holder->isLoading(); }));
        QCOMPARE(row(*water.id).value("category").toString(), stored);
        // The store and the provider must agree on the category.
        QCOMPARE(holder->getById(*water.id)->category, stored);
    }

    // Stock sold while the dialog is open stays sold when the stock field is left alone; a
    // typed stock is stored as typed.
    void stockWrittenOnlyWhenChanged_data()
    {
        QTest::addColumn<QString>("typedQty"); // empty: left alone
        QTest::addColumn<qint64>("stored");
        // The dialog opens showing 10, and a sale of 3 meanwhile leaves 7. Left alone, 7 stays.
        // Typing 25 stores 25. Typing 10, the value the dialog showed, counts as unchanged, so 7
        // stays.
        QTest::newRow("left alone") << "" << qint64(7);
        QTest::newRow("typed") << "25" << qint64(25);
        QTest::newRow("typed back to what it showed") << "10" << qint64(7);
    }
    void stockWrittenOnlyWhenChanged()
    {
        QFETCH(QString, typedQty);
        QFETCH(qint64, stored);
        const ProductModel cola = addItem("Cola", "Drinks & Beverages", 10, 120);
        auto *tab = openTab();
        test::TabsFixture::tapRow(tab->rows(), 0, IBtn::Edit);
        auto *dialog = f.dialog<EditProductDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->costField()->lineEdit()->text(), QString("120.00"));
        QCOMPARE(dialog->qtyField()->lineEdit()->text(), QString("10"));
        // A sale at a table meanwhile.
        QVERIFY(await(holder->adjustStock({.productId = *cola.id, .delta = -3})));
        if (!typedQty.isEmpty()) {
            // "1" is typed before the final value, so the field sees a real change even when the
            // final text equals what it first showed.
            test::TabsFixture::type(dialog->qtyField()->lineEdit(), "1");
            test::TabsFixture::type(dialog->qtyField()->lineEdit(), typedQty);
        }
        test::TabsFixture::type(dialog->nameField()->lineEdit(), "Cola Zero");
        test::TabsFixture::click(test::TabsFixture::button(dialog, "UPDATE ITEM"));
        QVERIFY(QTest::qWaitFor([&] { return row(*cola.id).value("name").toString() == "Cola Zero"; }));
        QVERIFY(QTest::qWaitFor([&] { return !holder->isLoading(); }));
        QCOMPARE(row(*cola.id).value("quantity").toLongLong(), stored);
        QCOMPARE(holder->getById(*cola.id)->quantity, stored);
        // With the fixture offline since start, the saved edit stays marked as not synced.
        QCOMPARE(row(*cola.id).value("is_synced").toInt(), 0);
    }

    void deleteConfirmation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("barrier") << "barrier" << false;
        QTest::newRow("CANCEL") << "CANCEL" << false;
        QTest::newRow("YES, DELETE") << "YES, DELETE" << true;
    }
    // Only "YES, DELETE" removes the second row (Chips); the barrier and CANCEL close the dialog
    // and keep both items.
    void deleteConfirmation()
    {
        QFETCH(QString, how);
        QFETCH(bool, deleted);
        addItem("Cola", "Drinks & Beverages");
        addItem("Chips", "Food / Snacks");
        auto *tab = openTab();
        test::TabsFixture::tapRow(tab->rows(), 1, IBtn::Delete);
        auto *dialog = f.dialog<DeleteConfirmDialog>();
        QVERIFY(dialog);
        if (how == "barrier") f.tapBarrier();
        else test::TabsFixture::click(test::TabsFixture::button(dialog, how));
        QVERIFY(QTest::qWaitFor([&] { return !f.dialogOpen(); }));
        QTest::qWait(50);
        QCOMPARE(shownNames(tab), deleted ? QStringList{"Cola"} : (QStringList{"Cola", "Chips"}));
    }

    // A store failure is shown in the strip until × is tapped.
    void failureShownInTheStrip()
    {
        auto *tab = openTab();
        // The local store refuses product inserts, so saving the new item fails.
        test::refuse("products", "INSERT");
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD NEW PRODUCT"));
        auto *dialog = f.dialog<AddProductDialog>();
        test::TabsFixture::type(dialog->nameField()->lineEdit(), "Cola");
        test::TabsFixture::click(test::TabsFixture::button(dialog, "SAVE TO INVENTORY"));
        QVERIFY(QTest::qWaitFor([&] {
            // The tab is refreshed on each try, so errorText is read from the current state.
            tab->refresh();
            return !tab->errorText().isEmpty();
        }));
        QVERIFY(tab->errorText().contains("refused by the test"));
        QVERIFY(holder->products().isEmpty());
        // Inserts are allowed again before the strip is cleared.
        test::allow("products", "INSERT");
        // The strip's clear button is found by its object name.
        test::TabsFixture::click(tab->errorStrip()->findChild<QAbstractButton *>("clearError"));
        QVERIFY(QTest::qWaitFor([&] { return tab->errorText().isEmpty(); }));
    }

    // An item added from the tab shows "Synced" once its background push has ended (one
    // notification per push, no load of the list), also when the reply came late, while a
    // load ran, or after an edit made meanwhile (which stays); a push whose connection drops,
    // before or after the back-end handled it, leaves it "Pending".
    void anAddedItemShowsItsPush_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("synced");
        QTest::newRow("reply delayed") << "delayed" << true;
        QTest::newRow("reply delayed while a load runs") << "load" << true;
        QTest::newRow("edited while the push runs") << "edit" << true;
        QTest::newRow("connection dropped before it was handled") << "drop" << false;
        QTest::newRow("connection dropped after it was handled") << "lost" << false;
    }
    void anAddedItemShowsItsPush()
    {
        QFETCH(QString, road);
        QFETCH(bool, synced);
        f.records.setOnline(true);
        auto *tab = openTab();
        // The override acts once on the next POST to /api/products, 400 ms late. "drop" drops the
        // connection without routing the request to the server. "lost" routes it, then drops the
        // reply. The other roads get a normal reply.
        backend::Override push;
        push.routeReply = road != "drop";
        push.drop = road == "drop" || road == "lost";
        push.delayMs = 400;
        push.times = 1;
        f.records.standIn->server->setOverride("POST", "/api/products", push);
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD NEW PRODUCT"));
        auto *add = f.dialog<AddProductDialog>();
        QVERIFY(add);
        test::TabsFixture::type(add->nameField()->lineEdit(), "Cola");
        test::TabsFixture::click(test::TabsFixture::button(add, "SAVE TO INVENTORY"));
        QVERIFY(QTest::qWaitFor([&] { return holder->products().size() == 1 && !holder->isLoading(); }));
        SyncButton *sync = tab->header()->syncButton();
        tab->refresh();
        // One item is unsynced, so the sync button shows a count of 1.
        QCOMPARE(sync->text(), QString("SYNC (1)"));
        QVERIFY(QTest::qWaitFor([&] { return !f.dialogOpen(); }));
        // A full load of the list runs while the push is still waiting.
        if (road == "load") await(holder->loadProducts());
        if (road == "edit") {
            test::TabsFixture::tapRow(tab->rows(), 0, IBtn::Edit);
            auto *edit = f.dialog<EditProductDialog>();
            QVERIFY(edit);
            test::TabsFixture::type(edit->nameField()->lineEdit(), "Cola Zero");
            test::TabsFixture::click(test::TabsFixture::button(edit, "UPDATE ITEM"));
            QVERIFY(QTest::qWaitFor([&] { return holder->products().first().name == "Cola Zero" && !holder->isLoading(); }));
        }
        QVERIFY(!holder->products().first().serverId); // the push is still under way
        // The spy starts only after the add and any edit, so it counts notifications that come
        // later.
        QSignalSpy notified(holder.get(), &ProductProvider::changed);
        // idle lets the pending push finish.
        f.records.idle();
        if (synced) {
            QVERIFY(QTest::qWaitFor([&] { return holder->unsyncedCount() == 0; }));
            tab->refresh();
            QCOMPARE(sync->text(), QString("SYNCED"));
            QCOMPARE(tab->model()->rows().first().isSynced, 1);
            QVERIFY(tab->model()->rows().first().serverId.has_value());
            QCOMPARE(tab->model()->rows().first().name, QString(road == "edit" ? "Cola Zero" : "Cola"));
            QCOMPARE(notified.count(), road == "edit" ? 2 : 1); // the creation, then the edit
        } else {
            // A short pause gives any late notification time to arrive before the test checks that
            // none came.
            QTest::qWait(100);
            tab->refresh();
            QCOMPARE(sync->text(), QString("SYNC (1)"));
            QCOMPARE(notified.count(), 0);
        }
        QVERIFY(!holder->isLoading());
    }

    // Against the stand-in: an item added through the dialog reaches the back-end, and so
    // does its changed stock.
    void addedAndStockChangedOnTheBackEnd()
    {
        f.records.setOnline(true);
        auto *tab = openTab();
        test::TabsFixture::click(test::TabsFixture::button(tab, "ADD NEW PRODUCT"));
        auto *add = f.dialog<AddProductDialog>();
        test::TabsFixture::type(add->nameField()->lineEdit(), "Cola");
        test::TabsFixture::type(add->costField()->lineEdit(), "120.5");
        test::TabsFixture::type(add->qtyField()->lineEdit(), "24");
        test::TabsFixture::click(test::TabsFixture::button(add, "SAVE TO INVENTORY"));
        QVERIFY(QTest::qWaitFor([&] { return holder->products().size() == 1; }));
        f.records.idle();
        QJsonArray server = f.records.serverList("/api/products");
        QCOMPARE(server.size(), 1);
        QCOMPARE(server.first().toObject().value("name").toString(), QString("Cola"));
        QCOMPARE(server.first().toObject().value("quantity").toInt(), 24);

        QVERIFY(QTest::qWaitFor([&] { return !f.dialogOpen(); }));
        test::TabsFixture::tapRow(tab->rows(), 0, IBtn::Edit);
        auto *edit = f.dialog<EditProductDialog>();
        QVERIFY(edit);
        // The stock shown as 24 is changed to 20; after the next idle the back-end must hold 20.
        test::TabsFixture::type(edit->qtyField()->lineEdit(), "20");
        test::TabsFixture::click(test::TabsFixture::button(edit, "UPDATE ITEM"));
        QVERIFY(QTest::qWaitFor([&] { return holder->products().first().quantity == 20; }));
        f.records.idle();
        server = f.records.serverList("/api/products");
        QCOMPARE(server.size(), 1);
        QCOMPARE(server.first().toObject().value("quantity").toInt(), 20);
        // A final load finds no product left unsynced.
        await(holder->loadProducts());
        QCOMPARE(holder->unsyncedCount(), 0);
    }
};

DK_REGISTER_TEST(CanteenTabTest)
#include "tst_canteen_tab.moc"
