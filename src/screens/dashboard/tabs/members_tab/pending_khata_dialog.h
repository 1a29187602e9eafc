#pragma once
// "Khata Pending": refuses to delete a member who owes the club and offers to open the
// member's ledger. Answers true ("Clear Khata"), false ("Cancel") or nothing (barrier).
#include "screens/dashboard/tabs/members_tab/member_dialog_card.h"

#include <functional>
#include <optional>

namespace dk::members {

class PendingKhataDialog : public DialogFrame
{
    Q_OBJECT
public:
    using Answer = std::function<void(std::optional<bool>)>;
    static PendingKhataDialog *show(QWidget *context, const QString &name, double balance, Answer onAnswer);
    // "PKR " and the whole rupees of the balance.
    static QString amountText(double balance);

    FilledButton *clearButton() const { return m_clear; }
    OutlinedButton *cancelButton() const { return m_cancel; }
    QString messageText() const;

private:
    PendingKhataDialog(const QString &name, double balance);
    FilledButton *m_clear;
    OutlinedButton *m_cancel;
    class QLabel *m_message;
};

} // namespace dk::members
