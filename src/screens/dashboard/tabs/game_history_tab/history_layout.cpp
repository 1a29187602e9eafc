/*
 * Builds one of the Game History tab's two layouts and keeps it in step with the tab. The
 * constructor puts together the header, an error banner and a stacked body (ring as page 0, rows
 * as page 1) inside a pull-to-refresh; the desktop variant fills the rows page with a
 * HistoryTableView, the narrow one with a QListView painted by MobileCardDelegate, and both read
 * the tab's HistoryModel. Edits, the Return key, the SEARCH button and drop-down choices call the
 * tab's methods directly, while present and showRows copy the tab's fields back into the widgets.
 * The header has to be built first because present needs m_search, m_tables and m_periods, and the
 * body builders set m_totalChip, m_rowsOrEmpty and m_view, which showRows uses.
 */
#include "screens/dashboard/tabs/game_history_tab/history_layout.h"

#include "app/app_providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/money.h"
#include "provider/game_provider.h"
#include "screens/dashboard/tabs/game_history_tab/game_history_tab.h"
#include "screens/dashboard/tabs/game_history_tab/history_cards.h"
#include "screens/dashboard/tabs/game_history_tab/history_table_view.h"
#include "screens/dashboard/tabs/game_history_tab/plain_dropdown.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_tile.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/rounded_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unreadable_records.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk::game_history {


HistoryLayout::HistoryLayout(GameHistoryTab *tab, bool desktop) : m_tab(tab), m_desktop(desktop)
{
    setObjectName(desktop ? QStringLiteral("HistoryDesktop") : QStringLiteral("HistoryMobile"));
    fillBackground(this, tone::page);
    auto *l = new QVBoxLayout(this);
    const int margin = desktop ? 24 : 16;
    // The narrow layout has no bottom margin, so its list runs down to the widget's lower edge.
    l->setContentsMargins(margin, margin, margin, desktop ? margin : 0);
    l->setSpacing(16);
    l->addWidget(buildHeader());
    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_banner->setStyleSheet(QStringLiteral("QFrame#errorBanner{background:%1;border:1px solid %2;border-radius:10px;}")
                                .arg(tone::color(tone::redPale).name(), tone::color(tone::redEdge).name()));
    auto *bl = paddedRow(m_banner, {12, 8, 8, 8}, 10);
    bl->addWidget(iconLabel(QStringLiteral("error"), 18, tone::red));
    m_bannerText = interLabel(QString(), 13, 500, tone::red);
    m_bannerText->setWordWrap(true);
    bl->addWidget(m_bannerText, 1);
    m_bannerClose = new IconButton(QStringLiteral("close"), 16, tone::red);
    m_bannerClose->setObjectName(QStringLiteral("clearError"));
    // The lambda looks up AppProviders::current() at click time and does nothing if it returns
    // null.
    connect(m_bannerClose, &QAbstractButton::clicked, this, [] {
        if (AppProviders *p = AppProviders::current()) p->games().clearError();
    });
    bl->addWidget(m_bannerClose);
    // The banner starts hidden; present shows it only while an error is passed in.
    m_banner->hide();
    l->addWidget(m_banner);

    // Page order matters: present selects page 0 for the ring and page 1 for the rows, so the ring
    // has to be added first.
    m_body = new QStackedWidget;
    m_ring = new QWidget;
    auto *rl = new QVBoxLayout(m_ring);
    auto *spinner = new Spinner(32, 3, tone::green);
    spinner->setObjectName(QStringLiteral("progressRing"));
    rl->addStretch(1);
    rl->addWidget(spinner, 0, Qt::AlignHCenter);
    rl->addStretch(2);
    m_body->addWidget(m_ring);
    // Only one of the two builders runs; each sets m_totalChip, m_rowsOrEmpty and m_view, which
    // showRows and outside code use.
    m_body->addWidget(desktop ? buildDesktopTable() : buildMobileList());
    // Pulling the rows down past their top reloads the games, server pull included.
    m_pull = new PullToRefresh([this] { return reportUnreadableRecords(window(), GameHistoryTab::reloadGames(), RecordNoun::games); },
                               m_body);
    // A stretch of 1 lets the body take all the height left below the header and the banner.
    l->addWidget(m_pull, 1);
}

void HistoryLayout::present(bool ring, const std::optional<QString> &error)
{
    // Signals from the search field are blocked while it is brought in line with the tab, so this
    // write is not passed back to the tab.
    QSignalBlocker block(m_search);
    // The text is only replaced when it differs, because QLineEdit::setText moves the cursor to
    // the end and clears the undo history.
    if (m_search->text() != m_tab->m_fieldText) m_search->setText(m_tab->m_fieldText);
    // Both drop-downs get their whole option list and the current choice on every call; the
    // periods come from the fixed list in history_rows.
    m_tables->setItems(m_tab->m_options, m_tab->m_selectedTable);
    m_periods->setItems(periods(), m_tab->m_selectedPeriod);
    m_banner->setVisible(error.has_value());
    // With no error the banner is only hidden, and it keeps its old text until the next error
    // replaces it.
    if (error) m_bannerText->setText(*error);
    m_body->setCurrentIndex(ring ? 0 : 1);
    showRows();
}

void HistoryLayout::showRows()
{
    // showRows reads the tab's model directly, so it can run alone after the rows change without
    // redoing the header and the banner.
    const bool empty = m_tab->m_model->rowCount() == 0;
    const QString total = money::whole(m_tab->m_total);
    // The desktop chip reads "TOTAL: PKR " and the whole-number total; the narrow chip leaves out
    // "TOTAL: ".
    m_totalChip->setText(m_desktop ? QStringLiteral("TOTAL: PKR ") + total : QStringLiteral("PKR ") + total);
    // Page 0 of m_rowsOrEmpty is the rows view and page 1 the empty state, the order in which both
    // builders add them.
    m_rowsOrEmpty->setCurrentIndex(empty ? 1 : 0);
}

QWidget *HistoryLayout::buildHeader()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("HistoryHeader"));
    auto *l = bareColumn(w, 12);
    auto *titles = new QWidget;
    auto *tl = bareColumn(titles, 4);
    tl->addWidget(interLabel(QStringLiteral("Session Histories"), m_desktop ? 24 : 18, 700, tone::ink));
    auto *crumbs = rowOf({interLabel(QStringLiteral("Home"), 12, 400, tone::muted),
                          iconLabel(QStringLiteral("chevron_right"), 14, tone::faint),
                          interLabel(QStringLiteral("Game Logs"), 12, 500, tone::green), nullptr},
                         4);
    tl->addWidget(crumbs);
    l->addWidget(titles);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setPlaceholderText(m_desktop ? QStringLiteral("Search anything...") : QStringLiteral("Search sessions..."));
    m_search->setFixedHeight(40);
    m_search->setFont(interFont(13));
    m_search->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;"
                                           "border-radius:8px;padding:0 8px;}"
                                           "QLineEdit:focus{border:1px solid %4;}")
                                .arg(tone::color(tone::white).name(), tone::color(tone::ink).name(),
                                     tone::color(tone::line).name(), tone::color(tone::green).name()));
    m_search->addAction(AppIcon::icon(QStringLiteral("search"), 18, tone::faint), QLineEdit::LeadingPosition);
    // A layout built later starts with the search text the tab already holds.
    m_search->setText(m_tab->m_fieldText);
    // textEdited fires only on the operator's edits, not on setText, so present's update does not
    // come back through setSearchText. Using m_tab as the context object ties the connection to
    // the tab's lifetime.
    connect(m_search, &QLineEdit::textEdited, m_tab, [tab = m_tab](const QString &t) { tab->setSearchText(t); });
    // Typing only passes the text to the tab; Return (and, on desktop, the SEARCH button) confirms
    // the search.
    connect(m_search, &QLineEdit::returnPressed, m_tab, [tab = m_tab] { tab->confirmSearch(); });
    // Each drop-down's callback gets the chosen entry's text and hands it to the tab.
    m_tables = new PlainDropdown([tab = m_tab](const QString &e) { tab->chooseTable(e); });
    m_tables->setObjectName(QStringLiteral("tableDropdown"));
    m_periods = new PlainDropdown([tab = m_tab](const QString &e) { tab->choosePeriod(e); });
    m_periods->setObjectName(QStringLiteral("periodDropdown"));
    // The desktop puts search, button and both drop-downs in one row with fixed widths. The narrow
    // layout stacks the search over a row where the two drop-downs share the width equally, and
    // m_searchButton stays null.
    if (m_desktop) {
        m_search->setFixedWidth(280);
        m_searchButton = new QPushButton(AppIcon::icon(QStringLiteral("search"), 16, tone::color(tone::white)), QStringLiteral("SEARCH"));
        m_searchButton->setObjectName(QStringLiteral("searchButton"));
        m_searchButton->setCursor(Qt::PointingHandCursor);
        m_searchButton->setFixedHeight(40);
        m_searchButton->setFont(interFont(12, 700, 0.5));
        m_searchButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;"
                                                     "border-radius:8px;padding:0 16px;}"
                                                     "QPushButton:pressed{background:%3;}")
                                          .arg(tone::color(tone::green).name(), tone::color(tone::white).name(),
                                               tone::color(tone::greenPressed).name()));
        connect(m_searchButton, &QPushButton::clicked, m_tab, [tab = m_tab] { tab->confirmSearch(); });
        m_tables->setFixedWidth(160);
        m_periods->setFixedWidth(140);
        l->addWidget(rowOf({m_search, m_searchButton, nullptr, m_tables, m_periods}, 10));
    } else {
        l->addWidget(m_search);
        auto *row = new QWidget;
        auto *rl = bareRow(row, 10);
        rl->addWidget(m_tables, 1);
        rl->addWidget(m_periods, 1);
        l->addWidget(row);
    }
    return w;
}

QWidget *HistoryLayout::emptyState()
{
    // A new widget is made on each call because each variant puts it into a container of its own.
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("noSessions"));
    auto *l = paddedColumn(w, {16, 32, 16, 32}, 8);
    l->addWidget(iconLabel(QStringLiteral("history"), 40, tone::faint), 0, Qt::AlignHCenter);
    QLabel *t = interLabel(QStringLiteral("No sessions found"), 14, 500, tone::muted);
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    return w;
}

QLabel *HistoryLayout::addListTitle(QWidget *holder, const QMargins &margins, const QString &title)
{
    // The chip returned is empty; showRows sets its text.
    auto *row = paddedRow(holder, margins, 8);
    row->addWidget(iconLabel(QStringLiteral("filter_list"), 18, tone::ink));
    row->addWidget(interLabel(title, 14, 600, tone::ink));
    row->addStretch(1);
    QLabel *total =
        new Chip(QString(), ChipLook::pill(tone::color(tone::green), tone::color(tone::greenPale), interFont(12, 700), 8));
    total->setObjectName(QStringLiteral("totalChip"));
    row->addWidget(total);
    return total;
}

QWidget *HistoryLayout::buildDesktopTable()
{
    QFrame *c = cardFrame();
    c->setObjectName(QStringLiteral("dkCard"));
    auto *l = paddedColumn(c, {1, 1, 1, 1}, 0);
    auto *title = new QWidget;
    m_totalChip = addListTitle(title, {16, 14, 16, 14}, QStringLiteral("Filtered Game Sessions"));
    l->addWidget(title);
    l->addWidget(ruleLine());

    m_rowsOrEmpty = new QStackedWidget;
    m_table = new HistoryTableView(m_tab->m_model);
    // The column titles take their layout from the table view so they line up with its columns.
    // They sit outside the stacked widget, so they stay visible while "No sessions found" shows.
    l->addWidget(new ColumnTitles(m_table));
    l->addWidget(ruleLine());

    // The callback holds a QPointer, so it does nothing once the tab is gone. `shown` is a
    // position among the shown rows and is checked against the model's row count before it is
    // mapped to an index row. `which` 0 opens the details; any other value asks for a delete.
    m_table->onAction = [tab = QPointer<GameHistoryTab>(m_tab)](int shown, int which) {
        if (!tab || shown < 0 || shown >= tab->m_model->rowCount()) return;
        // rowModel returns the row as shown, with the games of one ticket merged into a single
        // GameModel.
        const GameModel row = tab->m_index.rowModel(tab->m_model->rows()[size_t(shown)]);
        if (which == 0) tab->showDetails(row);
        else tab->confirmDelete(row);
    };
    m_view = m_table;
    m_rowsOrEmpty->addWidget(m_table);
    auto *empty = new QWidget;
    auto *el = new QVBoxLayout(empty);
    el->addWidget(emptyState());
    // The stretch below keeps the empty state at the top of the page instead of centring it.
    el->addStretch(1);
    m_rowsOrEmpty->addWidget(empty);
    l->addWidget(m_rowsOrEmpty, 1);
    return c;
}

QWidget *HistoryLayout::buildMobileList()
{
    auto *w = new QWidget;
    auto *l = bareColumn(w, 12);
    QFrame *head = cardFrame();
    m_totalChip = addListTitle(head, {14, 12, 14, 12}, QStringLiteral("Filtered Sessions"));
    l->addWidget(head);

    m_rowsOrEmpty = new QStackedWidget;
    auto *list = new QListView;
    list->setObjectName(QStringLiteral("HistoryCards"));
    list->setModel(m_tab->m_model);
    // The delegate reads the model's rows() and the index directly, not data().
    list->setItemDelegate(new MobileCardDelegate(*m_tab->m_model, list));
    // Uniform sizes hold because sizeHint returns the same size for every row, so the view can
    // skip asking row by row.
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    // The cards offer no action, so selection and focus are turned off.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // Per-pixel scrolling moves smoothly through the 154 px items instead of jumping one card at a
    // time.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport takes the page colour so the blank 12 px gaps between cards match the page
    // background.
    fillBackground(list->viewport(), tone::page);
    m_view = list;
    m_rowsOrEmpty->addWidget(list);
    auto *empty = new QWidget;
    auto *el = bareColumn(empty);
    QFrame *emptyCard = cardFrame();
    auto *ecl = new QVBoxLayout(emptyCard);
    ecl->addWidget(emptyState());
    el->addWidget(emptyCard);
    el->addStretch(1);
    m_rowsOrEmpty->addWidget(empty);
    l->addWidget(m_rowsOrEmpty, 1);
    return w;
}

QWidget *HistoryLayout::ruleLine()
{
    // A 1 px line in the line tone, placed between the title, the column titles and the rows of
    // the desktop card.
    auto *r = new QWidget;
    r->setFixedHeight(1);
    fillBackground(r, tone::line);
    return r;
}

} // namespace dk::game_history
