/*
 * Shared parts of the sign-in screens: FormKey collects the validators of the fields on the
 * current form, clearFocusWithin and isStillShown support the awaited submit flows, and a set of
 * builders makes the logo, brand panel, pills, scrolling form panel, two-part split, divider title
 * and form heading. ResponsiveScreen is the base of both screens: it owns a column layout and,
 * once installLayouts is called, a ResponsiveSwitch that asks the derived buildLayout for the
 * desktop or narrow layout. Derived constructors call installLayouts after their own members
 * exist, since buildLayout reads them.
 */
#include "screens/auth/sign_in_parts.h"

#include "core/routes/navigator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/table_picture.h"
#include "shared/widgets/theme_watch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk {

// ---- form key and page helpers

void FormKey::attach(QObject *field, std::function<bool()> validate)
{
    // Appends; duplicates are kept, so forms call clear() before attaching.
    m_fields.emplace_back(field, std::move(validate));
}

bool FormKey::validate()
{
    // Every check runs, without stopping at the first failure, so each field can show its own
    // error; null fields and empty checks are skipped. An empty key returns true.
    bool valid = true;
    for (auto &[field, check] : m_fields)
        if (field && check && !check())
            valid = false;
    return valid;
}

void clearFocusWithin(QWidget *w)
{
    QWidget *focused = QApplication::focusWidget();
    // Only a focus inside w (or w itself) is cleared; focus elsewhere is left alone.
    if (w && focused && (focused == w || w->isAncestorOf(focused)))
        focused->clearFocus();
}

bool isStillShown(const QWidget *page)
{
    // A null page counts as gone, so a QPointer cleared by deletion fails this check.
    if (!page)
        return false;
    Navigator *nav = Navigator::of(page);
    return nav && nav->contains(page);
}

// ---- logo and brand panel

QLabel *makeLogo(int height, QWidget *parent)
{
    auto *logo = new QLabel(parent);
    logo->setObjectName(QStringLiteral("logo"));
    const qreal dpr = parent ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
    QPixmap pm(QStringLiteral(":/assets/logo.png"));
    if (!pm.isNull()) {
        // Scaled in device pixels, then tagged with the ratio: height 44 at ratio 2 gives an
        // 88-pixel-tall pixmap that draws 44 logical pixels tall.
        pm = pm.scaledToHeight(qRound(height * dpr), Qt::SmoothTransformation);
        pm.setDevicePixelRatio(dpr);
        logo->setPixmap(pm);
    }
    // Width is the pixmap's logical width; with no image the label is a height-by-height square.
    logo->setFixedSize(qRound(pm.isNull() ? height : pm.width() / dpr), height);
    return logo;
}

namespace {

// The 72-pixel tile with the white glass icon (when `withTile`), "DORVEL KASPIN" and the line.
QWidget *makeBrandHeading(const QString &line, bool withTile, QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *col = bareColumn(block, 0);
    if (withTile) {
        auto *tile = new RoundedCard(withOpacity(tone::color(tone::white), 0.15), withOpacity(tone::color(tone::white), 0.25), 20, block);
        tile->setObjectName(QStringLiteral("brandTile"));
        tile->setFixedSize(72, 72);
        QVBoxLayout *tl = bareColumn(tile, 0);
        tl->addWidget(new IconView(QStringLiteral("sports_bar"), 36, tone::color(tone::white), tile), 0, Qt::AlignCenter);
        col->addWidget(tile, 0, Qt::AlignHCenter);
        col->addSpacing(24);
    }
    QLabel *name = makeLabel(QStringLiteral("DORVEL KASPIN"), {interFont(40, 700, 2), tone::color(tone::white)}, block);
    name->setAlignment(Qt::AlignCenter);
    col->addWidget(name);
    col->addSpacing(10);
    QLabel *sub = makeLabel(line, {interFont(15, 400), withOpacity(tone::color(tone::white), 0.75)}, block);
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
    // Only the picture backdrop loads the picture; the plain one paints dots.
    if (backdrop == Backdrop::Picture)
        m_picture = TablePicture::pixmap();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_column = bareColumn(this, 0);
    m_column->setContentsMargins(40, 48, 40, 48);
    // Stretch above the heading; callers append their own items and a closing stretch to column().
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
            // The scaled copy is cached and remade only when the panel's device size changes.
            if (m_scaled.isNull() || m_scaled.size() != want) {
                // Scaled to cover the panel, the middle part kept.
                const QPixmap big = m_picture.scaled(want, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                // Crops the centre. E.g. a 1200x600 picture for a 600x400 panel is scaled to
                // 800x400, then cut from x=100.
                m_scaled = big.copy((big.width() - want.width()) / 2, (big.height() - want.height()) / 2,
                                    want.width(), want.height());
                m_scaled.setDevicePixelRatio(dpr);
            }
            p.drawPixmap(0, 0, m_scaled);
        }
        // The green overlay at 88% is painted even when the picture failed to load.
        p.fillRect(rect(), withOpacity(tone::color(tone::green), 0.88));
        return;
    }
    p.fillRect(rect(), tone::color(tone::green));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(tone::color(tone::white), 0.08));
    constexpr qreal kStep = 28;
    constexpr qreal kRadius = 1.2;
    // The <= includes dots on the right and bottom edges; dots sit every 28 pixels, white at 8%.
    for (qreal y = 0; y <= height(); y += kStep)
        for (qreal x = 0; x <= width(); x += kStep)
            p.drawEllipse(QPointF(x, y), kRadius, kRadius);
}

QWidget *makeBrandPill(const QString &icon, const QString &label, qreal borderOpacity, QWidget *parent)
{
    auto *pill = new RoundedCard(withOpacity(tone::color(tone::white), 0.12), withOpacity(tone::color(tone::white), borderOpacity), -1, parent);
    // Fixed size keeps the pill hugging its content; callers centre it.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(18, 10, 20, 10);
    row->setSpacing(10);
    row->addWidget(new IconView(icon, 16, tone::color(tone::white), pill));
    row->addWidget(makeLabel(label, {interFont(13, 500, 0.3), tone::color(tone::white)}, pill));
    return pill;
}

// ---- form column and split

QWidget *makeFormPanel(QWidget *form, int maxWidth, const QMargins &padding, bool forceLight,
                       bool centreVertically, QWidget *parent)
{
    RoundedCard *panel = makeBackground(parent);
    panel->setObjectName(QStringLiteral("formPanel"));
    // Forces a light scope on the panel, whatever the app's theme is.
    if (forceLight)
        setThemeScope(panel, Brightness::Light);
    QVBoxLayout *outer = bareColumn(panel, 0);

    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No horizontal scrolling; the form's width is capped below instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(padding);
    col->setSpacing(0);
    // The stretch above is added only for centring; the one below always is, so otherwise the form
    // sits at the top.
    if (centreVertically)
        col->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    form->setMaximumWidth(maxWidth);
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Stretch 100 against 1 on each side makes the form grow to its maximum first. E.g. 1000
    // pixels with a 400 cap leave 300 on each side.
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
        // Ignored makes the size hints equal, so stretches 4 and 6 on 1000 pixels give 400 and
        // 600.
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
    // Empty colours at first; the theme callback paints them with the border colour.
    auto *left = new RoundedCard(QColor(), QColor(), 0, box);
    auto *right = new RoundedCard(QColor(), QColor(), 0, box);
    QLabel *label = makeLabel(text, {}, box);
    label->setAlignment(Qt::AlignCenter);
    for (RoundedCard *line : {left, right}) {
        line->setFixedHeight(1);
        row->addWidget(line, 1, Qt::AlignVCenter);
        // Gives the order line, label, line, with 12 pixels between each.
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

void addFormHeading(QVBoxLayout *col, QWidget *form, bool narrow, const QString &heading, const QString &line,
                    QWidget *mark)
{
    // Narrow centres everything and uses a 64-pixel logo; desktop aligns left with a 44-pixel one.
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
    // The column is made here so installLayouts can reach it through layout().
    bareColumn(this, 0);
}

void ResponsiveScreen::installLayouts()
{
    // buildLayout is virtual and reads derived members, so derived constructors call this after
    // setting them up.
    m_switch = new ResponsiveSwitch([this](bool desktop) { return buildLayout(desktop); }, this);
    layout()->addWidget(m_switch);
}

bool ResponsiveScreen::isDesktopLayout() const
{
    // False before installLayouts has made the switch.
    return m_switch && m_switch->isDesktopLayout();
}

} // namespace dk
