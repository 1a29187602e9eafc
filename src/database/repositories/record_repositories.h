#pragma once
// The five offline-first repositories, each the generic repository with its kind's rules,
// and the empty receipt repository.
#include "database/repositories/record_repository.h"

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

    // Records a cash payment on the back-end (payments are never queued), taking the
    // members' turn, so no pull or push of members runs meanwhile:
    // 1. Nothing when offline, when the member's row is marked deleted, or when the member
    //    never reached the back-end (no server id, neither in the copy nor in the row).
    // 2. A change of the member still waiting in its row (a khata debt) is pushed first, so
    //    the back-end's copy that comes back includes it; when that push fails, so does the
    //    payment (nothing is posted).
    // 3. The payment is posted; a failure there reaches the caller and changes nothing here.
    // 4. From then on the back-end holds the payment, and the answer is the member: read back
    //    from the back-end, or, when that read fails, the stored member with the balance the
    //    payment's reply reported. The row takes the back-end's balance plus any local change
    //    made while the payment ran (a khata debt at the counter), which stays pending.
    QCoro::Task<std::optional<MemberModel>> addPayment(MemberModel member, double amount);

    // A member from a back-end object (isSynced 1, not deleted, the signed-in club's id).
    static MemberModel _memberFromServer(const QVariantMap &map, std::optional<qint64> existingLocalId,
                                         qint64 club);

protected:
    MemberModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const MemberModel &m) const override;
    OrderedMap updateBody(const MemberModel &m) const override;
    void keptLocalChange(qint64 localId) const override;
    // A creation sends no balance: a member created with one is followed by its update.
    bool createCarriesAll(const MemberModel &m) const override { return m.currentBalance == 0; }

private:
    MemberRepository();
};

// Holds nothing and has no operations yet.
class ReceiptRepository
{
public:
    static ReceiptRepository &instance();

private:
    ReceiptRepository();
};

} // namespace dk
