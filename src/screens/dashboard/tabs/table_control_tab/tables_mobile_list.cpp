/*
 * Builds the narrow layout of the Table Control tab and the small pieces it shares with the
 * desktop table. TablesMobileList turns each table into a TableMobileCard, in list order, inside a
 * scrolling column under the inventory title. Each card keeps its own copy of the table and passes
 * it to the edit and delete callbacks. The cards never track running games; the caller's callbacks
 * decide what a tap may do.
 */
#include "screens/dashboard/tabs/table_control_tab/tables_mobile_list.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/table_control_tab/action_btn.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/lists/list_parts.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk {


namespace table_control {

QString durationText(const TableModel &table)
{
    // Only a missing value gives "-". A present value is printed as a number, zero included, so 0
    // gives "0 mins".
    return (table.defaultMinutes ? QString::number(*table.defaultMinutes) : QStringLiteral("-"))
        + QStringLiteral(" mins");
}

QWidget *tableIconTile() { return accentIconTile(QStringLiteral("table_restaurant")); }

QWidget *inventoryTitle() { return listTitle(QStringLiteral("sync_alt"), QStringLiteral("Table Inventory")); }

TableMobileCard::TableMobileCard(const TableModel &table, TableAction onDelete, TableAction onEdit, QWidget *parent)
    : QWidget(parent), m_table(table)
{
    QHBoxLayout *row = mobileCard(this, tableIconTile());

    auto *mid = new QVBoxLayout;
    mid->setSpacing(8);
    mid->addWidget(makeElidedLabel(table.tableName, {interFont(15, 700), tone::ink}));
    auto *badges = new QWidget;
    auto *flow = new FlowLayout(badges, 6);
    flow->addWidget(makeChip(durationText(table), tone::redTint, tone::red));
    // The "ACTIVE" chip is added to every card whatever the table's games are doing.
    flow->addWidget(makeChip(QStringLiteral("ACTIVE"), tone::greenTint, tone::greenDeep));
    // Only the exact value 1 counts as synced; any other value shows "Pending".
    if (table.isSynced == 1)
        flow->addWidget(makeChip(QStringLiteral("✓ Synced"), tone::syncedTint, tone::greenInk));
    else
        flow->addWidget(makeChip(QStringLiteral("⏳ Pending"), tone::yellowTint, tone::amberInk));
    mid->addWidget(badges);
    row->addLayout(mid, 1);

    // The callbacks are copied into the lambdas, and m_table is read at the time of the tap. A
    // null callback makes the button do nothing.
    m_edit = new ActionBtn(QStringLiteral("edit"), tone::blue, tone::blueTint, [this, onEdit] {
        if (onEdit)
            onEdit(m_table);
    });
    m_delete = new ActionBtn(QStringLiteral("delete"), tone::red, tone::redTint, [this, onDelete] {
        if (onDelete)
            onDelete(m_table);
    });
    addCardButtons(row, m_edit, m_delete);
}

QStringList TableMobileCard::badgeTexts() const
{
    QStringList out;
    // Collects every Chip below the card, in child order; the first is the duration chip.
    for (const Chip *b : findChildren<Chip *>())
        out << b->text();
    return out;
}

TablesMobileList::TablesMobileList(const QList<TableModel> &tables, TableAction onDelete, TableAction onEdit,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tablesMobileList"));
    auto *content = new QWidget;
    QVBoxLayout *col = mobileListColumn(content, inventoryTitle());
    for (const TableModel &t : tables) {
        auto *card = new TableMobileCard(t, onDelete, onEdit);
        m_cards << card;
        col->addWidget(card);
    }
    // With no tables, a single card with a centred line stands in for the list.
    if (tables.isEmpty()) {
        auto *empty = new RoundedCard(nullptr, 12);
        auto *el = new QVBoxLayout(empty);
        el->setContentsMargins(40, 40, 40, 40);
        QLabel *label = interLabel(QStringLiteral("No tables added yet"), 14, 500, tone::faint);
        label->setAlignment(Qt::AlignCenter);
        el->addWidget(label);
        col->addWidget(empty);
    }
    m_area = showScrolling(this, content, 16);
}

} // namespace table_control
} // namespace dk
