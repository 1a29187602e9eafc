#include "shared/widgets/labels.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/text_style.h"
#include "core/theme/tones.h"
#include "shared/widgets/theme_watch.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QtMath>

namespace dk {

FieldLabel::FieldLabel(const QString &text, Look look, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    if (look == Look::Faint) {
        applyTextStyle(this, {interFont(11, 700, 0.6), QColor::fromRgba(tone::faint)});
        return;
    }
    watchTheme(this, [this] {
        applyTextStyle(this, {interFont(11, 700, 0.5), AppColorSchemeX::colors(this).textSecondary});
    });
}

AuthFooter::AuthFooter(QWidget *parent)
    : QLabel(QStringLiteral("Authorized Personnel Only."), parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    applyTextStyle(this, {interFont(12, 400), QColor::fromRgba(tone::muted)});
}

QLabel *makeLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    applyTextStyle(l, style);
    return l;
}

QLabel *interLabel(const QString &text, qreal px, int weight, const QColor &colour, QWidget *parent, qreal letterSpacing)
{
    return makeLabel(text, {interFont(px, weight, letterSpacing), colour}, parent);
}

QLabel *makeThemedLabel(const QString &text, ThemedStyle style, QWidget *parent)
{
    QLabel *label = makeLabel(text, {}, parent);
    watchTheme(label, [label, style] { applyTextStyle(label, style(label)); });
    return label;
}

QLabel *makeThemedLabel(const QString &text, const QFont &font, std::function<QColor(const AppColorScheme &)> colour,
                        QWidget *parent)
{
    QLabel *label = makeLabel(text, {}, parent);
    watchTheme(label, [label, font, colour = std::move(colour)] { applyTextStyle(label, {font, colour(themeOf(label).colors)}); });
    return label;
}

QString fitText(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= width) return text;
    return fm.elidedText(text, Qt::ElideRight, width);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text, const QString &kept)
{
    if (text != m_full || kept != m_kept) {
        m_full = text;
        m_kept = kept;
        updateGeometry();
    }
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(fullText())) + 2 * margin() + m.left() + m.right();
    // One line, whatever it holds (an empty label keeps the line's height).
    return {width, QFontMetrics(font()).height() + 2 * margin() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int least = qCeil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("M…") + m_kept));
    return {std::min(sizeHint().width(), least + 2 * margin() + m.left() + m.right()), sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    elide();
}

void ElidedLabel::changeEvent(QEvent *e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    // Until a layout has given it a width, it holds its whole text.
    const QFontMetricsF fm(font());
    const qreal room = contentsRect().width() - 2 * margin();
    const QString whole = fullText();
    const QString shown = !testAttribute(Qt::WA_Resized) || fm.horizontalAdvance(whole) <= room
                              ? whole
                              : fitText(m_full, font(), room - fm.horizontalAdvance(m_kept)) + m_kept;
    if (QLabel::text() != shown) QLabel::setText(shown);
    setToolTip(shown == fullText() ? QString() : fullText());
}

ElidedLabel *makeElidedLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new ElidedLabel(text, parent);
    applyTextStyle(l, style);
    return l;
}

} // namespace dk
