#pragma once
// The head of the Canteen Inventory tab: title and breadcrumb, the add button, the search
// field (applied by Enter or SEARCH, never by typing alone) and, on desktop, the sync button.
#include <QWidget>
#include <functional>

class QLineEdit;

namespace dk {
class InputFrame;
class SyncButton;
class TextController;
} // namespace dk

namespace dk::canteen {

// The search field of the record tabs: a search icon, a hint; Enter runs `onSubmit`.
class SearchBox : public QWidget
{
    Q_OBJECT
public:
    SearchBox(TextController *controller, const QString &hint, int height, std::function<void()> onSubmit,
              QWidget *parent = nullptr);
    QLineEdit *lineEdit() const;

private:
    InputFrame *m_frame;
};


class InventoryHeader : public QWidget
{
    Q_OBJECT
public:
    struct Args
    {
        bool isMobile = false;
        TextController *controller = nullptr;
        std::function<void()> onSearch;
        std::function<void()> onAdd;
        int unsyncedCount = 0;
        bool isSyncing = false;
        std::function<void()> onSync;
    };
    explicit InventoryHeader(Args args, QWidget *parent = nullptr);

    SearchBox *searchBox() const { return m_search; }
    SyncButton *syncButton() const { return m_sync; }
    // Shows the holder's pending count and syncing flag.
    void setSyncState(int unsyncedCount, bool isSyncing);

private:
    Args m_args;
    SearchBox *m_search;
    SyncButton *m_sync = nullptr; // desktop only
};

} // namespace dk::canteen
