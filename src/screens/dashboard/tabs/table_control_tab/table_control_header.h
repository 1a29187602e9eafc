#pragma once
// The Table Control tab's header band: title and breadcrumb, the search field, and on the
// desktop the sync button and "ADD NEW TABLE"; narrow: "Add Table" and a full-width search.
#include <QWidget>
#include <functional>

namespace dk {

class SyncButton;

class FilledButton;

namespace table_control {

class TableControlHeader : public QWidget
{
    Q_OBJECT
public:
    TableControlHeader(bool narrow, std::function<void()> onAdd, int pendingCount, bool isSyncing,
                       std::function<void()> onSync, QWidget *parent = nullptr);

    bool isNarrow() const { return m_narrow; }
    // Null on the narrow layout.
    SyncButton *syncButton() const { return m_sync; }
    FilledButton *addButton() const { return m_add; }
    QWidget *searchField() const { return m_search; }
    void setSyncState(int pendingCount, bool isSyncing);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_narrow;
    SyncButton *m_sync = nullptr;
    FilledButton *m_add;
    QWidget *m_search;
};

} // namespace table_control

} // namespace dk
