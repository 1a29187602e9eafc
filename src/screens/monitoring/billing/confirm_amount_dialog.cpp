/*
 * Shows the modal that confirms the final amount of a bill and how it is paid. show builds the
 * body and creates a ConfirmAmountDialog as the state holder. It parents that holder to the
 * DialogFrame, so the holder lives and dies with the frame, and returns the modal route. of()
 * recovers the holder from a route. The field starts at the system bill, the Cash and Khata tiles
 * set the mode, and Proceed checks the amount and closes the modal before calling OnConfirm with
 * the amount and mode.
 */
#include "screens/monitoring/billing/confirm_amount_dialog.h"

#include "core/theme/tones.h"
#include "core/utils/money.h"
#include "shared/widgets/fields/digits_field.h"
#include "shared/widgets/amount_paste.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace dk {


ConfirmAmountDialog::ConfirmAmountDialog(std::optional<MemberModel> member, OnConfirm onConfirm, double systemBill)
    : m_member(std::move(member)), m_onConfirm(std::move(onConfirm)), m_systemBill(systemBill)
{
    // With a member the dialog opens on Khata.
    if (m_member) m_mode = LocalPaymentMode::khata;
}

ModalRoute *ConfirmAmountDialog::show(QWidget *context, std::optional<MemberModel> member, OnConfirm onConfirm,
                                      double systemBill)
{
    // Created without a parent; it is parented to the frame once the frame exists, below.
    auto *state = new ConfirmAmountDialog(member, std::move(onConfirm), systemBill);

    auto *body = new QWidget;
    auto *col = bareColumn(body, 0);
    col->addWidget(makeLabel(QStringLiteral("System Calculated Bill:"), interStyle(13, 500, tone::muted)));
    col->addSpacing(6);
    col->addWidget(makeLabel(QStringLiteral("PKR ") + money::whole(systemBill), interStyle(24, 800, tone::ink)));
    col->addSpacing(12);
    if (member) {
        // The name gives way (elided, whole in its tooltip): nothing else of the dialog moves.
        state->m_paymentFor = makeElidedLabel(QStringLiteral("Payment for ") + member->name, interStyle(14, 700, tone::ink), body);
        col->addWidget(state->m_paymentFor);
    }
    col->addSpacing(20);
    col->addWidget(makeLabel(QStringLiteral("Enter Final Amount to Charge:"), interStyle(13, 600, tone::ink)), 0, Qt::AlignLeft);
    col->addSpacing(8);
    // Prefilled with the system bill as money::whole formats it, so Proceed with no edits charges
    // that amount.
    state->m_field = new DigitsField(money::whole(systemBill), body);
    col->addWidget(state->m_field);
    // Why a paste was not entered, under the field while it stands.
    state->m_pasteNote = makeLabel(QString(), interStyle(12, 600, tone::red), body);
    state->m_pasteNote->setWordWrap(true);
    state->m_pasteNote->setContentsMargins(0, 6, 0, 0);
    col->addWidget(state->m_pasteNote);
    // Pastes are checked against the whole-rupee rule, and the reason a paste was refused appears
    // in m_pasteNote.
    AmountPaste::attach(state->m_field->edit(), AmountRule::wholeRupees(), AmountPaste::noteIn(state->m_pasteNote));
    if (member) {
        col->addSpacing(14);
        auto *notice = new QWidget(body);
        notice->setObjectName(QStringLiteral("memberNotice"));
        notice->setStyleSheet(QStringLiteral("#memberNotice { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                  .arg(tone::color(tone::amberTint).name(), tone::color(tone::amberLine).name()));
        auto *nl = new QHBoxLayout(notice);
        nl->setContentsMargins(12, 10, 12, 10);
        nl->setSpacing(8);
        auto *icon = new QLabel(notice);
        icon->setPixmap(AppIcon::pixmap(QStringLiteral("warning_amber"), 18, QColor::fromRgba(tone::amberDeep), body->devicePixelRatioF()));
        nl->addWidget(icon, 0, Qt::AlignTop);
        state->m_notice = makeLabel(QStringLiteral("Member assigned — choose cash or add to their khata."), interStyle(13, 500, tone::amberInk), notice);
        state->m_notice->setWordWrap(true);
        nl->addWidget(state->m_notice, 1);
        col->addWidget(notice);
    }
    col->addSpacing(16);
    col->addWidget(makeLabel(QStringLiteral("Payment Method:"), interStyle(13, 600, tone::ink)), 0, Qt::AlignLeft);
    col->addSpacing(8);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    state->m_cash = new FilledButton(ButtonLook::choiceTile(), QStringLiteral("Cash"), {}, body);
    state->m_khata = new FilledButton(ButtonLook::choiceTile(), QStringLiteral("Khata"), {}, body);
    tiles->addWidget(state->m_cash, 1);
    tiles->addWidget(state->m_khata, 1);
    col->addLayout(tiles);
    // state is the connection context, so the connections end when the state object is destroyed.
    QObject::connect(state->m_cash, &QAbstractButton::clicked, state, [state] { state->setMode(LocalPaymentMode::cash); });
    QObject::connect(state->m_khata, &QAbstractButton::clicked, state, [state] { state->setMode(LocalPaymentMode::khata); });
    // Khata stays clickable without a member but setMode ignores it; the arrow cursor reflects
    // that.
    if (!member) state->m_khata->setCursor(Qt::ArrowCursor);
    // Paints the tiles for the mode chosen in the constructor.
    state->paintTiles();

    // The button lambdas can outlive the state object, so they check this guard before using it.
    QPointer<ConfirmAmountDialog> guard(state);
    state->m_cancel = new OutlinedButton(ButtonLook::dialogSecondary(), QStringLiteral("Cancel"), [guard] {
        if (guard) ModalHost::close(guard->m_frame);
    });
    state->m_proceed = new FilledButton(ButtonLook::dialogPrimary(), QStringLiteral("Proceed to Payment"), [guard] {
        if (guard) guard->proceed();
    });
    state->m_frame = new DialogFrame(kTitle, QString(), body, {state->m_cancel, state->m_proceed}, {}, 420);
    // Parenting ties the state's lifetime to the frame; of() relies on finding it as a child of
    // the route's content.
    state->setParent(state->m_frame);
    // The dialog itself takes the focus first, so the field is not focused when it opens.
    state->m_frame->setFocusPolicy(Qt::TabFocus);

    // Esc is Cancel; a tap outside does nothing.
    ModalOptions options;
    options.barrierDismissible = false;
    return ModalHost::show(context, state->m_frame, {}, options);
}

ConfirmAmountDialog *ConfirmAmountDialog::of(ModalRoute *route)
{
    return route && route->content() ? route->content()->findChild<ConfirmAmountDialog *>() : nullptr;
}

void ConfirmAmountDialog::setMode(LocalPaymentMode mode)
{
    if (mode == LocalPaymentMode::khata && !m_member) return; // inert without a member
    m_mode = mode;
    paintTiles();
}

void ConfirmAmountDialog::paintTiles()
{
    const bool cash = m_mode == LocalPaymentMode::cash;
    const QColor white = tone::color(tone::white);
    const QColor idleFill = tone::color(tone::softFill);
    const QColor idleText = tone::color(tone::muted);
    m_cash->setTints(cash ? tone::color(tone::green) : idleFill, cash ? white : idleText);
    // Without a member Khata is always painted inert, whatever the mode.
    if (!m_member) m_khata->setTints(tone::color(tone::inertFill), idleText);
    else m_khata->setTints(cash ? idleFill : tone::color(tone::red), cash ? idleText : white);
}

std::optional<double> ConfirmAmountDialog::enteredAmount() const
{
    const QString text = m_field->text();
    // An empty field means the system bill. For example, clearing the field on a bill of 1500
    // charges 1500.
    if (text.isEmpty()) return m_systemBill;
    bool ok = false;
    const double amount = text.toDouble(&ok);
    // Too many digits for a finite number is no amount at all.
    if (!ok || !std::isfinite(amount)) return std::nullopt;
    return amount;
}

void ConfirmAmountDialog::proceed()
{
    // m_confirmed stops a second click from confirming twice.
    if (m_confirmed) return;
    const std::optional<double> amount = enteredAmount();
    // Zero is refused, so an empty field on a system bill of 0 cannot proceed.
    if (!amount || !std::isfinite(*amount) || *amount <= 0) {
        MessageBarHost::show(m_frame, kRefused, MessageBarOptions::error(3000));
        return;
    }
    m_confirmed = true;
    // The callback and mode are copied first because closing the frame may destroy this object
    // along with it.
    OnConfirm onConfirm = m_onConfirm;
    const LocalPaymentMode mode = m_mode;
    ModalHost::close(m_frame);
    if (onConfirm) onConfirm(*amount, mode);
}

} // namespace dk
