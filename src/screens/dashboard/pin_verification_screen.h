#pragma once
// The owner's PIN screen in front of the dashboard: four PIN boxes and a keypad. The fourth
// digit starts the check; a right PIN answers the page with true, "Back to Monitoring" with
// false. Digits come from the keypad only (the keyboard enters nothing), and the page has no
// back action of its own.
//
// checkAndShow is the gate every way into the dashboard goes through.
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

namespace dk {

class PinDisplay;
class RoundedCard;

class PinVerificationScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPinLength = 4;
    static constexpr int kFadeMs = 200;
    static inline const QString kIncorrectPin = QStringLiteral("Incorrect PIN. Try again.");
    static inline const QString kCheckFailed = QStringLiteral("Something went wrong. Try again.");
    static inline const QString kPinUnreadable = QStringLiteral("The stored PIN could not be read. Try again.");
    static inline const QString kDelete = QStringLiteral("DEL");

    explicit PinVerificationScreen(QWidget *parent = nullptr);
    ~PinVerificationScreen() override;

    // Whether the caller (the screen `context` lies in) may open the dashboard: true at once
    // with the PIN lock off, or when no PIN is stored for the signed-in user; otherwise the
    // PIN screen is pushed (fading in, not kept while covered) and only its answer true
    // opens. A PIN that cannot be read counts as stored, so the gate stays shut. False
    // without showing anything when the caller has gone meanwhile.
    static QCoro::Task<bool> checkAndShow(QWidget *context);

    // A keypad key: "0" to "9" or "DEL". Ignored while a check runs.
    void onKeyPress(const QString &key);

    int enteredCount() const { return int(m_pin.size()); }
    bool isVerifying() const { return m_verifying; }
    std::optional<QString> errorText() const { return m_error; }
    QAbstractButton *keyButton(const QString &key) const;
    QAbstractButton *backButton() const { return m_back; }
    PinDisplay *display() const { return m_display; }

signals:
    // The page's answer (also handed to the navigator's result).
    void answered(bool result);

protected:
    void showEvent(QShowEvent *) override;

private:
    QCoro::Task<> verifyPin(QString pin);
    void setError(std::optional<QString> error);
    void refresh();
    void finish(bool result);

    QString m_pin;
    bool m_verifying = false;
    std::optional<QString> m_error;
    bool m_faded = false;

    QAbstractButton *m_back = nullptr;
    PinDisplay *m_display = nullptr;
    RoundedCard *m_errorBox = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_errorSpace = nullptr;
    QList<QAbstractButton *> m_keys;
};

// The four PIN boxes: a dot per entered digit (never the digit), the first empty box marked
// active, spinners in every box while the PIN is checked.
class PinDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit PinDisplay(QWidget *parent = nullptr);
    void setState(int filled, bool verifying);
    int filled() const { return m_filled; }
    bool showsSpinners() const { return m_verifying; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_filled = 0;
    bool m_verifying = false;
    QVariantAnimation *m_spin;
};

} // namespace dk
