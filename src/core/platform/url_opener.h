#pragma once
// Opens a link with the system's default handler (the browser). UrlOpener::instance() is the
// system's; tests install their own opener to see what would have been opened.
#include <QUrl>

namespace dk {

class UrlOpener
{
public:
    virtual ~UrlOpener();
    // False when the system could not open it.
    virtual bool open(const QUrl &url);

    static UrlOpener &instance();
    // Installs `opener` (not owned; null puts the system's back).
    static void setInstance(UrlOpener *opener);
};

} // namespace dk
