/*
 * Flat-colour widgets: a private box that paints its own rect, palette-filled backgrounds, and
 * one-pixel rules, one of which recolours itself when the theme changes.
 */
#include "shared/widgets/fills.h"

#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/theme_watch.h"

#include <QPainter>
#include <QWidget>

namespace dk {

namespace {
class FilledBox : public QWidget
{
public:
    // The colour is converted once here; the box paints that same colour until it is destroyed.
    explicit FilledBox(QRgb c, QWidget *parent) : QWidget(parent), m_colour(tone::color(c)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};
} // namespace

QWidget *filledBox(QRgb colour, QWidget *parent)
{
    return new FilledBox(colour, parent);
}


void fillBackground(QWidget *w, const QColor &colour)
{
    // Without auto-fill Qt does not paint the Window role, so changing the palette alone would
    // show nothing.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

QWidget *ruleLine(const QColor &colour, Qt::Orientation orientation, QWidget *parent)
{
    auto *r = new QWidget(parent);
    fillBackground(r, colour);
    if (orientation == Qt::Vertical)
        r->setFixedWidth(1);
    else
        r->setFixedHeight(1);
    return r;
}

QWidget *themedRule(QWidget *parent)
{
    auto *r = new QWidget(parent);
    r->setFixedHeight(1);
    r->setAutoFillBackground(true);
    // The border colour is read from the theme inside the callback, so a theme change recolours
    // the rule without any work from its owner.
    watchTheme(r, [r] {
        QPalette pal = r->palette();
        pal.setColor(QPalette::Window, themeOf(r).colors.border);
        r->setPalette(pal);
    });
    return r;
}

} // namespace dk
