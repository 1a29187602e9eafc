/*
 * Builds the shared pieces of the record forms: a close control and a Cancel/save row, and a
 * helper that shows a finished form in the modal host. The close control and Cancel both close
 * through ModalHost::close on the `card` they are given, so that card must be the widget the host
 * is showing. Save runs only the caller's `onSave`, which decides how and whether the dialog
 * closes.
 */
#include "screens/dashboard/tabs/records/form_card.h"

#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_host.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dk::records {

IconButton *dialogCloseButton(QWidget *card)
{
    auto *close = new IconButton(QStringLiteral("close"), 18, tone::color(tone::muted));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    // Because `card` is the connection's context object, the connection ends when the card is
    // destroyed, so a late click cannot reach a deleted card.
    QObject::connect(close, &QAbstractButton::clicked, card, [card] { ModalHost::close(card); });
    return close;
}

void addFormActions(QVBoxLayout *body, QWidget *card, const QString &saveLabel, std::function<void()> onSave)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Both buttons get stretch 1, so they split the row's width evenly, with 12 px between them.
    buttons->addWidget(new OutlinedButton(ButtonLook::recordOutlined(46), QStringLiteral("Cancel"),
                                          [card] { ModalHost::close(card); }),
                       1);
    auto *save = new FilledButton(ButtonLook::solid(tone::color(tone::green), 46), saveLabel, std::move(onSave));
    ModalRoute::markDefault(save);
    buttons->addWidget(save, 1);
    // The extra 4 px is added on top of the body's own spacing, between the last field and the
    // button row.
    body->addSpacing(4);
    body->addLayout(buttons);
}

void showFormCard(QWidget *context, QWidget *form, std::function<void(const QVariant &)> onResult)
{
    ModalOptions o = ModalOptions::withBarrierOpacity(0.54);
    o.insets = QMargins(24, 24, 24, 24);
    // `onResult` is moved into the host and later receives the value the form closed with.
    ModalHost::show(context, form, std::move(onResult), o);
}

} // namespace dk::records
