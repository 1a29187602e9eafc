/*
 * Builds a plain-text label whose colour is picked through a member pointer into the theme's
 * colour scheme, and re-applies that colour with the font whenever the theme changes.
 */
#include "screens/dashboard/tabs/club_settings_tab/themed_label.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>

namespace dk::club_settings {

QLabel *themedLabel(const QString &text, const QFont &font, QColor AppColorScheme::*colour)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    watchTheme(l, [l, font, colour] { applyTextStyle(l, {font, themeOf(l).colors.*colour}); });
    return l;
}

} // namespace dk::club_settings
