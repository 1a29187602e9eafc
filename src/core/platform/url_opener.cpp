/*
 * Hands links to QDesktopServices unless a test has installed another opener, which instance()
 * then returns instead.
 */
#include "core/platform/url_opener.h"

#include <QDesktopServices>

namespace dk {

namespace {
UrlOpener *&installed()
{
    static UrlOpener *opener = nullptr;
    return opener;
}
} // namespace

UrlOpener::~UrlOpener()
{
    // A destroyed opener stops being the installed one, so instance() falls back to the system's.
    if (installed() == this) installed() = nullptr;
}

bool UrlOpener::open(const QUrl &url) { return QDesktopServices::openUrl(url); }

UrlOpener &UrlOpener::instance()
{
    static UrlOpener system;
    return installed() ? *installed() : system;
}

void UrlOpener::setInstance(UrlOpener *opener) { installed() = opener; }

} // namespace dk
