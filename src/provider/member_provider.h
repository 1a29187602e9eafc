#pragma once
// The club's members: the member picker of a table session, the khata (credit account) the
// billing puts bills on, and the dashboard's Members & Khata tab with its cash payments.
// Changes go through MemberRepository (stored first, pushed in the background), except a
// khata debt, which is added to the stored balance and waits for the next member
// synchronisation, and a cash payment, which goes to the back-end at once.
#include "core/models/member_model.h"
#include "database/repositories/record_repositories.h"
#include "provider/record_list_holder.h"

namespace dk {

class MemberRepository;

struct NewMember
{
    QString name;
    std::optional<QString> number{}; // "+" dial code and national number, or none
};

struct MemberLoad
{
    bool force = false; // reload even when the list has been read once
};

class MemberProvider : public RecordListHolder<MemberModel>
{
    Q_OBJECT
public:
    static constexpr int kRemovalPauseMs = 300;

    explicit MemberProvider(QObject *parent = nullptr);

    // Store order (local id) as loaded, a member added since at the end.
    QList<MemberModel> members() const { return records(); }
    // The list has been filled by a load or a sync.
    bool loaded() const { return m_loaded; }

    // Does nothing once loaded, unless forced.
    QCoro::Task<int> loadMembers(MemberLoad options = {});
    // Each answers the stored member, or nothing when it could not be stored (notifies both ways).
    QCoro::Task<std::optional<MemberModel>> addMember(NewMember member);
    QCoro::Task<std::optional<MemberModel>> editMember(MemberModel member);
    // Takes the member out of the list at once; true (after a short pause) when the deletion
    // was stored, false (after reloading the list) when not.
    QCoro::Task<bool> removeMember(MemberModel member);
    // Does nothing while a synchronisation of members runs.
    QCoro::Task<int> syncNow() { return syncRecords(); }
    // The Members & Khata tab's cash receipt: records a cash payment on the back-end and
    // answers what became of it (see MemberRepository::takePayment); notifies unless it was
    // not sent (offline, or the member never reached the back-end). A pending change of the
    // member is pushed first. A member whose earlier payment is in doubt, or was found out
    // and not reported yet, posts nothing; the answer is then about that payment. The list
    // takes the member whenever the back-end's copy was read.
    QCoro::Task<PaymentOutcome> receivePayment(MemberModel member, double amount);
    // The operator's word on the member's payment that the back-end's ledger could not tell
    // (see MemberRepository::decidePayment); the list takes the member as read back.
    QCoro::Task<PaymentOutcome> decidePayment(MemberModel member, bool taken);
    // The member's payment whose outcome is not known, or not reported yet.
    std::optional<PaymentInDoubt> paymentToReport(const MemberModel &member) const;
    // Whether the back-end's ledger could not tell what became of that payment.
    bool paymentUnclear(const MemberModel &member) const;
    // Adds the amount to the member's stored balance (update time now, pending until the next
    // member synchronisation). False when the debt could not be stored: the list shows the
    // member as before.
    QCoro::Task<bool> addKhataDebt(MemberModel member, double amount);

    // Shows the member's stored row (after a change stored elsewhere, such as a bill put on
    // the khata); notifies when the list changed.
    void takeStored(const MemberModel &stored);

protected:
    void listTaken() override { m_loaded = true; }

private:
    qsizetype positionOf(const MemberModel &member) const;

    MemberRepository &m_repository;
    bool m_loaded = false;
};

} // namespace dk
