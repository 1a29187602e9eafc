#pragma once
// What the register and edit dialogs share: the name field and the phone field with their
// error texts, the full phone number the phone field last reported, the Cancel and save
// buttons, and the end of a save (closed when stored; otherwise open again, with a red bar).
#include "screens/dashboard/tabs/members_tab/member_dialog_card.h"

namespace dk {
class AppPhoneField;
}

namespace dk::members {

class MemberField;

class MemberFormDialog : public DialogFrame
{
    Q_OBJECT
public:
    static inline const QString kUnreadablePhone =
        QStringLiteral("This number could not be read. It stays as stored unless you type a new one.");

    MemberField *nameField() const { return m_name; }
    AppPhoneField *phoneField() const { return m_phone; }
    FilledButton *submitButton() const { return m_submit; }
    OutlinedButton *cancelButton() const { return m_cancel; }
    QString nameError() const { return m_nameError; }
    QString phoneError() const { return m_phoneError; }
    QString fullPhone() const { return m_fullPhone; }
    bool isSaving() const { return m_isSaving; }

protected:
    MemberFormDialog(int maxWidth, const QString &fullPhone);
    // The caption and the name field (starting with `name`).
    void addNameField(const QString &name);
    // The caption and the phone field, showing the `stored` number read into its country and
    // national number; one that cannot be read is shown as stored, with the field's error.
    void addPhoneField(const QString &caption, const QString &stored);
    // Cancel and the save button, which runs `save`.
    void addButtons(const QString &saveLabel, std::function<void()> save);

    void setNameError(const QString &e);
    void setPhoneError(const QString &e);
    // Clears both errors; the trimmed name, with its error set when it is empty.
    QString checkedName();
    // Shows why the typed number cannot be one of the chosen country (AppPhoneField::refused);
    // true then.
    bool refusePhone();
    void startSaving();
    // After the holder answered: closes when stored; otherwise shows `failure` in a red bar
    // and lets the owner save again. Nothing when the dialog was closed meanwhile.
    void finishSaving(bool stored, const QString &failure);
    void closeDialog();

private:
    MemberField *m_name = nullptr;
    AppPhoneField *m_phone = nullptr;
    FilledButton *m_submit = nullptr;
    OutlinedButton *m_cancel = nullptr;
    QString m_fullPhone;
    QString m_nameError;
    QString m_phoneError;
    bool m_isSaving = false;
};

} // namespace dk::members
