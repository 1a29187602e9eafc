#include "screens/auth/sign_in_parts.h"

#include "core/routes/navigator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/theme_watch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk {

// ---- form key and page helpers

void FormKey::attach(QObject *field, std::function<bool()> validate)
{
    m_fields.emplace_back(field, std::move(validate));
}

bool FormKey::validate()
{
    bool valid = true;
    for (auto &[field, check] : m_fields)
        if (field && check && !check())
            valid = false;
    return valid;
}

void clearFocusWithin(QWidget *w)
{
    QWidget *focused = QApplication::focusWidget();
    if (w && focused && (focused == w || w->isAncestorOf(focused)))
        focused->clearFocus();
}

bool isStillShown(const QWidget *page)
{
    if (!page)
        return false;
    Navigator *nav = Navigator::of(page);
    return nav && nav->contains(page);
}

// ---- painted boxes

RoundedBox::RoundedBox(const QColor &fill, const QColor &border, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
{
}

void RoundedBox::setColors(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_radius < 0 ? r.height() / 2 : m_radius;
    p.setPen(m_border.alpha() > 0 ? QPen(m_border, 1) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.fillRect(rect(), m_fill);
}

StatusBanner::StatusBanner(Kind kind, const QString &text, QWidget *parent)
    : RoundedBox(QColor(), QColor(), 10, parent), m_kind(kind)
{
    const QColor base = kind == Kind::Error ? kErrorRed : kBrandGreen;
    // The message in a darker shade of the banner's colour, readable on its light fill.
    const QColor ink = QColor::fromRgba(kind == Kind::Error ? tone::redDeep : tone::greenDeep);
    setColors(withOpacity(base, 0.08), withOpacity(base, 0.30));
    setObjectName(kind == Kind::Error ? QStringLiteral("errorBanner") : QStringLiteral("successBanner"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *icon = new IconView(kind == Kind::Error ? QStringLiteral("error_outline") : QStringLiteral("check_circle"),
                              20, base, this);
    row->addWidget(icon, 0, Qt::AlignTop);
    m_label = makeLabel(text, {interFont(13, 500), ink}, this);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_label, 1);
}

QString StatusBanner::text() const
{
    return m_label->text();
}

void StatusBanner::setText(const QString &text)
{
    m_label->setText(text);
}

// ---- text link

TextLink::TextLink(const QString &text, const QString &icon, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
    watchTheme(this, [this] { update(); });
}

QSize TextLink::sizeHint() const
{
    const TextButtonTheme &t = themeOf(this).textButton;
    const QFontMetrics fm(t.font);
    const int iconW = m_icon.isEmpty() ? 0 : 18 + 6;
    return {fm.horizontalAdvance(text()) + iconW + t.padding.left() + t.padding.right(),
            qMax(fm.height(), 18) + t.padding.top() + t.padding.bottom()};
}

void TextLink::paintEvent(QPaintEvent *)
{
    const TextButtonTheme &t = themeOf(this).textButton;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = t.foreground;
    if (isDown())
        c = c.darker(115);
    const QRect r = rect().marginsRemoved(t.padding);
    int x = r.left();
    if (!m_icon.isEmpty()) {
        AppIcon::paint(p, QRectF(x, r.center().y() - 8.5, 18, 18), m_icon, c, 18);
        x += 18 + 6;
    }
    p.setFont(t.font);
    p.setPen(c);
    p.drawText(QRect(x, r.top(), r.right() - x + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (underMouse() || hasFocus()) {
        const QFontMetrics fm(t.font);
        const int y = r.center().y() + fm.ascent() / 2 + 2;
        p.drawLine(x, y, x + fm.horizontalAdvance(text()), y);
    }
}

RoundedBox *makeBackground(QWidget *parent)
{
    auto *box = new RoundedBox(QColor(), Qt::transparent, 0, parent);
    watchTheme(box, [box] { box->setColors(themeOf(box).colors.background, Qt::transparent); });
    return box;
}

QLabel *makeThemedLabel(const QString &text, ThemedStyle style, QWidget *parent)
{
    QLabel *label = makeLabel(text, {}, parent);
    watchTheme(label, [label, style] { applyTextStyle(label, style(label)); });
    return label;
}

// ---- logo and brand panel

QLabel *makeLogo(int height, QWidget *parent)
{
    auto *logo = new QLabel(parent);
    logo->setObjectName(QStringLiteral("logo"));
    const qreal dpr = parent ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
    QPixmap pm(QStringLiteral(":/assets/logo.png"));
    if (!pm.isNull()) {
        pm = pm.scaledToHeight(qRound(height * dpr), Qt::SmoothTransformation);
        pm.setDevicePixelRatio(dpr);
        logo->setPixmap(pm);
    }
    logo->setFixedSize(qRound(pm.isNull() ? height : pm.width() / dpr), height);
    return logo;
}

namespace {

// The 72-pixel tile with the white glass icon (when `withTile`), "DORVEL KASPIN" and the line.
QWidget *makeBrandHeading(const QString &line, bool withTile, QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *col = makeColumn(block);
    if (withTile) {
        auto *tile = new RoundedBox(withOpacity(Qt::white, 0.15), withOpacity(Qt::white, 0.25), 20, block);
        tile->setObjectName(QStringLiteral("brandTile"));
        tile->setFixedSize(72, 72);
        QVBoxLayout *tl = makeColumn(tile);
        tl->addWidget(new IconView(QStringLiteral("sports_bar"), 36, Qt::white, tile), 0, Qt::AlignCenter);
        col->addWidget(tile, 0, Qt::AlignHCenter);
        col->addSpacing(24);
    }
    QLabel *name = makeLabel(QStringLiteral("DORVEL KASPIN"), {interFont(40, 700, 2), Qt::white}, block);
    name->setAlignment(Qt::AlignCenter);
    col->addWidget(name);
    col->addSpacing(10);
    QLabel *sub = makeLabel(line, {interFont(15, 400), withOpacity(Qt::white, 0.75)}, block);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    col->addWidget(sub);
    return block;
}

} // namespace

BrandPanel::BrandPanel(Backdrop backdrop, const QString &line, bool withTile, QWidget *parent)
    : QWidget(parent), m_backdrop(backdrop)
{
    setObjectName(QStringLiteral("brandPanel"));
    if (backdrop == Backdrop::Picture)
        m_picture = QPixmap(QStringLiteral(":/assets/table.webp"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_column = makeColumn(this);
    m_column->setContentsMargins(40, 48, 40, 48);
    m_column->addStretch(1);
    m_column->addWidget(makeBrandHeading(line, withTile, this));
}

void BrandPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_backdrop == Backdrop::Picture) {
        if (!m_picture.isNull()) {
            const qreal dpr = devicePixelRatioF();
            const QSize want = size() * dpr;
            if (m_scaled.isNull() || m_scaled.size() != want) {
                // Scaled to cover the panel, the middle part kept.
                const QPixmap big = m_picture.scaled(want, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                m_scaled = big.copy((big.width() - want.width()) / 2, (big.height() - want.height()) / 2,
                                    want.width(), want.height());
                m_scaled.setDevicePixelRatio(dpr);
            }
            p.drawPixmap(0, 0, m_scaled);
        }
        p.fillRect(rect(), withOpacity(kBrandGreen, 0.88));
        return;
    }
    p.fillRect(rect(), kBrandGreen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Qt::white, 0.08));
    constexpr qreal kStep = 28;
    constexpr qreal kRadius = 1.2;
    for (qreal y = 0; y <= height(); y += kStep)
        for (qreal x = 0; x <= width(); x += kStep)
            p.drawEllipse(QPointF(x, y), kRadius, kRadius);
}

QWidget *makeBrandPill(const QString &icon, const QString &label, qreal borderOpacity, QWidget *parent)
{
    auto *pill = new RoundedBox(withOpacity(Qt::white, 0.12), withOpacity(Qt::white, borderOpacity), -1, parent);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(18, 10, 20, 10);
    row->setSpacing(10);
    row->addWidget(new IconView(icon, 16, Qt::white, pill));
    row->addWidget(makeLabel(label, {interFont(13, 500, 0.3), Qt::white}, pill));
    return pill;
}

// ---- form column and split

QWidget *makeFormPanel(QWidget *form, int maxWidth, const QMargins &padding, bool forceLight,
                       bool centreVertically, QWidget *parent)
{
    RoundedBox *panel = makeBackground(parent);
    panel->setObjectName(QStringLiteral("formPanel"));
    if (forceLight)
        setThemeScope(panel, Brightness::Light);
    QVBoxLayout *outer = makeColumn(panel);

    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(padding);
    col->setSpacing(0);
    if (centreVertically)
        col->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    form->setMaximumWidth(maxWidth);
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(form, 100);
    row->addStretch(1);
    col->addLayout(row);
    col->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on; the panel paints the background
    return panel;
}

QWidget *makeSplit(QWidget *left, int leftStretch, QWidget *right, int rightStretch, QWidget *parent)
{
    auto *split = new QWidget(parent);
    auto *row = bareRow(split, 0);
    // Equal base sizes, so the stretches alone share the width.
    for (QWidget *w : {left, right}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setHorizontalPolicy(QSizePolicy::Ignored);
        w->setSizePolicy(sp);
    }
    row->addWidget(left, leftStretch);
    row->addWidget(right, rightStretch);
    return split;
}

QWidget *makeDividerTitle(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = bareRow(box, 12);
    auto *left = new RoundedBox(QColor(), QColor(), 0, box);
    auto *right = new RoundedBox(QColor(), QColor(), 0, box);
    QLabel *label = makeLabel(text, {}, box);
    label->setAlignment(Qt::AlignCenter);
    for (RoundedBox *line : {left, right}) {
        line->setFixedHeight(1);
        row->addWidget(line, 1, Qt::AlignVCenter);
        if (line == left)
            row->addWidget(label);
    }
    watchTheme(box, [box, left, right, label] {
        const AppColorScheme &c = themeOf(box).colors;
        left->setColors(c.border, Qt::transparent);
        right->setColors(c.border, Qt::transparent);
        applyTextStyle(label, {interFont(12, 600, 1.2), c.textSecondary});
    });
    return box;
}

QVBoxLayout *makeColumn(QWidget *owner)
{
    auto *col = bareColumn(owner, 0);
    return col;
}

void addFormHeading(QVBoxLayout *col, QWidget *form, bool narrow, const QString &heading, const QString &line,
                    QWidget *mark)
{
    const Qt::Alignment align = narrow ? Qt::AlignHCenter : Qt::AlignLeft;
    col->addWidget(makeLogo(narrow ? 64 : 44, form), 0, align);
    col->addSpacing(24);
    if (mark) {
        col->addWidget(mark, 0, Qt::AlignHCenter);
        col->addSpacing(20);
    }
    QLabel *title = makeThemedLabel(heading, &AppTextStyles::headingOf, form);
    QLabel *sub = makeThemedLabel(line, &AppTextStyles::bodySmallOf, form);
    sub->setWordWrap(true);
    for (QLabel *l : {title, sub})
        l->setAlignment(align);
    col->addWidget(title);
    col->addSpacing(6);
    col->addWidget(sub);
    col->addSpacing(28);
}

// ---- screens with two layouts

ResponsiveScreen::ResponsiveScreen(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    makeColumn(this);
}

void ResponsiveScreen::installLayouts()
{
    m_switch = new ResponsiveSwitch([this](bool desktop) { return buildLayout(desktop); }, this);
    layout()->addWidget(m_switch);
}

bool ResponsiveScreen::isDesktopLayout() const
{
    return m_switch && m_switch->isDesktopLayout();
}

// ---- wrapping rows

WrapLayout::WrapLayout(int spacing, QWidget *parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    for (QLayoutItem *item : m_items)
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.push_back(item);
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w += item->sizeHint().width() + (w ? m_gap : 0);
    return {w, heightForWidth(w)};
}

QSize WrapLayout::minimumSize() const
{
    QSize s;
    for (QLayoutItem *item : m_items)
        s = s.expandedTo(item->minimumSize());
    return s;
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    // Gather rows first, then centre each one.
    std::vector<std::vector<QLayoutItem *>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem *item : m_items) {
        const int w = item->sizeHint().width();
        if (!rows.back().empty() && rowWidth + m_gap + w > rect.width()) {
            rows.emplace_back();
            rowWidth = 0;
        }
        rowWidth += (rows.back().empty() ? 0 : m_gap) + w;
        rows.back().push_back(item);
    }
    int y = rect.top();
    for (const auto &row : rows) {
        if (row.empty())
            continue;
        int width = 0, height = 0;
        for (QLayoutItem *item : row) {
            width += item->sizeHint().width() + (width ? m_gap : 0);
            height = qMax(height, item->sizeHint().height());
        }
        int x = rect.left() + qMax(0, (rect.width() - width) / 2);
        for (QLayoutItem *item : row) {
            const QSize s = item->sizeHint();
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (height - s.height()) / 2), s));
            x += s.width() + m_gap;
        }
        y += height + m_gap;
    }
    return y - rect.top() - (y > rect.top() ? m_gap : 0);
}

} // namespace dk
