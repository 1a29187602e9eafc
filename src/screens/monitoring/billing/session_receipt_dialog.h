#pragma once
// The on-screen bill shown right after a payment was recorded: table, start of play, the
// games and their charges, canteen items, who paid, the amount and how it was paid. It shows
// what it is given and changes nothing; "Print Receipt" replaces it by the receipt preview.
#include "core/models/session_bill.h"

#include <QWidget>

namespace dk {

class DialogFrame;
class ModalRoute;

class SessionReceiptDialog
{
public:
    static inline const QString kTitle = QStringLiteral("Session Completed");

    // Opens the bill over the window of `context` (a tap outside closes it).
    static ModalRoute *show(QWidget *context, SessionBill bill);
    // The bill's body alone (what the dialog frame holds).
    static QWidget *buildBody(const SessionBill &bill);
};

} // namespace dk
