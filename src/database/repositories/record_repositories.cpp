#include "database/repositories/record_repositories.h"

#include "core/models/conversion_error.h"
#include "core/models/field_reader.h"
#include "core/network/api_exception.h"
#include "core/network/connectivity_service.h"
#include "core/network/server_clock.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "database/dao/member_balance.h"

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

// --- members ---

MemberRepository &MemberRepository::instance()
{
    static MemberRepository repository;
    return repository;
}

MemberRepository::MemberRepository()
    : RecordRepository(std::make_unique<MemberDao>(), MemberService::instance(), QStringLiteral("members"))
{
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

namespace {

PaymentOutcome outcomeOf(PaymentOutcome::State state, double amount, QString failure = {})
{
    PaymentOutcome o;
    o.state = state;
    o.amount = amount;
    o.failure = std::move(failure);
    return o;
}

// What a look at an earlier payment found when it did not decide it.
PaymentOutcome stillInDoubt(const PaymentInDoubt &payment, PaymentOutcome::State state = PaymentOutcome::State::Unknown)
{
    PaymentOutcome o = outcomeOf(state, payment.amount);
    o.earlier = true;
    return o;
}

QString failureOf(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&e)) return api->message;
    return QString::fromUtf8(e.what());
}

} // namespace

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
        const bool payment = first.type == QLatin1String("payment");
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

std::optional<PaymentInDoubt> MemberRepository::paymentToReport(qint64 localId) const
{
    if (const auto it = m_inDoubt.constFind(localId); it != m_inDoubt.cend()) return *it;
    if (const auto it = m_found.constFind(localId); it != m_found.cend()) return it->payment;
    return std::nullopt;
}

bool MemberRepository::paymentUnclear(qint64 localId) const
{
    return m_inDoubt.contains(localId) && m_looked.value(localId).state == PaymentOutcome::State::Unclear;
}

bool MemberRepository::heldBack(const MemberModel &m) const
{
    if (m.id && m_pushesInDoubt.contains(*m.id)) return true;
    for (const PaymentInDoubt &p : m_inDoubt) {
        if ((m.id && *m.id == p.localId) || (!m.id && m.serverId == p.serverId)) return true;
    }
    return false;
}

QCoro::Task<> MemberRepository::readPaymentsInDoubt()
{
    QHash<qint64, PaymentInDoubt> onFile;
    for (PaymentInDoubt &p : co_await member_balance::paymentsInDoubt(clubId()))
        if (!onFile.contains(p.localId)) onFile.insert(p.localId, std::move(p));
    m_inDoubt = std::move(onFile);
    m_looked.removeIf([this](const auto &entry) { return !m_inDoubt.contains(entry.key()); });
}

QCoro::Task<> MemberRepository::settleOutcomes()
{
    co_await readPaymentsInDoubt();
    const QList<qint64> inDoubt = m_inDoubt.keys();
    for (const qint64 localId : inDoubt) co_await settle(localId);
    QSet<qint64> pushes;
    for (const auto &[localId, serverId] : co_await member_balance::pushesInDoubt(clubId()))
        if (!co_await settlePush(localId, serverId)) pushes.insert(localId);
    m_pushesInDoubt = std::move(pushes);
}

QCoro::Task<bool> MemberRepository::settlePush(qint64 localId, qint64 serverId)
{
    using Seen = member_balance::BalancePush::Seen;
    try {
        const QVariantMap fetched = co_await MemberService::instance().fetchMember(serverId);
        const MemberModel readBack = _memberFromServer(fetched, localId, clubId());
        const std::optional<member_balance::BalancePush> push = co_await member_balance::pushOf(localId);
        if (!push) co_return true;
        const Seen seen = push->seenIn(readBack);
        if (seen == Seen::Taken) co_await member_balance::pushTaken(localId, readBack, writtenOver(localId, *push, readBack));
        else if (seen == Seen::NotTaken) co_await member_balance::pushNotTaken(localId);
        logLine(QStringLiteral("[SYNC] Balance %1 of member %2 sent at %3: %4")
                    .arg(money::shortest(push->sent))
                    .arg(localId)
                    .arg(push->sentAt, seen == Seen::Taken      ? QStringLiteral("found on the server")
                                       : seen == Seen::NotTaken ? QStringLiteral("not found on the server")
                                                                : QStringLiteral("not clear yet")));
        co_return seen != Seen::Unclear;
    } catch (...) {
        // Still not known: the member waits.
    }
    co_return false;
}

QCoro::Task<> MemberRepository::pushChange(const MemberModel &row)
{
    const qint64 localId = *row.id;
    const MemberService &service = MemberService::instance();
    // The back-end's balance now: this counter's changes go on top of it.
    const QVariantMap fetched = co_await service.fetchMember(*row.serverId);
    const MemberModel readBack = _memberFromServer(fetched, localId, clubId());
    const std::optional<member_balance::PushStart> start = co_await member_balance::startPush(localId, readBack);
    if (!start) co_return;
    MemberModel sent = start->row;
    sent.currentBalance = start->push.sent;
    std::exception_ptr failure;
    try {
        co_await service.update(*row.serverId, updateBody(sent));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Refused: what it carried waits here. Otherwise the back-end may hold it: it is
        // looked for before the member is pushed again.
        if (isRefusal(failure)) co_await member_balance::pushNotTaken(localId);
        else m_pushesInDoubt.insert(localId);
        std::rethrow_exception(failure);
    }
    MemberModel fresh = readBack;
    fresh.name = sent.name;
    fresh.number = sent.number;
    fresh.currentBalance = sent.currentBalance;
    // Another counter's change may have reached the back-end since the read: the member read
    // again says. Unread, the push stays on file as one whose answer was lost (and fails as
    // one): it is looked at again before anything else of the member goes, and what it wrote
    // over is found then.
    std::optional<MemberModel> readAfter;
    try {
        const QVariantMap after = co_await service.fetchMember(*row.serverId);
        readAfter = _memberFromServer(after, localId, clubId());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_pushesInDoubt.insert(localId);
        std::rethrow_exception(failure);
    }
    co_await member_balance::pushTaken(localId, fresh, writtenOver(localId, start->push, *readAfter));
}

double MemberRepository::writtenOver(qint64 localId, const member_balance::BalancePush &push, const MemberModel &readAfter)
{
    const double over = push.writtenOver(readAfter);
    if (!member_balance::sameAmount(over, 0))
        logLine(QStringLiteral("[SYNC] Member %1: a change of %2 made on the server while its balance %3 was sent "
                               "was written over; it goes back with the next push")
                    .arg(localId)
                    .arg(money::shortest(over))
                    .arg(money::shortest(push.sent)));
    return over;
}

QCoro::Task<std::optional<MemberModel>> MemberRepository::decide(const PaymentInDoubt &payment, MemberModel fresh)
{
    std::optional<MemberModel> stored = co_await member_balance::decideIntent(payment.intentId, payment.localId, std::move(fresh));
    m_inDoubt.remove(payment.localId);
    m_looked.remove(payment.localId);
    co_return stored;
}

QCoro::Task<PaymentOutcome> MemberRepository::settle(qint64 localId)
{
    using Seen = PaymentInDoubt::Seen;
    const PaymentInDoubt payment = m_inDoubt.value(localId);
    PaymentOutcome outcome = stillInDoubt(payment);
    try {
        const QVariantMap fetched = co_await MemberService::instance().fetchMember(payment.serverId);
        const MemberModel readBack = _memberFromServer(fetched, localId, clubId());
        const Seen seen = payment.seenIn(readBack);
        if (seen == Seen::Unclear) {
            // The operator decides, with the back-end's ledger in front of them.
            outcome.state = PaymentOutcome::State::Unclear;
            outcome.member = readBack;
            logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 cannot be told from the server's ledger")
                        .arg(money::shortest(payment.amount))
                        .arg(localId));
            m_looked.insert(localId, outcome);
            co_return outcome;
        }
        // Either way the back-end's copy is the member as it now is.
        outcome.member = co_await decide(payment, readBack);
        if (!outcome.member) outcome.member = readBack;
        outcome.state = seen == Seen::Taken ? PaymentOutcome::State::Taken : PaymentOutcome::State::Refused;
    } catch (...) {
        logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 still not confirmed")
                    .arg(money::shortest(payment.amount))
                    .arg(localId));
        m_looked.insert(localId, outcome);
        co_return outcome;
    }
    logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 %3")
                .arg(money::shortest(payment.amount))
                .arg(localId)
                .arg(outcome.taken() ? QStringLiteral("found on the server") : QStringLiteral("not found on the server")));
    m_found.insert(localId, Found{payment, outcome});
    co_return outcome;
}

QCoro::Task<PaymentOutcome> MemberRepository::takePayment(MemberModel member, double amount)
{
    if (!co_await connectivity().isConnected()) co_return outcomeOf(PaymentOutcome::State::NotSent, amount);
    const auto turn = co_await pushLock().acquire();
    try {
        // What is on file of earlier payments and pushes is found out first.
        co_await settleOutcomes();
    } catch (const std::exception &e) {
        co_return outcomeOf(PaymentOutcome::State::Refused, amount, failureOf(e));
    }

    // An earlier payment of this member whose outcome is not reported yet goes first, and
    // this call posts nothing.
    if (member.id) {
        const qint64 localId = *member.id;
        if (m_found.contains(localId)) co_return m_found.take(localId).outcome;
        if (m_inDoubt.contains(localId)) {
            const PaymentOutcome looked = m_looked.value(localId, stillInDoubt(m_inDoubt.value(localId)));
            co_return looked;
        }
    }

    // The row as stored now: it may hold the server id an older copy lacks, and a change
    // that has not reached the back-end yet.
    std::optional<MemberModel> pushed;
    if (member.id) {
        const auto row = co_await dao().getRow(*member.id);
        if (row && row->isDeleted) co_return outcomeOf(PaymentOutcome::State::NotSent, amount);
        if (row) pushed = row->record;
    }
    const std::optional<qint64> serverId = pushed && pushed->serverId ? pushed->serverId : member.serverId;
    if (!serverId) co_return outcomeOf(PaymentOutcome::State::NotSent, amount);
    // A balance sent before whose outcome is still not known would be counted twice.
    if (pushed && heldBack(*pushed)) {
        QString why = QStringLiteral("The member's balance is not confirmed by the server yet");
        co_return outcomeOf(PaymentOutcome::State::Refused, amount, std::move(why));
    }

    const MemberService &service = MemberService::instance();
    PaymentInDoubt payment;
    payment.localId = member.id.value_or(0);
    payment.serverId = *serverId;
    payment.amount = amount;
    if (pushed && pushed->isSynced == 0) {
        try {
            MemberModel change = *pushed;
            change.serverId = serverId;
            co_await pushChange(change);
            const auto row = co_await dao().getRow(*member.id);
            if (row) pushed = row->record;
        } catch (const std::exception &e) {
            co_return outcomeOf(PaymentOutcome::State::Refused, amount, failureOf(e));
        }
    }
    const MemberModel posted = pushed ? *pushed : member;
    // What the back-end holds just before: what a lost answer is told apart by (else what
    // this computer last knew of it, which is no trustworthy figure).
    payment.ledgerBefore = posted.history.entries();
    try {
        const QVariantMap before = co_await service.fetchMember(*serverId);
        const MemberLedger ledger = MemberLedger::fromStored(before.value(QStringLiteral("history_log")));
        const double balance = server_item::money(before, QStringLiteral("current_balance"), kBalance);
        payment.ledgerBefore = ledger.entries();
        payment.balanceBefore = balance;
        payment.readBefore = true;
    } catch (const std::exception &) {
        // Told apart by what is stored here, if at all.
    }
    // The intent is on file before the payment leaves (a copy without local id is never one
    // of the holder's and cannot be followed).
    if (member.id) {
        payment.sentAt = ServerClock::instance().stamp();
        try {
            payment.intentId = co_await member_balance::recordIntent(payment, clubId());
        } catch (const std::exception &e) {
            co_return outcomeOf(PaymentOutcome::State::Refused, amount, failureOf(e));
        }
        m_inDoubt.insert(payment.localId, payment);
    }

    std::optional<double> replyBalance;
    std::optional<ApiException> failure;
    try {
        replyBalance = co_await service.addPayment(*serverId, amount);
    } catch (const ApiException &e) {
        failure = e;
    }
    if (failure && !failure->outcomeUnknown()) {
        if (member.id) {
            try {
                co_await member_balance::forgetIntent(payment.intentId);
                m_inDoubt.remove(payment.localId);
            } catch (...) {
                // Still on file: the next look finds it was not taken.
            }
        }
        co_return outcomeOf(PaymentOutcome::State::Refused, amount, failure->message);
    }
    if (failure) {
        if (!member.id) co_return outcomeOf(PaymentOutcome::State::Unknown, amount, failure->message);
        // Posted, and no answer: maybe taken. Found out before anything else of the member.
        logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 not confirmed: %3")
                    .arg(money::shortest(amount))
                    .arg(*member.id)
                    .arg(failure->message));
        PaymentOutcome outcome = co_await settle(*member.id);
        outcome.earlier = false;
        m_found.remove(*member.id); // reported now
        co_return outcome;
    }

    // From here the back-end holds the payment.
    std::optional<MemberModel> fresh;
    try {
        const QVariantMap fetched = co_await service.fetchMember(*serverId);
        fresh = _memberFromServer(fetched, member.id, clubId());
    } catch (...) {
        // The payment stands; the ledger arrives with the next pull.
    }
    // Without the back-end's copy: the row as posted, its balance the reply's, or the stored
    // one less the payment.
    MemberModel reported = posted;
    reported.currentBalance = replyBalance.value_or(posted.currentBalance - amount);
    PaymentOutcome outcome = outcomeOf(PaymentOutcome::State::Taken, amount);
    if (member.id) {
        try {
            outcome.member = co_await decide(payment, fresh.value_or(reported));
        } catch (...) {
            // Still on file: the next look finds it taken.
        }
    }
    if (!outcome.member) outcome.member = fresh.value_or(reported);
    co_return outcome;
}

QCoro::Task<PaymentOutcome> MemberRepository::decidePayment(MemberModel member, bool taken)
{
    if (!member.id || !co_await connectivity().isConnected()) co_return outcomeOf(PaymentOutcome::State::NotSent, 0);
    const auto turn = co_await pushLock().acquire();
    const qint64 localId = *member.id;
    try {
        co_await readPaymentsInDoubt();
    } catch (...) {
        co_return outcomeOf(PaymentOutcome::State::NotSent, 0);
    }
    if (!m_inDoubt.contains(localId)) co_return outcomeOf(PaymentOutcome::State::NotSent, 0);
    const PaymentInDoubt payment = m_inDoubt.value(localId);
    PaymentOutcome outcome = stillInDoubt(payment);
    try {
        // The member as the back-end has it now, whatever the operator decided.
        const QVariantMap fetched = co_await MemberService::instance().fetchMember(payment.serverId);
        const MemberModel readBack = _memberFromServer(fetched, localId, clubId());
        outcome.member = co_await decide(payment, readBack);
        if (!outcome.member) outcome.member = readBack;
    } catch (...) {
        co_return outcome;
    }
    m_found.remove(localId);
    outcome.state = taken ? PaymentOutcome::State::Taken : PaymentOutcome::State::Refused;
    logLine(QStringLiteral("[PAYMENT] Payment of %1 for member %2 %3 by the operator")
                .arg(money::shortest(payment.amount))
                .arg(localId)
                .arg(taken ? QStringLiteral("taken as recorded") : QStringLiteral("taken as not recorded")));
    co_return outcome;
}

QCoro::Task<std::optional<MemberModel>> MemberRepository::addPayment(MemberModel member, double amount)
{
    const PaymentOutcome outcome = co_await takePayment(std::move(member), amount);
    switch (outcome.state) {
    case PaymentOutcome::State::NotSent: co_return std::nullopt;
    case PaymentOutcome::State::Taken: co_return outcome.member;
    case PaymentOutcome::State::Unknown:
    case PaymentOutcome::State::Unclear:
        throw ApiException(QStringLiteral("The payment could not be confirmed"), 0, ApiException::Outcome::Unknown);
    case PaymentOutcome::State::Refused: break;
    }
    throw ApiException(outcome.failure.isEmpty() ? QStringLiteral("The payment was not recorded") : outcome.failure);
}

} // namespace dk
