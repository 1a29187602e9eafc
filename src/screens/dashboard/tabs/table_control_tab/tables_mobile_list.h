/*
 * Declares the narrow list widgets of the Table Control tab and the builders it shares with the
 * desktop rows. TableMobileCard holds a copy of its table for the TableAction callbacks.
 * TablesMobileList creates one card per table and exposes them, plus its scroll area.
 */
#pragma once
// The narrow Table Control list: a header card, then one card per table.
#include "core/models/table_model.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace dk::table_control {

using TableAction = std::function<void(const TableModel &)>;

class TableMobileCard : public QWidget
{
    Q_OBJECT
public:
    TableMobileCard(const TableModel &table, TableAction onDelete, TableAction onEdit, QWidget *parent = nullptr);
    const TableModel &table() const { return m_table; }
    QWidget *editButton() const { return m_edit; }
    QWidget *deleteButton() const { return m_delete; }
    QStringList badgeTexts() const;

private:
    TableModel m_table;
    QWidget *m_edit;
    QWidget *m_delete;
};

class TablesMobileList : public QWidget
{
    Q_OBJECT
public:
    TablesMobileList(const QList<TableModel> &tables, TableAction onDelete, TableAction onEdit,
                     QWidget *parent = nullptr);
    // Cards are kept in the order of the given list; the list is empty when there are no tables.
    QList<TableMobileCard *> cards() const { return m_cards; }
    QWidget *scrollArea() const { return m_area; }

private:
    QList<TableMobileCard *> m_cards;
    QWidget *m_area;
};

// "25 mins"; "- mins" without default minutes.
QString durationText(const TableModel &table);
// Shared by the narrow cards and the desktop rows, so both show the same tile.
QWidget *tableIconTile();
QWidget *inventoryTitle();

} // namespace dk::table_control
