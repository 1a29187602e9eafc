/*
 * Builds the ticket details dialog: a header with a close button, one card per game of the ticket
 * in a list that grows with its content up to 300 px and scrolls beyond, and a footer with the sum
 * of the games' prices. Each card shows the table name, a paid chip, the game type, a wrapping row
 * of mode, time, duration and price, and canteen lines when the game has products. WrapRow and
 * FitScroll both answer heightForWidth, so the list's height follows the dialog's width.
 */
#include "screens/dashboard/tabs/game_history_tab/ticket_details_dialog.h"

#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/wall_time.h"
#include "provider/table_provider.h"
#include "screens/dashboard/tabs/game_history_tab/history_rows.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_tile.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace dk::game_history {


namespace {
// The dialog's time form: "9:05 PM"; "--" when missing; an unreadable text unchanged.
QString dialogTime(const std::optional<QString> &t)
{
    // A missing time shows as "--".
    if (!t) return QStringLiteral("--");
    const auto w = readWallTime(*t);
    // A readable time goes through fmtTime with the value already read; an unreadable one is shown
    // whole rather than cut down to its hours and minutes.
    return w ? fmtTime(t, w) : *t;
}

QWidget *labelled(const QString &label, const QString &value)
{
    auto *w = new QWidget;
    auto *l = paddedColumn(w, {0, 0, 12, 0}, 2);
    l->addWidget(interLabel(label, 10, 500, tone::faint));
    QLabel *v = interLabel(value, 12, 600, tone::color(tone::softFill));
    // The value label is named after its label, such as "value_Mode".
    v->setObjectName(QStringLiteral("value_") + label);
    l->addWidget(v);
    return w;
}

QWidget *chipLabel(bool paid)
{
    // Green for paid, amber otherwise; the chip's fill is the same colour at 20% opacity.
    const QColor ink = tone::color(paid ? tone::green : tone::amber);
    return new Chip(paid ? QStringLiteral("PAID") : QStringLiteral("UNPAID"),
                    ChipLook::pill(ink, withOpacity(ink, 0.2), interFont(10, 700)));
}

// A row of widgets that wraps onto further lines when the width is short.
class WrapRow : public QWidget
{
public:
    explicit WrapRow(QList<QWidget *> items) : m_items(std::move(items))
    {
        // The items are placed by hand in place, without a layout, so each only needs this row as
        // its parent.
        for (QWidget *w : m_items) w->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures by running the placement without moving anything.
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return QSize(400, place(400, false)); }
    QSize minimumSizeHint() const override { return QSize(100, place(100, false)); }

protected:
    // Each resize places the items again at the new width.
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int place(int width, bool move) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + 8;
                line = 0;
            }
            if (move) w->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 8;
            line = std::max(line, s.height());
        }
        // The height is the top of the last line plus its tallest item; with no items it is 0.
        return y + line;
    }
    QList<QWidget *> m_items;
};

// A scroll area as tall as its content at its present width, up to a limit; scrolls beyond.
class FitScroll : public QScrollArea
{
public:
    explicit FitScroll(int maxHeight) : m_max(maxHeight)
    {
        // A fixed vertical policy with heightForWidth makes the layout size the scroll area by
        // heightForWidth rather than by a stretchable height.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const QWidget *content = widget();
        if (!content) return 0;
        // The taller of the content's size hint and minimum size hint, raised to its
        // heightForWidth when it has one, plus the frame on both sides, capped at the limit: 420
        // px of cards with no frame give 300.
        int h = std::max(content->sizeHint().height(), content->minimumSizeHint().height());
        if (content->hasHeightForWidth()) h = std::max(h, content->heightForWidth(w));
        return std::min(m_max, h + 2 * frameWidth());
    }
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        const int w = content ? content->sizeHint().width() : 0;
        // Before the scroll area has a width, the content's preferred width is used to measure.
        return {w, heightForWidth(width() > 0 ? width() : w)};
    }

private:
    int m_max;
};

} // namespace

TicketDetailsDialog::TicketDetailsDialog(const QList<GameModel> &games, const QHash<qint64, QString> &names)
    : DialogFrame(DialogFrameLook::ticketDetails())
{
    setObjectName(QStringLiteral("TicketDetailsDialog"));
    QVBoxLayout *l = body();
    auto *close = new IconButton(QStringLiteral("close"), 20, tone::faint);
    close->setObjectName(QStringLiteral("closeDetails"));
    connect(close, &QAbstractButton::clicked, this, [this] { ModalHost::close(this); });
    l->addWidget(
        rowOf({iconLabel(QStringLiteral("receipt_long"), 20, tone::green),
               interLabel(QStringLiteral("Ticket Details"), 16, 700, tone::color(tone::softFill)), nullptr, close},
              10));

    auto *list = new QWidget;
    auto *ll = bareColumn(list, 10);
    double sum = 0;
    for (const GameModel &g : games) {
        // A game with no price adds 0 to the total.
        sum += g.totalPrice.value_or(0);
        ll->addWidget(gameCard(g, names));
    }
    // The stretch below the cards keeps them at the top when the list is shorter than the area.
    ll->addStretch(1);
    // With one short card the area shrinks to fit; past 300 px it scrolls.
    auto *scroll = new FitScroll(300);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget takes the viewport's width, which lets each card's WrapRow wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // Neither the viewport nor the list paints a background, so the dialog's own colour shows
    // behind the cards.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;}"
                       "QScrollBar:vertical{background:transparent;width:6px;margin:0;}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:3px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}")
            .arg(tone::color(tone::mutedDeep).name()));
    l->addWidget(scroll);

    auto *foot = new RoundedCard(withOpacity(tone::color(tone::green), 0.1), tone::color(tone::green), 10);
    auto *fl = new QHBoxLayout(foot);
    fl->setContentsMargins(16, 12, 16, 12);
    fl->addWidget(interLabel(QStringLiteral("TOTAL"), 13, 700, tone::color(tone::softFill), nullptr, 0.5));
    fl->addStretch(1);
    QLabel *total = interLabel(pkr(sum), 16, 700, tone::green);
    total->setObjectName(QStringLiteral("detailsTotal"));
    fl->addWidget(total);
    l->addWidget(foot);
}

QWidget *TicketDetailsDialog::gameCard(const GameModel &g, const QHash<qint64, QString> &names)
{
    auto *c = new RoundedCard(tone::color(tone::inkDeep), tone::color(tone::inkSoft), 12);
    c->setObjectName(QStringLiteral("ticketGame"));
    auto *l = paddedColumn(c, {14, 12, 14, 12}, 6);
    // A table id missing from the names shows TableModel's unknown name for that id.
    QLabel *name = interLabel(names.value(g.tableId, TableModel::unknownName(g.tableId)), 14, 600,
                                   tone::color(tone::softFill));
    name->setObjectName(QStringLiteral("gameTable"));
    l->addWidget(rowOf({name, nullptr, chipLabel(g.isPaid())}));
    l->addWidget(interLabel(g.gameType, 12, 400, tone::faint));
    l->addWidget(new WrapRow({labelled(QStringLiteral("Mode"), g.playerMode),
                              labelled(QStringLiteral("Time"),
                                       dialogTime(g.startTime) + QStringLiteral(" \u2192 ") + dialogTime(g.endTime)),
                              labelled(QStringLiteral("Duration"), g.durationDisplay()),
                              labelled(QStringLiteral("Price"), pkr(g.totalPrice))}));
    const QList<GameProduct> products = g.productsList();
    // The rule and the canteen heading appear only when the game has products.
    if (!products.isEmpty()) {
        auto *rule = new QWidget;
        rule->setFixedHeight(1);
        fillBackground(rule, tone::color(tone::inkSoft));
        l->addWidget(rule);
        l->addWidget(rowOf({iconLabel(QStringLiteral("fastfood"), 14, tone::amber),
                            interLabel(QStringLiteral("Canteen"), 11, 600, tone::faint), nullptr},
                           6));
        for (const GameProduct &item : products) {
            QString line = QStringLiteral("\u2022  ") + item.name;
            // The quantity is shown only from 2 up, such as "•  Tea  ×3"; a single item shows its
            // name alone.
            if (item.quantity >= 2) line += QStringLiteral("  \u00D7") + QString::number(item.quantity);
            QLabel *left = interLabel(line, 12, 400, tone::color(tone::softFill));
            left->setObjectName(QStringLiteral("canteenLine"));
            l->addWidget(
                rowOf({left, nullptr, interLabel(pkr(item.totalCost), 12, 600, tone::color(tone::softFill))}));
        }
    }
    return c;
}

} // namespace dk::game_history
