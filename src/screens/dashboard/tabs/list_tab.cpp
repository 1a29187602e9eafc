/*
 * Implements the list tab frame. The constructor paints the page colour and puts the
 * pull-to-refresh widget in a bare column. start() arms the timer, queues the first load and
 * builds the layout once. rebuild() replaces the header only when the desktop choice flips, and
 * replaces the body on every call.
 */
#include "screens/dashboard/tabs/list_tab.h"

#include "shared/widgets/boxes.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/unreadable_records.h"

#include <QVBoxLayout>

namespace dk {

ListTab::ListTab(const RecordNoun &noun, QWidget *parent) : QWidget(parent), m_noun(noun)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tone::color(tone::page));
    setPalette(pal);
    auto *col = bareColumn(this, 0);
    // A pull reports records that could not be read; timer ticks load without reporting.
    m_pull = new PullToRefresh([this]() { return reportUnreadableRecords(this, silentRefresh(), m_noun); });
    col->addWidget(m_pull, 1);
    m_refreshTimer.setInterval(kRefreshMs);
    // A tick of a tab that has gone does nothing: the timer goes with it.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { silentRefresh(); });
}

void ListTab::start()
{
    m_refreshTimer.start();
    // The first load once the first frame is up.
    QTimer::singleShot(0, this, [this] { reportUnreadableRecords(this, silentRefresh(), m_noun); });
    rebuild();
}

QWidget *ListTab::body() const
{
    return m_pull->content();
}

void ListTab::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // m_header is null until start() has built it, so resizes before then do nothing.
    if (m_header && Responsive::isDesktop(this) != m_desktop)
        rebuild();
}

void ListTab::scheduleRebuild() { m_rebuild.request(); }

void ListTab::rebuild()
{
    const bool desktop = Responsive::isDesktop(this);
    // True on the first call, or when the width has crossed into the other layout.
    if (!m_header || desktop != m_desktop) {
        m_desktop = desktop;
        QWidget *header = buildHeader(desktop);
        if (m_header) {
            // The old header is deleted later rather than at once, since it may still be handling
            // the current event.
            delete layout()->replaceWidget(m_header, header); // the layout's item of the old header
            m_header->deleteLater();
        } else {
            static_cast<QVBoxLayout *>(layout())->insertWidget(0, header);
        }
        m_header = header;
    }
    updateHeader(m_header);
    m_pull->setContent(buildBody(m_desktop));
}

} // namespace dk
