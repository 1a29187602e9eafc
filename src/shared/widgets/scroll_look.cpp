/*
 * Draws every scroll bar through a proxy over the base style, and styles page bars through style
 * sheets. subControlRect lays the groove, slider and page areas along the whole bar with no arrow
 * buttons. drawComplexControl uses that slider rect to paint only a rounded handle in theme
 * colours. setPageScrollBar builds a sheet from three tints; followThemeScrollBar reapplies it
 * from the theme whenever the theme changes.
 */
#include "shared/widgets/scroll_look.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/theme_watch.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace dk {

ScrollBarStyle::ScrollBarStyle(const QString &base) : QProxyStyle(base) {}

void ScrollBarStyle::install()
{
    // Returns early if no application exists yet or the proxy is already installed, so it is never
    // wrapped twice.
    if (!qApp || qobject_cast<ScrollBarStyle *>(QApplication::style())) return;
    QApplication::setStyle(new ScrollBarStyle(QApplication::style()->name()));
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                     const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    // The handle runs along the whole bar: no arrow buttons at its ends.
    const QRect r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    // The handle gets the visible share of the content. For a length of 400, a range of 0..1600
    // and a page step of 400: 400 × 400 / 2000 = 80. The 64-bit product avoids overflow.
    int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
    // The minimum of 32 never exceeds the bar itself, so a bar shorter than 32 is all handle.
    handle = qBound(qMin(kMinHandle, length), handle, length);
    // The position maps onto 0..length-handle. In the example, position 800 gives 320 × 800 / 1600
    // = 160.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(r.x() + from, r.y(), size, r.height()) : QRect(r.x(), r.y() + from, r.width(), size);
    };
    QRect part;
    switch (sub) {
    case SC_ScrollBarGroove: part = r; break;
    case SC_ScrollBarSlider: part = along(start, handle); break;
    case SC_ScrollBarSubPage: part = along(0, start); break;
    case SC_ScrollBarAddPage: part = along(start + handle, length - start - handle); break;
    // Arrow buttons and other parts get an empty rect, so they take no space and receive no
    // clicks.
    default: return QRect();
    }
    // Mirrors the part for right-to-left layouts.
    return visualRect(bar->direction, r, part);
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->maximum <= bar->minimum) return; // nothing to scroll
    const QRectF slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    const QRectF handle = bar->orientation == Qt::Horizontal
                              ? slider.adjusted(kEndMargin, kSideMargin, -kEndMargin, -kSideMargin)
                              : slider.adjusted(kSideMargin, kEndMargin, -kSideMargin, -kEndMargin);
    if (handle.isEmpty()) return;
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    // The theme in force at the bar, not its palette: a style sheet above a bar gives it the
    // application's palette, which is not the theme's.
    const AppColorScheme &c = themeOf(widget).colors;
    // Half the shorter side gives fully round ends.
    const qreal radius = qMin(handle.width(), handle.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? c.textSecondary : c.hint);
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

void setPageScrollBar(QAbstractScrollArea *area, const ScrollBarTints &tints)
{
    const QString sheet =
        QStringLiteral("QScrollBar:vertical { background: %1; width: 10px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px; margin: 2px; }"
                       "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %3; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(tints.groove.name(QColor::HexArgb), tints.handle.name(QColor::HexArgb), tints.hover.name(QColor::HexArgb));
    // Only the vertical bar is styled; horizontal bars keep the application style.
    QScrollBar *bar = area->verticalScrollBar();
    // Set again only when it changes: a theme's fade calls here at every frame.
    if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
}

void followThemeScrollBar(QAbstractScrollArea *area)
{
    watchTheme(area, [area] {
        const AppColorScheme &c = themeOf(area).colors;
        // The groove matches the page background; the hint colour is the handle and the secondary
        // text colour is the hover.
        setPageScrollBar(area, {c.background, c.hint, c.textSecondary});
    });
}

} // namespace dk
