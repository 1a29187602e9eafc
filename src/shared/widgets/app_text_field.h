#pragma once
// The labelled text fields of the sign-in forms. The text lives in the screen's
// TextController; the screen validates all fields when its action is tried (validate()),
// and a failing field shows its rule's message under itself until the next try.
#include "core/validators/validators.h"
#include "shared/widgets/fields/framed_field.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace dk {

class InputFrame;
class IconButton;
class TextController;

enum class KeyboardType { Text, Email };
enum class TextInputAction { Next, Done };

class LabeledTextField : public FramedField
{
    Q_OBJECT
public:
    QString label() const;

    // Runs the rule and shows its message (or clears it); true when valid.
    bool validate();

protected:
    LabeledTextField(TextController *controller, const QString &label, const QString &hint,
                     ValidationRule validator, TextInputAction action,
                     std::function<void()> onSubmit, QWidget *parent);

private:
    void onReturn();

    QPointer<TextController> m_controller;
    ValidationRule m_validator;
    TextInputAction m_action;
    std::function<void()> m_onSubmit;
};

class AppTextField : public LabeledTextField
{
    Q_OBJECT
public:
    AppTextField(TextController *controller, const QString &label, const QString &hint,
                 const QString &icon, ValidationRule validator,
                 KeyboardType keyboardType = KeyboardType::Text,
                 TextInputAction action = TextInputAction::Next,
                 std::function<void()> onSubmit = {}, QWidget *parent = nullptr);
};

class PasswordField : public LabeledTextField
{
    Q_OBJECT
public:
    PasswordField(TextController *controller, const QString &label, const QString &hint,
                  ValidationRule validator, TextInputAction action = TextInputAction::Done,
                  std::function<void()> onSubmit = {}, QWidget *parent = nullptr);

    bool isObscured() const { return m_obscured; }
    IconButton *toggleButton() const { return m_toggle; }

private:
    void applyObscured();

    bool m_obscured = true;
    IconButton *m_toggle;
};

} // namespace dk
