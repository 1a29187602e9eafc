#pragma once
// An input filter for a QLineEdit that keeps, of whatever is typed or inserted, the characters
// it allows and drops the rest, as typing them one by one would (a plain validator would
// refuse the whole insertion). Amount fields read a paste as one amount first (AmountPaste).
#include <QValidator>

#include <functional>

namespace dk {

class CharacterFilter : public QValidator
{
    Q_OBJECT
public:
    explicit CharacterFilter(std::function<bool(QChar)> allows, QObject *parent = nullptr);

    // The digits 0 to 9.
    static CharacterFilter *digits(QObject *parent = nullptr);
    // The digits, the point and the minus sign.
    static CharacterFilter *signedDecimal(QObject *parent = nullptr);

    // The allowed characters of `text`, in order.
    QString kept(const QString &text) const;

    State validate(QString &input, int &pos) const override;

private:
    std::function<bool(QChar)> m_allows;
};

} // namespace dk
