#include "support/test_registry.h"

#include "core/constants/api_constants.h"
#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QtTest>

using namespace dk;

class ApiConstantsTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ApiConstants::setServerRootForTests(std::nullopt);
        ApiConstants::setConnectivityHostForTests(std::nullopt);
        qunsetenv("DORVEL_SERVER_ROOT");
        qunsetenv("DORVEL_CONNECTIVITY_HOST");
    }

    void rootFromDefaultEnvironmentAndOverride()
    {
        qunsetenv("DORVEL_SERVER_ROOT");
        QCOMPARE(ApiConstants::serverRoot(), ApiConstants::kDefaultServerRoot);
        QVERIFY(ApiConstants::serverRoot().startsWith(QLatin1String("https://")));
        qputenv("DORVEL_SERVER_ROOT", "http://127.0.0.1:8765/");
        QCOMPARE(ApiConstants::serverRoot(), QStringLiteral("http://127.0.0.1:8765"));
        QCOMPARE(ApiConstants::baseUrl(), QStringLiteral("http://127.0.0.1:8765/api"));
        QCOMPARE(ApiConstants::storageUrl(), QStringLiteral("http://127.0.0.1:8765/storage"));
        ApiConstants::setServerRootForTests(QStringLiteral("http://10.0.0.5"));
        QCOMPARE(ApiConstants::serverRoot(), QStringLiteral("http://10.0.0.5"));

        QCOMPARE(ApiConstants::connectivityHost(), ApiConstants::kDefaultConnectivityHost);
        qputenv("DORVEL_CONNECTIVITY_HOST", "localhost");
        QCOMPARE(ApiConstants::connectivityHost(), QStringLiteral("localhost"));
        ApiConstants::setConnectivityHostForTests(QStringLiteral("example.org"));
        QCOMPARE(ApiConstants::connectivityHost(), QStringLiteral("example.org"));
    }

    // The bearer token travels over https, or over plain http to this computer only.
    void serverRootRefusal_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("refused");
        QTest::newRow("https") << "https://api.club.example" << false;
        QTest::newRow("https, upper case") << "HTTPS://API.CLUB.EXAMPLE:8443" << false;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8765" << false;
        QTest::newRow("http to another loopback address") << "http://127.5.6.7" << false;
        QTest::newRow("http to localhost") << "http://LocalHost:8000" << false;
        QTest::newRow("http to ::1") << "http://[::1]:8000" << false;
        QTest::newRow("http to a LAN address") << "http://192.168.1.20:8000" << true;
        QTest::newRow("http to a host name") << "http://api.club.example" << true;
        QTest::newRow("http to a name starting like localhost") << "http://localhost.club.example" << true;
        QTest::newRow("http to 0.0.0.0") << "http://0.0.0.0:8000" << true;
        QTest::newRow("another scheme") << "ftp://api.club.example" << true;
        QTest::newRow("no scheme") << "api.club.example" << true;
        QTest::newRow("not an address") << "http://" << true;
    }
    void serverRootRefusal()
    {
        QFETCH(QString, root);
        QFETCH(bool, refused);
        ApiConstants::setServerRootForTests(root);
        const std::optional<QString> refusal = ApiConstants::serverRootRefusal();
        QCOMPARE(refusal.has_value(), refused);
        if (refusal) QVERIFY(refusal->contains(QLatin1String("https")));
    }
    // The refusal names the address, but never a password written into it.
    void serverRootRefusalHidesUserInfo()
    {
        ApiConstants::setServerRootForTests(QStringLiteral("http://owner:s3cret@192.168.1.20:8000"));
        const std::optional<QString> refusal = ApiConstants::serverRootRefusal();
        QVERIFY(refusal);
        QVERIFY(refusal->contains(QLatin1String("http://192.168.1.20:8000")));
        QVERIFY(!refusal->contains(QLatin1String("s3cret")));
        QVERIFY(!refusal->contains(QLatin1String("owner")));
    }

    void builders_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("https://root.test/api");
        ApiConstants::setServerRootForTests(QStringLiteral("https://root.test"));
        QTest::newRow("table") << ApiConstants::tableById(5) << base + "/tables/5";
        QTest::newRow("pricelist") << ApiConstants::pricelistById(6) << base + "/pricelists/6";
        QTest::newRow("product") << ApiConstants::productById(7) << base + "/products/7";
        QTest::newRow("expense") << ApiConstants::expenseById(8) << base + "/updateexpenses/8";
        QTest::newRow("delete expense") << ApiConstants::deleteExpenseById(9) << base + "/deleteexpenses/9";
        QTest::newRow("table history") << ApiConstants::tableHistory(10) << base + "/table-history/10";
        QTest::newRow("end game") << ApiConstants::endGame(11) << base + "/gameend/11";
        QTest::newRow("delete game") << ApiConstants::deleteGame(1234567890123) << base + "/delete/1234567890123";
        QTest::newRow("single member") << ApiConstants::singleMemberById(3) << QStringLiteral("/api/singlemember/3");
        QTest::newRow("update member") << ApiConstants::updateMemberById(3) << QStringLiteral("/api/updatemem/3");
        QTest::newRow("delete member") << ApiConstants::deleteMemberById(3) << QStringLiteral("/api/deletemember/3");
        QTest::newRow("member payment") << ApiConstants::memberPaymentById(3) << QStringLiteral("/api/paymentmem/3");
        ApiConstants::setServerRootForTests(std::nullopt);
    }
    void builders()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void addresses()
    {
        ApiConstants::setServerRootForTests(QStringLiteral("https://root.test"));
        QCOMPARE(ApiClient::resolve(ApiConstants::allMembers).toString(), QStringLiteral("https://root.test/api/allmembers"));
        QCOMPARE(ApiClient::resolve(QStringLiteral("http://other.test/x")).toString(), QStringLiteral("http://other.test/x"));
        QVERIFY(ApiClient::isServerAddress(QUrl(QStringLiteral("https://root.test/api/x"))));
        QVERIFY(ApiClient::isServerAddress(QUrl(QStringLiteral("https://ROOT.test:443/api/x"))));
        QVERIFY(!ApiClient::isServerAddress(QUrl(QStringLiteral("http://root.test/api/x"))));
        QVERIFY(!ApiClient::isServerAddress(QUrl(QStringLiteral("https://root.test:8443/api/x"))));
        QVERIFY(!ApiClient::isServerAddress(QUrl(QStringLiteral("https://root.test.evil.test/api/x"))));
        QVERIFY(!ApiClient::isServerAddress(QUrl(QStringLiteral("https://evil.test/?https://root.test"))));
    }
};

class ConnectivityTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ApiConstants::setConnectivityHostForTests(std::nullopt);
        ConnectivityService::instance().setLookupLimit(ConnectivityService::kDefaultLookupLimit);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("connected");
        QTest::newRow("resolvable") << QStringLiteral("localhost") << true;
        QTest::newRow("address literal") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("no such host") << QStringLiteral("no-such-host.invalid") << false;
        QTest::newRow("malformed") << QStringLiteral("bad..name") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void answers()
    {
        QFETCH(QString, host);
        QFETCH(bool, connected);
        ApiConstants::setConnectivityHostForTests(host);
        // Whether the resolver fails at once or hangs, the answer comes within the limit.
        ConnectivityService::instance().setLookupLimit(std::chrono::milliseconds(1500));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QCoro::waitFor(ConnectivityService::instance().isConnected()), connected);
        QVERIFY(clock.elapsed() < 3000);
    }
};

DK_REGISTER_TEST(ApiConstantsTest)
DK_REGISTER_TEST(ConnectivityTest)
#include "tst_api_constants.moc"
