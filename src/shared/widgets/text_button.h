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
    QColor m_color;
    QString m_icon;
    bool m_hover = false;
};

} // namespace dk
