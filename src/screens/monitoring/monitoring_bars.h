#pragma once
// The bars of the monitoring screen: the two-span title and the sync control (its buttons
// are the kit's: ButtonLook::barOutlined and barFilled). Both layouts use one dark palette
// whatever the application's theme.
#include "core/theme/tones.h"
#include "shared/widgets/key_button.h"

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;

namespace dk {

class GameProvider;

// "Syncing..." with a spinner, "Synced", or "Sync (n)" (narrow: "Syncing", "✓", n); amber
// while games wait for a push. A tap pushes them; none while a push runs.
class SyncControl : public KeyButton
{
    Q_OBJECT
public:
    SyncControl(GameProvider &games, bool narrow, QWidget *parent = nullptr);
    QString label() const { return text(); }
    bool isAmber() const;
    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GameProvider &m_games;
    bool m_narrow;
    QVariantAnimation m_spin;
};

// "Kaspin" in white and "Dorvel" in the accent, bold 20, side by side.
QLabel *monitoringTitle(QWidget *parent = nullptr);

} // namespace dk
