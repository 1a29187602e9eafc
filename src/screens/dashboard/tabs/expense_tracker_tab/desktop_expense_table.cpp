/*
 * Builds two views of the same expense model: a desktop table assembled from RecordTable parts,
 * and a narrow list of painted cards in a RowView. Both read a row's texts through one
 * ColumnScheme from expenseColumns, so table cells and card lines format name, amount and date
 * alike. Both send edit and delete taps through rowTaps to the caller's actions. Neither computes
 * the total: the owner passes it to refresh, which also updates the footer or the empty state, and
 * each constructor starts with a total of zero.
 */
#include "screens/dashboard/tabs/expense_tracker_tab/desktop_expense_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "screens/dashboard/tabs/records/record_table.h"
#include "screens/dashboard/tabs/records/row_buttons.h"
#include "screens/dashboard/tabs/records/row_view.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::expenses {

using namespace records;

// Both the table's chip and the narrow list's total label use this text, so they read alike.
QString totalText(double total) { return QStringLiteral("TOTAL: PKR ") + money::twoDecimals(total); }

namespace {

// Paints a rounded, red-tinted square with the receipt icon centred in it. The table draws it at
// 32 px and the cards at 40 px.
void paintTile(QPainter &p, const QRectF &r, const QWidget *view)
{
    p.setPen(Qt::NoPen);
    p.setBrush(tintAt(view, tone::color(tone::red), 0.10));
    p.drawRoundedRect(r, 8, 8);
    AppIcon::paint(p, r, QStringLiteral("receipt_long"), tone::color(tone::red), 16);
}

// The columns of the expense list: the table's headings and rows; the narrow cards read the
// name, the amount and the date from them.
enum ExpenseColumn { Detail, Amount, BillingDate, Sync, Actions };

// The columns are built in the order of ExpenseColumn, because paintCard looks texts up by Detail,
// Amount and BillingDate. The sync column passes no text function. recordColumns adds the ACTIONS
// heading after the four columns given here.
ColumnScheme expenseColumns(const ExpenseListModel *model)
{
    auto name = [model](int row) { return model->at(row).name; };
    auto amount = [model](int row) { return QStringLiteral("PKR ") + money::twoDecimals(model->at(row).cost); };
    auto date = [model](int row) { return fmtDate(model->at(row).date); };
    return recordColumns(
        {ListColumn::shared(
             QStringLiteral("EXPENSE DETAIL"), 4,
             [name](QPainter &p, const QRect &d, int row, const QWidget *view) {
                 // The 32 px tile is centred on the row, one pixel lower. The name starts 44 px in
                 // (the 32 px tile plus a 12 px gap) and is elided to the cell width minus 52.
                 paintTile(p, QRectF(d.left(), d.center().y() - 16 + 1, 32, 32), view);
                 const QFont nameFont = interFont(14, 600);
                 const QFontMetrics nfm(nameFont);
                 const int textW = d.width() - 44 - 8;
                 p.setFont(nameFont);
                 p.setPen(paletteAt(view).textPrimary);
                 p.drawText(QRect(d.left() + 44, d.top(), textW, d.height()), Qt::AlignVCenter | Qt::AlignLeft,
                            nfm.elidedText(name(row), Qt::ElideRight, textW));
             },
             name),
         ListColumn::shared(
             QStringLiteral("AMOUNT"), 2,
             [amount](QPainter &p, const QRect &cell, int row, const QWidget *) {
                 p.setFont(interFont(13, 700));
                 p.setPen(tone::color(tone::red));
                 p.drawText(cell.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, amount(row));
             },
             amount),
         ListColumn::shared(
             QStringLiteral("BILLING DATE"), 2,
             [date](QPainter &p, const QRect &cell, int row, const QWidget *view) {
                 // The 14 px icon sits at the cell's left edge. The date starts 20 px in, and its
                 // elision width (width minus 28) also leaves the 8 px right margin.
                 AppIcon::paint(p, QRectF(cell.left(), cell.center().y() - 7 + 1, 14, 14),
                                QStringLiteral("calendar_today"), tone::color(tone::faint), 14);
                 p.setFont(interFont(13));
                 p.setPen(paletteAt(view).textSecondary);
                 p.drawText(cell.adjusted(20, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                            QFontMetrics(p.font()).elidedText(date(row), Qt::ElideRight, cell.width() - 28));
             },
             date),
         ListColumn::shared(QStringLiteral("SYNC"), 2,
                            [model](QPainter &p, const QRect &cell, int row, const QWidget *) {
                                paintSyncState(p, cell, model->at(row).isSynced);
                            })},
        QStringLiteral("ACTIONS"));
}

// Narrow cards.
QRect cardOf(const QRect &row) { return QRect(row.left() + 16, row.top(), row.width() - 32, MobileExpenseList::kCardHeight); }

// Places Edit above Delete, 14 px in from the card's right edge. The pair is centred vertically,
// so the top is the card's top plus half of what remains after two button sides and one gap.
// RowView receives this same function for hit tests, so painted and tapped places agree.
QRect mobileButton(const QRect &row, IBtn::Kind kind)
{
    const QRect card = cardOf(row);
    // QRect::right() is one less than left plus width, so the +1 gives the card's true right edge.
    const int x = card.right() + 1 - 14 - IBtn::kSide;
    const int top = card.top() + (card.height() - (2 * IBtn::kSide + IBtn::kGap)) / 2;
    return QRect(x, kind == IBtn::Edit ? top : top + IBtn::kSide + IBtn::kGap, IBtn::kSide, IBtn::kSide);
}

// Lays out two lines beside a 40 px tile. The name sits 20 px below the card's top. At 46 px comes
// the red amount, then the calendar icon and date placed after the amount's measured width. All
// text stops 10 px before the Edit button.
void paintCard(QPainter &p, const QRect &r, int row, const ColumnScheme &columns, const QWidget *view)
{
    const AppColorScheme &c = paletteAt(view);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardOf(r);
    paintCardFrame(p, card, view);
    const int x0 = card.left() + 14;
    paintTile(p, QRectF(x0, card.center().y() - 20 + 1, 40, 40), view);
    const int textX = x0 + 40 + 12;
    const int textW = mobileButton(r, IBtn::Edit).left() - 10 - textX;
    const QFont nameFont = interFont(14, 600);
    const QFontMetrics nfm(nameFont);
    p.setFont(nameFont);
    p.setPen(c.textPrimary);
    p.drawText(QRect(textX, card.top() + 20, textW, 20), Qt::AlignVCenter | Qt::AlignLeft,
               nfm.elidedText(columns.text(Detail, row), Qt::ElideRight, textW));
    const QString cost = columns.text(Amount, row);
    const QFont costFont = interFont(13, 700);
    p.setFont(costFont);
    p.setPen(tone::color(tone::red));
    const int costW = QFontMetrics(costFont).horizontalAdvance(cost);
    const QRect line(textX, card.top() + 46, textW, 20);
    p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, cost);
    const int dateX = textX + costW + 12;
    AppIcon::paint(p, QRectF(dateX, line.top() + 3, 14, 14), QStringLiteral("calendar_today"), tone::color(tone::faint),
                   14);
    p.setFont(interFont(12));
    p.setPen(c.textSecondary);
    // qMax keeps the date's width at zero instead of negative when a long amount reaches the
    // buttons.
    p.drawText(QRect(dateX + 18, line.top(), qMax(0, textX + textW - dateX - 18), 20), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(columns.text(BillingDate, row), Qt::ElideRight, qMax(0, textX + textW - dateX - 18)));
    IBtn::paint(p, mobileButton(r, IBtn::Edit), IBtn::Edit);
    IBtn::paint(p, mobileButton(r, IBtn::Delete), IBtn::Delete);
}

// Fills the RecordTable description: the red receipt title, a red tinted chip that refresh writes
// the total into, the columns and the NoExpenses placeholder. The painter and button lambdas
// capture their own copy of the column scheme, so they do not depend on parts after it is handed
// over.
RecordTable::Parts expenseTableParts(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete)
{
    RecordTable::Parts parts;
    parts.icon = QStringLiteral("receipt_long");
    parts.iconColour = tone::color(tone::red);
    parts.title = QStringLiteral("Expense Logs");
    parts.chip = tintedChip(QStringLiteral("totalBadge"), 12, tone::color(tone::red), 5, 0.08);
    parts.columns = expenseColumns(model);
    parts.placeholder = new NoExpenses;
    parts.rowsName = QStringLiteral("expenseRows");
    parts.rowHeight = DesktopExpenseTable::kRowHeight;
    parts.painter = [columns = parts.columns](QPainter &p, const QRect &r, int row, const QWidget *view) {
        p.setRenderHint(QPainter::Antialiasing);
        paintRowDivider(p, r, row, view);
        columns.paintRow(p, r, row, view);
    };
    // Button rectangles come from the column scheme. rowTaps turns a tap on one of them into the
    // matching action, called with that row's expense.
    parts.buttons = [columns = parts.columns](const QRect &r, IBtn::Kind kind) { return rowButton(columns, r, kind); };
    parts.onTap = rowTaps<ExpenseModel>(model, std::move(onEdit), std::move(onDelete));
    return parts;
}

} // namespace

// expenseTableParts runs before RecordTable is constructed and takes the model itself, because
// m_model is only set afterwards. refresh(0) then fills the chip and footer from the model's
// current row count.
DesktopExpenseTable::DesktopExpenseTable(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete,
                                         QWidget *parent)
    : RecordTable(model, expenseTableParts(model, std::move(onEdit), std::move(onDelete)), parent), m_model(model)
{
    setObjectName(QStringLiteral("desktopExpenseTable"));
    refresh(0);
}

QString DesktopExpenseTable::totalBadgeText() const { return chip()->text(); }

// The row count comes from the model but the total comes from the caller, so a caller must pass
// the total that matches the rows now in the model.
void DesktopExpenseTable::refresh(double total)
{
    const int n = m_model->rowCount();
    chip()->setText(totalText(total));
    showRows(n, showingText(n, QStringLiteral("records")));
}

MobileExpenseList::MobileExpenseList(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete,
                                     QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("mobileExpenseList"));
    // The narrow list is a header bar above a stack. Page 0 holds the cards and page 1 holds the
    // NoExpenses placeholder; showsEmptyState and refresh rely on this order.
    auto *v = bareColumn(this, 0);
    auto *bar = new QWidget;
    themedBackground(bar, [](const AppColorScheme &c) { return c.card; });
    auto *bl = paddedRow(bar, {16, 12, 16, 12}, 8);
    bl->addWidget(new IconView(QStringLiteral("receipt_long"), 18, tone::color(tone::red)));
    bl->addWidget(makeThemedLabel(QStringLiteral("Expense Logs"), interFont(14, 700), [](const AppColorScheme &c) { return c.textPrimary; }));
    bl->addStretch(1);
    m_total = makeLabel(QString(), {interFont(13, 700), tone::color(tone::red)});
    m_total->setObjectName(QStringLiteral("totalText"));
    bl->addWidget(m_total);
    v->addWidget(bar);
    m_stack = new QStackedWidget;
    auto painter = [columns = expenseColumns(model)](QPainter &p, const QRect &r, int row, const QWidget *view) {
        paintCard(p, r, row, columns, view);
    };
    // Each RowView row is an 86 px card plus a 10 px gap, 96 px in all. cardOf takes only the card
    // height from the row's top, so the gap stays empty below each card.
    m_view = new RowView(kCardHeight + kCardGap, painter, &mobileButton, rowTaps<ExpenseModel>(model, std::move(onEdit), std::move(onDelete)));
    m_view->setObjectName(QStringLiteral("expenseCards"));
    m_view->setEdgeMargins(14, 14);
    m_view->setModel(model);
    m_stack->addWidget(m_view);
    m_stack->addWidget(new NoExpenses);
    v->addWidget(m_stack, 1);
    refresh(0);
}

QString MobileExpenseList::totalText() const { return m_total->text(); }
bool MobileExpenseList::showsEmptyState() const { return m_stack->currentIndex() == 1; }

void MobileExpenseList::refresh(double total)
{
    m_total->setText(expenses::totalText(total));
    // The placeholder page is shown exactly when the model has no rows. The total label is still
    // set in that case.
    m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
}

} // namespace dk::expenses
