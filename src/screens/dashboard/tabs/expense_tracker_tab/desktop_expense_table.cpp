#include "screens/dashboard/tabs/expense_tracker_tab/desktop_expense_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "screens/dashboard/tabs/canteen_inventory_tab/desktop_product_table.h"
#include "screens/dashboard/tabs/expense_tracker_tab/expense_dates.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/theme_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::expenses {

using namespace canteen;
using namespace canteen::colours;

QString totalText(double total) { return QStringLiteral("TOTAL: PKR ") + money::twoDecimals(total); }

namespace {

const QList<int> kFlex{4, 2, 2, 2};

RowView::OnTap tapper(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete)
{
    return [model, onEdit, onDelete](int row, IBtn::Kind kind) {
        if (row < 0 || row >= model->rowCount()) return;
        const ExpenseModel e = model->at(row);
        if (kind == IBtn::Edit) {
            if (onEdit) onEdit(e);
        } else if (onDelete) {
            onDelete(e);
        }
    };
}

void paintTile(QPainter &p, const QRectF &r, const QWidget *view)
{
    p.setPen(Qt::NoPen);
    p.setBrush(tintAt(view, kRed, 0.10));
    p.drawRoundedRect(r, 8, 8);
    AppIcon::paint(p, r, QStringLiteral("receipt_long"), kRed, 16);
}

QRect desktopButton(const QRect &row, IBtn::Kind kind)
{
    const QRect col = tableColumns(row, kFlex).last();
    const int pairW = 2 * IBtn::kSide + IBtn::kGap;
    const int x = col.left() + (col.width() - pairW) / 2 + (kind == IBtn::Delete ? IBtn::kSide + IBtn::kGap : 0);
    return QRect(x, row.top() + (row.height() - IBtn::kSide) / 2, IBtn::kSide, IBtn::kSide);
}

void paintDesktopRow(QPainter &p, const QRect &r, int row, const ExpenseListModel *model, const QWidget *view)
{
    const ExpenseModel &e = model->at(row);
    const AppColorScheme &c = paletteAt(view);
    p.setRenderHint(QPainter::Antialiasing);
    if (row > 0) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c.border);
    const QList<QRect> cols = tableColumns(r, kFlex);
    const QRect d = cols[0];
    paintTile(p, QRectF(d.left(), d.center().y() - 16 + 1, 32, 32), view);
    const QFont nameFont = interFont(14, 600);
    const QFontMetrics nfm(nameFont);
    const int textW = d.width() - 44 - 8;
    p.setFont(nameFont);
    p.setPen(c.textPrimary);
    p.drawText(QRect(d.left() + 44, d.top(), textW, d.height()), Qt::AlignVCenter | Qt::AlignLeft,
               nfm.elidedText(e.name, Qt::ElideRight, textW));
    p.setFont(interFont(13, 700));
    p.setPen(kRed);
    p.drawText(cols[1].adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("PKR ") + money::twoDecimals(e.cost));
    AppIcon::paint(p, QRectF(cols[2].left(), cols[2].center().y() - 7 + 1, 14, 14), QStringLiteral("calendar_today"), kFaint, 14);
    p.setFont(interFont(13));
    p.setPen(c.textSecondary);
    p.drawText(cols[2].adjusted(20, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(fmtDate(e.date), Qt::ElideRight, cols[2].width() - 28));
    const QColor sc = e.isSynced == 1 ? kSyncGreen : kAmber;
    p.setPen(Qt::NoPen);
    p.setBrush(sc);
    p.drawEllipse(QRectF(cols[3].left(), cols[3].center().y() - 3.5, 8, 8));
    p.setFont(interFont(12, 600));
    p.setPen(sc);
    p.drawText(cols[3].adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               e.isSynced == 1 ? QStringLiteral("Synced") : QStringLiteral("Pending"));
    IBtn::paint(p, desktopButton(r, IBtn::Edit), IBtn::Edit);
    IBtn::paint(p, desktopButton(r, IBtn::Delete), IBtn::Delete);
}

QLabel *heading(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    applyTextStyle(l, {interFont(11, 700, 0.6), kFaint});
    return l;
}

QLabel *totalBadge()
{
    auto *l = textLabel(QString(), 12, 700, kRed);
    l->setObjectName(QStringLiteral("totalBadge"));
    l->setContentsMargins(10, 5, 10, 5);
    onTheme(l, [l] {
        l->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }")
                             .arg(tintAt(l, kRed, 0.08).name(QColor::HexArgb)));
    });
    return l;
}

// Narrow cards.
QRect cardOf(const QRect &row) { return QRect(row.left() + 16, row.top(), row.width() - 32, MobileExpenseList::kCardHeight); }

QRect mobileButton(const QRect &row, IBtn::Kind kind)
{
    const QRect card = cardOf(row);
    const int x = card.right() + 1 - 14 - IBtn::kSide;
    const int top = card.top() + (card.height() - (2 * IBtn::kSide + IBtn::kGap)) / 2;
    return QRect(x, kind == IBtn::Edit ? top : top + IBtn::kSide + IBtn::kGap, IBtn::kSide, IBtn::kSide);
}

void paintCard(QPainter &p, const QRect &r, int row, const ExpenseListModel *model, const QWidget *view)
{
    const ExpenseModel &e = model->at(row);
    const AppColorScheme &c = paletteAt(view);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardOf(r);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const int x0 = card.left() + 14;
    paintTile(p, QRectF(x0, card.center().y() - 20 + 1, 40, 40), view);
    const int textX = x0 + 40 + 12;
    const int textW = mobileButton(r, IBtn::Edit).left() - 10 - textX;
    const QFont nameFont = interFont(14, 600);
    const QFontMetrics nfm(nameFont);
    p.setFont(nameFont);
    p.setPen(c.textPrimary);
    p.drawText(QRect(textX, card.top() + 20, textW, 20), Qt::AlignVCenter | Qt::AlignLeft,
               nfm.elidedText(e.name, Qt::ElideRight, textW));
    const QString cost = QStringLiteral("PKR ") + money::twoDecimals(e.cost);
    const QFont costFont = interFont(13, 700);
    p.setFont(costFont);
    p.setPen(kRed);
    const int costW = QFontMetrics(costFont).horizontalAdvance(cost);
    const QRect line(textX, card.top() + 46, textW, 20);
    p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, cost);
    const int dateX = textX + costW + 12;
    AppIcon::paint(p, QRectF(dateX, line.top() + 3, 14, 14), QStringLiteral("calendar_today"), kFaint, 14);
    p.setFont(interFont(12));
    p.setPen(c.textSecondary);
    p.drawText(QRect(dateX + 18, line.top(), qMax(0, textX + textW - dateX - 18), 20), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(fmtDate(e.date), Qt::ElideRight, qMax(0, textX + textW - dateX - 18)));
    IBtn::paint(p, mobileButton(r, IBtn::Edit), IBtn::Edit);
    IBtn::paint(p, mobileButton(r, IBtn::Delete), IBtn::Delete);
}

} // namespace

DesktopExpenseTable::DesktopExpenseTable(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete,
                                         QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("desktopExpenseTable"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);
    auto *title = new QWidget;
    auto *tl = new QHBoxLayout(title);
    tl->setContentsMargins(20, 16, 20, 16);
    tl->setSpacing(10);
    tl->addWidget(new IconView(QStringLiteral("receipt_long"), 20, kRed));
    tl->addWidget(themedLabel(QStringLiteral("Expense Logs"), 15, 700, [](const AppColorScheme &c) { return c.textPrimary; }));
    tl->addStretch(1);
    m_total = totalBadge();
    tl->addWidget(m_total);
    v->addWidget(title);

    m_labels = new QWidget;
    themedBackground(m_labels, [](const AppColorScheme &c) { return c.background; });
    m_labels->setFixedHeight(40);
    auto *ll = new QHBoxLayout(m_labels);
    ll->setContentsMargins(20, 0, 20, 0);
    ll->setSpacing(0);
    const QStringList names{QStringLiteral("EXPENSE DETAIL"), QStringLiteral("AMOUNT"), QStringLiteral("BILLING DATE"),
                            QStringLiteral("SYNC")};
    for (int i = 0; i < names.size(); ++i) ll->addWidget(heading(names[i]), kFlex[i]);
    auto *actions = heading(QStringLiteral("ACTIONS"), Qt::AlignCenter);
    actions->setFixedWidth(100);
    ll->addWidget(actions);
    v->addWidget(m_labels);

    m_body = new QStackedWidget;
    m_body->setFixedHeight(kBodyHeight);
    auto painter = [model](QPainter &p, const QRect &r, int row, const QWidget *view) { paintDesktopRow(p, r, row, model, view); };
    m_view = new RowView(kRowHeight, painter, &desktopButton, tapper(model, onEdit, onDelete));
    m_view->setObjectName(QStringLiteral("expenseRows"));
    m_view->setModel(model);
    m_body->addWidget(m_view);
    m_body->addWidget(new NoExpenses);
    v->addWidget(m_body);

    auto *footer = new QWidget;
    auto *fl = new QHBoxLayout(footer);
    fl->setContentsMargins(20, 14, 20, 14);
    m_footer = themedLabel(QString(), 12, 400, [](const AppColorScheme &c) { return c.textSecondary; });
    m_footer->setObjectName(QStringLiteral("footer"));
    fl->addWidget(m_footer);
    fl->addStretch(1);
    v->addWidget(footer);
    onTheme(this, [this] { update(); });
    refresh(0);
}

QString DesktopExpenseTable::totalBadgeText() const { return m_total->text(); }
QString DesktopExpenseTable::footerText() const { return m_footer->text(); }
bool DesktopExpenseTable::showsEmptyState() const { return m_body->currentIndex() == 1; }

void DesktopExpenseTable::refresh(double total)
{
    const int n = m_model->rowCount();
    m_total->setText(totalText(total));
    m_footer->setText(QStringLiteral("Showing 1 to ") + QString::number(n) + QStringLiteral(" of ") + QString::number(n) +
                      QStringLiteral(" records"));
    m_body->setCurrentIndex(n == 0 ? 1 : 0);
}

void DesktopExpenseTable::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &c = paletteAt(this);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(c.border);
    p.drawRect(QRect(1, m_labels->y() - 1, width() - 2, 1));
    p.drawRect(QRect(1, m_labels->geometry().bottom() + 1, width() - 2, 1));
    p.drawRect(QRect(1, m_body->geometry().bottom() + 1, width() - 2, 1));
}

MobileExpenseList::MobileExpenseList(ExpenseListModel *model, ExpenseAction onEdit, ExpenseAction onDelete,
                                     QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("mobileExpenseList"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new QWidget;
    themedBackground(bar, [](const AppColorScheme &c) { return c.card; });
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(16, 12, 16, 12);
    bl->setSpacing(8);
    bl->addWidget(new IconView(QStringLiteral("receipt_long"), 18, kRed));
    bl->addWidget(themedLabel(QStringLiteral("Expense Logs"), 14, 700, [](const AppColorScheme &c) { return c.textPrimary; }));
    bl->addStretch(1);
    m_total = textLabel(QString(), 13, 700, kRed);
    m_total->setObjectName(QStringLiteral("totalText"));
    bl->addWidget(m_total);
    v->addWidget(bar);
    m_stack = new QStackedWidget;
    auto painter = [model](QPainter &p, const QRect &r, int row, const QWidget *view) { paintCard(p, r, row, model, view); };
    m_view = new RowView(kCardHeight + kCardGap, painter, &mobileButton, tapper(model, onEdit, onDelete));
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
    m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
}

} // namespace dk::expenses
