/*
 * Implements RecordService, a route-driven REST wrapper, and the five record kinds built on it.
 * Each subclass passes its constructor a RecordRoutes holding list and create paths plus functions
 * that build the update and delete paths, and static body builders produce ordered request maps.
 * fetchList, create, update and remove each make one ApiClient call. Every write records the
 * steady time before sending, so ServerClock can weigh the reply. listOf and createdId read the
 * reply's "data", and the subclass singletons are function-local statics.
 */
#include "services/record_service.h"

#include "core/constants/api_constants.h"
#include "core/models/conversion_error.h"
#include "core/models/server_item.h"
#include "core/network/api_exception.h"
#include "core/network/server_clock.h"
#include "core/utils/clock.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"

#include <cmath>

namespace dk {

namespace {

const QString kData = QStringLiteral("data");

// "number" goes out only when there is one.
void addNumber(OrderedMap &body, const std::optional<QString> &number)
{
    // An empty string counts as absent: a number of "" sends no "number" key.
    if (number && !number->isEmpty()) body.insert(QStringLiteral("number"), *number);
}

// No separator is added: for id 42 this gives prefix + "42", so the prefix must end in its own
// slash if one is needed.
QString memberPath(const QString &prefix, qint64 id) { return prefix + QString::number(id); }

} // namespace

// Bound once to the ApiClient singleton, for the life of the service.
RecordService::RecordService(RecordRoutes routes) : m_api(ApiClient::instance()), m_routes(std::move(routes)) {}

QVariantList RecordService::listOf(const QVariantMap &reply)
{
    const QVariant data = reply.value(kData);
    // Not an array gives an empty list, not an error, so a malformed reply and an empty one look
    // alike to the caller.
    if (data.typeId() != QMetaType::QVariantList) return {};
    return data.toList();
}

qint64 RecordService::createdId(const QVariantMap &reply)
{
    const QVariant data = reply.value(kData);
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariant id = data.toMap().value(QStringLiteral("id"));
        if (isIntegerVariant(id)) return id.toLongLong();
        // A real number is accepted if finite and under 9.2e18, which is inside the qint64 range
        // of about 9.22e18. The cast truncates toward zero: 17.9 becomes 17 and -3.5 becomes -3. A
        // string id falls through to the throw.
        if (isRealVariant(id) && std::isfinite(id.toDouble()) && std::fabs(id.toDouble()) < 9.2e18)
            return static_cast<qint64>(id.toDouble());
    }
    // The back-end answered success: the record may well be stored, under an id not known here.
    throw ApiException(QStringLiteral("The server's reply carries no record id"), 0, ApiException::Outcome::Unknown);
}

QCoro::Task<QVariantList> RecordService::fetchList(SessionPass under) const
{
    const QVariantMap reply = co_await m_api.get(m_routes.list, std::move(under));
    // Of the five kinds here, only PricelistService sets logsList.
    if (m_routes.logsList) logLine(QString::fromUtf8(writeJson(reply.value(kData))));
    co_return listOf(reply);
}

QCoro::Task<qint64> RecordService::create(SessionPass under, OrderedMap body) const
{
    // Taken before the post so the clock note measures from the send.
    const qint64 sent = Clock::steadyMs();
    const QVariantMap reply = co_await m_api.post(m_routes.create, std::move(body), std::move(under));
    ServerClock::instance().noteWriteReply(reply, sent, ServerClock::Write::Creation);
    co_return createdId(reply);
}

QCoro::Task<> RecordService::update(SessionPass under, qint64 id, OrderedMap body) const
{
    const qint64 sent = Clock::steadyMs();
    const QVariantMap reply = co_await m_api.put(m_routes.updatePath(id), std::move(body), std::move(under));
    // The reply is used only for the clock; the body is not read.
    ServerClock::instance().noteWriteReply(reply, sent, ServerClock::Write::Update);
}

QCoro::Task<> RecordService::remove(SessionPass under, qint64 id) const
{
    co_await m_api.del(m_routes.deletePath(id), std::move(under));
}

// --- the five kinds ---

TableService &TableService::instance()
{
    static TableService service;
    return service;
}

TableService::TableService()
    : RecordService({ApiConstants::tables, ApiConstants::tables, &ApiConstants::tableById, &ApiConstants::tableById})
{
}

OrderedMap TableService::body(const QString &tableName, std::optional<qint64> defaultMinutes)
{
    OrderedMap body{{QStringLiteral("table_name"), tableName}};
    // "default_minutes" is left out entirely when not given.
    if (defaultMinutes) body.insert(QStringLiteral("default_minutes"), *defaultMinutes);
    return body;
}

PricelistService &PricelistService::instance()
{
    static PricelistService service;
    return service;
}

PricelistService::PricelistService()
    : RecordService({ApiConstants::pricelists, ApiConstants::pricelists, &ApiConstants::pricelistById,
                     &ApiConstants::pricelistById, true})
{
}

OrderedMap PricelistService::body(const QString &gameType, double cost, const QString &rateType)
{
    return {{QStringLiteral("game_type"), gameType}, {QStringLiteral("cost"), cost},
            {QStringLiteral("rate_type"), rateType}};
}

ExpenseService &ExpenseService::instance()
{
    static ExpenseService service;
    return service;
}

ExpenseService::ExpenseService()
    : RecordService({ApiConstants::allExpenses, ApiConstants::expenses, &ApiConstants::expenseById,
                     &ApiConstants::deleteExpenseById})
{
}

OrderedMap ExpenseService::body(const QString &name, double cost, const QString &date)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("cost"), cost}, {QStringLiteral("date"), date}};
}

ProductService &ProductService::instance()
{
    static ProductService service;
    return service;
}

ProductService::ProductService()
    : RecordService({ApiConstants::products, ApiConstants::products, &ApiConstants::productById,
                     &ApiConstants::productById})
{
}

OrderedMap ProductService::body(const QString &name, double cost, const QString &category, qint64 quantity)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("cost"), cost},
            {QStringLiteral("category"), category}, {QStringLiteral("quantity"), quantity}};
}

MemberService &MemberService::instance()
{
    static MemberService service;
    return service;
}

MemberService::MemberService()
    : RecordService({ApiConstants::allMembers, ApiConstants::memberCreate,
                     [](qint64 id) { return memberPath(ApiConstants::updateMember, id); },
                     [](qint64 id) { return memberPath(ApiConstants::deleteMember, id); }})
{
}

OrderedMap MemberService::createBody(const QString &name, const std::optional<QString> &number)
{
    OrderedMap body{{QStringLiteral("name"), name}};
    addNumber(body, number);
    return body;
}

OrderedMap MemberService::updateBody(const QString &name, const std::optional<QString> &number,
                                     double currentBalance)
{
    OrderedMap body = createBody(name, number);
    // Added after "name" and "number", so it always comes last.
    body.insert(QStringLiteral("current_balance"), currentBalance);
    return body;
}

QCoro::Task<QVariantMap> MemberService::fetchMember(SessionPass under, qint64 id) const
{
    const QVariantMap reply = co_await m_api.get(memberPath(ApiConstants::singleMember, id), std::move(under));
    const QVariant data = reply.value(kData);
    // Anything but an object, including a list or null, fails here.
    if (data.typeId() != QMetaType::QVariantMap)
        throw ApiException(QStringLiteral("The server's reply carries no member"));
    co_return data.toMap();
}

QCoro::Task<std::optional<double>> MemberService::addPayment(SessionPass under, qint64 id, double amount) const
{
    // (Built outside the co_await expression: GCC mishandles string literals inside one.)
    OrderedMap body{{QStringLiteral("amount"), amount}};
    // Steady time of the send, for ServerClock.
    const qint64 sent = Clock::steadyMs();
    const QVariantMap reply =
        co_await m_api.post(memberPath(ApiConstants::memberPayment, id), std::move(body), std::move(under));
    ServerClock::instance().noteWriteReply(reply, sent, ServerClock::Write::Update);
    std::optional<double> balance;
    try {
        // Only ConversionError is caught, leaving the balance empty; any other exception passes to
        // the caller.
        balance = server_item::money(reply, QStringLiteral("new_balance"), {true, std::nullopt});
    } catch (const ConversionError &) {
        // Never a balance from a field that is missing or unreadable.
    }
    co_return balance;
}

} // namespace dk
