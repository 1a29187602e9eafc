/*
 * Implements the small pieces that the desktop table and the mobile list share: the empty-state
 * card, the tooltips of the edit and delete tiles, the rule icon tile, the price label and the
 * title row with its count badge. The helpers that return widgets create them without a parent.
 * The layout they are added to then takes them over.
 */
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_controls.h"

#include "core/theme/tones.h"
#include "core/utils/money.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/lists/list_parts.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::pricing_rules {


EmptyBox::EmptyBox(QWidget *parent) : RoundedCard(parent, 12)
{
    setObjectName(QStringLiteral("pricingEmptyBox"));
    auto *col = paddedColumn(this, {40, 40, 40, 40}, 10);
    col->addWidget(new IconView(QStringLiteral("payments"), 48, tone::color(tone::hintGrey)), 0, Qt::AlignHCenter);
    QLabel *label = interLabel(QStringLiteral("No pricing rules added yet"), 14, 500, tone::faint);
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(label);
}

void sayActions(QWidget *edit, QWidget *remove)
{
    edit->setToolTip(QStringLiteral("Edit pricing rule"));
    remove->setToolTip(QStringLiteral("Delete pricing rule"));
}

QWidget *ruleIconTile() { return accentIconTile(QStringLiteral("sports_bar")); }

QString priceNumber(double cost)
{
    // All price text goes through money::twoDecimals, so rows and cards agree. For example, a cost
    // of 250 shows as "250.00".
    return money::twoDecimals(cost);
}

QWidget *priceText(double cost, bool green)
{
    auto *w = new QWidget;
    auto *row = bareRow(w, 4);
    QLabel *number = interLabel(priceNumber(cost), 15, 700, green ? tone::green : tone::ink);
    number->setObjectName(QStringLiteral("priceNumber"));
    // Baseline alignment keeps the 15-point number and the 11-point "Rs." on one text line despite
    // their different sizes.
    row->addWidget(number, 0, Qt::AlignBaseline);
    row->addWidget(interLabel(QStringLiteral("Rs."), 11, 500, tone::faint), 0, Qt::AlignBaseline);
    // The trailing stretch keeps the pair left-aligned when the cell is wider than the text.
    row->addStretch(1);
    return w;
}

QWidget *ratesTitle(const QString &badge)
{
    // The badge text comes from the caller, for example "3 ACTIVE RATES" on the desktop or "3
    // ACTIVE" on narrow screens. The object name lets the badge be found by name.
    QWidget *c = makeChip(badge, tone::greenPale, tone::greenDeep, 11, 700);
    c->setObjectName(QStringLiteral("ratesBadge"));
    return listTitle(QStringLiteral("payments"), QStringLiteral("Operational Rates"), c);
}

} // namespace dk::pricing_rules
