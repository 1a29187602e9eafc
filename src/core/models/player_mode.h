#pragma once
// How many play on a table: the mode chosen when a game starts.
#include <QString>

namespace dk {

enum class PlayerMode { Single, Double };

// The text a game row stores in "player_mode".
inline QString playerModeText(PlayerMode mode)
{
    return mode == PlayerMode::Double ? QStringLiteral("Double") : QStringLiteral("Single");
}

} // namespace dk
