/*
 * Builds the "Khata Pending" dialog: an amber wallet icon, the title, a rich-text message naming
 * the member and the amount, an amber box with the outstanding amount, and the Cancel and Clear
 * Khata buttons. show() creates the dialog, hands it to ModalHost and turns the closing value into
 * the caller's optional answer. Both buttons close through answer() with a bool. The amount text
 * is computed once and used in both the message and the box.
 */
#include "screens/dashboard/tabs/members_tab/pending_khata_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/circle_icon.h"
#include "shared/widgets/boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace dk::members {

namespace {

class OutstandingBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Dark means a background lightness under 128 out of 255. There the box is amber at 12 %
        // with a 60 % border; on light pages it is pale amber with a 45 % border.
        const bool dark = AppColorSchemeX::colors(this).background.lightness() < 128;
        paintRoundedCard(this, dark ? withOpacity(tone::color(tone::amber), 0.12) : tone::color(tone::amberPale),
                         withOpacity(tone::color(tone::amber), dark ? 0.6 : 0.45), 12);
    }
};

void answer(QWidget *inside, bool value)
{
    // A bool QVariant is valid, so show() passes it on as true or false.
    ModalHost::close(inside, QVariant(value));
}

} // namespace

QString PendingKhataDialog::amountText(double balance)
{
    // For example, 1500.5 gives "PKR 1501" and -250 gives "PKR 250", because wholeRupees drops the
    // sign.
    return QStringLiteral("PKR ") + wholeRupees(balance);
}

PendingKhataDialog *PendingKhataDialog::show(QWidget *context, const QString &name, double balance, Answer onAnswer)
{
    auto *dialog = new PendingKhataDialog(name, balance);
    ModalHost::show(context, dialog, [onAnswer](const QVariant &result) {
        if (!onAnswer) return;
        // An invalid result, meaning a close without a value, reaches the caller as nullopt. With
        // no callback the result is dropped.
        onAnswer(result.isValid() ? std::optional<bool>(result.toBool()) : std::nullopt);
    });
    return dialog;
}

PendingKhataDialog::PendingKhataDialog(const QString &name, double balance)
    : DialogFrame(DialogFrameLook::member(380))
{
    setObjectName(QStringLiteral("pendingKhataDialog"));
    QVBoxLayout *col = body();
    col->setContentsMargins(24, 28, 24, 24);
    col->addWidget(new CircleIcon(QStringLiteral("account_balance_wallet"), 60, 30,
                                  withOpacity(tone::color(tone::amber), 0.14), tone::color(tone::amber), QColor(), 0,
                                  this),
                   0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto *title = dialogLabel(QStringLiteral("Khata Pending"), interFont(18, 700), mainText, this);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(8);

    const QString amount = amountText(balance);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::RichText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    // Name and amount are HTML-escaped because the label reads rich text; a name containing "<" or
    // "&" would otherwise be parsed as markup. The colour is inserted as its "#rrggbb" name.
    m_message->setText(QStringLiteral("\"%1\" still has a pending balance.<br>Please clear "
                                      "<b style=\"color:%3\">%2</b> before deleting this member.")
                           .arg(name.toHtmlEscaped(), amount.toHtmlEscaped(), tone::color(tone::amber).name()));
    // The font and muted colour are applied through watchTheme instead of once, with the colour
    // taken from the label itself.
    watchTheme(m_message, [this] { applyTextStyle(m_message, {interFont(13), mutedText(m_message)}); });
    col->addWidget(m_message);
    col->addSpacing(16);

    auto *box = new OutstandingBox(this);
    auto *bl = paddedColumn(box, {14, 12, 14, 12}, 4);
    auto *caption = dialogLabel(QStringLiteral("OUTSTANDING BALANCE"), interFont(10, 700, 0.6),
                                [](const QWidget *) { return QColor::fromRgba(tone::amberInk); }, box);
    caption->setAlignment(Qt::AlignCenter);
    bl->addWidget(caption);
    auto *big = dialogLabel(
        amount, interFont(22, 800), [](const QWidget *) { return tone::color(tone::amber); }, box);
    big->setObjectName(QStringLiteral("outstandingAmount"));
    big->setAlignment(Qt::AlignCenter);
    bl->addWidget(big);
    col->addWidget(box);
    col->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new OutlinedButton(
        ButtonLook::memberOutlined(), QStringLiteral("Cancel"), [this] { answer(this, false); }, this);
    m_clear = new FilledButton(
        ButtonLook::memberFilled(tone::color(tone::green)), QStringLiteral("Clear Khata"),
        [this] { answer(this, true); }, this);
    // Clear Khata is the button marked as the dialog's default.
    ModalRoute::markDefault(m_clear);
    m_clear->setIconName(QStringLiteral("receipt_long"));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_clear, 1);
    col->addLayout(buttons);
}

QString PendingKhataDialog::messageText() const
{
    // Reads the label's HTML back as plain text: tags are dropped, <br> becomes a line break and
    // escaped characters return to their own form.
    QTextDocument doc;
    doc.setHtml(m_message->text());
    return doc.toPlainText();
}

} // namespace dk::members
