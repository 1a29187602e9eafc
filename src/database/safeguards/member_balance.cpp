/*
 * Runs each balance job on the database worker through DatabaseHelper::run, most inside one
 * sql::transaction, reading the member's stored row and writing from it. server_balance holds the
 * back-end's balance as last taken, so current_balance less server_balance is what was changed
 * here and not yet pushed. startPush stores a push's figures as compact JSON in balance_sent;
 * pushTaken, which rebases the row on the back-end's copy through writeServerCopy, or pushNotTaken
 * clears them. A cash payment's intent stays in payment_intents from recordIntent until
 * forgetIntent or decideIntent removes it.
 */
#include "database/safeguards/member_balance.h"

#include "core/constants/record_texts.h"
#include "core/utils/json_value.h"
#include "core/utils/time_utils.h"
#include "database/database_helper.h"
#include "database/safeguards/send_window.h"
#include "database/sql.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace dk::member_balance {

namespace {

// Rows marked deleted count as absent; addDebtIn uses this to answer the row as it stands after
// its update.
std::optional<MemberModel> visibleRow(QSqlDatabase &db, qint64 localId)
{
    const auto rows = sql::select(db, QStringLiteral("SELECT * FROM members WHERE id = ? AND is_deleted = 0"), {localId});
    if (rows.isEmpty()) return std::nullopt;
    return MemberModel::fromJson(rows.first());
}

// These keys must match the ones pushFrom reads back from balance_sent.
QString pushText(const BalancePush &p)
{
    const QJsonObject o{{"before", p.before}, {"ledger_lines", qint64(p.ledgerLines)}, {"sent", p.sent},
                        {"sent_from", p.sentFrom}, {"sent_at", p.sentAt}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A NULL balance_sent means no push is in flight; a missing key reads as 0 or as an empty string.
std::optional<BalancePush> pushFrom(const QVariant &stored)
{
    if (stored.isNull()) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(stored.toString().toUtf8()).object();
    BalancePush p;
    p.before = o.value("before").toDouble();
    p.ledgerLines = o.value("ledger_lines").toInteger();
    p.sent = o.value("sent").toDouble();
    p.sentFrom = o.value("sent_from").toDouble();
    p.sentAt = o.value("sent_at").toString();
    return p;
}

// A visible row with what is kept beside the member: the back-end's balance it last took
// and its push in flight.
struct Stored
{
    MemberModel member;
    // None when the row never took a back-end balance; startPush then sends the whole balance as
    // it stands.
    std::optional<double> serverBalance;
    std::optional<BalancePush> push;
};

// Applies the same visibility rule as visibleRow, adding the stored back-end balance and the push
// in flight.
std::optional<Stored> storedRow(QSqlDatabase &db, qint64 localId)
{
    const auto rows = sql::select(db, QStringLiteral("SELECT * FROM members WHERE id = ? AND is_deleted = 0"), {localId});
    if (rows.isEmpty()) return std::nullopt;
    const QVariantMap &row = rows.first();
    const QVariant base = row.value(QStringLiteral("server_balance"));
    return Stored{MemberModel::fromJson(row), base.isNull() ? std::nullopt : std::optional<double>(base.toDouble()),
                  pushFrom(row.value(QStringLiteral("balance_sent")))};
}

// The row takes the back-end's copy `fresh` with `pending` (this counter's changes it has not
// seen) on top of its balance; `endsPush`: the push in flight is settled with it.
MemberModel writeServerCopy(QSqlDatabase &db, const Stored &now, const MemberModel &fresh, double pending,
                            bool endsPush)
{
    // The balance is rebuilt on the back-end's, not on the row's. Example: fresh holds 500 and
    // pending is 120, so the row stores 620, and the row stays unsynced.
    MemberModel result = now.member;
    result.history = fresh.history;
    result.currentBalance = fresh.currentBalance + pending;
    // A server id already on the row is kept; fresh's fills in only a missing one.
    if (!result.serverId) result.serverId = fresh.serverId;
    // A name or number differing from fresh's is an edit the back-end has not seen yet. A push
    // still stored and not settled here also keeps the row unsynced, so that it is looked at
    // again.
    const bool waiting = !sameAmount(pending, 0) || result.name != fresh.name || result.number != fresh.number
                         || (now.push && !endsPush);
    result.isSynced = waiting ? 0 : 1;
    OrderedMap row = result.toJson();
    // The id is only the WHERE key, so it is not part of the SET columns.
    row.remove(QStringLiteral("id"));
    row.insert(QStringLiteral("server_balance"), fresh.currentBalance);
    // Clears the stored push, since its outcome is now settled.
    if (endsPush) row.insert(QStringLiteral("balance_sent"), QVariant());
    sql::update(db, QStringLiteral("members"), row, QStringLiteral("id = ?"), {*result.id});
    return result;
}

// Runs fn on the database worker inside one sql::transaction and hands back fn's result through
// the task.
template <typename F>
auto inTransaction(F fn)
{
    return DatabaseHelper::instance().run([fn = std::move(fn)](QSqlDatabase &db) {
        return sql::transaction(db, [&] { return fn(db); });
    });
}

} // namespace

QString intentsTable()
{
    // balance_before stays NULL when the back-end's balance was not read; read_before is stored as
    // 0 or 1.
    return QStringLiteral("CREATE TABLE payment_intents (id INTEGER PRIMARY KEY AUTOINCREMENT, snooker_club_id INTEGER, "
                          "member_id INTEGER NOT NULL, member_server_id INTEGER NOT NULL, amount REAL NOT NULL, "
                          "ledger_before TEXT NOT NULL, balance_before REAL, read_before INTEGER NOT NULL DEFAULT 0, "
                          "sent_at TEXT NOT NULL)");
}

QStringList triggers()
{
    // IS NOT treats NULL as a value, so a synced row with no server_balance gets one too. The
    // trigger's own UPDATE sets only server_balance, which is outside the UPDATE OF column list,
    // so it does not fire itself again.
    return {
        QStringLiteral("CREATE TRIGGER members_synced_balance AFTER UPDATE OF current_balance, is_synced ON members "
                       "WHEN NEW.is_synced = 1 AND NEW.server_balance IS NOT NEW.current_balance "
                       "BEGIN UPDATE members SET server_balance = NEW.current_balance WHERE id = NEW.id; END"),
        QStringLiteral("CREATE TRIGGER members_synced_balance_new AFTER INSERT ON members "
                       "WHEN NEW.is_synced = 1 AND NEW.server_balance IS NOT NEW.current_balance "
                       "BEGIN UPDATE members SET server_balance = NEW.current_balance WHERE id = NEW.id; END"),
    };
}

BalancePush::Seen BalancePush::seenIn(const MemberModel &readBack) const
{
    const QList<HistoryEntry> &lines = readBack.history.entries();
    // A push that changed no balance has nothing to find out while nothing changed there
    // either (sending it again is harmless); once something did, a line since that ends at
    // the balance sent is this push writing over it.
    if (sameAmount(sent, before) && lines.size() <= ledgerLines) return Seen::NotTaken;
    // Only lines written since the read are searched. Example: ledgerLines 4, before 200, sent
    // 350: if lines[4] ends at 350, the push is Taken.
    for (qsizetype i = ledgerLines; i < lines.size(); ++i)
        if (sameAmount(lines[i].balanceAfter, sent)) return Seen::Taken;
    // Lines were written but none ends at the balance sent.
    if (lines.size() > ledgerLines) return Seen::NotTaken;
    // No line was written since the read, so only the balance can tell.
    if (sameAmount(readBack.currentBalance, sent)) return Seen::Taken;
    if (sameAmount(readBack.currentBalance, before)) return Seen::NotTaken;
    return Seen::Unclear;
}

double BalancePush::writtenOver(const MemberModel &readAfter) const
{
    const QList<HistoryEntry> &lines = readAfter.history.entries();
    std::optional<qsizetype> own;
    // Payment lines are never this push's own line, so they are skipped; a second candidate makes
    // the owner unknowable, and the method answers 0.
    for (qsizetype i = ledgerLines; i < lines.size(); ++i) {
        if (lines[i].type == LedgerEntryType::payment || !sameAmount(lines[i].balanceAfter, sent)) continue;
        if (own) return 0;
        own = i;
    }
    if (!own) return 0;
    // Example: before 200, sent 350, ledgerLines 4. lines[4] is another counter's payment ending
    // at 150, and lines[5] is a khata line ending at 350. Own is 5, from is 150, and the answer is
    // 150 - 200 = -50.
    const double from = *own > ledgerLines ? lines[*own - 1].balanceAfter : before;
    return from - before;
}

QCoro::Task<std::optional<PushStart>> startPush(qint64 localId, MemberModel readBack)
{
    // Reading the row and storing balance_sent in one transaction ties the stored figures to the
    // balance actually sent.
    auto job = [localId, readBack](QSqlDatabase &db) -> std::optional<PushStart> {
        const std::optional<Stored> now = storedRow(db, localId);
        if (!now) return std::nullopt;
        BalancePush push;
        push.before = readBack.currentBalance;
        push.ledgerLines = readBack.history.size();
        push.sentFrom = now->member.currentBalance;
        // Example: back-end 500, row 620, server_balance 580: the push sends 500 + 40 = 540, and
        // sentFrom is 620. Without server_balance it sends 620.
        push.sent = now->serverBalance ? readBack.currentBalance + (now->member.currentBalance - *now->serverBalance)
                                       : now->member.currentBalance;
        push.sentAt = isoNow();
        sql::exec(db, QStringLiteral("UPDATE members SET balance_sent = ? WHERE id = ?"), {pushText(push), localId});
        return PushStart{now->member, push};
    };
    co_return co_await inTransaction(job);
}

QCoro::Task<std::optional<MemberModel>> pushTaken(qint64 localId, MemberModel fresh, double writtenOver)
{
    auto job = [localId, fresh, writtenOver](QSqlDatabase &db) -> std::optional<MemberModel> {
        const std::optional<Stored> now = storedRow(db, localId);
        if (!now) return std::nullopt;
        // What was changed here after the push left (all of it, were no push stored).
        const double since = now->push ? now->push->sentFrom : now->serverBalance.value_or(now->member.currentBalance);
        // Example: sentFrom 620, row now 650, writtenOver -50: pending is 30 - 50 = -20. That
        // keeps a khata added after the push left and redoes the change the push overwrote.
        return writeServerCopy(db, *now, fresh, now->member.currentBalance - since + writtenOver, true);
    };
    co_return co_await inTransaction(job);
}

QCoro::Task<> pushNotTaken(qint64 localId)
{
    // Only the stored push goes; balance and server_balance are untouched, so their difference
    // still carries the changes for the next push.
    auto job = [localId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("UPDATE members SET balance_sent = NULL WHERE id = ?"), {localId});
    };
    co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<std::optional<BalancePush>> pushOf(qint64 localId)
{
    // No row and a row without a stored push both answer none; rows marked deleted are not
    // filtered out here.
    auto job = [localId](QSqlDatabase &db) -> std::optional<BalancePush> {
        const auto rows = sql::select(db, QStringLiteral("SELECT balance_sent FROM members WHERE id = ?"), {localId});
        if (rows.isEmpty()) return std::nullopt;
        return pushFrom(rows.first().value(QStringLiteral("balance_sent")));
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<QList<std::pair<qint64, qint64>>> pushesInDoubt(qint64 club)
{
    auto job = [club](QSqlDatabase &db) {
        QList<std::pair<qint64, qint64>> ids;
        // Rows without a server id are left out; each pair is (local id, server id).
        for (const QVariantMap &r : sql::select(db, QStringLiteral("SELECT id, server_id FROM members WHERE balance_sent IS NOT NULL "
                                                                   "AND server_id IS NOT NULL AND is_deleted = 0 "
                                                                   "AND snooker_club_id = ?"),
                                                {club}))
            ids.append({r.value(QStringLiteral("id")).toLongLong(), r.value(QStringLiteral("server_id")).toLongLong()});
        return ids;
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

namespace {

// Pending is the balance less server_balance, or 0 without one. Example: row 620, server 580,
// fresh 450: the row stores 490. A stored push is kept, so the row stays unsynced while it is.
std::optional<MemberModel> takeServerCopyIn(QSqlDatabase &db, qint64 localId, const MemberModel &fresh)
{
    const std::optional<Stored> now = storedRow(db, localId);
    if (!now) return std::nullopt;
    const double base = now->serverBalance.value_or(now->member.currentBalance);
    return writeServerCopy(db, *now, fresh, now->member.currentBalance - base, false);
}

// Stores a JSON array of each entry's toJson; paymentsInDoubt reads it back through
// MemberLedger::fromStored.
QString ledgerText(const QList<HistoryEntry> &entries)
{
    QVariantList lines;
    for (const HistoryEntry &e : entries) lines << QVariant::fromValue(e.toJson());
    return QString::fromUtf8(writeJson(lines));
}

} // namespace

QCoro::Task<std::optional<MemberModel>> takeServerCopy(qint64 localId, MemberModel fresh)
{
    auto job = [localId, fresh](QSqlDatabase &db) { return takeServerCopyIn(db, localId, fresh); };
    co_return co_await inTransaction(job);
}

PaymentInDoubt::Seen PaymentInDoubt::seenIn(const MemberModel &readBack) const
{
    const QList<HistoryEntry> &after = readBack.history.entries();
    // The back-end's ledger must begin with exactly the lines read before the post; otherwise the
    // new lines cannot be told apart.
    if (after.size() < ledgerBefore.size() || !std::equal(ledgerBefore.begin(), ledgerBefore.end(), after.begin()))
        return Seen::Unclear;
    QList<HistoryEntry> payments;
    for (qsizetype i = ledgerBefore.size(); i < after.size(); ++i)
        if (after[i].type == LedgerEntryType::payment && sameAmount(std::fabs(after[i].amount), amount)) payments << after[i];
    if (payments.isEmpty()) {
        // Lines were written, none of them this payment; with none at all, a back-end that
        // writes no lines may still have taken it unless the balance stands where it was.
        if (after.size() > ledgerBefore.size()) return Seen::NotTaken;
        return balanceBefore && sameAmount(readBack.currentBalance, *balanceBefore) ? Seen::NotTaken : Seen::Unclear;
    }
    // A single match counts only when the ledger before was read from the back-end itself, not
    // taken from this computer's copy.
    if (!readBefore || payments.size() > 1) return Seen::Unclear;
    // A payment written before this one left is another's.
    const std::optional<QDateTime> written = parseStoredTime(payments.first().date);
    const std::optional<SendWindow> window = SendWindow::of(sentAt);
    // When either time cannot be parsed, this check is skipped and the match counts as Taken.
    if (written && window && window->before(*written)) return Seen::Unclear;
    return Seen::Taken;
}

QCoro::Task<qint64> recordIntent(PaymentInDoubt payment, qint64 club)
{
    auto job = [payment, club](QSqlDatabase &db) {
        // A single insert needs no transaction; the new row's id comes from lastInsertId.
        return sql::exec(db,
                         QStringLiteral("INSERT INTO payment_intents (snooker_club_id, member_id, member_server_id, amount, "
                                        "ledger_before, balance_before, read_before, sent_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {club, payment.localId, payment.serverId, payment.amount, ledgerText(payment.ledgerBefore),
                          payment.balanceBefore ? QVariant(*payment.balanceBefore) : QVariant(),
                          payment.readBefore ? 1 : 0, payment.sentAt})
            .lastInsertId()
            .toLongLong();
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<> forgetIntent(qint64 intentId)
{
    auto job = [intentId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("DELETE FROM payment_intents WHERE id = ?"), {intentId});
    };
    co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<QList<PaymentInDoubt>> paymentsInDoubt(qint64 club)
{
    auto job = [club](QSqlDatabase &db) {
        QList<PaymentInDoubt> payments;
        // AUTOINCREMENT ids only grow, so ascending id is oldest first.
        for (const QVariantMap &r : sql::select(db, QStringLiteral("SELECT * FROM payment_intents WHERE snooker_club_id = ? "
                                                                   "ORDER BY id ASC"),
                                                {club})) {
            PaymentInDoubt p;
            p.intentId = r.value(QStringLiteral("id")).toLongLong();
            p.localId = r.value(QStringLiteral("member_id")).toLongLong();
            p.serverId = r.value(QStringLiteral("member_server_id")).toLongLong();
            p.amount = r.value(QStringLiteral("amount")).toDouble();
            p.ledgerBefore = MemberLedger::fromStored(r.value(QStringLiteral("ledger_before"))).entries();
            const QVariant balance = r.value(QStringLiteral("balance_before"));
            if (!balance.isNull()) p.balanceBefore = balance.toDouble();
            p.readBefore = r.value(QStringLiteral("read_before")).toInt() == 1;
            p.sentAt = r.value(QStringLiteral("sent_at")).toString();
            payments << p;
        }
        return payments;
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<std::optional<MemberModel>> decideIntent(qint64 intentId, qint64 localId, MemberModel fresh)
{
    auto job = [intentId, localId, fresh](QSqlDatabase &db) {
        // The intent is deleted even when the row is gone or deleted and nothing is stored.
        const std::optional<MemberModel> stored = takeServerCopyIn(db, localId, fresh);
        sql::exec(db, QStringLiteral("DELETE FROM payment_intents WHERE id = ?"), {intentId});
        return stored;
    };
    co_return co_await inTransaction(job);
}

std::optional<MemberModel> addDebtIn(QSqlDatabase &db, qint64 localId, double amount, const QString &updatedAt)
{
    // COALESCE counts a NULL balance as 0 (NULL plus 75 gives 75). server_balance is untouched, so
    // the debt counts as a change made here. A negative amount undoes a debt.
    const QSqlQuery q = sql::exec(db,
                                  QStringLiteral("UPDATE members SET current_balance = COALESCE(current_balance, 0) + ?, "
                                                 "updated_at = ?, is_synced = 0 WHERE id = ? AND is_deleted = 0"),
                                  {amount, updatedAt, localId});
    // Nothing is affected when the row is missing or marked deleted.
    if (q.numRowsAffected() < 1) return std::nullopt;
    return visibleRow(db, localId);
}

QCoro::Task<std::optional<MemberModel>> addDebt(qint64 localId, double amount, QString updatedAt)
{
    auto job = [localId, amount, updatedAt](QSqlDatabase &db) {
        // Unlike addDebtIn, this opens its own transaction.
        return sql::transaction(db, [&] { return addDebtIn(db, localId, amount, updatedAt); });
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<std::optional<MemberModel>> storeDetails(MemberModel edited)
{
    auto job = [edited](QSqlDatabase &db) {
        return sql::transaction(db, [&]() -> std::optional<MemberModel> {
            if (!edited.id) return std::nullopt;
            // Unlike storedRow, this read does not filter out deleted rows, so an edit still
            // reaches a row whose deletion is pending.
            const auto rows = sql::select(db, QStringLiteral("SELECT * FROM members WHERE id = ?"), {*edited.id});
            if (rows.isEmpty()) return std::nullopt;
            const MemberModel now = MemberModel::fromJson(rows.first());
            MemberModel result = edited;
            result.currentBalance = now.currentBalance;
            result.history = now.history;
            if (!result.serverId) result.serverId = now.serverId;
            // Example: edited copy 0, stored 1, so 1 stays: an older edited copy never undoes a
            // pending deletion.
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
