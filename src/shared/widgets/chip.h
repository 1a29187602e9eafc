#pragma once
// A chip (badge): one line of text on a small rounded fill, optionally outlined, optionally
// after an icon. The widget (a label on the fill), the tappable chip and the paint function
// of list delegates share its look, a ChipLook (fill, text colour, outline, corner, padding,
// font, icon).
#include "shared/widgets/key_button.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <optional>

class QPainter;

namespace dk {

struct ChipLook
{
    QColor fill{};
    QColor text{};
    std::optional<QColor> border{}; // a 1 px outline
    qreal radius = 6;
    int padH = 8;                   // beside the text
    int padV = 3;                   // above and below the text
    std::optional<int> height{};    // a fixed height instead of the text's and padV
    std::optional<int> width{};     // a fixed width instead of the text's and padH
    QFont font{};
    // One 'x' of the font as more room beside a text (half of it before the text, the rest
    // after), none beside an empty one.
    bool xRoom = false;
    // An icon in the text colour before the text, `padH` in and centred on the chip's height;
    // the text follows it `iconGap` further on, aligned to its left.
    QString icon{};
    int iconSide = 16; // the icon's square
    qreal iconPx = 16; // the glyph's size in it
    int iconGap = 6;

    // A fill with text in `text`: 8 px beside the text and an 'x' of room, `padV` above and
    // below.
    static ChipLook pill(const QColor &text, const QColor &fill, const QFont &font, qreal radius = 6, int padV = 2);

    // The colour's pale chip: the fill at `fillOpacity`, an outline at `borderOpacity` (none
    // at 0), the text in the colour.
    static ChipLook tint(const QColor &colour, qreal fillOpacity, qreal borderOpacity = 0);
};

// The chip's size for `text` in a delegate; in the font's fractional metrics for a chip
// placed at fractional positions.
QSize chipSize(const QString &text, const ChipLook &look);
QSizeF chipSizeF(const QString &text, const ChipLook &look);
// Draws the chip's fill (and outline) over `r`.
void paintChipFill(QPainter &p, const QRectF &r, const ChipLook &look);
// Draws the chip with its text centred in `r` (after its icon, if it has one).
void paintChip(QPainter &p, const QRectF &r, const QString &text, const ChipLook &look);

// The chip as a widget: a plain-text label inside the padding, as large as its text asks.
class Chip : public QLabel
{
    Q_OBJECT
public:
    Chip(const QString &text, const ChipLook &look, QWidget *parent = nullptr);
    const ChipLook &look() const { return m_look; }
    void setLook(const ChipLook &look);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int emptyXRoom() const;
    QRectF iconRect() const; // the 'x' of room the label's margins hold while it shows no text
    ChipLook m_look;
};

// A chip that is a button: the look while it can be tapped, `disabled` while it cannot;
// the theme's focus ring inside its outline. As large as its look's text asks, fixed when
// the look has both a width and a height.
class ChipButton : public KeyButton
{
    Q_OBJECT
public:
    ChipButton(const QString &text, const ChipLook &look, const ChipLook &disabled, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ChipLook m_look;
    ChipLook m_disabled;
};

// A small rounded chip with a text in Inter (corner 6, 8 px beside the text, 3 above and
// below), in fixed colours.
Chip *makeChip(const QString &text, QRgb background, QRgb textColour, qreal px = 11, int weight = 600);

} // namespace dk
