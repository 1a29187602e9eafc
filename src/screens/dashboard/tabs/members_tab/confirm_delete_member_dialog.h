#pragma once
// "Delete Member?": asks before a member without dues is removed. Answers true ("Delete"),
// false ("Cancel") or nothing (barrier).
#include "screens/dashboard/tabs/members_tab/member_dialog_card.h"

#include <functional>
#include <optional>

class QLabel;

namespace dk::members {

class ConfirmDeleteMemberDialog : public DialogFrame
{
    Q_OBJECT
public:
    using Answer = std::function<void(std::optional<bool>)>;
    static ConfirmDeleteMemberDialog *show(QWidget *context, const QString &name, Answer onAnswer);

    LabelledButton *deleteButton() const { return m_delete; }
    LabelledButton *cancelButton() const { return m_cancel; }
    QString messageText() const;

private:
    explicit ConfirmDeleteMemberDialog(const QString &name);
    FilledButton *m_delete;
    OutlinedButton *m_cancel;
    QLabel *m_message;
};

} // namespace dk::members
