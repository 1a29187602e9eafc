#pragma once
// How a FilledButton or an OutlinedButton looks and sizes itself: one plain set of values,
// with the application's variants as named presets. A colour is either a fixed tone or a
// colour read from the theme in force where the button stands, at each paint.
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSizePolicy>
#include <QString>
#include <optional>
#include <type_traits>

class QWidget;

namespace dk {

struct ThemeData;

struct ButtonTint
{
    QColor fixed;
    QColor (*fromTheme)(const ThemeData &) = nullptr;

    ButtonTint() = default;
    ButtonTint(const QColor &c) : fixed(c) {}
    // A capture-free lambda that picks the colour from the theme.
    template <typename F, typename = std::enable_if_t<std::is_convertible_v<F, QColor (*)(const ThemeData &)>>>
    ButtonTint(F f) : fromTheme(f)
    {
    }

    bool isSet() const { return fromTheme || fixed.isValid(); }
    QColor at(const QWidget *w) const;
};

struct ButtonLook
{
    // Where the label (with its icon) stands: centred by the painter in the whole button
    // (an icon and label as one group on whole pixels), the group centred on whole pixels,
    // the group centred to the fraction of a pixel, the group `edge` pixels in, or fitted
    // (icon_text.h) into the button less `edge` on each side, the cut label whole in the
    // tooltip.
    enum class Placement { Centred, WholePixels, Fractions, Leading, Fitted };
    // What stands in the label's place while the button is busy (or, SpinnerForIcon, in the
    // icon's place beside the label).
    enum class Busy { Spinner, WholePixelSpinner, Dots, SpinnerForIcon };
    // What the button draws while it has the keyboard focus.
    enum class FocusMark { None, InnerLine, Ring };

    // Size and keyboard.
    int height = 42;
    bool fixedHeight = false;
    int minimumHeight = 0;
    QSizePolicy::Policy widthPolicy = QSizePolicy::Minimum; // the toolkit's for a button
    Qt::FocusPolicy focus = Qt::StrongFocus;
    int padding = 40;                 // the size hint's width beyond the label (and icon)
    int iconAllowance = 26;           // what an icon adds to the size hint
    int widthHint = 0;                // a fixed size hint width instead (0: from the label)
    int minimumWidth = 0;             // the minimum size hint's width (0: the toolkit's)
    bool measureFractions = false;    // the label measured to the fraction, rounded up
    int busyHintWidth = 0;            // busy: the size hint's content width (0: the label's)
    std::optional<QFont> measureFont; // measured in another font than painted
    // No action, or busy: disabled (with the arrow cursor). Otherwise busy only ignores taps.
    bool needsAction = false;

    // Shape.
    qreal radius = 10;
    qreal inset = 0; // the shape drawn this far inside the button's edges
    ButtonTint fill;
    ButtonTint disabledFill;
    int pressedDarker = 0; // a filled button's fill while pressed, as QColor::darker (or pressedFill)
    int hoverDarker = 0;   // ... while pointed at
    int hoverLighter = 0;  // ... or as QColor::lighter
    int hoverFadeMs = 0;   // a filled button's fill fades to hoverFill this long while pointed at, and back
    bool tintOnlyEnabled = false;
    ButtonTint hoverFill;   // an outlined button's fill while pointed at (a filled one's, by hoverFadeMs)
    ButtonTint pressedFill; // ... while pressed (a filled button's too, instead of pressedDarker)
    ButtonTint border;
    qreal borderWidth = 0;
    ButtonTint focusBorder;
    FocusMark focusMark = FocusMark::None;
    ButtonTint focusColour;
    qreal focusWidth = 0;
    bool focusOverLabel = false; // the focus mark painted over the label, not under it

    // Content.
    QFont font;
    // The button's own font is `font` too; an icon then takes the weight and spacing that
    // its icon font leaves open from it (as the record buttons' icons always have).
    bool fontOnWidget = false;
    ButtonTint text;
    ButtonTint disabledText;
    Placement placement = Placement::Centred;
    int edge = 0; // Leading: from the shape's left edge to the icon; Fitted: room kept free on each side
    bool elide = false; // Fractions: a label too long for the button ends in "…"
    QString icon;
    int iconSize = 18;
    int iconGap = 8; // between the icon and the label
    Busy busy = Busy::Spinner;
    int spinnerSize = 18;
    ButtonTint busyColour;
    bool crossFade = false; // a new label or the busy sign fades in over the old

    // Raised: the shape, and the label centred on it, drawn within `raisedMargins` of the
    // button's edges, over a shadow of the shape moved `shadowDrop` down.
    QMargins raisedMargins;
    ButtonTint shadow;
    qreal shadowDrop = 0;

    // The main action of a form (sign-in, save): the theme's raised button, `height` high,
    // as wide as its place, the label elided when it does not fit; busy: three bouncing dots.
    static ButtonLook primary(int height = 50, const QString &icon = QString());
    // The green confirming button of a dialog's action row; busy: a white spinner.
    static ButtonLook dialogPrimary();
    // The grey quiet button beside it ("Cancel", "Close"); disabled, its label fainter.
    static ButtonLook dialogSecondary();
    // The record tabs' heads and forms: white bold text on `fill`, corner 8.
    static ButtonLook solid(const QColor &fill, int height, const QString &icon = QString());
    // The green button of the settings' security rows.
    static ButtonLook settingsGreen();
    // The dashboard tabs' header and dialog buttons: `fill`, corner 8, grey when disabled.
    static ButtonLook tabFilled(const QColor &fill, int height = 38, const QString &icon = QString());
    // The member dialogs' 46-pixel buttons: filled in `fill`, or outlined in the border.
    static ButtonLook memberFilled(const QColor &fill);
    static ButtonLook memberOutlined();
    // The outlined grey "Cancel" of the record forms.
    static ButtonLook recordOutlined(int height);
    // The outlined grey button of the dashboard tabs' dialogs, white inside.
    static ButtonLook tabOutlined(int height = 46);
    // The outlined "Cancel" of the settings dialogs, following the theme.
    static ButtonLook settingsOutlined();
    // The members tab's green add button: the person-add icon 16 px in, the label after it,
    // 38 high, as wide as both need; the pressed green while held.
    static ButtonLook membersAdd();
    // The dashboard header's "Monitoring Grid": white on green, the icon 14 px in, 36 high,
    // corner 8; the green fades darker while pointed at; a darker focus ring.
    static ButtonLook dashboardTop(const QString &icon);

    // The monitoring screen's buttons.
    // The unpaid panel's "Merge into Ticket": green, 44 high across the panel, the theme's
    // focus ring; disabled, a faint white fill under a dim label.
    static ButtonLook monitoringMerge();
    // The receipt preview's "Print": green, 110 × 40, corner 8, a 16-pixel print icon; busy,
    // a small white spinner in the icon's place; disabled, the green at half opacity.
    static ButtonLook receiptPrint();
    // The bill's "Cash" and "Khata" tiles: 44 high, corner 10, the label centred; their
    // owner sets the fill and the label's colour for the choice made (setTints).
    static ButtonLook choiceTile();
    // The top bar's buttons: the icon 14 px in, then the label, 36 high, corner 10, the
    // theme's focus ring. Outlined in `colour` (its faint tint while pointed at), or filled
    // with it under a white label (lighter while pointed at).
    static ButtonLook barOutlined(const QColor &colour, const QString &icon);
    static ButtonLook barFilled(const QColor &colour, const QString &icon);
    // The table cards' buttons: 50 high across their place, corner 12, a bold white 12 label
    // with a 16-pixel icon, fitted to the width; the theme's focus ring. Filled with `fill`
    // (darker while pressed), or outlined: a dark translucent fill in a light 1.5 line.
    static ButtonLook cardFilled(const QColor &fill, const QString &icon);
    static ButtonLook cardOutlined(const QString &icon);
    // The table cards' pills: `height` high with round ends, a 12 semibold label in `text`
    // with a 16-pixel icon, fitted to the width; darker while pressed; the focus ring.
    static ButtonLook cardPill(const QColor &fill, const QColor &text, const QString &icon, int height = 28);

    // The shared widgets' own.
    // The green button raised on its soft green shadow, the icon before the white label, as
    // wide as they are ("Download Update").
    static ButtonLook raised(const QString &icon);
};

} // namespace dk
