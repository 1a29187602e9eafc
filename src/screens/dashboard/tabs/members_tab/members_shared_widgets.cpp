/*
 * Collects helpers shared by the members tab's views. There are text and colour helpers for
 * balances, ids, dates and ledger entries, the search filter that picks the shown members, and
 * `RowActionButton`'s layout and painting of the three row tiles. `MemberField` is a framed input
 * with an icon or leading text and an error state. `membersEmptyState` builds the "No members
 * found" box. A positive balance is shown as pending in amber or as owed in red; a negative one as
 * credit in green.
 */
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"

#include "core/constants/record_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/fields/field_error.h"
#include "shared/widgets/column_scheme.h"
#include "shared/widgets/icon_tile.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/rounded_card.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>
#include <QVBoxLayout>
#include <cmath>

namespace dk::members {

QString wholeRupees(double amount)
{
    // The sign is dropped; callers choose the wording that shows the direction.
    return money::whole(std::abs(amount));
}

QString balanceBadge(const MemberModel &m)
{
    // Only a positive balance shows an amount; zero and negative balances both read "CLEARED".
    if (m.currentBalance > 0) return QStringLiteral("PKR ") + wholeRupees(m.currentBalance) + QStringLiteral(" PENDING");
    return QStringLiteral("CLEARED");
}

QColor statusColor(const MemberModel &m)
{
    return m.currentBalance > 0 ? tone::color(tone::amber) : tone::color(tone::green);
}

QColor statusBg(const MemberModel &m)
{
    return m.currentBalance > 0 ? tone::color(tone::amberPale) : withOpacity(tone::color(tone::green), 0.10);
}

QString displayId(const MemberModel &m)
{
    // The server id wins over the local id; with neither, the text is just "#MEM-".
    const std::optional<qint64> id = m.serverId ? m.serverId : m.id;
    return QStringLiteral("#MEM-") + (id ? QString::number(*id) : QString());
}

QList<MemberModel> shownMembers(const QList<MemberModel> &all, const QString &searchText)
{
    if (searchText.isEmpty()) return all;
    const QString lower = searchText.toLower();
    QList<MemberModel> found;
    for (const MemberModel &m : all) {
        // The name match ignores case; the number match compares the raw search text,
        // case-sensitively.
        if (m.name.toLower().contains(lower) || m.number.value_or(QString()).contains(searchText)) found.append(m);
    }
    // When nothing matches, the full list is returned rather than an empty one.
    return found.isEmpty() ? all : found;
}

QString footerText(int count)
{
    return showingText(count, QStringLiteral("members"));
}

QString fmtDate(const QString &text)
{
    const std::optional<QDateTime> t = parseIsoTime(text);
    // Text that does not parse as an ISO time is shown unchanged.
    if (!t) return text;
    // As written: the wall-clock time of the text, whatever zone it names.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(*t, QStringLiteral("dd MMM, yy | hh:mm AP"));
}

QString entryAmountText(const HistoryEntry &e)
{
    const QString digits = money::whole(std::abs(e.amount));
    // The sign comes from the entry type, not from the amount: a payment shows "-" and every other
    // type shows "+".
    return (e.type == LedgerEntryType::payment ? QStringLiteral("-") : QStringLiteral("+")) + digits;
}

QColor entryAmountColor(const HistoryEntry &e)
{
    return e.type == LedgerEntryType::payment ? tone::color(tone::green) : tone::color(tone::red);
}

QString entryBalanceText(const HistoryEntry &e)
{
    // Unlike the other helpers, the balance goes to `money::whole` without `std::abs`.
    return money::whole(e.balanceAfter);
}

QString ledgerBalanceText(double balance)
{
    if (balance > 0) return QStringLiteral("PKR ") + money::whole(balance);
    // Example: -250 gives "PKR " followed by `money::whole(250)` and " Credit".
    if (balance < 0) return QStringLiteral("PKR ") + money::whole(std::abs(balance)) + QStringLiteral(" Credit");
    return QStringLiteral("PKR 0");
}

QColor ledgerBalanceColor(double balance)
{
    // A positive balance is red, a negative (credit) balance is green, and zero is muted.
    if (balance > 0) return tone::color(tone::red);
    if (balance < 0) return tone::color(tone::green);
    return tone::color(tone::muted);
}

void RowActionButton::paint(QPainter &p, const QRect &tile, bool dark) const
{
    // On a dark scheme the tile's fill is the icon colour at 16% opacity instead of the light `bg`
    // colour.
    paintIconTile(p, QRectF(tile), icon, color, dark ? withOpacity(color, 0.16) : bg, kIcon);
}

QList<RowActionButton> RowActionButton::rowActions(std::function<void()> onLedger, std::function<void()> onEdit,
                             std::function<void()> onDelete)
{
    // The order ledger, edit, delete matches `RowAction`'s values and the order of `rowTiles`.
    return {
        RowActionButton{QStringLiteral("receipt_long"), tone::color(tone::muted), tone::color(tone::softFill),
                        std::move(onLedger)},
        RowActionButton{QStringLiteral("edit"), tone::color(tone::blue), tone::color(tone::bluePale),
                        std::move(onEdit)},
        RowActionButton{QStringLiteral("delete_outline"), tone::color(tone::red), tone::color(tone::redPale),
                        std::move(onDelete)},
    };
}

QList<QRect> RowActionButton::rowTiles(const QRect &area)
{
    QList<QRect> tiles;
    // The tiles are centred vertically in the area.
    const int top = area.top() + (area.height() - kSide) / 2;
    // The first tile starts `rowWidth()` to the left of the area's right edge, and each following
    // tile moves right by `kSide + kGap`.
    int left = area.right() + 1 - rowWidth();
    for (int i = 0; i < 3; ++i) {
        tiles << QRect(left, top, kSide, kSide);
        left += kSide + kGap;
    }
    return tiles;
}

MemberField::MemberField(const QString &text, Options options, QWidget *parent)
    : FramedField([](const QWidget *w) { return InputFrameStyle::memberDialog(themeOf(w)); }, FieldErrorLook::member(),
                  nullptr, parent),
      m_iconName(options.icon), m_onChanged(std::move(options.onChanged))
{
    InputFrame *box = frame();
    // An icon takes precedence; leading text is used only when no icon is named, so at most one
    // leading widget is set.
    if (!options.icon.isEmpty()) {
        m_icon = new IconView(options.icon, 18, tone::color(tone::faint), box);
        m_icon->setFixedSize(28, 18);
        box->setLeadingWidget(m_icon);
    } else if (!options.leadingText.isEmpty()) {
        m_leading = new QLabel(options.leadingText, box);
        m_leading->setTextFormat(Qt::PlainText);
        m_leading->setContentsMargins(0, 0, 8, 0);
        applyTextStyle(m_leading, {interFont(14, 700), tone::color(tone::green)});
        box->setLeadingWidget(m_leading);
    }
    QLineEdit *edit = lineEdit();
    edit->setPlaceholderText(options.hint);
    edit->setInputMethodHints(options.keyboard);
    if (options.filter) {
        // The validator is reparented to the line edit, which then owns it.
        options.filter->setParent(edit);
        edit->setValidator(options.filter);
    }
    // The text is set before `textChanged` is connected, so the starting text does not call
    // `onChanged`.
    edit->setText(text);

    connect(edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_onChanged) m_onChanged(t);
    });
    // Setting the starting error through this class's own setter also gives the icon a matching
    // colour.
    setErrorText(options.errorText);
}

void MemberField::setErrorText(const QString &text)
{
    FramedField::setErrorText(text);
    // With no icon this only sets the error text; otherwise the icon turns red while an error is
    // shown.
    if (m_icon) m_icon->setColor(text.isEmpty() ? tone::color(tone::faint) : tone::color(tone::red));
}

QWidget *membersEmptyState(QWidget *parent)
{
    // This local class exists only to paint a rounded card behind the label.
    class Box : public QWidget
    {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const AppColorScheme &c = AppColorSchemeX::colors(this);
            paintRoundedCard(this, c.card, c.border, 12);
        }
    };
    auto *box = new Box(parent);
    box->setObjectName(QStringLiteral("membersEmptyState"));
    box->setMinimumHeight(120);
    auto *l = new QVBoxLayout(box);
    auto *label = new QLabel(QStringLiteral("No members found"), box);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    applyTextStyle(label, {interFont(14, 500), tone::color(tone::muted)});
    l->addWidget(label);
    return box;
}

} // namespace dk::members
