#pragma once
// Small fixed labels. All show outside text as plain text, never as markup.
#include "core/theme/text_style.h"

#include <QLabel>
#include <functional>

namespace dk {

struct AppColorScheme;

// The caption above a field of the record dialogs: the text exactly as given (callers pass
// capitals), 11 px bold, letter spacing 0.6, tone::faint.
// The Muted look (the member dialogs' captions) is 11 px bold, letter spacing 0.5, in the
// theme's secondary text colour.
class FieldLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Look { Faint, Muted };
    explicit FieldLabel(const QString &text, QWidget *parent = nullptr) : FieldLabel(text, Look::Faint, parent) {}
    FieldLabel(const QString &text, Look look, QWidget *parent = nullptr);
};

// The footer line of the sign-in screens: "Authorized Personnel Only." centred, 12 px, tone::muted.
class AuthFooter : public QLabel
{
    Q_OBJECT
public:
    explicit AuthFooter(QWidget *parent = nullptr);
};

// A label in a given text style, plain text.
QLabel *makeLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
// A plain-text label in Inter: `px` pixels of `weight` in `colour`, letters `letterSpacing` apart.
QLabel *interLabel(const QString &text, qreal px, int weight, const QColor &colour, QWidget *parent = nullptr,
                   qreal letterSpacing = 0);

// A plain-text label in a text style of the theme in force at the label (AppTextStyles::headingOf,
// bodySmallOf, ...), kept up to date when the theme changes.
using ThemedStyle = TextStyle (*)(const QWidget *);
QLabel *makeThemedLabel(const QString &text, ThemedStyle style, QWidget *parent = nullptr);
// ... in `font`, in the colour `colour` picks from the theme's palette (a role such as
// &AppColorScheme::textPrimary, or a function of the palette).
QLabel *makeThemedLabel(const QString &text, const QFont &font, std::function<QColor(const AppColorScheme &)> colour,
                        QWidget *parent = nullptr);

// One line of plain text (a name) that gives way to its neighbours: whole whenever it fits,
// elided at the right only where it does not, with the whole text in its tooltip then. It
// asks for its whole width but can be squeezed to a few characters. A `kept` end (an amount
// after a name) is never cut: the text before it gives way.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);
    void setFullText(const QString &text, const QString &kept = QString());
    QString fullText() const { return m_full + m_kept; }
    bool isElided() const { return text() != fullText(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void elide();
    QString m_full;
    QString m_kept;
};

// `text` whole when it fits in `width` pixels of `font`, else elided at the right (measured
// in fractions of a pixel, so that a text that fits is never cut).
QString fitText(const QString &text, const QFont &font, qreal width);
// The advance of `text` in `font` (QFontMetricsF::horizontalAdvance). What these two work out
// is kept: the same labels are measured again on every card, at every layout and paint.
qreal textWidth(const QFont &font, const QString &text);
ElidedLabel *makeElidedLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);

} // namespace dk
