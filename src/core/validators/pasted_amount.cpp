/*
 * Reads a pasted text as one amount. readPastedAmount strips a sign and a currency word with
 * takeSign and takeCurrency, matches the rest against one number pattern, and checks the commas
 * with groupsThousands. It then applies the field's AmountRule to the sign and the decimals. The
 * result carries either the amount written as the field writes it or one refusal message.
 */
#include "core/validators/pasted_amount.h"

#include <QRegularExpression>
#include <QStringList>

namespace dk {

QString PastedAmount::tooManyDecimals(int decimals)
{
    return QStringLiteral("Not pasted: %1 decimals at most").arg(decimals);
}

namespace {

PastedAmount refused(const QString &why) { return {QString(), why}; }

// Takes a leading "+" or "-" off `s` into `sign` (when it has none yet).
void takeSign(QString &s, QChar &sign)
{
    // Only the first sign found is kept. A second sign stays in `s` and later fails the number
    // pattern.
    if (sign.isNull() && !s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        sign = s.front();
        s = s.mid(1).trimmed();
    }
}

// Takes one currency word off the start or, failing that, the end of `s`.
void takeCurrency(QString &s)
{
    static const QRegularExpression before(QStringLiteral("\\A(?:pkr|rs\\.?)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression after(QStringLiteral("(?:pkr|rs\\.?)\\z"), QRegularExpression::CaseInsensitiveOption);
    // The leading word is tried first, so "Rs 500 PKR" loses only "Rs", and the "PKR" left behind
    // gets the text refused as not an amount.
    for (const QRegularExpression *word : {&before, &after}) {
        const QRegularExpressionMatch m = word->match(s);
        if (m.hasMatch()) {
            s.remove(m.capturedStart(), m.capturedLength());
            s = s.trimmed();
            return;
        }
    }
}

// Whether the commas of `whole` group its digits: the last group three digits, the first one
// to three, those between all three (1,500,000) or all two (15,00,000).
bool groupsThousands(const QString &whole)
{
    const QStringList groups = whole.split(u',');
    // For example, "1,500,000" splits into 1/500/000 and passes with middle groups of 3, and
    // "15,00,000" passes with middle groups of 2. "1,50" fails because its last group is not three
    // digits.
    if (groups.size() == 1) return true;
    if (groups.last().size() != 3 || groups.first().isEmpty() || groups.first().size() > 3) return false;
    if (groups.size() == 2) return true;
    const qsizetype middle = groups[1].size();
    if ((middle != 2 && middle != 3) || groups.first().size() > middle) return false;
    for (qsizetype i = 2; i + 1 < groups.size(); ++i)
        if (groups[i].size() != middle) return false;
    return true;
}

} // namespace

PastedAmount readPastedAmount(const QString &pasted, AmountRule rule)
{
    QString s = pasted.trimmed();
    QChar sign;
    takeSign(s, sign); // "-Rs 250"
    takeCurrency(s);
    takeSign(s, sign); // "Rs -250"

    // The whole part must start with a digit and the fraction may be empty, so ".5" and "5." both
    // match. Capture 1 keeps any commas for groupsThousands.
    static const QRegularExpression number(QStringLiteral("\\A([0-9][0-9,]*)?(?:\\.([0-9]*))?\\z"));
    const QRegularExpressionMatch m = number.match(s);
    const QString whole = m.captured(1);
    QString fraction = m.captured(2);
    if (!m.hasMatch() || (whole.isEmpty() && fraction.isEmpty()) || !groupsThousands(whole)) {
        static const QRegularExpression numeral(QStringLiteral("[0-9][0-9,.]*"));
        qsizetype numerals = 0;
        // Counting the runs of numerals tells "500 200" and "500-700" (two runs, kTwoNumbers)
        // apart from "abc" or "1,5" (at most one run, kNotAnAmount).
        for (auto it = numeral.globalMatch(s); it.hasNext(); it.next()) ++numerals;
        return refused(numerals > 1 ? PastedAmount::kTwoNumbers : PastedAmount::kNotAnAmount);
    }
    // The sign is judged only after the text is known to be a number, so "+abc" is refused as not
    // an amount rather than for its plus sign.
    if (sign == u'+') return refused(PastedAmount::kPlus);
    if (sign == u'-' && !rule.negative) return refused(PastedAmount::kNegative);
    if (rule.decimals >= 0) {
        while (fraction.size() > rule.decimals && fraction.endsWith(u'0')) fraction.chop(1);
        if (fraction.size() > rule.decimals)
            return refused(rule.decimals == 0 ? PastedAmount::kWholeRupees : PastedAmount::tooManyDecimals(rule.decimals));
    }

    QString text = sign == u'-' ? QStringLiteral("-") : QString();
    // An empty whole part, as in ".5", is written as "0.5", and the grouping commas are removed
    // here. "5." gives "5".
    text += whole.isEmpty() ? QStringLiteral("0") : QString(whole).remove(u',');
    if (!fraction.isEmpty()) text += u'.' + fraction;
    return {text, QString()};
}

} // namespace dk
