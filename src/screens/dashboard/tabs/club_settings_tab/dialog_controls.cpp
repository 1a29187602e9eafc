/*
 * Builds the controls shared by the password and PIN dialogs. SecretField puts a label over a
 * 46-px FieldBox holding an icon, a frameless QLineEdit and an eye button, and setObscured
 * switches echo mode and eye icon together. PwField passes the eye's clicks to the dialog's
 * callback, while PinField flips its own state and filters input to four digits. DialogButtons
 * pairs Cancel with the save button, and setSettingsBody stacks fields, spacing and buttons in a
 * DialogFrame body.
 */
#include "screens/dashboard/tabs/club_settings_tab/dialog_controls.h"

#include "core/theme/tones.h"
#include "screens/dashboard/tabs/club_settings_tab/settings_controls.h"
#include "shared/widgets/boxes.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/theme_watch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace dk::club_settings {

namespace {
// Keeps only ASCII 0–9: "a1 b2" becomes "12"; digits of other scripts are dropped too.
QString digitsOf(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

} // namespace

SecretField::SecretField(const QString &label, const QString &icon, const QString &hint, QWidget *parent)
    : QWidget(parent)
{
    auto *col = bareColumn(this, 6);
    col->addWidget(makeThemedLabel(label, interFont(11, 700, 0.5), &AppColorScheme::textSecondary));
    auto *box = new FieldBox;
    box->setFixedHeight(46);
    auto *row = paddedRow(box, {12, 0, 6, 0}, 10);
    auto *iconView = new IconView(icon, 16, tone::color(tone::muted));
    row->addWidget(iconView, 0, Qt::AlignVCenter);
    m_edit = new QLineEdit;
    // The label text doubles as the edit's object name.
    m_edit->setObjectName(label);
    m_edit->setFrame(false);
    m_edit->setFont(interFont(14));
    m_edit->setPlaceholderText(hint);
    makeFrameless(m_edit, tone::color(tone::faint));
    box->track(m_edit);
    row->addWidget(m_edit, 1);
    m_eye = new IconButton(QStringLiteral("visibility_off"), 16, tone::color(tone::faint));
    m_eye->setAccessibleName(QStringLiteral("Show or hide ") + label);
    row->addWidget(m_eye, 0, Qt::AlignVCenter);
    col->addWidget(box);
    // Focusing the field moves focus to the line edit.
    setFocusProxy(m_edit);
    // Fields start hidden, with echo mode and eye icon set together.
    setObscured(true);
}

QString SecretField::text() const { return m_edit->text(); }

void SecretField::setObscured(bool obscured)
{
    m_obscured = obscured;
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIconName(obscured ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
}

PwField::PwField(const QString &label, std::function<void()> onToggle, QWidget *parent)
    : SecretField(label, QStringLiteral("lock_outline"), QString(), parent)
{
    connect(eyeButton(), &QAbstractButton::clicked, this, [onToggle] {
        // A null callback makes the eye do nothing.
        if (onToggle) onToggle();
    });
}

PinField::PinField(const QString &label, const QString &hint, const QString &icon, QWidget *parent)
    : SecretField(label, icon, hint, parent)
{
    lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(eyeButton(), &QAbstractButton::clicked, this, [this] { setObscured(!isObscured()); });
    // Only digits stay, typed or pasted; a fifth is refused.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        QString digits = digitsOf(text);
        // Example: with "1234" accepted, a fifth digit keeps "1234"; with "12" accepted, pasting
        // to "12987654" keeps the first four, "1298".
        if (digits.size() > 4) digits = m_accepted.size() == 4 ? m_accepted : digits.left(4);
        m_accepted = digits;
        // QLineEdit::setText does not emit textEdited, so this does not call itself again;
        // textChanged still fires.
        if (digits != text) lineEdit()->setText(digits);
    });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        // Programmatic changes also reach here, so m_accepted follows any valid text set from
        // outside.
        if (digitsOf(text) == text && text.size() <= 4) m_accepted = text;
    });
}

DialogButtons::DialogButtons(const QString &saveLabel, std::function<void()> onCancel, std::function<void()> onSave,
                             QWidget *parent)
    : QWidget(parent)
{
    auto *row = bareRow(this, 12);
    auto *cancel = new OutlinedButton(ButtonLook::settingsOutlined(), QStringLiteral("Cancel"), std::move(onCancel));
    cancel->setMinimumHeight(46);
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_cancel = cancel;
    m_save = new FilledButton(ButtonLook::dialogPrimary(), saveLabel, std::move(onSave));
    ModalRoute::markDefault(m_save);
    m_save->setMinimumHeight(46);
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(cancel, 1);
    row->addWidget(m_save, 1);
}

// Disabling save while loading stops a second press from starting another save.
void DialogButtons::setLoading(bool loading)
{
    m_save->setLoading(loading);
    m_save->setEnabled(!loading);
}

bool DialogButtons::isLoading() const { return m_save->isLoading(); }

void setSettingsBody(DialogFrame *card, QList<QWidget *> fields, DialogButtons *buttons)
{
    QVBoxLayout *body = card->body();
    for (QWidget *f : fields) body->addWidget(f);
    // The fixed 12 px of space separates the last field from the button row.
    body->addSpacing(12);
    body->addWidget(buttons);
}

} // namespace dk::club_settings
