#pragma once
// "Ticket Details": the dark dialog a desktop row's eye opens, with one card per game of the
// ticket (table, payment state, type, mode, times, duration, price and canteen lines), newest
// first, in a list that grows up to 300 pixels and scrolls beyond, and the ticket's total.
#include "core/models/game_model.h"
#include "shared/widgets/dialog_frame.h"

#include <QHash>
#include <QList>

namespace dk::game_history {

class TicketDetailsDialog : public DialogFrame
{
public:
    // `names`: the tables' names by local id (a missing table shows as "Table #" and its id).
    TicketDetailsDialog(const QList<GameModel> &games, const QHash<qint64, QString> &names);

private:
    static QWidget *gameCard(const GameModel &g, const QHash<qint64, QString> &names);
};

} // namespace dk::game_history
