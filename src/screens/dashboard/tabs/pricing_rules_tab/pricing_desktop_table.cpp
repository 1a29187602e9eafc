/*
 * Builds the desktop pricing table. A single ColumnScheme gives the head and every row the same
 * four columns, so head labels and row cells line up. Each PricingDesktopRow keeps a copy of its
 * rule and two tiles wired to the callbacks it was given. PricingDesktopTable makes one row per
 * rule, binding that rule into its edit and delete callbacks. It adds the empty box when there are
 * no rules, then always adds a footer, and hands the card to showScrolling.
 */
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_desktop_table.h"

#include "core/theme/app_fonts.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_controls.h"
#include "screens/dashboard/tabs/pricing_rules_tab/pricing_rules_tab.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/column_scheme.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/lists/list_parts.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::pricing_rules {


namespace {

// The columns of the desktop table's head and rows.
const ColumnScheme &ruleColumns()
{
    // Three shared columns weighted 4, 3 and 2, plus a fixed 120-pixel management column aligned
    // right. Being a function-local static, the scheme is built once and reused by every table and
    // row.
    static const ColumnScheme columns({ListColumn::shared(QStringLiteral("GAME CATEGORY / TYPE"), 4),
                                       ListColumn::shared(QStringLiteral("PRICE/RATE (PKR)"), 3),
                                       ListColumn::shared(QStringLiteral("SYNC"), 2),
                                       ListColumn::fixed(QStringLiteral("MANAGEMENT"), 120, Qt::AlignRight)});
    return columns;
}

} // namespace

PricingDesktopRow::PricingDesktopRow(const PriceListModel &rule, std::function<void()> onEdit,
                                     std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_rule(rule)
{
    QHBoxLayout *row = desktopRow(this);

    auto *type = new QWidget;
    auto *typeRow = bareRow(type, 12);
    typeRow->addWidget(ruleIconTile());
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // An elided label cuts a long game type short instead of widening the first column.
    names->addWidget(makeElidedLabel(rule.gameType, {interFont(14, 700), tone::ink}));
    // Shown through toDisplayRate, so any rateType other than exactly "per_minute" reads as "Fixed
    // (Full Game)".
    names->addWidget(interLabel(toDisplayRate(rule.rateType), 12, 400, tone::faint));
    typeRow->addLayout(names, 1);

    m_edit = new Btn(QStringLiteral("edit"), tone::blue, tone::blueTint, std::move(onEdit));
    m_delete = new Btn(QStringLiteral("delete"), tone::red, tone::redTint, std::move(onDelete));
    sayActions(m_edit, m_delete);

    // The cells must be given in the column order above (type, price, sync dot, actions), or they
    // land under the wrong headings. The price is passed false, so it is not green here.
    ruleColumns().layOut(row, {type, priceText(rule.cost, false), syncDot(rule.isSynced), actionsCell({m_edit, m_delete})});
}

PricingDesktopTable::PricingDesktopTable(const QList<PriceListModel> &rules, RuleAction onEdit, RuleAction onDelete,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pricingDesktopTable"));
    auto *card = new RoundedCard(nullptr, 12);
    auto *col = bareColumn(card, 0);

    // The badge counts the rules; for example, three rules give "3 ACTIVE RATES".
    addTableHead(col, ratesTitle(QString::number(rules.size()) + QStringLiteral(" ACTIVE RATES")), ruleColumns());
    for (const PriceListModel &r : rules) {
        // Each lambda captures its own copy of r, so a tap hands the callback the rule of that
        // row, not the last one in the loop.
        auto *row = new PricingDesktopRow(r, [onEdit, r] { onEdit(r); }, [onDelete, r] { onDelete(r); });
        m_rows << row;
        col->addWidget(row);
    }
    // With no rules, the empty box is padded 20 pixels on the top and sides and 8 below, above the
    // footer.
    if (rules.isEmpty()) {
        auto *pad = new QWidget;
        auto *pl = new QVBoxLayout(pad);
        pl->setContentsMargins(20, 20, 20, 8);
        pl->addWidget(new EmptyBox);
        col->addWidget(pad);
    }
    // The footer is added even for zero rules, unlike the mobile list.
    addTableFooter(col, rules.size(), QStringLiteral("plans"), QStringLiteral("pricingFooter"));
    showScrolling(this, card, 24);
}

} // namespace dk::pricing_rules
