#pragma once
// Place 5 of the owner dashboard: every stored game, newest first, the games of one ticket
// folded into one row; narrowed by a search text, a table and a period, with the sum of the
// shown rows. The desktop layout is a table whose rows open a ticket's details or delete it;
// the narrow layout is a list of cards without actions.
//
// Model/view throughout: one table model over the filtered rows, painted rows and cards, no
// widget per row. Stored times are read once per change of the game list; a change of the
// tables only renames; a keystroke filters the rows already built.
#include "screens/dashboard/tabs/game_history_tab/history_model.h"
#include "screens/dashboard/tabs/game_history_tab/history_rows.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QAbstractButton;
class QAbstractItemView;

namespace dk {

class PullToRefresh;
class ResponsiveSwitch;

namespace game_history {
class HistoryLayout;
} // namespace game_history

class GameHistoryTab : public QWidget
{
    Q_OBJECT
public:
    explicit GameHistoryTab(QWidget *parent = nullptr);
    ~GameHistoryTab() override;

    // --- state ---
    QString searchText() const { return m_searchText; }
    QString selectedTable() const { return m_selectedTable; }
    QString selectedPeriod() const { return m_selectedPeriod; }
    const game_history::HistoryIndex &index() const { return m_index; }
    const game_history::HistoryModel &model() const { return *m_model; }
    // The total of the shown rows.
    double total() const { return m_total; }
    QStringList tableOptions() const { return m_options; }

    // --- controls of the layout shown now ---
    QWidget *layoutWidget() const;
    bool isDesktopLayout() const;
    QLineEdit *searchField() const;
    QAbstractButton *searchButton() const; // desktop only
    QComboBox *tableDropdown() const;
    QComboBox *periodDropdown() const;
    QAbstractItemView *rowsView() const;
    PullToRefresh *pullToRefresh() const;
    // Where a desktop row's eye (0) or waste bin (1) is drawn, in the view's viewport.
    QRect actionRect(int shownRow, int which) const;

    // --- actions (the eye and the waste bin) ---
    void showDetails(const GameModel &row);
    QCoro::Task<> confirmDelete(GameModel row);

    // Draws the holders' present state at once (normally coalesced after notifications).
    void refreshNow();

    // Texts of the delete flow.
    static QString deleteQuestion(const GameModel &row, int ticketGames);
    // The red bar after a deletion of `games` stopped with `deleted` of them gone.
    static QString partialDeletionText(const QList<GameModel> &games, int deleted, const std::optional<QString> &error);

signals:
    // A confirmed deletion has ended (whether or not every game went).
    void deletionEnded();

private:
    friend class game_history::HistoryLayout;
    void scheduleRefresh();
    // Reads the holders and shows their state; the rows are filtered again when the games,
    // the table choice's fallback, a table or period other than "All", or `filtersChanged`
    // ask for it.
    void redraw(bool filtersChanged);
    static QCoro::Task<int> reloadGames();
    void refilter();
    void setSearchText(const QString &text);
    void chooseTable(const QString &entry);
    void choosePeriod(const QString &entry);
    void confirmSearch();
    QCoro::Task<> deleteRows(QList<GameModel> games);

    ResponsiveSwitch *m_switch = nullptr;
    game_history::HistoryIndex m_index;
    game_history::HistoryModel *m_model = nullptr;
    QTimer m_refresh;
    QString m_fieldText;
    QString m_searchText;
    QString m_selectedTable = game_history::kAllTables;
    QString m_selectedPeriod = game_history::kAllTime;
    QStringList m_options{game_history::kAllTables};
    double m_total = 0;
    QList<GameModel> m_gamesSeen;
    QList<TableModel> m_tablesSeen;
    bool m_indexed = false;
    bool m_loadStarted = false;
};

} // namespace dk
