#pragma once
// The text of a caught failure of any kind, for the holders that keep it.
#include "core/utils/error_text.h"

#include <QString>
#include <exception>

namespace dk {

inline QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace dk
