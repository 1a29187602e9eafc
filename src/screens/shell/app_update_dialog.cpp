#include "screens/shell/app_update_dialog.h"

#include "core/platform/url_opener.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/log.h"
#include "screens/auth/sign_in_parts.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/text_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace dk {

namespace {

const QColor kGreen = QColor::fromRgba(tone::green);
const QColor kRed = QColor::fromRgba(tone::red);
const QColor kDark = QColor::fromRgba(tone::ink);
const QColor kGrey = QColor::fromRgba(tone::muted);
const QColor kMini = QColor::fromRgba(tone::faint);
const QColor kLightBorder = QColor::fromRgba(tone::line);

QLabel *miniLabel(const QString &text) { return makeLabel(text, {interFont(10, 700, 1.0), kMini}); }

// The green raised "Download Update" button with its download icon.
class DownloadButton : public QAbstractButton
{
public:
    explicit DownloadButton(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Download Update"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        const QFontMetrics fm(interFont(13, 700));
        setFixedSize(fm.horizontalAdvance(text()) + 18 + 8 + 36, 42);
    }

protected:
    void enterEvent(QEnterEvent *) override { m_hover = true; update(); }
    void leaveEvent(QEvent *) override { m_hover = false; update(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 0, -1, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(kGreen, 0.25));
        p.drawRoundedRect(r.translated(0, 2), 10, 10);
        p.setBrush(isDown() ? kGreen.darker(112) : (m_hover ? kGreen.darker(105) : kGreen));
        p.drawRoundedRect(r, 10, 10);
        AppIcon::paint(p, QRectF(r.left() + 17, r.center().y() - 9, 18, 18), QStringLiteral("download"), Qt::white, 18);
        p.setPen(Qt::white);
        p.setFont(interFont(13, 700));
        p.drawText(r.adjusted(43, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    bool m_hover = false;
};

QString escapedNotes(const QString &notes)
{
    return notes.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

AppUpdateDialog::AppUpdateDialog(AppUpdateInfo info, QWidget *parent)
    : DialogFrame(DialogFrameLook::white(kMaxWidth), parent), m_info(std::move(info))
{
    setObjectName(QStringLiteral("appUpdateDialog"));
    const bool forced = m_info.forceUpdate;
    const QString latest = m_info.latestVersion.value_or(QString());

    QVBoxLayout *col = body();

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *badge = new RoundedBox(withOpacity(kGreen, 0.12), Qt::transparent, 12);
    badge->setFixedSize(44, 44);
    auto *bl = bareColumn(badge);
    bl->addWidget(new IconView(QStringLiteral("system_update"), 24, kGreen), 0, Qt::AlignCenter);
    header->addWidget(badge, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(forced ? QStringLiteral("Required Update") : QStringLiteral("Update Available"),
                                {interFont(17, 800), kDark}));
    titles->addWidget(makeLabel(QStringLiteral("Dorvel Kaspin ") + latest, {interFont(12, 500), kGrey}));
    header->addLayout(titles, 1);
    col->addLayout(header);
    col->addSpacing(18);

    // Versions and notes.
    auto *box = new RoundedBox(QColor::fromRgba(tone::page), kLightBorder, 12);
    auto *vb = new QVBoxLayout(box);
    vb->setContentsMargins(14, 14, 14, 14);
    vb->setSpacing(0);
    auto *versions = new QHBoxLayout;
    versions->setSpacing(16);
    auto *installed = new QVBoxLayout;
    installed->setSpacing(4);
    installed->addWidget(miniLabel(QStringLiteral("INSTALLED")));
    installed->addWidget(makeLabel(AppUpdateService::kInstalledVersion, {interFont(13, 700), kDark}));
    versions->addLayout(installed);
    versions->addWidget(new IconView(QStringLiteral("arrow_forward"), 18, kMini), 0, Qt::AlignVCenter);
    auto *fresh = new QVBoxLayout;
    fresh->setSpacing(4);
    fresh->addWidget(miniLabel(QStringLiteral("NEW")));
    fresh->addWidget(makeLabel(latest.isEmpty() ? QStringLiteral("—") : latest, {interFont(13, 800), kGreen}));
    versions->addLayout(fresh);
    versions->addStretch();
    vb->addLayout(versions);
    const QString notes = m_info.releaseNotes.value_or(QString()).trimmed();
    m_hasNotes = !notes.isEmpty();
    if (m_hasNotes) {
        vb->addSpacing(12);
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, kLightBorder);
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
        auto *warn = new RoundedBox(QColor::fromRgba(tone::redPale), withOpacity(kRed, 0.3), 10);
        auto *wl = new QHBoxLayout(warn);
        wl->setContentsMargins(12, 10, 12, 10);
        wl->setSpacing(8);
        wl->addWidget(new IconView(QStringLiteral("warning_amber"), 18, kRed), 0, Qt::AlignTop);
        auto *wt = makeLabel(QStringLiteral("This update is required to continue using the app."), {interFont(12, 500), kRed});
        wt->setWordWrap(true);
        wl->addWidget(wt, 1);
        col->addWidget(warn);
    }

    // Why "Download Update" did not open the link (hidden until it happens).
    m_notice = makeLabel(kInsecureLinkNotice, {interFont(12, 500), kRed});
    m_notice->setObjectName(QStringLiteral("downloadNotice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    col->addSpacing(12);
    col->addWidget(m_notice);

    col->addSpacing(10);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch();
    if (!forced) {
        auto *later = new TextButton(QStringLiteral("Later"), kGrey, interFont(13, 600));
        connect(later, &QAbstractButton::clicked, this, [this] { ModalHost::close(this); });
        m_later = later;
        actions->addWidget(later);
    }
    auto *download = new DownloadButton;
    connect(download, &QAbstractButton::clicked, this, [this] { openDownload(); });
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
    if (link.isEmpty()) return;
    if (!isOpenableLink(link)) {
        // Only https addresses leave the application; say so rather than do nothing.
        const QUrl url(link);
        logLine(QStringLiteral("[UPDATE] Download link not opened (not https): ")
                + url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
        m_notice->show();
        return;
    }
    if (!UrlOpener::instance().open(QUrl(link, QUrl::StrictMode))) return;
    if (!m_info.forceUpdate && ModalRoute::of(this)) ModalHost::close(this);
}

ModalRoute *AppUpdateDialog::show(QWidget *context, const AppUpdateInfo &info, std::function<void()> onClosed)
{
    if (!info.hasUpdate || !context) {
        if (onClosed) onClosed();
        return nullptr;
    }
    ModalOptions options = ModalOptions::withBarrierOpacity(kBarrierOpacity);
    options.barrierDismissible = !info.forceUpdate;
    options.escapeDismissible = !info.forceUpdate;
    return ModalHost::show(context, new AppUpdateDialog(info), [onClosed](const QVariant &) {
        if (onClosed) onClosed();
    }, options);
}


} // namespace dk
