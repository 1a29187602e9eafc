/*
 * A dropdown field whose menu floats as a layer over the whole window rather than as a separate
 * popup window. AppDropdownField holds the labels, the selected row and the disabled rows, and
 * paints itself. open makes a DropMenuLayer as a child of the window; the layer builds one DropRow
 * per label inside a scrolling MenuCard, places the card under the field and fades it in. A tap on
 * a row calls pick, which closes the layer and emits rowPicked. A tap elsewhere on the layer, or
 * Escape, only closes it. The field's border and arrow animate between closed (0) and open (1),
 * and each change restarts them from their current value.
 */
#include "shared/widgets/app_dropdown.h"

#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/curves.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/rounded_card.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dk {

namespace {

constexpr int kCardRadius = 12;
// The space above and below the rows inside the card; place counts it twice.
constexpr int kListPad = 6;

class DropRow : public QWidget
{
public:
    DropRow(const QString &text, bool selected, bool disabled, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_text(text), m_selected(selected), m_disabled(disabled), m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_Hover);
        setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
        const QFontMetrics fm(rowFont());
        // The row height is the font's height plus 11 px above and 11 px below.
        setFixedHeight(11 + fm.height() + 11);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("dropRow"));
    }

    bool isSelectedRow() const { return m_selected; }
    bool isDisabledRow() const { return m_disabled; }
    QString text() const { return m_text; }

protected:
    // The selected row uses a heavier weight; the height above is measured with this same font.
    QFont rowFont() const { return interFont(14, m_selected ? 600 : 400); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_selected)
            p.fillRect(rect(), tone::color(tone::greenPale));
        else if (!m_disabled && underMouse())
            p.fillRect(rect(), tone::color(tone::page));
        const QFont f = rowFont();
        p.setFont(f);
        // A disabled row is faint whether or not it is selected; a selected row is green; any
        // other row is ink.
        const QColor color = m_disabled ? tone::color(tone::faint) : (m_selected ? tone::color(tone::green) : tone::color(tone::ink));
        p.setPen(color);
        // A selected row leaves room on the right for the 18 px check mark and an 8 px gap before
        // it.
        const int right = m_selected ? width() - 16 - 18 - 8 : width() - 16;
        const QRect textRect(16, 0, right - 16, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(m_text, Qt::ElideRight, textRect.width()));
        if (m_selected)
            AppIcon::paint(p, QRectF(width() - 16 - 18, (height() - 18) / 2.0, 18, 18), QStringLiteral("check"), tone::color(tone::green), 18);
    }

    // The press is accepted here so it does not travel up to the layer, whose press handler closes
    // the menu.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        // Fires only for a left-button release inside the row, so dragging off the row cancels the
        // tap; a disabled row never fires.
        if (!m_disabled && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QString m_text;
    bool m_selected;
    bool m_disabled;
    std::function<void()> m_onTap;
};

class MenuCard : public QWidget
{
public:
    explicit MenuCard(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoMousePropagation); // a tap on the card's padding is not "outside"
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintRoundedCard(this, tone::color(tone::white), tone::color(tone::line), kCardRadius);
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
};

} // namespace

// The floating layer of an open menu: covers the whole window; a tap that does not hit a
// menu row closes the menu.
class DropMenuLayer : public QWidget
{
public:
    DropMenuLayer(AppDropdownField *field, QWidget *window)
        : QWidget(window), m_field(field)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        // Tagged with the kFloatsAboveModals property from modal_host.h.
        setProperty(kFloatsAboveModals, true);
        setGeometry(window->rect());
        // Watches the window for resizes so that the layer and the card follow it.
        window->installEventFilter(this);

        m_card = new MenuCard(this);
        auto *cardLayout = new QVBoxLayout(m_card);
        cardLayout->setContentsMargins(1, 1, 1, 1);
        m_scroll = new QScrollArea(m_card);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area and its inner widget are transparent, so the card's painted fill shows
        // through.
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        m_scroll->viewport()->setAutoFillBackground(false);
        cardLayout->addWidget(m_scroll);

        m_opacity = new QGraphicsOpacityEffect(m_card);
        // Starts invisible; startFade takes the opacity from 0 to 1 over kFadeMs.
        m_opacity->setOpacity(0);
        m_card->setGraphicsEffect(m_opacity);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        m_fade.setDuration(AppDropdownField::kFadeMs);
        m_fade.setEasingCurve(Curves::easeOut());
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity->setOpacity(v.toReal());
            // The layer repaints as well, because its shadow is drawn at the card's opacity.
            update();
        });
        rebuild();
    }

    QWidget *card() const { return m_card; }
    // An index out of range gives null.
    QWidget *row(int i) const { return i >= 0 && i < m_rows.size() ? m_rows.at(i) : nullptr; }

    void startFade() { m_fade.start(); }

    // Builds a new list widget each time. QScrollArea::setWidget deletes the previous one, so
    // m_rows is cleared and filled again with the new rows.
    void rebuild()
    {
        auto *list = new QWidget;
        list->setAutoFillBackground(false);
        auto *v = new QVBoxLayout(list);
        v->setContentsMargins(0, kListPad, 0, kListPad);
        v->setSpacing(0);
        m_rows.clear();
        const QStringList labels = m_field->rowLabels();
        for (int i = 0; i < labels.size(); ++i) {
            auto *row = new DropRow(labels.at(i), i == m_field->selectedRow(), m_field->isRowDisabled(i),
                                    [this, i] { m_field->pick(i); }, list);
            v->addWidget(row);
            m_rows << row;
        }
        // The stretch pushes the rows to the top of any spare height.
        v->addStretch(1);
        m_scroll->setWidget(list);
        place();
    }

    void place()
    {
        QWidget *win = parentWidget();
        setGeometry(win->rect());
        const QPoint topLeft = m_field->mapTo(win, QPoint(0, 0));
        // Rows plus the padding above and below, plus 2 for the card's 1 px margins. Example:
        // three rows of 40 px give 120 + 12 + 2 = 134.
        int content = 2 * kListPad + 2;
        for (QWidget *r : std::as_const(m_rows))
            content += r->height();
        const int top = topLeft.y() + m_field->height() + AppDropdownField::kMenuGap;
        int h = qMin(content, AppDropdownField::kMenuMaxHeight);
        // Capped at kMenuMaxHeight, then at the room below the field less 8 px, and never below 0;
        // rows past the cap scroll.
        h = qMax(0, qMin(h, height() - top - 8));
        // The card takes the field's x and width and sits kMenuGap below the field.
        m_card->setGeometry(topLeft.x(), top, m_field->width(), h);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The card's shadow (a raised card), fading with it.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity->opacity());
        p.setPen(Qt::NoPen);
        const QRectF r = m_card->geometry();
        // Eight translucent rounded rectangles, each wider and reaching lower, overlap so the
        // shadow is darkest next to the card.
        for (int i = 1; i <= 8; ++i) {
            p.setBrush(tone::color(tone::inkShadowStep));
            p.drawRoundedRect(r.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i), kCardRadius + i / 2.0, kCardRadius + i / 2.0);
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        // The card and the rows accept their own presses, so any press that reaches the layer
        // missed them; it closes the menu.
        m_field->close();
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape) {
            m_field->close();
            return;
        }
        QWidget::keyPressEvent(e);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

private:
    AppDropdownField *m_field;
    MenuCard *m_card;
    QScrollArea *m_scroll;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation m_fade;
    QList<QWidget *> m_rows;
};

AppDropdownField::AppDropdownField(const QString &hint, const QString &prefixIcon, QWidget *parent)
    : QWidget(parent), m_hint(hint), m_prefixIcon(prefixIcon)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Both animations run from 0 to 1 and only trigger repaints; paintEvent reads their current
    // value.
    for (QVariantAnimation *a : {&m_borderAnim, &m_arrowAnim}) {
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        connect(a, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    m_borderAnim.setDuration(kBorderMs);
    m_arrowAnim.setDuration(kFadeMs);
}

// An open layer is a child of the window, not of the field, so it is deleted here to keep it from
// outliving the field.
AppDropdownField::~AppDropdownField()
{
    if (m_layer)
        delete m_layer;
}

QString AppDropdownField::shownText() const
{
    return m_hasValue ? m_valueLabel : m_hint;
}

void AppDropdownField::setRows(const QStringList &labels, bool hasValue, const QString &valueLabel, int selectedRow,
                               const QSet<int> &disabledRows)
{
    m_labels = labels;
    m_hasValue = hasValue;
    m_valueLabel = valueLabel;
    // selectedRow only marks a row in the menu; hasValue and valueLabel decide the shown text on
    // their own.
    m_selected = selectedRow;
    m_disabled = disabledRows;
    // An open menu rebuilds its rows at once.
    if (m_layer)
        m_layer->rebuild();
    update();
}

QWidget *AppDropdownField::menuLayer() const
{
    return m_layer;
}

QWidget *AppDropdownField::menuCard() const
{
    return m_layer ? m_layer->card() : nullptr;
}

QWidget *AppDropdownField::menuRow(int row) const
{
    return m_layer ? m_layer->row(row) : nullptr;
}

void AppDropdownField::open()
{
    // Ignored when the menu is already open.
    if (m_open || !window())
        return;
    m_layer = new DropMenuLayer(this, window());
    m_layer->show();
    m_layer->raise();
    // Focus moves to the layer so that Escape reaches its keyPressEvent.
    m_layer->setFocus(Qt::PopupFocusReason);
    m_layer->startFade();
    m_open = true;
    startStateAnimations();
    emit openChanged(true);
}

void AppDropdownField::close()
{
    // The layer is removed even when m_open is already false.
    if (m_layer) {
        m_layer->hide();
        // Deleted later because close can run from inside the layer's own press handler or a row's
        // tap.
        m_layer->deleteLater();
        m_layer = nullptr;
    }
    if (!m_open)
        return;
    m_open = false;
    startStateAnimations();
    // Focus goes back to the field, so the keyboard can open the menu again.
    setFocus(Qt::OtherFocusReason);
    emit openChanged(false);
}

void AppDropdownField::toggle()
{
    if (m_open)
        close();
    else
        open();
}

void AppDropdownField::pick(int row)
{
    // Closed before the emit, so handlers find the menu gone and may call setRows or open again.
    close();
    emit rowPicked(row);
}

void AppDropdownField::startStateAnimations()
{
    for (QVariantAnimation *a : {&m_borderAnim, &m_arrowAnim}) {
        // A running animation restarts from where it stands, otherwise from the opposite end.
        // Example: closing halfway through an opening goes from 0.5 back to 0.
        const qreal now = a->state() == QAbstractAnimation::Running ? a->currentValue().toReal() : (m_open ? 0.0 : 1.0);
        a->stop();
        a->setStartValue(now);
        a->setEndValue(m_open ? 1.0 : 0.0);
        a->start();
    }
}

QSize AppDropdownField::sizeHint() const
{
    return {220, kHeight};
}

QSize AppDropdownField::minimumSizeHint() const
{
    return {80, kHeight};
}

void AppDropdownField::paintEvent(QPaintEvent *)
{
    const auto progress = [this](const QVariantAnimation &a) {
        // An idle animation reads as fully open (1) or fully closed (0), taken from m_open.
        return a.state() == QAbstractAnimation::Running ? a.currentValue().toReal() : (m_open ? 1.0 : 0.0);
    };
    const qreal b = progress(m_borderAnim);
    const qreal arrow = progress(m_arrowAnim);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // As b goes from 0 to 1, the border thickens from 1 px to 1.5 px and turns from line grey to
    // green.
    const qreal bw = 1.0 + 0.5 * b;
    const QColor border = AppColorScheme::lerpColor(tone::color(tone::line), tone::color(tone::green), b);
    paintRoundedCard(p, QRectF(rect()), tone::color(tone::white), border, 10, bw);

    qreal x = 14;
    const qreal cy = height() / 2.0;
    // With a prefix icon, the text starts after the 18 px icon and a 10 px gap.
    if (!m_prefixIcon.isEmpty()) {
        AppIcon::paint(p, QRectF(x, cy - 9, 18, 18), m_prefixIcon, m_open ? tone::color(tone::green) : tone::color(tone::muted), 18);
        x += 18 + 10;
    }
    const qreal arrowSize = 20;
    const qreal arrowX = width() - 14 - arrowSize;
    const QFont f = interFont(14, 400);
    p.setFont(f);
    p.setPen(m_hasValue ? tone::color(tone::ink) : tone::color(tone::faint));
    // The text stops 8 px before the arrow and is elided to fit.
    const QRectF textRect(x, 0, arrowX - 8 - x, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(shownText(), Qt::ElideRight, textRect.width()));

    p.save();
    const QPointF c(arrowX + arrowSize / 2, cy);
    p.translate(c);
    // The arrow turns about its centre by up to 180 degrees, so it points up when open.
    p.rotate(180 * arrow);
    p.translate(-c);
    AppIcon::paint(p, QRectF(arrowX, cy - arrowSize / 2, arrowSize, arrowSize), QStringLiteral("keyboard_arrow_down"),
                   tone::color(tone::muted), arrowSize);
    p.restore();

    // The focus ring shows only while the menu is closed.
    if (hasFocus() && !m_open) {
        p.setPen(QPen(withOpacity(tone::color(tone::green), 0.5), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 9, 9);
    }
}

void AppDropdownField::mouseReleaseEvent(QMouseEvent *e)
{
    // Releasing after dragging out of the field does nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        toggle();
}

void AppDropdownField::keyPressEvent(QKeyEvent *e)
{
    // These keys only open the menu; the keyboard closes it with Escape on the layer.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Down) {
        open();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace dk
