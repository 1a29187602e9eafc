#pragma once
// The painted box of a single-line input: fill, rounded border that follows focus, error
// and enabled state, an optional leading icon zone and trailing control, and a frameless
// QLineEdit inside. The look comes from a style provider, asked again at each theme change.
#include "core/theme/app_theme.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace dk {

class IconView;

struct InputFrameStyle
{
    QColor fill;
    QColor errorFill; // invalid: same as fill
    BorderSide rest, focused, error, focusedError, disabled;
    qreal radius = 12;
    int paddingH = 14;
    int height = 48;
    QColor iconFocused, iconIdle;
    TextStyle text;
    QColor hintColor;

    // The theme's input decoration (fill, borders, radius 12, icon colours) with Inter text.
    static InputFrameStyle fromTheme(const ThemeData &t, qreal textPx = 15, int textWeight = 400);

    // The named looks of the screens' fields; each screen's fields take one of these.
    // A white field in both themes: light grey outline, green and thicker while focused,
    // radius 10, 12 px inside, faint hint and idle icon; an error looks like the rest.
    static InputFrameStyle light(int height, qreal textPx, int textWeight = 400);
    // The same field that shows errors: pale red fill, red outline.
    static InputFrameStyle lightChecked(int height, qreal textPx, int textWeight = 400);
    // The phone field of the member dialogs: lightChecked, 48 high, 14 px inside, the idle icon
    // muted, a faded outline while disabled.
    static InputFrameStyle phone();
    // The search field of the country picker: the phone field on the page's grey, a thin focus.
    static InputFrameStyle countrySearch();
    // The search field of a dashboard tab's header: light, radius 8, the icon faint throughout.
    static InputFrameStyle tabSearch(int height);
    // A field of the record dialogs of the dashboard's tabs: the theme's, on the page colour
    // (the input fill in the dark theme), radius 10, the theme's border.
    static InputFrameStyle record(const ThemeData &t, qreal textPx, int height, int paddingH);
    // The record dialogs' form field (46 high): a 2 px green focus, red errors, a faint icon.
    static InputFrameStyle recordForm(const ThemeData &t);
    // The record tabs' search box.
    static InputFrameStyle recordSearch(const ThemeData &t, int height);
    // A field of the member dialogs and header on `fill`: the theme's, radius 10, green focus,
    // red errors on a pale red fill.
    static InputFrameStyle member(const ThemeData &t, const QColor &fill, int height, qreal textPx, int paddingH = 12);
    // The member dialogs' field (46 high, 14 px text): member on the page colour, the input
    // fill in a dark theme.
    static InputFrameStyle memberDialog(const ThemeData &t);
    // The Members tab's search box (38 high, 13 px text, 10 px inside): member on white, the
    // input fill in a dark theme.
    static InputFrameStyle memberSearch(const ThemeData &t);
    // The table dialog's field: lightChecked, 46 high, 14 px medium text, its icon faint, red
    // while in error.
    static InputFrameStyle tableDialog(bool error);
};

class InputFrame : public QWidget
{
    Q_OBJECT
public:
    explicit InputFrame(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }

    void setStyleProvider(std::function<InputFrameStyle(const QWidget *)> provider);
    void setLeadingIcon(const QString &name, int size = 20); // empty name: none
    void setLeadingWidget(QWidget *w);                       // in place of an icon
    void setTrailingWidget(QWidget *w);
    void setError(bool error);
    bool hasError() const { return m_error; }
    bool isFocused() const;
    // Re-reads the style (theme change) and repaints.
    void refreshStyle();
    const InputFrameStyle &frameStyle() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void updateIconColor();

    QLineEdit *m_edit;
    QHBoxLayout *m_row;
    QPointer<IconView> m_icon;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    std::function<InputFrameStyle(const QWidget *)> m_provider;
    InputFrameStyle m_style;
    bool m_error = false;
};

} // namespace dk
