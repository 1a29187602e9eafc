#pragma once
// The sync button of the record tabs' headers. Three states, tested in this order:
//   syncing           grey  tone::faint, small white spinner, "SYNCING..."   (a tap does nothing)
//   nothing pending   green tone::syncedGreen, cloud with a tick,  "SYNCED"        (a tap syncs)
//   n pending         amber tone::amber, two circling arrows, "SYNC (n)"     (a tap syncs)
// The button shows what it is told (setState); the tab feeds it its holder's pending count
// and syncing flag at every rebuild, and the tap action asks the holder to synchronise.

#include "core/theme/tones.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QVariantAnimation>
#include <functional>

namespace dk {

class SyncButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State { Syncing, Synced, Pending };

    static constexpr int kHeight = 38;
    static constexpr QRgb kSyncingColor = tone::faint;
    static constexpr QRgb kSyncedColor = tone::syncedGreen;
    static constexpr QRgb kPendingColor = tone::amber;

    SyncButton(int pendingCount, bool isSyncing, std::function<void()> onSync, QWidget *parent = nullptr);

    void setState(int pendingCount, bool isSyncing);
    void setOnSync(std::function<void()> onSync) { m_onSync = std::move(onSync); }

    State state() const { return stateFor(m_pending, m_syncing); }
    int pendingCount() const { return m_pending; }
    bool isSyncing() const { return m_syncing; }
    QString text() const { return textFor(m_pending, m_syncing); }
    QColor colour() const { return colourFor(state()); }
    // The icon's name in the icon font; empty while syncing (the spinner is shown instead).
    QString iconName() const;
    bool isSpinning() const { return m_spin.state() == QAbstractAnimation::Running; }

    static State stateFor(int pendingCount, bool isSyncing);
    static QString textFor(int pendingCount, bool isSyncing);
    static QColor colourFor(State state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    static constexpr int kPadX = 14;
    static constexpr int kIconSize = 16;
    static constexpr int kGap = 8;
    static constexpr qreal kRadius = 8;
    static QFont labelFont();

    void updateLook();

    int m_pending;
    bool m_syncing;
    std::function<void()> m_onSync;
    QVariantAnimation m_spin;
};

} // namespace dk
