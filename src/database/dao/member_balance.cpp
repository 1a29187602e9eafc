/*
 * Runs three read-modify-write changes of a member's stored row, each as one job on the database
 * worker inside a transaction. Each job reads the row as it is now, works out the new values from
 * it and writes them back before returning the row as stored. No other job on the worker can come
 * between that read and that write. visibleRow is the shared read of a row not marked deleted.
 * addDebt does its arithmetic in SQL, while applyPayment and storeDetails merge in C++ and write
 * the whole row back by local id.
 */
#include "database/dao/member_balance.h"

#include "database/database_helper.h"
#include "database/sql.h"

#include <algorithm>

namespace dk::member_balance {

namespace {

// Returns nothing both for an unknown id and for a soft-deleted row, so callers treat a deleted
// member as absent.
std::optional<MemberModel> visibleRow(QSqlDatabase &db, qint64 localId)
{
    const auto rows = sql::select(db, QStringLiteral("SELECT * FROM members WHERE id = ? AND is_deleted = 0"), {localId});
    if (rows.isEmpty()) return std::nullopt;
    return MemberModel::fromJson(rows.first());
}

} // namespace

QCoro::Task<std::optional<MemberModel>> addDebt(qint64 localId, double amount, QString updatedAt)
{
    auto job = [localId, amount, updatedAt](QSqlDatabase &db) {
        return sql::transaction(db, [&]() -> std::optional<MemberModel> {
            // COALESCE counts a null balance as 0: a null balance plus 50 stores 50. Clearing
            // is_synced makes the debt a pending change.
            const QSqlQuery q = sql::exec(
                db,
                QStringLiteral("UPDATE members SET current_balance = COALESCE(current_balance, 0) + ?, "
                               "updated_at = ?, is_synced = 0 WHERE id = ? AND is_deleted = 0"),
                {amount, updatedAt, localId});
            // Fewer than one changed row means the id is unknown or the row is deleted, so nothing
            // is read back.
            if (q.numRowsAffected() < 1) return std::nullopt;
            return visibleRow(db, localId);
        });
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<std::optional<MemberModel>> applyPayment(PaymentTaken payment)
{
    auto job = [payment](QSqlDatabase &db) {
        return sql::transaction(db, [&]() -> std::optional<MemberModel> {
            const std::optional<MemberModel> now = visibleRow(db, payment.localId);
            if (!now) return std::nullopt;
            MemberModel result;
            // The stored row still equals what was posted, so nothing changed locally in the
            // meantime and the back-end's answer wins outright.
            if (*now == payment.pushed) {
                if (payment.fresh) {
                    result = *payment.fresh;
                } else {
                    result = *now;
                    result.currentBalance = payment.serverBalance;
                }
            } else {
                result = *now;
                // Keeps the local change on top of the payment. For example, 100 was posted, the
                // back-end reports 40 and a debt raised the stored row to 130 since then: 130 +
                // (40 − 100) = 70, so the 30 debt survives. The stored flags stay as they were.
                result.currentBalance += payment.serverBalance - payment.pushed.currentBalance;
                if (payment.fresh) result.history = payment.fresh->history;
            }
            result.id = payment.localId;
            // A copy without a server id must not erase the one the row already holds.
            if (!result.serverId) result.serverId = now->serverId;
            OrderedMap row = result.toJson();
            // The id is only used in the WHERE clause, so the key column is never rewritten.
            row.remove(QStringLiteral("id"));
            sql::update(db, QStringLiteral("members"), row, QStringLiteral("id = ?"), {payment.localId});
            return result;
        });
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<std::optional<MemberModel>> storeDetails(MemberModel edited)
{
    auto job = [edited](QSqlDatabase &db) {
        return sql::transaction(db, [&]() -> std::optional<MemberModel> {
            if (!edited.id) return std::nullopt;
            const auto rows = sql::select(db, QStringLiteral("SELECT * FROM members WHERE id = ?"), {*edited.id});
            if (rows.isEmpty()) return std::nullopt;
            const MemberModel now = MemberModel::fromJson(rows.first());
            MemberModel result = edited;
            result.currentBalance = now.currentBalance;
            result.history = now.history;
            if (!result.serverId) result.serverId = now.serverId;
            // 1 beats 0, so an edit made from a copy taken before a deletion cannot bring the
            // member back.
            result.isDeleted = std::max(result.isDeleted, now.isDeleted);
            OrderedMap row = result.toJson();
            row.remove(QStringLiteral("id"));
            sql::update(db, QStringLiteral("members"), row, QStringLiteral("id = ?"), {*edited.id});
            return result;
        });
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

} // namespace dk::member_balance
