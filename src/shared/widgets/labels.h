#pragma once
// Small fixed labels. All show outside text as plain text, never as markup.
#include "core/theme/text_style.h"

#include <QLabel>

namespace dk {

// The caption above a field of the record dialogs: the text exactly as given (callers pass
// capitals), 11 px bold, letter spacing 0.6, 0xFF94A3B8.
class FieldLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FieldLabel(const QString &text, QWidget *parent = nullptr);
};

// The footer line of the sign-in screens: "Authorized Personnel Only." centred, 12 px, 0xFF64748B.
class AuthFooter : public QLabel
{
    Q_OBJECT
public:
    explicit AuthFooter(QWidget *parent = nullptr);
};

// A label in a given text style, plain text.
QLabel *makeLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);

} // namespace dk
