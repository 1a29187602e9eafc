#pragma once
// The five offline-first repositories, each the generic repository with its kind's rules.
#include "database/repositories/record_repository.h"
#include "database/safeguards/member_payments.h"

#include <optional>

namespace dk {

class TableRepository : public RecordRepository<TableModel>
{
public:
    static TableRepository &instance();

    QCoro::Task<Listed> getTables() { return list(); }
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

    QCoro::Task<Listed> getPricelists() { return list(); }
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

    QCoro::Task<Listed> getExpenses() { return list(); }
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

    QCoro::Task<Listed> getProducts() { return list(); }
    QCoro::Task<ProductModel> createProduct(const QString &name, double cost, const QString &category,
                                            qint64 quantity);
    QCoro::Task<ProductModel> updateProduct(ProductModel product) { return update(std::move(product)); }
    QCoro::Task<> deleteProduct(ProductModel product) { return remove(std::move(product)); }

protected:
    ProductModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const ProductModel &p) const override;
    OrderedMap updateBody(const ProductModel &p) const override { return createBody(p); }
    QString keptNotice(const ProductModel &p) const override;

private:
    ProductRepository();
};

class MemberRepository : public RecordRepository<MemberModel>
{
public:
    static MemberRepository &instance();

    QCoro::Task<Listed> getMembers() { return list(); }
    QCoro::Task<MemberModel> createMember(const QString &name, const std::optional<QString> &number);
    QCoro::Task<MemberModel> updateMember(MemberModel member) { return update(std::move(member)); }
    // As updateMember, but the stored balance and ledger stay as they are (an edit of the
    // name or number made from a copy that may be older than the row).
    QCoro::Task<MemberModel> updateMemberDetails(MemberModel member);
    QCoro::Task<> deleteMember(MemberModel member) { return remove(std::move(member)); }

    // A member's cash payments (see member_payments.h).
    QCoro::Task<PaymentOutcome> takePayment(MemberModel member, double amount)
    {
        return m_payments.takePayment(std::move(member), amount);
    }
    QCoro::Task<PaymentOutcome> decidePayment(MemberModel member, bool taken)
    {
        return m_payments.decidePayment(std::move(member), taken);
    }
    std::optional<PaymentInDoubt> paymentToReport(qint64 localId) const { return m_payments.paymentToReport(localId); }
    bool paymentUnclear(qint64 localId) const { return m_payments.paymentUnclear(localId); }
    QCoro::Task<> readPaymentsInDoubt() { return m_payments.readPaymentsInDoubt(); }
    // Test seam: forgets what this run learnt of payments and pushes (a test's fresh database
    // reuses local ids; a "restart").
    void forgetPaymentsForTests() { m_payments.forgetForTests(); }

    // A member from a back-end object (isSynced 1, not deleted, the signed-in club's id).
    // Fails (ConversionError) without a readable id or balance.
    static MemberModel _memberFromServer(const QVariantMap &map, std::optional<qint64> existingLocalId,
                                         qint64 club);

protected:
    MemberModel fromServer(const QVariantMap &item, qint64 club, ServerReading reading) const override;
    OrderedMap createBody(const MemberModel &m) const override;
    OrderedMap updateBody(const MemberModel &m) const override;
    void keptLocalChange(qint64 localId) const override;
    QString keptNotice(const MemberModel &m) const override;
    // A member whose balance or ledger is not what its creation sent (none: 0 and no lines)
    // is never that creation, however it was edited; nor is one of another name when the
    // creation sent no number (a name is then all that tells a member).
    SentMatch matchSent(const MemberModel &listed, const SentCreation &sent) const override;
    // A creation sends no balance: a member created with one is followed by its update.
    bool createCarriesAll(const MemberModel &m) const override { return m.currentBalance == 0; }
    // A member's change goes out as its balance push, and what is in doubt of its payments
    // and pushes is found out first (see member_payments.h).
    QCoro::Task<> pushChange(const MemberModel &row, const SessionPass &pass) override
    {
        return m_payments.pushChange(row, pass);
    }
    QCoro::Task<> settleOutcomes(const SessionPass &pass) override { return m_payments.settleOutcomes(pass); }
    bool heldBack(const MemberModel &m) const override { return m_payments.heldBack(m); }

private:
    MemberRepository();

    MemberPayments m_payments;
};

} // namespace dk
