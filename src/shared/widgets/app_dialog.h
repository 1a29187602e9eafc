#pragma once
// The buttons of a banded dialog's action row (dialog_frame.h).
#include "shared/widgets/buttons/filled_button.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

namespace dk {

// The grey secondary button of a dialog's action row ("Cancel", "Close").
class DialogSecondaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    DialogSecondaryButton(const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void()> m_onPressed;
};

} // namespace dk
