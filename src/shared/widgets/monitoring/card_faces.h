#pragma once
// The two faces of a table card. The idle face chooses a game type and a player mode and
// starts the game or opens the table's history; the running face shows the clock, cost,
// rate, canteen items and member of the running game and offers "+ Game", STOP and the
// pickers. They keep no game state: all of it is the table's run.
#include "shared/widgets/monitoring/table_card.h"

#include <QList>
#include <QPointer>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace dk {

class LabelledButton;
class TableRun;
namespace cards {
class InfoChip;
class SegmentBar;
class TimerDisplay;
} // namespace cards

class IdleFace : public CardFace
{
    Q_OBJECT
public:
    static inline const QString kNoRules = QStringLiteral("No pricing rules found");
    IdleFace(TableRun *run, QWidget *parent = nullptr);
    void refresh() override;
    bool isRunningFace() const override { return false; }

    QLabel *nameLabel() const { return m_name; }
    QList<cards::SegmentBar *> ruleRows() const { return m_ruleRows; }
    cards::SegmentBar *modeBar() const { return m_mode; }
    LabelledButton *startButton() const { return m_start; }
    LabelledButton *historyButton() const { return m_history; }
    QWidget *noRulesPill() const { return m_noRules; }

private:
    void rebuildRules();

    QPointer<TableRun> m_run;
    QLabel *m_name;
    QVBoxLayout *m_rulesBox;
    QWidget *m_noRules = nullptr;
    QList<cards::SegmentBar *> m_ruleRows;
    QStringList m_ruleKey; // the rules the rows were built for
    cards::SegmentBar *m_mode;
    LabelledButton *m_start;
    LabelledButton *m_history;
};

class ActiveFace : public CardFace
{
    Q_OBJECT
public:
    ActiveFace(TableRun *run, QWidget *parent = nullptr);
    void refresh() override;
    void tick() override;
    bool isRunningFace() const override { return true; }

    QLabel *nameLabel() const { return m_name; }
    LabelledButton *addGamePill() const { return m_addGame; }
    LabelledButton *sessionPill() const { return m_session; }
    LabelledButton *memberPill() const { return m_member; }
    cards::TimerDisplay *clock() const { return m_clock; }
    cards::InfoChip *costChip() const { return m_cost; }
    cards::InfoChip *modeChip() const { return m_mode; }
    cards::InfoChip *startChip() const { return m_start; }
    cards::InfoChip *rateChip() const { return m_rate; }
    cards::InfoChip *canteenChip() const { return m_canteen; }
    // The red line of a session taken up from another counter's game (hidden otherwise).
    QLabel *startedElsewhereLabel() const { return m_startedElsewhere; }
    LabelledButton *stopButton() const { return m_stop; }
    LabelledButton *inventoryButton() const { return m_inventory; }
    LabelledButton *membersButton() const { return m_members; }

    // "Cost: ", "Rate: PKR " and "Canteen: " texts of a running game.
    static QString memberButtonText(const QString &name);

private:
    void showCost();
    void openAddGame();
    void openSessionHistory();
    void openInventory();
    void openMembers();

    QPointer<TableRun> m_run;
    QLabel *m_name;
    LabelledButton *m_addGame;
    LabelledButton *m_session;
    LabelledButton *m_member;
    cards::TimerDisplay *m_clock;
    cards::InfoChip *m_cost;
    cards::InfoChip *m_mode;
    cards::InfoChip *m_start;
    cards::InfoChip *m_rate;
    cards::InfoChip *m_canteen;
    QLabel *m_startedElsewhere;
    LabelledButton *m_stop;
    LabelledButton *m_inventory;
    LabelledButton *m_members;
};

} // namespace dk
