#pragma once
// Console log: one UTF-8 line per call, written exactly as given. Never pass a token,
// password, PIN or request body here.
#include <QString>
#include <functional>

namespace dk {

void logLine(const QString &line);

// Test seam: every line also goes to the sink while one is set (nullptr removes it).
void setLogSink(std::function<void(const QString &)> sink);

} // namespace dk
