#include "core/theme/app_fonts.h"

#include "core/utils/log.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

namespace dk {

namespace {

// The files of the interface (Inter and the icons) come first: the receipt typefaces are
// registered only when one of them is asked for.
bool isInterfaceFont(const QString &file)
{
    return file.startsWith(QStringLiteral("Inter-")) || file.startsWith(QStringLiteral("MaterialIcons"));
}

int registerFonts(bool interfaceOnly)
{
    static QSet<QString> done;
    static int loaded = 0;
    // The system's fonts are read first: a family the system has too (Inter, Material Icons)
    // is then taken from the files bundled here, the last registered, not from the system's
    // copy (which may be a slower form to open, such as WOFF2).
    if (done.isEmpty()) QFontDatabase::families();
    const QDir dir(QStringLiteral(":/fonts"));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                            QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (done.contains(file) || (interfaceOnly && !isInterfaceFont(file)))
            continue;
        done.insert(file);
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++loaded;
        else
            logLine(QStringLiteral("[THEME] Font not loaded: ") + file);
    }
    return loaded;
}

} // namespace

int loadAppFonts()
{
    loadInterfaceFonts();
    static const int loaded = registerFonts(false);
    return loaded;
}

int loadInterfaceFonts()
{
    // Once, on whichever thread asks first; another asking meanwhile waits for it.
    static const int loaded = registerFonts(true);
    return loaded;
}

QFont appFont(const QString &family, qreal pixelSize, int weight, qreal letterSpacing)
{
    if (family == kInterFamily || family == kMaterialIconsFamily)
        loadInterfaceFonts();
    else
        loadAppFonts();
    QFont f(family);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (qFuzzyCompare(pixelSize, qreal(qRound(pixelSize))))
        f.setPixelSize(qRound(pixelSize));
    else
        f.setPointSizeF(pixelSize * 0.75); // 96 logical dpi: 1 px = 0.75 pt
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

} // namespace dk
