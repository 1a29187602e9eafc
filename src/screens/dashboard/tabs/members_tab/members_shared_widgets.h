#pragma once
// What the Members & Khata tab and its dialogs share: the balance roles (badge text and
// colours), the display id, the shown list of a search, the ledger texts, and the small
// controls of the members folder (RowActionButton, MemberField, FieldLabel, the empty box).
#include "core/models/member_model.h"
#include "core/theme/tones.h"
#include "shared/widgets/fields/framed_field.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QValidator;

namespace dk {
class InputFrame;
class IconView;
}

namespace dk::members {

// Role colours, the same in both themes.
// The absolute amount in whole rupees: its digits when whole, else rounded half away from
// zero; no sign, no separators (1500.5 → "1501").
QString wholeRupees(double amount);

// Badge of a member's balance: "PKR 1500 PENDING" (amber on pale amber) while dues are owed,
// "CLEARED" (green on green at 10 %) otherwise.
QString balanceBadge(const MemberModel &m);
QColor statusColor(const MemberModel &m);
QColor statusBg(const MemberModel &m);

// "#MEM-" and the back-end id, or the local id before the member reached the back-end.
QString displayId(const MemberModel &m);

// The members a search shows: those whose name contains the text in any letter case or
// whose number contains it as typed; all of them when the text is empty or matches nobody.
QList<MemberModel> shownMembers(const QList<MemberModel> &all, const QString &searchText);

// "Showing 1 to N of N members"
QString footerText(int count);

// Ledger texts.
// "dd MMM, yy | hh:mm a" of a stored date and time, as written (no zone applied); the text
// itself when it does not read as one.
QString fmtDate(const QString &text);
// "-500" for a payment, "+500" for anything else; green or red.
QString entryAmountText(const HistoryEntry &e);
QColor entryAmountColor(const HistoryEntry &e);
// The balance after the entry, rounded, its sign only when negative.
QString entryBalanceText(const HistoryEntry &e);
// "PKR 1500" (red), "PKR 250 Credit" (green), "PKR 0" (grey).
QString ledgerBalanceText(double balance);
QColor ledgerBalanceColor(double balance);

// The small square icon button of the rows and cards: the icon (14 px, `color`) on a rounded
// tile of `bg`. Rows painted by a delegate paint it with paint() and test hits with rect().
struct RowActionButton
{
    static constexpr int kIcon = 14;
    static constexpr int kPad = 7;
    static constexpr int kSide = kIcon + 2 * kPad;
    static constexpr int kGap = 6;

    QString icon;
    QColor color;
    QColor bg;
    std::function<void()> onTap;

    // On a dark page the tile is the icon's colour at low opacity instead of `bg`.
    void paint(class QPainter &p, const QRect &tile, bool dark = false) const;
    // The three actions of a row or card, in order: ledger, edit, delete.
    static QList<RowActionButton> rowActions(std::function<void()> onLedger, std::function<void()> onEdit,
                                  std::function<void()> onDelete);
    // Their tiles, right-aligned in `area`, vertically centred.
    static QList<QRect> rowTiles(const QRect &area);
    static int rowWidth() { return 3 * kSide + 2 * kGap; }
};

// A filled single-line field of the member dialogs: a leading icon (red while in error) or
// a leading text in green, the hint in grey, and under it the error row while the error text
// is not empty (the field then red-bordered on pale red).
class MemberField : public FramedField
{
    Q_OBJECT
public:
    struct Options
    {
        QString hint;
        QString icon;        // leading icon, or
        QString leadingText; // leading text when there is no icon
        Qt::InputMethodHints keyboard = Qt::ImhNone;
        QValidator *filter = nullptr; // input filter (owned by the field)
        QString errorText;
        std::function<void(const QString &)> onChanged;
    };

    MemberField(const QString &text, Options options, QWidget *parent = nullptr);

    // Also turns the leading icon red while there is a message.
    void setErrorText(const QString &text);

private:
    IconView *m_icon = nullptr;
    QLabel *m_leading = nullptr;
    QString m_iconName;
    std::function<void(const QString &)> m_onChanged;
};


// The empty box: "No members found" in grey on a bordered rounded box.
QWidget *membersEmptyState(QWidget *parent = nullptr);

} // namespace dk::members
