#pragma once
// What a paid session's bill shows (and its receipt preview prints): the table, the play
// time, the games with their charges, the canteen items, who paid and how.
#include "core/models/member_model.h"
#include "core/models/payment_mode.h"
#include "core/models/selected_canteen_item.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <optional>

namespace dk {

struct SessionBill
{
    QString tableName;
    QDateTime startTime;
    QDateTime endTime; // not shown on the bill, handed on to the receipt
    int gameCount = 0;
    // One map per game: "type" (text), "mode" (text), "cost" (number); other keys are ignored.
    QList<QVariantMap> games;
    double amount = 0; // the amount charged
    QList<SelectedCanteenItem> canteenItems;
    std::optional<MemberModel> member; // none for a walk-in customer
    LocalPaymentMode paymentMode = LocalPaymentMode::cash;

    static inline const QString kWalkIn = QStringLiteral("Walk-in Customer");

    double canteenTotal() const { return dk::canteenTotal(canteenItems); }
    double sessionTotal() const { return amount - canteenTotal(); }
    QString customer() const { return member ? member->name : kWalkIn; }
};

// The texts a game map of a bill shows: its type ("-" when absent), its mode ("Single" when
// absent) and its cost (0 when absent).
QString billGameType(const QVariantMap &game);
QString billGameMode(const QVariantMap &game);
double billGameCost(const QVariantMap &game);

// "hh:mm a" in English: "09:05 PM", midnight "12:00 AM".
QString clockTime(const QDateTime &t);

} // namespace dk
