#pragma once
// "Update Password": current, new and confirmation, each hidden until its eye is tapped. A
// confirmation that differs from the new password is refused in a message bar; otherwise the
// change goes to the back-end and the answer is reported.
#include <QCoroTask>
#include <QWidget>

#include "screens/dashboard/tabs/club_settings_tab/dialog_controls.h"
#include "shared/widgets/dialog_frame.h"

namespace dk {
class ModalRoute;
}

namespace dk::club_settings {


class UpdatePasswordDialog : public DialogFrame
{
    Q_OBJECT
public:
    // Opens the dialog over the window of `context` (barrier 54 %, a tap on it cancels).
    static ModalRoute *show(QWidget *context);

    explicit UpdatePasswordDialog(QWidget *parent = nullptr);
    PwField *currentField() const { return m_current; }
    PwField *newField() const { return m_new; }
    PwField *confirmField() const { return m_confirm; }
    DialogButtons *buttons() const { return m_buttons; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<> save();

private:
    void setLoading(bool loading);
    PwField *m_current;
    PwField *m_new;
    PwField *m_confirm;
    DialogButtons *m_buttons;
    bool m_loading = false;
};

} // namespace dk::club_settings
