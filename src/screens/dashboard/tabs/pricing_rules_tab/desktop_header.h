#pragma once
// The Pricing Rules tab's header bands: desktop (title, search, sync button, add button) and
// narrow (title, "Add Rate", full-width search).
#include <QWidget>
#include <functional>

namespace dk {

class SyncButton;

class FilledButton;

namespace pricing_rules {

class HeaderBand : public QWidget
{
public:
    using QWidget::QWidget;
    FilledButton *addButton() const { return m_add; }
    QWidget *searchField() const { return m_search; }

protected:
    void paintEvent(QPaintEvent *) override;
    FilledButton *m_add = nullptr;
    QWidget *m_search = nullptr;
};

class DesktopHeader : public HeaderBand
{
public:
    DesktopHeader(std::function<void()> onAdd, int pendingCount, bool isSyncing, std::function<void()> onSync,
                  QWidget *parent = nullptr);
    SyncButton *syncButton() const { return m_sync; }
    void setSyncState(int pendingCount, bool isSyncing);

private:
    SyncButton *m_sync;
};

class MobileHeader : public HeaderBand
{
public:
    explicit MobileHeader(std::function<void()> onAdd, QWidget *parent = nullptr);
};

// A search field that takes text and reports nothing.
QWidget *SearchField(const QString &hint, int width);

} // namespace pricing_rules
} // namespace dk
