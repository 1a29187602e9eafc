/*
 * Builds the small styled widgets the dashboard tabs share. Each helper creates a new widget,
 * styles it through its palette or a style sheet and returns it, with a parent only where one is
 * passed. css turns a QColor into text a style sheet accepts, and pill and iconTile use it for
 * their colours.
 */
#include "screens/dashboard/tabs/history_parts.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/app_icon.h"

#include <QHBoxLayout>

namespace dk::history_parts {

QString css(const QColor &c)
{
    // An opaque colour becomes "#rrggbb"; any other keeps its alpha as 0 to 255, e.g.
    // QColor(255,0,0,128) gives "rgba(255,0,0,128)".
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

void fillBackground(QWidget *w, const QColor &c)
{
    // Without auto-fill the palette's Window colour is not painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

QFrame *card(int radius, QWidget *parent)
{
    auto *f = new QFrame(parent);
    // The object name scopes the style sheet to this frame, so child widgets do not take on its
    // border and background.
    f->setObjectName(QStringLiteral("dkCard"));
    f->setStyleSheet(QStringLiteral("QFrame#dkCard{background:#FFFFFF;border:1px solid #E2E8F0;border-radius:%1px;}")
                         .arg(radius));
    return f;
}

QLabel *text(const QString &s, qreal pixelSize, int weight, const QColor &color, QWidget *parent, qreal letterSpacing)
{
    auto *l = new QLabel(s, parent);
    // Plain text: the string is shown as given, never read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(interFont(pixelSize, weight, letterSpacing));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

QLabel *pill(const QString &s, const QColor &fg, const QColor &bg, qreal pixelSize, int weight, int radius)
{
    QLabel *l = text(s, pixelSize, weight, fg);
    // The text colour is set again here because a style sheet's color takes precedence over the
    // palette colour that text() set.
    l->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:%3px;padding:2px 8px;}")
                         .arg(css(bg), css(fg))
                         .arg(radius));
    // A fixed size policy keeps the pill at its text's size instead of stretching across a layout.
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

QWidget *hbox(std::initializer_list<QWidget *> items, int spacing)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget *i : items) {
        // A null entry adds a stretch of factor 1, pushing the items after it to the far side.
        if (i) l->addWidget(i);
        else l->addStretch(1);
    }
    return w;
}

QLabel *icon(const QString &name, int pixelSize, const QColor &color)
{
    auto *l = new QLabel;
    // The pixmap is made at the label's device pixel ratio, so it stays sharp on high-DPI screens.
    l->setPixmap(AppIcon::pixmap(name, pixelSize, color, l->devicePixelRatioF()));
    l->setFixedSize(pixelSize, pixelSize);
    return l;
}

QLabel *iconTile(const QString &name, int pixelSize, const QColor &fg, const QColor &bg, int side, int radius)
{
    auto *l = new QLabel;
    l->setPixmap(AppIcon::pixmap(name, pixelSize, fg, l->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    // The side can be larger than the icon; the centred alignment leaves equal margins around it.
    l->setFixedSize(side, side);
    l->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}").arg(css(bg)).arg(radius));
    return l;
}

} // namespace dk::history_parts
