#pragma once
// The bundled typefaces: Inter for all interface text, Source Code Pro and Roboto Mono for
// the receipt views, Material Icons for icons (see shared/widgets/app_icon.h).
#include <QFont>
#include <QString>

namespace dk {

inline const QString kInterFamily = QStringLiteral("Inter");
inline const QString kSourceCodeProFamily = QStringLiteral("Source Code Pro");
inline const QString kRobotoMonoFamily = QStringLiteral("Roboto Mono");
inline const QString kMaterialIconsFamily = QStringLiteral("Material Icons");

// Registers every font file under ":/fonts/" with QFontDatabase (later calls do nothing).
// Returns the number of font files registered in total.
int loadAppFonts();
// Registers only the interface fonts (Inter and Material Icons), for a quick start; the
// others follow on first use through appFont. Returns the number registered so far. Any
// thread may call it (the start does, on a thread of its own); a second caller waits for the
// first.
int loadInterfaceFonts();

// A font of `family` at `pixelSize` logical pixels with a CSS weight (100..900) and an
// absolute letter spacing in pixels. Loads the bundled fonts first when needed.
QFont appFont(const QString &family, qreal pixelSize, int weight = 400, qreal letterSpacing = 0);
inline QFont interFont(qreal pixelSize, int weight = 400, qreal letterSpacing = 0)
{
    return appFont(kInterFamily, pixelSize, weight, letterSpacing);
}

} // namespace dk
