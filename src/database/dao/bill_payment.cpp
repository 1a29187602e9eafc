#include "database/dao/bill_payment.h"

#include "database/database_helper.h"
#include "database/sql.h"

#include <QStringList>

namespace dk::bill_payment {

namespace {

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
    if (unpaid != ids.size()) throw BillNotPaid("the bill has changed since it was shown (a game is gone, paid or re-ticketed)");

    BillPaid result;
    if (p.paymentMode == QStringLiteral("khata")) {
        if (!p.debtorId) throw BillNotPaid("a khata payment needs a member");
        const QSqlQuery debt = sql::exec(
            db,
            QStringLiteral("UPDATE members SET current_balance = COALESCE(current_balance, 0) + ?, updated_at = ?, "
                           "is_synced = 0 WHERE id = ? AND is_deleted = 0"),
            {p.debt, p.updatedAt, *p.debtorId});
        if (debt.numRowsAffected() < 1) throw BillNotPaid("the member's debt could not be stored");
        const auto rows = sql::select(db, QStringLiteral("SELECT * FROM members WHERE id = ?"), {*p.debtorId});
        if (!rows.isEmpty()) result.debtor = MemberModel::fromJson(rows.first());
    }

    QVariantList mark{p.paymentMode};
    mark << ids << p.ticketId;
    const QSqlQuery paid = sql::exec(
        db,
        QStringLiteral("UPDATE games SET status = 'paid', payment_mode = ?, is_synced = 0 WHERE ") + in +
            QStringLiteral(" AND status = 'unpaid' AND ticket_id = ?"),
        mark);
    if (paid.numRowsAffected() != ids.size()) throw BillNotPaid("the bill has changed since it was shown");
    return result;
}

} // namespace

QCoro::Task<BillPaid> pay(BillPayment payment)
{
    auto job = [payment](QSqlDatabase &db) { return sql::transaction(db, [&] { return payInTransaction(db, payment); }); };
    co_return co_await DatabaseHelper::instance().run(job);
}

} // namespace dk::bill_payment
