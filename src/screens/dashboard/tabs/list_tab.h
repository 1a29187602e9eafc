#pragma once
// The frame of a dashboard list tab: a header band over a body under pull-to-refresh, both
// built again for the window's width; the body is replaced whenever the tab's holder
// notifies (several notifications in one turn of the event loop give one rebuild), and a
// timer reloads the list every 30 seconds. The header is kept while the layout stays, so
// what is typed in its search field survives reloads.
#include "core/utils/coalesced.h"
#include "shared/widgets/unreadable_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace dk {

class PullToRefresh;

class ListTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 30000;

    PullToRefresh *pull() const { return m_pull; }
    QWidget *header() const { return m_header; }
    QWidget *body() const;
    const QTimer &refreshTimer() const { return m_refreshTimer; }
    bool isDesktopLayout() const { return m_desktop; }

    // The holder's load: the first load, each pull and each timer tick. Answers how many
    // records from the back-end could not be read (the first load and a pull say so).
    virtual QCoro::Task<int> silentRefresh() = 0;

protected:
    // `noun`: what the tab lists, for the bar that counts records that could not be read.
    explicit ListTab(const RecordNoun &noun, QWidget *parent = nullptr);
    // Builds header and body at once; the subclass calls it at the end of its constructor.
    void start();
    void scheduleRebuild();
    void rebuild();

    virtual QWidget *buildHeader(bool desktop) = 0;
    // Brings a kept header up to date (counts, flags).
    virtual void updateHeader(QWidget * /*header*/) {}
    virtual QWidget *buildBody(bool desktop) = 0;

    void resizeEvent(QResizeEvent *) override;

private:
    RecordNoun m_noun;
    PullToRefresh *m_pull;
    QPointer<QWidget> m_header;
    QTimer m_refreshTimer;
    bool m_desktop = true;
    Coalesced m_rebuild{this, [this] { rebuild(); }};
};

} // namespace dk
