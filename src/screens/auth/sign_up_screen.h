#pragma once
// The club sign-up form ("/signup"). Nothing in the application opens it, and it creates no
// account: it validates its seven fields and shows a two-second busy state, nothing more.
// Desktop: the brand panel and the light form panel side by side in equal halves, user name
// with phone and password with confirmation paired on one line; narrow: one field a line.
#include "screens/auth/sign_in_parts.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

namespace dk {

class AppPhoneFormField;
class AppTextField;
class LabeledTextField;
class FilledButton;
class TextController;

struct SignUpArgs
{
    FormKey *formKey = nullptr;
    TextController *username = nullptr;
    TextController *phone = nullptr; // filled only when the form is saved, which it never is
    TextController *email = nullptr;
    TextController *password = nullptr;
    TextController *confirmPassword = nullptr;
    TextController *clubName = nullptr;
    TextController *clubAddress = nullptr;
    bool isBusy = false;
    std::function<void()> signup;
    // The number typed so far, kept by the screen so a layout switch does not lose it.
    TextController *phoneDraft = nullptr;
};

class SignUpForm : public QWidget
{
    Q_OBJECT
public:
    SignUpForm(const SignUpArgs &args, bool narrow, QWidget *parent = nullptr);

    void setBusy(bool busy);

    // The text fields in the narrow layout's order (user name, e-mail, password,
    // confirmation, club name, club address).
    const std::array<LabeledTextField *, 6> &textFields() const { return m_fields; }
    AppPhoneFormField *phoneField() const { return m_phone; }
    FilledButton *submitButton() const { return m_button; }

private:
    std::array<LabeledTextField *, 6> m_fields{};
    AppPhoneFormField *m_phone;
    FilledButton *m_button;
};

class SignUpScreen : public ResponsiveScreen
{
    Q_OBJECT
public:
    static constexpr int kBusyMs = 2000;

    explicit SignUpScreen(QWidget *parent = nullptr);
    ~SignUpScreen() override;

    bool isBusy() const { return m_busy; }
    SignUpForm *form() const { return m_form; }
    TextController *phoneController() const { return m_phone; }

private:
    QWidget *buildLayout(bool desktop) override;
    QCoro::Task<> signup();
    void setBusy(bool busy);

    TextController *m_username, *m_phone, *m_email, *m_password, *m_confirm, *m_clubName, *m_clubAddress;
    TextController *m_phoneDraft;
    FormKey m_formKey;
    bool m_busy = false;
    QPointer<SignUpForm> m_form;
};

} // namespace dk
