#pragma once
// The pieces the member dialogs are made of (in a DialogFrame of the member look): a close
// cross and themed labels; their action rows hold the shared filled and outlined buttons.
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

// The small cross at a dialog's top right.
QAbstractButton *closeCross(std::function<void()> onClose, QWidget *parent);

// A plain-text label in a style whose colour follows the theme when `themed` gives it.
QLabel *dialogLabel(const QString &text, const QFont &font, std::function<QColor(const QWidget *)> color,
                    QWidget *parent);
QColor mainText(const QWidget *w);
QColor mutedText(const QWidget *w);

} // namespace dk::members
