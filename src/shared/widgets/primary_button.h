#pragma once
// The main action button of a form: filled in the theme's button style, as wide as its
// place and of the given height. While loading it ignores presses and shows three bouncing
// dots; content changes cross-fade over 220 ms.
#include <QAbstractButton>
#include <QVariantAnimation>
#include <functional>

namespace dk {

class PrimaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kCrossFadeMs = 220;
    static constexpr int kDotsCycleMs = 900;

    PrimaryButton(const QString &label, std::function<void()> onPressed, bool isLoading = false,
                  const QString &icon = QString(), int height = 50, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isLoading() const { return m_loading; }
    QString iconName() const { return m_icon; }

    void setLabel(const QString &label);
    void setLoading(bool loading);
    void setIconName(const QString &icon);
    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return bool(m_onPressed); }

    // The key of the content shown: "__loading__" for the dots, else the label.
    QString contentKey() const;
    bool isCrossFading() const { return m_fade.state() == QAbstractAnimation::Running; }
    bool isDotsAnimating() const { return m_dots.state() == QAbstractAnimation::Running; }

    // How far dot `index` (0..2) is lifted, in pixels (0..7), at `phase` (0..1) of the cycle.
    static qreal dotLift(int index, qreal phase);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void changeEvent(QEvent *) override;

private:
    struct Content
    {
        bool dots = false;
        QString label;
        QString icon;
    };
    Content currentContent() const;
    void contentChanged(const Content &before);
    void paintContent(QPainter &p, const Content &c, qreal opacity);
    void updateEnabled();
    void updateDots();

    QString m_label;
    std::function<void()> m_onPressed;
    bool m_loading;
    QString m_icon;
    int m_height;
    Content m_previous;
    QVariantAnimation m_fade;
    QVariantAnimation m_dots;
};

} // namespace dk
