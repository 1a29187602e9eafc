#include "support/test_registry.h"

#include "frame_fixture.h"

#include "core/routes/app_routes.h"
#include "support/fit_checks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace dk;
using namespace dk::test;

// The PIN screen's keypad and check, and the gate in front of the dashboard.
class PinScreenTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;

    // The root on the welcome page, signed in with the PIN and the lock given.
    QWidget *welcome(const std::optional<QString> &pin, bool lock)
    {
        fx->signedIn(pin, lock);
        SessionManager::instance().preferences().setBool(QStringLiteral("is_logged_in"), false);
        restartSession();
        if (!fx->startRoot()) return nullptr;
        return fx->top();
    }

    // The gate asked in a coroutine of its own, and its answer once given.
    struct Gate
    {
        bool answered = false;
        bool answer = false;
        std::optional<QCoro::Task<>> task;

        void ask(QWidget *caller) { task.emplace(run(caller)); }
        QCoro::Task<> run(QWidget *caller)
        {
            answer = co_await PinVerificationScreen::checkAndShow(caller);
            answered = true;
        }
    };

    PinVerificationScreen *pushScreen()
    {
        auto *screen = new PinVerificationScreen;
        fx->nav()->push(screen, {}, false);
        return screen;
    }

    void press(PinVerificationScreen *s, const QString &keys)
    {
        for (const QChar c : keys) QTest::mouseClick(s->keyButton(QString(c)), Qt::LeftButton);
    }

private slots:
    void init() { fx = std::make_unique<FrameFixture>(); }
    void cleanup() { fx.reset(); }

    void deleteAndTheKeyboard()
    {
        QVERIFY(welcome(QStringLiteral("1234"), true));
        PinVerificationScreen *s = pushScreen();
        press(s, QStringLiteral("123"));
        QCOMPARE(s->enteredCount(), 3);
        for (int i = 0; i < 4; ++i) QTest::mouseClick(s->keyButton(PinVerificationScreen::kDelete), Qt::LeftButton);
        QCOMPARE(s->enteredCount(), 0);
        // The computer's keyboard enters nothing.
        QTest::keyClicks(fx->window.get(), QStringLiteral("1234"));
        QTest::keyClick(fx->window.get(), Qt::Key_Space);
        QTest::keyClick(fx->window.get(), Qt::Key_Escape);
        QCOMPARE(s->enteredCount(), 0);
        QCOMPARE(fx->top(), s);
    }

    void theWholeScreenIsSeenOrReached_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("1366 x 768 maximised under openbox") << QSize(1366, 749) << false;
        QTest::newRow("1366 x 768 maximised over a taskbar") << QSize(1366, 697) << false;
        QTest::newRow("800 x 600") << QSize(800, 600) << true;
    }
    // Where the window can hold the screen, every line of it is seen, the footer too; where it
    // cannot, the page scrolls and its end brings the footer whole.
    void theWholeScreenIsSeenOrReached()
    {
        QFETCH(QSize, window);
        QFETCH(bool, scrolls);
        QVERIFY(welcome(QStringLiteral("1234"), true));
        PinVerificationScreen *s = pushScreen();
        fx->window->resize(window);
        auto *scroll = s->findChild<QScrollArea *>();
        auto *footer = s->findChild<QLabel *>(QStringLiteral("pinFooter"));
        QVERIFY(scroll && footer);
        QTRY_COMPARE(scroll->viewport()->height(), window.height());
        QTest::qWait(50);
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        if (scrolls) {
            QVERIFY(!seenWhole(footer, scroll->viewport()));
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        }
        QVERIFY2(seenWhole(footer, scroll->viewport()),
                 qPrintable(QStringLiteral("%1 of the footer's %2 px seen")
                                .arg(seenPart(footer, scroll->viewport()).height())
                                .arg(footer->height())));
    }

    void wrongThenRightPin()
    {
        QVERIFY(welcome(QStringLiteral("1234"), true));
        PinVerificationScreen *s = pushScreen();
        QSignalSpy answered(s, &PinVerificationScreen::answered);
        press(s, QStringLiteral("9999"));
        // The fourth digit starts the check at once; keys are ignored meanwhile.
        QVERIFY(s->isVerifying());
        QVERIFY(s->display()->showsSpinners());
        press(s, QStringLiteral("5"));
        QTest::mouseClick(s->keyButton(PinVerificationScreen::kDelete), Qt::LeftButton);
        QCOMPARE(s->enteredCount(), 4);
        QTRY_VERIFY(!s->isVerifying());
        QCOMPARE(s->errorText(), std::optional<QString>(PinVerificationScreen::kIncorrectPin));
        QCOMPARE(s->enteredCount(), 0);
        QTest::qWait(50);
        QVERIFY(s->errorText().has_value());
        press(s, QStringLiteral("1"));
        QCOMPARE(s->errorText(), std::nullopt);
        press(s, QStringLiteral("234"));
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.first().first().toBool(), true);
        QTRY_VERIFY(!fx->nav()->contains(s));
    }

    void gate_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("pin"); // "-" for none
        QTest::addColumn<bool>("showsScreen");
        QTest::newRow("lock off") << false << "1234" << false;
        QTest::newRow("lock on, no PIN") << true << "-" << false;
        QTest::newRow("lock on, PIN stored") << true << "1234" << true;
    }
    void gate()
    {
        QFETCH(bool, lock);
        QFETCH(QString, pin);
        QFETCH(bool, showsScreen);
        QWidget *caller = welcome(pin == "-" ? std::nullopt : std::optional<QString>(pin), lock);
        QVERIFY(caller);
        Gate gate;
        gate.ask(caller);
        if (showsScreen) {
            QTRY_VERIFY(fx->pinScreen());
            QVERIFY(!gate.answered);
            QTest::mouseClick(fx->pinScreen()->backButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(gate.answered);
        QCOMPARE(gate.answer, !showsScreen);
        QCOMPARE(fx->top(), caller);
    }

    // A PIN store that cannot be read keeps the gate shut (although hasPin answers false on
    // a database error): the PIN screen shows, not even the stored PIN opens it, and "Back to
    // Monitoring" answers false.
    void anUnreadablePinStoreKeepsTheGateShut()
    {
        QWidget *caller = welcome(QStringLiteral("1234"), true);
        QVERIFY(caller);
        auto drop = [](QSqlDatabase &db) { sql::exec(db, QStringLiteral("DROP TABLE users")); };
        await(DatabaseHelper::instance().run(drop));
        QVERIFY(!await(AppProviders::current()->settings().hasPin()));
        Gate gate;
        gate.ask(caller);
        QTRY_VERIFY(fx->pinScreen());
        PinVerificationScreen *s = fx->pinScreen();
        // The right PIN and a wrong one alike: the PIN could not be read, not "incorrect".
        for (const QString &entry : {QStringLiteral("1234"), QStringLiteral("9999")}) {
            press(s, entry);
            QTRY_VERIFY(!s->isVerifying());
            QCOMPARE(s->errorText(), std::optional<QString>(PinVerificationScreen::kPinUnreadable));
            QVERIFY(!gate.answered);
            QCOMPARE(fx->top(), s);
        }
        QTest::mouseClick(s->backButton(), Qt::LeftButton);
        QTRY_VERIFY(gate.answered);
        QVERIFY(!gate.answer);
        QCOMPARE(fx->top(), caller);
    }

    // The window goes while the gate waits for the PIN: the gate answers "no" then, and
    // nothing is left waiting.
    void theGateAnswersNoWhenTheWindowGoes()
    {
        QWidget *caller = welcome(QStringLiteral("1234"), true);
        QVERIFY(caller);
        Gate gate;
        gate.ask(caller);
        QTRY_VERIFY(fx->pinScreen());
        fx->window.reset();
        QVERIFY(gate.answered);
        QVERIFY(!gate.answer);
    }

    void aBlankStoredPinOpensTheGate()
    {
        QWidget *caller = welcome(std::nullopt, true);
        QVERIFY(caller);
        auto store = [](QSqlDatabase &db) {
            sql::insert(db, QStringLiteral("users"), OrderedMap{{"server_id", SessionManager::instance().userId().value()},
                                                               {"pin", "   "}, {"is_synced", 1}});
        };
        await(DatabaseHelper::instance().run(store));
        QVERIFY(await(PinVerificationScreen::checkAndShow(caller)));
        QCOMPARE(fx->top(), caller);
    }

    void theNamedRouteAnswersToWhoeverPushedIt()
    {
        QVERIFY(welcome(QStringLiteral("1234"), true));
        QVariant result;
        fx->nav()->pushNamedForResult(AppRoutes::kPinVerification, [&](const QVariant &r) { result = r; });
        QVERIFY(fx->pinScreen());
        press(fx->pinScreen(), QStringLiteral("1234"));
        QTRY_COMPARE(result, QVariant(true));
    }
};

DK_REGISTER_TEST(PinScreenTest)
#include "tst_pin_screen.moc"
