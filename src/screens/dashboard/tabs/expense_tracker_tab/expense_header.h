#pragma once
// The head of the Expense Tracker tab: "Club Expenses", the add button, the search field
// (applied by Enter, and on desktop by SEARCH), the period drop-down and, on desktop, the
// sync button.
#include <QString>
#include <QWidget>
#include <functional>

namespace dk {
class SyncButton;
class TextController;
template <typename T>
class AppDropdown;
} // namespace dk

namespace dk::canteen {
class SearchBox;
}

namespace dk::expenses {

class ExpenseHeader : public QWidget
{
    Q_OBJECT
public:
    struct Args
    {
        bool isMobile = false;
        TextController *controller = nullptr;
        QString period;
        std::function<void()> onSearch;
        std::function<void(const QString &)> onPeriod;
        std::function<void()> onAdd;
        int unsyncedCount = 0;
        bool isSyncing = false;
        std::function<void()> onSync;
    };
    explicit ExpenseHeader(Args args, QWidget *parent = nullptr);

    canteen::SearchBox *searchBox() const { return m_search; }
    AppDropdown<QString> *periodField() const { return m_period; }
    SyncButton *syncButton() const { return m_sync; }
    void setPeriod(const QString &period);
    void setSyncState(int unsyncedCount, bool isSyncing);

private:
    Args m_args;
    canteen::SearchBox *m_search;
    AppDropdown<QString> *m_period;
    SyncButton *m_sync = nullptr; // desktop only
};

} // namespace dk::expenses
