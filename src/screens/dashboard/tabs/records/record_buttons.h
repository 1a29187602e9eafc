#pragma once
// The filled and outlined buttons of the record tabs' heads and forms.
#include "shared/widgets/hover_button.h"

#include <QColor>
#include <QString>
#include <functional>

namespace dk::records {

// A filled button: white bold text (and an optional leading icon) on `fill`, corner 8.
class SolidButton : public HoverButton
{
    Q_OBJECT
public:
    SolidButton(const QString &label, const QString &icon, const QColor &fill, int height,
                std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QColor m_fill;
    int m_height;
};

// An outlined grey button ("Cancel").
class OutlineButton : public HoverButton
{
    Q_OBJECT
public:
    OutlineButton(const QString &label, int height, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_height;
};

} // namespace dk::records
