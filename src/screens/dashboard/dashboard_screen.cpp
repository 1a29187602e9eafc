/*
 * Shows the dashboard through a ResponsiveSwitch that builds either DashboardDesktop or
 * DashboardMobile. DashboardDesktop has a fixed sidebar and a top bar with the tab title and a
 * monitoring button. DashboardMobile has a menu bar, a five-entry bottom bar and a slide-over
 * drawer. Both derive from DashboardLayout, which holds a PageStack of the eight tabs, the current
 * index, and the route-argument handling. The screen re-emits each layout's currentIndexChanged
 * and forwards its accessors to whichever layout is current. It keeps the route arguments so every
 * newly built layout applies the same initialTab. Sign-out is refused while games are active, and
 * otherwise logs out and navigates to the welcome route.
 */
#include "screens/dashboard/dashboard_screen.h"

#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/labels.h"

#include "app/app_providers.h"
#include "core/routes/app_routes.h"
#include "core/routes/navigator.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/utils/json_value.h"
#include "provider/auth_provider.h"
#include "provider/game_provider.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/page_stack.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/fills.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace dk {

namespace {
// Used at 20 pixels in the sidebar and drawer and at 18 in the narrow top bar, weight 800.
QLabel *brandTitle(int pixelSize)
{
    // Fixed text of our own: the one place with markup.
    auto *l = new QLabel(QStringLiteral("<span style=\"color:%1\">Dorvel </span>"
                                        "<span style=\"color:%2\">Kaspin</span>")
                             .arg(tone::color(tone::ink).name(), tone::color(tone::green).name()));
    l->setTextFormat(Qt::RichText);
    l->setFont(interFont(pixelSize, 800));
    return l;
}

// One entry of the sidebar or the drawer: icon and label in a dense rounded row.
class NavEntry : public QAbstractButton
{
public:
    // Fixed at 40 pixels high. TabFocus lets the keyboard reach the entry while a mouse click
    // leaves focus where it was. Danger entries draw icon and text in red.
    NavEntry(const QString &label, const QString &icon, bool danger = false, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_danger(danger)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(40);
        setAccessibleName(label);
    }
    void setSelected(bool on)
    {
        m_selected = on;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void enterEvent(QEnterEvent *) override { m_hover = true; update(); }
    void leaveEvent(QEvent *) override { m_hover = false; update(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour =
            m_danger ? tone::color(tone::red) : (m_selected ? tone::color(tone::green) : tone::color(tone::muted));
        // A background is drawn only when selected, hovered or pressed: green at 8 % when
        // selected, otherwise red or muted at 10 % while pressed and 5 % on hover.
        if (m_selected || m_hover || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_selected ? withOpacity(tone::color(tone::green), 0.08)
                                  : withOpacity(m_danger ? tone::color(tone::red) : tone::color(tone::muted),
                                                isDown() ? 0.10 : 0.05));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        AppIcon::paint(p, QRectF(12, (height() - 18) / 2.0, 18, 18), m_icon, colour, 18);
        p.setPen(m_danger ? tone::color(tone::red)
                          : (m_selected ? tone::color(tone::green) : tone::color(tone::greyInk)));
        p.setFont(interFont(13, m_selected || m_danger ? 600 : 500));
        // Text starts at x 42 (12 margin, 18 icon, 12 gap) and stops 6 pixels before the right
        // edge.
        p.drawText(QRect(42, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) FocusRing::paint(p, QRectF(rect()), 8, FocusRing::colour(this));
    }

private:
    QString m_icon;
    bool m_danger;
    bool m_selected = false;
    bool m_hover = false;
};

// The list of getNavItems() with their section headers; one entry selected.
class NavList : public QWidget
{
public:
    // Entries are stored with their tab index rather than their position, so select() works with
    // tab numbers. A non-empty section puts a 14-pixel gap and a small header before its item.
    explicit NavList(std::function<void(int)> onChoose, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *l = paddedColumn(this, {12, 4, 12, 8}, 2);
        for (const NavItem &item : DashboardScreen::getNavItems()) {
            if (!item.section.isEmpty()) {
                l->addSpacing(14);
                auto *header = makeLabel(item.section, {interFont(10, 700, 0.8), tone::color(tone::faint)});
                header->setContentsMargins(12, 0, 0, 4);
                l->addWidget(header);
            }
            auto *entry = new NavEntry(item.label, item.icon);
            // The click reports the item's tab index, not its row.
            QObject::connect(entry, &QAbstractButton::clicked, this, [onChoose, i = item.index] { onChoose(i); });
            m_entries << std::pair{item.index, entry};
            l->addWidget(entry);
        }
        l->addStretch();
    }
    // Only an entry whose index matches is selected. An index with no entry, such as -1, clears
    // them all.
    void select(int index)
    {
        for (auto &[i, entry] : m_entries) entry->setSelected(i == index);
    }

private:
    QList<std::pair<int, NavEntry *>> m_entries;
};

// widgetResizable makes the content follow the viewport's width, and with the horizontal bar off
// the list scrolls only vertically.
QScrollArea *scrolling(QWidget *content)
{
    auto *s = new QScrollArea;
    s->setFrameShape(QFrame::NoFrame);
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setWidget(content);
    return s;
}

// ---------------------------------------------------------------------------------------

class DashboardDesktop : public DashboardLayout
{
public:
    // Passes no clamping, so an initialTab outside 0–7 is ignored here rather than pulled into
    // range.
    explicit DashboardDesktop(DashboardScreen *screen) : DashboardLayout(screen, false)
    {
        auto *row = bareRow(this, 0);

        auto *sidebar = new QWidget;
        sidebar->setObjectName(QStringLiteral("dashboardSidebar"));
        sidebar->setFixedWidth(220);
        fillBackground(sidebar, tone::color(tone::white));
        auto *side = bareColumn(sidebar, 0);
        auto *brand = brandTitle(20);
        brand->setContentsMargins(24, 22, 16, 10);
        side->addWidget(brand);
        // A click goes through setCurrentIndex, which ignores the tab already shown.
        m_nav = new NavList([this](int i) { setCurrentIndex(i); });
        fillBackground(m_nav, tone::color(tone::white));
        side->addWidget(scrolling(m_nav), 1);
        side->addWidget(ruleLine(tone::color(tone::line)));
        auto *signOut = new NavEntry(QStringLiteral("Sign Out"), QStringLiteral("logout"), true);
        connect(signOut, &QAbstractButton::clicked, this, [this] { m_screen->signOut(); });
        auto *signOutBox = new QWidget;
        auto *sb = new QVBoxLayout(signOutBox);
        sb->setContentsMargins(12, 8, 12, 12);
        sb->addWidget(signOut);
        side->addWidget(signOutBox);
        row->addWidget(sidebar);
        row->addWidget(ruleLine(tone::color(tone::line), Qt::Vertical));

        auto *main = new QWidget;
        auto *col = bareColumn(main, 0);
        auto *top = new QWidget;
        top->setFixedHeight(56);
        fillBackground(top, tone::color(tone::white));
        auto *tl = new QHBoxLayout(top);
        tl->setContentsMargins(24, 0, 20, 0);
        m_title = makeLabel(QString(), {interFont(15, 600), tone::color(tone::ink)});
        tl->addWidget(m_title);
        tl->addStretch();
        auto *monitoring = new FilledButton(ButtonLook::dashboardTop(QStringLiteral("grid_view")), QStringLiteral("Monitoring Grid"), {});
        connect(monitoring, &QAbstractButton::clicked, this, [this] { m_screen->openMonitoring(); });
        tl->addWidget(monitoring);
        col->addWidget(top);
        col->addWidget(ruleLine(tone::color(tone::line)));
        // m_tabs is made by the base constructor and placed here under the top bar, taking all
        // spare height.
        col->addWidget(m_tabs, 1);
        row->addWidget(main, 1);
        // indexChanged is virtual, and the base constructor cannot reach this override. Calling it
        // here marks the starting tab in the sidebar and sets the title.
        indexChanged();
    }
    // Reads the label that indexChanged keeps in step with the current tab.
    QString topBarTitle() const override { return m_title->text(); }

protected:
    void indexChanged() override
    {
        m_nav->select(m_current);
        m_title->setText(DashboardScreen::tabTitle(m_current));
    }

private:
    NavList *m_nav;
    QLabel *m_title;
};

// The narrow layout's drawer: a panel over a dimmed page; a tap beside it closes it.
class Drawer : public QWidget
{
public:
    // A child of the layout that stays hidden until open(). It covers the whole layout and paints
    // the scrim, with a 260-pixel panel at its left. Choosing an entry closes the drawer before
    // forwarding the tab index.
    Drawer(DashboardLayout *owner, DashboardScreen *screen, std::function<void(int)> onChoose)
        : QWidget(owner)
    {
        setObjectName(QStringLiteral("dashboardDrawer"));
        m_panel = new QWidget(this);
        m_panel->setFixedWidth(260);
        fillBackground(m_panel, tone::color(tone::white));
        auto *col = bareColumn(m_panel, 0);
        auto *brand = brandTitle(20);
        brand->setContentsMargins(24, 24, 16, 16);
        col->addWidget(brand);
        col->addWidget(ruleLine(tone::color(tone::line)));
        m_nav = new NavList([this, onChoose](int i) {
            close();
            onChoose(i);
        });
        fillBackground(m_nav, tone::color(tone::white));
        col->addWidget(scrolling(m_nav), 1);
        col->addWidget(ruleLine(tone::color(tone::line)));
        auto *signOut = new NavEntry(QStringLiteral("Sign Out"), QStringLiteral("logout"), true);
        connect(signOut, &QAbstractButton::clicked, this, [screen] { screen->signOut(); });
        auto *box = new QWidget;
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 8, 12, 12);
        bl->addWidget(signOut);
        col->addWidget(box);
        hide();
    }
    // Marks the current tab, then covers the parent and raises itself above the bars and tabs.
    void open(int current)
    {
        m_nav->select(current);
        setGeometry(parentWidget()->rect());
        m_panel->setGeometry(0, 0, 260, height());
        show();
        raise();
    }
    void close() { hide(); }
    void select(int index) { m_nav->select(index); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), tone::color(tone::drawerScrim));
    }
    // A press outside the panel, on the scrim, closes the drawer. Presses inside leave it open.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!m_panel->geometry().contains(e->position().toPoint())) close();
    }
    // Keeps the panel full height when the drawer is resized while open.
    void resizeEvent(QResizeEvent *) override { m_panel->setGeometry(0, 0, 260, height()); }

private:
    QWidget *m_panel;
    NavList *m_nav;
};

// One entry of the narrow bottom bar: icon above label.
class BottomEntry : public QAbstractButton
{
public:
    // Never takes focus. The expanding policy with stretch 1 shares the bar's width equally among
    // the entries. The icon is 20 pixels at y 10 and the label sits at y 34.
    BottomEntry(const NavItem &item, QWidget *parent = nullptr) : QAbstractButton(parent), m_item(item)
    {
        setText(item.label);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    int tabIndex() const { return m_item.index; }
    void setSelected(bool on)
    {
        m_selected = on;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_selected ? tone::color(tone::green) : tone::color(tone::faint);
        AppIcon::paint(p, QRectF((width() - 20) / 2.0, 10, 20, 20), m_item.icon, c, 20);
        p.setPen(c);
        p.setFont(interFont(10, m_selected ? 600 : 500));
        p.drawText(QRect(0, 34, width(), 16), Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    NavItem m_item;
    bool m_selected = false;
};

class DashboardMobile : public DashboardLayout
{
public:
    // Clamping is on: an initialTab of 12 becomes 7 and -3 becomes 0.
    explicit DashboardMobile(DashboardScreen *screen) : DashboardLayout(screen, true)
    {
        auto *col = bareColumn(this, 0);

        auto *bar = new QWidget;
        bar->setFixedHeight(56);
        fillBackground(bar, tone::color(tone::white));
        auto *bl = paddedRow(bar, {8, 0, 16, 0}, 8);
        m_menu = new IconButton(QStringLiteral("menu"), 24, tone::color(tone::ink));
        m_menu->setAccessibleName(QStringLiteral("Menu"));
        // -1 is the changeTab code for opening the drawer.
        connect(m_menu, &QAbstractButton::clicked, this, [this] { changeTab(-1); });
        bl->addWidget(m_menu);
        bl->addWidget(brandTitle(18));
        bl->addStretch();
        col->addWidget(bar);
        col->addWidget(ruleLine(tone::color(tone::line)));
        col->addWidget(m_tabs, 1);
        col->addWidget(ruleLine(tone::color(tone::line)));

        auto *bottom = new QWidget;
        bottom->setFixedHeight(60);
        fillBackground(bottom, tone::color(tone::white));
        auto *bottomRow = bareRow(bottom, 0);
        // The "More" item carries index -1, so tapping it opens the drawer. It never matches a tab
        // index in 0–7 and is never highlighted.
        for (const NavItem &item : DashboardScreen::bottomNavItems()) {
            auto *entry = new BottomEntry(item);
            connect(entry, &QAbstractButton::clicked, this, [this, i = item.index] { changeTab(i); });
            m_bottom << entry;
            bottomRow->addWidget(entry, 1);
        }
        col->addWidget(bottom);

        // Choices made in the drawer go through changeTab just like the bottom bar's.
        m_drawer = new Drawer(this, screen, [this](int i) { changeTab(i); });
        // Syncs the bottom bar and the drawer with the starting tab; the base constructor cannot
        // call this override.
        indexChanged();
    }

    // -1 opens the drawer; 0 to 7 shows that tab; anything else is ignored.
    void changeTab(int index)
    {
        if (index == -1) {
            m_drawer->open(m_current);
            return;
        }
        // Any value other than -1 outside 0 to kTabCount - 1 is dropped.
        if (index < 0 || index >= DashboardScreen::kTabCount) return;
        setCurrentIndex(index);
    }

protected:
    void indexChanged() override
    {
        // Highlights only the bottom entry whose tab index matches the current tab.
        for (BottomEntry *e : m_bottom) e->setSelected(e->tabIndex() == m_current);
        m_drawer->select(m_current);
    }
    // The drawer is not in a layout, so it must follow the size by hand while open. When closed,
    // open() sets its geometry.
    void resizeEvent(QResizeEvent *e) override
    {
        DashboardLayout::resizeEvent(e);
        if (m_drawer->isVisible()) m_drawer->setGeometry(rect());
    }

private:
    IconButton *m_menu;
    Drawer *m_drawer;
    QList<BottomEntry *> m_bottom;
};

} // namespace

// ---------------------------------------------------------------------------------------

DashboardLayout::DashboardLayout(DashboardScreen *screen, bool clampInitialTab)
    : QWidget(), m_screen(screen), m_tabs(new PageStack), m_clamp(clampInitialTab)
{
    fillBackground(this, tone::color(tone::page));
    // Each layout asks createTab for all eight tabs and starts the stack on tab 0.
    for (int i = 0; i < DashboardScreen::kTabCount; ++i) m_tabs->addWidget(DashboardScreen::createTab(i));
    m_tabs->setCurrentIndex(0);
}

// Out-of-range or unchanged indices return early, so the signal fires only on a real change.
// indexChanged runs before the emit, so listeners see the updated bars.
void DashboardLayout::setCurrentIndex(int index)
{
    if (index < 0 || index >= DashboardScreen::kTabCount || index == m_current) return;
    m_current = index;
    m_tabs->setCurrentIndex(index);
    indexChanged();
    emit currentIndexChanged(index);
}

// Only a map or hash with an integer "initialTab" has an effect. For example {"initialTab": 3}
// shows tab 3, and {"initialTab": 9} shows tab 7 on the narrow layout but is ignored on the
// desktop.
void DashboardLayout::applyRouteArguments(const QVariant &arguments)
{
    const int type = arguments.typeId();
    if (type != QMetaType::QVariantMap && type != QMetaType::QVariantHash) return;
    const QVariantMap map = arguments.toMap();
    if (!map.contains(QStringLiteral("initialTab"))) return;
    const QVariant value = map.value(QStringLiteral("initialTab"));
    if (!isIntegerVariant(value)) return;
    // Kept as qint64 until the range check, so a large value is not narrowed to int before it is
    // tested.
    qint64 tab = value.toLongLong();
    if (m_clamp) tab = std::clamp<qint64>(tab, 0, DashboardScreen::kTabCount - 1);
    if (tab < 0 || tab >= DashboardScreen::kTabCount) return;
    setCurrentIndex(int(tab));
}

// ---------------------------------------------------------------------------------------

DashboardScreen::DashboardScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto *l = bareColumn(this);
    // Runs for each layout the switch builds. The new layout applies the stored route arguments,
    // so it starts on the route's initialTab if one is valid, otherwise on tab 0.
    m_switch = new ResponsiveSwitch([this](bool desktop) -> QWidget * {
        DashboardLayout *layout = desktop ? static_cast<DashboardLayout *>(new DashboardDesktop(this))
                                          : static_cast<DashboardLayout *>(new DashboardMobile(this));
        layout->applyRouteArguments(m_arguments);
        connect(layout, &DashboardLayout::currentIndexChanged, this, &DashboardScreen::currentIndexChanged);
        return layout;
    }, this);
    l->addWidget(m_switch);
}

// Indices 0–7 match the order of tabTitle. A non-empty section starts a new header group in the
// nav list.
QList<NavItem> DashboardScreen::getNavItems()
{
    return {
        {QStringLiteral("Overview"), QStringLiteral("home"), 0, QStringLiteral("MAIN MANAGEMENT")},
        {QStringLiteral("Table Control"), QStringLiteral("table_restaurant"), 1, {}},
        {QStringLiteral("Members & Khata"), QStringLiteral("group"), 2, QStringLiteral("OPERATIONS")},
        {QStringLiteral("Canteen Inventory"), QStringLiteral("inventory_2"), 3, {}},
        {QStringLiteral("Expense Tracker"), QStringLiteral("receipt_long"), 4, {}},
        {QStringLiteral("Game History"), QStringLiteral("history"), 5, QStringLiteral("DATA & LOGS")},
        {QStringLiteral("Pricing Rules"), QStringLiteral("monetization_on"), 6, {}},
        {QStringLiteral("Club Settings"), QStringLiteral("settings"), 7, QStringLiteral("ACCOUNT")},
    };
}

// A subset of the tabs (0, 1, 2, 5) plus "More" with -1, which opens the drawer.
QList<NavItem> DashboardScreen::bottomNavItems()
{
    return {
        {QStringLiteral("Overview"), QStringLiteral("home"), 0, {}},
        {QStringLiteral("Tables"), QStringLiteral("table_restaurant"), 1, {}},
        {QStringLiteral("Members"), QStringLiteral("group"), 2, {}},
        {QStringLiteral("History"), QStringLiteral("history"), 5, {}},
        {QStringLiteral("More"), QStringLiteral("menu"), -1, {}},
    };
}

QString DashboardScreen::tabTitle(int index)
{
    static const QStringList titles{
        QStringLiteral("Overview"),          QStringLiteral("Table Control"),   QStringLiteral("Members & Khata"),
        QStringLiteral("Canteen Inventory"), QStringLiteral("Expense Tracker"), QStringLiteral("Game History"),
        QStringLiteral("Pricing Rules"),     QStringLiteral("Club Settings")};
    // value() returns an empty string for an index outside 0–7.
    return titles.value(index);
}

static DashboardLayout *layoutOf(const ResponsiveSwitch *s)
{
    // Null when there is no switch or its current widget is not a DashboardLayout.
    return s ? qobject_cast<DashboardLayout *>(s->current()) : nullptr;
}

void DashboardScreen::setRouteArguments(const QVariant &arguments)
{
    // Stored before use, so layouts built later apply the same arguments.
    m_arguments = arguments;
    if (DashboardLayout *layout = layoutOf(m_switch)) layout->applyRouteArguments(arguments);
}

bool DashboardScreen::isDesktopLayout() const { return m_switch->isDesktopLayout(); }

int DashboardScreen::currentIndex() const
{
    DashboardLayout *layout = layoutOf(m_switch);
    // Reports 0 when no layout is shown.
    return layout ? layout->currentIndex() : 0;
}

void DashboardScreen::setCurrentIndex(int index)
{
    if (DashboardLayout *layout = layoutOf(m_switch)) layout->setCurrentIndex(index);
}

QWidget *DashboardScreen::currentTab() const
{
    DashboardLayout *layout = layoutOf(m_switch);
    return layout ? layout->tabs()->currentWidget() : nullptr;
}

QString DashboardScreen::topBarTitle() const
{
    DashboardLayout *layout = layoutOf(m_switch);
    return layout ? layout->topBarTitle() : QString();
}

QWidget *DashboardScreen::layoutWidget() const { return m_switch->current(); }

QCoro::Task<> DashboardScreen::signOut()
{
    AppProviders *providers = AppProviders::current();
    if (!providers) co_return;
    // Sign-out is refused while games are running and a 3000 ms error bar is shown.
    if (providers->games().hasActiveGames()) {
        MessageBarOptions options = MessageBarOptions::error(3000);
        options.margin = 16;
        MessageBarHost::show(this, kSignOutRefused, options);
        co_return;
    }
    // The screen can be deleted while logout runs. After the await, only `self` is used, and only
    // while it is still mounted in a navigator.
    QPointer<DashboardScreen> self(this);
    co_await providers->auth().logout();
    if (!self || !Navigator::isMounted(self)) co_return;
    if (Navigator *nav = Navigator::of(self)) nav->replaceAllNamed(AppRoutes::kWelcome);
}

void DashboardScreen::openMonitoring()
{
    // Does nothing when the screen is not inside a MainShell.
    if (MainShell *shell = MainShell::of(this)) shell->switchTo(MainShell::kMonitoringIndex);
}

} // namespace dk
