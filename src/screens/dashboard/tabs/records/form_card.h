#pragma once
// The pieces the record dialogs' forms are built from (in a DialogFrame of the record look):
// captions, the close control, the Cancel/save foot, and showing a form in the modal host.
#include "shared/widgets/dialog_frame.h"

#include <QVariant>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace dk {
class IconButton;
} // namespace dk

namespace dk::records {

// The pieces of the record forms (their fields take their captions with labelled()): the
// close control of a title row (closes `card`'s dialog, answering nothing); the foot of a
// form ("Cancel", which closes it answering nothing, and the green `saveLabel` button, 46 px
// high, side by side, 4 px below the rest); and the form shown in the modal host (barrier
// 54 %, 24 px around it), `onResult` receiving what it closed with.
IconButton *dialogCloseButton(QWidget *card);
void addFormActions(QVBoxLayout *body, QWidget *card, const QString &saveLabel, std::function<void()> onSave);
void showFormCard(QWidget *context, QWidget *form, std::function<void(const QVariant &)> onResult);

} // namespace dk::records
