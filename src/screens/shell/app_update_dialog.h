#pragma once
// The dialog that announces a newer version: both versions, the release notes and the
// download link. A forced update cannot be dismissed (no "Later", no barrier tap, no Esc).
// Only https links are opened, through the URL opener.
#include "services/version_check.h"
#include "shared/widgets/dialog_frame.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace dk {

class ModalRoute;

class AppUpdateDialog : public DialogFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr qreal kBarrierOpacity = 0.55;
    static inline const QString kInsecureLinkNotice =
        QStringLiteral("The download link is not a secure (https) address, so it was not opened.");

    explicit AppUpdateDialog(AppUpdateInfo info, QWidget *parent = nullptr);

    // Opens the dialog over the window of `context`; nothing (and null) when the info has no
    // update. onClosed runs when the dialog closes.
    static ModalRoute *show(QWidget *context, const AppUpdateInfo &info, std::function<void()> onClosed = {});

    // Whether a download link may be opened: a well-formed https address with a host.
    static bool isOpenableLink(const QString &link);

    const AppUpdateInfo &info() const { return m_info; }
    QAbstractButton *laterButton() const { return m_later; }       // null when forced
    QAbstractButton *downloadButton() const { return m_download; }
    bool showsReleaseNotes() const { return m_hasNotes; }
    // The one-line notice shown when "Download Update" refuses a link.
    QLabel *downloadNotice() const { return m_notice; }

    // "Download Update": opens the link (when it may be opened), then closes the dialog
    // unless the update is forced.
    void openDownload();


private:
    AppUpdateInfo m_info;
    QAbstractButton *m_later = nullptr;
    QAbstractButton *m_download = nullptr;
    QLabel *m_notice = nullptr;
    bool m_hasNotes = false;
};

} // namespace dk
