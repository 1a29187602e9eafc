/*
 * Builds and runs the delete confirmation for one pricing rule. show wraps a new
 * DeletePricingDialog in a modal with a 0.54 barrier and turns the modal's QVariant answer into an
 * optional bool. The two buttons close the modal through ModalHost::close with true or false. Any
 * answer that is not a valid QVariant becomes std::nullopt, so the caller can tell "no decision"
 * apart from an explicit cancel.
 */
#include "screens/dashboard/tabs/pricing_rules_tab/delete_pricing_dialog.h"

#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_await.h"
#include "shared/widgets/circle_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk {


QCoro::Task<std::optional<bool>> DeletePricingDialog::show(QWidget *context, QString gameType)
{
    auto *dialog = new DeletePricingDialog(gameType);
    ModalOptions options = ModalOptions::withBarrierOpacity(0.54);
    // Suspends until the modal closes. The buttons built in the constructor close it with true or
    // false.
    const QVariant answer = co_await showModal(context, dialog, options);
    // An invalid answer means neither button gave one; it is reported as no answer instead of
    // being read as false by toBool.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

DeletePricingDialog::DeletePricingDialog(const QString &gameType, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("deletePricingDialog"));
    // Matches the 360-pixel width given to the card, so the dialog never grows wider than its
    // card.
    setMaximumWidth(360);
    auto *outer = bareColumn(this);
    auto *card = new DialogFrame(DialogFrameLook::light(360, 24));
    outer->addWidget(card);
    QVBoxLayout *col = card->body();
    col->addWidget(new CircleIcon(QStringLiteral("warning_amber"), 64, 30, tone::color(tone::amberPale),
                                  tone::color(tone::amber), tone::color(tone::amber), 2),
                   0, Qt::AlignHCenter);
    col->addSpacing(16);
    QLabel *title = interLabel(QStringLiteral("Delete Pricelist?"), 18, 700, tone::ink);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(8);
    // The rule name gets its own quoted line. For example, gameType "8 Ball" gives the line "\"8
    // Ball\" pricing rule?". The lines are kept in m_lines so messageLines can return them, and
    // they are joined with newlines for the label.
    m_lines = {QStringLiteral("Are you sure you want to delete"),
               QLatin1Char('"') + gameType + QStringLiteral("\" pricing rule?"),
               QStringLiteral("This action cannot be undone.")};
    QLabel *message = interLabel(m_lines.join(QLatin1Char('\n')), 14, 400, tone::muted);
    message->setObjectName(QStringLiteral("deleteMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    col->addWidget(message);
    col->addSpacing(22);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *yes = new FilledButton(ButtonLook::tabFilled(tone::color(tone::red), 46), QStringLiteral("YES, DELETE"),
                                 [this] { ModalHost::close(this, true); });
    yes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ModalRoute::markDestructive(yes);
    m_yes = yes;
    // Both buttons take stretch 1, so they split the row equally.
    buttons->addWidget(yes, 1);
    auto *cancel = new OutlinedButton(ButtonLook::tabOutlined(), QStringLiteral("CANCEL"),
                                      [this] { ModalHost::close(this, false); });
    m_cancel = cancel;
    buttons->addWidget(cancel, 1);
    col->addLayout(buttons);
}

} // namespace dk
