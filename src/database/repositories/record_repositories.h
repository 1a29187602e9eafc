#pragma once
// The five offline-first repositories, each the generic repository with its kind's rules,
// and the empty receipt repository.
#include "database/dao/member_balance.h"
#include "database/repositories/record_repository.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace dk {

class TableRepository : public RecordRepository<TableModel>
{
public:
    static TableRepository &instance();

    QCoro::Task<QList<TableModel>> getTables() { return list(); }
    QCoro::Task<TableModel> createTable(const QString &tableName, std::optional<qint64> defaultMinutes);
    QCoro::Task<TableModel> updateTable(TableModel table) { return update(std::move(table)); }
    QCoro::Task<> deleteTable(TableModel table) { return remove(std::move(table)); }

protected:
    TableModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const TableModel &t) const override;
    OrderedMap updateBody(const TableModel &t) const override { return createBody(t); }

private:
    TableRepository();
};

class PricelistRepository : public RecordRepository<PriceListModel>
{
public:
    static PricelistRepository &instance();

    QCoro::Task<QList<PriceListModel>> getPricelists() { return list(); }
    QCoro::Task<PriceListModel> createPricelist(const QString &gameType, double cost, const QString &rateType);
    QCoro::Task<PriceListModel> updatePricelist(PriceListModel rule) { return update(std::move(rule)); }
    QCoro::Task<> deletePricelist(PriceListModel rule) { return remove(std::move(rule)); }

protected:
    PriceListModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const PriceListModel &p) const override;
    OrderedMap updateBody(const PriceListModel &p) const override { return createBody(p); }

private:
    PricelistRepository();
};

class ExpenseRepository : public RecordRepository<ExpenseModel>
{
public:
    static ExpenseRepository &instance();

    QCoro::Task<QList<ExpenseModel>> getExpenses() { return list(); }
    QCoro::Task<ExpenseModel> createExpense(const QString &name, double cost, const QString &date);
    QCoro::Task<ExpenseModel> updateExpense(ExpenseModel expense) { return update(std::move(expense)); }
    QCoro::Task<> deleteExpense(ExpenseModel expense) { return remove(std::move(expense)); }

protected:
    ExpenseModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const ExpenseModel &e) const override;
    OrderedMap updateBody(const ExpenseModel &e) const override { return createBody(e); }

private:
    ExpenseRepository();
};

class ProductRepository : public RecordRepository<ProductModel>
{
public:
    static ProductRepository &instance();

    QCoro::Task<QList<ProductModel>> getProducts() { return list(); }
    QCoro::Task<ProductModel> createProduct(const QString &name, double cost, const QString &category,
                                            qint64 quantity);
    QCoro::Task<ProductModel> updateProduct(ProductModel product) { return update(std::move(product)); }
    QCoro::Task<> deleteProduct(ProductModel product) { return remove(std::move(product)); }

protected:
    ProductModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const ProductModel &p) const override;
    OrderedMap updateBody(const ProductModel &p) const override { return createBody(p); }

private:
    ProductRepository();
};

// A cash payment from just before it is posted until its outcome is decided (kept on file:
// see member_balance.h).
using PaymentInDoubt = member_balance::PaymentInDoubt;

// What became of a cash payment.
struct PaymentOutcome
{
    enum class State {
        NotSent, // offline, or the member is not on the back-end (no server id) or deleted
        Refused, // the back-end does not hold it: refused, not sent, or found missing
        Taken,   // the back-end holds it
        Unknown, // posted without a readable answer, and not found out yet
        Unclear, // read back, and the back-end's ledger cannot tell (another payment could
                 // explain it, or what it held before is not known): the operator decides
    };
    State state = State::NotSent;
    double amount = 0;                 // the payment the outcome is about
    bool earlier = false;              // about a payment of an earlier call; this call posted nothing
    std::optional<MemberModel> member; // the member as stored once the back-end's copy was read
                                       // (Unclear: the back-end's copy, not stored)
    QString failure;                   // Refused: why

    bool taken() const { return state == State::Taken; }
};

class MemberRepository : public RecordRepository<MemberModel>
{
public:
    static MemberRepository &instance();

    QCoro::Task<QList<MemberModel>> getMembers() { return list(); }
    QCoro::Task<MemberModel> createMember(const QString &name, const std::optional<QString> &number);
    QCoro::Task<MemberModel> updateMember(MemberModel member) { return update(std::move(member)); }
    // As updateMember, but the stored balance and ledger stay as they are (an edit of the
    // name or number made from a copy that may be older than the row).
    QCoro::Task<MemberModel> updateMemberDetails(MemberModel member);
    QCoro::Task<> deleteMember(MemberModel member) { return remove(std::move(member)); }

    // Records a cash payment on the back-end (payments are never queued, and a payment is
    // posted at most once), taking the members' turn, so no pull or push of members runs
    // meanwhile. Never fails.
    // 1. NotSent when offline, when the member's row is marked deleted, or when the member
    //    never reached the back-end (no server id, neither in the copy nor in the row).
    // 2. When an earlier payment of the member is in doubt, or its outcome was found out and
    //    not reported yet, nothing is posted: the answer is that payment's outcome (earlier),
    //    found out first by reading the member back when still in doubt (Unknown when that
    //    read fails too). Refused while a balance push of the member has no known outcome.
    // 3. A change of the member still waiting in its row (a khata debt) is pushed first, so
    //    the back-end's copy that comes back includes it; then the member is read from the
    //    back-end, so that a lost answer can be told apart later. When either fails, Refused
    //    and nothing is posted.
    // 4. Its intent is stored (kept until decided, through restarts and new holders), then
    //    the payment is posted. Refused when the back-end refuses it. When no readable answer
    //    comes back, the payment is in doubt and the member is read back at once to find out
    //    (see PaymentInDoubt::seenIn); until decided (Unknown: not read; Unclear: the ledger
    //    cannot tell, the operator decides) no other payment of the member is posted and no
    //    push or pull touches the member: each first tries again to find out.
    // 5. Taken: the row takes the back-end's copy read back, plus any local change made while
    //    the payment ran (a khata debt at the counter), which stays pending. When reading
    //    back fails, the balance is the payment reply's "new_balance" when that is a number,
    //    else the stored balance less the payment; the row stays synced, so the next member
    //    synchronisation reads the member back.
    QCoro::Task<PaymentOutcome> takePayment(MemberModel member, double amount);
    // takePayment as an answer or a failure: the member as stored when the payment is taken
    // (an earlier one included), nothing when not sent, an ApiException otherwise.
    QCoro::Task<std::optional<MemberModel>> addPayment(MemberModel member, double amount);
    // The operator's word on the member's payment that the back-end's ledger could not tell
    // (or still in doubt): taken or not, the intent goes and the row takes the back-end's copy
    // (read now) plus this counter's changes it has not seen. Taken or Refused (earlier), with
    // the member; Unknown when the member cannot be read; NotSent when offline or when the
    // member has no payment on file.
    QCoro::Task<PaymentOutcome> decidePayment(MemberModel member, bool taken);
    // The payment of the member (by local id) whose outcome is not decided yet, or decided
    // and not yet reported by takePayment.
    std::optional<PaymentInDoubt> paymentToReport(qint64 localId) const;
    // Whether the last look at that payment found that the back-end's ledger cannot tell.
    bool paymentUnclear(qint64 localId) const;
    // Reads the payments in doubt on file (after a start, before the first payment or
    // synchronisation), so that paymentToReport knows them.
    QCoro::Task<> readPaymentsInDoubt();
    // Test seam: forgets what this run learnt of payments and pushes (a test's fresh database
    // reuses local ids; a "restart").
    void forgetPaymentsForTests()
    {
        m_inDoubt.clear();
        m_looked.clear();
        m_found.clear();
        m_pushesInDoubt.clear();
    }

    // A member from a back-end object (isSynced 1, not deleted, the signed-in club's id).
    // Fails (ConversionError) without a readable id or balance.
    static MemberModel _memberFromServer(const QVariantMap &map, std::optional<qint64> existingLocalId,
                                         qint64 club);

protected:
    MemberModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const MemberModel &m) const override;
    OrderedMap updateBody(const MemberModel &m) const override;
    void keptLocalChange(qint64 localId) const override;
    // A member whose balance or ledger is not what its creation sent (none: 0 and no lines)
    // is never that creation, however it was edited; nor is one of another name when the
    // creation sent no number (a name is then all that tells a member).
    SentMatch matchSent(const MemberModel &listed, const SentCreation &sent) const override;
    // A creation sends no balance: a member created with one is followed by its update.
    bool createCarriesAll(const MemberModel &m) const override { return m.currentBalance == 0; }
    // A member's change goes out as the back-end's balance read just before plus this
    // counter's changes it has not seen (see member_balance.h), never as a figure of this
    // computer alone; what it sends is stored first, so a lost answer is found out later.
    QCoro::Task<> pushChange(const MemberModel &row) override;
    // Payments and balance pushes in doubt are found out before any push or pull of members;
    // a member whose payment or push is still in doubt is held back.
    QCoro::Task<> settleOutcomes() override;
    bool heldBack(const MemberModel &m) const override;

private:
    MemberRepository();
    // Reads the member back and decides; a decided outcome is kept for takePayment to report.
    // Unknown when the member cannot be read, Unclear when its ledger cannot tell (both still
    // in doubt).
    QCoro::Task<PaymentOutcome> settle(qint64 localId);
    // The payment is decided: the row takes `fresh` (the back-end's copy) with this counter's
    // changes on top and the intent goes, in one transaction.
    QCoro::Task<std::optional<MemberModel>> decide(const PaymentInDoubt &payment, MemberModel fresh);

    // The payments on file not decided yet, by the member's local id, and what the last look
    // at each found (Unknown or Unclear).
    QHash<qint64, PaymentInDoubt> m_inDoubt;
    QHash<qint64, PaymentOutcome> m_looked;
    // Payments decided and not yet reported by takePayment, by the member's local id.
    struct Found
    {
        PaymentInDoubt payment;
        PaymentOutcome outcome;
    };
    QHash<qint64, Found> m_found;
    // Reads the member back and decides its balance push; false while still not known.
    QCoro::Task<bool> settlePush(qint64 localId, qint64 serverId);
    // Members (local ids) whose balance push has no known outcome yet.
    QSet<qint64> m_pushesInDoubt;
    // Another counter's change the member's taken push wrote over (see
    // BalancePush::writtenOver), with a console line when there is one.
    static double writtenOver(qint64 localId, const member_balance::BalancePush &push, const MemberModel &readAfter);
};

} // namespace dk
