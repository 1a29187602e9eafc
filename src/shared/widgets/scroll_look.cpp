#include "shared/widgets/scroll_look.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/theme_watch.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace dk {

void setPageScrollBar(QAbstractScrollArea *area, const ScrollBarTints &tints)
{
    const QString sheet =
        QStringLiteral("QScrollBar:vertical { background: %1; width: 10px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px; margin: 2px; }"
                       "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %3; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(tints.groove.name(QColor::HexArgb), tints.handle.name(QColor::HexArgb), tints.hover.name(QColor::HexArgb));
    QScrollBar *bar = area->verticalScrollBar();
    // Set again only when it changes: a theme's fade calls here at every frame.
    if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
}

void followThemeScrollBar(QAbstractScrollArea *area)
{
    watchTheme(area, [area] {
        const AppColorScheme &c = themeOf(area).colors;
        setPageScrollBar(area, {c.background, c.hint, c.textSecondary});
    });
}

} // namespace dk
