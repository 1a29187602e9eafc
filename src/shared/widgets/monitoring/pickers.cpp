// The canteen and member pickers of a running table.
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "provider/holder_set.h"
#include "provider/member_provider.h"
#include "provider/product_provider.h"
#include "provider/table_run.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_tile.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/pickers.h"
#include "shared/widgets/spinner.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace dk {

namespace {

// The pickers keep their place while their content changes (a total line, a warning), so the
// next click lands where the operator aims.
ModalOptions pickerPlacement()
{
    // Keeping the top edge fixed means the picker grows downward as rows, a total or a warning
    // appear, instead of shifting under the cursor.
    ModalOptions o;
    o.keepTop = true;
    return o;
}

// A name that gives way to the amounts and buttons beside it.
ElidedLabel *name(const QString &t, int px, int weight, QRgb color)
{
    // Eliding lets long names shrink before the fixed-width amounts and buttons do.
    return makeElidedLabel(t, {interFont(px, weight), QColor::fromRgba(color)});
}

QWidget *centredProgress()
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 24, 0, 24);
    l->addStretch();
    l->addWidget(new Spinner(28, 2, tone::color(tone::green)));
    l->addStretch();
    return w;
}

QWidget *emptyNote(const QString &first, const QString &second)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 24, 0, 24);
    l->setSpacing(4);
    // Each of the two lines gets its own centred faint label.
    for (const QString &line : {first, second}) {
        QLabel *t = interLabel(line, 13, 400, tone::color(tone::faint));
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
    }
    return w;
}

void clearLayout(QLayout *l)
{
    // Takes items from the front until the layout is empty and deletes each item's widget, so
    // rebuilds start from a blank layout.
    while (QLayoutItem *item = l->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// --- StepButton ---

StepButton::StepButton(const QString &icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    // A fixed 28-pixel square. It takes no focus, so tapping it leaves keyboard focus where it
    // was.
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void StepButton::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

void StepButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tone::color(tone::softFill), icon = tone::color(tone::muted);
    // Disabled takes precedence over highlighted: a disabled button is never green, whatever
    // m_highlighted says.
    if (!isEnabled()) icon = tone::color(tone::hintGrey);
    else if (m_highlighted) fill = tone::color(tone::green), icon = tone::color(tone::white);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    AppIcon::paint(p, QRectF(rect()), m_icon, icon, 16);
}

// --- InventoryRow ---

InventoryRow::InventoryRow(const ProductModel &product, qint64 quantity, std::function<void(qint64)> onChange,
                           QWidget *parent)
    : QWidget(parent), m_product(product), m_quantity(quantity), m_onChange(std::move(onChange))
{
    // The row never changes its own count. Its buttons propose a new quantity through m_onChange,
    // and the owner applies it by calling setQuantity back.
    setObjectName(QStringLiteral("inventoryRow"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 6, 0, 6);
    l->setSpacing(10);
    l->addWidget(iconSquare(QStringLiteral("fastfood"), 20, 38));
    auto *info = new QVBoxLayout;
    info->setSpacing(2);
    m_name = name(product.name, 14, 600, tone::ink);
    info->addWidget(m_name);
    info->addWidget(interLabel(QStringLiteral("PKR ") + money::whole(product.cost) + QStringLiteral(" each"), 12, 400, tone::color(tone::muted)));
    // Stock below 1 marks the product as out: a red badge replaces the stock count, and the row is
    // dimmed to 45% opacity further down.
    const bool out = product.quantity < 1;
    if (out) {
        m_stock = interLabel(QStringLiteral("OUT OF STOCK"), 10, 700, tone::color(tone::white));
        fillBackground(m_stock, tone::color(tone::red));
        m_stock->setContentsMargins(6, 1, 6, 1);
        m_stock->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    } else {
        // Stock of 3 or fewer is shown in amber, more in faint grey.
        m_stock = interLabel(QStringLiteral("Stock: ") + QString::number(product.quantity), 11, 500, tone::color(product.quantity > 3 ? tone::faint : tone::amber));
    }
    info->addWidget(m_stock, 0, Qt::AlignLeft);
    l->addLayout(info, 1);
    m_minus = new StepButton(QStringLiteral("remove"));
    m_count = interLabel(QString::number(quantity), 14, 700, tone::color(tone::ink));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setFixedWidth(28);
    m_plus = new StepButton(QStringLiteral("add"));
    connect(m_minus, &QAbstractButton::clicked, this, [this] {
        // Minus proposes a value only from 1 upward, so it never proposes a negative count.
        if (m_quantity >= 1 && m_onChange) m_onChange(m_quantity - 1);
    });
    connect(m_plus, &QAbstractButton::clicked, this, [this] {
        // Plus stops at the stock: with stock 5 and 5 chosen, no further change is proposed.
        if (m_product.quantity >= 1 && m_quantity < m_product.quantity && m_onChange) m_onChange(m_quantity + 1);
    });
    l->addWidget(m_minus);
    l->addWidget(m_count);
    l->addWidget(m_plus);
    m_amount = interLabel(QString(), 13, 700, tone::color(tone::green));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setFixedWidth(72);
    l->addWidget(m_amount);
    if (out) {
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.45);
        setGraphicsEffect(dim);
    }
    // Sets the count, button states and amount from the starting quantity.
    setQuantity(quantity);
}

void InventoryRow::setQuantity(qint64 quantity)
{
    m_quantity = quantity;
    m_count->setText(QString::number(quantity));
    m_minus->setEnabled(quantity >= 1);
    const bool plus = m_product.quantity >= 1 && quantity < m_product.quantity;
    m_plus->setEnabled(plus);
    m_plus->setHighlighted(plus);
    // The amount is blank at zero. Otherwise it is cost times quantity: cost 150 and quantity 3
    // give "Rs " followed by 450.
    m_amount->setText(quantity == 0 ? QString() : QStringLiteral("Rs ") + money::whole(m_product.cost * double(quantity)));
}

// --- InventoryPicker ---

InventoryPicker::InventoryPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inventoryPicker"));
    // The picker reads products from the current HolderSet. The list starts empty of choices:
    // m_chosen maps product id to chosen count.
    m_products = &HolderSet::current()->products();
    m_products->addView(this, [this] { return isVisible(); });
    auto *l = bareColumn(this, 0);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    l->addLayout(m_rows);
    m_totalLine = new QWidget;
    auto *t = new QVBoxLayout(m_totalLine);
    t->setContentsMargins(0, 10, 0, 0);
    t->addWidget(ruleLine(tone::color(tone::line)));
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 10, 0, 0);
    line->addWidget(interLabel(QStringLiteral("Canteen Total"), 14, 600, tone::color(tone::ink)), 1);
    m_totalText = interLabel(QString(), 15, 700, tone::color(tone::green));
    line->addWidget(m_totalText);
    t->addLayout(line);
    // Its place is kept while it is hidden: the picker's size stays as quantities change.
    QSizePolicy keep = m_totalLine->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_totalLine->setSizePolicy(keep);
    l->addWidget(m_totalLine);

    m_cancel = new OutlinedButton(ButtonLook::dialogSecondary(), QStringLiteral("Cancel"), [this] { dismiss(); });
    m_confirm = new FilledButton(ButtonLook::dialogPrimary(), QStringLiteral("Add to Bill"), [this] { confirm(); });
    // Each change in the product holder rebuilds the rows. m_chosen survives because rows are
    // recreated from it.
    connect(m_products, &StateHolder::changed, this, &InventoryPicker::rebuild);
    rebuild();
}

double InventoryPicker::total(const QList<ProductModel> &products) const
{
    double sum = 0;
    // Sums cost times chosen count by product id. A product without an id is looked up under -1.
    for (const ProductModel &p : products) sum += p.cost * double(m_chosen.value(p.id.value_or(-1), 0));
    return sum;
}

QList<SelectedCanteenItem> InventoryPicker::selectedItems(const QList<ProductModel> &products) const
{
    QList<SelectedCanteenItem> out;
    for (const ProductModel &p : products) {
        // Items come out in product-list order with positive counts only. Chosen ids missing from
        // the given list are left out.
        const qint64 q = m_chosen.value(p.id.value_or(-1), 0);
        if (q > 0) out << SelectedCanteenItem{p, q};
    }
    return out;
}

void InventoryPicker::setQuantity(qint64 productId, qint64 quantity)
{
    // Changes are ignored while stock is being lowered, so the items already sent stay as chosen.
    if (m_lowering) return;
    // A zero count removes the entry, so m_chosen holds only positive counts.
    if (quantity == 0) m_chosen.remove(productId);
    else m_chosen.insert(productId, quantity);
    for (InventoryRow *row : std::as_const(m_rowWidgets)) {
        if (row->product().id == productId) row->setQuantity(quantity);
    }
    refreshTotal();
}

void InventoryPicker::refreshTotal()
{
    if (m_lowering) return; // the total and the label stay as they were
    const double sum = total(m_products->products());
    // At zero the total line hides but keeps its space. The confirm label carries the sum, e.g.
    // "Add to Bill  •  PKR 450".
    m_totalLine->setVisible(sum > 0);
    m_totalText->setText(QStringLiteral("PKR ") + money::whole(sum));
    m_confirm->setLabel(sum > 0 ? QStringLiteral("Add to Bill  •  PKR ") + money::whole(sum) : QStringLiteral("Add to Bill"));
}

void InventoryPicker::rebuild()
{
    clearLayout(m_rows);
    m_rowWidgets.clear();
    const QList<ProductModel> products = m_products->products();
    // While loading, or while stock is being lowered, a spinner stands in for the rows.
    if (m_products->isLoading() || m_lowering) {
        m_rows->addWidget(centredProgress());
    } else if (products.isEmpty()) {
        m_rows->addWidget(emptyNote(QStringLiteral("No canteen items found."),
                                    QStringLiteral("Add items from Dashboard → Canteen Inventory.")));
    } else {
        for (const ProductModel &p : products) {
            const qint64 id = p.id.value_or(-1);
            // Each row starts from its remembered count and reports changes through setQuantity
            // under its product id.
            auto *row = new InventoryRow(p, m_chosen.value(id, 0), [this, id](qint64 q) { setQuantity(id, q); });
            m_rowWidgets << row;
            m_rows->addWidget(row);
        }
    }
    refreshTotal();
}

void InventoryPicker::dismiss()
{
    if (m_lowering) return; // the stock is being lowered: the choice must reach the bill
    ModalHost::close(this);
}

// Confirming with nothing chosen closes at once with an empty list. Otherwise stock is lowered
// first, and the close happens when that is done.
void InventoryPicker::confirm()
{
    if (m_lowering) return;
    const QList<SelectedCanteenItem> items = selectedItems(m_products->products());
    if (items.isEmpty()) {
        ModalHost::close(this, QVariant::fromValue(items));
        return;
    }
    lowerAndClose(items);
}

// Lowers stock for each chosen item in turn, then closes with the items. Meanwhile the dialog
// cannot be dismissed, the confirm button shows loading, and the rows give way to a spinner. Names
// of items whose stock change returned nothing are gathered and shown in one error bar.
QCoro::Task<> InventoryPicker::lowerAndClose(QList<SelectedCanteenItem> items)
{
    // The picker may be destroyed while a stock change is awaited; self turns null in that case.
    QPointer<InventoryPicker> self(this);
    m_lowering = true;
    setDismissible(false);
    m_confirm->setLoading(true);
    rebuild();
    // The provider pointer is held locally so the loop does not read members of the picker across
    // awaits.
    ProductProvider *products = m_products;
    QStringList failed;
    for (const SelectedCanteenItem &item : items) {
        // Each change subtracts the chosen quantity; a product without an id is sent with id 0.
        StockChange change{item.product.id.value_or(0), -item.quantity};
        const std::optional<ProductModel> stored = co_await products->adjustStock(change);
        if (!stored) failed << item.product.name;
    }
    if (!self) co_return;
    m_lowering = false;
    if (!failed.isEmpty()) MessageBarHost::showError(this, InventoryDialog::kStockNotUpdated + failed.join(QStringLiteral(", ")));
    // All chosen items are returned, including any whose stock change failed.
    ModalHost::close(this, QVariant::fromValue(items));
}

// Blocks or allows closing in all three places a close can come from: the modal route, the frame's
// close button and Cancel.
void InventoryPicker::setDismissible(bool on)
{
    if (ModalRoute *route = ModalRoute::of(this)) route->setDismissible(on);
    if (m_frame && m_frame->closeButton()) m_frame->closeButton()->setEnabled(on);
    m_cancel->setEnabled(on);
}

// The frame's close action goes through dismiss, so it too is refused while stock is being
// lowered.
ModalRoute *InventoryDialog::show(QWidget *context, std::function<void(std::optional<QList<SelectedCanteenItem>>)> onResult)
{
    auto *picker = new InventoryPicker;
    auto *frame = new DialogFrame(QStringLiteral("Canteen Inventory"), QStringLiteral("Add items consumed during this session"),
                                  picker, {picker->cancelButton(), picker->confirmButton()}, [picker] { picker->dismiss(); },
                                  460);
    // Set after the frame is built, since the frame is built around the picker. setDismissible
    // needs it to reach the close button.
    picker->m_frame = frame;
    return ModalHost::show(
        context, frame,
        [onResult = std::move(onResult)](const QVariant &v) {
            if (!onResult) return;
            // Any close without an item list, such as Cancel, reports nullopt.
            if (v.canConvert<QList<SelectedCanteenItem>>()) onResult(v.value<QList<SelectedCanteenItem>>());
            else onResult(std::nullopt);
        },
        pickerPlacement());
}

// Opens the picker for a running table. The table and the context are tracked by QPointer because
// either may be destroyed while the dialog is open.
ModalRoute *InventoryDialog::showFor(QWidget *context, TableRun *run, std::function<void()> added)
{
    QPointer<TableRun> target(run);
    QPointer<QWidget> where(context);
    return show(context, [target, where, added = std::move(added)](std::optional<QList<SelectedCanteenItem>> items) {
        // No result or an empty list needs no follow-up: an empty confirm never lowered any stock.
        if (!items || items->isEmpty()) return;
        // On success only the added callback runs. A failed add, or a table that no longer exists,
        // falls through to restoring the stock.
        if (target && target->addCanteenItems(*items)) {
            if (added) added();
            return;
        }
        // The picker lowered their stock: no bill carries them, so it goes back up.
        if (HolderSet *p = HolderSet::current()) {
            for (const SelectedCanteenItem &item : *items)
                p->products().adjustStock(StockChange{item.product.id.value_or(0), item.quantity});
        }
        // If the table is gone, the message names "this table".
        const QString table = target ? target->table().tableName : QStringLiteral("this table");
        logLine(QStringLiteral("[CANTEEN] ") + kNotAdded + table);
        if (where) MessageBarHost::showError(where, kNotAdded + table);
    });
}

// --- MemberTile ---

MemberTile::MemberTile(const MemberModel &member, bool selected, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_member(member), m_selected(selected), m_onTap(std::move(onTap))
{
    // Fixed at 60 pixels high. The left margin of 58 leaves room for the avatar that paintEvent
    // draws at x 12 with a width of 38.
    setObjectName(QStringLiteral("memberTile"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(60);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(58, 8, 12, 8);
    l->setSpacing(8);
    auto *info = new QVBoxLayout;
    info->setSpacing(2);
    info->addWidget(name(member.name, 14, 600, tone::ink));
    const QString phone = member.number.value_or(QString());
    info->addWidget(interLabel(phone.isEmpty() ? QStringLiteral("No phone") : phone, 12, 400, tone::color(tone::muted)));
    l->addLayout(info, 1);
    // The dues badge appears only for a positive balance.
    if (member.currentBalance > 0) {
        QLabel *dues = interLabel(QStringLiteral("Udhar: ") + money::whole(member.currentBalance), 11, 700, tone::color(tone::amberDeep));
        dues->setObjectName(QStringLiteral("duesBadge"));
        l->addWidget(dues);
    }
    if (selected) l->addWidget(new IconView(QStringLiteral("check_circle"), 20, tone::color(tone::green)));
}

// An empty name shows "?". Otherwise the first character, upper-cased.
QString MemberTile::initial(const QString &name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

void MemberTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_selected ? tone::color(tone::green) : tone::color(tone::line), m_selected ? 1.5 : 1));
    p.setBrush(m_selected ? tone::color(tone::greenPale) : tone::color(tone::page));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    // The avatar is centred vertically: at height 60 its top is (60 - 38) / 2 = 11.
    const QRectF avatar(12, (height() - 38) / 2.0, 38, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? tone::color(tone::green) : tone::color(tone::hintGrey));
    p.drawEllipse(avatar);
    p.setPen(tone::color(tone::white));
    p.setFont(interFont(16, 700));
    p.drawText(avatar, Qt::AlignCenter, initial(m_member.name));
}

void MemberTile::mouseReleaseEvent(QMouseEvent *e)
{
    // A tap needs a left-button release inside the tile, so pressing and then dragging out does
    // not select.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}

// --- MemberPicker ---

MemberPicker::MemberPicker(QWidget *parent) : QWidget(parent)
{
    // Lists the current members as tiles and keeps the chosen id in m_selectedId. Every selection
    // or holder change rebuilds the list, the Assign action and the dues warning together.
    setObjectName(QStringLiteral("memberPicker"));
    m_members = &HolderSet::current()->members();
    m_members->addView(this, [this] { return isVisible(); });
    auto *l = bareColumn(this, 8);
    l->addWidget(interLabel(QStringLiteral("Members"), 13, 600, tone::color(tone::muted)));
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    l->addLayout(m_list);
    m_warning = new QWidget;
    auto *w = new QHBoxLayout(m_warning);
    w->setContentsMargins(12, 10, 12, 10);
    w->addWidget(new IconView(QStringLiteral("warning"), 18, tone::color(tone::amber)));
    // One line: a long name gives way to the amount, so the box is as high for every member.
    m_warningText = name(QString(), 13, 500, tone::amberDeep);
    w->addWidget(m_warningText, 1);
    fillBackground(m_warning, tone::color(tone::amberTint));
    // Its place is kept while it is hidden: choosing a member with dues moves nothing, so
    // the next click ("Assign") lands where it aims.
    QSizePolicy keep = m_warning->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_warning->setSizePolicy(keep);
    l->addWidget(m_warning);
    m_cancel =
        new OutlinedButton(ButtonLook::dialogSecondary(), QStringLiteral("Cancel"), [this] { ModalHost::close(this); });
    m_assign = new FilledButton(ButtonLook::dialogPrimary(), QStringLiteral("Assign"), [this] {
        if (const std::optional<MemberModel> m = selected()) ModalHost::close(this, QVariant::fromValue(*m));
    });
    connect(m_members, &StateHolder::changed, this, &MemberPicker::rebuild);
    rebuild();
}

// Looks the id up in the current list each time, so a member no longer in the holder no longer
// counts as selected.
std::optional<MemberModel> MemberPicker::selected() const
{
    if (!m_selectedId) return std::nullopt;
    for (const MemberModel &m : m_members->members()) {
        if (m.id == m_selectedId) return m;
    }
    return std::nullopt;
}

// The whole list is rebuilt so that the tick, border and avatar colour move to the new tile.
void MemberPicker::select(qint64 id)
{
    m_selectedId = id;
    rebuild();
}

void MemberPicker::rebuild()
{
    clearLayout(m_list);
    m_tiles.clear();
    const QList<MemberModel> members = m_members->members();
    if (m_members->isLoading()) {
        m_list->addWidget(centredProgress());
    } else if (members.isEmpty()) {
        m_list->addWidget(emptyNote(QStringLiteral("No members found."), QStringLiteral("Add members from Dashboard → Members & Khata.")));
    } else {
        for (const MemberModel &m : members) {
            const qint64 id = m.id.value_or(-1);
            // A member without an id is keyed as -1.
            auto *tile = new MemberTile(m, m_selectedId == id, [this, id] { select(id); });
            m_tiles << tile;
            m_list->addWidget(tile);
        }
    }
    const std::optional<MemberModel> chosen = selected();
    // Assign gets its close action only while a chosen member exists in the list; otherwise the
    // action is cleared.
    m_assign->setOnPressed(chosen ? std::function<void()>([this] {
        if (const std::optional<MemberModel> m = selected()) ModalHost::close(this, QVariant::fromValue(*m));
    })
                                  : std::function<void()>());
    // The warning shows only for a chosen member with a positive balance, and its space is kept
    // while hidden.
    const bool warn = chosen && chosen->currentBalance > 0;
    m_warning->setVisible(warn);
    if (warn)
        m_warningText->setFullText(chosen->name, QStringLiteral(" has existing udhar of PKR ") + money::whole(chosen->currentBalance));
}

// Opens the member picker. Assign closes with the MemberModel; Cancel or the frame's close action
// reports nullopt.
ModalRoute *MembersDialog::show(QWidget *context, std::function<void(std::optional<MemberModel>)> onResult)
{
    auto *picker = new MemberPicker;
    auto *frame = new DialogFrame(QStringLiteral("Assign Member"), QStringLiteral("Select a member for this session"), picker,
                                  {picker->cancelButton(), picker->assignButton()}, [picker] { ModalHost::close(picker); },
                                  440);
    return ModalHost::show(
        context, frame,
        [onResult = std::move(onResult)](const QVariant &v) {
            if (!onResult) return;
            if (v.canConvert<MemberModel>()) onResult(v.value<MemberModel>());
            else onResult(std::nullopt);
        },
        pickerPlacement());
}

} // namespace dk
