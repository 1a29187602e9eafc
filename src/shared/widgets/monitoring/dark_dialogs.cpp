// The card's two dark dialogs: "Add Game" and "Session Games".
#include "core/utils/money.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/monitoring/card_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dk {

using namespace cards;

namespace {

// A night-look dialog that offers the given price rules as game types in segment bars of three,
// plus a Single/Double bar. The chosen rule index and mode live only in m_rule and m_mode, and ADD
// GAME closes the modal with an AddGameChoice built from them.
class AddGameDialog : public DialogFrame
{
public:
    // The rules are copied so the index in m_rule still names the same rule when the add button
    // reads it.
    AddGameDialog(const QList<PriceListModel> &rules) : DialogFrame(DialogFrameLook::night(360)), m_rules(rules)
    {
        setObjectName(QStringLiteral("addGameDialog"));
        QVBoxLayout *l = body();
        l->setSpacing(10);
        l->addWidget(interLabel(QStringLiteral("Add Game"), 18, 700, tone::color(tone::white)));
        l->addWidget(sectionLabel(QStringLiteral("GAME TYPE")));
        // Rules go three to a bar: for example, 7 rules give bars starting at 0, 3 and 6, holding
        // 3, 3 and 1 labels.
        for (qsizetype at = 0; at < rules.size(); at += 3) {
            QStringList labels;
            for (const PriceListModel &r : rules.mid(at, 3)) labels << r.gameType;
            auto *bar = new SegmentBar(labels, 36);
            // The bar's starting index is captured so that a tap maps back to the whole list: the
            // second segment (i 1) of the bar starting at 3 sets m_rule to 4.
            const int base = int(at);
            bar->onTap = [this, base](int i) {
                m_rule = base + i;
                refresh();
            };
            m_rows << bar;
            l->addWidget(bar);
        }
        l->addWidget(sectionLabel(QStringLiteral("PLAYER MODE")));
        m_modeBar = new SegmentBar({QStringLiteral("Single"), QStringLiteral("Double")}, 40);
        m_modeBar->onTap = [this](int i) {
            m_mode = i == 1 ? PlayerMode::Double : PlayerMode::Single;
            refresh();
        };
        l->addWidget(m_modeBar);
        l->addSpacing(6);
        m_add = new FilledButton(ButtonLook::cardFilled(tone::color(tone::green), QStringLiteral("add")), QStringLiteral("ADD GAME"), {});
        ModalRoute::markDefault(m_add);
        connect(m_add, &QAbstractButton::clicked, this, [this] {
            if (m_rule < 0 || m_rule >= m_rules.size()) return; // nothing chosen: nothing happens
            ModalHost::close(this, QVariant::fromValue(AddGameChoice{m_rules[m_rule], m_mode}));
        });
        l->addWidget(m_add);
        // The bars are drawn from the starting state: no game type (m_rule -1) and Single.
        refresh();
    }

    // Recomputes every highlight from m_rule and m_mode, so each tap only changes a field and
    // calls this.
    void refresh()
    {
        for (int r = 0; r < m_rows.size(); ++r) {
            const int first = r * 3;
            // A bar shows a selection only if m_rule falls in its three slots: with m_rule 4, the
            // bar starting at 3 shows 1 and every other bar shows -1.
            m_rows[r]->setSelected(m_rule >= first && m_rule < first + 3 ? m_rule - first : -1);
        }
        m_modeBar->setSelected(m_mode == PlayerMode::Double ? 1 : 0);
    }

    QList<PriceListModel> m_rules;
    QList<SegmentBar *> m_rows;
    SegmentBar *m_modeBar;
    FilledButton *m_add;
    int m_rule = -1;
    PlayerMode m_mode = PlayerMode::Single;
};

// Lists each game of a session as a tinted block (type and mode, cost, start to end), then an
// optional red warning and the total. With no games, one "No games yet" line replaces the list.
class SessionGamesDialog : public DialogFrame
{
public:
    SessionGamesDialog(const QList<QVariantMap> &breakdown, double total, const QString &warning)
        : DialogFrame(DialogFrameLook::night(400))
    {
        setObjectName(QStringLiteral("sessionHistoryDialog"));
        QVBoxLayout *l = body();
        l->setSpacing(12);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(new IconView(QStringLiteral("history"), 20, tone::color(tone::green)));
        head->addWidget(interLabel(QStringLiteral("Session Games"), 18, 700, tone::color(tone::white)), 1);
        l->addLayout(head);
        if (breakdown.isEmpty()) {
            l->addWidget(interLabel(QStringLiteral("No games yet"), 13, 400, tone::color(tone::white150)));
        } else {
            // The games scroll between the header and the total when they do not fit the window.
            auto *list = new QWidget;
            list->setObjectName(QStringLiteral("sessionGames"));
            auto *games = bareColumn(list, 12);
            for (const QVariantMap &g : breakdown) {
                auto *block = new QWidget;
                auto *b = new QVBoxLayout(block);
                b->setContentsMargins(12, 10, 12, 10);
                b->setSpacing(4);
                block->setAutoFillBackground(true);
                QPalette pal = block->palette();
                pal.setColor(QPalette::Window, tone::color(tone::white12));
                block->setPalette(pal);
                // A missing or null key falls back to the placeholder, so a game without "mode"
                // reads as "Single" and one without "end" as "--".
                const auto text = [&](const char *key, const QString &fallback) {
                    const QVariant v = g.value(QLatin1String(key));
                    return v.isValid() && !v.isNull() ? v.toString() : fallback;
                };
                auto *line1 = new QHBoxLayout;
                line1->addWidget(interLabel(text("type", QStringLiteral("-")) + QStringLiteral(" (") +
                                                text("mode", QStringLiteral("Single")) + QLatin1Char(')'),
                                            13, 600, tone::color(tone::white)),
                                 1);
                // A missing or null cost is shown as 0.
                const QVariant cost = g.value(QStringLiteral("cost"));
                line1->addWidget(interLabel(QStringLiteral("PKR ") + money::whole(cost.isNull() ? 0.0 : cost.toDouble()), 13,
                                            700, tone::color(tone::green)));
                b->addLayout(line1);
                b->addWidget(interLabel(text("start", QStringLiteral("--")) + QStringLiteral(" → ") +
                                            text("end", QStringLiteral("--")),
                                        11, 400, tone::color(tone::white150)));
                games->addWidget(block);
            }
            // The stretch of 1 lets the scrolled list take the spare height, so the warning and
            // total stay visible below it.
            l->addWidget(new DarkScroll(list), 1);
        }
        // The warning row exists only for a non-empty warning.
        if (!warning.isEmpty()) {
            QLabel *red = interLabel(warning, 12, 600, tone::color(tone::redDeep));
            red->setObjectName(QStringLiteral("sessionWarning"));
            red->setWordWrap(true);
            l->addWidget(red);
        }
        QLabel *sum = interLabel(QStringLiteral("Total: PKR ") + money::whole(total), 15, 700, tone::color(tone::green));
        sum->setObjectName(QStringLiteral("sessionTotal"));
        sum->setAlignment(Qt::AlignRight);
        l->addWidget(sum);
    }
};

} // namespace

// Turns the dialog's raw close value into an optional. A close without an AddGameChoice, such as a
// dismissal, reports nullopt. An empty onResult drops the result.
ModalRoute *showAddGameDialog(QWidget *context, const QList<PriceListModel> &rules,
                              std::function<void(std::optional<AddGameChoice>)> onResult)
{
    return ModalHost::show(context, new AddGameDialog(rules), [onResult = std::move(onResult)](const QVariant &v) {
        if (!onResult) return;
        if (v.canConvert<AddGameChoice>()) onResult(v.value<AddGameChoice>());
        else onResult(std::nullopt);
    });
}

// Shows the session dialog with no result callback; it only displays data.
ModalRoute *SessionHistoryDialog::show(QWidget *context, const QList<QVariantMap> &breakdown, double total,
                                       const QString &warning)
{
    return ModalHost::show(context, new SessionGamesDialog(breakdown, total, warning));
}

} // namespace dk
