// The canteen product holder: stock changes from several pickers, failures kept as text.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "provider/product_provider.h"

#include <QTcpServer>
#include <QtTest>

using namespace dk;
using test::await;

// Each test gets a fresh records fixture, because init starts it and cleanup stops it; the tests
// switch it offline, refuse statements on a table, or read back stored rows and back-end lists
// through it.
class ProductProviderTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;

    // Reads the stored row of the products table with this local id, which lets a test compare the
    // holder's copy with what actually reached the store.
    static QVariantMap row(qint64 localId) { return test::localRow(QStringLiteral("products"), localId); }

    // Starts at quantity 10 and cost 120, so two sales of 2 and 3 leave 10 − 2 − 3 = 5, and a
    // refused edit to 150 must leave 120.
    static NewProduct cola() { return {.name = QStringLiteral("Cola"), .cost = 120, .category = QStringLiteral("Drinks"), .quantity = 10}; }

    // A back-end address where nothing listens: every call fails to connect.
    static QString deadRoot()
    {
        // Listening on port 0 takes a port the system hands out. Closing the probe straight after
        // leaves that port with no listener, so every request to the returned address fails to
        // connect rather than reaching the fixture's back-end.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Two pickers sell from the same item at once: both sales count, here and on the
    // back-end.
    void salesFromTwoPickersBothCount()
    {
        ProductProvider p;
        const auto item = await(p.addProduct(cola()));
        QVERIFY(item);
        // Lets the add's background work run to its end first, so both stock changes start from a
        // row that is already settled.
        f.idle();

        // Both changes are started before either is awaited, so they overlap. If one lost the
        // other's delta, the quantity would be 8 or 7 instead of 5.
        auto first = p.adjustStock({.productId = *item->id, .delta = -2});
        auto second = p.adjustStock({.productId = *item->id, .delta = -3});
        QVERIFY(await(first));
        QVERIFY(await(second));
        QCOMPARE(p.getById(*item->id)->quantity, 5);
        QCOMPARE(row(*item->id).value("quantity").toLongLong(), 5);
        QVERIFY(!p.isLoading());
        QVERIFY(!p.error());

        // After the pushes end, the row is marked synced and the back-end holds exactly one
        // product, whose quantity also reflects both sales.
        f.idle();
        QCOMPARE(row(*item->id).value("is_synced").toInt(), 1);
        const QJsonArray onServer = f.serverList(QStringLiteral("/api/products"));
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().toObject().value("quantity").toInt(), 5);
    }

    void stockChangeOfAnItemNoLongerStoredIsAnsweredAsFailure()
    {
        f.setOnline(false);
        ProductProvider p;
        const auto item = await(p.addProduct(cola()));
        QVERIFY(await(p.removeProduct(*item)));
        // The spy is made after the removal, so it counts only the notifications of the refused
        // stock change: two, as checked below.
        QSignalSpy spy(&p, &StateHolder::changed);
        QVERIFY(!await(p.adjustStock({.productId = *item->id, .delta = -1})));
        QCOMPARE(p.error(), ProductProvider::kNotStored);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!p.isLoading());
    }

    void refusedAddAndEditAreAnsweredAndKeptAsError()
    {
        f.setOnline(false);
        ProductProvider p;
        test::refuse(QStringLiteral("products"), QStringLiteral("INSERT"));
        QVERIFY(!await(p.addProduct(cola())));
        QVERIFY(p.error());
        QVERIFY(p.products().isEmpty());
        test::allow(QStringLiteral("products"), QStringLiteral("INSERT"));

        const auto item = await(p.addProduct(cola()));
        QVERIFY(item);
        QVERIFY(p.error()); // an add does not clear an earlier failure
        test::refuse(QStringLiteral("products"), QStringLiteral("UPDATE"));
        ProductModel::Changes c;
        c.cost = 150;
        // Clears the failure left by the refused add, so the error checked after the edit can only
        // come from the edit itself.
        p.clearError();
        QVERIFY(!await(p.editProduct(item->copyWith(c))));
        QVERIFY(p.error());
        QCOMPARE(p.products().first().cost, 120.0);
    }

    void offlineLoadOfAnEmptyStoreSaysSo()
    {
        // The load really tries the network here and fails to connect, instead of being switched
        // offline. The failure surfaces as the connection text while the empty list stays empty.
        ApiConstants::setServerRootForTests(deadRoot());
        ProductProvider p;
        await(p.loadProducts());
        QVERIFY(p.products().isEmpty());
        QCOMPARE(p.error(), QStringLiteral("No internet connection"));
        QVERIFY(!p.isLoading());
    }

    void clearErrorNotifiesEvenWithoutAnError()
    {
        ProductProvider p;
        QSignalSpy spy(&p, &StateHolder::changed);
        p.clearError();
        // One notification although there was no error to clear.
        QCOMPARE(spy.count(), 1);
    }

    // Neither local nor server id: nothing leaves the list, the repository refuses, and the
    // failure is kept after a reload.
    void removalOfAnItemWithoutIdsIsAnsweredAsFailure()
    {
        f.setOnline(false);
        ProductProvider p;
        await(p.addProduct(cola()));
        QSignalSpy spy(&p, &StateHolder::changed);
        // A default-built product carries neither a local nor a server id.
        QVERIFY(!await(p.removeProduct(ProductModel{})));
        QCOMPARE(p.products().size(), 1);
        QVERIFY(p.error());
        QCOMPARE(spy.count(), 4); // at once, the reload's two, and the failure
    }
};

// Registers the class with the shared test registry so the runner finds it.
DK_REGISTER_TEST(ProductProviderTest)
#include "tst_product_provider.moc"
