#pragma once
// Shared set-up of the dashboard tab tests: a signed-in club against the stand-in, a fresh
// data folder, the application's holders, games written straight into the local store, and
// a shown window holding one tab.
#include "auth/auth_fixture.h"
#include "support/game_builders.h"
#include "support/wait.h"

#include "app/app_providers.h"
#include "core/utils/clock.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/table_provider.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace dk::test {

// A drag from the middle of `target` down by `dy` pixels in small steps, as a finger or a
// mouse pulls a list.
inline void dragDown(QWidget *target, int dy)
{
    const QPoint start = target->rect().center();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, start);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        const QPointF at(start + QPoint(0, dy * i / steps));
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
}

class TabFixture
{
public:
    TabFixture()
    {
        account = auth.owner();
        signIn(account);
        ApiConstants::setConnectivityHostForTests(QString()); // offline unless a test says otherwise
        providers = std::make_unique<AppProviders>();
        providers->makeCurrent();
    }
    ~TabFixture()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        providers.reset();
        ApiConstants::setConnectivityHostForTests(std::nullopt);
        Clock::reset();
    }

    void online(bool on)
    {
        ApiConstants::setConnectivityHostForTests(on ? std::optional<QString>(QStringLiteral("127.0.0.1"))
                                                     : std::optional<QString>(QString()));
    }

    GameProvider &games() { return providers->games(); }
    TableProvider &tables() { return providers->tables(); }

    // A game of the signed-in club.
    qint64 store(GameModel g)
    {
        g.snookerClubId = account.userId;
        return await(GameDao().insertOrReplace(g));
    }
    void load() { await(games().loadGames()); }
    TableModel addTable(const QString &name)
    {
        auto t = await(tables().addTable(NewTable{.tableName = name, .defaultMinutes = std::nullopt}));
        if (!t) QTest::qFail("the table was not stored", __FILE__, __LINE__);
        return t.value_or(TableModel());
    }

    // Shows `tab` alone in a window of the given size.
    template <typename Tab>
    Tab *show(Tab *tab, int width = 1400, int height = 900)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(tab);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
        QTest::qWait(20);
        return tab;
    }

    QString messageText() const
    {
        MessageBarHost *host = MessageBarHost::of(window.get());
        return host && host->isShowing() ? host->currentText() : QString();
    }
    ModalRoute *dialog() const { return ModalHost::top(window.get()); }

    AuthFixture auth;
    backend::Account account;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<QWidget> window;
};

} // namespace dk::test
