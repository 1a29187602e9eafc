#pragma once
// The one place where amounts become text. Stored amounts stay unrounded; only what is shown
// is rounded, half away from zero, with no thousands separators.
#include <QLocale>
#include <QString>

namespace dk::money {

// Whole rupees, half away from zero, sign kept: 449.5 → "450", -12.5 → "-13", 99.4 → "99".
QString whole(double amount);
// The amount rounded to whole rupees (the figure a bill charges): 12.5 → 13.
double roundedWhole(double amount);
// The shortest decimal text that reads back as the same number, always with a fractional
// part: 450 → "450.0", 1250.5 → "1250.5", 0.1 → "0.1".
QString shortest(double amount);
// Exactly two decimals of the exact value, half away from zero: 0.125 → "0.13", 1250 → "1250.00".
QString twoDecimals(double amount);

} // namespace dk::money
