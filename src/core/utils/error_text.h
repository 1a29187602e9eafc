#pragma once
// The text of a caught failure: every failure of this system (ApiException, DbError,
// ConversionError, StoreError) carries its message as UTF-8 in what().
#include <QString>
#include <exception>

namespace dk {

inline QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace dk
