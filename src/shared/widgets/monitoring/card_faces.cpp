/*
 * Builds the two faces a table card shows for a TableRun. IdleFace chooses a game type and player
 * mode and starts a game. ActiveFace shows the running game's clock, cost, info chips and actions.
 * Each face creates its widgets once in its constructor, then refresh reads the run and updates
 * texts, selections and fills; ActiveFace::tick updates just the clock and, when it keeps running,
 * the cost. Buttons forward to the run or open the card dialogs. Each handler first checks that
 * the run still exists, and dialog callbacks hold a QPointer because the run may be gone when they
 * answer.
 */
#include "shared/widgets/monitoring/card_faces.h"

#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/monitoring/table_runs_access.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dk {

using namespace cards;

namespace {

QVBoxLayout *column(QWidget *w, int spacing)
{
    auto *l = bareColumn(w, spacing);
    return l;
}

// A table's name in one line (22 bold white): whole when it fits, else elided with the whole
// name in its tooltip; it gives way to the pills beside it.
ElidedLabel *makeNameLabel(const QString &name, QWidget *parent)
{
    auto *l = new ElidedLabel(name, parent);
    l->setFont(interFont(22, 700));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, tone::color(tone::white));
    l->setPalette(pal);
    // The Ignored horizontal policy lets the layout shrink the label below its text width, so a
    // long name elides instead of pushing the pills out.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return l;
}

// The cast relies on l having been made by makeNameLabel, which holds for every m_name here.
void setElided(QLabel *l, const QString &name) { static_cast<ElidedLabel *>(l)->setFullText(name); }

} // namespace

// --- IdleFace ---

IdleFace::IdleFace(TableRun *run, QWidget *parent) : CardFace(parent), m_run(run)
{
    setObjectName(QStringLiteral("idleFace"));
    QVBoxLayout *l = column(this, 10);
    m_name = makeNameLabel(run->table().tableName, this);
    l->addWidget(m_name);
    auto *rules = new QWidget(this);
    m_rulesBox = column(rules, 4);
    l->addWidget(rules);
    l->addSpacing(2);
    l->addWidget(sectionLabel(QStringLiteral("PLAYER MODE"), this));
    m_mode = new SegmentBar({QStringLiteral("Single"), QStringLiteral("Double")}, 40, this);
    // Segment 1 is Double and any other index is Single, matching the label order above.
    m_mode->onTap = [this](int i) {
        if (m_run) m_run->setPlayerMode(i == 1 ? PlayerMode::Double : PlayerMode::Single);
    };
    l->addWidget(m_mode);
    l->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_start = new FilledButton(ButtonLook::cardFilled(tone::color(tone::green), QStringLiteral("play_arrow")), QStringLiteral("START (F1)"), {});
    m_history = new OutlinedButton(ButtonLook::cardOutlined(QStringLiteral("history")), QStringLiteral("History (Ctrl+H)"), {});
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_run) m_run->start();
    });
    connect(m_history, &QAbstractButton::clicked, this, [this] {
        // The face is the dialog's context, so the history opens over the window holding this
        // card.
        if (m_run) showHistoryDialog(this, m_run->table().tableName, m_run->tableId());
    });
    row->addWidget(m_start, 2);
    row->addWidget(m_history, 3);
    l->addLayout(row);
    // Called last so the widgets built above show the run's current state.
    refresh();
}

void IdleFace::rebuildRules()
{
    const QList<PriceListModel> rules = m_run->runs().pricelists().pricelists();
    QStringList key;
    // One entry per rule as "id|gameType", with -1 when the rule has no id; rule 7 named Snooker
    // gives "7|Snooker".
    for (const PriceListModel &r : rules) key << QString::number(r.id.value_or(-1)) + QLatin1Char('|') + r.gameType;
    // The check also requires that something was built. On the first call, no rules gives an empty
    // key equal to the empty m_ruleKey, but nothing exists yet, so the rows are built.
    if (key == m_ruleKey && (m_noRules || !m_ruleRows.isEmpty())) return;
    m_ruleKey = key;
    // Clears everything, including the section label. Deleting item->widget() is a no-op for
    // spacer items, which carry no widget.
    while (QLayoutItem *item = m_rulesBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_ruleRows.clear();
    m_noRules = nullptr;
    m_rulesBox->addWidget(sectionLabel(QStringLiteral("GAME TYPE"), this));
    // A disabled pill shows kNoRules in place of the segment bars, so the row keeps its height and
    // nothing can be tapped.
    if (rules.isEmpty()) {
        auto *pill = new FilledButton(ButtonLook::cardPill(tone::color(tone::black90), tone::color(tone::white150), QString(), 36),
                                      kNoRules, {});
        pill->setEnabled(false);
        pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_noRules = pill;
        m_rulesBox->addWidget(pill);
        return;
    }
    // Rules go three to a bar; seven rules make bars of 3, 3 and 1.
    for (qsizetype at = 0; at < rules.size(); at += 3) {
        const QList<PriceListModel> part = rules.mid(at, 3);
        QStringList labels;
        for (const PriceListModel &r : part) labels << r.gameType;
        auto *bar = new SegmentBar(labels, 36);
        // part is captured by value, so each bar maps its own index to its own rules; an index
        // past them is ignored.
        bar->onTap = [this, part](int i) {
            if (m_run && i < part.size()) m_run->selectRule(part[i]);
        };
        m_ruleRows << bar;
        m_rulesBox->addWidget(bar);
    }
}

void IdleFace::refresh()
{
    if (!m_run) return;
    setElided(m_name, m_run->table().tableName);
    rebuildRules();
    const std::optional<PriceListModel> chosen = m_run->selectedRule();
    const QList<PriceListModel> rules = m_run->runs().pricelists().pricelists();
    for (int row = 0; row < m_ruleRows.size(); ++row) {
        int selected = -1;
        for (int i = 0; i < 3; ++i) {
            const int at = row * 3 + i;
            // Maps the chosen rule's id back to its bar and segment through at = row*3+i. The
            // fifth rule (at 4) selects segment 1 of bar 1, and every other bar gets -1.
            if (chosen && at < rules.size() && rules[at].id == chosen->id) selected = i;
        }
        m_ruleRows[row]->setSelected(selected);
    }
    m_mode->setSelected(m_run->playerMode() == PlayerMode::Double ? 1 : 0);
    // canStart only chooses the fill colour; grey shows that a tap will not start a game.
    const bool canStart = chosen.has_value() && m_run->takesNewGames();
    m_start->setFill(canStart ? tone::color(tone::green) : tone::color(tone::greyInk));
    m_start->setEnabled(true); // a tap without a game type does nothing
}

// --- ActiveFace ---

ActiveFace::ActiveFace(TableRun *run, QWidget *parent) : CardFace(parent), m_run(run)
{
    setObjectName(QStringLiteral("activeFace"));
    QVBoxLayout *l = column(this, 8);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_name = makeNameLabel(run->table().tableName, this);
    m_addGame = new FilledButton(ButtonLook::cardPill(tone::color(tone::white40), tone::color(tone::white), QString()), QString(), {}); // its text begins with "+"
    m_session = new FilledButton(ButtonLook::cardPill(tone::color(tone::white40), tone::color(tone::white), QStringLiteral("history")), QString(), {});
    // The pills keep their whole text; the name gives way.
    m_addGame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_session->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(m_name, 1);
    top->addWidget(m_addGame);
    top->addWidget(m_session);
    l->addLayout(top);
    connect(m_addGame, &QAbstractButton::clicked, this, &ActiveFace::openAddGame);
    connect(m_session, &QAbstractButton::clicked, this, &ActiveFace::openSessionHistory);

    m_member = new FilledButton(ButtonLook::cardPill(tone::color(tone::green), tone::color(tone::white), QStringLiteral("person")), QString(), {});
    m_member->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Display-only: refresh shows it only while a member is assigned and sets its text.
    m_member->setEnabled(false);
    l->addWidget(m_member, 0, Qt::AlignLeft);

    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus); // a tab stop that would show nothing: the pills and buttons take it
    darkenScrollBar(area->verticalScrollBar());
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // Created without a parent; setWidget reparents it into the scroll area.
    auto *centre = new QWidget;
    QVBoxLayout *c = column(centre, 8);
    m_clock = new TimerDisplay;
    c->addWidget(m_clock);
    auto *chips1 = new QHBoxLayout;
    chips1->setSpacing(8);
    m_cost = new InfoChip(QStringLiteral("payments"), QString());
    m_mode = new InfoChip(QStringLiteral("people"), QString());
    chips1->addWidget(m_cost);
    chips1->addWidget(m_mode);
    c->addLayout(chips1);
    auto *chips2 = new QHBoxLayout;
    chips2->setSpacing(8);
    m_start = new InfoChip(QStringLiteral("schedule"), QString());
    m_rate = new InfoChip(QStringLiteral("sell"), QString());
    chips2->addWidget(m_start);
    chips2->addWidget(m_rate);
    c->addLayout(chips2);
    m_canteen = new InfoChip(QStringLiteral("fastfood"), QString());
    c->addWidget(m_canteen);
    // Hidden until refresh finds that the run was started elsewhere.
    m_startedElsewhere = interLabel(TableRun::kStartedElsewhere, 12, 600, tone::color(tone::redDeep));
    m_startedElsewhere->setWordWrap(true);
    m_startedElsewhere->hide();
    c->addWidget(m_startedElsewhere);
    c->addStretch(1);
    area->setWidget(centre);
    centre->setAutoFillBackground(false); // setWidget turns it on: the card shows through
    l->addWidget(area, 1);

    m_stop = new FilledButton(ButtonLook::cardFilled(tone::color(tone::redDeep), QStringLiteral("stop")), QStringLiteral("STOP GAME (F2)"), {});
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_run) m_run->stop();
    });
    l->addWidget(m_stop);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_inventory = new OutlinedButton(ButtonLook::cardOutlined(QStringLiteral("fastfood")), QString(), {});
    m_members = new OutlinedButton(ButtonLook::cardOutlined(QStringLiteral("person_add")), QString(), {});
    connect(m_inventory, &QAbstractButton::clicked, this, &ActiveFace::openInventory);
    connect(m_members, &QAbstractButton::clicked, this, &ActiveFace::openMembers);
    row->addWidget(m_inventory, 1);
    row->addWidget(m_members, 1);
    l->addLayout(row);
    refresh();
}

QString ActiveFace::memberButtonText(const QString &name)
{
    // Keeps the first word: "First Last" gives "First", a name without a space stays whole, and an
    // empty name stays empty.
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    return space < 0 ? name : name.left(space);
}

void ActiveFace::refresh()
{
    if (!m_run) return;
    setElided(m_name, m_run->table().tableName);
    // With two games, the pill reads "+ Game (2)".
    m_addGame->setLabel(QStringLiteral("+ Game (%1)").arg(m_run->gameCount()));
    const std::optional<MemberModel> member = m_run->assignedMember();
    m_member->setVisible(member.has_value());
    if (member) m_member->setLabel(member->name);
    const std::optional<QDateTime> started = m_run->startedAt();
    m_clock->setElapsedSeconds(m_run->elapsedSeconds());
    showCost();
    m_clock->setGameType(m_run->gameType());
    m_mode->setText(QStringLiteral("Mode: ") + m_run->modeLabel());
    // Without a start time, the chip reads just "Start: ".
    m_start->setText(QStringLiteral("Start: ") + (started ? started->toString(QStringLiteral("hh:mm AP")) : QString()));
    m_rate->setText(QStringLiteral("Rate: PKR ") + money::shortest(m_run->price()));
    const QList<SelectedCanteenItem> items = m_run->canteenItems();
    m_canteen->setVisible(!items.isEmpty());
    m_startedElsewhere->setVisible(m_run->startedElsewhere());
    if (!items.isEmpty())
        m_canteen->setText(QStringLiteral("Canteen: PKR %1 (%2 items)").arg(money::whole(m_run->canteenTotal())).arg(items.size()));
    m_inventory->setLabel(items.isEmpty() ? QStringLiteral("Inventory (Ctrl+P)")
                                          : QStringLiteral("Inventory (%1)").arg(items.size()));
    m_members->setLabel(member ? memberButtonText(member->name) : QStringLiteral("Members (Ctrl+M)"));
    const bool acts = m_run->acceptsChanges();
    // When the run takes no changes, STOP is drawn in a darker red; it is still enabled.
    m_stop->setFill(acts ? tone::color(tone::redDeep) : tone::color(tone::redDeep).darker(140));
    // Busy while the STOP looks at the back-end and writes the bill (the clock stands still).
    m_stop->setLoading(m_run->isStopping());
}

void ActiveFace::tick()
{
    if (!m_run) return;
    m_clock->setElapsedSeconds(m_run->elapsedSeconds());
    if (m_run->sessionCostRunsOn()) showCost(); // a fixed price stays as it is
}

void ActiveFace::showCost() { m_cost->setText(QStringLiteral("Cost: ") + money::whole(m_run->sessionCost())); }

void ActiveFace::openAddGame()
{
    // Nothing opens once the run is gone or takes no changes, nor when no price rules are loaded.
    if (!m_run || !m_run->acceptsChanges()) return;
    const QList<PriceListModel> rules = m_run->runs().pricelists().pricelists();
    if (rules.isEmpty()) return;
    // The callback gets no choice when the dialog is dismissed, and does nothing if the run was
    // destroyed while it was open.
    QPointer<TableRun> run = m_run;
    showAddGameDialog(this, rules, [run](std::optional<AddGameChoice> choice) {
        if (run && choice) run->addGame(choice->price, choice->mode);
    });
}

void ActiveFace::openSessionHistory()
{
    if (!m_run) return;
    // The warning is passed only for a run started elsewhere; otherwise the dialog gets an empty
    // string.
    SessionHistoryDialog::show(this, m_run->breakdown(), m_run->sessionCost(),
                               m_run->startedElsewhere() ? TableRun::kStartedElsewhere : QString());
}

void ActiveFace::openInventory()
{
    if (!m_run || !m_run->acceptsChanges()) return;
    // showFor puts the chosen items on the run's bill itself, so no callback is needed here.
    InventoryDialog::showFor(this, m_run);
}

void ActiveFace::openMembers()
{
    if (!m_run || !m_run->acceptsChanges()) return;
    QPointer<TableRun> run = m_run;
    // The callback gets no member when the picker is dismissed, and the QPointer guards against a
    // run destroyed meanwhile.
    MembersDialog::show(this, [run](std::optional<MemberModel> member) {
        if (run && member) run->assignMember(*member);
    });
}

} // namespace dk
