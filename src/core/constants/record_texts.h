#pragma once
// The texts that stand for a status or a kind in the records: stored in the local database
// and sent to and read from the back-end exactly as written here. The stand-in back-end uses
// the same ones.
#include <QString>

// A game's "status".
namespace dk::GameStatus {
inline const QString paid = QStringLiteral("paid");
inline const QString unpaid = QStringLiteral("unpaid");
} // namespace dk::GameStatus

// A paid game's "payment_mode" (LocalPaymentMode in the code).
namespace dk::PaymentModeText {
inline const QString cash = QStringLiteral("cash");
inline const QString khata = QStringLiteral("khata");
} // namespace dk::PaymentModeText

// A member's ledger entry "type": a payment received lowers the balance, a khata debt
// raises it, an adjustment lowers it otherwise.
namespace dk::LedgerEntryType {
inline const QString payment = QStringLiteral("payment");
inline const QString khata = QStringLiteral("khata");
inline const QString adjustment = QStringLiteral("adjustment");
} // namespace dk::LedgerEntryType
