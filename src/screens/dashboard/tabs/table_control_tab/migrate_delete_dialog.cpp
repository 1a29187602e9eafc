/*
 * Builds two modals used when deleting a table: a target picker and a notice for the only table.
 * The picker shows one TargetChip per candidate in a flow layout. A click records that candidate
 * through select, and refreshChips marks the matching chip by id and enables the red confirm
 * button only once a choice exists. Confirm closes the modal with the chosen table wrapped in a
 * QVariant, which show converts back; Cancel and the close tile give no value. The notice is one
 * message with a Got it button.
 */
#include "screens/dashboard/tabs/table_control_tab/migrate_delete_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/buttons/tile_button.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_await.h"
#include "shared/widgets/circle_icon.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/rounded_card.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace dk {


namespace table_control {
namespace {

// One candidate table: icon and name; green with a tick when chosen (150 ms change).
class TargetChip : public QAbstractButton
{
public:
    static constexpr int kChangeMs = 150;
    // The animation runs from 0 to 1 and repaints on every frame; paintEvent reads its value as
    // the blend between the plain and chosen looks.
    explicit TargetChip(const QString &name) : m_name(name)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_anim.setDuration(kChangeMs);
        m_anim.setStartValue(0.0);
        m_anim.setEndValue(1.0);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setChosen(bool chosen)
    {
        // Calling again with the same state does not restart the animation.
        if (chosen == m_chosen)
            return;
        m_chosen = chosen;
        // Unchoosing runs the same animation backwards toward 0, so the colours fade back.
        m_anim.setDirection(chosen ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        m_anim.start();
        // The width depends on the chosen state (bold font and tick), so the layout has to ask for
        // a new size hint.
        updateGeometry();
    }
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(interFont(13, m_chosen ? 700 : 500));
        // Width is 12 padding, a 16 icon, a 6 gap, the text, then 6 plus a 16 tick when chosen,
        // and 12 padding. For text 40 px wide that gives 86 unchosen and 108 chosen.
        return {int(std::ceil(12 + 16 + 6 + fm.horizontalAdvance(m_name) + (m_chosen ? 6 + 16 : 0) + 12)), 36};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // While running, t is the animation's value; at rest it snaps to 1 or 0 from the chosen
        // flag.
        const qreal t = m_anim.state() == QAbstractAnimation::Running ? m_anim.currentValue().toReal()
                                                                      : (m_chosen ? 1.0 : 0.0);
        // Blends the red, green and blue channels linearly from a to b by t; for example, t = 0.5
        // gives the midpoint of each channel.
        auto mix = [t](QRgb a, QRgb b) {
            const QColor ca = tone::color(a), cb = tone::color(b);
            return QColor::fromRgbF(ca.redF() + (cb.redF() - ca.redF()) * t, ca.greenF() + (cb.greenF() - ca.greenF()) * t,
                                    ca.blueF() + (cb.blueF() - ca.blueF()) * t);
        };
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The border grows from 1 to 1.5 px, and the rect is inset by half that width so the
        // stroke stays inside the widget.
        const qreal bw = 1 + 0.5 * t;
        p.setPen(QPen(mix(tone::line, tone::green), bw));
        p.setBrush(mix(tone::softFill, tone::greenPale));
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 8, 8);
        const QColor fg = mix(tone::muted, tone::green);
        AppIcon::paint(p, QRectF(12, (height() - 16) / 2.0, 16, 16), QStringLiteral("table_restaurant"), fg, 16);
        const QFont font = interFont(13, m_chosen ? 700 : 500);
        p.setFont(font);
        p.setPen(fg);
        const qreal textX = 12 + 16 + 6;
        p.drawText(QRectF(textX, 0, width() - textX, height()), Qt::AlignLeft | Qt::AlignVCenter, m_name);
        // The bold font and the tick switch at once with the flag; only the colours and the border
        // animate.
        if (m_chosen) {
            const qreal tickX = textX + QFontMetricsF(font).horizontalAdvance(m_name) + 6;
            AppIcon::paint(p, QRectF(tickX, (height() - 16) / 2.0, 16, 16), QStringLiteral("check_circle"),
                           tone::color(tone::green), 16);
        }
    }

private:
    QString m_name;
    bool m_chosen = false;
    QVariantAnimation m_anim;
};

} // namespace
} // namespace table_control

QCoro::Task<std::optional<TableModel>> MigrateDeleteDialog::show(QWidget *context, QList<TableModel> candidates,
                                                                 TableModel table)
{
    auto *dialog = new MigrateDeleteDialog(std::move(candidates), std::move(table));
    ModalOptions options = ModalOptions::withBarrierOpacity(0.54);
    options.barrierDismissible = false; // Esc is Cancel
    const QVariant answer = co_await showModal(context, dialog, options);
    // Any answer that is not a TableModel, such as the empty value from Cancel or the close tile,
    // becomes nullopt.
    if (!answer.canConvert<TableModel>())
        co_return std::nullopt;
    co_return answer.value<TableModel>();
}

MigrateDeleteDialog::MigrateDeleteDialog(QList<TableModel> candidates, TableModel table, QWidget *parent)
    : QWidget(parent), m_candidates(std::move(candidates)), m_table(std::move(table))
{
    setObjectName(QStringLiteral("migrateDeleteDialog"));
    setMaximumWidth(420);
    auto *outer = bareColumn(this);
    auto *card = new DialogFrame(DialogFrameLook::light(420, 24));
    outer->addWidget(card);
    QVBoxLayout *col = card->body();

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *tile = new RoundedCard(nullptr, 10, tone::amberTint, tone::amberTint, 0);
    tile->setFixedSize(40, 40);
    auto *tileRow = bareRow(tile);
    tileRow->addWidget(new IconView(QStringLiteral("swap_horiz"), 22, tone::color(tone::amber)), 0, Qt::AlignCenter);
    head->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(interLabel(QStringLiteral("Migrate Data Before Deleting"), 16, 700, tone::ink));
    QLabel *sub = interLabel(QStringLiteral("Deleting \"") + m_table.tableName + QLatin1Char('"'), 13, 400, tone::muted);
    sub->setObjectName(QStringLiteral("migrateSubtitle"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    QAbstractButton *close = closeTile([this] { ModalHost::close(this); });
    m_close = close;
    head->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(head);
    col->addSpacing(18);

    auto *info = new RoundedCard(nullptr, 10, tone::orangePale, tone::orangeEdge, 1);
    auto *infoRow = paddedRow(info, {12, 12, 12, 12}, 10);
    infoRow->addWidget(new IconView(QStringLiteral("info"), 18, tone::color(tone::orange)), 0, Qt::AlignTop);
    QLabel *infoText = interLabel(kInfo, 13, 500, tone::orangeInk);
    infoText->setWordWrap(true);
    infoRow->addWidget(infoText, 1);
    col->addWidget(info);
    col->addSpacing(18);

    col->addWidget(interLabel(QStringLiteral("Select target table"), 13, 700, tone::ink));
    col->addSpacing(10);
    auto *chipsBox = new QWidget;
    auto *flow = new FlowLayout(chipsBox, 8);
    // Each lambda captures its own candidate by value, so select receives that candidate's data.
    for (const TableModel &candidate : m_candidates) {
        auto *chip = new table_control::TargetChip(candidate.tableName);
        connect(chip, &QAbstractButton::clicked, this, [this, candidate] { select(candidate); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    col->addWidget(chipsBox);
    col->addSpacing(24);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel =
        new OutlinedButton(ButtonLook::tabOutlined(44), QStringLiteral("Cancel"), [this] { ModalHost::close(this); });
    m_cancel = cancel;
    buttons->addWidget(cancel, 1);
    m_confirm =
        new FilledButton(ButtonLook::tabFilled(tone::color(tone::red), 44), QStringLiteral("Migrate & Delete"), [this] {
            // The button stays disabled until a choice exists, and this check guards the click as
            // well.
            if (m_selected) ModalHost::close(this, QVariant::fromValue(*m_selected));
        });
    m_confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ModalRoute::markDestructive(m_confirm);
    buttons->addWidget(m_confirm, 1);
    col->addLayout(buttons);
    // Sets the starting state: no chip chosen and confirm disabled.
    refreshChips();
}

void MigrateDeleteDialog::select(const TableModel &table)
{
    m_selected = table;
    refreshChips();
}

void MigrateDeleteDialog::refreshChips()
{
    for (int i = 0; i < m_chips.size(); ++i) {
        // Chips line up with candidates by index because the same loop fills both lists. The
        // choice is matched by id, so a copy of a table still marks its chip.
        const bool chosen = m_selected && m_candidates.at(i).id == m_selected->id;
        static_cast<table_control::TargetChip *>(m_chips.at(i))->setChosen(chosen);
    }
    m_confirm->setEnabled(m_selected.has_value());
    // The chips' size hints change with the choice, so the flow layout of their parent is
    // invalidated to place them again; with no candidates nothing is done.
    if (QLayout *l = m_chips.isEmpty() ? nullptr : m_chips.first()->parentWidget()->layout())
        l->invalidate();
}

QCoro::Task<> OnlyTableNotice::show(QWidget *context)
{
    auto *notice = new OnlyTableNotice;
    ModalOptions options = ModalOptions::withBarrierOpacity(0.54);
    co_await showModal(context, notice, options);
}

// Offers one button, Got it, marked as the default, which closes the notice with no value.
OnlyTableNotice::OnlyTableNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onlyTableNotice"));
    setMaximumWidth(360);
    auto *outer = bareColumn(this);
    auto *card = new DialogFrame(DialogFrameLook::light(360, 24));
    outer->addWidget(card);
    QVBoxLayout *col = card->body();
    col->addWidget(
        new CircleIcon(QStringLiteral("block"), 64, 32, tone::color(tone::blueTint), tone::color(tone::blue)), 0,
        Qt::AlignHCenter);
    col->addSpacing(16);
    QLabel *title = interLabel(QStringLiteral("Cannot Delete Table"), 18, 700, tone::ink);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(8);
    QLabel *body = interLabel(kMessage, 14, 400, tone::muted);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    col->addWidget(body);
    col->addSpacing(22);
    auto *gotIt = new FilledButton(ButtonLook::tabFilled(tone::color(tone::green), 44), QStringLiteral("Got it"),
                                   [this] { ModalHost::close(this); });
    ModalRoute::markDefault(gotIt);
    gotIt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_gotIt = gotIt;
    col->addWidget(gotIt);
}

} // namespace dk
