#pragma once
// The pieces the member dialogs are made of (in a DialogFrame of the member look): a round
// icon badge and a close cross; their action rows hold the shared filled and outlined buttons.
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace dk {
struct TextStyle;
}

namespace dk::members {

// An icon centred on a filled circle.
class CircleIcon : public QWidget
{
    Q_OBJECT
public:
    CircleIcon(const QString &icon, const QColor &color, const QColor &fill, int diameter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QColor m_color, m_fill;
};

// The small cross at a dialog's top right.
QAbstractButton *closeCross(std::function<void()> onClose, QWidget *parent);

// A plain-text label in a style whose colour follows the theme when `themed` gives it.
QLabel *dialogLabel(const QString &text, const QFont &font, std::function<QColor(const QWidget *)> color,
                    QWidget *parent);
QColor mainText(const QWidget *w);
QColor mutedText(const QWidget *w);

} // namespace dk::members
