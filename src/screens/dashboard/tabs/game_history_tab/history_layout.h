#pragma once
// One layout of the Game History tab, desktop or narrow: the header (title, breadcrumb,
// search field, the desktop's SEARCH button, the table and period drop-downs), the error
// banner, and the body under a pull-to-refresh: a progress ring while the first read of an
// empty list runs, else the desktop table or the narrow cards with their title line and
// total, or "No sessions found". It shows the tab's state and hands the operator's choices to
// the tab.
#include <QMargins>
#include <QWidget>
#include <optional>

class QAbstractItemView;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace dk {
class GameHistoryTab;
class IconButton;
class PullToRefresh;
} // namespace dk

namespace dk::game_history {

class HistoryTableView;
class PlainDropdown;

class HistoryLayout : public QWidget
{
public:
    HistoryLayout(GameHistoryTab *tab, bool desktop);

    // Shows the tab's state: the search text, the drop-downs, the error banner, the ring or
    // the rows.
    void present(bool ring, const std::optional<QString> &error);
    // The rows or "No sessions found", and the total.
    void showRows();

    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
    PlainDropdown *m_tables = nullptr;
    PlainDropdown *m_periods = nullptr;
    QAbstractItemView *m_view = nullptr;
    HistoryTableView *m_table = nullptr;
    PullToRefresh *m_pull = nullptr;

private:
    QWidget *buildHeader();
    QWidget *emptyState();
    // The title row of the session list in `holder`: the filter icon, the title, and the chip
    // with the total at the right end (returned).
    static QLabel *addListTitle(QWidget *holder, const QMargins &margins, const QString &title);
    QWidget *buildDesktopTable();
    QWidget *buildMobileList();
    static QWidget *ruleLine();

    GameHistoryTab *m_tab;
    bool m_desktop;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    IconButton *m_bannerClose = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_ring = nullptr;
    QLabel *m_totalChip = nullptr;
    QStackedWidget *m_rowsOrEmpty = nullptr;
};

} // namespace dk::game_history
