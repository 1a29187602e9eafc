#include "core/validators/validators.h"

namespace dk {

const QRegularExpression &Validators::emailPattern()
{
    // Character classes spelled out: "\w" could widen with Unicode options, and a class like
    // "[\w-.]" is refused by PCRE2 as an invalid range. \A and \z anchor the whole text ("$"
    // would also accept a trailing newline).
    static const QRegularExpression re(QStringLiteral(
        "\\A[A-Za-z0-9_.-]+@(?:[A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}\\z"));
    return re;
}

std::optional<QString> Validators::email(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Email is required");
    if (!emailPattern().match(text).hasMatch())
        return QStringLiteral("Enter a valid email");
    return std::nullopt;
}

std::optional<QString> Validators::password(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Password is required");
    if (text.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    return std::nullopt;
}

std::optional<QString> Validators::required(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("This field is required");
    return std::nullopt;
}

ValidationRule Validators::confirmPassword(std::function<QString()> passwordText)
{
    return [passwordText = std::move(passwordText)](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("Confirm your password");
        if (text != (passwordText ? passwordText() : QString()))
            return QStringLiteral("Passwords do not match");
        return std::nullopt;
    };
}

} // namespace dk
