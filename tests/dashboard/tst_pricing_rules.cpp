/*
 * Tests the pricing-rule screens in two classes. PricingFormTest opens PricingFormDialog alone in
 * a plain window; its OnSubmit coroutine records every submission in `got`. The tests drive the
 * price field, dropdowns and buttons, then compare what was submitted, the error text and the
 * banner. PricingRulesTabTest shows PricingRulesTab through TablesTabsFixture: it adds, edits and
 * deletes rules with the widgets, then checks the labels, the header's sync button, the rules on
 * the back-end read by serverRules, and the failure messages.
 */
#include "support/paste.h"
#include "support/test_registry.h"
#include "tables_tabs_fixture.h"

#include "core/validators/pasted_amount.h"
#include "screens/dashboard/tabs/pricing_rules_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/delete_pricing_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/desktop_header.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_desktop_table.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_mobile_list.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/sync_button.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

using namespace dk;
using namespace dk::test;
using namespace dk::pricing_rules;

namespace {
// Defaults to a cost of 100 with the "fixed" rate, the value toApiRateType gives for the fixed
// label.
PriceListModel rule(qint64 id, const QString &type, double cost = 100, const QString &rate = "fixed")
{
    PriceListModel r;
    r.id = id;
    r.gameType = type;
    r.cost = cost;
    r.rateType = rate;
    return r;
}
} // namespace

// The rule form on its own.
class PricingFormTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;
    // Each submission appends (type, price, rate). Tests read its size to tell whether save
    // submitted once or not at all.
    QList<std::tuple<QString, double, QString>> got;

    PricingFormDialog *open(std::optional<PriceListModel> edited, QList<PriceListModel> current)
    {
        // The submit callback finishes at once, so a save completes without any back-end.
        PricingFormDialog::OnSubmit submit = [this](QString type, double price, QString rate) -> QCoro::Task<> {
            got.append({type, price, rate});
            co_return;
        };
        PricingFormDialog::show(win.get(), submit, edited, current);
        ModalRoute *route = ModalHost::top(win.get());
        // The dialog is found as the content of the window's top modal route. Null if no route is
        // open or the content is another widget.
        return route ? qobject_cast<PricingFormDialog *>(route->content()) : nullptr;
    }

private slots:
    void init()
    {
        got.clear();
        win = makeWindow(900, 700);
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    void rateMapping_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("back");
        // Only the exact text "per_minute" maps to "Per Minute". Anything else, including empty
        // text and other capitalisation, shows as fixed and is saved back as "fixed".
        QTest::newRow("per minute") << "per_minute" << "Per Minute" << "per_minute";
        QTest::newRow("fixed") << "fixed" << "Fixed (Full Game)" << "fixed";
        QTest::newRow("empty") << "" << "Fixed (Full Game)" << "fixed";
        QTest::newRow("other text") << "Per_Minute" << "Fixed (Full Game)" << "fixed";
    }
    void rateMapping()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(QString, back);
        QCOMPARE(toDisplayRate(stored), label);
        QCOMPARE(toApiRateType(label), back);
    }

    void priceFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<double>("saved");
        // The kept text is a leading run of digits, an optional point and at most two decimals,
        // cut at the first other character: "15x0" keeps "15", "1,000" keeps "1", "a12" keeps
        // nothing. Empty text saves 0.
        QTest::newRow("third decimal dropped") << "12.345" << "12.34" << 12.34;
        QTest::newRow("leading letter") << "a12" << "" << 0.0;
        QTest::newRow("leading point") << ".5" << "" << 0.0;
        QTest::newRow("minus sign") << "-5" << "" << 0.0;
        QTest::newRow("trailing point") << "7." << "7." << 7.0;
        QTest::newRow("text after digits") << "15x0" << "15" << 15.0;
        QTest::newRow("separator") << "1,000" << "1" << 1.0;
        QTest::newRow("empty") << "" << "" << 0.0;
    }
    void priceFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(double, saved);
        PricingFormDialog *d = open(std::nullopt, {});
        // A type is chosen first, because save refuses with kSelectType without one.
        d->chooseType("8 Ball");
        d->priceEdit()->setText(typed);
        QCOMPARE(d->priceEdit()->text(), kept);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(got.size(), 1);
        QCOMPARE(std::get<1>(got.first()), saved);
        // Billing was never chosen, so the rate stays "fixed".
        QCOMPARE(std::get<2>(got.first()), QString("fixed")); // billing type untouched
    }

    // A pasted price takes the place of the "0.00" the form opens with and is saved as the
    // amount it writes; one the field cannot hold enters nothing, the banner says why, and the
    // next edit clears it.
    void pastedPrice_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("saved");
        // Pasting strips a currency prefix and thousands separators, and a leading point gains a
        // 0. A paste the field refuses leaves "0.00" and sets the matching PastedAmount text.
        QTest::newRow("currency and separator") << "Rs 1,500" << "1500" << QString() << 1500.0;
        QTest::newRow("separator") << "1,000" << "1000" << QString() << 1000.0;
        QTest::newRow("PKR and paisa") << "PKR 250.50" << "250.50" << QString() << 250.5;
        QTest::newRow("leading point") << ".5" << "0.5" << QString() << 0.5;
        QTest::newRow("third decimal") << "12.345" << "0.00" << PastedAmount::tooManyDecimals(2) << 0.0;
        QTest::newRow("minus") << "Rs -250" << "0.00" << PastedAmount::kNegative << 0.0;
    }
    void pastedPrice()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QFETCH(double, saved);
        PricingFormDialog *d = open(std::nullopt, {});
        d->chooseType("8 Ball");
        test::paste(d->priceEdit(), pasted);
        QCOMPARE(d->priceEdit()->text(), shown);
        QCOMPARE(d->error(), refusal);
        QCOMPARE(d->errorBanner()->isVisible(), !refusal.isEmpty());
        if (!refusal.isEmpty()) {
            // Backspace is the next edit and must clear the error. The typed 0 leaves a price that
            // still saves as 0.
            QTest::keyClick(d->priceEdit(), Qt::Key_Backspace);
            QVERIFY(d->error().isEmpty());
            QTest::keyClick(d->priceEdit(), Qt::Key_0);
        }
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(got.size(), 1);
        QCOMPARE(std::get<1>(got.first()), saved);
    }

    void allTypesUsed()
    {
        QList<PriceListModel> current;
        // Every catalogue type already has a rule, so each appears disabled with " (Already
        // Added)".
        for (int i = 0; i < PricingFormDialog::kGameTypes.size(); ++i)
            current << rule(i + 1, PricingFormDialog::kGameTypes.at(i));
        PricingFormDialog *d = open(std::nullopt, current);
        QCOMPARE(d->title(), QString("Define New Pricing"));
        QCOMPARE(d->disabledItems().size(), 7);
        QCOMPARE(d->dropdownItems().first(), QString("1 Ball (Already Added)"));
        // Choosing a disabled item does not select it, so save fails with kSelectType and nothing
        // is submitted.
        d->chooseType("8 Ball (Already Added)"); // ignored
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(d->error(), PricingFormDialog::kSelectType);
        QVERIFY(d->errorBanner()->isVisible());
        QVERIFY(got.isEmpty());
    }

    void editingKeepsItsOwnType()
    {
        const PriceListModel eight = rule(2, "8 Ball", 250, "per_minute");
        // The edited rule's own type stays enabled and selected at row 2, while the other rules'
        // types are disabled. The price is shown with two decimals.
        PricingFormDialog *d = open(eight, {rule(1, "6 Ball"), eight, rule(3, "Century")});
        QCOMPARE(d->title(), QString("Edit Pricing Rule"));
        QCOMPARE(d->saveButton()->label(), QString("Update"));
        QCOMPARE(d->priceEdit()->text(), QString("250.00"));
        QCOMPARE(d->billingType(), QString("Per Minute"));
        QCOMPARE(d->disabledItems(), QStringList({"6 Ball (Already Added)", "Century (Already Added)"}));
        QCOMPARE(d->typeDropdown()->selectedRow(), 2); // "8 Ball" ticked
        // Only the billing changes, so the submission keeps the type and cost and switches the
        // rate to "fixed".
        d->chooseBilling("Fixed (Full Game)");
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first(), std::make_tuple(QString("8 Ball"), 250.0, QString("fixed")));
    }

    void typesOutsideTheCatalogue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("twin");
        QTest::newRow("a back-end type") << "9 Ball" << false;
        QTest::newRow("two rules of one type") << "Fifty" << true;
    }
    void typesOutsideTheCatalogue()
    {
        QFETCH(QString, type);
        QFETCH(bool, twin);
        // The type is outside the catalogue and the rate "odd" is unknown. The dropdown shows the
        // type as text with no selected row, and the billing falls back to fixed.
        const PriceListModel edited = rule(5, type, 80, "odd");
        QList<PriceListModel> current{edited};
        if (twin) current << rule(6, type);
        PricingFormDialog *d = open(edited, current);
        QCOMPARE(d->typeDropdown()->shownText(), type);
        QCOMPARE(d->typeDropdown()->selectedRow(), -1);
        QCOMPARE(d->billingType(), QString("Fixed (Full Game)"));
        // With a second rule of the same type, that type is disabled even though it is the edited
        // rule's own.
        if (twin) QVERIFY(d->disabledItems().contains(type + " (Already Added)"));
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first(), std::make_tuple(type, 80.0, QString("fixed")));
    }

    void bannerStaysUntilTheNextSave()
    {
        PricingFormDialog *d = open(std::nullopt, {});
        // A new form opens with "0.00". Saving without a type sets kSelectType.
        QCOMPARE(d->priceEdit()->text(), QString("0.00"));
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(d->error(), PricingFormDialog::kSelectType);
        d->chooseType("Century");
        // Choosing a type does not clear the banner; only the next save replaces it.
        QCOMPARE(d->error(), PricingFormDialog::kSelectType);
        d->chooseBilling("Per Minute");
        QPointer<PricingFormDialog> alive(d);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(got.first(), std::make_tuple(QString("Century"), 0.0, QString("per_minute")));
        // A successful save closes and deletes the dialog, which the QPointer observes by turning
        // null.
        QTRY_VERIFY(alive.isNull());
    }

    void deleteConfirmation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("yes") << "yes" << QVariant(true);
        QTest::newRow("cancel") << "cancel" << QVariant(false);
        QTest::newRow("outside") << "outside" << QVariant();
    }
    void deleteConfirmation()
    {
        QFETCH(QString, action);
        QFETCH(QVariant, answer);
        // The outer optional is set when the coroutine finishes. The inner one holds true for yes,
        // false for cancel, and nothing for a tap outside.
        std::optional<std::optional<bool>> result;
        auto ask = [&]() -> QCoro::Task<> {
            const QString type = QStringLiteral("Century");
            result = co_await DeletePricingDialog::show(win.get(), type);
        };
        // Calling ask() runs it up to the co_await, which opens the dialog the test then reads.
        ask();
        auto *d = qobject_cast<DeletePricingDialog *>(ModalHost::top(win.get())->content());
        QCOMPARE(d->messageLines().at(1), QString("\"Century\" pricing rule?"));
        if (action == "yes") QTest::mouseClick(d->yesButton(), Qt::LeftButton);
        else if (action == "cancel") QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        else ModalHost::top(win.get())->barrierTapped();
        QTRY_VERIFY(result.has_value());
        if (!answer.isValid()) QVERIFY(!result->has_value());
        else QCOMPARE(result->value(), answer.toBool());
    }
};

// The tab against the stand-in.
class PricingRulesTabTest : public QObject
{
    Q_OBJECT
    TablesTabsFixture f;

    QMap<QString, QJsonObject> serverRules()
    {
        // Runs f.idle() before reading the back-end's list, then keys the rules by game_type, so a
        // later rule of a repeated type overwrites the earlier one.
        f.idle();
        QMap<QString, QJsonObject> out;
        for (const QJsonValue &v : f.serverList("/api/pricelists"))
            out.insert(v.toObject().value("game_type").toString(), v.toObject());
        return out;
    }
    // dynamic_cast gives null when the tab shows another layout, such as the narrow one.
    PricingDesktopTable *table(PricingRulesTab *tab) { return dynamic_cast<PricingDesktopTable *>(tab->body()); }
    DesktopHeader *header(PricingRulesTab *tab) { return dynamic_cast<DesktopHeader *>(tab->header()); }

private slots:
    void init() { f.startTabs(); }
    void cleanup() { f.stopTabs(); }

    void emptyAndCounts()
    {
        auto *tab = f.showTab<PricingRulesTab>();
        QVERIFY(tab);
        QStringList texts = f.labelTexts(tab->body());
        QVERIFY(texts.contains("0 ACTIVE RATES"));
        QVERIFY(texts.contains("No pricing rules added yet"));
        // An empty list reads "Showing 1 to 0 of 0 plans".
        QVERIFY(texts.contains("Showing 1 to 0 of 0 plans"));
        QCOMPARE(header(tab)->syncButton()->text(), QString("SYNCED"));
        // Rules added offline stay pending: the header counts them as SYNC (3) and each row shows
        // "Pending".
        f.setOnline(false);
        f.addRule("8 Ball", 99.999);
        f.addRule("Century", 0, "per_minute");
        f.addRule("Fifty", 1234.5);
        QVERIFY(f.settle());
        texts = f.labelTexts(tab->body());
        QVERIFY(texts.contains("3 ACTIVE RATES"));
        QVERIFY(texts.contains("Showing 1 to 3 of 3 plans"));
        // Costs are shown with two decimals and no separator: 99.999 becomes "100.00", and 1234.5
        // becomes "1234.50".
        QVERIFY(texts.contains("100.00"));
        QVERIFY(texts.contains("0.00"));
        QVERIFY(texts.contains("1234.50"));
        QVERIFY(texts.contains("Per Minute"));
        QCOMPARE(texts.count("Pending"), 3);
        QCOMPARE(header(tab)->syncButton()->text(), QString("SYNC (3)"));
    }

    void addEditDeleteThroughTheWidgets()
    {
        auto *tab = f.showTab<PricingRulesTab>();
        QVERIFY(tab);
        // Add.
        f.click(header(tab)->addButton());
        auto *form = f.dialog<PricingFormDialog>();
        QVERIFY(form);
        form->chooseType("8 Ball");
        form->priceEdit()->setText("300");
        form->chooseBilling("Per Minute");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        // After settling, the rule must exist both locally and on the back-end, with rate_type
        // "per_minute".
        QVERIFY(f.settle());
        QCOMPARE(f.rules().pricelists().size(), 1);
        QTRY_VERIFY(serverRules().contains("8 Ball"));
        QCOMPARE(serverRules().value("8 Ball").value("rate_type").toString(), QString("per_minute"));
        // A rule just added shows "Synced" once its push has ended, without a load.
        f.idle();
        QTRY_VERIFY(f.labelTexts(tab->body()).contains("Synced"));
        QVERIFY(!f.labelTexts(tab->body()).contains("Pending"));
        // Edit.
        f.click(table(tab)->rows().first()->editButton());
        form = f.dialog<PricingFormDialog>();
        QVERIFY(form);
        form->priceEdit()->setText("350.5");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        QVERIFY(f.settle());
        QCOMPARE(f.rules().pricelists().first().cost, 350.5);
        QTRY_COMPARE(serverRules().value("8 Ball").value("cost").toDouble(), 350.5);
        // Delete: cancel and a tap outside leave it, yes removes it.
        f.click(table(tab)->rows().first()->deleteButton());
        QTest::mouseClick(f.dialog<DeletePricingDialog>()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        f.click(table(tab)->rows().first()->deleteButton());
        ModalHost::top(f.window.get())->barrierTapped();
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get()));
        QCOMPARE(f.rules().pricelists().size(), 1);
        f.click(table(tab)->rows().first()->deleteButton());
        QTest::mouseClick(f.dialog<DeletePricingDialog>()->yesButton(), Qt::LeftButton);
        QTRY_VERIFY(f.rules().pricelists().isEmpty());
        QTRY_VERIFY(serverRules().isEmpty());
    }

    void failuresAreReported()
    {
        const PriceListModel eight = f.addRule("8 Ball");
        auto *tab = f.showTab<PricingRulesTab>();
        QVERIFY(tab);
        // With INSERT on pricelists refused, the save fails: the form still closes and the tab
        // reports kSaveFailed.
        refuse("pricelists", "INSERT");
        f.click(header(tab)->addButton());
        auto *form = f.dialog<PricingFormDialog>();
        form->chooseType("Century");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!ModalHost::hasOpenModal(f.window.get())); // the form still closes
        QTRY_COMPARE(f.messageText(), PricingRulesTab::kSaveFailed);
        allow("pricelists", "INSERT");
        // Messages are cleared so the next check sees only the delete failure.
        f.clearMessages();
        // The delete is expected to fail while UPDATE on pricelists is refused, leaving the rule
        // in place with a message naming its type.
        refuse("pricelists", "UPDATE");
        tab->showDeleteDialog(eight);
        QTest::mouseClick(f.dialog<DeletePricingDialog>()->yesButton(), Qt::LeftButton);
        QTRY_COMPARE(f.messageText(), QString("Could not delete 8 Ball"));
        allow("pricelists", "UPDATE");
        QCOMPARE(f.rules().pricelists().size(), 1);
    }

    void narrowLayout()
    {
        f.addRule("8 Ball", 250);
        // At 800 px the tab uses MobileHeader and PricingMobileList instead of the desktop header
        // and table.
        auto *tab = f.showTab<PricingRulesTab>(800, 600);
        QVERIFY(tab);
        QVERIFY(dynamic_cast<MobileHeader *>(tab->header()));
        auto *list = dynamic_cast<PricingMobileList *>(tab->body());
        QVERIFY(list);
        QCOMPARE(list->cards().size(), 1);
        const QStringList texts = f.labelTexts(list);
        QVERIFY(texts.contains("1 ACTIVE"));
        QVERIFY(texts.contains("250.00"));
        QVERIFY(texts.contains("Showing 1 to 1 of 1 plans"));
        QVERIFY(!texts.contains("Synced") && !texts.contains("Pending")); // cards show no sync state
        f.click(list->cards().first()->editButton());
        QVERIFY(f.dialog<PricingFormDialog>());
    }
};

// Registers both classes; the moc include is needed because the Q_OBJECT classes are declared in
// this .cpp file.
DK_REGISTER_TEST(PricingFormTest)
DK_REGISTER_TEST(PricingRulesTabTest)
#include "tst_pricing_rules.moc"
