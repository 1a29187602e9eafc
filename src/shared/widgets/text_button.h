#pragma once
// A flat button of text with an optional leading icon ("Forgot Password?", "Back to
// Monitoring", "Later"), its look given as a TextButtonLook: a link in the theme's colour,
// underlined while pointed at or focused, or a text in a given colour tinted while pointed at.
#include "shared/widgets/buttons/button_look.h"

#include <QAbstractButton>
#include <QFont>
#include <QMargins>
#include <functional>
#include <optional>

namespace dk {

struct TextButtonLook
{
    ButtonTint colour;       // the label's and the icon's, at each paint
    QFont font;              // the label's
    bool fontOnWidget = false; // the button's own font is `font` too
    QMargins padding;        // around the icon and label, in the size hint and the painting
    // The box the label is drawn (and clipped) in, as margins from the button's edges (its
    // left edge is where the label starts); none: the padding.
    std::optional<QMargins> labelMargins;
    QString icon;
    int iconSize = 0; // 0: the font's height and 2 more
    int iconGap = 6;  // between the icon and the label
    // The icon centred on the middle pixel row of the padded box (QRect::center) rather than
    // on its exact middle.
    bool iconOnMiddleRow = false;
    Qt::FocusPolicy focus = Qt::StrongFocus;
    bool underline = false; // a line under the label while pointed at or focused
    int pressedDarker = 0;  // the colour while pressed, as QColor::darker (0: unchanged)
    // A rounded fill of the colour under it all while pointed at (8 %) or pressed (14 %).
    bool hoverTint = false;

    // The theme's link: its colour (the brand green), font and padding, underlined while
    // pointed at or focused, a shade darker while pressed; an 18-pixel icon before it.
    static TextButtonLook link(const QString &icon = QString());
    // Text in `colour` and `font`, tinted while pointed at; focused by Tab only; an icon as
    // high as the text's line and 2 more before it.
    static TextButtonLook tinted(const QColor &colour, const QFont &font, const QString &icon = QString());
};

class TextButton : public QAbstractButton
{
    Q_OBJECT
public:
    TextButton(const QString &text, const TextButtonLook &look, std::function<void()> onTap = {},
               QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    int iconSide(const QFontMetrics &fm) const;

    TextButtonLook m_look;
};

} // namespace dk
