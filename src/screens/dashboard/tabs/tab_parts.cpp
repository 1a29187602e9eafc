#include "screens/dashboard/tabs/tab_parts.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/column_scheme.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk::tab_parts {

QLabel *nameText(const QString &s, qreal px, int weight, const QColor &colour)
{
    return makeElidedLabel(s, {interFont(px, weight), colour});
}

QString css(const QColor &c)
{
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QFrame *card(int radius, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("dkCard"));
    f->setStyleSheet(QStringLiteral("QFrame#dkCard{background:%1;border:1px solid %2;border-radius:%3px;}")
                         .arg(css(tone::color(tone::white)), css(tone::color(tone::line)))
                         .arg(radius));
    return f;
}

QLabel *icon(const QString &name, int pixelSize, const QColor &color)
{
    auto *l = new QLabel;
    l->setPixmap(AppIcon::pixmap(name, pixelSize, color, l->devicePixelRatioF()));
    l->setFixedSize(pixelSize, pixelSize);
    return l;
}

QLabel *iconTile(const QString &name, int pixelSize, const QColor &fg, const QColor &bg, int side, int radius)
{
    auto *l = new QLabel;
    l->setPixmap(AppIcon::pixmap(name, pixelSize, fg, l->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(side, side);
    l->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}").arg(css(bg)).arg(radius));
    return l;
}

namespace {
class Filled : public QWidget
{
public:
    explicit Filled(QRgb c, QWidget *parent) : QWidget(parent), m_colour(tone::color(c)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};
} // namespace

QWidget *filled(QRgb colour, QWidget *parent)
{
    return new Filled(colour, parent);
}

QWidget *titleBlock(const QString &title, const QString &crumb)
{
    auto *block = new QWidget;
    auto *col = bareColumn(block, 4);
    col->addWidget(interLabel(title, 20, 700, tone::ink));
    auto *crumbs = new QHBoxLayout;
    crumbs->setSpacing(4);
    crumbs->addWidget(interLabel(QStringLiteral("Home"), 12, 500, tone::muted));
    crumbs->addWidget(new IconView(QStringLiteral("chevron_right"), 14, tone::color(tone::faint)));
    crumbs->addWidget(interLabel(crumb, 12, 600, tone::green));
    crumbs->addStretch(1);
    col->addLayout(crumbs);
    return block;
}

QWidget *searchField(const QString &hint, int width, int height)
{
    auto *frame = new InputFrame;
    frame->setObjectName(QStringLiteral("tabSearchField"));
    frame->setStyleProvider([height](const QWidget *) { return InputFrameStyle::tabSearch(height); });
    frame->setLeadingIcon(QStringLiteral("search"), 18);
    frame->lineEdit()->setPlaceholderText(hint);
    frame->setFixedHeight(height);
    if (width > 0)
        frame->setFixedWidth(width);
    return frame;
}

QLineEdit *searchEditOf(QWidget *field)
{
    auto *frame = qobject_cast<InputFrame *>(field);
    return frame ? frame->lineEdit() : nullptr;
}

TileButton::TileButton(const QString &icon, int iconPx, QRgb iconColour, QRgb tileColour, std::function<void()> onTap,
                       bool hoverTint, int side, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_iconPx(iconPx), m_iconColour(tone::color(iconColour)),
      m_tileColour(tone::color(tileColour)), m_hoverTint(hoverTint)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(icon);
    m_hover.setDuration(kHoverMs);
    m_hover.setStartValue(0.0);
    m_hover.setEndValue(1.0);
    connect(&m_hover, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void TileButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tile = m_tileColour;
    if (m_hoverTint) {
        QColor tint = m_iconColour;
        tint.setAlphaF(0.15);
        const qreal t = m_hover.state() == QAbstractAnimation::Running ? m_hover.currentValue().toReal()
                                                                       : (m_hovered ? 1.0 : 0.0);
        // Tile colour to the tint composed over white, by t.
        const QColor over = QColor::fromRgbF(1 - 0.15 + 0.15 * tint.redF(), 1 - 0.15 + 0.15 * tint.greenF(),
                                             1 - 0.15 + 0.15 * tint.blueF());
        tile = QColor::fromRgbF(tile.redF() + (over.redF() - tile.redF()) * t,
                                tile.greenF() + (over.greenF() - tile.greenF()) * t,
                                tile.blueF() + (over.blueF() - tile.blueF()) * t);
    }
    p.setPen(hasFocus() ? QPen(m_iconColour, 1.2) : Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    AppIcon::paint(p, QRectF(rect()), m_icon, m_iconColour, m_iconPx);
}

void TileButton::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    m_hovered = true;
    if (m_hoverTint) {
        m_hover.setDirection(QAbstractAnimation::Forward);
        m_hover.start();
    }
}

void TileButton::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    m_hovered = false;
    if (m_hoverTint) {
        m_hover.setDirection(QAbstractAnimation::Backward);
        m_hover.start();
    }
}

namespace {
class Dot : public QWidget
{
public:
    Dot(QRgb c, QWidget *parent = nullptr) : QWidget(parent), m_colour(tone::color(c)) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};
} // namespace

QWidget *syncDot(qint64 isSynced)
{
    const bool synced = isSynced == 1;
    const QRgb colour = synced ? tone::syncedGreen : tone::amber;
    auto *w = new QWidget;
    auto *row = bareRow(w, 6);
    row->addWidget(new Dot(colour), 0, Qt::AlignVCenter);
    row->addWidget(interLabel(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"), 13, 600, colour));
    row->addStretch(1);
    return w;
}

Chip *chip(const QString &s, QRgb background, QRgb textColour, qreal px, int weight)
{
    ChipLook look;
    look.fill = tone::color(background);
    look.text = tone::color(textColour);
    look.font = interFont(px, weight);
    return new Chip(s, look);
}

QLabel *headerCell(const QString &label, bool rightAligned)
{
    QLabel *l = interLabel(label, 10, 700, tone::faint);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    l->setFont(f);
    l->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

void addTableHead(QVBoxLayout *col, QWidget *title, const ColumnScheme &columns)
{
    auto *band = new QWidget;
    auto *titleRow = new QHBoxLayout(band);
    titleRow->setContentsMargins(20, 16, 20, 16);
    titleRow->addWidget(title);
    col->addWidget(band);
    col->addWidget(ruleLine(tone::color(tone::line)));
    auto *head = new QWidget;
    auto *headRow = paddedRow(head, {20, 10, 20, 10}, 12);
    QList<QWidget *> cells;
    for (const ListColumn &c : columns.columns()) cells << headerCell(c.title, c.align & Qt::AlignRight);
    columns.layOut(headRow, cells);
    col->addWidget(head);
    col->addWidget(ruleLine(tone::color(tone::line)));
}

QWidget *accentIconTile(const QString &icon)
{
    auto *tile = new RoundedCard(nullptr, 10, tone::greenPale, tone::greenPale, 0);
    tile->setFixedSize(40, 40);
    auto *l = bareRow(tile);
    l->addWidget(new IconView(icon, 20, tone::color(tone::green)), 0, Qt::AlignCenter);
    return tile;
}

QWidget *listTitle(const QString &icon, const QString &title, QWidget *end)
{
    auto *w = new QWidget;
    auto *row = bareRow(w, 8);
    row->addWidget(new IconView(icon, 20, tone::color(tone::green)));
    row->addWidget(interLabel(title, 15, 700, tone::ink));
    row->addStretch(1);
    if (end) row->addWidget(end);
    return w;
}

QHBoxLayout *desktopRow(QWidget *row)
{
    auto *col = bareColumn(row, 0);
    auto *rowBox = new QWidget;
    auto *cells = paddedRow(rowBox, {20, 12, 20, 12}, 12);
    col->addWidget(rowBox);
    col->addWidget(ruleLine(tone::color(tone::softFill)));
    return cells;
}

QWidget *actionsCell(std::initializer_list<QWidget *> buttons)
{
    auto *actions = new QWidget;
    auto *row = bareRow(actions, 8);
    row->addStretch(1);
    for (QWidget *b : buttons) row->addWidget(b);
    return actions;
}

QLabel *addTableFooter(QVBoxLayout *col, qsizetype count, const QString &what, const QString &objectName)
{
    QLabel *footer = interLabel(showingText(count, what), 12, 400, tone::faint);
    footer->setObjectName(objectName);
    footer->setContentsMargins(20, 14, 20, 14);
    col->addWidget(footer);
    return footer;
}

QHBoxLayout *mobileCard(QWidget *card, QWidget *tile)
{
    auto *l = bareColumn(card);
    auto *face = new RoundedCard(nullptr, 12);
    l->addWidget(face);
    auto *row = paddedRow(face, {14, 14, 14, 14}, 12);
    row->addWidget(tile, 0, Qt::AlignTop);
    return row;
}

void addCardButtons(QHBoxLayout *row, QWidget *edit, QWidget *del)
{
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(edit);
    actions->addWidget(del);
    actions->addStretch(1);
    row->addLayout(actions);
}

QVBoxLayout *mobileListColumn(QWidget *content, QWidget *title)
{
    auto *col = bareColumn(content, 10);
    auto *head = new RoundedCard(nullptr, 12);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 14, 14, 14);
    headRow->addWidget(title);
    col->addWidget(head);
    return col;
}

QWidget *showScrolling(QWidget *owner, QWidget *content, int margin)
{
    auto *l = bareColumn(owner);
    QWidget *area = scrollBody(content, margin);
    l->addWidget(area);
    return area;
}

QWidget *scrollBody(QWidget *content, int margin)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = filled(tone::page);
    auto *col = paddedColumn(page, {margin, margin, margin, margin}, 0);
    col->addWidget(content);
    col->addStretch(1);
    area->setWidget(page);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, tone::color(tone::page));
    area->setPalette(pal);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace dk::tab_parts

#include "core/theme/app_theme.h"
#include "shared/widgets/icon_button.h"

namespace dk::tab_parts {

QAbstractButton *closeTile(std::function<void()> onTap)
{
    auto *b = new IconButton(QStringLiteral("close"), 18, tone::color(tone::muted));
    b->setSquare(30, 8, tone::color(tone::softFill));
    b->setAccessibleName(QStringLiteral("close"));
    QObject::connect(b, &QAbstractButton::clicked, b, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return b;
}

} // namespace dk::tab_parts
