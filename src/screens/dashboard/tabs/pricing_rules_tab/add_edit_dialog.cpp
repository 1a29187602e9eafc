/*
 * Shows a modal form for adding or editing a pricing rule, made of a game type, a price and a
 * billing type. The static show builds the dialog and awaits the modal. The constructor fills the
 * fields from the rule being edited and wires each control to change member state and call
 * refresh, which pushes that state back into the widgets and the error banner. Game types that
 * another rule already prices are listed with a suffix and disabled, so a type cannot be chosen
 * twice. Save runs submit, which checks the type, passes type, price and API rate string to the
 * caller's callback, and then closes the dialog.
 */
#include "screens/dashboard/tabs/pricing_rules_tab/add_edit_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/money.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"
#include "shared/widgets/amount_paste.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/buttons/tile_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/fields/labelled.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_await.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace dk {


// The await lasts until the modal is dismissed; currentRules serves only to mark which game types
// are already taken.
QCoro::Task<> PricingFormDialog::show(QWidget *context, OnSubmit onSubmit, std::optional<PriceListModel> rule,
                                      QList<PriceListModel> currentRules)
{
    auto *dialog = new PricingFormDialog(std::move(onSubmit), std::move(rule), std::move(currentRules));
    ModalOptions options = ModalOptions::withBarrierOpacity(0.54);
    co_await showModal(context, dialog, options);
}

PricingFormDialog::PricingFormDialog(OnSubmit onSubmit, std::optional<PriceListModel> rule,
                                     QList<PriceListModel> currentRules, QWidget *parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit)), m_rule(std::move(rule)), m_rules(std::move(currentRules)),
      m_billingType(pricing_rules::kFixedLabel)
{
    setObjectName(QStringLiteral("pricingFormDialog"));
    setMaximumWidth(400);
    auto *outer = bareColumn(this);
    auto *card = new DialogFrame(DialogFrameLook::light(400, 24));
    outer->addWidget(card);
    QVBoxLayout *col = card->body();

    QString priceText = QStringLiteral("0.00");
    // In edit mode the fields start from the rule: cost is formatted to two decimals and the API
    // rate type is turned into a display label through toDisplayRate.
    if (m_rule) {
        m_selectedType = m_rule->gameType;
        priceText = money::twoDecimals(m_rule->cost);
        m_billingType = toDisplayRate(m_rule->rateType);
    }

    auto *head = new QHBoxLayout;
    m_title =
        interLabel(isEdit() ? QStringLiteral("Edit Pricing Rule") : QStringLiteral("Define New Pricing"), 18, 700, tone::ink);
    head->addWidget(m_title, 1);
    QAbstractButton *close = closeTile([this] { ModalHost::close(this); });
    m_close = close;
    head->addWidget(close);
    col->addLayout(head);
    col->addSpacing(16);

    auto *banner = new RoundedCard(nullptr, 10, tone::redPale, tone::redEdge, 1);
    auto *bannerRow = paddedRow(banner, {12, 10, 12, 10}, 8);
    bannerRow->addWidget(new IconView(QStringLiteral("error"), 18, tone::color(tone::red)));
    m_bannerText = interLabel(QString(), 13, 500, tone::red);
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    m_banner = banner;
    col->addWidget(banner);
    col->addSpacing(12);

    // The dropdown starts with no items; the refresh at the end of the constructor fills them and
    // disables the taken ones.
    m_type = new AppDropdown<QString>(m_selectedType, {}, [this](const QString &item) { chooseType(item); },
                                      QStringLiteral("Select Game Type"), QStringLiteral("sports_bar"));
    addLabelled(col, new FieldLabel(QStringLiteral("GAME TYPE")), m_type);
    col->addSpacing(16);

    m_price = new InputFrame;
    m_price->setStyleProvider([](const QWidget *) { return InputFrameStyle::light(44, 14, 500); });
    m_price->setLeadingIcon(QStringLiteral("currency_rupee"), 18);
    m_price->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_price->lineEdit()->setText(priceText);
    // Keeps only the longest valid prefix, so typing "12.345" leaves "12.34" and "12a" leaves
    // "12". Setting the filtered text fires textChanged again, but that pass finds nothing to
    // change, so the loop ends. The cursor is clamped to the shorter text.
    connect(m_price->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString kept = filterPrice(t);
        if (kept != t) {
            QLineEdit *e = m_price->lineEdit();
            const int cursor = qMin(e->cursorPosition(), int(kept.size()));
            e->setText(kept);
            e->setCursorPosition(cursor);
        }
    });
    // A paste is read as one price; when it cannot be, the banner says why until the next edit
    // (the missing game type stays until Save).
    AmountPaste::attach(m_price->lineEdit(), AmountRule::cost(), [this](const QString &why) {
        if (!why.isEmpty()) m_error = why;
        else if (m_error != kSelectType) m_error.clear();
        refresh();
    });
    addLabelled(col, new FieldLabel(QStringLiteral("GAME PRICE (PKR)")), m_price);
    col->addSpacing(16);

    m_billing = new AppDropdown<QString>(m_billingType, {pricing_rules::kFixedLabel, pricing_rules::kPerMinuteLabel},
                                         [this](const QString &label) { chooseBilling(label); }, QString());
    addLabelled(col, new FieldLabel(QStringLiteral("BILLING TYPE")), m_billing);
    col->addSpacing(24);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new OutlinedButton(ButtonLook::tabOutlined(), QStringLiteral("Cancel"), [this] {
        // Cancel is ignored while saving, so the form stays open until the callback returns.
        if (!m_isSaving)
            ModalHost::close(this);
    });
    m_cancel = cancel;
    buttons->addWidget(cancel, 1);
    m_save = new FilledButton(ButtonLook::primary(46), isEdit() ? QStringLiteral("Update") : QStringLiteral("Save"),
                              [this] { submit(); });
    ModalRoute::markDefault(m_save);
    buttons->addWidget(m_save, 1);
    col->addLayout(buttons);
    // Fills the type dropdown and hides the empty banner before the dialog is first shown.
    refresh();
}

QString PricingFormDialog::title() const
{
    return m_title->text();
}

QLineEdit *PricingFormDialog::priceEdit() const
{
    return m_price->lineEdit();
}

QSet<QString> PricingFormDialog::usedTypes() const
{
    QSet<QString> used;
    for (const PriceListModel &r : m_rules) {
        // The rule being edited is skipped by id, so its own game type stays selectable while
        // editing it.
        if (m_rule && r.id == m_rule->id)
            continue;
        used.insert(r.gameType);
    }
    return used;
}

QStringList PricingFormDialog::dropdownItems() const
{
    const QSet<QString> used = usedTypes();
    QStringList items;
    for (const QString &type : kGameTypes)
        items << (used.contains(type) ? type + QStringLiteral(" (") + kAlreadyAdded + QLatin1Char(')') : type);
    return items;
}

QStringList PricingFormDialog::disabledItems() const
{
    QStringList out;
    for (const QString &item : dropdownItems())
        if (item.contains(kAlreadyAdded))
            out << item;
    return out;
}

void PricingFormDialog::chooseType(const QString &item)
{
    // Refuses a taken entry even if the dropdown passes it through.
    if (item.contains(kAlreadyAdded))
        return;
    m_selectedType = item;
    refresh();
}

void PricingFormDialog::chooseBilling(const QString &label)
{
    m_billingType = label;
    refresh();
}

QString PricingFormDialog::filterPrice(const QString &text)
{
    // The pattern is anchored only at the start, so the match is the longest leading run of
    // digits, an optional dot and up to two decimals. For example "1.2.3" gives "1.2", while ".5"
    // and "abc" give an empty string.
    static const QRegularExpression rule(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch m = rule.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

double PricingFormDialog::parsePrice(const QString &text)
{
    QString t = text.trimmed();
    // A trailing dot left over from typing, as in "5.", is dropped before conversion. Text that
    // still fails to convert, such as an empty field, counts as 0.
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

void PricingFormDialog::refresh()
{
    // The items are rebuilt from m_rules on every call, and then the current selection and billing
    // label are set again.
    m_type->setItems(dropdownItems());
    m_type->setDisabledItems(disabledItems());
    m_type->setValue(m_selectedType);
    m_billing->setValue(m_billingType);
    m_bannerText->setText(m_error);
    m_banner->setVisible(!m_error.isEmpty());
    // While saving, Save shows its loading state and Cancel is disabled; the close tile is left as
    // it is.
    m_save->setLoading(m_isSaving);
    m_cancel->setEnabled(!m_isSaving);
}

QCoro::Task<> PricingFormDialog::submit()
{
    // A second press of Save during the await returns at once.
    if (m_isSaving)
        co_return;
    // With no type chosen, the banner shows kSelectType, which paste results do not clear.
    if (!m_selectedType || m_selectedType->isEmpty()) {
        m_error = kSelectType;
        refresh();
        co_return;
    }
    const double price = parsePrice(m_price->lineEdit()->text());
    // The saving flag is set and refresh runs before the await, so the buttons stay locked while
    // the callback runs.
    m_isSaving = true;
    m_error.clear();
    refresh();
    // The close tile stays enabled, so the dialog may go away during the await. self becomes null
    // in that case, and type and rate are copied to locals so that nothing reads members
    // afterwards.
    QPointer<PricingFormDialog> self(this);
    OnSubmit onSubmit = m_onSubmit; // the form may go while the callback runs
    const QString type = *m_selectedType;
    const QString rate = toApiRateType(m_billingType);
    if (onSubmit)
        co_await onSubmit(type, price, rate);
    // Closes the dialog after the callback finishes, whatever the callback did, provided the
    // dialog still exists.
    if (self)
        ModalHost::close(self.data());
}

} // namespace dk
