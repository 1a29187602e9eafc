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
