#include "shared/widgets/app_text_field.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/fields/field_error.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk {

namespace {

// The next control that Tab would reach after `from`, leaving out the controls inside `field`
// (the password field's show/hide button): "next" moves to the following field.
QWidget *nextFocusable(QWidget *from, const QWidget *field)
{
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
    : QWidget(parent), m_controller(controller), m_validator(std::move(validator)), m_action(action),
      m_onSubmit(std::move(onSubmit))
{
    auto *col = bareColumn(this, 0);

    m_label = new QLabel(label, this);
    m_label->setTextFormat(Qt::PlainText);
    col->addWidget(m_label);
    col->addSpacing(6);

    m_frame = new InputFrame(this);
    m_frame->lineEdit()->setPlaceholderText(hint);
    col->addWidget(m_frame);

    m_error = FieldError(FieldErrorLook::signIn(), this);
    col->addWidget(m_error.widget());

    QLineEdit *edit = m_frame->lineEdit();
    if (m_controller) {
        edit->setText(m_controller->text());
        connect(edit, &QLineEdit::textChanged, m_controller, &TextController::setText);
        connect(m_controller, &TextController::textChanged, edit, [edit](const QString &t) {
            if (edit->text() != t)
                edit->setText(t);
        });
    }
    connect(edit, &QLineEdit::returnPressed, this, &LabeledTextField::onReturn);
    watchTheme(this, [this] { refreshStyle(); });
}

QString LabeledTextField::text() const
{
    return m_frame->lineEdit()->text();
}

QLineEdit *LabeledTextField::lineEdit() const
{
    return m_frame->lineEdit();
}

QString LabeledTextField::label() const
{
    return m_label->text();
}

QString LabeledTextField::errorText() const
{
    return m_error.message();
}

bool LabeledTextField::validate()
{
    const std::optional<QString> message = m_validator ? m_validator(text()) : std::nullopt;
    setErrorText(message.value_or(QString()));
    return !message;
}

void LabeledTextField::setErrorText(const QString &message)
{
    m_error.setMessage(message);
    m_frame->setError(!message.isEmpty());
}

void LabeledTextField::refreshStyle()
{
    const ThemeData &t = themeOf(this);
    // An empty label still takes its line, so the gap above the field stays the same.
    applyTextStyle(m_label, {interFont(14, 500), t.colors.textPrimary});
    m_label->setFixedHeight(QFontMetrics(m_label->font()).height());
}

void LabeledTextField::onReturn()
{
    if (m_onSubmit) {
        m_onSubmit();
        return;
    }
    QLineEdit *edit = m_frame->lineEdit();
    if (m_action == TextInputAction::Next) {
        if (QWidget *next = nextFocusable(edit, this))
            next->setFocus(Qt::TabFocusReason);
    } else {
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
    m_toggle = new IconButton(QStringLiteral("visibility_off"), 20, themeOf(this).input.iconIdle);
    m_toggle->setSplashRadius(18);
    frame()->setTrailingWidget(m_toggle);
    lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        m_obscured = !m_obscured;
        applyObscured();
    });
    watchTheme(this, [this] { m_toggle->setIconColor(themeOf(this).input.iconIdle); });
    applyObscured();
}

void PasswordField::applyObscured()
{
    lineEdit()->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_toggle->setIconName(m_obscured ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    m_toggle->setToolTip(m_obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

} // namespace dk
