#pragma once
#include <QAbstractButton>
#include <functional>

namespace dk {

// A text link in the brand green (Inter 14, weight 600), with an optional icon before it.
class TextLink : public QAbstractButton
{
    Q_OBJECT
public:
    TextLink(const QString &text, const QString &icon, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
};

} // namespace dk
