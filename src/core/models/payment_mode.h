#pragma once
// How a bill is paid: in cash, or put on a member's khata (credit account). The amount
// dialog hands the mode to the payment, and the bill and its receipt show the same one.
#include "core/constants/record_texts.h"

#include <QString>

namespace dk {

enum class LocalPaymentMode { cash, khata };

// The stored payment mode of a paid game.
inline QString storedPaymentMode(LocalPaymentMode mode)
{
    return mode == LocalPaymentMode::cash ? PaymentModeText::cash : PaymentModeText::khata;
}

} // namespace dk
