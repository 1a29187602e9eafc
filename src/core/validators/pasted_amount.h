#pragma once
// What an amount field holds, and the reading of a pasted text as one amount of it. A paste
// is read as the amount it writes, or not at all: "Rs.1,500.00" is 1500 in a field of whole
// rupees, and "1,500.50" there is refused, never entered as 150050.
#include <QString>

namespace dk {

struct AmountRule
{
    int decimals = 0;      // digits after the point the field holds; -1: any number
    bool negative = false; // the field takes a minus sign

    static AmountRule wholeRupees() { return {0, false}; }
    static AmountRule cost() { return {2, false}; }
    static AmountRule balance() { return {-1, true}; }
};

struct PastedAmount
{
    // Letters left, no digits, a comma that groups nothing, a second point.
    static inline const QString kNotAnAmount = QStringLiteral("Not pasted: not an amount");
    static inline const QString kTwoNumbers = QStringLiteral("Not pasted: two numbers"); // "500 200", "500-700"
    static inline const QString kWholeRupees = QStringLiteral("Not pasted: whole rupees only");
    static inline const QString kNegative = QStringLiteral("Not pasted: cannot be negative");
    static inline const QString kPlus = QStringLiteral("Not pasted: no + sign"); // no field takes one
    // More decimals than a field of `decimals` (1 or more) holds.
    static QString tooManyDecimals(int decimals);

    QString text;    // the amount as the field writes it ("1500", "-250", "0.5"), when read
    QString refusal; // otherwise why it is not entered: one of the texts above
    bool ok() const { return refusal.isEmpty(); }
};

// Reads `pasted` as one amount that a field of `rule` holds. Dropped: white space at either
// end, one currency word ("Rs", "Rs.", "PKR", in any case) before or after the number, and
// thousands separators that group the digits (1,500 or 1,50,000). Zeros after the decimals
// the field holds are dropped too ("1,500.00" is 1500 in whole rupees, "7.500" is 7.50 in a
// cost). Anything else — two numbers, letters, a comma that groups nothing, a decimal the
// field cannot hold, a sign it does not take — is refused.
PastedAmount readPastedAmount(const QString &pasted, AmountRule rule);

} // namespace dk
