#pragma once
// The controls the password and PIN dialogs share: the password field, the PIN field, the
// "Cancel" / save row and the body they make in the dialog's frame.
#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace dk {
class DialogFrame;
class FilledButton;
class IconButton;
}

namespace dk::club_settings {

// A text field in a white box with a leading icon and a trailing eye that shows or hides the
// text ("•" while hidden). The outline turns green and thicker while focused.
class SecretField : public QWidget
{
    Q_OBJECT
public:
    SecretField(const QString &label, const QString &icon, const QString &hint, QWidget *parent = nullptr);
    QLineEdit *lineEdit() const { return m_edit; }
    IconButton *eyeButton() const { return m_eye; }
    QString text() const;
    bool isObscured() const { return m_obscured; }
    void setObscured(bool obscured);

private:
    QLineEdit *m_edit;
    IconButton *m_eye;
    bool m_obscured = true;
};

// The password field: its hidden flag is the dialog's (onToggle turns it over).
class PwField : public SecretField
{
    Q_OBJECT
public:
    PwField(const QString &label, std::function<void()> onToggle, QWidget *parent = nullptr);
};

// The PIN field: digits only (others are dropped, also when pasted), at most four; its own
// hidden flag.
class PinField : public SecretField
{
    Q_OBJECT
public:
    PinField(const QString &label, const QString &hint, const QString &icon, QWidget *parent = nullptr);

private:
    QString m_accepted;
};

// "Cancel" (outlined) and the green save button, equal widths, 12 px apart, 46 px high; while
// loading the save button is disabled and shows a spinner.
class DialogButtons : public QWidget
{
    Q_OBJECT
public:
    DialogButtons(const QString &saveLabel, std::function<void()> onCancel, std::function<void()> onSave,
                  QWidget *parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const;
    QAbstractButton *cancelButton() const { return m_cancel; }
    FilledButton *saveButton() const { return m_save; }

private:
    QAbstractButton *m_cancel;
    FilledButton *m_save;
};

// The width of both dialogs (a DialogFrame of the settings look) and their body: the fields
// 12 px apart, 24 px, the buttons.
inline constexpr int kSettingsDialogWidth = 400;
void setSettingsBody(DialogFrame *card, QList<QWidget *> fields, DialogButtons *buttons);

} // namespace dk::club_settings
