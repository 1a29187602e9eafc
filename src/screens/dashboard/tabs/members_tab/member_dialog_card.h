#pragma once
// The pieces the member dialogs are made of (in a DialogFrame of the member look): the filled
// and outlined buttons of their action rows, a round icon badge and a close cross.
#include "shared/widgets/dialog_frame.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace dk {
class Spinner;
struct TextStyle;
}

namespace dk::members {

// A 46-pixel button of a dialog: filled in `fill` with white text (and an optional icon), or
// outlined in the theme's border with the main text colour. While loading it shows a small
// white spinner in place of its text and ignores taps.
class DialogButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Kind { Filled, Outlined };
    DialogButton(Kind kind, const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);
    void setFill(const QColor &fill) { m_fill = fill; update(); }
    void setIconName(const QString &icon) { m_icon = icon; update(); }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
    QColor m_fill;
    QString m_icon;
    std::function<void()> m_onPressed;
    bool m_loading = false;
    Spinner *m_spinner;
};

// An icon centred on a filled circle.
class CircleIcon : public QWidget
{
    Q_OBJECT
public:
    CircleIcon(const QString &icon, const QColor &color, const QColor &fill, int diameter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QColor m_color, m_fill;
};

// The small cross at a dialog's top right.
QAbstractButton *closeCross(std::function<void()> onClose, QWidget *parent);

// A plain-text label in a style whose colour follows the theme when `themed` gives it.
QLabel *dialogLabel(const QString &text, const QFont &font, std::function<QColor(const QWidget *)> color,
                    QWidget *parent);
QColor mainText(const QWidget *w);
QColor mutedText(const QWidget *w);

} // namespace dk::members
