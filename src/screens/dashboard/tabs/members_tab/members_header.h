#pragma once
// The tab's header band: title "Club Members" with its breadcrumb, the search field, the
// sync button (desktop only) and the add button.
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLineEdit;

namespace dk {
class SyncButton;
}

namespace dk::members {

class MembersHeader : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        bool isMobile = false;
        std::function<void(const QString &)> onSearch;
        std::function<void()> onAdd;
        int unsyncedCount = 0;
        bool isSyncing = false;
        std::function<void()> onSync;
        QString searchText; // the text the field starts with
    };

    explicit MembersHeader(Inputs inputs, QWidget *parent = nullptr);

    void setSyncState(int unsyncedCount, bool isSyncing);

    QLineEdit *searchField() const { return m_search; }
    QAbstractButton *addButton() const { return m_add; }
    // Null on the narrow layout.
    QAbstractButton *syncButton() const;
    QString syncText() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Inputs m_inputs;
    QLineEdit *m_search;
    QAbstractButton *m_add;
    SyncButton *m_sync = nullptr;
};

} // namespace dk::members
