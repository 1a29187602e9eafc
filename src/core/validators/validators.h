#pragma once
// The validation rules of the sign-in forms. A rule takes the field's text and yields
// nothing (valid) or the message to show under the field. An absent text is passed as an
// empty QString: every rule treats absent and empty alike.
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>

namespace dk {

using ValidationRule = std::function<std::optional<QString>(const QString &text)>;

struct Validators
{
    static std::optional<QString> email(const QString &text);
    static std::optional<QString> password(const QString &text);
    static std::optional<QString> required(const QString &text);
    // A rule comparing with the password field's text at the moment it is run.
    static ValidationRule confirmPassword(std::function<QString()> passwordText);

    // The e-mail pattern: a run of ASCII letters, digits, "_", "-" and "."; "@"; one or more
    // labels of letters, digits, "_" and "-" each followed by "."; a last such label of 2 to
    // 4 characters; nothing before or after (anchored at both ends of the whole text).
    static const QRegularExpression &emailPattern();
};

} // namespace dk
