#pragma once
// "Edit Member Profile": a member's name and phone number, and a manual overwrite of the
// khata balance. What is written is the member as the holder has it when the owner saves,
// with the name and number from the dialog, and the balance only when its text was changed
// from the one shown at opening (a payment, pull or khata debt that landed meanwhile stays).
// The phone field shows the stored number read into its country and national number; left as
// shown (or cleared) it keeps the stored number exactly as stored. The dialog closes once the member is
// stored; when nothing was stored it stays open with a red message bar.
#include "core/models/member_model.h"
#include "screens/dashboard/tabs/members_tab/member_form_dialog.h"

#include <QCoroTask>
#include <functional>

namespace dk {
class MemberProvider;
}

namespace dk::members {

class MemberField;

class EditMemberDialog : public MemberFormDialog
{
    Q_OBJECT
public:
    static inline const QString kNotStored = QStringLiteral("The changes could not be saved. Please try again.");

    static EditMemberDialog *show(QWidget *context, MemberProvider &provider, const MemberModel &member,
                                  std::function<void()> onClosed = {});

    // The balance field's text at opening: two decimals, or empty for a balance of 0.
    static QString openingBalanceText(double balance);

    MemberField *balanceField() const { return m_balance; }

    QCoro::Task<> submit();

private:
    EditMemberDialog(MemberProvider &provider, const MemberModel &member);

    MemberProvider &m_provider;
    MemberModel m_member;
    QString m_openingBalance;
    MemberField *m_balance;
};

} // namespace dk::members
