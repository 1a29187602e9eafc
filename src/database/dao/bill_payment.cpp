/*
 * Pays a bill on the database worker inside one sql::transaction. It checks that the games shown
 * are all still unpaid on the bill's ticket, adds a khata debt to the member's balance, records
 * each game's share of the amount in payments_here, and then marks the games paid. Any mismatch
 * throws BillNotPaid.
 */
#include "database/dao/bill_payment.h"

#include "database/dao/member_balance.h"
#include "database/database_helper.h"
#include "database/sql.h"

#include <QStringList>

namespace dk::bill_payment {

namespace {

// Builds n question marks joined by commas: 3 gives "?,?,?". pay never asks for 0, because a bill
// with no games is refused first.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

BillPaid payInTransaction(QSqlDatabase &db, const BillPayment &p)
{
    if (p.gameIds.isEmpty()) throw BillNotPaid("the bill has no games");
    QVariantList ids;
    for (qint64 id : p.gameIds) ids << id;
    const QString in = QStringLiteral("id IN (") + placeholders(ids.size()) + QLatin1Char(')');

    // Every game of the bill is still there, unpaid, on the bill's ticket.
    QVariantList check = ids;
    check << p.ticketId;
    QSqlQuery count = sql::exec(
        db, QStringLiteral("SELECT COUNT(*) FROM games WHERE ") + in + QStringLiteral(" AND status = 'unpaid' AND ticket_id = ?"),
        check);
    const qint64 unpaid = count.next() ? count.value(0).toLongLong() : 0;
    // A missing count row counts as 0. Duplicate ids also fail here: [5, 5] matches one row, and 1
    // ≠ 2.
    if (unpaid != ids.size()) throw BillNotPaid("the bill has changed since it was shown (a game is gone, paid or re-ticketed)");

    BillPaid result;
    if (p.paymentMode == QStringLiteral("khata")) {
        if (!p.debtorId) throw BillNotPaid("a khata payment needs a member");
        // The member's row comes back from addDebtIn; an empty result means the debt was not
        // stored, and the whole payment is refused.
        result.debtor = member_balance::addDebtIn(db, *p.debtorId, p.debt, p.updatedAt);
        if (!result.debtor) throw BillNotPaid("the member's debt could not be stored");
    }
    // This runs before the paid mark because it reads only games still unpaid; after the update it
    // would find none.
    keepTakenHere(db, p.gameIds, p);

    QVariantList mark{p.paymentMode};
    // The bound values follow the ? marks in order: payment mode, the game ids, then the ticket.
    mark << ids << p.ticketId;
    const QSqlQuery paid = sql::exec(
        db,
        QStringLiteral("UPDATE games SET status = 'paid', payment_mode = ?, is_synced = 0 WHERE ") + in +
            QStringLiteral(" AND status = 'unpaid' AND ticket_id = ?"),
        mark);
    // The update's own row count checks again that no game changed between the count and the mark.
    if (paid.numRowsAffected() != ids.size()) throw BillNotPaid("the bill has changed since it was shown");
    return result;
}

} // namespace

void keepTakenHere(QSqlDatabase &db, const QList<qint64> &gameIds, const BillPayment &p)
{
    if (gameIds.isEmpty()) return;
    QVariantList values;
    for (qint64 id : gameIds) values << id;
    values << p.ticketId;
    const auto rows = sql::select(db,
                                  QStringLiteral("SELECT id, COALESCE(total_price, 0) AS total FROM games WHERE id IN (") +
                                      placeholders(gameIds.size()) +
                                      QStringLiteral(") AND status = 'unpaid' AND ticket_id = ? ORDER BY id"),
                                  values);
    double bill = 0;
    for (const QVariantMap &r : rows) bill += r.value(QStringLiteral("total")).toDouble();
    // Each game's share of the amount taken by its total (equal shares for a bill of 0); the
    // last takes what is left, so that the shares add up to the amount.
    double left = p.amount.value_or(bill);
    // Example: an amount of 90 over totals 30 and 60 (bill 90) gives a first share of 90·30/90 =
    // 30 and leaves 60, which the last game takes. An amount of 90 over three games with total 0
    // gives 30 each. With no amount, each share is the game's own total. ORDER BY id fixes which
    // game is last.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double total = rows[i].value(QStringLiteral("total")).toDouble();
        double share = total;
        if (p.amount) {
            if (i == rows.size() - 1) share = left;
            else share = bill > 0 ? *p.amount * total / bill : *p.amount / double(rows.size());
        }
        left -= share;
        sql::exec(db,
                  QStringLiteral("INSERT OR REPLACE INTO payments_here (game_id, ticket_id, payment_mode, amount, debtor_id) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {rows[i].value(QStringLiteral("id")), p.ticketId, p.paymentMode, share,
                   p.debtorId ? QVariant(*p.debtorId) : QVariant(QMetaType::fromType<qint64>())});
    }
}

QCoro::Task<BillPaid> pay(BillPayment payment)
{
    // The payment is captured by copy, so the job keeps its own after pay suspends.
    auto job = [payment](QSqlDatabase &db) { return sql::transaction(db, [&] { return payInTransaction(db, payment); }); };
    co_return co_await DatabaseHelper::instance().run(job);
}

} // namespace dk::bill_payment
