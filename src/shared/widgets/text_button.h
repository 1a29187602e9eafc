#pragma once
// A flat button of text with an optional leading icon, tinted on hover ("Back to
// Monitoring", "Later").
#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace dk {

class TextButton : public QAbstractButton
{
    Q_OBJECT
public:
    TextButton(const QString &label, const QColor &color, const QFont &font, const QString &iconName = QString(),
               QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    static constexpr int kPadX = 10;
    static constexpr int kPadY = 8;
    static constexpr int kGap = 6;

    QColor m_color;
    QString m_icon;
    bool m_hover = false;
};

} // namespace dk
