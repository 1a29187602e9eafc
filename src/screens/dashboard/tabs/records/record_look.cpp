/*
 * Implements the theme helpers the record tabs share. They read the theme's neutrals at a widget,
 * give tints that are stronger in the dark theme, and run refresh hooks on theme changes that
 * cannot re-enter themselves. Built on these are themed window backgrounds, a centred loading
 * spinner and a desktop scroll page that leaves the page behind it visible.
 */
#include "screens/dashboard/tabs/records/record_look.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace dk::records {

const AppColorScheme &paletteAt(const QWidget *w) { return themeOf(w).colors; }

QColor tintAt(const QWidget *w, const QColor &role, double lightOpacity)
{
    const bool dark = themeOf(w).brightness == Brightness::Dark;
    // In the dark theme the opacity is multiplied by 1.8; for example, the default 0.10 becomes
    // 0.18.
    return withOpacity(role, dark ? lightOpacity * 1.8 : lightOpacity);
}

void onTheme(QWidget *w, std::function<void()> refresh)
{
    // The flag lives in a shared_ptr, so every copy of the callback sees it. A theme notification
    // raised from inside `refresh` returns at once instead of recursing.
    auto busy = std::make_shared<bool>(false);
    watchTheme(w, [busy, refresh = std::move(refresh)] {
        if (*busy) return;
        *busy = true;
        refresh();
        *busy = false;
    });
}

void themedBackground(QWidget *w, std::function<QColor(const AppColorScheme &)> colour)
{
    // Auto-fill makes Qt paint the palette's Window colour, which the refresh below sets.
    w->setAutoFillBackground(true);
    onTheme(w, [w, colour] {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, colour(paletteAt(w)));
        // Calling setPalette from a refresh is the kind of re-entry that onTheme's guard absorbs.
        w->setPalette(pal);
    });
}

QWidget *centredSpinner()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    auto *s = new Spinner(32, 3, tone::color(tone::green));
    s->setObjectName(QStringLiteral("loadingSpinner"));
    l->addWidget(s, 0, Qt::AlignCenter);
    return w;
}

QWidget *pageScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With the frame removed and the viewport not filled, the scroll area itself draws no
    // background.
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *il = new QVBoxLayout(inner);
    il->setContentsMargins(20, 20, 20, 20);
    il->addWidget(content);
    // The stretch keeps short content at the top instead of spreading it over the viewport.
    il->addStretch(1);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turns it on; the page behind shows
    return scroll;
}

} // namespace dk::records
