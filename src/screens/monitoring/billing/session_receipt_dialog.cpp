/*
 * Builds the on-screen bill for a finished session as a tree of widgets. show wraps it in a
 * DialogFrame opened through ModalHost, with Close and Print Receipt buttons. Both buttons reach
 * the frame through a shared holder, because they are made before the frame that takes them. Print
 * Receipt closes this dialog first, then opens the thermal preview over the same window with its
 * own copy of the bill.
 */
#include "screens/monitoring/billing/session_receipt_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/money.h"
#include "screens/monitoring/billing/thermal_receipt_preview_dialog.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace dk {


namespace {

// Whole-rupee text with the currency prefix; the rounding or cutting of fractions is
// money::whole's.
QString wholePkr(double amount) { return QStringLiteral("PKR ") + money::whole(amount); }

// 40 equal segments, 1 pixel high, with equal gaps between them.
class DottedDivider : public QWidget
{
public:
    DottedDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Each slot holds a segment half its width, followed by a gap of the same size. For
        // example, at 400 pixels wide the slot is 10, so 5-pixel segments start at 0, 10, …, 390.
        const qreal slot = width() / 40.0;
        for (int i = 0; i < 40; ++i) p.fillRect(QRectF(i * slot, 0, slot / 2, 1), QColor::fromRgba(tone::line));
    }
};

// A caption over its value: the caption is small and faint, and the value is elided when its
// column is too narrow.
QWidget *cell(const QString &caption, const QString &value)
{
    auto *w = new QWidget;
    auto *l = bareColumn(w, 2);
    l->addWidget(makeLabel(caption, interStyle(10, 600, tone::faint)));
    l->addWidget(makeElidedLabel(value, interStyle(14, 600, tone::ink)));
    return w;
}

// Three equal columns, whatever they hold, so that rows line up under their header; the name
// in the first gives way, the mode or quantity and the amount at the right stay whole.
QHBoxLayout *threeColumns(const QStringList &texts, const TextStyle &style)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (int i = 0; i < texts.size(); ++i) {
        // The first text is elided so that it is the one to give way; the others get a minimum
        // width of their own size hint, so they are never cut.
        QLabel *l = i == 0 ? makeElidedLabel(texts[i], style) : makeLabel(texts[i], style);
        if (i > 0) l->setMinimumWidth(l->sizeHint().width());
        // With the width hint ignored and a stretch of 1 each, the columns split the row evenly
        // however long their texts are. This keeps data rows aligned under the header row.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The last column is right-aligned so that the amounts line up on the right edge.
        if (i == texts.size() - 1) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(l, 1);
    }
    return row;
}

// One row of the games or canteen table, padded by `pad` above and below; the header rows use 4
// and the item rows 3.
QWidget *tableRow(const QStringList &texts, const TextStyle &style, int pad)
{
    auto *w = new QWidget;
    auto *row = threeColumns(texts, style);
    row->setContentsMargins(0, pad, 0, pad);
    w->setLayout(row);
    return w;
}

// The caption stretches and pushes the value to the right, where it keeps its natural width.
QWidget *sumLine(const QString &caption, const QString &value, int pad)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, pad, 0, pad);
    row->addWidget(makeLabel(caption, interStyle(12, 400, tone::muted)), 1);
    row->addWidget(makeLabel(value, interStyle(13, 600, tone::ink)));
    return w;
}

} // namespace

QWidget *SessionReceiptDialog::buildBody(const SessionBill &bill)
{
    auto *body = new QWidget;
    // The object names set here ("sessionBill", "playerBox", "billAmount", "paymentBadge") let the
    // player box's stylesheet and outside code find these parts.
    body->setObjectName(QStringLiteral("sessionBill"));
    auto *col = bareColumn(body, 0);

    auto *icon = new QLabel;
    // The icon is rendered at the body's device pixel ratio so it stays sharp on high-density
    // screens.
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("sports_bar"), 32, QColor::fromRgba(tone::green), body->devicePixelRatioF()));
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addSpacing(6);
    col->addWidget(makeLabel(QStringLiteral("DORVEL KASPIN"), interStyle(16, 800, tone::ink)), 0, Qt::AlignHCenter);
    col->addWidget(makeLabel(QStringLiteral("Snooker Club Management"), interStyle(12, 400, tone::muted)), 0, Qt::AlignHCenter);
    col->addSpacing(16);
    col->addWidget(new DottedDivider);
    col->addSpacing(12);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(cell(QStringLiteral("TABLE NAME"), bill.tableName), 0, 0);
    grid->addWidget(cell(QStringLiteral("STARTED AT"), clockTime(bill.startTime)), 0, 1);
    grid->addWidget(cell(QStringLiteral("GAMES PLAYED"), QString::number(bill.gameCount)), 1, 0);
    grid->addWidget(cell(QStringLiteral("TOTAL GAMES"), QString::number(bill.gameCount)), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);
    col->addSpacing(6);
    col->addSpacing(10);

    // The games table and its Session Total appear only when the bill has games. The total is
    // bill.sessionTotal(), not a sum taken here.
    if (!bill.games.isEmpty()) {
        col->addWidget(tableRow({QStringLiteral("GAME"), QStringLiteral("MODE"), QStringLiteral("COST")}, interStyle(11, 700, tone::faint), 4));
        for (const QVariantMap &g : bill.games)
            col->addWidget(tableRow({billGameType(g), billGameMode(g), wholePkr(billGameCost(g))}, interStyle(13, 400, tone::ink), 3));
        col->addSpacing(6);
        col->addWidget(sumLine(QStringLiteral("Session Total"), wholePkr(bill.sessionTotal()), 0));
    }

    col->addSpacing(12);
    auto *player = new QWidget;
    player->setObjectName(QStringLiteral("playerBox"));
    // The selector matches only this box by its object name, so the border and background do not
    // spread to its child labels.
    player->setStyleSheet(QStringLiteral("#playerBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                              .arg(tone::color(tone::page).name(), tone::color(tone::line).name()));
    auto *pl = new QHBoxLayout(player);
    pl->setContentsMargins(12, 10, 12, 10);
    pl->addWidget(makeElidedLabel(QStringLiteral("PLAYER:  ") + bill.customer(), interStyle(13, 600, tone::ink)));
    col->addWidget(player);

    // The canteen section is left out entirely when no items were bought.
    if (!bill.canteenItems.isEmpty()) {
        col->addSpacing(12);
        col->addWidget(tableRow({QStringLiteral("CANTEEN ITEM"), QStringLiteral("QTY"), QStringLiteral("AMOUNT")}, interStyle(11, 700, tone::faint), 4));
        for (const SelectedCanteenItem &item : bill.canteenItems) {
            col->addWidget(tableRow({item.product.name, QString::number(item.quantity),
                                     wholePkr(item.product.cost * double(item.quantity))},
                                    interStyle(13, 400, tone::ink), 3));
        }
        col->addWidget(sumLine(QStringLiteral("Canteen Subtotal"), wholePkr(bill.canteenTotal()), 6));
    }

    col->addSpacing(8);
    col->addWidget(new DottedDivider);
    col->addSpacing(12);

    auto *totals = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(makeLabel(QStringLiteral("Total Payable"), interStyle(14, 700, tone::ink)));
    // The caption under Total Payable depends only on whether there are canteen items.
    left->addWidget(makeLabel(bill.canteenItems.isEmpty() ? QStringLiteral("Session charge only")
                                                      : QStringLiteral("Session + Canteen charges"),
                          interStyle(11, 400, tone::faint)));
    totals->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    // Total Payable shows bill.amount, the amount actually charged, which the bill carries as
    // given.
    QLabel *amount = makeLabel(wholePkr(bill.amount), interStyle(20, 800, tone::ink));
    amount->setObjectName(QStringLiteral("billAmount"));
    amount->setAlignment(Qt::AlignRight);
    right->addWidget(amount, 0, Qt::AlignRight);
    // Only khata gets the amber "ADDED TO KHATA" badge; every other mode shows the green "CASH
    // RECEIVED" badge.
    const bool khata = bill.paymentMode == LocalPaymentMode::khata;
    auto *badge = new Chip(khata ? QStringLiteral("ADDED TO KHATA") : QStringLiteral("CASH RECEIVED"),
                           ChipLook::pill(tone::color(khata ? tone::amberDeep : tone::greenDeep),
                                          tone::color(khata ? tone::amberTint : tone::syncedTint), interFont(10, 700), 6, 3));
    badge->setObjectName(QStringLiteral("paymentBadge"));
    badge->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
    right->addWidget(badge, 0, Qt::AlignRight);
    totals->addLayout(right);
    col->addLayout(totals);

    col->addSpacing(12);
    col->addWidget(new DottedDivider);
    col->addSpacing(8);
    col->addWidget(makeLabel(QStringLiteral("DORVEL KASPIN - SECURE BILLING SYSTEM"), interStyle(10, 600, tone::faint)), 0, Qt::AlignHCenter);
    return body;
}

ModalRoute *SessionReceiptDialog::show(QWidget *context, SessionBill bill)
{
    // The window is held by QPointer so the print callback can tell whether it still exists before
    // opening the preview over it.
    QPointer<QWidget> window = context ? context->window() : nullptr;
    // The holder starts empty and is filled once the frame exists, so a callback that runs before
    // then, or after the frame is gone, closes nothing.
    auto frameHolder = std::make_shared<QPointer<DialogFrame>>();
    auto close = [frameHolder] {
        if (*frameHolder) ModalHost::close(*frameHolder);
    };
    auto *closeButton = new OutlinedButton(ButtonLook::dialogSecondary(), QStringLiteral("Close"), close);
    // The bill is copied into the callback, so the preview still has it after this dialog is
    // closed and destroyed.
    auto *print = new FilledButton(ButtonLook::dialogPrimary(), QStringLiteral("Print Receipt"), [frameHolder, window, bill] {
        if (*frameHolder) ModalHost::close(*frameHolder);
        if (window) ThermalReceiptPreviewDialog::show(window, bill);
    });
    // The frame is 440 wide. Passing `close` as the frame's own close action makes a dismissal
    // take the same path as the Close button.
    auto *frame = new DialogFrame(kTitle, QString(), buildBody(bill), {closeButton, print}, close, 440);
    frame->setObjectName(QStringLiteral("sessionReceiptDialog"));
    *frameHolder = frame;
    return ModalHost::show(context, frame);
}

} // namespace dk
