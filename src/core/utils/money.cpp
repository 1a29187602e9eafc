#include "core/utils/money.h"

#include "core/utils/time_utils.h"

#include <cmath>

namespace dk::money {

double roundedWhole(double amount)
{
    return roundHalfAwayFromZero(amount, 0);
}

QString whole(double amount)
{
    if (!std::isfinite(amount)) return QString::number(amount);
    const double r = roundedWhole(amount);
    // -0.4 rounds to -0: no sign for nothing.
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}

QString shortest(double amount)
{
    if (!std::isfinite(amount)) return QString::number(amount);
    // 'g' with QLocale::FloatingPointShortest gives the shortest round-trip digits; write them
    // without an exponent.
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

QString twoDecimals(double amount)
{
    if (!std::isfinite(amount)) return QString::number(amount);
    // QString::number converts the exact binary value and takes an exact tie away from zero
    // (printf would round it to even).
    return QString::number(amount, 'f', 2);
}

} // namespace dk::money
