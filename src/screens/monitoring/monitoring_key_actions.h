#pragma once
// What the desktop monitoring screen's nine keyboard actions do: pick the table (from the
// table list at the moment of the key), then ask the game holder (start, stop, member), the
// pickers, the history or the screen. The tables offered follow whether each is running.
#include "screens/monitoring/shortcuts/app_shortcuts.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

namespace dk {

class AppProviders;

class MonitoringKeyActions
{
public:
    static inline const QString kAllRunning = QStringLiteral("All tables are already running.");
    static inline const QString kNoActive = QStringLiteral("No active games running");
    static inline const QString kNoTables = QStringLiteral("No tables available");

    // What the screen supplies for the steps that open its own dialogs.
    struct Screen
    {
        std::function<void()> openDashboard;
        std::function<void()> newTable;
        // The canteen picker for a running table; hands the chosen items to its card.
        std::function<void(qint64 tableId)> addProduct;
        // The member picker; answers the chosen member's id (0 when it has none), or nothing.
        std::function<QCoro::Task<std::optional<qint64>>(qint64 tableId)> pickMember;
        std::function<void(const QString &tableName, qint64 tableId)> showHistory;
    };

    MonitoringKeyActions(QWidget *context, Screen screen);

    AppActionCallbacks callbacks();

    // The tables of the list, in order: idle, running, all (a table without an id counts 0).
    QList<qint64> idleTables() const;
    QList<qint64> runningTables() const;
    QList<qint64> allTables() const;
    // The running tables whose game takes canteen items now (restored, not being stopped).
    QList<qint64> tablesTakingItems() const;
    // Whether the table's card runs a game (a table without a card yet: its stored games).
    static bool isRunning(qint64 tableId);

    void startGame();
    void endGame();
    void addProduct();
    void addMember();
    void openHistory();
    void sync();
    static void selectPrice(int index);

private:
    static QCoro::Task<> assignMember(Screen screen, qint64 tableId);
    static QString tableName(qint64 id);

    QPointer<QWidget> m_context;
    Screen m_screen;
};

} // namespace dk
