#pragma once
// The drawn check box of the sign-in forms and the "Keep me logged in" row.
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QLabel;

namespace dk {

class BoolNotifier;

// Shows `value`; a tap calls onChanged with the inverse. It changes only when the owner
// passes the new value back (setValue). Border, fill and mark animate over 150 ms.
class CheckboxCustom : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 150;

    CheckboxCustom(bool value, std::function<void(bool)> onChanged, int size = 20, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    // 0 = unchecked look, 1 = checked look; in between while animating.
    qreal progress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_value;
    std::function<void(bool)> m_onChanged;
    int m_size;
    qreal m_progress;
    QVariantAnimation m_anim;
    bool m_pressed = false;
};

// A check box of size 20 following a shared flag, an 8-pixel gap and "Keep me logged in".
// A tap on the box sets the flag to the box's new value; a tap on the text inverts it.
class RememberMeRow : public QWidget
{
    Q_OBJECT
public:
    explicit RememberMeRow(BoolNotifier *rememberMe, QWidget *parent = nullptr);

    CheckboxCustom *checkbox() const { return m_box; }
    QLabel *textLabel() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<BoolNotifier> m_flag;
    CheckboxCustom *m_box;
    QLabel *m_text;
};

} // namespace dk
