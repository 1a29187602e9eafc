#pragma once
// Shared set-up of the frame tests: a stand-in back-end, a fresh data folder, a fake window
// manager and URL opener, and the application root in a shown window.
#include "auth/auth_fixture.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "core/network/api_client.h"
#include "core/platform/url_opener.h"
#include "core/routes/navigator.h"
#include "core/security/local_pin_store.h"
#include "core/window/fake_window_manager.h"
#include "provider/game_provider.h"
#include "provider/settings_provider.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/message_bar.h"

#include <QAbstractButton>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace dk::test {

class FakeUrlOpener : public UrlOpener
{
public:
    FakeUrlOpener() { UrlOpener::setInstance(this); }
    bool open(const QUrl &url) override
    {
        opened << url.toString();
        return answer;
    }
    QStringList opened;
    bool answer = true;
};

class FrameFixture
{
public:
    FrameFixture()
    {
        MainShell::resetUpdateCheckForTests();
        ApiConstants::setConnectivityHostForTests(QString()); // offline unless a test says otherwise
    }
    ~FrameFixture()
    {
        ApiConstants::setConnectivityHostForTests(std::nullopt);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ApiClient::onUnauthorized = nullptr;
    }

    // Signs the club's owner in, as a previous run left it, optionally with a PIN and the lock.
    backend::Account signedIn(const std::optional<QString> &pin = std::nullopt, bool lock = false)
    {
        backend::Account account = auth.owner();
        signIn(account);
        if (pin && !await(LocalPinStore::save(*pin))) QTest::qFail("the PIN was not stored", __FILE__, __LINE__);
        SessionManager::instance().preferences().setBool(SettingsProvider::kPinLockKey, lock);
        return account;
    }

    // The root in a shown window, as main places it.
    AppRoot *startRoot(int width = 1400, int height = 900)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        root = new AppRoot(window.get());
        l->addWidget(root);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
        return root;
    }

    Navigator *nav() const { return root ? root->navigator() : nullptr; }
    QWidget *top() const { return nav() ? nav()->top() : nullptr; }
    MainShell *shell() const { return nav() ? MainShell::existing(nav()) : nullptr; }
    PinVerificationScreen *pinScreen() const { return qobject_cast<PinVerificationScreen *>(top()); }

    // Waits for the shell of a logged-in start.
    MainShell *waitForShell()
    {
        if (!QTest::qWaitFor([this] { return shell() != nullptr && nav()->isTop(shell()); }, 10000))
            QTest::qFail("no main shell was shown", __FILE__, __LINE__);
        return shell();
    }

    void enterPin(const QString &pin)
    {
        PinVerificationScreen *screen = pinScreen();
        QVERIFY(screen);
        for (const QChar c : pin) QTest::mouseClick(screen->keyButton(QString(c)), Qt::LeftButton);
    }

    // A running game in the game holder.
    void startGame()
    {
        GameModel g;
        g.tableId = 1;
        g.gameType = QStringLiteral("Century");
        g.playerMode = QStringLiteral("Single");
        g.startTime = QStringLiteral("2025-03-07 09:00:00");
        g.pricePerMinute = 10;
        QVERIFY(await(AppProviders::current()->games().createGame(g)).has_value());
        QVERIFY(AppProviders::current()->games().hasActiveGames());
    }

    QString messageText() const
    {
        MessageBarHost *host = MessageBarHost::of(window.get());
        return host && host->isShowing() ? host->currentText() : QString();
    }

    // The colour of the message bar shown now (its fill at the right end).
    QColor messageColour() const
    {
        MessageBarHost *host = MessageBarHost::of(window.get());
        QWidget *bar = host ? host->currentBar() : nullptr;
        if (!bar) return QColor();
        // Faded in: the bar drops its fading effect once the fade has ended (on a loaded machine
        // that can be later than the fade's length).
        if (!QTest::qWaitFor([host] { return !host->currentBar() || !host->currentBar()->graphicsEffect(); }, 5000))
            return QColor();
        if (!host->currentBar()) return QColor();
        bar = host->currentBar();
        const QImage image = bar->grab().toImage();
        return image.pixelColor(image.width() - 6, (image.height() - 4) / 2);
    }

    AuthFixture auth;
    FakeWindowManager wm;
    FakeUrlOpener urls;
    std::unique_ptr<QWidget> window;
    QPointer<AppRoot> root;
};

} // namespace dk::test
