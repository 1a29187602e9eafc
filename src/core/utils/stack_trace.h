#pragma once
// The current call stack as text, one frame per line (for start-up failure logs).
#include <QString>

namespace dk {

QString currentStackTrace(int skipFrames = 1);

} // namespace dk
