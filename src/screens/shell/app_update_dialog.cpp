/*
 * Builds a modal update notice from an AppUpdateInfo. It has a header with the latest version, a
 * box comparing the installed and new versions with optional release notes, and a Download Update
 * button. A forced update adds a warning and drops the Later button. show opens the dialog through
 * ModalHost only when an update exists, and turns off dismissal by barrier or Escape for a forced
 * one. openDownload opens the link only when it is https, shows m_notice otherwise, and closes the
 * dialog after opening unless the update is forced.
 */
#include "screens/shell/app_update_dialog.h"

#include "core/platform/url_opener.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/log.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/text_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace dk {

namespace {


QLabel *miniLabel(const QString &text) { return makeLabel(text, {interFont(10, 700, 1.0), tone::color(tone::faint)}); }

QString escapedNotes(const QString &notes)
{
    // Escaping comes first so the inserted <br> tags survive: "a<b\nc" becomes "a&lt;b<br>c".
    return notes.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

AppUpdateDialog::AppUpdateDialog(AppUpdateInfo info, QWidget *parent)
    : DialogFrame(DialogFrameLook::white(kMaxWidth), parent), m_info(std::move(info))
{
    setObjectName(QStringLiteral("appUpdateDialog"));
    // forced decides the title, the warning box, whether Later exists and whether opening the
    // download closes the dialog.
    const bool forced = m_info.forceUpdate;
    // An absent version becomes empty: the header then ends after the name, and the NEW column
    // shows a dash.
    const QString latest = m_info.latestVersion.value_or(QString());

    QVBoxLayout *col = body();

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *badge = new RoundedCard(withOpacity(tone::color(tone::green), 0.12), Qt::transparent, 12);
    badge->setFixedSize(44, 44);
    auto *bl = bareColumn(badge);
    bl->addWidget(new IconView(QStringLiteral("system_update"), 24, tone::color(tone::green)), 0, Qt::AlignCenter);
    header->addWidget(badge, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(forced ? QStringLiteral("Required Update") : QStringLiteral("Update Available"),
                                {interFont(17, 800), tone::color(tone::ink)}));
    titles->addWidget(makeLabel(QStringLiteral("Dorvel Kaspin ") + latest, {interFont(12, 500), tone::color(tone::muted)}));
    header->addLayout(titles, 1);
    col->addLayout(header);
    col->addSpacing(18);

    // Versions and notes.
    auto *box = new RoundedCard(QColor::fromRgba(tone::page), tone::color(tone::line), 12);
    auto *vb = new QVBoxLayout(box);
    vb->setContentsMargins(14, 14, 14, 14);
    vb->setSpacing(0);
    auto *versions = new QHBoxLayout;
    versions->setSpacing(16);
    auto *installed = new QVBoxLayout;
    installed->setSpacing(4);
    installed->addWidget(miniLabel(QStringLiteral("INSTALLED")));
    installed->addWidget(makeLabel(AppUpdateService::kInstalledVersion, {interFont(13, 700), tone::color(tone::ink)}));
    versions->addLayout(installed);
    versions->addWidget(new IconView(QStringLiteral("arrow_forward"), 18, tone::color(tone::faint)), 0, Qt::AlignVCenter);
    auto *fresh = new QVBoxLayout;
    fresh->setSpacing(4);
    fresh->addWidget(miniLabel(QStringLiteral("NEW")));
    fresh->addWidget(makeLabel(latest.isEmpty() ? QStringLiteral("—") : latest, {interFont(13, 800), tone::color(tone::green)}));
    versions->addLayout(fresh);
    versions->addStretch();
    vb->addLayout(versions);
    const QString notes = m_info.releaseNotes.value_or(QString()).trimmed();
    // Notes that are absent or only whitespace leave out the divider and the WHAT'S NEW section.
    m_hasNotes = !notes.isEmpty();
    if (m_hasNotes) {
        vb->addSpacing(12);
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        // The divider is a 1-pixel widget filled from its palette's Window colour.
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, tone::color(tone::line));
        divider->setPalette(pal);
        vb->addWidget(divider);
        vb->addSpacing(12);
        vb->addWidget(miniLabel(QStringLiteral("WHAT'S NEW")));
        vb->addSpacing(6);
        // Outside text, escaped: rich text only for the line height.
        auto *text = new QLabel(QStringLiteral("<div style=\"line-height:150%\">%1</div>").arg(escapedNotes(notes)));
        text->setObjectName(QStringLiteral("releaseNotes"));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setFont(interFont(13));
        QPalette tp = text->palette();
        tp.setColor(QPalette::WindowText, QColor::fromRgba(tone::inkSoft));
        text->setPalette(tp);
        vb->addWidget(text);
    }
    col->addWidget(box);

    if (forced) {
        col->addSpacing(12);
        auto *warn = new RoundedCard(QColor::fromRgba(tone::redPale), withOpacity(tone::color(tone::red), 0.3), 10);
        auto *wl = new QHBoxLayout(warn);
        wl->setContentsMargins(12, 10, 12, 10);
        wl->setSpacing(8);
        wl->addWidget(new IconView(QStringLiteral("warning_amber"), 18, tone::color(tone::red)), 0, Qt::AlignTop);
        auto *wt = makeLabel(QStringLiteral("This update is required to continue using the app."), {interFont(12, 500), tone::color(tone::red)});
        wt->setWordWrap(true);
        wl->addWidget(wt, 1);
        col->addWidget(warn);
    }

    // Why "Download Update" did not open the link (hidden until it happens).
    m_notice = makeLabel(kInsecureLinkNotice, {interFont(12, 500), tone::color(tone::red)});
    m_notice->setObjectName(QStringLiteral("downloadNotice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    col->addSpacing(12);
    col->addWidget(m_notice);

    col->addSpacing(10);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch();
    // A forced update has no dismiss button here, and show also turns off barrier and Escape
    // dismissal for it.
    if (!forced) {
        auto *later = new TextButton(QStringLiteral("Later"),
                                     TextButtonLook::tinted(tone::color(tone::muted), interFont(13, 600)));
        connect(later, &QAbstractButton::clicked, this, [this] { ModalHost::close(this); });
        m_later = later;
        actions->addWidget(later);
    }
    auto *download = new FilledButton(ButtonLook::raised(QStringLiteral("download")), QStringLiteral("Download Update"),
                                      [this] { openDownload(); });
    m_download = download;
    actions->addWidget(download);
    col->addLayout(actions);
}

bool AppUpdateDialog::isOpenableLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

void AppUpdateDialog::openDownload()
{
    const QString link = m_info.downloadUrl.value_or(QString());
    // With no link, the click does nothing and the dialog stays open.
    if (link.isEmpty()) return;
    if (!isOpenableLink(link)) {
        // Only https addresses leave the application; say so rather than do nothing.
        const QUrl url(link);
        logLine(QStringLiteral("[UPDATE] Download link not opened (not https): ")
                + url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
        m_notice->show();
        return;
    }
    // When the opener reports failure, the dialog stays open.
    if (!UrlOpener::instance().open(QUrl(link, QUrl::StrictMode))) return;
    // Closing needs a modal route; a dialog not shown through ModalHost stays as it is.
    if (!m_info.forceUpdate && ModalRoute::of(this)) ModalHost::close(this);
}

ModalRoute *AppUpdateDialog::show(QWidget *context, const AppUpdateInfo &info, std::function<void()> onClosed)
{
    // onClosed still runs when nothing is shown, so the caller's follow-up happens either way.
    if (!info.hasUpdate || !context) {
        if (onClosed) onClosed();
        return nullptr;
    }
    ModalOptions options = ModalOptions::withBarrierOpacity(kBarrierOpacity);
    options.barrierDismissible = !info.forceUpdate;
    options.escapeDismissible = !info.forceUpdate;
    // The dialog's result value is ignored; onClosed runs once the host reports the dialog closed.
    return ModalHost::show(context, new AppUpdateDialog(info), [onClosed](const QVariant &) {
        if (onClosed) onClosed();
    }, options);
}


} // namespace dk
