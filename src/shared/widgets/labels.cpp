/*
 * Builds plain-text labels and the measuring helpers behind them. textWidth and fitText store each
 * result in a bounded cache (Kept), keyed by everything the result depends on, so repeated layout
 * and paint passes measure a string once. ElidedLabel keeps its full text and a kept end apart
 * from what QLabel shows. A new text, a resize or a font change reruns elide, which sets the shown
 * text and the tooltip. Themed labels re-apply their style through watchTheme when the theme
 * changes.
 */
#include "shared/widgets/labels.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/text_style.h"
#include "core/theme/tones.h"
#include "shared/widgets/theme_watch.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QtMath>

namespace dk {

namespace {

// Answers kept by their question, forgotten all at once when there are many (the texts of a
// running clock change every second).
template <typename Key, typename Value>
class Kept
{
public:
    template <typename Make>
    Value get(const Key &key, Make make)
    {
        // A hit returns the stored answer and never calls make.
        if (const auto it = m_answers.constFind(key); it != m_answers.cend()) return *it;
        // Reaching kMost entries drops every answer at once, not just the oldest. For example, a
        // new key that finds 4096 stored empties the table and starts it again with one entry, so
        // memory stays bounded without tracking age.
        if (m_answers.size() >= kMost) m_answers.clear();
        return *m_answers.insert(key, make());
    }

private:
    static constexpr qsizetype kMost = 4096;
    QHash<Key, Value> m_answers;
};

// The key of fitText's cache holds all three inputs of the elided result, so the same text at two
// widths takes two entries.
struct FitKey
{
    QFont font;
    QString text;
    qreal width;
    bool operator==(const FitKey &o) const { return width == o.width && text == o.text && font == o.font; }
};

// Mixes the same three fields that operator== compares, so keys that are equal always hash alike.
size_t qHash(const FitKey &k, size_t seed = 0) { return qHashMulti(seed, k.font, k.text, k.width); }

} // namespace

qreal textWidth(const QFont &font, const QString &text)
{
    // A single cache that every caller in the program shares, built on first use.
    static Kept<std::pair<QFont, QString>, qreal> widths;
    // The lambda measures only on a miss.
    return widths.get({font, text}, [&] { return QFontMetricsF(font).horizontalAdvance(text); });
}

FieldLabel::FieldLabel(const QString &text, Look look, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // The faint caption uses a fixed tone and is styled once; only the muted look below follows
    // the theme.
    if (look == Look::Faint) {
        applyTextStyle(this, {interFont(11, 700, 0.6), QColor::fromRgba(tone::faint)});
        return;
    }
    // The secondary text colour differs between themes, so the style is re-applied at each theme
    // change rather than set once.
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
    // Starts with an empty style; the theme watcher supplies the real one.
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
    // A text that fits returns before the elision cache, so only overflowing texts take a cache
    // entry.
    if (textWidth(font, text) <= width) return text;
    static Kept<FitKey, QString> fitted;
    return fitted.get({font, text, width}, [&] { return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width); });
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
    // sizeHint depends on these two strings, so geometry is invalidated only when one of them
    // really changes. elide still runs on every call.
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
    // The whole text's width is rounded up, so that width always holds it; for example, 101.3 px
    // of text with no margins asks for 102.
    const int width = qCeil(textWidth(font(), fullText())) + 2 * margin() + m.left() + m.right();
    // One line, whatever it holds (an empty label keeps the line's height).
    return {width, QFontMetrics(font()).height() + 2 * margin() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // The least width is one letter, an ellipsis and the kept end, capped at the full sizeHint.
    // For example, a 30 px text whose "M…" plus kept end measures 40 px gets a minimum of 30.
    const int least = qCeil(textWidth(font(), QStringLiteral("M…") + m_kept));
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
    const qreal room = contentsRect().width() - 2 * margin();
    const QString whole = fullText();
    // WA_Resized is set only once the widget has been given a size; before that the contents width
    // means nothing, so the whole text shows. Otherwise only m_full is elided, into the room left
    // after the kept end: room 100 with a 30 px kept end elides the name to 70 px and then appends
    // the kept end.
    const QString shown = !testAttribute(Qt::WA_Resized) || textWidth(font(), whole) <= room
                              ? whole
                              : fitText(m_full, font(), room - textWidth(font(), m_kept)) + m_kept;
    // Calling setText only on a change spares QLabel a relayout and repaint when nothing differs.
    if (QLabel::text() != shown) QLabel::setText(shown);
    // The tooltip is emptied whenever the whole text shows.
    setToolTip(shown == fullText() ? QString() : fullText());
}

ElidedLabel *makeElidedLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new ElidedLabel(text, parent);
    applyTextStyle(l, style);
    return l;
}

} // namespace dk
