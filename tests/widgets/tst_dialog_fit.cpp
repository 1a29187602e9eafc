/*
 * Opens each of twelve dialog cases in a window of 1600x1000 and of 800x600, records which widgets
 * inside the dialog are visible, then gives it input it refuses and submits. Every widget that
 * turned visible after that, or every visible widget when a new route is now on top, must be seen
 * whole inside the dialog, and the dialog must lie inside the window. open chooses the show call
 * by name, provoke chooses the refused input, and cleanup closes what is still open and awaits the
 * tasks open kept. The fixture is begun and seeded in init and ended in cleanup, so each row
 * starts from the same table, rule, product and member.
 */
#include "support/test_registry.h"
#include "cards/cards_fixture.h"
#include "support/fit_checks.h"
#include "support/paste.h"
#include "widget_test_support.h"

#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/product_provider.h"
#include "provider/table_provider.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/add_product_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_pin_dialog.h"
#include "screens/dashboard/tabs/members_tab/edit_member_dialog.h"
#include "screens/dashboard/tabs/members_tab/ledger_dialog.h"
#include "screens/dashboard/tabs/members_tab/register_member_dialog.h"
#include "screens/dashboard/tabs/pricing_rules_tab/add_edit_dialog.h"
#include "screens/dashboard/tabs/table_control_tab/add_edit_dialog.h"
#include "screens/monitoring/billing/confirm_amount_dialog.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/create_table.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSet>
#include <QtTest>
#include <vector>

using namespace dk;
using namespace dk::test;

namespace {

// Every descendant of root that is visible at this moment; taken before and after the refusal, the
// difference is what the refusal added.
QSet<QWidget *> shownUnder(QWidget *root)
{
    QSet<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible()) out.insert(w);
    return out;
}

// The dialog of type T that is `content`, or lies inside it.
template <typename T>
T *dialogIn(QWidget *content)
{
    if (auto *d = qobject_cast<T *>(content)) return d;
    // findChild searches recursively, so when several match, the first one found in the tree is
    // returned.
    return content->findChild<T *>();
}

} // namespace

// A dialog that refuses what it was given says why inside itself: it grows to its content
// (the error included) before its body scrolls, and what it shows is never cut by its edges.
class DialogFitTest : public QObject
{
    Q_OBJECT

    CardsFixture f;
    // Tasks returned by the show calls that give one (the table and pricing dialogs); cleanup
    // awaits each only after every route is closed.
    std::vector<QCoro::Task<>> tasks;

    // Opens the dialog `name` over `win`.
    void open(const QString &name, QWidget *win)
    {
        AppProviders *p = f.providers.get();
        // init adds a member, so the list has at least one entry here; the member-edit,
        // member-ledger and confirm-amount cases all use this first one.
        const MemberModel member = p->members().members().first();
        // Both create-table cases open the same dialog and differ only in what provoke does to it.
        if (name == "create-table duplicate" || name == "create-table fields") CreateTableDialog::show(win);
        else if (name == "table-add") tasks.push_back(AddTableDialog::show(win, {}));
        else if (name == "table-edit") tasks.push_back(AddTableDialog::show(win, {}, p->tables().tables().first()));
        else if (name == "pricing-add") tasks.push_back(PricingFormDialog::show(win, {}, std::nullopt, p->pricelists().pricelists()));
        else if (name == "pricing-edit")
            tasks.push_back(PricingFormDialog::show(win, {}, p->pricelists().pricelists().first(), p->pricelists().pricelists()));
        else if (name == "member-register") members::RegisterMemberDialog::show(win, {});
        else if (name == "member-edit") members::EditMemberDialog::show(win, p->members(), member);
        else if (name == "member-ledger") members::LedgerDialog::show(win, p->members(), member);
        else if (name == "product-add") canteen::AddProductDialog::show(win, {});
        else if (name == "settings-pin") club_settings::UpdatePinDialog::show(win);
        else if (name == "confirm-amount") ConfirmAmountDialog::show(win, member, {}, 1250);
        else QFAIL(qPrintable("no such dialog: " + name));
    }

    // Gives the dialog what it refuses, and submits it.
    static void provoke(const QString &name, ModalRoute *route)
    {
        QWidget *content = route->content();
        // These three cases return before the submit below, because the refusal is expected from
        // the paste alone.
        if (name == "member-ledger" || name == "pricing-edit" || name == "confirm-amount") {
            // What they refuse in place is a pasted amount.
            QLineEdit *amount = name == "member-ledger"  ? dialogIn<members::LedgerDialog>(content)->amountField()
                                : name == "pricing-edit" ? dialogIn<PricingFormDialog>(content)->priceEdit()
                                                         : content->findChild<QLineEdit *>();
            // The pasted text is words, not digits, so an amount field has nothing it can take.
            paste(amount, QStringLiteral("twelve hundred"));
            return;
        }
        if (name == "settings-pin") {
            auto *pin = dialogIn<club_settings::UpdatePinDialog>(content);
            // The new PIN and its confirmation differ, so the pair cannot match.
            pin->newField()->lineEdit()->setText(QStringLiteral("1234"));
            pin->confirmField()->lineEdit()->setText(QStringLiteral("4321"));
        } else if (name == "create-table duplicate") {
            // The same name init gave the only table, so the form meets a duplicate.
            dialogIn<CreateTableForm>(content)->nameField()->setText(QStringLiteral("Table 01"));
        } else {
            // Every remaining case clears all its text fields before submitting, which covers
            // create-table fields, the table and member forms, pricing-add and product-add.
            for (QLineEdit *e : content->findChildren<QLineEdit *>()) e->clear();
        }
        // defaultButton is the action Enter presses in the route; a dialog without one fails this
        // row.
        auto *submit = qobject_cast<QAbstractButton *>(route->defaultButton());
        // A failed QVERIFY2 returns only from provoke, which is why the caller then checks
        // currentTestFailed.
        QVERIFY2(submit, qPrintable(name + ": no default action"));
        QTest::mouseClick(submit, Qt::LeftButton);
    }

private slots:
    void init()
    {
        // The names seeded here are what open and provoke rely on: the first table is "Table 01",
        // and one pricelist and one member exist.
        f.begin();
        f.addTable(QStringLiteral("Table 01"));
        f.addRule(QStringLiteral("Century"), 300);
        f.addProduct(QStringLiteral("Chips"), 150, 20);
        f.addMember(QStringLiteral("Muhammad Abdul Rehman Siddiqui Qureshi"), QStringLiteral("+923215556666"));
    }
    void cleanup()
    {
        // Closes routes from the top down until none is left; the guard is needed because only the
        // test function sets f.window.
        if (f.window) while (ModalRoute *r = ModalHost::top(f.window.get())) r->close();
        // Runs pending deleteLater calls so the closed dialogs are really gone before their tasks
        // are awaited and the fixture ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QCoro::Task<> &t : tasks) await(std::move(t));
        tasks.clear();
        f.end();
    }

    void errorsShowWhole_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("window");
        const QStringList dialogs{"create-table duplicate", "create-table fields", "table-add", "table-edit",
                                  "pricing-add", "pricing-edit", "member-register", "member-edit", "member-ledger",
                                  "product-add", "settings-pin", "confirm-amount"};
        // Twelve dialogs at two sizes make 24 rows, named like "table-add at 800x600".
        for (const QSize window : {QSize(1600, 1000), QSize(800, 600)})
            for (const QString &d : dialogs)
                QTest::addRow("%s at %dx%d", qPrintable(d), window.width(), window.height()) << d << window;
    }
    // Each dialog with its refusal shown: every row the refusal brought (an error box, a line
    // under a field, an alert over the dialog) stands wholly inside the dialog, nothing of it
    // hidden under its edges or scrolled away.
    void errorsShowWhole()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, window);
        // Kept in the fixture, not a local, so cleanup can reach the window's routes.
        f.window = makeWindow(window.width(), window.height());
        QWidget *win = f.window.get();
        QVERIFY(showWindow(win));
        open(dialog, win);
        ModalRoute *route = nullptr;
        // Polls until the host has a route on top, then keeps that route for comparison after the
        // refusal.
        QTRY_VERIFY((route = ModalHost::top(win)) != nullptr);
        QTest::qWait(50);
        const QSet<QWidget *> before = shownUnder(route->content());
        provoke(dialog, route);
        // If provoke failed, its check already ended only provoke, so this row stops here.
        if (QTest::currentTestFailed()) return;
        QTest::qWait(100);
        ModalRoute *top = ModalHost::top(win);
        // A refusal must keep the dialog open; no route on top means it closed instead.
        QVERIFY2(top, "the dialog closed");
        QWidget *content = top->content();
        const QSet<QWidget *> now = shownUnder(content);
        QList<QWidget *> brought;
        // A different top route (for example an alert over the dialog) counts whole; for the same
        // route only widgets not visible before count.
        for (QWidget *w : now)
            if (top != route || !before.contains(w)) brought << w;
        QVERIFY2(!brought.isEmpty(), "nothing was refused");
        // content's geometry is in its parent's coordinates, and here it is held against the
        // window's own rect.
        QVERIFY(win->rect().contains(content->geometry()));
        for (const QWidget *w : std::as_const(brought)) {
            // The widget's full rect in content coordinates; only its height is used, in the
            // failure message.
            const QRect whole(w->mapTo(content, QPoint(0, 0)), w->size());
            // The message reads like "QLabel error: 12 of 20 seen in a 480 x 560 dialog": the seen
            // height, the full height, then the dialog's size.
            QVERIFY2(seenWhole(w, content),
                     qPrintable(QStringLiteral("%1 %2: %3 of %4 seen in a %5 x %6 dialog")
                                    .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                                    .arg(QString::number(seenPart(w, content).height()), QString::number(whole.height()))
                                    .arg(content->width())
                                    .arg(content->height())));
        }
    }
};

DK_REGISTER_TEST(DialogFitTest)
#include "tst_dialog_fit.moc"
