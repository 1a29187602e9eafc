#pragma once
// How a bill is paid: in cash, or put on a member's khata (credit account). The amount
// dialog hands a LocalPaymentMode to the payment; the bill and its receipt show a
// ReceiptPaymentMode.
#include <QString>

namespace dk {

enum class LocalPaymentMode { cash, khata };
enum class ReceiptPaymentMode { cash, khata };

// The stored payment mode of a paid game: "cash" or "khata".
inline QString storedPaymentMode(LocalPaymentMode mode)
{
    return mode == LocalPaymentMode::cash ? QStringLiteral("cash") : QStringLiteral("khata");
}

inline ReceiptPaymentMode receiptModeOf(LocalPaymentMode mode)
{
    return mode == LocalPaymentMode::cash ? ReceiptPaymentMode::cash : ReceiptPaymentMode::khata;
}

} // namespace dk
