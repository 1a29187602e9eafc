// The main shell tells the operator of a record kept after another counter deleted it: a
// member with khata dues added here, deleted on the other counter before this one
// synchronised, is created again with its dues, and the shell's red bar names it.
#include "support/test_registry.h"

#include "frame_fixture.h"

#include "core/sync/sync_service.h"
#include "core/theme/tones.h"
#include "core/utils/time_utils.h"
#include "database/repositories/record_repositories.h"
#include "core/utils/operator_notices.h"
#include "database/safeguards/member_balance.h"

using namespace dk;
using namespace dk::test;

class KeptRecordBarTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FrameFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<FrameFixture>();
        OperatorNotices::instance().take(OperatorNotices::Kind::KeptRecord);
    }
    void cleanup()
    {
        fx.reset();
        OperatorNotices::instance().take(OperatorNotices::Kind::KeptRecord);
    }

    void aMemberKeptWithItsDuesIsToldOnTheShell_data()
    {
        QTest::addColumn<bool>("deletedThere");
        QTest::newRow("deleted on the other counter: its read and update answered 404") << true;
        QTest::newRow("control: still on the back-end") << false;
    }
    void aMemberKeptWithItsDuesIsToldOnTheShell()
    {
        QFETCH(bool, deletedThere);
        ApiConstants::setConnectivityHostForTests(QStringLiteral("127.0.0.1"));
        const backend::Account account = fx->signedIn();
        StandIn &standIn = fx->auth.standIn;
        const HttpResult created = standIn.post("/api/memcreate", R"({"name":"Bilal","number":"+923001112223"})", account.token);
        QCOMPARE(created.status, 201);
        const qint64 serverId = created.data().value("id").toInteger();
        await(MemberRepository::instance().syncWithServer());
        QVERIFY(fx->startRoot());
        QVERIFY(fx->waitForShell());

        // 500 on Bilal's khata here; the owner deletes him on the other counter first.
        const auto members = await(MemberRepository::instance().list()).rows;
        QCOMPARE(members.size(), 1);
        QVERIFY(await(member_balance::addDebt(*members.first().id, 500, isoNow())));
        if (deletedThere) QCOMPARE(standIn.del(QStringLiteral("/api/deletemember/%1").arg(serverId), account.token).status, 200);
        QVERIFY(await(SyncService::instance().syncAll()));

        const QString told = QStringLiteral("Bilal was deleted on another counter; kept with its dues");
        if (deletedThere) {
            QTRY_COMPARE_WITH_TIMEOUT(fx->messageText(), told, 10000);
            QCOMPARE(fx->messageColour(), QColor::fromRgba(tone::red));
        } else {
            QTest::qWait(300);
            QCOMPARE(fx->messageText(), QString());
        }
        // Either way the back-end holds Bilal once, with the dues.
        const QJsonArray listed = standIn.get("/api/allmembers", account.token).list();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().toObject().value("name").toString(), QStringLiteral("Bilal"));
        QCOMPARE(listed.first().toObject().value("current_balance").toDouble(), 500.0);
    }
};

DK_REGISTER_TEST(KeptRecordBarTest)
#include "tst_kept_record_bar.moc"
