/*
 * Draws the Overview tab. A ResponsiveSwitch picks OverviewDesktop or OverviewMobile; both derive
 * from OverviewLayout, which on each refresh builds a whole new content widget from a Snapshot and
 * swaps it in. OverviewTab fills that Snapshot in refreshNow from the dashboard provider, the
 * table names, and the figures cached by updateFigures, which recomputes only when the day or the
 * games list storage changes. The changed signals of the dashboard and game providers restart a
 * zero-interval single-shot timer, so several changes in one event-loop turn lead to one rebuild.
 */
#include "screens/dashboard/tabs/overview_tab/overview_tab.h"

#include "app/app_providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/clock.h"
#include "provider/dashboard_provider.h"
#include "provider/game_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/table_provider.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/icon_tile.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unreadable_records.h"
#include "shared/widgets/fills.h"

#include <QFrame>
#include <QLabel>
#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk {

namespace overview {


namespace {
// What one drawing of the tab shows.
struct Snapshot
{
    // Points at OverviewTab's cached figures and is read only while build() runs.
    const Figures *figures = nullptr;
    QHash<qint64, QString> names;
    int tables = 0, pricelists = 0, unsyncedTables = 0, unsyncedPricelists = 0, pending = 0;
    bool syncing = false, loading = false;
    std::optional<QString> error;
    QDate today;

    // Ids not found in names show as "Deleted table".
    QString tableName(qint64 id) const { return names.value(id, QStringLiteral("Deleted table")); }
};

QString syncLabel(int n) { return QStringLiteral("Sync (%1)").arg(n); }

// The bars go to the window: the button that asked is rebuilt while the synchronisation
// runs. Records that could not be read are told; so is a synchronisation that failed or could
// not send (`tellFailure`: on the desktop layout, which shows no error box).
QCoro::Task<> syncAll(QPointer<QWidget> window, bool tellFailure)
{
    // Without AppProviders there is nothing to synchronise.
    AppProviders *p = AppProviders::current();
    if (!p) co_return;
    QPointer<DashboardProvider> dashboard(&p->dashboard());
    const int unreadable = co_await dashboard->syncAllData();
    showUnreadableRecords(window.data(), unreadable, RecordNoun::records);
    // The provider and window are tested again because either may be gone once the await ends.
    // Only the desktop button passes tellFailure; the mobile layout shows the error in its own
    // box.
    if (tellFailure && window && dashboard && dashboard->error()) MessageBarHost::showError(window, *dashboard->error());
}

// The task is started and not awaited, so it runs on after the button that started it is deleted
// by a rebuild.
void startSyncAll(QWidget *window, bool tellFailure) { syncAll(window, tellFailure); }

} // namespace

// "Sync (n)" with a cloud-upload icon, or a small white spinner while synchronising.
class SyncAllButton : public QAbstractButton
{
public:
    // The spinner or icon is chosen once, here. A change of sync state reaches the screen only
    // through a rebuild of the layout, which makes a new button.
    SyncAllButton(int n, bool syncing)
    {
        setText(syncLabel(n));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(38);
        auto *l = paddedRow(this, {14, 0, 16, 0}, 8);
        QWidget *lead = syncing ? static_cast<QWidget *>(new Spinner(16, 2, tone::color(tone::white)))
                                : iconLabel(QStringLiteral("cloud_upload"), 18, tone::color(tone::white));
        // Lead and label let clicks pass through to the button beneath.
        lead->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(lead);
        QLabel *label = interLabel(text(), 13, 600, tone::color(tone::white));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(label);
        connect(this, &QAbstractButton::clicked, this, [this] { startSyncAll(window(), true); });
    }
    // The state is read back from whether a Spinner child exists.
    bool syncing() const { return findChild<Spinner *>() != nullptr; }
    // Height is at least 38; width comes from the row layout of icon and text.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 38)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // When pressed, the green is 10 % darker.
        p.setBrush(isDown() ? tone::color(tone::green).darker(110) : tone::color(tone::green));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The narrow header's round sync button with its red count badge.
class RoundSyncButton : public QAbstractButton
{
public:
    RoundSyncButton(int n, bool syncing) : m_n(n)
    {
        setToolTip(syncLabel(n));
        setAccessibleName(syncLabel(n));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
        if (syncing) {
            // A 16 px spinner at (10, 10) is centred in the 36 px circle: (36 - 16) / 2 = 10.
            auto *s = new Spinner(16, 2, tone::green, this);
            s->move(10, 10);
        }
        connect(this, &QAbstractButton::clicked, this, [this] { startSyncAll(window(), false); });
    }
    bool syncing() const { return findChild<Spinner *>() != nullptr; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tone::color(tone::line), 1));
        p.setBrush(tone::color(tone::greenPale));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // While syncing, the spinner child draws over the circle and the icon and badge are left
        // out.
        if (syncing()) return;
        // A 20 px icon at 8 px from each edge is centred in the 36 px button.
        AppIcon::paint(p, QRectF(8, 8, 20, 20), QStringLiteral("cloud_upload"), tone::green, 20);
        // A 14 px red circle in the top-right corner, spanning x from 22 to 36, holds the pending
        // count.
        const QRectF badge(22, 0, 14, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(tone::color(tone::red));
        p.drawEllipse(badge);
        p.setPen(tone::color(tone::white));
        p.setFont(interFont(8, 700));
        p.drawText(badge, Qt::AlignCenter, QString::number(m_n));
    }

private:
    int m_n;
};

// A figure of the desktop stats row.
struct StatCardData
{
    QString title;
    QString value;
    QString icon;
    QColor iconBackground;
    QColor iconColor;
    QWidget *footer = nullptr;
};

class StatCard : public QFrame
{
public:
    // The footer widget is added to the card's layout, which reparents it to the card.
    explicit StatCard(const StatCardData &d)
    {
        setObjectName(QStringLiteral("dkCard"));
        // The selector is restricted to the object name dkCard, so the child labels and icon tile
        // do not inherit the background and border.
        setStyleSheet(QStringLiteral("QFrame#dkCard{background:%1;border:1px solid %2;border-radius:12px;}")
                          .arg(tone::color(tone::white).name(), tone::color(tone::line).name()));
        auto *l = paddedColumn(this, {18, 16, 18, 16}, 8);
        l->addWidget(rowOf({interLabel(d.title, 11, 600, tone::muted, nullptr, 0.3), nullptr,
                            iconTileLabel(d.icon, 18, d.iconColor, d.iconBackground, 34, 8)}));
        m_value = interLabel(d.value, 22, 700, tone::ink);
        m_value->setObjectName(QStringLiteral("statValue"));
        l->addWidget(m_value);
        l->addWidget(d.footer);
    }
    QString value() const { return m_value->text(); }

private:
    QLabel *m_value;
};

class MiniStatCard : public QFrame
{
public:
    // The mobile grid's card: title, icon tile and value, with no footer.
    MiniStatCard(const QString &title, const QString &value, const QString &iconName, const QColor &iconColor,
                 const QColor &background)
    {
        setObjectName(QStringLiteral("dkCard"));
        setStyleSheet(QStringLiteral("QFrame#dkCard{background:%1;border:1px solid %2;border-radius:12px;}")
                          .arg(tone::color(tone::white).name(), tone::color(tone::line).name()));
        auto *l = paddedColumn(this, {14, 12, 14, 12}, 6);
        l->addWidget(rowOf({interLabel(title, 11, 400, tone::muted), nullptr,
                            iconTileLabel(iconName, 14, iconColor, background, 26, 6)}));
        QLabel *v = interLabel(value, 18, 700, tone::ink);
        v->setObjectName(QStringLiteral("statValue"));
        l->addWidget(v);
    }
};

// Column headings are 10 px bold faint text, right-aligned only for the amount column.
QLabel *colHeader(const QString &text, bool right = false)
{
    QLabel *l = interLabel(text, 10, 700, tone::faint, nullptr, 0.5);
    if (right) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// One of the recent games: table, start time and date, duration chip, amount.
QWidget *gameSessionRow(const GameModel &g, const Snapshot &s)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("gameSessionRow"));
    auto *l = paddedRow(w, {0, 8, 0, 8}, 8);
    // The name is elided and its horizontal policy is Ignored, so the stretch factors 2, 2 and 1
    // split the row instead of the text widths.
    QLabel *name = makeElidedLabel(s.tableName(g.tableId), {interFont(13, 500), tone::ink});
    name->setMinimumWidth(1);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setObjectName(QStringLiteral("tableName"));
    l->addWidget(name, 2);

    auto *time = new QWidget;
    auto *tl = bareColumn(time, 2);
    // The stored start time as written, or "N/A".
    tl->addWidget(interLabel(g.startTime.value_or(QStringLiteral("N/A")), 11, 400, tone::ink));
    tl->addWidget(interLabel(startDate(g), 10, 400, tone::muted));
    time->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(time, 2);

    QLabel *chip = new Chip(sessionDuration(g),
                            ChipLook::pill(tone::color(tone::muted), tone::color(tone::softFill), interFont(10, 500)));
    chip->setObjectName(QStringLiteral("duration"));
    auto *chipBox = rowOf({chip, nullptr}, 0);
    chipBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(chipBox, 1);

    QLabel *amount = interLabel(rs(g.totalPrice.value_or(0)), 13, 600, tone::green);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fixed at 90 px, the same as the AMOUNT header, so amounts line up under it.
    amount->setFixedWidth(90);
    amount->setObjectName(QStringLiteral("amount"));
    l->addWidget(amount);
    return w;
}

QWidget *recentSessionsCard(const Snapshot &s)
{
    QFrame *c = cardFrame();
    c->setObjectName(QStringLiteral("dkCard"));
    c->setAccessibleName(QStringLiteral("RecentSessionsCard"));
    auto *l = paddedColumn(c, {18, 18, 18, 18}, 10);
    const QList<GameModel> &recent = s.figures->recent;
    auto *titles = new QWidget;
    auto *tl = bareColumn(titles, 2);
    tl->addWidget(interLabel(QStringLiteral("Recent Sessions"), 14, 600, tone::ink));
    // N is the size of recent, at most five.
    tl->addWidget(interLabel(QStringLiteral("Last %1 games played").arg(recent.size()), 11, 400, tone::muted));
    l->addWidget(rowOf(
        {iconTileLabel(QStringLiteral("history"), 18, tone::blue, tone::color(tone::bluePale), 34, 8), titles, nullptr},
        10));

    auto *heads = new QWidget;
    auto *hl = paddedRow(heads, {0, 4, 0, 4}, 8);
    for (auto [t, share] : {std::pair{"TABLE INFO", 3}, {"TIME", 2}, {"DURATION", 1}}) {
        QLabel *h = colHeader(QString::fromLatin1(t));
        h->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        hl->addWidget(h, share);
    }
    QLabel *amount = colHeader(QStringLiteral("AMOUNT"), true);
    amount->setFixedWidth(90);
    hl->addWidget(amount);
    l->addWidget(heads);
    l->addWidget(ruleLine(tone::color(tone::line)));
    // When recent is empty no rows follow, so this label alone fills the list.
    if (recent.isEmpty()) {
        QLabel *none = interLabel(QStringLiteral("No sessions yet"), 12, 400, tone::faint);
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(60);
        l->addWidget(none);
    }
    for (const GameModel &g : recent) l->addWidget(gameSessionRow(g, s));
    return c;
}

// One place of the top tables: badge, name, amount and a bar scaled to the first place.
class TopTableRowLive : public QWidget
{
public:
    // fill is the share of first place's earnings, clamped to 0..1. 750 against a scale of 1500
    // gives 0.5; a scale of 0 gives 0.
    TopTableRowLive(int place, const QString &name, double earnings, double scale)
        : m_place(place), m_name(name), m_amount(rs(earnings)),
          m_fill(scale > 0 ? std::clamp(earnings / scale, 0.0, 1.0) : 0.0)
    {
        setObjectName(QStringLiteral("topTableRow"));
        setAccessibleName(name);
        setFixedHeight(46);
    }
    QString amountText() const { return m_amount; }
    double fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QColor fg[] = {tone::amber, tone::faint, QColor::fromRgba(tone::bronze)};
        static const QColor bg[] = {tone::amberPale, tone::page, QColor::fromRgba(tone::orangePale)};
        // Places past three reuse the third colours; topTablesCard passes only 1 to 3.
        const int i = std::clamp(m_place - 1, 0, 2);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF badge(0, 2, 28, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(bg[i]);
        p.drawEllipse(badge);
        // First place shows a dot in its badge; the others show their number.
        if (m_place == 1) {
            p.setBrush(fg[i]);
            p.drawEllipse(badge.center(), 4, 4);
        } else {
            p.setPen(fg[i]);
            p.setFont(interFont(12, 700));
            p.drawText(badge, Qt::AlignCenter, QString::number(m_place));
        }
        const QFont amountFont = interFont(13, 600);
        const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(m_amount);
        // The name gets the space left between the badge (38 px) and the amount plus an 8 px gap.
        // A 264 px row with a 60 px amount leaves 158 px.
        const QRectF nameRect(38, 2, width() - 46 - amountWidth, 28);
        p.setPen(tone::ink);
        p.setFont(interFont(13, 500));
        p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(m_name, Qt::ElideRight, int(nameRect.width())));
        p.setFont(amountFont);
        // The amount is right-aligned over the full width, so it ends at the row's right edge.
        p.drawText(QRectF(0, 2, width(), 28), Qt::AlignRight | Qt::AlignVCenter, m_amount);
        // The track starts under the name at x 38; the filled part is its width times m_fill.
        const QRectF track(38, 36, width() - 38, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(tone::color(tone::softFill));
        p.drawRoundedRect(track, 2, 2);
        if (m_fill > 0) {
            p.setBrush(fg[i]);
            p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_fill, 4)), 2, 2);
        }
    }

private:
    int m_place;
    QString m_name, m_amount;
    double m_fill;
};

QWidget *topTablesCard(const Snapshot &s)
{
    QFrame *c = cardFrame();
    c->setAccessibleName(QStringLiteral("TopTablesCard"));
    auto *l = paddedColumn(c, {18, 18, 18, 18}, 12);
    auto *titles = new QWidget;
    auto *tl = bareColumn(titles, 2);
    tl->addWidget(interLabel(QStringLiteral("Top Tables"), 14, 600, tone::ink));
    tl->addWidget(interLabel(QStringLiteral("By earnings"), 11, 400, tone::muted));
    l->addWidget(rowOf(
        {iconTileLabel(QStringLiteral("emoji_events"), 18, tone::amber, tone::amberPale, 34, 8), titles, nullptr}, 10));
    const QList<TopTable> &top = s.figures->top;
    if (top.isEmpty()) {
        QLabel *none = interLabel(QStringLiteral("No data yet"), 12, 400, tone::faint);
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(60);
        l->addWidget(none);
    }
    for (int i = 0; i < top.size(); ++i)
        l->addWidget(new TopTableRowLive(i + 1, s.tableName(top[i].tableId), top[i].earnings, s.figures->scale));

    QFrame *tip = new QFrame;
    tip->setObjectName(QStringLiteral("tip"));
    tip->setStyleSheet(
        QStringLiteral("QFrame#tip{background:%1;border-radius:10px;}").arg(tone::color(tone::bluePale).name()));
    auto *tipl = paddedRow(tip, {12, 12, 12, 12}, 10);
    QLabel *bulb = iconLabel(QStringLiteral("lightbulb"), 18, tone::blue);
    tipl->addWidget(bulb, 0, Qt::AlignTop);
    auto *tipText = new QWidget;
    auto *ttl = bareColumn(tipText, 4);
    ttl->addWidget(interLabel(QStringLiteral("Pro Tip"), 12, 600, tone::ink));
    QLabel *tipBody =
        interLabel(QStringLiteral("Focus on high-performing tables and analyze what makes them successful."), 12,
                        400, tone::muted);
    tipBody->setWordWrap(true);
    ttl->addWidget(tipBody);
    tipl->addWidget(tipText, 1);
    l->addWidget(tip);
    return c;
}

QWidget *syncFooter(int unsynced, bool redPill)
{
    // Zero unsynced always reads "All synced". Otherwise redPill chooses a red chip (the tables
    // card) or an amber dot with text (the price lists card).
    if (unsynced == 0) return interLabel(QStringLiteral("All synced"), 11, 400, tone::muted);
    if (redPill)
        return rowOf(
            {new Chip(QStringLiteral("Unsynced %1").arg(unsynced),
                      ChipLook::pill(tone::color(tone::red), tone::color(tone::roseWash), interFont(10, 600))),
             nullptr});
    auto *dot = new QWidget;
    dot->setFixedSize(6, 6);
    // A 6 px square with a 3 px radius draws as a round dot.
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(tone::color(tone::amber).name()));
    return rowOf({dot, interLabel(QStringLiteral("%1 unsynced").arg(unsynced), 11, 500, tone::amber), nullptr}, 6);
}

QWidget *liveFooter()
{
    QLabel *live = new Chip(QStringLiteral("\u25CF Live"),
                            ChipLook::pill(tone::color(tone::green), tone::color(tone::greenPale), interFont(10, 600), 8));
    return rowOf({live, interLabel(QStringLiteral("Updated now"), 11, 400, tone::muted), nullptr}, 8);
}

// What both layouts share: a scrolling column whose content is drawn anew at each refresh.
class OverviewLayout : public QWidget
{
public:
    // `reload` set: the column can be pulled down past its top to run it.
    explicit OverviewLayout(int margin, PullToRefresh::Reload reload = {})
    {
        auto *outer = bareColumn(this);
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        auto *body = new QWidget;
        fillBackground(body, tone::page);
        m_column = new QVBoxLayout(body);
        m_column->setContentsMargins(margin, margin, margin, margin);
        m_column->setSpacing(16);
        m_scroll->setWidget(body);
        // With a reload, the PullToRefresh wraps the scroll area and takes its place in the
        // layout. Without one, the scroll area is added directly.
        if (reload) {
            m_pull = new PullToRefresh(std::move(reload), m_scroll);
            outer->addWidget(m_pull);
        } else {
            outer->addWidget(m_scroll);
        }
    }
    PullToRefresh *pull() const { return m_pull; }
    void refresh(const Snapshot &s)
    {
        // The new content is built before the old one is removed, and replaceWidget keeps its
        // position above the stretch added the first time. The returned layout item is deleted
        // separately from the old widget.
        QWidget *next = build(s);
        if (m_content) {
            delete m_column->replaceWidget(m_content, next); // the layout's item of the old content
            delete m_content;
        } else {
            m_column->addWidget(next);
            // The stretch keeps the content at the top when it is shorter than the view.
            m_column->addStretch(1);
        }
        m_content = next;
        next->show();
    }

protected:
    virtual QWidget *build(const Snapshot &s) = 0;

    // The page: a column without margins, `spacing` apart, in a new widget `w`.
    static QVBoxLayout *page(QWidget *&w, int spacing)
    {
        // w is an out parameter, so the caller gets both the new page widget and its column.
        w = new QWidget;
        auto *l = bareColumn(w, spacing);
        return l;
    }

    // The page's title in bold over its grey subtitle.
    static QWidget *titleStack(const QString &title, qreal titlePx, const QString &subtitle, qreal subtitlePx,
                               int spacing)
    {
        auto *titles = new QWidget;
        auto *tl = bareColumn(titles, spacing);
        tl->addWidget(interLabel(title, titlePx, 700, tone::ink));
        tl->addWidget(interLabel(subtitle, subtitlePx, 400, tone::muted));
        return titles;
    }
    QScrollArea *m_scroll;
    PullToRefresh *m_pull = nullptr;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

class OverviewDesktop : public OverviewLayout
{
public:
    // Desktop gets a 24 px margin and no pull gesture.
    OverviewDesktop() : OverviewLayout(24) { setObjectName(QStringLiteral("OverviewDesktop")); }

protected:
    QWidget *build(const Snapshot &s) override
    {
        // Desktop has no error box and no loading spinner. It always lays out the header, the
        // stats row, and the two cards side by side.
        QWidget *w;
        QVBoxLayout *l = page(w, 20);
        QWidget *titles = titleStack(QStringLiteral("Dashboard Overview"), 22,
                                     QStringLiteral("Welcome back, here's what's happening in your club today."), 13, 4);
        QFrame *chip = new QFrame;
        chip->setObjectName(QStringLiteral("dateChip"));
        chip->setStyleSheet(QStringLiteral("QFrame#dateChip{background:%1;border:1px solid %2;border-radius:8px;}")
                                .arg(tone::color(tone::white).name(), tone::color(tone::line).name()));
        auto *cl = paddedRow(chip, {12, 8, 12, 8}, 8);
        cl->addWidget(iconLabel(QStringLiteral("calendar_today"), 16, tone::muted));
        QLabel *date = interLabel(todayFormatted(s.today), 13, 500, tone::ink);
        date->setObjectName(QStringLiteral("todayDate"));
        cl->addWidget(date);
        QWidget *header = rowOf({titles, nullptr, chip}, 12);
        // The sync button appears only when something is pending, placed after the date chip.
        if (s.pending >= 1) static_cast<QHBoxLayout *>(header->layout())->addWidget(new SyncAllButton(s.pending, s.syncing));
        l->addWidget(header);

        auto *stats = new QWidget;
        stats->setObjectName(QStringLiteral("StatsRow"));
        auto *sl = bareRow(stats, 14);
        sl->addWidget(new StatCard({QStringLiteral("TODAY'S SALES"), rs(s.figures->todaySales),
                                    QStringLiteral("trending_up"), tone::greenPale, tone::green, liveFooter()}),
                      1);
        sl->addWidget(
            new StatCard({QStringLiteral("TOTAL TABLES"), QString::number(s.tables), QStringLiteral("table_chart"),
                          tone::color(tone::bluePale), tone::blue, syncFooter(s.unsyncedTables, true)}),
            1);
        sl->addWidget(
            new StatCard({QStringLiteral("PRICE LISTS"), QString::number(s.pricelists), QStringLiteral("local_offer"),
                          tone::amberPale, tone::amber, syncFooter(s.unsyncedPricelists, false)}),
            1);
        l->addWidget(stats);

        auto *cards = new QWidget;
        auto *cardsl = bareRow(cards, 16);
        cardsl->addWidget(recentSessionsCard(s), 1, Qt::AlignTop);
        QWidget *top = topTablesCard(s);
        // Top tables are fixed at 300 px wide; recent sessions take the rest of the row.
        top->setFixedWidth(300);
        cardsl->addWidget(top, 0, Qt::AlignTop);
        l->addWidget(cards);
        return w;
    }
};

class OverviewMobile : public OverviewLayout
{
public:
    // Pulling down loads user data, tables and pricing rules again, not the games.
    OverviewMobile() : OverviewLayout(16, &OverviewMobile::reloadDashboard) { setObjectName(QStringLiteral("OverviewMobile")); }

private:
    static QCoro::Task<> reloadDashboard()
    {
        if (AppProviders *p = AppProviders::current()) co_await p->dashboard().refreshDashboard();
    }

protected:
    QWidget *build(const Snapshot &s) override
    {
        // On mobile the order is: header, error box, then either the spinner or the stats grid,
        // recent sessions and top tables stacked in one column.
        QWidget *w;
        QVBoxLayout *l = page(w, 16);
        QWidget *titles = titleStack(QStringLiteral("Dashboard Overview"), 18, QStringLiteral("Here's what's happening today."),
                                     12, 2);
        QWidget *header = rowOf({titles, nullptr});
        if (s.pending >= 1)
            static_cast<QHBoxLayout *>(header->layout())->addWidget(new RoundSyncButton(s.pending, s.syncing));
        l->addWidget(header);

        if (s.error) {
            QFrame *box = new QFrame;
            box->setObjectName(QStringLiteral("errorBox"));
            box->setStyleSheet(QStringLiteral("QFrame#errorBox{background:%1;border:1px solid %2;border-radius:10px;}")
                                   .arg(tone::color(tone::redPale).name(), tone::color(tone::red).name()));
            auto *bl = paddedRow(box, {12, 10, 12, 10}, 8);
            bl->addWidget(iconLabel(QStringLiteral("error"), 18, tone::red), 0, Qt::AlignTop);
            QLabel *msg = interLabel(*s.error, 12, 400, tone::red);
            msg->setObjectName(QStringLiteral("errorText"));
            msg->setWordWrap(true);
            bl->addWidget(msg, 1);
            l->addWidget(box);
        }
        // While loading, the header and any error stay, and a spinner replaces the stats and both
        // cards.
        if (s.loading) {
            auto *spinner = new Spinner(28, 3, tone::green);
            spinner->setObjectName(QStringLiteral("loadingSpinner"));
            l->addSpacing(40);
            l->addWidget(spinner, 0, Qt::AlignHCenter);
            return w;
        }
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("MobileStatsGrid"));
        auto *gl = new QGridLayout(grid);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setSpacing(12);
        gl->addWidget(new MiniStatCard(QStringLiteral("Tables"), QString::number(s.tables),
                                       QStringLiteral("table_chart"), tone::blue, tone::color(tone::bluePale)),
                      0, 0);
        gl->addWidget(new MiniStatCard(QStringLiteral("Price Lists"), QString::number(s.pricelists),
                                       QStringLiteral("local_offer"), tone::amber, tone::amberPale),
                      0, 1);
        // Unsynced shows the dashboard's total, the same count the sync button carries.
        gl->addWidget(new MiniStatCard(QStringLiteral("Unsynced"), QString::number(s.pending),
                                       QStringLiteral("cloud_off"), tone::red, tone::color(tone::roseWash)),
                      1, 0);
        gl->setColumnStretch(0, 1);
        gl->setColumnStretch(1, 1);
        l->addWidget(grid);
        l->addWidget(recentSessionsCard(s));
        l->addWidget(topTablesCard(s));
        return w;
    }
};

} // namespace overview

OverviewTab::OverviewTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OverviewTab"));
    auto *l = bareColumn(this);
    m_switch = new ResponsiveSwitch([this](bool desktop) -> QWidget * {
        overview::OverviewLayout *layout = desktop ? static_cast<overview::OverviewLayout *>(new overview::OverviewDesktop)
                                                   : new overview::OverviewMobile;
        // Each new layout starts empty. The refresh is deferred to the next event-loop turn so
        // that refreshNow, which reads m_switch->current(), runs after this factory has returned.
        QTimer::singleShot(0, this, [this] { refreshNow(); });
        return layout;
    });
    l->addWidget(m_switch);

    // With zero interval and single shot, start() restarts a running timer, so every changed
    // signal in one turn collapses into one refreshNow.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &OverviewTab::refreshNow);
    // Without AppProviders nothing is connected or loaded, and refreshNow draws a snapshot with
    // only the figures of an empty game list.
    if (AppProviders *p = AppProviders::current()) {
        connect(&p->dashboard(), &DashboardProvider::changed, this, &OverviewTab::scheduleRefresh);
        connect(&p->games(), &GameProvider::changed, this, &OverviewTab::scheduleRefresh);
        // The start step: loads once, as soon as the present step ends.
        QPointer<OverviewTab> self(this);
        QTimer::singleShot(0, this, [self] {
            AppProviders *p = AppProviders::current();
            // The tab or the providers may be gone by the time the timer fires.
            if (!self || !p) return;
            p->dashboard().initializeDashboard();
            p->games().loadGames();
        });
    }
}

QWidget *OverviewTab::layoutWidget() const { return m_switch->current(); }

PullToRefresh *OverviewTab::pullToRefresh() const
{
    // Only the mobile layout has a pull control. Desktop gives nullptr, as does a switch with no
    // layout.
    auto *layout = dynamic_cast<overview::OverviewLayout *>(m_switch->current());
    return layout ? layout->pull() : nullptr;
}

void OverviewTab::scheduleRefresh() { m_refresh.start(); }

void OverviewTab::updateFigures()
{
    AppProviders *p = AppProviders::current();
    const QList<GameModel> games = p ? p->games().games() : QList<GameModel>();
    const QDate today = Clock::now().date();
    // The holder hands out shared copies of its list: the same storage means the same games.
    if (m_figuresValid && today == m_daySeen && games.size() == m_gamesSeen.size()
        && games.constData() == m_gamesSeen.constData())
        return;
    // Figures are recomputed when none exist yet, when the day has changed (past midnight with the
    // same games), or when the list is a different one or a different size.
    m_figures = overview::computeFigures(games, today);
    // Keeping this copy holds the shared storage alive. No other list can be given its address,
    // and any change the holder makes detaches into new storage, which the pointer test then sees.
    m_gamesSeen = games;
    m_daySeen = today;
    m_figuresValid = true;
}

void OverviewTab::refreshNow()
{
    // Stopped so that a pending scheduled refresh does not repeat this one.
    m_refresh.stop();
    auto *layout = dynamic_cast<overview::OverviewLayout *>(m_switch->current());
    // With no layout yet there is nothing to draw.
    if (!layout) return;
    updateFigures();
    overview::Snapshot s;
    // Points into m_figures, which lives as long as the tab.
    s.figures = &m_figures;
    // The day the figures were computed for, which the desktop date chip shows.
    s.today = m_daySeen;
    if (AppProviders *p = AppProviders::current()) {
        DashboardProvider &d = p->dashboard();
        // Names are rebuilt on each refresh from the current tables.
        s.names = TableProvider::namesForGames(p->tables().tables());
        s.tables = d.totalTables();
        s.pricelists = d.totalPricelists();
        s.unsyncedTables = d.unsyncedTables();
        s.unsyncedPricelists = d.unsyncedPricelists();
        s.pending = d.totalUnsynced();
        s.syncing = d.isSyncing();
        s.loading = d.isLoading();
        s.error = d.error();
    }
    layout->refresh(s);
}

} // namespace dk
