#pragma once
// Plain stand-ins for the sign-in screens until those exist: the welcome page with its one
// action, a bare login form on the real sign-in road, and a titled page with a way back.
#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace dk {

class PrimaryButton;

class PagePlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit PagePlaceholder(const QString &title, QWidget *parent = nullptr);

protected:
    // The column the page's content goes into.
    QWidget *column() const { return m_column; }

private:
    QWidget *m_column;
};

class WelcomePlaceholder : public PagePlaceholder
{
    Q_OBJECT
public:
    explicit WelcomePlaceholder(QWidget *parent = nullptr);
};

class LoginPlaceholder : public PagePlaceholder
{
    Q_OBJECT
public:
    explicit LoginPlaceholder(QWidget *parent = nullptr);
    QCoro::Task<> signIn();

private:
    QLineEdit *m_email;
    QLineEdit *m_password;
    QLabel *m_error;
    PrimaryButton *m_button;
};

} // namespace dk
