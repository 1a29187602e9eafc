#pragma once
// The phone number input: a country button (flag and "+" dial code) in front of the number,
// starting on Pakistan (+92), limited to the chosen country's longest national number.
// AppPhoneField reports the national and the full number at each change and shows the
// caller's error text; AppPhoneFormField validates itself and hands the number over on save.
#include "core/validators/phone_rules.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/fields/framed_field.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace dk {

class InputFrame;
class IconView;
struct InputFrameStyle;

// Paints a country's flag: its emoji when an emoji font is installed, else a small tile
// with the two-letter code.
void paintCountryFlag(QPainter &p, const QRectF &rect, const QString &isoCode);

// The button in front of the number: flag and dial code; a tap opens the country picker.
class CountryButton : public QWidget
{
    Q_OBJECT
public:
    CountryButton(qreal codePx, QWidget *parent = nullptr);
    void setCountry(const PhoneCountry &c);
    const PhoneCountry &country() const { return m_country; }
    void setTextColor(const QColor &c);
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    PhoneCountry m_country;
    qreal m_codePx;
    QColor m_textColor;
};

// The picker: a white dialog with "Search country" and the list of countries.
class CountryPicker : public DialogFrame
{
    Q_OBJECT
public:
    explicit CountryPicker(std::function<void(const PhoneCountry &)> onPicked, QWidget *parent = nullptr);

    QLineEdit *searchEdit() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QStringList shownIsoCodes() const;
    void pick(const QString &isoCode);

    // Opens a picker over the window holding `context`.
    static void open(QWidget *context, std::function<void(const PhoneCountry &)> onPicked);

private:
    void fill(const QString &query);

    std::function<void(const PhoneCountry &)> m_onPicked;
    QLineEdit *m_search;
    QListWidget *m_list;
};

// Shared body of both variants: the country button and the number input, a framed field.
class PhoneInputBase : public FramedField
{
    Q_OBJECT
public:
    // The number as typed; typed with its trunk 0 or dial code ("03001234567",
    // "+92 300 1234567"), its national significant number ("3001234567").
    QString nationalNumber() const;
    // "+" dial code and the national significant number (the national number as typed when
    // the text is no number of the country).
    QString fullNumber() const;
    const PhoneCountry &country() const;
    // The most digits a national number of the country has: a digit beyond is not taken as
    // typed (a trunk 0, a dial code, spaces and dashes do not count).
    int maxLength() const;
    // As if chosen in the picker; the number stays as typed (refused() says when it no longer
    // fits the country).
    void setCountry(const QString &isoCode);
    // Why the typed text cannot be a number of the chosen country (letters, another country's
    // dial code, more digits than its numbers have); nothing when it can or when it is empty.
    // How short a number may be is the caller's rule.
    std::optional<QString> refused() const;
    // Shows a stored number, read into its country and national significant number, without
    // reporting a change. One that cannot be read is shown as stored; false then. Nothing is
    // cut.
    bool showStored(const QString &stored);
    void openPicker();

    CountryButton *countryButton() const { return m_button; }

protected:
    PhoneInputBase(const QString &initialValue, qreal textPx, Look look, const FieldErrorLook &errorLook,
                   QWidget *caption, QWidget *parent);
    // Called at each change of the number (typed or after a country change).
    virtual void numberChanged() = 0;

private:
    CountryButton *m_button;
    bool m_quiet = false;
};

class AppPhoneField : public PhoneInputBase
{
    Q_OBJECT
public:
    AppPhoneField(const QString &initialValue, const QString &errorText,
                  std::function<void(const QString &national)> onChanged,
                  std::function<void(const QString &full)> onFullChanged, QWidget *parent = nullptr);

protected:
    void numberChanged() override;

private:
    std::function<void(const QString &)> m_onChanged;
    std::function<void(const QString &)> m_onFullChanged;
};

class AppPhoneFormField : public PhoneInputBase
{
    Q_OBJECT
public:
    using OnSaved = std::function<void(const QString &isoCode, const QString &dialCode, const QString &national)>;

    explicit AppPhoneFormField(OnSaved onSaved, const QString &initialValue = QString(), QWidget *parent = nullptr);

    // Runs the check, shows its message (or none); true when valid.
    bool validate();
    std::optional<QString> currentError() const;
    // Hands the number to onSaved (nothing when the field is empty).
    void save();

protected:
    void numberChanged() override;

private:
    void showError(const std::optional<QString> &message);

    OnSaved m_onSaved;
    std::optional<QString> m_lastPk;
    bool m_interacted = false;
    QLabel *m_caption;
};

} // namespace dk
