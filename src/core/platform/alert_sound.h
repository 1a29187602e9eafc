#pragma once
// The time-limit alert of the table cards: plays "assets/beep.mp3" from its beginning. Each
// table has a player of its own, made on its first alert. AlertSound::instance() is the
// system's; tests and the benchmark install their own to count the alerts.
#include <QtGlobal>

namespace dk {

class AlertSound
{
public:
    static constexpr const char *kAsset = "assets/beep.mp3";

    virtual ~AlertSound();
    // Starts the alert of `tableId` from its beginning; a failure is logged
    // ("Sound error: " + its text) and goes no further.
    virtual void play(qint64 tableId);

    static AlertSound &instance();
    // Installs `sound` (not owned; null puts the system's back).
    static void setInstance(AlertSound *sound);
};

} // namespace dk
