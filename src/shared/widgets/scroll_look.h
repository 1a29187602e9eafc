#pragma once
// The scroll bars of the program.
//
// Every bar is drawn by ScrollBarStyle, the application's style: a slim rounded handle in the
// hint colour of the theme in force at the bar (its secondary text colour while pointed at or
// dragged), on no groove of its own (the page shows through), with no arrow buttons; the bar
// keeps the size the style underneath gives it. That style (Qt's Fusion) draws its handle
// lighter than its groove, both from the palette's button colour: white on the light pages,
// where the grey groove read as the handle and every bar seemed to run backwards (the
// "handle" at the bottom with the page at the top).
//
// A page's own bar (setPageScrollBar, followThemeScrollBar) is narrower and lies on a groove
// of the page's colour.
#include <QColor>
#include <QProxyStyle>

class QAbstractScrollArea;

namespace dk {

class ScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // The shortest handle, and its distance from the bar's ends and sides.
    static constexpr int kMinHandle = 32;
    static constexpr int kEndMargin = 2;
    static constexpr int kSideMargin = 4;

    // Over the style named `base` (QStyleFactory's keys).
    explicit ScrollBarStyle(const QString &base);

    // Makes it the application's style (once, over the platform's default style).
    static void install();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
};

struct ScrollBarTints
{
    QColor groove;
    QColor handle;
    QColor hover;
};

// `area`'s vertical scroll bar in fixed tints.
void setPageScrollBar(QAbstractScrollArea *area, const ScrollBarTints &tints);
// ... in the tints of the theme in force at `area` (its page background, its hint colour and,
// while pointed at, its secondary text colour), following the theme.
void followThemeScrollBar(QAbstractScrollArea *area);

} // namespace dk
