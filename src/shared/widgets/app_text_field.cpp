/*
 * Sign-in text fields built on FramedField. The line edit and an optional TextController mirror
 * each other's text, and validate() runs the field's rule and shows its message as the error text.
 * Return either calls the onSubmit callback or, by the field's action, moves focus to the next
 * control or drops it. AppTextField adds a leading icon and email input hints. PasswordField adds
 * a lock icon and a toggle whose clicks flip m_obscured; applyObscured() then sets the echo mode,
 * icon and tooltip together.
 */
#include "shared/widgets/app_text_field.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QLineEdit>

namespace dk {

namespace {

// The next control that Tab would reach after `from`, leaving out the controls inside `field`
// (the password field's show/hide button): "next" moves to the following field.
QWidget *nextFocusable(QWidget *from, const QWidget *field)
{
    // One trip around the focus chain, stopping when it comes back to `from` or reaches null. A
    // widget with a focus proxy is skipped because its proxy target appears in the chain itself.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
            && w->window() == from->window() && !w->focusProxy() && !field->isAncestorOf(w))
            return w;
    }
    return nullptr;
}

} // namespace

LabeledTextField::LabeledTextField(TextController *controller, const QString &label, const QString &hint,
                                   ValidationRule validator, TextInputAction action,
                                   std::function<void()> onSubmit, QWidget *parent)
    : FramedField([](const QWidget *w) { return InputFrameStyle::fromTheme(themeOf(w)); }, FieldErrorLook::signIn(),
                  signInCaption(label), parent),
      m_controller(controller), m_validator(std::move(validator)), m_action(action), m_onSubmit(std::move(onSubmit))
{
    lineEdit()->setPlaceholderText(hint);
    QLineEdit *edit = lineEdit();
    // Without a controller, the edit keeps its own text and no syncing is set up.
    if (m_controller) {
        edit->setText(m_controller->text());
        connect(edit, &QLineEdit::textChanged, m_controller, &TextController::setText);
        connect(m_controller, &TextController::textChanged, edit, [edit](const QString &t) {
            // Skipping equal text ends the round trip edit → controller → edit, and avoids a
            // setText that would put the cursor at the end while typing.
            if (edit->text() != t)
                edit->setText(t);
        });
    }
    connect(edit, &QLineEdit::returnPressed, this, &LabeledTextField::onReturn);
}

QString LabeledTextField::label() const
{
    // The caption passed to FramedField is the one signInCaption(label) built, read back here as a
    // QLabel.
    return static_cast<QLabel *>(caption())->text();
}

bool LabeledTextField::validate()
{
    // With no rule the field is always valid, and any error shown before is cleared.
    const std::optional<QString> message = m_validator ? m_validator(text()) : std::nullopt;
    setErrorText(message.value_or(QString()));
    return !message;
}

void LabeledTextField::onReturn()
{
    // A submit callback replaces the focus handling entirely.
    if (m_onSubmit) {
        m_onSubmit();
        return;
    }
    QLineEdit *edit = lineEdit();
    if (m_action == TextInputAction::Next) {
        // When no control qualifies, focus stays in this field.
        if (QWidget *next = nextFocusable(edit, this))
            next->setFocus(Qt::TabFocusReason);
    } else {
        // Done gives up focus, so the field drops its focused look.
        edit->clearFocus();
    }
}

AppTextField::AppTextField(TextController *controller, const QString &label, const QString &hint,
                           const QString &icon, ValidationRule validator, KeyboardType keyboardType,
                           TextInputAction action, std::function<void()> onSubmit, QWidget *parent)
    : LabeledTextField(controller, label, hint, std::move(validator), action, std::move(onSubmit), parent)
{
    frame()->setLeadingIcon(icon, 20);
    if (keyboardType == KeyboardType::Email)
        lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
}

PasswordField::PasswordField(TextController *controller, const QString &label, const QString &hint,
                             ValidationRule validator, TextInputAction action,
                             std::function<void()> onSubmit, QWidget *parent)
    : LabeledTextField(controller, label, hint, std::move(validator), action, std::move(onSubmit), parent)
{
    frame()->setLeadingIcon(QStringLiteral("lock_outline"), 20);
    // Its colour is taken from the current theme here, and the watchTheme call below recolours it
    // when the theme changes.
    m_toggle = new IconButton(QStringLiteral("visibility_off"), 20, themeOf(this).input.iconIdle);
    m_toggle->setSplashRadius(18);
    frame()->setTrailingWidget(m_toggle);
    // Hidden-text, no-prediction and no-capitalisation hints for the platform input method.
    lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        m_obscured = !m_obscured;
        applyObscured();
    });
    watchTheme(this, [this] { m_toggle->setIconColor(themeOf(this).input.iconIdle); });
    // Applies the starting obscured state once, so the echo mode and icon match m_obscured before
    // any click.
    applyObscured();
}

void PasswordField::applyObscured()
{
    // Obscured: Password echo, the "visibility_off" icon and a tooltip offering to show; otherwise
    // the reverse.
    lineEdit()->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_toggle->setIconName(m_obscured ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    m_toggle->setToolTip(m_obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

} // namespace dk
