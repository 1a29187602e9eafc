// One computer, two clubs in turn: club A's owner signs out with A's day not all pushed (a
// member being created, games being pushed, an unpaid bill, a push whose reply was lost) and
// club B's owner signs in on the same counter. Nothing of A's is shown to B, billed, counted
// for B or pushed into B's account; whatever of A's was not pushed stays pending for A, and
// A's next sign-in pushes it to A's account, once.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "core/sync/sync_service.h"
#include "database/repositories/game_repository.h"
#include "core/utils/clock.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "services/auth_service.h"

#include <QJsonArray>
#include <QtTest>

using namespace dk;
using test::await;

namespace {

constexpr MemberLoad kForced{.force = true};

// What A leaves behind at sign-out.
enum class Left {
    MemberBeingCreated, // A's new member (with a khata of 700) waits for its creation to go
    GamesBeingPushed,   // A's Sync is pushing two paid games
    UnpaidBill,         // A's ended game of 300, not paid, not pushed
    LostPush,           // A's game whose push was stored but whose reply was lost
    AllPushed,          // the control: everything of A's reached A's account
};

} // namespace

Q_DECLARE_METATYPE(Left)

class TwoClubsTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    backend::Account m_clubB;
    qint64 m_tableServerId = 0;

    QString gamePushPath() const { return QStringLiteral("/api/gameend/%1").arg(m_tableServerId); }

    static qint64 tableId() { return test::RecordsFixture::localRows(QStringLiteral("tables")).first().value("id").toLongLong(); }

    // An ended game of A's, played today.
    static GameModel endedGame(const QString &start, double total)
    {
        GameModel g;
        g.tableId = tableId();
        g.gameType = QStringLiteral("Century");
        g.playerMode = QStringLiteral("Single");
        g.startTime = GameProvider::formatTime(Clock::now().addSecs(-3600)).left(11) + start;
        g.endTime = GameProvider::formatTime(Clock::now());
        g.pricePerMinute = 5;
        g.totalPrice = total;
        g.status = QStringLiteral("unpaid");
        return g;
    }

    static qint64 playAndPay(GameProvider &games, const QString &start, double total)
    {
        const GameModel stored = *await(games.createGame(endedGame(start, total)));
        const qint64 ticket = await(games.mergeGames({*stored.id}));
        await(games.payBill({*stored.id}, ticket, LocalPaymentMode::cash, std::nullopt, total));
        return *stored.id;
    }

    static std::optional<MemberModel> named(const MemberProvider &members, const QString &name)
    {
        for (const MemberModel &m : members.members())
            if (m.name == name) return m;
        return std::nullopt;
    }

    void waitForRequest(const QString &method, const QString &path)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!f.requestsTo(method, path).isEmpty(), 5000);
    }

    // The club signs in on the login screen (its records are synchronised before the login
    // ends); answers the club with the token its sign-in was given.
    static backend::Account signIn(backend::Account club)
    {
        const std::optional<QString> failure = await(AuthService::instance().login({club.email, club.password}), 30000);
        if (failure) QTest::qFail(qPrintable(*failure), __FILE__, __LINE__);
        club.token = SessionManager::instance().token().value_or(QString());
        return club;
    }

    // What a club's screens do after a sign-in, and its Sync.
    static void loadAndSync(GameProvider &games, MemberProvider &members)
    {
        await(games.syncPending());
        await(members.syncNow());
        await(members.loadMembers(kForced));
        await(games.loadGames());
        await(games.loadUnpaidGames());
    }

private slots:
    void init()
    {
        f.start();
        m_clubB = f.standIn->club(QStringLiteral("second@club.test"));
        AuthService::instance().setSyncAfterLogin([]() -> QCoro::Task<> { co_await SyncService::instance().syncAll(); });
        m_tableServerId =
            f.standIn->post("/api/tables", R"({"table_name":"Table 1"})", f.account.token).data().value("id").toInteger();
        await(SyncService::instance().syncAll());
    }
    void cleanup()
    {
        AuthService::instance().setSyncAfterLogin({});
        f.stop();
    }

    void nothingOfOneClubReachesTheOther_data()
    {
        QTest::addColumn<Left>("left");
        QTest::addColumn<int>("gamesOfA");   // A's games, on A's account and here
        QTest::addColumn<int>("unpaidOfA");  // of them unpaid
        QTest::addColumn<bool>("memberOfA"); // A's member Zain, with a khata of 700
        QTest::newRow("A's member being created") << Left::MemberBeingCreated << 0 << 0 << true;
        QTest::newRow("A's Sync pushing games") << Left::GamesBeingPushed << 2 << 0 << false;
        QTest::newRow("A's unpaid bill") << Left::UnpaidBill << 1 << 1 << false;
        QTest::newRow("A's lost push and B's Sync") << Left::LostPush << 1 << 0 << false;
        QTest::newRow("control: A's pushes were done") << Left::AllPushed << 1 << 0 << true;
    }
    void nothingOfOneClubReachesTheOther()
    {
        QFETCH(Left, left);
        QFETCH(int, gamesOfA);
        QFETCH(int, unpaidOfA);
        QFETCH(bool, memberOfA);
        GameProvider games;
        MemberProvider members;
        await(members.loadMembers(kForced));
        await(games.loadGames());

        // A's day, as it stands when A signs out.
        f.standIn->server->clearRequests();
        switch (left) {
        case Left::MemberBeingCreated: {
            // The member's creation waits its turn behind a slow synchronisation of members.
            f.slowRoute("GET", "/api/allmembers", 1500);
            MemberRepository::instance().syncWithServer();
            waitForRequest("GET", "/api/allmembers");
            const std::optional<MemberModel> zain = await(members.addMember(NewMember{.name = QStringLiteral("Zain")}));
            QVERIFY(zain);
            QVERIFY(await(members.addKhataDebt(*zain, 700)));
            break;
        }
        case Left::GamesBeingPushed:
            playAndPay(games, QStringLiteral("09:00:00"), 200);
            playAndPay(games, QStringLiteral("10:00:00"), 250);
            // The first push is handled at once; its reply comes late.
            f.slowRoute("POST", gamePushPath(), 1500);
            games.syncPending();
            waitForRequest("POST", gamePushPath());
            break;
        case Left::UnpaidBill:
            QVERIFY(await(games.createGame(endedGame(QStringLiteral("09:00:00"), 300))));
            break;
        case Left::LostPush: {
            playAndPay(games, QStringLiteral("09:00:00"), 200);
            backend::Override lost;
            lost.routeReply = true;
            lost.drop = true;
            lost.times = 1;
            f.standIn->server->setOverride("POST", gamePushPath(), lost);
            await(games.syncPending());
            QCOMPARE(f.serverList(QStringLiteral("/api/all")).size(), 1); // stored, its reply lost
            break;
        }
        case Left::AllPushed: {
            playAndPay(games, QStringLiteral("09:00:00"), 200);
            const std::optional<MemberModel> zain = await(members.addMember(NewMember{.name = QStringLiteral("Zain")}));
            QVERIFY(zain);
            QVERIFY(await(members.addKhataDebt(*zain, 700)));
            await(games.syncPending());
            await(members.syncNow());
            break;
        }
        }
        if (QTest::currentTestFailed()) return;

        // A signs out; B signs in on the same counter, and B's screens load; B synchronises.
        await(AuthService::instance().logout());
        signIn(m_clubB);
        f.standIn->server->clearOverrides();
        f.idle();
        loadAndSync(games, members);
        f.idle();
        await(GameRepository::instance().syncWithServer()); // A's pushes under way have ended

        // B's screens and figures show nothing of A's.
        QVERIFY(games.games().isEmpty());
        QVERIFY(games.unpaidGames().isEmpty());
        QCOMPARE(games.todaySales(), 0.0);
        QCOMPARE(games.pendingSyncCount(), 0);
        QVERIFY(members.members().isEmpty());
        // Nothing of A's went into B's account.
        QVERIFY(f.serverList(QStringLiteral("/api/all"), &m_clubB).isEmpty());
        QVERIFY(f.serverList(QStringLiteral("/api/allmembers"), &m_clubB).isEmpty());

        // B signs out, A signs in again: A's rows are there, and what was pending reaches A's
        // account, once.
        await(AuthService::instance().logout());
        const backend::Account clubA = signIn(f.account);
        loadAndSync(games, members);
        f.idle();
        QCOMPARE(games.games().size(), gamesOfA);
        QCOMPARE(games.unpaidGames().size(), unpaidOfA);
        QCOMPARE(games.pendingSyncCount(), 0);
        for (const GameModel &g : games.games()) QVERIFY(g.serverId);
        const QJsonArray onA = f.serverList(QStringLiteral("/api/all"), &clubA);
        QCOMPARE(onA.size(), gamesOfA);
        double totals = 0;
        for (const GameModel &g : games.games()) totals += g.totalPrice.value_or(0);
        double totalsOnA = 0;
        for (const QJsonValue &g : onA) totalsOnA += g.toObject().value("total_price").toDouble();
        QCOMPARE(totalsOnA, totals);
        const QJsonArray membersOnA = f.serverList(QStringLiteral("/api/allmembers"), &clubA);
        QCOMPARE(membersOnA.size(), memberOfA ? 1 : 0);
        if (memberOfA) {
            QCOMPARE(membersOnA.first().toObject().value("current_balance").toDouble(), 700.0);
            QCOMPARE(named(members, QStringLiteral("Zain"))->currentBalance, 700.0);
            QCOMPARE(named(members, QStringLiteral("Zain"))->isSynced, 1);
        }
        // And B's account still holds nothing of A's.
        QVERIFY(f.serverList(QStringLiteral("/api/all"), &m_clubB).isEmpty());
        QVERIFY(f.serverList(QStringLiteral("/api/allmembers"), &m_clubB).isEmpty());
    }
};

DK_REGISTER_TEST(TwoClubsTest)
#include "tst_two_clubs.moc"
