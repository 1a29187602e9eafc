#pragma once
// The dashboard's Table Control tab: the club's tables with their default durations and
// sync state; adding, editing, deleting (moving a table's games to another table first) and
// synchronising them. Everything goes through TableProvider; the games are moved with
// GameRepository. The tab reloads the tables every 30 seconds.
#include "core/models/table_model.h"
#include "screens/dashboard/tabs/list_tab.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;

namespace dk {

namespace table_control {
class TableControlHeader;
class TableDesktopRow;
}

class TableControlTab : public ListTab
{
    Q_OBJECT
public:
    static inline const QString kSaveFailed = QStringLiteral("Table could not be saved");

    explicit TableControlTab(QWidget *parent = nullptr);

    table_control::TableControlHeader *tableHeader() const;
    QList<table_control::TableDesktopRow *> desktopRows() const;

    // The actions of the rows, the header and the pull.
    QCoro::Task<> addOrUpdateTable(QString name, qint64 minutes, std::optional<TableModel> existing);
    QCoro::Task<> handleDeleteTable(TableModel table);
    QCoro::Task<> onSyncTap();
    QCoro::Task<int> silentRefresh() override;
    QCoro::Task<> openAdd();
    QCoro::Task<> openEdit(TableModel table);

    // The ids of the tables a game runs on now, as the game holder last loaded them.
    static QSet<qint64> runningTableIds();

protected:
    QWidget *buildHeader(bool desktop) override;
    void updateHeader(QWidget *header) override;
    QWidget *buildBody(bool desktop) override;

private:
    void refreshRunning();

    QList<QPointer<table_control::TableDesktopRow>> m_rows;
};

namespace table_control {

// One desktop row: name, duration chip, sync dot, edit and delete. While a game runs on the
// table both buttons are grey and only explain why they do nothing.
class TableDesktopRow : public QWidget
{
    Q_OBJECT
public:
    TableDesktopRow(const TableModel &table, std::function<void(const TableModel &)> onDelete,
                    std::function<void(const TableModel &)> onEdit, bool active, QWidget *parent = nullptr);
    const TableModel &table() const { return m_table; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QWidget *editButton() const { return m_editSlot; }
    QWidget *deleteButton() const { return m_deleteSlot; }
    QAbstractButton *editTile() const;
    QAbstractButton *deleteTile() const;

private:
    void buildButtons();
    TableModel m_table;
    std::function<void(const TableModel &)> m_onDelete, m_onEdit;
    bool m_active;
    QWidget *m_editSlot;
    QWidget *m_deleteSlot;
};

} // namespace table_control

} // namespace dk
