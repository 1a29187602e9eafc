// Two counters of one club (two databases, one account) change one record before the second
// has pulled the first's change: a push carries only this counter's changes (the other's
// change of another field stands), stock is a sum of both counters' sales and deliveries,
// and a record deleted on one while it changed on the other is not left pending for ever
// (kept with the dues or stock added here, else dropped). After both synchronise the
// back-end and both counters hold the same figures. Each table has a control row in which
// the second counter pulled first.
#include "holders_fixture.h"
#include "support/test_registry.h"

#include "core/utils/time_utils.h"
#include "core/utils/operator_notices.h"
#include "database/safeguards/member_balance.h"
#include "database/safeguards/product_stock.h"
#include "provider/product_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace dk;
using test::await;

namespace {

const QString kBystander = QStringLiteral("Bystander");

// The counter's record of the kind that the test changes (not the bystander that keeps the
// back-end's list from being empty), as stored; none when it holds none.
template <typename M>
QCoro::Task<std::optional<M>> onlyOne(RecordRepository<M> &repo)
{
    const auto listed = co_await repo.list();
    for (const M &row : listed.rows) {
        const OrderedMap map = row.toJson();
        const bool bystander = std::any_of(map.entries().begin(), map.entries().end(),
                                           [](const auto &e) { return e.second.toString() == kBystander; });
        if (!bystander) co_return row;
    }
    co_return std::nullopt;
}

// That record changed through its repository (nothing when the counter holds none).
template <typename M>
QCoro::Task<> changeOnly(RecordRepository<M> &repo, typename M::Changes changes)
{
    const std::optional<M> row = co_await onlyOne(repo);
    if (row) co_await repo.update(row->copyWith(changes));
}

template <typename M>
QCoro::Task<> removeOnly(RecordRepository<M> &repo)
{
    const std::optional<M> row = co_await onlyOne(repo);
    if (row) co_await repo.remove(*row);
}

// Stock sold (negative) or returned, as the canteen picker does.
QCoro::Task<> sell(qint64 units)
{
    const std::optional<ProductModel> product = co_await onlyOne(ProductRepository::instance());
    if (!product) co_return;
    ProductProvider holder;
    // (Named: GCC 12 destroys a brace-built temporary of a co_await expression twice.)
    const StockChange change{*product->id, -units};
    co_await holder.adjustStock(change);
}

// A delivery as the owner enters it: the item's quantity edited.
QCoro::Task<> deliver(qint64 units)
{
    const std::optional<ProductModel> product = co_await onlyOne(ProductRepository::instance());
    if (!product) co_return;
    const ProductModel delivered = product->copyWith({.quantity = product->quantity + units});
    co_await ProductRepository::instance().updateProduct(delivered);
}

QCoro::Task<> khata(double amount)
{
    const std::optional<MemberModel> member = co_await onlyOne(MemberRepository::instance());
    if (member) co_await member_balance::addDebt(*member->id, amount, isoNow());
}

// Why the last cash payment was not taken (empty when it was, or none was asked).
QString &paymentRefused()
{
    static QString why;
    return why;
}

QCoro::Task<> cash(double amount)
{
    const std::optional<MemberModel> member = co_await onlyOne(MemberRepository::instance());
    if (!member) co_return;
    const PaymentOutcome outcome = co_await MemberRepository::instance().takePayment(*member, amount);
    if (!outcome.taken()) paymentRefused() = QStringLiteral("not taken: ") + outcome.failure;
}

using Step = std::function<QCoro::Task<>()>;

// One record on the back-end, a change on counter A, a change on counter B, and what
// everyone holds at the end (no record at all when `expected` is empty).
struct Scenario
{
    QString table;
    QString listPath;
    QString createPath;
    QByteArray seed;
    std::function<QCoro::Task<int>()> sync;
    Step onA;
    Step onB;
    QJsonObject expected;
    QString logged = {}; // a console line of B's that holds this
    QString notice = {}; // what B's operator is told
    bool lostAnswer = false; // B's first push of the record is handled, its answer lost
    bool deletes = false;    // A deletes the record: B, pulling first, no longer holds it
    bool unreadableCopy = false; // the list B's first push reads shows the record unreadable
};

const Scenario &scenario(const QString &name)
{
    auto products = [] { return ProductRepository::instance().syncWithServer(); };
    auto expenses = [] { return ExpenseRepository::instance().syncWithServer(); };
    auto members = [] { return MemberRepository::instance().syncWithServer(); };
    auto tables = [] { return TableRepository::instance().syncWithServer(); };
    auto rules = [] { return PricelistRepository::instance().syncWithServer(); };
    const QByteArray cola = R"({"name":"Cola","cost":100.0,"category":"Drinks","quantity":10})";
    const QByteArray rent = R"({"name":"Rent","cost":5000.0,"date":"2025-03-01"})";
    const QByteArray bilal = R"({"name":"Bilal","number":"+923001112223"})";
    const QByteArray table = R"({"table_name":"Table 1","default_minutes":30})";
    const QByteArray century = R"({"game_type":"Century","cost":150.0,"rate_type":"fixed"})";
    auto &expensesRepo = ExpenseRepository::instance();
    auto &productsRepo = ProductRepository::instance();
    static const QHash<QString, Scenario> all{
        // Stock.
        {"sales on both", {"products", "/api/products", "/api/products", cola, products,
                           [] { return sell(2); }, [] { return sell(3); }, {{"quantity", 5}}}},
        {"delivery on one, sale on the other", {"products", "/api/products", "/api/products", cola, products,
                                                [] { return deliver(24); }, [] { return sell(3); }, {{"quantity", 31}}}},
        {"sales on both, the second sale's answer lost",
         {"products", "/api/products", "/api/products", cola, products, [] { return sell(2); }, [] { return sell(3); },
          {{"quantity", 5}}, "found on the server", {}, true}},
        {"sales on both, the back-end's copy read unreadable",
         {"products", "/api/products", "/api/products", cola, products, [] { return sell(2); }, [] { return sell(3); },
          {{"quantity", 5}}, "could not be read; the change made here waits", {}, false, false, true}},
        // Field by field.
        {"price on one, sale on the other",
         {"products", "/api/products", "/api/products", cola, products,
          [&productsRepo] { return changeOnly(productsRepo, ProductModel::Changes{.cost = 120}); }, [] { return sell(1); },
          {{"cost", 120.0}, {"quantity", 9}}}},
        {"correction on one, rename on the other",
         {"expenses", "/api/allexpenses", "/api/expenses", rent, expenses,
          [&expensesRepo] { return changeOnly(expensesRepo, ExpenseModel::Changes{.cost = 6000}); },
          [&expensesRepo] { return changeOnly(expensesRepo, ExpenseModel::Changes{.name = "Rent March"}); },
          {{"name", "Rent March"}, {"cost", 6000.0}}}},
        {"one cost corrected on both: the later stands",
         {"expenses", "/api/allexpenses", "/api/expenses", rent, expenses,
          [&expensesRepo] { return changeOnly(expensesRepo, ExpenseModel::Changes{.cost = 6000}); },
          [&expensesRepo] { return changeOnly(expensesRepo, ExpenseModel::Changes{.cost = 6500}); },
          {{"name", "Rent"}, {"cost", 6500.0}}, "cost was changed here and on the server"}},
        {"minutes on one, name on the other",
         {"tables", "/api/tables", "/api/tables", table, tables,
          [] { return changeOnly(TableRepository::instance(), TableModel::Changes{.defaultMinutes = 45}); },
          [] { return changeOnly(TableRepository::instance(), TableModel::Changes{.tableName = "Table 1 VIP"}); },
          {{"table_name", "Table 1 VIP"}, {"default_minutes", 45}}}},
        {"price on one, rate on the other",
         {"pricelists", "/api/pricelists", "/api/pricelists", century, rules,
          [] { return changeOnly(PricelistRepository::instance(), PriceListModel::Changes{.cost = 175}); },
          [] { return changeOnly(PricelistRepository::instance(), PriceListModel::Changes{.rateType = "per_minute"}); },
          {{"cost", 175.0}, {"rate_type", "per_minute"}}}},
        {"number on one, name on the other",
         {"members", "/api/allmembers", "/api/memcreate", bilal, members,
          []() -> QCoro::Task<> {
              const std::optional<MemberModel> m = co_await onlyOne(MemberRepository::instance());
              const MemberModel changed = m->copyWith({.number = "+923009998887"});
              co_await MemberRepository::instance().updateMemberDetails(changed);
          },
          []() -> QCoro::Task<> {
              const std::optional<MemberModel> m = co_await onlyOne(MemberRepository::instance());
              const MemberModel changed = m->copyWith({.name = "Bilal Khan"});
              co_await MemberRepository::instance().updateMemberDetails(changed);
          },
          {{"name", "Bilal Khan"}, {"number", "+923009998887"}}}},
        // Deleted on one.
        {"expense deleted on one, renamed on the other",
         {"expenses", "/api/allexpenses", "/api/expenses", rent, expenses, [&expensesRepo] { return removeOnly(expensesRepo); },
          [&expensesRepo] { return changeOnly(expensesRepo, ExpenseModel::Changes{.name = "Rent March"}); }, {},
          "was deleted on another counter; the change made here is dropped"}},
        {"table deleted on one, renamed on the other",
         {"tables", "/api/tables", "/api/tables", table, tables, [] { return removeOnly(TableRepository::instance()); },
          [] { return changeOnly(TableRepository::instance(), TableModel::Changes{.tableName = "Table 9"}); }, {},
          "was deleted on another counter; the change made here is dropped"}},
        {"product deleted on one, sold on the other",
         {"products", "/api/products", "/api/products", cola, products, [&productsRepo] { return removeOnly(productsRepo); },
          [] { return sell(3); }, {{"name", "Cola"}, {"quantity", 7}}, {},
          "Cola was deleted on another counter; kept with its stock", false, true}},
        {"khata here, member deleted there, then a cash payment",
         {"members", "/api/allmembers", "/api/memcreate", bilal, members, [] { return removeOnly(MemberRepository::instance()); },
          []() -> QCoro::Task<> {
              co_await khata(500);
              co_await cash(200);
          },
          {{"name", "Bilal"}, {"current_balance", 300.0}}, {}, "Bilal was deleted on another counter; kept with its dues",
          false, true}},
    };
    return *all.find(name);
}

} // namespace

class TwoCountersTest : public QObject
{
    Q_OBJECT

    test::RecordsFixture f;
    test::TwoCounters counters{f};

    void use(const QString &counter)
    {
        f.idle();
        counters.use(counter);
    }

    static void addRows(const QList<std::pair<const char *, bool>> &rows)
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pulledFirst");
        for (const auto &[name, pulledFirst] : rows)
            QTest::newRow(pulledFirst ? qPrintable(QStringLiteral("%1, the second counter pulled first").arg(QLatin1String(name))) : name)
                << QString::fromLatin1(name) << pulledFirst;
    }

    // Both counters pull the record; A changes it (its push goes out at once); B, unless it
    // pulls first, changes it from its own older copy; then B, A and B synchronise.
    void run()
    {
        QFETCH(QString, name);
        QFETCH(bool, pulledFirst);
        const Scenario &s = scenario(name);
        QCOMPARE(f.standIn->post(s.createPath, s.seed, f.account.token).status, 201);
        // A record nobody changes, so that the back-end's list is never empty (an empty one
        // removes nothing here).
        QJsonObject bystander = QJsonDocument::fromJson(s.seed).object();
        bystander.insert(nameKey(s), kBystander);
        bystander.remove(QStringLiteral("number"));
        QCOMPARE(f.standIn->post(s.createPath, QJsonDocument(bystander).toJson(), f.account.token).status, 201);
        OperatorNotices::instance().take(OperatorNotices::Kind::KeptRecord);
        paymentRefused().clear();

        use("A");
        await(s.sync());
        use("B");
        await(s.sync());
        use("A");
        await(s.onA());
        f.idle();
        use("B");
        if (pulledFirst) await(s.sync());
        if (s.lostAnswer) // (products only)
            for (const QJsonValue &item : f.serverList(s.listPath))
                f.standIn->server->setOverride("PUT", QStringLiteral("/api/products/%1").arg(item.toObject().value("id").toInteger()),
                                               test::lostReply());
        if (s.unreadableCopy) // (products only)
            f.standIn->server->setOverride("GET", s.listPath, listWithUnreadableCopy(f.serverList(s.listPath)));
        f.logged.clear();
        await(s.onB());
        f.idle();
        await(s.sync());
        const QStringList loggedOnB = f.logged;
        QVERIFY2(paymentRefused().isEmpty(), qPrintable(paymentRefused()));
        const QStringList notices = OperatorNotices::instance().take(OperatorNotices::Kind::KeptRecord);
        use("A");
        await(s.sync());
        use("B");
        await(s.sync());

        const QJsonObject expected = pulledFirst && s.deletes ? QJsonObject() : s.expected;
        QJsonArray listed;
        for (const QJsonValue &item : f.serverList(s.listPath))
            if (item.toObject().value(nameKey(s)).toString() != kBystander) listed.append(item);
        if (expected.isEmpty()) {
            QCOMPARE(listed.size(), 0);
        } else {
            QCOMPARE(listed.size(), 1);
            compare(listed.first().toObject(), expected, "the server");
        }
        for (const char *counter : {"A", "B"}) {
            use(QLatin1String(counter));
            QList<QVariantMap> rows = test::RecordsFixture::localRows(s.table);
            rows.removeIf([&s](const QVariantMap &row) { return row.value(nameKey(s)).toString() == kBystander; });
            QCOMPARE(rows.size(), expected.isEmpty() ? 0 : 1);
            if (rows.isEmpty()) continue;
            QCOMPARE(rows.first().value("is_synced").toInt(), 1);
            compare(QJsonObject::fromVariantMap(rows.first()), expected, counter);
        }
        if (!pulledFirst && !s.logged.isEmpty())
            QVERIFY2(std::any_of(loggedOnB.cbegin(), loggedOnB.cend(), [&](const QString &l) { return l.contains(s.logged); }),
                     qPrintable(loggedOnB.join('\n')));
        QCOMPARE(notices, !pulledFirst && !s.notice.isEmpty() ? QStringList{s.notice} : QStringList());
    }

    // The list's reply, once, with an unreadable copy (its stock not a number) before each
    // item that is not the bystander: its id stands for that copy, and the good one after it
    // is a repeat.
    static backend::Override listWithUnreadableCopy(const QJsonArray &items)
    {
        QJsonArray spoilt;
        for (const QJsonValue &item : items) {
            QJsonObject copy = item.toObject();
            if (copy.value("name").toString() != kBystander) {
                copy.insert("quantity", "12x");
                spoilt.append(copy);
            }
            spoilt.append(item);
        }
        backend::Override o;
        o.body = QJsonDocument(QJsonObject{{"status", true}, {"data", spoilt}}).toJson();
        o.times = 1;
        return o;
    }

    static QString nameKey(const Scenario &s)
    {
        return s.table == QLatin1String("tables") ? QStringLiteral("table_name")
             : s.table == QLatin1String("pricelists") ? QStringLiteral("game_type") : QStringLiteral("name");
    }

    static void compare(const QJsonObject &held, const QJsonObject &expected, const char *where)
    {
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(held.value(it.key()).toVariant() == it.value().toVariant(),
                     qPrintable(QStringLiteral("%1 holds %2 = %3").arg(QLatin1String(where), it.key(),
                                                                        held.value(it.key()).toVariant().toString())));
    }

private slots:
    void init()
    {
        f.start();
        counters.begin();
    }
    void cleanup()
    {
        counters.end();
        f.stop();
    }

    void recordDeletedOnOneIsNotLeftPending_data()
    {
        addRows({{"expense deleted on one, renamed on the other", false},
                 {"expense deleted on one, renamed on the other", true},
                 {"table deleted on one, renamed on the other", false},
                 {"product deleted on one, sold on the other", false},
                 {"khata here, member deleted there, then a cash payment", false},
                 {"khata here, member deleted there, then a cash payment", true}});
    }
    void recordDeletedOnOneIsNotLeftPending() { run(); }

    void stockIsASumOfBothCounters_data()
    {
        addRows({{"sales on both", false},
                 {"sales on both", true},
                 {"delivery on one, sale on the other", false},
                 {"sales on both, the second sale's answer lost", false},
                 {"sales on both, the back-end's copy read unreadable", false},
                 {"sales on both, the back-end's copy read unreadable", true}});
    }
    void stockIsASumOfBothCounters() { run(); }

    // A push run reads the back-end's list before its first push. While a slow answer holds
    // the run, another counter's sale of the next item lands there: once the read is a second
    // old it is read again, so that sale is not written over.
    void aReadGoneStaleIsReadAgain_data()
    {
        QTest::addColumn<bool>("saleDuringTheRun");
        QTest::newRow("the other counter's sale lands while a slow answer holds the run") << true;
        QTest::newRow("control: the other counter's sale lands before the run") << false;
    }
    void aReadGoneStaleIsReadAgain()
    {
        QFETCH(bool, saleDuringTheRun);
        for (const char *name : {"Cola", "Chips"})
            QCOMPARE(f.standIn->post("/api/products", QStringLiteral(R"({"name":"%1","cost":100.0,"category":"Drinks","quantity":10})")
                                                          .arg(QLatin1String(name)).toUtf8(), f.account.token).status, 201);
        await(ProductRepository::instance().syncWithServer());
        QHash<QString, qint64> serverIds;
        for (const QJsonValue &item : f.serverList("/api/products"))
            serverIds.insert(item.toObject().value("name").toString(), item.toObject().value("id").toInteger());
        // One of each sold here, stored, not pushed yet (Cola first).
        for (const QVariantMap &row : test::RecordsFixture::localRows("products"))
            QVERIFY(await(product_stock::addToStock(row.value("id").toLongLong(), -1, isoNow())));
        auto otherCountersSale = [&] {
            const QByteArray sold = R"({"name":"Chips","cost":100.0,"category":"Drinks","quantity":7})";
            QCOMPARE(f.standIn->put(QStringLiteral("/api/products/%1").arg(serverIds["Chips"]), sold, f.account.token).status, 200);
        };
        if (!saleDuringTheRun) otherCountersSale();
        backend::Override slow;
        slow.routeReply = true;
        slow.delayMs = 1600;
        slow.times = 1;
        f.standIn->server->setOverride("PUT", QStringLiteral("/api/products/%1").arg(serverIds["Cola"]), slow);
        f.standIn->server->clearRequests();
        QCoro::Task<> run = ProductRepository::instance().pushPending();
        if (saleDuringTheRun) {
            QTest::qWait(300);
            otherCountersSale();
        }
        await(std::move(run));
        const auto requests = f.standIn->server->requests();
        QVERIFY(test::requestIndex(requests, QStringLiteral("/api/products/%1").arg(serverIds["Cola"]))
                < test::requestIndex(requests, QStringLiteral("/api/products/%1").arg(serverIds["Chips"])));
        await(ProductRepository::instance().syncWithServer());

        const QHash<QString, qint64> expected{{"Cola", 9}, {"Chips", 6}};
        for (const QJsonValue &item : f.serverList("/api/products"))
            QCOMPARE(item.toObject().value("quantity").toInteger(), expected.value(item.toObject().value("name").toString()));
        for (const QVariantMap &row : test::RecordsFixture::localRows("products")) {
            QCOMPARE(row.value("quantity").toLongLong(), expected.value(row.value("name").toString()));
            QCOMPARE(row.value("is_synced").toInt(), 1);
        }
    }

    // A sale's push goes without an answer and is read back at once. Whether it arrived, or
    // did not while another counter's sale of as many units landed, the back-end's copy holds
    // the figure sent, and the record (no ledger) cannot tell the two apart: the push is taken
    // as received, and the console gives its figures. The stand-in's record of the request
    // says which it was.
    void aLostSalePushIsReadBack_data()
    {
        QTest::addColumn<bool>("handled");   // by the back-end, before the answer was lost
        QTest::addColumn<bool>("otherSale"); // another counter sells one while the push is out
        QTest::addColumn<QString>("logged");
        QTest::addColumn<qint64>("onServer"); // once synchronised
        QTest::newRow("taken, its answer lost")
            << true << false << "found on the server (quantity: 10 read before, 9 sent, 9 there now)" << qint64(9);
        QTest::newRow("not taken: sent again")
            << false << false << "not found on the server (quantity: 10 read before, 9 sent, 10 there now)" << qint64(9);
        QTest::newRow("not taken, another counter's sale of one meanwhile: taken for it, this sale uncounted")
            << false << true << "found on the server (quantity: 10 read before, 9 sent, 9 there now)" << qint64(9);
    }
    void aLostSalePushIsReadBack()
    {
        QFETCH(bool, handled);
        QFETCH(bool, otherSale);
        QFETCH(QString, logged);
        QFETCH(qint64, onServer);
        const QByteArray cola = R"({"name":"Cola","cost":100.0,"category":"Drinks","quantity":10})";
        const qint64 serverId = f.standIn->post("/api/products", cola, f.account.token).data().value("id").toInteger();
        await(ProductRepository::instance().syncWithServer());
        const QList<QVariantMap> rows = test::RecordsFixture::localRows("products");
        QCOMPARE(rows.size(), 1);
        QVERIFY(await(product_stock::addToStock(rows.first().value("id").toLongLong(), -1, isoNow())));
        const QString path = QStringLiteral("/api/products/%1").arg(serverId);
        backend::Override lost = test::lostReply();
        if (!handled) {
            lost.routeReply = false; // closed before the back-end takes it
            lost.delayMs = otherSale ? 600 : 0;
        }
        f.standIn->server->setOverride("PUT", path, lost);
        f.standIn->server->clearRequests();
        f.logged.clear();
        QCoro::Task<> run = ProductRepository::instance().pushPending();
        if (otherSale) {
            QTest::qWait(150);
            const QByteArray sold = R"({"name":"Cola","cost":100.0,"category":"Drinks","quantity":9})";
            QCOMPARE(f.standIn->put(path, sold, f.account.token).status, 200);
        }
        await(std::move(run));
        const QList<backend::RecordedRequest> requests = f.requestsTo("PUT", path);
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.first().routeStatus, handled ? 200 : 0);
        QVERIFY2(std::any_of(f.logged.cbegin(), f.logged.cend(), [&](const QString &l) { return l.contains(logged); }),
                 qPrintable(f.logged.join('\n')));
        await(ProductRepository::instance().syncWithServer());
        QCOMPARE(f.serverList("/api/products").first().toObject().value("quantity").toInteger(), onServer);
        QCOMPARE(test::RecordsFixture::localRows("products").first().value("quantity").toLongLong(), onServer);
    }

    void pushCarriesOnlyThisCountersChanges_data()
    {
        addRows({{"price on one, sale on the other", false},
                 {"correction on one, rename on the other", false},
                 {"correction on one, rename on the other", true},
                 {"one cost corrected on both: the later stands", false},
                 {"minutes on one, name on the other", false},
                 {"price on one, rate on the other", false},
                 {"number on one, name on the other", false}});
    }
    void pushCarriesOnlyThisCountersChanges() { run(); }
};

DK_REGISTER_TEST(TwoCountersTest)
#include "tst_two_counters.moc"
