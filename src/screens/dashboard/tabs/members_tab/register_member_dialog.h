#pragma once
// "Register New Member": a new member's name and phone number, checked and handed to the
// caller's submit callback. The dialog closes once the member is stored; when the callback
// answers that nothing was stored it stays open with a red message bar.
#include "screens/dashboard/tabs/members_tab/member_form_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

namespace dk::members {

class RegisterMemberDialog : public MemberFormDialog
{
    Q_OBJECT
public:
    static inline const QString kNotStored = QStringLiteral("The member could not be registered. Please try again.");

    // Takes the trimmed name and the full phone number; answers whether the member was stored.
    using Submit = std::function<QCoro::Task<bool>(QString name, QString phone)>;

    // Shows the dialog over the window of `context`; `onClosed` runs when it has closed.
    static RegisterMemberDialog *show(QWidget *context, Submit onSubmit, std::function<void()> onClosed = {});

    QCoro::Task<> submit();

private:
    explicit RegisterMemberDialog(Submit onSubmit);

    Submit m_onSubmit;
};

// Digits 0 to 9 in a phone text.
int phoneDigitCount(const QString &phone);

} // namespace dk::members
