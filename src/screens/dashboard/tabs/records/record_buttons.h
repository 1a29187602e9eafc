#pragma once
// The outlined button of the record tabs' forms.
#include "shared/widgets/hover_button.h"

#include <QColor>
#include <QString>
#include <functional>

namespace dk::records {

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
