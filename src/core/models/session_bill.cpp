/*
 * Gives the fallbacks a bill shows for game fields that are absent or nullish, and formats times
 * on a 12-hour English clock.
 */
#include "core/models/session_bill.h"

#include "core/utils/json_value.h"

#include <QLocale>

namespace dk {

QString billGameType(const QVariantMap &game)
{
    const QVariant v = game.value(QStringLiteral("type"));
    return isNullish(v) ? QStringLiteral("-") : v.toString();
}

QString billGameMode(const QVariantMap &game)
{
    const QVariant v = game.value(QStringLiteral("mode"));
    return isNullish(v) ? QStringLiteral("Single") : v.toString();
}

double billGameCost(const QVariantMap &game)
{
    const QVariant v = game.value(QStringLiteral("cost"));
    return isNullish(v) ? 0.0 : v.toDouble();
}

QString clockTime(const QDateTime &t)
{
    // The locale is fixed, so AM and PM stay English whatever the system locale is; it is built
    // once, on the first call.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(t, QStringLiteral("hh:mm AP"));
}

} // namespace dk
