/*
 * Three test classes check the shared window-level hosts: the stack of modal routes over a window,
 * the queued message bars, and the switch that rebuilds its content at a width of 1200.
 * ModalHostTest puts a line edit named under into each fresh window and focuses it, so its tests
 * can tell whether focus, taps or keys reach the screen below a dialog. In the ModalHostTest and
 * MessageBarTest classes init makes a new window and cleanup destroys it, so nothing carries from
 * one test to the next. Dialog answers go to one callback that appends to results, where an
 * invalid QVariant means the dialog closed with no answer.
 */
#include "support/test_registry.h"
#include "widget_test_support.h"

#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/responsive_switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace dk;
using namespace dk::test;

namespace {

// A dialog body with two inputs, for focus tests.
QWidget *twoFieldCard()
{
    // Fixed at 300x200 and made without a parent; ModalHost::show places it, and its centre is
    // later compared with the window's.
    auto *card = new QWidget;
    card->setFixedSize(300, 200);
    auto *l = new QVBoxLayout(card);
    auto *a = new QLineEdit(card);
    a->setObjectName("a");
    auto *b = new QLineEdit(card);
    b->setObjectName("b");
    l->addWidget(a);
    l->addWidget(b);
    return card;
}

} // namespace

class ModalHostTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;
    // The widget beneath every dialog; it lives in win's layout and holds the focus before each
    // test.
    QLineEdit *under = nullptr;
    // Every value passed to the answer callback, in order.
    QList<QVariant> results;

    ModalRoute *open(ModalOptions o = {})
    {
        // Passes a widget inside the window rather than the window itself; the route still covers
        // win, as barrierAndContent checks.
        return ModalHost::show(under, twoFieldCard(), [this](const QVariant &v) { results << v; }, o);
    }

private slots:
    void init()
    {
        results.clear();
        win = makeWindow();
        under = new QLineEdit;
        win->layout()->addWidget(under);
        QVERIFY(showWindow(win.get()));
        under->setFocus();
    }
    void cleanup() { win.reset(); }

    void barrierAndContent()
    {
        ModalRoute *r = open();
        // The route covers the whole window as the barrier, and the card sits at its centre.
        QCOMPARE(r->geometry(), win->rect());
        QCOMPARE(r->options().barrierColor, QColor(0, 0, 0, 138));
        QCOMPARE(r->content()->geometry().center(), win->rect().center());
        QVERIFY(ModalHost::hasOpenModal(win.get()));
        // A tap on the card's own background is not a tap outside.
        tapAt(win.get(), r->content()->geometry().topLeft() + QPoint(3, 3));
        QVERIFY(results.isEmpty());
    }

    void outsideTapCloses()
    {
        // A QPointer because the route is deleted later; isNull turns true once it is gone.
        QPointer<ModalRoute> r = open();
        // (5,5) lies on the barrier, far from the centred card.
        tapAt(win.get(), QPoint(5, 5));
        QCOMPARE(results.size(), 1);
        QVERIFY(!results.first().isValid()); // no answer
        // The host stops reporting the modal at once, before the route object itself is deleted,
        // which the QTRY below waits for.
        QVERIFY(!ModalHost::hasOpenModal(win.get()));
        QTRY_VERIFY(r.isNull());
        QCOMPARE(QApplication::focusWidget(), under); // focus goes back
    }

    void outsideTapIgnoredWhenNotDismissible()
    {
        ModalOptions o;
        o.barrierDismissible = false;
        open(o);
        tapAt(win.get(), QPoint(5, 5));
        QVERIFY(results.isEmpty());
        QVERIFY(ModalHost::hasOpenModal(win.get()));
        // The screen under the barrier gets no tap either.
        QVERIFY(!under->hasFocus());
    }

    void escapeRules()
    {
        ModalRoute *r = open();
        // On opening, focus moves into the card; focusStaysInside shows it lands on the first
        // field.
        QVERIFY(r->content()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(results.size(), 1);
        QVERIFY(!results.first().isValid());

        ModalOptions o;
        o.escapeDismissible = false;
        // Opened after the first dialog closed; Escape is ignored, so results stays at one answer
        // and this route stays on top.
        ModalRoute *kept = open(o);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(results.size(), 1);
        QVERIFY(ModalHost::top(win.get()) == kept);
    }

    // Enter: a focused button presses itself; from a text field (or with the focus nowhere in
    // particular) it presses the dialog's default action, when it has one that is enabled.
    // A destructive button never takes the focus when the dialog opens.
    void enterAndTheDefaultAction_data()
    {
        QTest::addColumn<QString>("focus");  // "field", "cancel", "dialog"
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<bool>("defaultEnabled");
        QTest::addColumn<QString>("expected"); // pressed: "save", "cancel" or ""
        // Five rows: three from a text field, one from a focused button, one with the card itself
        // focused.
        QTest::newRow("field: the default") << "field" << true << true << "save";
        QTest::newRow("field, no default: nothing") << "field" << false << true << "";
        // A loading default button stands for a disabled one: Enter then presses nothing.
        QTest::newRow("field, default loading: nothing") << "field" << true << false << "";
        QTest::newRow("focused button: itself") << "cancel" << true << true << "cancel";
        QTest::newRow("dialog focused: the default") << "dialog" << true << true << "save";
    }
    void enterAndTheDefaultAction()
    {
        QString pressed;
        auto *card = twoFieldCard();
        // Gives the card a focus policy so the "dialog" row has the card itself to focus.
        card->setFocusPolicy(Qt::TabFocus);
        auto *cancel = new OutlinedButton(
            ButtonLook::dialogSecondary(), "Cancel", [&pressed] { pressed = "cancel"; }, card);
        auto *save = new FilledButton(
            ButtonLook::dialogPrimary(), "Save", [&pressed] { pressed = "save"; }, false, card);
        card->layout()->addWidget(cancel);
        card->layout()->addWidget(save);
        QFETCH(bool, withDefault);
        QFETCH(bool, defaultEnabled);
        // Only marked buttons are reported by defaultButton; without this, save is an ordinary
        // button.
        if (withDefault) ModalRoute::markDefault(save);
        save->setLoading(!defaultEnabled); // a loading button ignores presses
        ModalRoute *r = ModalHost::show(under, card, [this](const QVariant &v) { results << v; });
        QFETCH(QString, focus);
        QWidget *target = focus == "field" ? static_cast<QWidget *>(card->findChild<QLineEdit *>("a"))
                          : focus == "cancel" ? static_cast<QWidget *>(cancel)
                                              : card;
        target->setFocus();
        // Confirms the route left the focus where the test put it, so Enter starts from target.
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Return);
        QFETCH(QString, expected);
        QCOMPARE(pressed, expected);
        // Without markDefault the route reports no default, even though save is a filled button.
        QCOMPARE(r->defaultButton(), withDefault ? static_cast<QWidget *>(save) : nullptr);
        // The keypad's Enter alike.
        pressed.clear();
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed, expected);
    }

    // The delete button comes first in the row, yet being marked destructive keeps it from taking
    // the first focus, which goes to keep instead.
    void aDestructiveButtonIsNotFocusedFirst()
    {
        auto *card = new QWidget;
        card->setFixedSize(300, 120);
        auto *row = new QHBoxLayout(card);
        int deleted = 0;
        auto *remove = new FilledButton(
            ButtonLook::dialogPrimary(), "YES, DELETE", [&deleted] { ++deleted; }, false, card);
        auto *keep = new OutlinedButton(
            ButtonLook::dialogSecondary(), "CANCEL", [card] { ModalHost::close(card, false); }, card);
        row->addWidget(remove);
        row->addWidget(keep);
        ModalRoute::markDestructive(remove);
        ModalHost::show(under, card, [this](const QVariant &v) { results << v; });
        QCOMPARE(QApplication::focusWidget(), keep);
        QTest::keyClick(keep, Qt::Key_Return);
        QCOMPARE(deleted, 0);
        // Exactly one answer, false, and the delete callback never ran.
        QCOMPARE(results, QList<QVariant>{QVariant(false)});
    }

    void answerGoesToTheCallbackOnce()
    {
        ModalRoute *r = open();
        auto *b = r->content()->findChild<QLineEdit *>("b");
        // Any widget inside the card can close its route; here it is field b, with the answer
        // true.
        ModalHost::close(b, true);
        // The route still exists, but its answer was already given, so this close adds nothing.
        r->close(false); // a second close does nothing
        QCOMPARE(results, QList<QVariant>{QVariant(true)});
    }

    void focusStaysInside()
    {
        ModalRoute *r = open();
        auto *a = r->content()->findChild<QLineEdit *>("a");
        auto *b = r->content()->findChild<QLineEdit *>("b");
        QCOMPARE(QApplication::focusWidget(), a);
        QTest::keyClick(a, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), a); // wraps instead of leaving
        QTest::keyClick(a, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), b);
        // Focus is forced below the barrier; QTRY waits for the route to pull it back into the
        // card.
        under->setFocus(); // e.g. a programmatic attempt from below
        QTRY_VERIFY(r->content()->isAncestorOf(QApplication::focusWidget()));
        // Keys typed in the dialog never reach the screen below.
        QTest::keyClicks(QApplication::focusWidget(), "x");
        QCOMPARE(under->text(), QString());
    }

    void stackedDialogs()
    {
        ModalRoute *first = open();
        ModalRoute *second = open();
        // routes lists the stack from the bottom, the older dialog first.
        QCOMPARE(ModalHost::routes(win.get()), (QList<ModalRoute *>{first, second}));
        tapAt(win.get(), QPoint(5, 5)); // only the top one closes
        // The first dialog is on top again and gets the focus back.
        QCOMPARE(ModalHost::top(win.get()), first);
        QVERIFY(first->content()->isAncestorOf(QApplication::focusWidget()));
    }

    void dropDownInsideADialog()
    {
        QStringList picked;
        auto *card = new QWidget;
        card->setFixedSize(320, 160);
        auto *l = new QVBoxLayout(card);
        // Two options, "Cash" and "Khata"; each pick is recorded in picked.
        auto *d = new AppDropdown<QString>(std::nullopt, {"Cash", "Khata"}, [&](const QString &s) { picked << s; }, "Mode");
        l->addWidget(d);
        // This time the window itself is given as the host.
        ModalRoute *r = ModalHost::show(win.get(), card, [this](const QVariant &v) { results << v; });
        // centreIn gives the dropdown's centre in window coordinates, so the tap lands on it.
        tapAt(win.get(), centreIn(win.get(), d));
        QVERIFY(d->isOpen());
        QTest::qWait(10);
        QCOMPARE(QApplication::focusWidget(), d->menuLayer()); // not pulled back into the card
        QTest::keyClick(d->menuLayer(), Qt::Key_Escape); // closes the menu only
        QVERIFY(!d->isOpen());
        QCOMPARE(ModalHost::top(win.get()), r);
        tapAt(win.get(), centreIn(win.get(), d));
        // Row 1 is "Khata"; the tap lands on the open menu, not the barrier, so results stays
        // empty.
        tapAt(win.get(), centreIn(win.get(), d->menuRow(1)));
        QCOMPARE(picked, QStringList{"Khata"});
        QVERIFY(results.isEmpty());
    }

    void contentFollowsTheWindowSize()
    {
        ModalRoute *r = open();
        win->resize(1000, 700);
        // QTRY because the route follows the resize through the event loop, not at once.
        QTRY_COMPARE(r->geometry(), win->rect());
        QCOMPARE(r->content()->geometry().center(), win->rect().center());
    }
};

class MessageBarTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;

private slots:
    void init()
    {
        win = makeWindow();
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    void floatsSixteenFromTheEdges()
    {
        MessageBarHost::show(win.get(), "Saved");
        MessageBarHost *host = MessageBarHost::of(win.get());
        QWidget *bar = host->currentBar();
        QVERIFY(bar);
        // For a window W pixels wide the bar spans x 16 to W-17, that is W-32 wide.
        QCOMPARE(bar->x(), 16);
        QCOMPARE(bar->width(), win->width() - 32);
        // bottom() is y + height - 1, so adding 1 gives the lower edge; taking off the 4 px shadow
        // leaves the visible bar 16 px above the window's bottom.
        QCOMPARE(bar->geometry().bottom() + 1 - 4, win->height() - 16); // 4 px of soft shadow below
        auto *label = bar->findChild<QLabel *>();
        QCOMPARE(label->text(), QString("Saved"));
        // Plain text, so markup in a message is shown as characters, not rendered.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void queuedAndTimed()
    {
        MessageBarHost *host = MessageBarHost::of(win.get());
        MessageBarOptions quick;
        quick.durationMs = 150;
        // The markup stays in currentText as given.
        host->enqueue("<b>first</b>", quick);
        host->enqueue("second", MessageBarOptions::error(150));
        QCOMPARE(host->currentText(), QString("<b>first</b>"));
        // While the first bar shows, the second waits in the queue.
        QCOMPARE(host->queuedCount(), 1);
        // After the first one's 150 ms, the second takes its place and the queue empties.
        QTRY_COMPARE(host->currentText(), QString("second"));
        QCOMPARE(host->queuedCount(), 0);
        QTRY_VERIFY(!host->isShowing());
        QCOMPARE(MessageBarHost::of(win.get()), host); // one host per window
    }

    void clearDropsTheQueue()
    {
        MessageBarHost *host = MessageBarHost::of(win.get());
        host->enqueue("a");
        host->enqueue("b");
        // clear removes the shown bar as well as the queued one.
        host->clear();
        QVERIFY(!host->isShowing());
        QCOMPARE(host->queuedCount(), 0);
    }

    void staysAboveDialogs()
    {
        MessageBarHost::showError(win.get(), "Amount must be greater than 0 to print receipt.");
        auto *card = new QWidget;
        card->setFixedSize(200, 100);
        ModalHost::show(win.get(), card);
        QWidget *bar = MessageBarHost::of(win.get())->currentBar();
        // The bar's centre in window coordinates; childAt gives the topmost widget there, so the
        // card opened after the bar must still lie below it.
        const QPoint p = bar->mapTo(win.get(), bar->rect().center());
        QWidget *top = win->childAt(p);
        QVERIFY(top == bar || bar->isAncestorOf(top));
    }
};

class ResponsiveSwitchTest : public QObject
{
    Q_OBJECT
private slots:
    // The layout is narrow at a width of 1199 and desktop from 1200 on, both ways.
    void switchesAtTwelveHundred()
    {
        auto win = makeWindow(1199, 700);
        QList<bool> builds;
        // The builder is called with the current flag each time the switch rebuilds; builds
        // records every call.
        auto *sw = new ResponsiveSwitch([&](bool desktop) {
            builds << desktop;
            return new QLabel(desktop ? "desktop" : "narrow");
        });
        win->layout()->addWidget(sw);
        QVERIFY(showWindow(win.get()));
        QVERIFY(!sw->isDesktopLayout());
        QVERIFY(!Responsive::isDesktop(sw));
        win->resize(1200, 700);
        QTRY_VERIFY(sw->isDesktopLayout());
        QVERIFY(Responsive::isDesktop(sw));
        QCOMPARE(builds.last(), true);
        // The number of builds so far, to show the widening below adds none.
        const int count = int(builds.size());
        win->resize(1500, 700); // still desktop: nothing rebuilt
        QTest::qWait(20);
        QCOMPARE(int(builds.size()), count);
        win->resize(1199, 700);
        QTRY_VERIFY(!sw->isDesktopLayout());
    }
};

DK_REGISTER_TEST(ModalHostTest)
DK_REGISTER_TEST(MessageBarTest)
DK_REGISTER_TEST(ResponsiveSwitchTest)

#include "tst_hosts.moc"
