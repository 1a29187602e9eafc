#pragma once
// What the filled and the outlined button share: a label with an optional leading icon, an
// action, a busy state that ignores taps and shows a spinner or three bouncing dots in the
// label's place, and sizes, all after a ButtonLook. A look with crossFade fades a new label
// (or the busy sign) in over the old one. Enter works it as Space does (KeyButton).
#include "shared/widgets/buttons/button_look.h"
#include "shared/widgets/key_button.h"

#include <QVariantAnimation>
#include <functional>

namespace dk {

class LabelledButton : public KeyButton
{
    Q_OBJECT
public:
    // (Abstract: made as a FilledButton or an OutlinedButton, which take these constructors.)
    LabelledButton(const ButtonLook &look, const QString &label, std::function<void()> onPressed,
                   QWidget *parent = nullptr);
    LabelledButton(const ButtonLook &look, const QString &label, std::function<void()> onPressed, bool isLoading,
                   QWidget *parent = nullptr);

    static constexpr int kCrossFadeMs = 220;
    static constexpr int kDotsCycleMs = 900;
    static constexpr int kSpinnerCycleMs = 1400;

    const ButtonLook &look() const { return m_look; }

    QString label() const { return text(); }
    // A fitted label (ButtonLook::Placement::Fitted) as drawn at the button's width, and
    // whether its icon is drawn.
    QString shownLabel() const;
    bool showsIcon() const;
    bool isLoading() const { return m_loading; }
    QString iconName() const { return m_look.icon; }

    void setLabel(const QString &label);
    void setLoading(bool loading);
    void setIconName(const QString &icon);
    void setFill(const QColor &fill);
    // The fill and the label's colour at once (for a button whose owner colours it by state).
    void setTints(const QColor &fill, const QColor &text);
    QColor fill() const { return m_look.fill.at(this); }
    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return bool(m_onPressed); }

    // The key of the content shown: "__loading__" while busy, else the label.
    QString contentKey() const;
    bool isCrossFading() const { return m_fade.state() == QAbstractAnimation::Running; }
    bool isDotsAnimating() const
    {
        return m_busy.state() == QAbstractAnimation::Running && m_look.busy == ButtonLook::Busy::Dots;
    }

    // How far dot `index` (0..2) is lifted, in pixels (0..7), at `phase` (0..1) of the cycle.
    static qreal dotLift(int index, qreal phase);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:

    // The shape under the label: the fill or the outline.
    virtual void paintShape(QPainter &p) = 0;
    // Where the shape and the centred label go: the button less the look's raised margins.
    QRect shapeArea() const { return rect().marginsRemoved(m_look.raisedMargins); }
    // The fill's colour for the state (enabled, pressed, pointed at) by the look's darkening.
    QColor shadedFill() const;

    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

    ButtonLook m_look;

private:
    struct Content
    {
        bool busy = false;
        QString label;
    };
    Content currentContent() const { return {m_loading, text()}; }
    void showLabel(const QString &label);
    bool fitsLabel() const { return m_look.placement == ButtonLook::Placement::Fitted; }
    QRect fittedRoom() const { return rect().adjusted(m_look.edge, 0, -m_look.edge, 0); }
    void contentChanged(const Content &before);
    void paintContent(QPainter &p, const Content &c, qreal opacity);
    // The label with its icon; `busy`: a spinner in the icon's place (Busy::SpinnerForIcon).
    void paintLabel(QPainter &p, const QString &label, bool busy = false);
    void paintIcon(QPainter &p, const QRectF &box, const QColor &colour, bool busy);
    // What shows the keyboard focus beside the shape (under or over the label, by the look).
    void paintFocusMark(QPainter &p);
    void updateEnabled();
    void updateBusy();

    std::function<void()> m_onPressed;
    bool m_loading;
    Content m_previous;
    QVariantAnimation m_fade;
    QVariantAnimation m_busy;
    // A fill that fades while pointed at (ButtonLook::hoverFadeMs): its colour now.
    void fadeHoverTo(bool pointedAt);
    QVariantAnimation m_hoverFade;
    QColor m_fadedFill;
};

} // namespace dk
