#pragma once
// The head band the record tabs share (RecordHeader): the card-coloured band, the tab's title,
// the search field (SearchBox: applied by Enter or the tab's SEARCH button, never by typing
// alone) and, on desktop, the sync button with the holder's pending count.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace dk {
class InputFrame;
class SyncButton;
class TextController;
} // namespace dk

namespace dk::records {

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


// What the record tabs' heads share: the card-coloured band (its margins and spacing by
// layout), the tab's title, and on desktop the sync button with the holder's pending count.
struct RecordHeaderArgs
{
    bool isMobile = false;
    TextController *controller = nullptr;
    std::function<void()> onSearch;
    std::function<void()> onAdd;
    int unsyncedCount = 0;
    bool isSyncing = false;
    std::function<void()> onSync;
};

class RecordHeader : public QWidget
{
    Q_OBJECT
public:
    SearchBox *searchBox() const { return m_search; }
    SyncButton *syncButton() const { return m_sync; }
    // Shows the holder's pending count and syncing flag.
    void setSyncState(int unsyncedCount, bool isSyncing);

protected:
    RecordHeader(const QString &objectName, const RecordHeaderArgs &args, QWidget *parent);
    // The band's layout, for the head's rows.
    QVBoxLayout *band() const { return m_band; }
    QLabel *tabTitle(const QString &text) const;
    // The desktop sync button (made once).
    SyncButton *makeSyncButton();
    // The search field, with the tab's hint and height by layout.
    SearchBox *makeSearchBox(const QString &mobileHint);

    const RecordHeaderArgs &args() const { return m_args; }

private:
    RecordHeaderArgs m_args;
    QVBoxLayout *m_band;
    SearchBox *m_search = nullptr;
    SyncButton *m_sync = nullptr; // desktop only
};

} // namespace dk::records
