#include "database/repositories/record_repositories.h"

#include "core/models/field_reader.h"
#include "core/network/connectivity_service.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/time_utils.h"
#include "database/dao/member_balance.h"
#include "services/receipt_service.h"

namespace dk {

namespace {

using server_item::integerOf;

const QString kId = QStringLiteral("id");

// "id" read as an integer: 0 when it is not one, or, in a first fill of the kinds that say
// so, no server id at all.
std::optional<qint64> serverIdOf(const QVariantMap &item, bool noneWhenUnreadable)
{
    const auto id = integerOf(item.value(kId));
    if (!id && !noneWhenUnreadable) return qint64(0);
    return id;
}

// What every kind takes alike: the server id, the club, the two times, synced.
template <typename M>
M pulledRecord(const FieldReader &f, const QVariantMap &item, qint64 club, bool noneWhenUnreadable = false)
{
    M m;
    m.serverId = serverIdOf(item, noneWhenUnreadable);
    m.snookerClubId = club;
    m.createdAt = f.optionalText(QStringLiteral("created_at"));
    m.updatedAt = f.optionalText(QStringLiteral("updated_at"));
    m.isSynced = 1;
    return m;
}

// A new local record: the club, created and updated now, not synced.
template <typename M>
M newRecord(qint64 club)
{
    M m;
    m.snookerClubId = club;
    m.createdAt = isoNow();
    m.updatedAt = m.createdAt;
    m.isSynced = 0;
    return m;
}

} // namespace

// --- tables ---

TableRepository &TableRepository::instance()
{
    static TableRepository repository;
    return repository;
}

TableRepository::TableRepository() : RecordRepository(std::make_unique<TableDao>(), TableService::instance()) {}

QCoro::Task<TableModel> TableRepository::createTable(const QString &tableName, std::optional<qint64> defaultMinutes)
{
    TableModel t = newRecord<TableModel>(clubId());
    t.tableName = tableName;
    t.defaultMinutes = defaultMinutes;
    return create(std::move(t));
}

TableModel TableRepository::fromServer(const QVariantMap &item, qint64 club, ServerReading) const
{
    const FieldReader f(item, "TableModel");
    TableModel t = pulledRecord<TableModel>(f, item, club);
    t.tableName = f.requiredText(QStringLiteral("table_name"));
    t.defaultMinutes = f.optionalInt(QStringLiteral("default_minutes"));
    return t;
}

OrderedMap TableRepository::createBody(const TableModel &t) const
{
    return TableService::body(t.tableName, t.defaultMinutes);
}

// --- pricing rules ---

PricelistRepository &PricelistRepository::instance()
{
    static PricelistRepository repository;
    return repository;
}

PricelistRepository::PricelistRepository()
    : RecordRepository(std::make_unique<PricelistDao>(), PricelistService::instance())
{
}

QCoro::Task<PriceListModel> PricelistRepository::createPricelist(const QString &gameType, double cost,
                                                                 const QString &rateType)
{
    PriceListModel p = newRecord<PriceListModel>(clubId());
    p.gameType = gameType;
    p.cost = cost;
    p.rateType = rateType;
    return create(std::move(p));
}

PriceListModel PricelistRepository::fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const
{
    const FieldReader f(item, "PriceListModel");
    PriceListModel p = pulledRecord<PriceListModel>(f, item, club);
    p.gameType = f.requiredText(QStringLiteral("game_type"));
    // The first fill reads the price leniently; a pull wants a JSON number.
    p.cost = reading == ServerReading::FirstFill ? f.looseDouble(QStringLiteral("cost"))
                                                 : f.requiredNumber(QStringLiteral("cost"));
    p.rateType = f.textOr(QStringLiteral("rate_type"), QStringLiteral("fixed"));
    return p;
}

OrderedMap PricelistRepository::createBody(const PriceListModel &p) const
{
    return PricelistService::body(p.gameType, p.cost, p.rateType);
}

// --- expenses ---

ExpenseRepository &ExpenseRepository::instance()
{
    static ExpenseRepository repository;
    return repository;
}

ExpenseRepository::ExpenseRepository()
    : RecordRepository(std::make_unique<ExpenseDao>(), ExpenseService::instance())
{
}

QCoro::Task<ExpenseModel> ExpenseRepository::createExpense(const QString &name, double cost, const QString &date)
{
    ExpenseModel e = newRecord<ExpenseModel>(clubId());
    e.name = name;
    e.cost = cost;
    e.date = date;
    return create(std::move(e));
}

ExpenseModel ExpenseRepository::fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const
{
    const FieldReader f(item, "ExpenseModel");
    ExpenseModel e = pulledRecord<ExpenseModel>(f, item, club, reading == ServerReading::FirstFill);
    e.name = f.requiredText(QStringLiteral("name"));
    e.cost = f.looseDouble(QStringLiteral("cost"));
    e.date = f.requiredText(QStringLiteral("date"));
    return e;
}

OrderedMap ExpenseRepository::createBody(const ExpenseModel &e) const
{
    return ExpenseService::body(e.name, e.cost, e.date);
}

// --- canteen products ---

ProductRepository &ProductRepository::instance()
{
    static ProductRepository repository;
    return repository;
}

ProductRepository::ProductRepository()
    : RecordRepository(std::make_unique<ProductDao>(), ProductService::instance())
{
}

QCoro::Task<ProductModel> ProductRepository::createProduct(const QString &name, double cost,
                                                           const QString &category, qint64 quantity)
{
    ProductModel p = newRecord<ProductModel>(clubId());
    p.name = name;
    p.cost = cost;
    p.category = category;
    p.quantity = quantity;
    return create(std::move(p));
}

// The row keeps the signed-in club's id whatever club id the back-end gives the product:
// every read of the store is scoped by that id.
ProductModel ProductRepository::fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const
{
    const FieldReader f(item, "ProductModel");
    ProductModel p = pulledRecord<ProductModel>(f, item, club, reading == ServerReading::FirstFill);
    p.name = f.requiredText(QStringLiteral("name"));
    p.cost = f.looseDouble(QStringLiteral("cost"));
    p.category = f.requiredText(QStringLiteral("category"));
    p.quantity = integerOf(item.value(QStringLiteral("quantity"))).value_or(0);
    return p;
}

OrderedMap ProductRepository::createBody(const ProductModel &p) const
{
    return ProductService::body(p.name, p.cost, p.category, p.quantity);
}

// --- members ---

MemberRepository &MemberRepository::instance()
{
    static MemberRepository repository;
    return repository;
}

MemberRepository::MemberRepository() : RecordRepository(std::make_unique<MemberDao>(), MemberService::instance()) {}

QCoro::Task<MemberModel> MemberRepository::createMember(const QString &name, const std::optional<QString> &number)
{
    MemberModel m = newRecord<MemberModel>(clubId());
    m.name = name;
    m.number = number;
    m.currentBalance = 0;
    m.isDeleted = 0;
    return create(std::move(m));
}

QCoro::Task<MemberModel> MemberRepository::updateMemberDetails(MemberModel member)
{
    if (!member.id) co_return co_await update(std::move(member));
    MemberModel::Changes changes;
    changes.updatedAt = isoNow();
    changes.isSynced = 0;
    const MemberModel copy = member.copyWith(changes);
    const std::optional<MemberModel> stored = co_await member_balance::storeDetails(copy);
    _bgUpdate(*copy.id);
    co_return stored.value_or(copy);
}

MemberModel MemberRepository::_memberFromServer(const QVariantMap &map, std::optional<qint64> existingLocalId,
                                                qint64 club)
{
    QVariantMap row;
    if (existingLocalId) row.insert(kId, *existingLocalId);
    row.insert(QStringLiteral("server_id"), serverIdOf(map, false).value_or(0));
    row.insert(QStringLiteral("snooker_club_id"), club);
    for (const char *key : {"name", "number", "current_balance", "created_at", "updated_at"}) {
        const auto it = map.constFind(QLatin1String(key));
        if (it != map.cend()) row.insert(QLatin1String(key), *it);
    }
    // The ledger: a list or its JSON text; a missing one is empty.
    const QVariant history = map.value(QStringLiteral("history_log"));
    row.insert(QStringLiteral("history_log"), isNullish(history) ? QVariant(QStringLiteral("[]")) : history);
    row.insert(QStringLiteral("is_synced"), 1);
    row.insert(QStringLiteral("is_deleted"), 0);
    return MemberModel::fromJson(row);
}

MemberModel MemberRepository::fromServer(const QVariantMap &item, qint64 club, ServerReading) const
{
    return _memberFromServer(item, std::nullopt, club);
}

OrderedMap MemberRepository::createBody(const MemberModel &m) const
{
    return MemberService::createBody(m.name, m.number);
}

OrderedMap MemberRepository::updateBody(const MemberModel &m) const
{
    return MemberService::updateBody(m.name, m.number, m.currentBalance);
}

void MemberRepository::keptLocalChange(qint64 localId) const
{
    logLine(QStringLiteral("[SYNC] SKIPPED overwrite for member %1 (unsynced local)").arg(localId));
}

QCoro::Task<std::optional<MemberModel>> MemberRepository::addPayment(MemberModel member, double amount)
{
    if (!co_await connectivity().isConnected()) co_return std::nullopt;
    const auto turn = co_await pushLock().acquire();

    // The row as stored now: it may hold the server id an older copy lacks, and a change
    // that has not reached the back-end yet.
    std::optional<MemberModel> pushed;
    if (member.id) {
        const auto row = co_await dao().getRow(*member.id);
        if (row && row->isDeleted) co_return std::nullopt;
        if (row) pushed = row->record;
    }
    const std::optional<qint64> serverId = pushed && pushed->serverId ? pushed->serverId : member.serverId;
    if (!serverId) co_return std::nullopt;
    if (pushed && pushed->isSynced == 0) {
        MemberModel change = *pushed;
        change.serverId = serverId;
        co_await pushChange(change);
        pushed->serverId = serverId;
        pushed->isSynced = 1;
    }

    const MemberService &service = MemberService::instance();
    const double serverBalance = co_await service.addPayment(*serverId, amount);

    std::optional<MemberModel> fresh;
    try {
        const QVariantMap fetched = co_await service.fetchMember(*serverId);
        fresh = _memberFromServer(fetched, member.id, clubId());
    } catch (...) {
        // The payment stands; the ledger arrives with the next pull.
    }

    if (pushed && member.id) {
        member_balance::PaymentTaken taken;
        taken.localId = *member.id;
        taken.pushed = *pushed;
        taken.serverBalance = fresh ? fresh->currentBalance : serverBalance;
        taken.fresh = fresh;
        std::optional<MemberModel> stored;
        try {
            stored = co_await member_balance::applyPayment(std::move(taken));
        } catch (...) {
            // The back-end holds the payment; the row catches up at the next pull.
        }
        if (stored) co_return stored;
    }
    if (fresh) co_return fresh;
    MemberModel reported = pushed ? *pushed : member;
    reported.currentBalance = serverBalance;
    co_return reported;
}

// --- receipts ---

ReceiptRepository &ReceiptRepository::instance()
{
    static ReceiptRepository repository;
    return repository;
}

ReceiptRepository::ReceiptRepository()
{
    ReceiptService::instance();
    ConnectivityService::instance();
}

} // namespace dk
