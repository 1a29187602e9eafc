#pragma once
// Pull-to-refresh around a tab's body. Dragging the body down (mouse or touch) while the
// scroll area under the pointer is at its top pulls a round progress sign in from the top
// edge; letting go past kTriggerDistance runs the reload and keeps the sign spinning until
// the reload has ended. A pull while a reload runs does nothing.
//
// The body may be replaced at any time (skeleton, list, empty state) with setContent; the
// pull then works on the new body. The reload is any coroutine; its failures are caught
// and dropped here (the holders drop their own).

#include "core/theme/tones.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace dk {

class PullIndicator;

class PullToRefresh : public QWidget
{
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<>()>;

    static constexpr qreal kTriggerDistance = 72; // how far the sign must travel to reload
    static constexpr qreal kMaxDistance = 110;
    static constexpr qreal kDragRatio = 0.5;      // sign travel per pixel dragged
    static constexpr int kStartSlop = 6;          // drag before a pull begins
    static constexpr int kRestingOffset = 18;     // the sign's top while the reload runs
    static constexpr QRgb kDarkGreen = tone::greenDeeper;

    explicit PullToRefresh(Reload reload, QWidget *content = nullptr, QWidget *parent = nullptr);

    // Puts `content` in place of the present body (which is deleted); the wrapper owns it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setReload(Reload reload) { m_reload = std::move(reload); }
    void setSpinnerColor(const QColor &c);

    bool isRefreshing() const { return m_refreshing; }
    // How far the sign has been pulled (0 when no pull runs).
    qreal pullDistance() const { return m_distance; }
    bool isPulling() const { return m_pulling; }
    QWidget *indicator() const;

    // Runs the reload as a finished pull does; false (nothing done) while one runs.
    bool refresh();

signals:
    void refreshingChanged(bool refreshing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    static QCoro::Task<> runReload(QPointer<PullToRefresh> self, Reload reload);
    void finishReload();
    bool canPullAt(QWidget *target) const;
    void setDistance(qreal d);
    void placeIndicator();
    void releasePull();

    Reload m_reload;
    QPointer<QWidget> m_content;
    PullIndicator *m_indicator;
    QVariantAnimation m_back; // the sign sliding back after a short pull
    bool m_filtering = false;
    bool m_tracking = false;
    bool m_pulling = false;
    bool m_refreshing = false;
    qreal m_pressY = 0;
    qreal m_distance = 0;
};

} // namespace dk
