#include "database/repositories/record_repositories.h"

#include "core/constants/record_texts.h"
#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/network/connectivity_service.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "database/safeguards/member_balance.h"

#include <algorithm>
#include <cmath>

namespace dk {

namespace {

using server_item::Amount;

const QString kId = QStringLiteral("id");
const QString kCost = QStringLiteral("cost");

// A price or cost: a number (or a text holding one), not negative.
const Amount kPrice{};
// A price that must come as a JSON number.
const Amount kStrictPrice{false, 0.0};
// A balance: any finite number (negative = credit), or a text holding one.
const Amount kBalance{true, std::nullopt};

// What every kind takes alike: the server id (an item without a readable id cannot be
// read), the club, the two times, synced.
template <typename M>
M pulledRecord(const FieldReader &f, const QVariantMap &item, qint64 club)
{
    M m;
    m.serverId = server_item::requiredId(item, kId);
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

TableRepository::TableRepository()
    : RecordRepository(std::make_unique<TableDao>(), TableService::instance(), QStringLiteral("tables"))
{
}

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
    : RecordRepository(std::make_unique<PricelistDao>(), PricelistService::instance(), QStringLiteral("pricing rules"))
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
    // The first fill also reads a price written as text; a pull wants a JSON number.
    p.cost = server_item::money(item, kCost, reading == ServerReading::FirstFill ? kPrice : kStrictPrice);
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
    : RecordRepository(std::make_unique<ExpenseDao>(), ExpenseService::instance(), QStringLiteral("expenses"))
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

ExpenseModel ExpenseRepository::fromServer(const QVariantMap &item, qint64 club, ServerReading) const
{
    const FieldReader f(item, "ExpenseModel");
    ExpenseModel e = pulledRecord<ExpenseModel>(f, item, club);
    e.name = f.requiredText(QStringLiteral("name"));
    e.cost = server_item::money(item, kCost, kPrice);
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
    : RecordRepository(std::make_unique<ProductDao>(), ProductService::instance(), QStringLiteral("canteen items"))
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
ProductModel ProductRepository::fromServer(const QVariantMap &item, qint64 club, ServerReading) const
{
    const FieldReader f(item, "ProductModel");
    ProductModel p = pulledRecord<ProductModel>(f, item, club);
    p.name = f.requiredText(QStringLiteral("name"));
    p.cost = server_item::money(item, kCost, kPrice);
    p.category = f.requiredText(QStringLiteral("category"));
    p.quantity = server_item::stock(item, QStringLiteral("quantity"));
    return p;
}

OrderedMap ProductRepository::createBody(const ProductModel &p) const
{
    return ProductService::body(p.name, p.cost, p.category, p.quantity);
}

QString ProductRepository::keptNotice(const ProductModel &p) const
{
    return QStringLiteral("%1 was deleted on another counter; kept with its stock").arg(p.name);
}

// --- members ---

MemberRepository &MemberRepository::instance()
{
    static MemberRepository repository;
    return repository;
}

MemberRepository::MemberRepository()
    : RecordRepository(std::make_unique<MemberDao>(), MemberService::instance(), QStringLiteral("members")),
      m_payments(dao(), pushLock(), [this](MemberModel row, SessionPass pass) -> QCoro::Task<> { co_await pushRow(row, pass); })
{
}

QString MemberRepository::keptNotice(const MemberModel &m) const
{
    return QStringLiteral("%1 was deleted on another counter; kept with its dues").arg(m.name);
}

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
    const SessionPass pass = SessionPass::current();
    MemberModel::Changes changes;
    changes.updatedAt = isoNow();
    changes.isSynced = 0;
    const MemberModel copy = member.copyWith(changes);
    const std::optional<MemberModel> stored = co_await member_balance::storeDetails(copy);
    pushInBackground(_bgUpdate(*copy.id, pass), *copy.id);
    co_return stored.value_or(copy);
}

MemberModel MemberRepository::_memberFromServer(const QVariantMap &map, std::optional<qint64> existingLocalId,
                                                qint64 club)
{
    QVariantMap row;
    if (existingLocalId) row.insert(kId, *existingLocalId);
    row.insert(QStringLiteral("server_id"), server_item::requiredId(map, kId));
    row.insert(QStringLiteral("snooker_club_id"), club);
    for (const char *key : {"name", "number", "created_at", "updated_at"}) {
        const auto it = map.constFind(QLatin1String(key));
        if (it != map.cend()) row.insert(QLatin1String(key), *it);
    }
    // A balance is never taken from a field that is absent or unreadable.
    row.insert(QStringLiteral("current_balance"), server_item::money(map, QStringLiteral("current_balance"), kBalance));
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

SentMatch MemberRepository::matchSent(const MemberModel &listed, const SentCreation &sent) const
{
    if (listed.history.unreadableText()) return SentMatch::Differs;
    // A member sent without a number is known by its name alone: one of another name is
    // another member (say, a walk-in another counter added and billed while this creation was
    // out), however it was edited since.
    if (!sent.body.contains(QLatin1StringView("number"))
        && listed.name != sent.body.value(QLatin1StringView("name")).toString())
        return SentMatch::Differs;
    // The balance the record was created with, as its ledger tells it. With no line, the
    // balance as it stands. Its first line may be the opening balance written with the record
    // (a back-end that opens the ledger so; never a payment), or a change since: a khata bill or payment of
    // another counter's, the balance before it (a payment takes its amount off, any other line
    // adds its amount) being the one created. Either way every later line is a change since.
    const double sentBalance = sent.body.value(QLatin1StringView("current_balance")).toDouble(0);
    const QList<HistoryEntry> &lines = listed.history.entries();
    double opening = listed.currentBalance;
    bool changedSince = false;
    if (!lines.isEmpty()) {
        const HistoryEntry &first = lines.first();
        const bool payment = first.type == LedgerEntryType::payment;
        const double before = payment ? first.balanceAfter + first.amount : first.balanceAfter - first.amount;
        const bool opened = !payment && member_balance::sameAmount(first.balanceAfter, sentBalance);
        opening = opened ? first.balanceAfter : before;
        changedSince = !opened || lines.size() > 1;
    }
    if (!member_balance::sameAmount(opening, sentBalance)) return SentMatch::Differs;
    MemberModel asCreated = listed;
    asCreated.currentBalance = opening;
    const SentMatch fields = RecordRepository::matchSent(asCreated, sent);
    // A record changed since holds what was sent only when it was edited after its creation.
    return changedSince && fields == SentMatch::Holds ? SentMatch::HoldsIfEdited : fields;
}

} // namespace dk
