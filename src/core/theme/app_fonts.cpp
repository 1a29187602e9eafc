#include "core/theme/app_fonts.h"

#include "core/utils/log.h"

#include <QDir>
#include <QFontDatabase>

namespace dk {

int loadAppFonts()
{
    static int loaded = -1;
    if (loaded >= 0)
        return loaded;
    loaded = 0;
    const QDir dir(QStringLiteral(":/fonts"));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                            QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++loaded;
        else
            logLine(QStringLiteral("[THEME] Font not loaded: ") + file);
    }
    return loaded;
}

QFont appFont(const QString &family, qreal pixelSize, int weight, qreal letterSpacing)
{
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
