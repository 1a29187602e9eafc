#pragma once
// The square icon tiles of the dashboard's tabs: a tile holding one icon that runs an action
// when tapped (tinted while pointed at, if asked), and the dialogs' close tile.
#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <functional>

namespace dk {

// A square tile holding one icon; a tap anywhere on it runs the action. With `hoverTint`
// the tile takes the icon colour at 15 % opacity while pointed at (over 120 ms).
class TileButton : public QAbstractButton
{
public:
    static constexpr int kHoverMs = 120;
    TileButton(const QString &icon, int iconPx, QRgb iconColour, QRgb tileColour, std::function<void()> onTap,
               bool hoverTint, int side = 32, QWidget *parent = nullptr);
    QString iconName() const { return m_icon; }
    QColor iconColour() const { return m_iconColour; }
    QColor tileColour() const { return m_tileColour; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString m_icon;
    int m_iconPx;
    QColor m_iconColour, m_tileColour;
    bool m_hoverTint;
    bool m_hovered = false;
    QVariantAnimation m_hover;
};

// The close button of the dialogs: a cross on a grey tile.
QAbstractButton *closeTile(std::function<void()> onTap);

} // namespace dk
