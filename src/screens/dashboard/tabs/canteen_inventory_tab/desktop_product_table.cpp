#include "screens/dashboard/tabs/canteen_inventory_tab/desktop_product_table.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/theme_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::canteen {

using namespace colours;

QList<QRect> tableColumns(const QRect &row, const QList<int> &flex, int fixedLast, int padding)
{
    const int left = row.left() + padding;
    const int width = row.width() - 2 * padding;
    const int flexible = qMax(0, width - fixedLast);
    int total = 0;
    for (int f : flex) total += f;
    QList<QRect> out;
    int x = left;
    for (int f : flex) {
        const int w = total ? flexible * f / total : 0;
        out << QRect(x, row.top(), w, row.height());
        x += w;
    }
    out << QRect(left + width - fixedLast, row.top(), fixedLast, row.height());
    return out;
}

namespace {

const QList<int> kFlex{4, 2, 2, 2, 2};

QRect pairRect(const QRect &column, IBtn::Kind kind)
{
    const int pairW = 2 * IBtn::kSide + IBtn::kGap;
    const int x = column.left() + (column.width() - pairW) / 2 + (kind == IBtn::Delete ? IBtn::kSide + IBtn::kGap : 0);
    return QRect(x, column.top() + (column.height() - IBtn::kSide) / 2, IBtn::kSide, IBtn::kSide);
}

void paintSyncState(QPainter &p, const QRect &col, qint64 isSynced)
{
    const QColor c = isSynced == 1 ? kSyncGreen : kAmber;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(col.left(), col.center().y() - 3.5, 8, 8));
    p.setFont(interFont(12, 600));
    p.setPen(c);
    p.drawText(QRect(col.left() + 14, col.top(), col.width() - 14, col.height()), Qt::AlignVCenter | Qt::AlignLeft,
               isSynced == 1 ? QStringLiteral("Synced") : QStringLiteral("Pending"));
}

void paintProductRow(QPainter &p, const QRect &r, int row, const ProductListModel *model, const QWidget *view)
{
    const ProductModel &item = model->at(row);
    const AppColorScheme &c = paletteAt(view);
    p.setRenderHint(QPainter::Antialiasing);
    if (row > 0) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c.border);
    const QList<QRect> cols = tableColumns(r.adjusted(0, 14, 0, -14), kFlex);

    // PRODUCT INFO
    const QRect info = cols[0];
    const QRectF square(info.left(), info.center().y() - 19 + 1, 38, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(tintAt(view, kGreen));
    p.drawRoundedRect(square, 10, 10);
    AppIcon::paint(p, square, QStringLiteral("shopping_cart"), kGreen, 18);
    const int textX = info.left() + 38 + 12;
    const int textW = info.width() - 38 - 12 - 8;
    const QFont nameFont = interFont(14, 600);
    p.setFont(nameFont);
    p.setPen(c.textPrimary);
    const QFontMetrics nfm(nameFont);
    p.drawText(QRect(textX, info.top() + 2, textW, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nfm.elidedText(item.name, Qt::ElideRight, textW));
    p.setFont(interFont(12));
    p.setPen(c.textSecondary);
    p.drawText(QRect(textX, info.top() + 2 + nfm.height() + 2, textW, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SKU: #PRD-") + QString::number(row + 1));

    // CATEGORY
    const QSize badge = CategoryBadge::sizeFor(item.category);
    p.save();
    p.setClipRect(cols[1].adjusted(0, -14, -8, 14));
    CategoryBadge::paint(p, QPoint(cols[1].left(), cols[1].center().y() - badge.height() / 2 + 1), item.category);
    p.restore();

    // UNIT PRICE
    p.setFont(interFont(13, 600));
    p.setPen(c.textPrimary);
    p.drawText(cols[2].adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("PKR ") + money::twoDecimals(item.cost));

    // STOCK QTY
    const QString qty = QString::number(item.quantity) + QStringLiteral(" Items");
    if (isLowStock(item.quantity)) {
        p.setFont(interFont(13, 500));
        p.setPen(c.textPrimary);
        p.drawText(QRect(cols[3].left(), cols[3].top() + 2, cols[3].width(), 20), Qt::AlignVCenter | Qt::AlignLeft, qty);
        p.setFont(interFont(10, 700, 0.3));
        p.setPen(kRed);
        p.drawText(QRect(cols[3].left(), cols[3].top() + 22, cols[3].width(), 14), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("LOW STOCK"));
    } else {
        p.setFont(interFont(13, 500));
        p.setPen(c.textPrimary);
        p.drawText(cols[3], Qt::AlignVCenter | Qt::AlignLeft, qty);
    }

    // SYNC
    paintSyncState(p, cols[4], item.isSynced);

    // MANAGEMENT
    IBtn::paint(p, pairRect(cols[5], IBtn::Edit), IBtn::Edit);
    IBtn::paint(p, pairRect(cols[5], IBtn::Delete), IBtn::Delete);
}

QLabel *columnLabel(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    applyTextStyle(l, {interFont(11, 700, 0.6), kFaint});
    return l;
}

} // namespace

DesktopProductTable::DesktopProductTable(ProductListModel *model, ProductAction onEdit, ProductAction onDelete,
                                         QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("desktopProductTable"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);

    // Title line.
    auto *title = new QWidget;
    auto *tl = new QHBoxLayout(title);
    tl->setContentsMargins(20, 16, 20, 16);
    tl->setSpacing(10);
    tl->addWidget(new IconView(QStringLiteral("storefront"), 20, kGreen));
    tl->addWidget(themedLabel(QStringLiteral("Product Catalog"), 15, 700, [](const AppColorScheme &c) { return c.textPrimary; }));
    tl->addStretch(1);
    m_chip = textLabel(QString(), 11, 700, kGreen);
    m_chip->setObjectName(QStringLiteral("itemsChip"));
    m_chip->setContentsMargins(10, 4, 10, 4);
    onTheme(m_chip, [this] {
        m_chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }")
                                  .arg(tintAt(this, kGreen).name(QColor::HexArgb)));
    });
    tl->addWidget(m_chip);
    v->addWidget(title);

    // Column labels on a light band.
    auto *labels = new QWidget;
    labels->setObjectName(QStringLiteral("columnLabels"));
    themedBackground(labels, [](const AppColorScheme &c) { return c.background; });
    labels->setFixedHeight(40);
    auto *ll = new QHBoxLayout(labels);
    ll->setContentsMargins(20, 0, 20, 0);
    ll->setSpacing(0);
    const QStringList names{QStringLiteral("PRODUCT INFO"), QStringLiteral("CATEGORY"), QStringLiteral("UNIT PRICE"),
                            QStringLiteral("STOCK QTY"), QStringLiteral("SYNC")};
    for (int i = 0; i < names.size(); ++i) ll->addWidget(columnLabel(names[i]), kFlex[i]);
    auto *mgmt = columnLabel(QStringLiteral("MANAGEMENT"), Qt::AlignCenter);
    mgmt->setFixedWidth(100);
    ll->addWidget(mgmt);
    v->addWidget(labels);

    // Rows or the placeholder, 400 px.
    m_body = new QStackedWidget;
    m_body->setFixedHeight(kBodyHeight);
    auto painter = [model](QPainter &p, const QRect &r, int row, const QWidget *view) {
        paintProductRow(p, r, row, model, view);
    };
    auto buttons = [](const QRect &r, IBtn::Kind kind) { return pairRect(tableColumns(r, kFlex).last(), kind); };
    auto tap = [model, onEdit, onDelete](int row, IBtn::Kind kind) {
        if (row < 0 || row >= model->rowCount()) return;
        const ProductModel item = model->at(row);
        if (kind == IBtn::Edit) {
            if (onEdit) onEdit(item);
        } else if (onDelete) {
            onDelete(item);
        }
    };
    m_view = new RowView(kRowHeight, painter, buttons, tap);
    m_view->setObjectName(QStringLiteral("productRows"));
    m_view->setModel(model);
    m_body->addWidget(m_view);
    m_body->addWidget(new EmptyState);
    v->addWidget(m_body);

    // Footer.
    auto *footer = new QWidget;
    auto *fl = new QHBoxLayout(footer);
    fl->setContentsMargins(20, 14, 20, 14);
    m_footer = themedLabel(QString(), 12, 400, [](const AppColorScheme &c) { return c.textSecondary; });
    m_footer->setObjectName(QStringLiteral("footer"));
    fl->addWidget(m_footer);
    fl->addStretch(1);
    v->addWidget(footer);

    onTheme(this, [this] { update(); });
    refresh();
}

QString DesktopProductTable::chipText() const { return m_chip->text(); }
QString DesktopProductTable::footerText() const { return m_footer->text(); }
bool DesktopProductTable::showsEmptyState() const { return m_body->currentIndex() == 1; }

void DesktopProductTable::refresh()
{
    const int n = m_model->rowCount();
    m_chip->setText(QString::number(n) + QStringLiteral(" ITEMS IN STOCK"));
    m_footer->setText(QStringLiteral("Showing 1 to ") + QString::number(n) + QStringLiteral(" of ") + QString::number(n) +
                      QStringLiteral(" products"));
    m_body->setCurrentIndex(n == 0 ? 1 : 0);
}

void DesktopProductTable::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &c = paletteAt(this);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Rules above and below the column labels and above the footer.
    const QWidget *labels = findChild<QWidget *>(QStringLiteral("columnLabels"));
    if (labels) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.border);
        p.drawRect(QRect(1, labels->y() - 1, width() - 2, 1));
        p.drawRect(QRect(1, labels->geometry().bottom() + 1, width() - 2, 1));
        p.drawRect(QRect(1, m_body->geometry().bottom() + 1, width() - 2, 1));
    }
}

} // namespace dk::canteen
