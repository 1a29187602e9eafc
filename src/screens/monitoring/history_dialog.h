#pragma once
// The "Session History" dialog of one table: its games with start and end times, duration
// and amount, and the way to the dashboard's full game history (through the PIN gate).
#include "core/models/game_model.h"
#include "shared/widgets/dialog_frame.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace dk {

class GameProvider;

class HistoryRow : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryRow(const GameModel &game, QWidget *parent = nullptr);
    // "9:05 PM" of a stored time; "--" when absent; the stored hours and minutes (or the text
    // itself) when it cannot be read.
    static QString fmtTime(const std::optional<QString> &text);
    // "7 Mar"; "--" when absent; the stored month and day (or the text itself) when unreadable.
    static QString fmtDate(const std::optional<QString> &text);
};

class HistoryDialog : public DialogFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kListMaxHeight = 280;
    static constexpr int kGameHistoryTab = 5;

    HistoryDialog(const QString &tableName, qint64 tableId, QWidget *opener, QWidget *parent = nullptr);
    qint64 tableId() const { return m_tableId; }
    // The games listed now (only this table's).
    QList<GameModel> shownGames() const { return m_shown; }
    bool showsProgress() const { return m_progress != nullptr; }
    bool showsEmptyNote() const { return m_empty != nullptr; }
    QWidget *closeButton() const { return m_close; }
    QWidget *closeTextButton() const { return m_closeText; }
    QWidget *fullHistoryButton() const { return m_full; }

private:
    QCoro::Task<> load();
    QCoro::Task<> openFullHistory();
    void rebuild();

    qint64 m_tableId;
    QPointer<QWidget> m_opener;
    GameProvider *m_games;
    std::optional<QList<GameModel>> m_loaded; // this dialog's own reading, once it ended
    bool m_budgetPassed = false;              // a look's budget since the dialog opened
    QList<GameModel> m_shown;
    int m_view = -1;
    QVBoxLayout *m_content;
    QWidget *m_progress = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_close;
    QWidget *m_closeText;
    QWidget *m_full;
};

} // namespace dk
