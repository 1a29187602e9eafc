#pragma once
// Tab 7 of the dashboard: the club's profile (five fields and the logo) with "UPDATE
// SETTINGS", and the Security section (password, PIN, and the PIN lock once a PIN is stored).
// Everything goes through the application's SettingsProvider.
//
// ClubSettingsTab starts the user-data load and the PIN-lock load after its first frame;
// ClubSettingsView follows the holder (a spinner while the first profile loads, else the
// form); SettingsContent is the form.
#include "core/models/club_settings_model.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace dk {
class FilledButton;
class SettingsProvider;
class Spinner;
}

namespace dk::club_settings {

class LogoUploadField;
class PinLockSwitch;
class SecurityItem;
class SettingsField;

class SettingsContent : public QWidget
{
    Q_OBJECT
public:
    SettingsContent(SettingsProvider *settings, QWidget *parent = nullptr);

    // Hands the form the holder's profile; a new reply (generation) refills the five fields,
    // the one already shown changes nothing, none keeps what was typed.
    void setSettings(const std::optional<ClubSettingsModel> &settings, quint64 generation);
    const ClubSettingsModel &settings() const { return m_profile; }

    QList<SettingsField *> fields() const { return m_fields; }
    SettingsField *field(const QString &label) const;
    LogoUploadField *logoField() const { return m_logo; }
    FilledButton *updateButton() const { return m_update; }
    QLabel *currentLogoCaption() const { return m_logoCaption; }
    QLabel *currentLogo() const { return m_logoImage; }
    // The stored logo shown, null while none could be loaded.
    const QImage &shownLogo() const { return m_shownLogo; }
    SecurityItem *passwordItem() const { return m_passwordItem; }
    SecurityItem *pinItem() const { return m_pinItem; }
    QWidget *pinLockRow() const { return m_lockRow; }
    PinLockSwitch *pinLockSwitch() const { return m_lockSwitch; }
    QLabel *pinLockCaption() const { return m_lockCaption; }
    bool isUpdating() const { return m_updating; }
    bool isMobileLayout() const { return m_mobile; }

    // "UPDATE SETTINGS"; a press while this form's update runs is ignored.
    QCoro::Task<> updateSettings();
    // Follows the holder's notification: the PIN-lock row asks hasPin() anew.
    void followHolder();

protected:
    void showEvent(QShowEvent *) override;

private:
    void applyWidth();
    // Fetches the stored logo once per path, and again after a logo was sent (`uploads`,
    // the holder's count of them).
    void showStoredLogo(const std::optional<QString> &logo, quint64 uploads);
    static QCoro::Task<> loadStoredLogo(QPointer<SettingsContent> self, QString requested);
    QCoro::Task<> askHasPin();
    QCoro::Task<> toggleLock();

    QPointer<SettingsProvider> m_settings;
    ClubSettingsModel m_profile;
    quint64 m_generation = 0;
    bool m_widthApplied = false;
    bool m_mobile = false;
    bool m_updating = false;
    quint64 m_pinAsk = 0;
    QLabel *m_title;
    QWidget *m_page;
    QList<SettingsField *> m_fields;
    QWidget *m_logoBox;
    QLabel *m_logoCaption;
    QLabel *m_logoImage;
    QImage m_shownLogo;
    QString m_logoRequested;
    quint64 m_logoUploadsSeen = 0;
    quint64 m_logoFetches = 0;
    bool m_logoDue = false; // the stored logo waits for the form to be shown
    LogoUploadField *m_logo;
    FilledButton *m_update;
    SecurityItem *m_passwordItem;
    SecurityItem *m_pinItem;
    QWidget *m_lockRow;
    QLabel *m_lockCaption;
    PinLockSwitch *m_lockSwitch;
};

class ClubSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit ClubSettingsView(QWidget *parent = nullptr);
    SettingsContent *content() const { return m_content; }
    bool showsSpinner() const;

private:
    void rebuild();
    QPointer<SettingsProvider> m_settings;
    QPointer<SettingsContent> m_content;
    Spinner *m_spinner;
};

class ClubSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ClubSettingsTab(QWidget *parent = nullptr);
    ClubSettingsView *view() const { return m_view; }

private:
    ClubSettingsView *m_view;
};

} // namespace dk::club_settings
