#pragma once
// A plain-text label whose colour is one of the theme palette's neutrals, following theme
// changes.
#include "core/theme/app_color_scheme.h"

#include <QFont>
#include <QString>

class QLabel;

namespace dk::club_settings {

QLabel *themedLabel(const QString &text, const QFont &font, QColor AppColorScheme::*colour);

} // namespace dk::club_settings
