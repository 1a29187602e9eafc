/*
 * Builds the delete confirmation and carries its answer back. show() creates the dialog, hands it
 * to ModalHost and turns the modal's QVariant result into the optional bool the caller receives.
 * Each button closes the modal with its own value, while a result without a value becomes nullopt.
 */
#include "screens/dashboard/tabs/members_tab/confirm_delete_member_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/circle_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::members {

ConfirmDeleteMemberDialog *ConfirmDeleteMemberDialog::show(QWidget *context, const QString &name, Answer onAnswer)
{
    // The dialog is created here and not by the caller, since its constructor is private.
    auto *dialog = new ConfirmDeleteMemberDialog(name);
    ModalHost::show(context, dialog, [onAnswer](const QVariant &result) {
        // A null callback is allowed; the answer is then dropped.
        if (!onAnswer) return;
        onAnswer(result.isValid() ? std::optional<bool>(result.toBool()) : std::nullopt);
    });
    return dialog;
}

ConfirmDeleteMemberDialog::ConfirmDeleteMemberDialog(const QString &name)
    : DialogFrame(DialogFrameLook::member(360))
{
    setObjectName(QStringLiteral("confirmDeleteMemberDialog"));
    QVBoxLayout *col = body();
    col->setContentsMargins(24, 28, 24, 24);
    col->addWidget(new CircleIcon(QStringLiteral("delete_outline"), 60, 30, withOpacity(tone::color(tone::red), 0.12),
                                  tone::color(tone::red), QColor(), 0, this),
                   0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto *title = dialogLabel(QStringLiteral("Delete Member?"), interFont(18, 700), mainText, this);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(8);
    // The name is inserted as it is, inside quotes; word wrap below keeps a long name within the
    // dialog's width.
    m_message = dialogLabel(QStringLiteral("Remove \"%1\" from the directory?\nThis action cannot be undone.").arg(name),
                            interFont(13), mutedText, this);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    col->addWidget(m_message);
    col->addSpacing(22);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new OutlinedButton(
        ButtonLook::memberOutlined(), QStringLiteral("Cancel"), [this] { ModalHost::close(this, QVariant(false)); },
        this);
    m_delete = new FilledButton(
        ButtonLook::memberFilled(tone::color(tone::red)), QStringLiteral("Delete"),
        [this] { ModalHost::close(this, QVariant(true)); }, this);
    ModalRoute::markDestructive(m_delete);
    // Both buttons get stretch 1, so they share the row equally.
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_delete, 1);
    col->addLayout(buttons);
}

QString ConfirmDeleteMemberDialog::messageText() const
{
    return m_message->text();
}

} // namespace dk::members
