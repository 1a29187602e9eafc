/*
 * Builds the club-settings form and keeps it in step with the shared SettingsProvider.
 * ClubSettingsTab asks the provider, one event-loop turn after it is built, to fetch user data and
 * the PIN-lock setting. ClubSettingsView listens to the provider's changed signal, and its rebuild
 * shows a spinner page while a first profile loads, or else creates one SettingsContent and hands
 * it the profile and its generation. SettingsContent refills its five fields only for a new
 * generation and fetches the stored logo, waiting until it is shown. Its update, hasPin and
 * PIN-lock coroutines hold QPointers so that a form deleted during an await is not touched
 * afterwards.
 */
#include "screens/dashboard/tabs/club_settings_tab/club_settings_tab.h"

#include "core/theme/tones.h"
#include "screens/dashboard/tabs/club_settings_tab/logo_upload_field.h"
#include "screens/dashboard/tabs/club_settings_tab/settings_controls.h"
#include "screens/dashboard/tabs/club_settings_tab/update_password_dialog.h"
#include "screens/dashboard/tabs/club_settings_tab/update_pin_dialog.h"
#include "shared/widgets/boxes.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "provider/settings_provider.h"
#include "services/club_logo.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/scroll_look.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/fills.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace dk::club_settings {

namespace {

constexpr int kLogoSide = 96;

// Autofill is needed for the palette's Window colour to be painted. The colour is picked by member
// pointer and read from the widget's current theme each time watchTheme runs the lambda.
void fillWith(QWidget *w, QColor AppColorScheme::*colour)
{
    w->setAutoFillBackground(true);
    watchTheme(w, [w, colour] {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, themeOf(w).colors.*colour);
        w->setPalette(pal);
    });
}

// The image with corners of radius 8, scaled into a square of kLogoSide.
QPixmap roundedLogo(const QImage &image, qreal dpr)
{
    // KeepAspectRatio fits the longer side to kLogoSide: a 400×200 image becomes 96×48.
    const QSize size = image.size().scaled(kLogoSide, kLogoSide, Qt::KeepAspectRatio);
    // The pixmap is sized in device pixels and tagged with dpr so it lays out at logical size:
    // 96×48 at dpr 2 is 192×96 real pixels.
    QPixmap out(size * dpr);
    out.setDevicePixelRatio(dpr);
    // The transparent fill keeps the corners cut off by the clip see-through.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), QSizeF(size)), 8, 8);
    p.setClipPath(clip);
    p.drawImage(QRectF(QPointF(), QSizeF(size)), image);
    return out;
}

} // namespace

SettingsContent::SettingsContent(SettingsProvider *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("clubSettingsContent"));
    auto *outer = bareColumn(this, 0);

    // The header bar.
    auto *header = new QWidget;
    fillWith(header, &AppColorScheme::card);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(24, 18, 24, 18);
    m_title = makeThemedLabel(QStringLiteral("Club Settings"), interFont(20, 700), &AppColorScheme::textPrimary);
    hl->addWidget(m_title);
    outer->addWidget(header);
    outer->addWidget(themedRule());

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    followThemeScrollBar(scroll);
    m_page = new QWidget;
    fillWith(m_page, &AppColorScheme::background);
    // These margins are replaced on first show by applyWidth (16 on mobile, 24 otherwise).
    auto *page = paddedColumn(m_page, {24, 24, 24, 24}, 16);

    // Club Identity & Authentication.
    auto *identity = new QWidget;
    auto *il = bareColumn(identity, 14);
    il->addWidget(new SectionHeader(QStringLiteral("GENERAL INFORMATION")));
    // The order of these rows fixes the m_fields indices 0–4, which setSettings and updateSettings
    // read as name, username, phone, email, address.
    const struct { const char *label; const char *icon; int lines; } rows[] = {
        {"CLUB NAME", "table_restaurant", 1}, {"USERNAME", "person", 1}, {"PHONE", "phone", 1},
        {"EMAIL", "email", 1},                {"ADDRESS", "location_on", 3},
    };
    for (const auto &r : rows) {
        auto *f = new SettingsField(QString::fromLatin1(r.label), QString::fromLatin1(r.icon), r.lines);
        m_fields << f;
        il->addWidget(f);
    }
    m_logoBox = new QWidget;
    auto *lb = bareColumn(m_logoBox, 8);
    m_logoCaption = makeThemedLabel(QStringLiteral("Current Logo"), interFont(13, 600), &AppColorScheme::textPrimary);
    lb->addWidget(m_logoCaption);
    m_logoImage = new QLabel;
    m_logoImage->setObjectName(QStringLiteral("currentLogo"));
    m_logoImage->setMinimumSize(40, 40);
    lb->addWidget(m_logoImage, 0, Qt::AlignLeft);
    // Stays hidden until showStoredLogo gets a non-empty stored path.
    m_logoBox->hide();
    il->addWidget(m_logoBox);
    m_logo = new LogoUploadField;
    il->addWidget(m_logo);
    il->addSpacing(6);
    m_update =
        new FilledButton(ButtonLook::primary(48), QStringLiteral("UPDATE SETTINGS"), [this] { updateSettings(); });
    il->addWidget(m_update);
    page->addWidget(new SettingsSection(QStringLiteral("tune"), QStringLiteral("Club Identity & Authentication"), identity));

    // Security.
    auto *security = new QWidget;
    auto *sl = bareColumn(security, 12);
    m_passwordItem = new SecurityItem(QStringLiteral("Password"), QStringLiteral("Update your account password"),
                                      QStringLiteral("Update Password"), false,
                                      [this] { UpdatePasswordDialog::show(this); });
    sl->addWidget(m_passwordItem);
    sl->addWidget(themedRule());
    m_pinItem = new SecurityItem(QStringLiteral("PIN"), QStringLiteral("Update security PIN"),
                                 QStringLiteral("Update PIN"), false, [this] { UpdatePinDialog::show(this); });
    sl->addWidget(m_pinItem);
    m_lockRow = new QWidget;
    auto *lockCol = bareColumn(m_lockRow, 12);
    lockCol->addWidget(themedRule());
    auto *lockLine = new QHBoxLayout;
    auto *lockTexts = new QVBoxLayout;
    lockTexts->setSpacing(3);
    lockTexts->addWidget(makeThemedLabel(QStringLiteral("Dashboard PIN Lock"), interFont(14, 600), &AppColorScheme::textPrimary));
    m_lockCaption = makeThemedLabel(QString(), interFont(12), &AppColorScheme::textSecondary);
    m_lockCaption->setObjectName(QStringLiteral("pinLockCaption"));
    lockTexts->addWidget(m_lockCaption);
    lockLine->addLayout(lockTexts, 1);
    m_lockSwitch = new PinLockSwitch;
    // The click only asks the provider to flip the setting; the switch's shown state is set from
    // the provider in followHolder.
    connect(m_lockSwitch, &QAbstractButton::clicked, this, [this] { toggleLock(); });
    lockLine->addWidget(m_lockSwitch, 0, Qt::AlignVCenter);
    lockCol->addLayout(lockLine);
    // Shown only once askHasPin reports that a PIN is stored.
    m_lockRow->hide();
    sl->addWidget(m_lockRow);
    page->addWidget(new SettingsSection(QStringLiteral("lock"), QStringLiteral("Security"), security));
    page->addStretch();

    scroll->setWidget(m_page);
    outer->addWidget(scroll, 1);
}

SettingsField *SettingsContent::field(const QString &label) const
{
    // Returns the first field whose label matches exactly, such as "CLUB NAME", or nullptr.
    for (SettingsField *f : m_fields)
        if (f->label() == label) return f;
    return nullptr;
}

void SettingsContent::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    applyWidth();
    // Starts the logo fetch that showStoredLogo postponed while the form was hidden.
    if (m_logoDue) {
        m_logoDue = false;
        loadStoredLogo(QPointer<SettingsContent>(this), m_logoRequested);
    }
}

void SettingsContent::applyWidth()
{
    // A layout switch builds a new tab, so the width rule is read once, when first shown.
    if (m_widthApplied) return;
    m_widthApplied = true;
    m_mobile = !Responsive::isDesktop(this);
    const int margin = m_mobile ? 16 : 24;
    m_page->layout()->setContentsMargins(margin, margin, margin, margin);
    m_title->setFont(interFont(m_mobile ? 18 : 20, 700));
    m_passwordItem->setMobile(m_mobile);
    m_pinItem->setMobile(m_mobile);
}

void SettingsContent::setSettings(const std::optional<ClubSettingsModel> &settings, quint64 generation)
{
    // A missing profile, or the generation already applied, changes nothing, so text typed into
    // the fields survives repeated notifications for the same reply.
    if (!settings || generation == m_generation) return;
    m_generation = generation;
    m_profile = *settings;
    const QString texts[] = {m_profile.clubName, m_profile.username, m_profile.phone, m_profile.email,
                             m_profile.address};
    // texts has five entries, matching the five rows built in the constructor.
    for (int i = 0; i < m_fields.size(); ++i) m_fields[i]->setText(texts[i]);
    // With the provider gone the upload count is taken as 0.
    showStoredLogo(m_profile.logo, m_settings ? m_settings->logoUploads() : 0);
}

void SettingsContent::showStoredLogo(const std::optional<QString> &logo, quint64 uploads)
{
    // An empty path counts as no logo.
    const bool has = logo && !logo->isEmpty();
    // The same stored path as the one shown, and no logo sent since it was asked for: every
    // reload is a new profile, not a new image.
    if (has && *logo == m_logoRequested && uploads == m_logoUploadsSeen && (!m_shownLogo.isNull() || m_logoDue))
        return;
    m_logoUploadsSeen = uploads;
    m_logoBox->setVisible(has);
    // Clearing the requested path makes a later reappearance of the same path fetch again, and any
    // deferred fetch is dropped.
    if (!has) {
        m_logoRequested.clear();
        m_logoDue = false;
        return;
    }
    // While it loads, or when it cannot be, the broken-image sign stands in its place.
    const auto showBroken = [this] {
        m_shownLogo = QImage();
        const qreal dpr = devicePixelRatioF();
        QPixmap sign(QSize(40, 40) * dpr);
        sign.setDevicePixelRatio(dpr);
        sign.fill(Qt::transparent);
        QPainter p(&sign);
        AppIcon::paint(p, QRectF(0, 0, 40, 40), QStringLiteral("broken_image"), themeOf(this).colors.hint, 40);
        p.end();
        m_logoImage->setPixmap(sign);
    };
    // The sign stays if the fetch fails, leaving m_shownLogo null; a successful fetch replaces it.
    showBroken();
    m_logoRequested = *logo;
    // Every tab is built with the dashboard: a form not on screen fetches nothing until shown.
    m_logoDue = !isVisible();
    if (m_logoDue) return;
    const QString requested = *logo;
    loadStoredLogo(QPointer<SettingsContent>(this), requested);
}

// Static and given a QPointer because the coroutine can outlive the widget, which is checked after
// the await.
QCoro::Task<> SettingsContent::loadStoredLogo(QPointer<SettingsContent> self, QString requested)
{
    // Only the latest fetch shows its picture: one asked for before an upload may answer late.
    const quint64 fetch = ++self->m_logoFetches;
    const std::optional<QImage> image = co_await ClubLogo::fetchStored(requested);
    // Bails out if the form was deleted, a newer fetch started, the stored path changed, or the
    // fetch returned no image.
    if (!self || self->m_logoFetches != fetch || self->m_logoRequested != requested || !image) co_return;
    self->m_shownLogo = *image;
    self->m_logoImage->setPixmap(roundedLogo(*image, self->devicePixelRatioF()));
}

QCoro::Task<> SettingsContent::updateSettings()
{
    // m_updating makes a second press a no-op until this run ends.
    if (m_updating || !m_settings) co_return;
    m_updating = true;
    QPointer<SettingsContent> self(this);
    QPointer<SettingsProvider> settings(m_settings);
    // The message is for the window, also when this form is replaced meanwhile.
    QPointer<QWidget> window(this->window());
    // Field indices follow the row order: name, username, phone, email, address; the logo is added
    // below only when a file was picked.
    ClubUpdate update{m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text(),
                      m_fields[4]->text(), std::nullopt};
    if (m_logo->pickedFile()) {
        const PickedFile picked = *m_logo->pickedFile();
        // Checked again (the file may have changed since it was picked), and the bytes
        // checked are the bytes sent.
        LogoCheck check = co_await ClubLogo::checkFile(picked.path);
        // The form was deleted during the check, so nothing of it may be touched.
        if (!self) co_return;
        if (check.refusal) {
            // A refused file ends the run here and resets m_updating so the button works again.
            MessageBarHost::showError(this, *check.refusal);
            m_updating = false;
            co_return;
        }
        update.logo = LogoUpload{std::move(check.bytes), picked.fileName};
    }
    if (!settings) co_return;
    const bool ok = co_await settings->updateClub(std::move(update));
    // The form may have been replaced during the await; only a live one is reset.
    if (self) self->m_updating = false;
    // Messages go to the window captured before the await, so they still appear if the form was
    // rebuilt.
    if (!window) co_return;
    if (ok) {
        MessageBarOptions green;
        green.background = QColor::fromRgba(tone::greenNight);
        green.durationMs = 4000;
        MessageBarHost::show(window, QStringLiteral("Updated successfully"), green);
    } else {
        // The provider's own message is preferred; the generic text is used when it has none or is
        // gone.
        const std::optional<QString> message = settings ? settings->message() : std::nullopt;
        MessageBarHost::show(window, message.value_or(QStringLiteral("Update failed")));
    }
}

void SettingsContent::followHolder()
{
    if (!m_settings) return;
    // The switch and its caption both reflect the provider's current flag.
    m_lockSwitch->setOn(m_settings->pinLockEnabled());
    m_lockCaption->setText(m_settings->pinLockEnabled() ? QStringLiteral("PIN required to open Dashboard")
                                                        : QStringLiteral("Dashboard opens without PIN"));
    askHasPin();
}

QCoro::Task<> SettingsContent::askHasPin()
{
    if (!m_settings) co_return;
    QPointer<SettingsContent> self(this);
    // Each call takes a new number; only the answer matching the latest number changes the row.
    const quint64 ask = ++m_pinAsk;
    const bool has = co_await m_settings->hasPin();
    // Only the latest question decides; until it answers the row stays as it was.
    if (!self || ask != self->m_pinAsk) co_return;
    self->m_lockRow->setVisible(has);
}

QCoro::Task<> SettingsContent::toggleLock()
{
    if (!m_settings) co_return;
    QPointer<QWidget> window(this->window());
    // Stores the opposite of the provider's current value; only a failure is reported, on the
    // window.
    const bool stored = co_await m_settings->setPinLockEnabled(!m_settings->pinLockEnabled());
    if (!stored && window)
        MessageBarHost::showError(window, QStringLiteral("The PIN lock setting could not be saved on this computer"));
}

ClubSettingsView::ClubSettingsView(QWidget *parent) : QWidget(parent), m_settings(settingsHolder())
{
    // Index 0 is the spinner page; the content widget is added after it.
    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *spinnerPage = new QWidget;
    auto *sp = new QVBoxLayout(spinnerPage);
    m_spinner = new Spinner(36, 3, tone::color(tone::green));
    sp->addWidget(m_spinner, 0, Qt::AlignCenter);
    stack->addWidget(spinnerPage);
    // rebuild runs on every provider change, and once now for the state at construction.
    if (m_settings) connect(m_settings, &SettingsProvider::changed, this, &ClubSettingsView::rebuild);
    rebuild();
}

// The spinner page is current exactly when no content widget exists.
bool ClubSettingsView::showsSpinner() const { return !m_content; }

void ClubSettingsView::rebuild()
{
    auto *stack = static_cast<QStackedLayout *>(layout());
    // Example: loading with no profile yet gives the spinner; loading while an earlier profile
    // exists keeps the form on screen.
    const bool loadingWithout = m_settings && m_settings->isLoading() && !m_settings->clubSettings();
    if (loadingWithout) {
        // The form ends, with its typed texts and its picked file.
        if (m_content) m_content->deleteLater();
        m_content = nullptr;
        stack->setCurrentIndex(0);
        return;
    }
    // Created once and reused across notifications, so typed text and a picked file persist until
    // a spinner phase.
    if (!m_content) {
        m_content = new SettingsContent(m_settings);
        stack->addWidget(m_content);
    }
    stack->setCurrentWidget(m_content);
    if (m_settings) m_content->setSettings(m_settings->clubSettings(), m_settings->profileGeneration());
    m_content->followHolder();
}

ClubSettingsTab::ClubSettingsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("clubSettingsTab"));
    auto *l = bareColumn(this);
    m_view = new ClubSettingsView;
    l->addWidget(m_view);
    // After the first frame: the user data, then the PIN-lock switch, neither awaited.
    QPointer<ClubSettingsTab> self(this);
    // A zero-delay single shot runs after control returns to the event loop; the QPointer guards
    // against the tab being deleted before then.
    QTimer::singleShot(0, this, [self] {
        SettingsProvider *settings = settingsHolder();
        // The holder is looked up again at that moment and may be gone.
        if (!self || !settings) return;
        settings->fetchUserData();
        settings->loadPinLockSetting();
    });
}

} // namespace dk::club_settings
