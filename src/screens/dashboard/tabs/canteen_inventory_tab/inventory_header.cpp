/*
 * Builds the inventory header on RecordHeader's band: a title and breadcrumb row with the add
 * button, then the search field. Mobile gets a compact add button and the search box alone.
 * Desktop adds the sync button, a larger add button, and a SEARCH button beside the box. Button
 * taps read the callbacks from args() at tap time and skip any that are empty.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/inventory_header.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/buttons/filled_button.h"
#include "screens/dashboard/tabs/records/record_header.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/sync_button.h"
#include "shared/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dk::canteen {

using namespace records;

namespace {

// A "Home › <last>" trail: "Home" follows the theme's secondary text colour, and the last step is
// fixed green.
QWidget *breadcrumb(const QString &last)
{
    auto *w = new QWidget;
    auto *l = bareRow(w, 4);
    l->addWidget(makeThemedLabel(QStringLiteral("Home"), interFont(12, 500), [](const AppColorScheme &c) { return c.textSecondary; }));
    l->addWidget(new IconView(QStringLiteral("chevron_right"), 14, tone::color(tone::faint)));
    l->addWidget(makeLabel(last, {interFont(12, 600), tone::color(tone::green)}));
    l->addStretch(1);
    return w;
}

} // namespace

InventoryHeader::InventoryHeader(Args args, QWidget *parent)
    : RecordHeader(QStringLiteral("inventoryHeader"), args, parent)
{
    const bool mobile = args.isMobile;
    QVBoxLayout *v = band();

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(tabTitle(QStringLiteral("Canteen Inventory")));
    titles->addWidget(breadcrumb(QStringLiteral("All Products")));
    top->addLayout(titles, 1);
    // Reads the callback through args() at tap time and checks it is set, so an empty onAdd does
    // nothing.
    auto onAdd = [this] {
        if (this->args().onAdd) this->args().onAdd();
    };
    // Mobile gets a 38 px "Add Item" button and no sync button. Desktop puts the sync button
    // before a 42 px "ADD NEW PRODUCT".
    if (mobile) {
        top->addWidget(new FilledButton(ButtonLook::solid(tone::color(tone::green), 38, QStringLiteral("add")),
                                        QStringLiteral("Add Item"), onAdd),
                       0, Qt::AlignVCenter);
    } else {
        top->addWidget(makeSyncButton(), 0, Qt::AlignVCenter);
        top->addWidget(
            new FilledButton(ButtonLook::solid(tone::color(tone::green), 42, QStringLiteral("add_circle_outline")),
                             QStringLiteral("ADD NEW PRODUCT"), onAdd),
            0, Qt::AlignVCenter);
    }
    v->addLayout(top);

    SearchBox *search = makeSearchBox(QStringLiteral("Search products..."));
    // On mobile the box has no SEARCH button beside it.
    if (mobile) {
        v->addWidget(search);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(search, 1);
        auto *go = new FilledButton(ButtonLook::solid(tone::color(tone::green), 40), QStringLiteral("SEARCH"), [this] {
            if (this->args().onSearch) this->args().onSearch();
        });
        go->setMinimumWidth(110);
        row->addWidget(go);
        v->addLayout(row);
    }
}

} // namespace dk::canteen
