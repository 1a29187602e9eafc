#pragma once
// The dialogs a table card and the monitoring screen open: the card's two dark dialogs
// (add a game; the games of the running session), the canteen and member pickers, the
// table's history and the new-table form. Each opens over the window holding `context` and
// hands its answer to a callback (nothing when dismissed).
#include "core/models/member_model.h"
#include "core/models/player_mode.h"
#include "core/models/price_list_model.h"
#include "core/models/selected_canteen_item.h"

#include <QList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace dk {

class ModalRoute;
class TableRun;

struct AddGameChoice
{
    PriceListModel price;
    PlayerMode mode = PlayerMode::Single;
};

// "Add Game": a rule and a player mode, or nothing when dismissed.
ModalRoute *showAddGameDialog(QWidget *context, const QList<PriceListModel> &rules,
                              std::function<void(std::optional<AddGameChoice>)> onResult);

struct SessionHistoryDialog
{
    // "Session Games": one block per game of `breakdown` ({"type", "mode", "cost", "start",
    // "end"}) and the total; `warning`, when given, in red above the total.
    static ModalRoute *show(QWidget *context, const QList<QVariantMap> &breakdown, double total,
                            const QString &warning = {});
};

struct InventoryDialog
{
    // "Canteen Inventory": the chosen items (their stock already lowered; possibly an empty
    // list), or nothing when cancelled. Items whose stock could not be lowered are still
    // handed back; their names are reported in a red message bar.
    static ModalRoute *show(QWidget *context, std::function<void(std::optional<QList<SelectedCanteenItem>>)> onResult);
    // The picker for a running table: the chosen items go onto its run's bill. When the run
    // can no longer take them (its game stopped meanwhile), their stock is put back and a red
    // bar says so; `added` runs only for items that reached the bill.
    static ModalRoute *showFor(QWidget *context, TableRun *run, std::function<void()> added = {});
    static inline const QString kStockNotUpdated = QStringLiteral("Stock not updated for: ");
    // Each followed by the table's name: the picker was not opened / the items did not reach
    // the bill.
    static inline const QString kNoGame = QStringLiteral("No game runs on ");
    static inline const QString kNotAdded = QStringLiteral("Items not added, their stock was put back: no game runs on ");
};

struct MembersDialog
{
    // "Assign Member": the chosen member, or nothing.
    static ModalRoute *show(QWidget *context, std::function<void(std::optional<MemberModel>)> onResult);
};

// "Session History" of one table: loads the table's games and lists them.
ModalRoute *showHistoryDialog(QWidget *context, const QString &tableName, qint64 tableId);

struct CreateTableDialog
{
    static inline const QString kNotSaved = QStringLiteral("Table could not be saved. Please try again.");
    // "Create New Table"; closes itself once the table is stored.
    static ModalRoute *show(QWidget *context);
};

} // namespace dk
