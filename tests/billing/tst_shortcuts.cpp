/*
 * Exercises the app's keyboard shortcuts: the binding table from AppShortcuts, a ShortcutScope fed
 * with AppActions whose callbacks record their names, and the help dialog shown through ModalHost.
 * Bench builds a shown window holding a focused scope. send() delivers a key to the scope as
 * override, press and release events, and each test reads back the recorded calls and captured log
 * lines. The tests check that bindings fire only on an exact modifier match, once per press or
 * auto-repeat, and not while a modal route is open over the scope.
 */
#include "billing_test_support.h"
#include "support/test_registry.h"

#include "screens/monitoring/shortcuts/app_shortcuts.h"
#include "shared/widgets/modal_host.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace dk;
using namespace dk::test;

namespace {

// A scope in a shown window, its callbacks recording what they were asked.
struct Bench
{
    // Owns the window; the layout and the scope added to it are parented to the window and go with
    // it.
    std::unique_ptr<QWidget> window;
    ShortcutScope *scope = nullptr;
    // Names recorded by the callbacks, in firing order. The price callback records "price N" with
    // the index it receives.
    QStringList calls;

    Bench()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto *l = new QVBoxLayout(window.get());
        scope = new ShortcutScope;
        l->addWidget(scope);
        // rec makes a callback that appends its name. The nine callbacks are passed by position to
        // AppActions::build, and the last one takes the price index.
        auto rec = [this](const char *name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        scope->setActions(AppActions::build({rec("start"), rec("end"), rec("product"), rec("member"), rec("history"),
                                             rec("sync"), rec("dashboard"), rec("table"),
                                             [this](int i) { calls << QStringLiteral("price %1").arg(i); }}));
        window->show();
        // Focus goes to the scope only once the window is exposed, so key handling that depends on
        // focus sees the scope focused.
        if (QTest::qWaitForWindowExposed(window.get())) scope->setFocus();
    }
};

void send(QWidget *target, int key, Qt::KeyboardModifiers mods, bool repeat = false)
{
    // Sends the ShortcutOverride before the press, as Qt does for a real key, so a scope that
    // accepts the override can claim the key. The repeat flag marks all three events as
    // auto-repeat.
    QKeyEvent override(QEvent::ShortcutOverride, key, mods, QString(), repeat);
    QCoreApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), repeat);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, QString(), repeat);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

class ShortcutsTest : public QObject
{
    Q_OBJECT
private slots:
    void seventeenBindingsInOrder()
    {
        // 17 bindings: F1, F2, six Ctrl+letter keys ending with Ctrl+T at index 7, then Ctrl+1 to
        // Ctrl+9.
        const auto table = AppShortcuts::getShortcuts();
        QCOMPARE(table.size(), 17);
        QCOMPARE(table.first().first, (KeyActivator{Qt::Key_F1, Qt::NoModifier}));
        QCOMPARE(table.at(7).first, (KeyActivator{Qt::Key_T, Qt::ControlModifier}));
        QCOMPARE(table.last().first, (KeyActivator{Qt::Key_9, Qt::ControlModifier}));
        // Price indices are zero-based, so Ctrl+9 selects index 8.
        QCOMPARE(std::get<SelectPriceIntent>(table.last().second).index, 8);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("call");
        const int ctrl = Qt::ControlModifier;
        const int none = Qt::NoModifier;
        // Each bound key logs one line and makes one call; the digit N selects price N - 1.
        QTest::newRow("F1") << int(Qt::Key_F1) << none << QString::fromUtf16(u"\u2328\uFE0F [F1] \u2192 Start Game") << "start";
        QTest::newRow("F2") << int(Qt::Key_F2) << none << QString::fromUtf16(u"\u2328\uFE0F [F2] \u2192 End Game") << "end";
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+P] \u2192 Add Product") << "product";
        QTest::newRow("Ctrl+M") << int(Qt::Key_M) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+M] \u2192 Add Member") << "member";
        QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+H] \u2192 Open History") << "history";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+S] \u2192 Sync") << "sync";
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+D] \u2192 Dashboard") << "dashboard";
        QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+T] \u2192 New Table") << "table";
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+1] \u2192 Select Price 0") << "price 0";
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+5] \u2192 Select Price 4") << "price 4";
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << ctrl << QString::fromUtf16(u"\u2328\uFE0F [CTRL+9] \u2192 Select Price 8") << "price 8";
        // Rows with an empty line and call must produce nothing. They cover an extra Shift, Alt,
        // Meta or keypad modifier, a bare letter, and Ctrl with 0 or F1, which are unbound.
        QTest::newRow("Ctrl+Shift+P") << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::ShiftModifier) << "" << "";
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << "" << "";
        QTest::newRow("Alt+F2") << int(Qt::Key_F2) << int(Qt::AltModifier) << "" << "";
        QTest::newRow("Ctrl+keypad 3") << int(Qt::Key_3) << int(Qt::ControlModifier | Qt::KeypadModifier) << "" << "";
        QTest::newRow("Meta+Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::MetaModifier) << "" << "";
        QTest::newRow("P alone") << int(Qt::Key_P) << none << "" << "";
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << "" << "";
        QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << ctrl << "" << "";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, line);
        QFETCH(QString, call);
        Bench bench;
        LogCapture log;
        send(bench.scope, key, Qt::KeyboardModifiers(mods));
        // An empty expected text means no log line and no call at all.
        QCOMPARE(log.lines, line.isEmpty() ? QStringList{} : QStringList{line});
        QCOMPARE(bench.calls, call.isEmpty() ? QStringList{} : QStringList{call});
    }

    void heldKeyRepeats()
    {
        Bench bench;
        LogCapture log;
        send(bench.scope, Qt::Key_F1, Qt::NoModifier);
        // The auto-repeat sends still fire, one call and one log line each, so holding F1 starts a
        // game three times.
        send(bench.scope, Qt::Key_F1, Qt::NoModifier, true);
        send(bench.scope, Qt::Key_F1, Qt::NoModifier, true);
        QCOMPARE(bench.calls, (QStringList{"start", "start", "start"}));
        QCOMPARE(log.lines.size(), 3);
    }

    void keysReachTheScopeThroughAFocusedChild()
    {
        Bench bench;
        // The button is a child of the scope and takes focus, so the key reaches the scope only by
        // way of its focused child.
        auto *child = new QPushButton("x", bench.scope);
        child->show();
        child->setFocus();
        QTest::keyClick(child, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(bench.calls, QStringList{"sync"});
    }

    void nothingActsWhileADialogIsOpen()
    {
        Bench bench;
        LogCapture log;
        auto *content = new QLabel("dialog");
        QPointer<ModalRoute> route = ModalHost::show(bench.scope, content);
        // While the route is open, F1, F2 and Ctrl+P/H/T/5 sent to the scope, and F1 on the dialog
        // content, must neither call nor log.
        for (int key : {int(Qt::Key_F1), int(Qt::Key_F2)}) send(bench.scope, key, Qt::NoModifier);
        for (int key : {int(Qt::Key_P), int(Qt::Key_H), int(Qt::Key_T), int(Qt::Key_5)}) send(bench.scope, key, Qt::ControlModifier);
        QTest::keyClick(content, Qt::Key_F1);
        QVERIFY(bench.calls.isEmpty());
        QVERIFY(log.lines.isEmpty());
        route->close();
        // Delivers pending deferred deletes so the closed route is gone before F1 is sent again.
        // That F1 must then start a game.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        send(bench.scope, Qt::Key_F1, Qt::NoModifier);
        QCOMPARE(bench.calls, QStringList{"start"});
    }

    void everyCallbackIsRequired()
    {
        // Building with no callbacks throws std::invalid_argument rather than leaving a binding
        // without an action.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppActions::build({}));
    }

    void helpDialogCards()
    {
        // The help cards list History before Add Product, unlike the binding table, and fold the
        // nine digit bindings into one card.
        const QStringList keys{"F1", "F2", "CTRL + H", "CTRL + P", "CTRL + M", "CTRL + S", "CTRL + D", "CTRL + T", "CTRL + 1-9"};
        const QStringList labels{"Start Game", "End Game", "History", "Add Product", "Add Member", "Sync", "Dashboard",
                                 "New Table", "Select Price"};
        const auto cards = ShortcutHelpDialog::cards();
        QCOMPARE(cards.size(), 9);
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(cards[i].first, keys[i]);
            QCOMPARE(cards[i].second, labels[i]);
        }
        auto win = dialogWindow();
        ShortcutHelpDialog::show(win.get());
        ModalRoute *route = ModalHost::top(win.get());
        QVERIFY(route);
        // The barrier behind the help dialog is drawn at alpha 153 out of 255.
        QCOMPARE(route->options().barrierColor.alpha(), 153);
        QVERIFY(labelTexts(route->content()).contains("Keyboard Shortcuts"));
        QTest::mouseClick(route->content()->findChild<QAbstractButton *>("shortcutHelpClose"), Qt::LeftButton);
        // A click on the named close button puts the route into its closing state. The deferred
        // deletes are then flushed before the window goes.
        QVERIFY(route->isClosing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each card takes an equal share of its row with 4 pixels on each side, at the row's ends
    // too: 4 in from the panel's 20-pixel margin, 8 between two cards.
    void helpDialogCardsKeepFourPixelsAside()
    {
        auto win = dialogWindow();
        ShortcutHelpDialog::show(win.get());
        ModalRoute *route = ModalHost::top(win.get());
        QVERIFY(route);
        QWidget *panel = route->content();
        // QTRY because the panel reaches its 500-pixel width only after layout has run.
        QTRY_COMPARE(panel->width(), 500);
        QList<QWidget *> cards = panel->findChildren<QWidget *>(QStringLiteral("shortcutCard"));
        QCOMPARE(cards.size(), 9);
        // Sorting by y, then x, puts the cards in reading order, three per row.
        std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        for (int row = 0; row < 3; ++row) {
            QWidget *const *c = cards.constData() + row * 3;
            QCOMPARE(c[0]->x(), 20 + 4);
            // QRect::right() is x + width - 1, so right() + 1 is the first pixel after a card.
            QCOMPARE(c[2]->geometry().right() + 1, panel->width() - 20 - 4);
            QCOMPARE(c[1]->x() - (c[0]->geometry().right() + 1), 8);
            QCOMPARE(c[2]->x() - (c[1]->geometry().right() + 1), 8);
            // Each card is (500 - 2 x 20 - 6 x 4) / 3 = 145.33 pixels wide, so widths round to 145
            // or 146.
            QVERIFY(qAbs(c[0]->width() - c[2]->width()) <= 1);
        }
        route->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
DK_REGISTER_TEST(ShortcutsTest)

#include "tst_shortcuts.moc"
