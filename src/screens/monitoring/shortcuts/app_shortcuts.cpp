/*
 * Maps key presses to intents and intents to screen callbacks. getShortcuts builds the binding
 * table, match turns a QKeyEvent into the intent whose key and held modifiers equal a binding
 * exactly, and consoleLine renders an intent for the log. AppActions::build wraps each callback so
 * that it logs first. ShortcutScope holds that hash, claims bound keys at the ShortcutOverride
 * stage and runs the matching action when the press arrives. ShortcutHelpDialog draws the bindings
 * as a three-column grid of cards inside a modal.
 */
#include "screens/monitoring/shortcuts/app_shortcuts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/log.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_host.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

namespace dk {

namespace {

// Only these four modifiers count when comparing. The keypad and group-switch flags are masked
// off, so a binding is compared against just the ones that are held.
constexpr Qt::KeyboardModifiers kHeld = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// "⌨️ [" … "] → " …
QString line(const QString &key, const QString &what)
{
    return QStringLiteral(u"\u2328\uFE0F [") + key + QStringLiteral(u"] \u2192 ") + what;
}

// Visitor with one overload for each ShortcutIntent alternative, so std::visit in consoleLine
// picks the key cap and label from the intent's type. A new alternative without an overload fails
// to compile.
struct ConsoleText
{
    QString operator()(const StartGameIntent &) const { return line(QStringLiteral("F1"), QStringLiteral("Start Game")); }
    QString operator()(const EndGameIntent &) const { return line(QStringLiteral("F2"), QStringLiteral("End Game")); }
    QString operator()(const AddProductIntent &) const { return line(QStringLiteral("CTRL+P"), QStringLiteral("Add Product")); }
    QString operator()(const AddMemberIntent &) const { return line(QStringLiteral("CTRL+M"), QStringLiteral("Add Member")); }
    QString operator()(const OpenHistoryIntent &) const { return line(QStringLiteral("CTRL+H"), QStringLiteral("Open History")); }
    QString operator()(const SyncIntent &) const { return line(QStringLiteral("CTRL+S"), QStringLiteral("Sync")); }
    QString operator()(const OpenDashboardIntent &) const { return line(QStringLiteral("CTRL+D"), QStringLiteral("Dashboard")); }
    QString operator()(const NewTableIntent &) const { return line(QStringLiteral("CTRL+T"), QStringLiteral("New Table")); }
    QString operator()(const SelectPriceIntent &i) const
    {
        // The key cap shows the digit pressed, index + 1: index 2 gives CTRL+3.
        return line(QStringLiteral("CTRL+") + QString::number(i.index + 1), QStringLiteral("Select Price ") + QString::number(i.index));
    }
};

} // namespace

QList<QPair<KeyActivator, ShortcutIntent>> AppShortcuts::getShortcuts()
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // This order is both the order getShortcuts returns and the order match scans. Each key and
    // modifier pair appears once, so the first match is the only one.
    QList<QPair<KeyActivator, ShortcutIntent>> table{
        {{Qt::Key_F1, none}, StartGameIntent{}},     {{Qt::Key_F2, none}, EndGameIntent{}},
        {{Qt::Key_P, ctrl}, AddProductIntent{}},     {{Qt::Key_M, ctrl}, AddMemberIntent{}},
        {{Qt::Key_H, ctrl}, OpenHistoryIntent{}},    {{Qt::Key_S, ctrl}, SyncIntent{}},
        {{Qt::Key_D, ctrl}, OpenDashboardIntent{}},  {{Qt::Key_T, ctrl}, NewTableIntent{}},
    };
    // Qt's digit key codes run on from Key_0, so digit 3 yields Key_3 with Ctrl and
    // SelectPriceIntent{2}. Ctrl+0 stays unbound.
    for (int digit = 1; digit <= 9; ++digit)
        table.append({{Qt::Key(Qt::Key_0 + digit), ctrl}, SelectPriceIntent{digit - 1}});
    return table;
}

std::optional<ShortcutIntent> AppShortcuts::match(const QKeyEvent *event)
{
    // A keypad key never matches: the digit bindings are the main row's, and Qt's own retry
    // of a keypad key without its keypad flag is not wanted here.
    if (event->modifiers() & Qt::KeypadModifier) return std::nullopt;
    // Example: Ctrl+Shift+P gives modifiers Ctrl|Shift, which differs from the Ctrl of the
    // AddProduct binding, so it matches nothing. A plain P with no modifiers does not match
    // either.
    const KeyActivator pressed{Qt::Key(event->key()), event->modifiers() & kHeld};
    for (const auto &[activator, intent] : getShortcuts()) {
        if (activator == pressed) return intent;
    }
    return std::nullopt;
}

QString AppShortcuts::consoleLine(const ShortcutIntent &intent) { return std::visit(ConsoleText{}, intent); }

QHash<IntentType, ShortcutAction> AppActions::build(AppActionCallbacks c)
{
    // This check runs before anything is inserted, so a missing callback never yields a partial
    // hash.
    if (!c.onStartGame || !c.onEndGame || !c.onAddProduct || !c.onAddMember || !c.onOpenHistory || !c.onSync ||
        !c.onOpenDashboard || !c.onNewTable || !c.onSelectPrice)
        throw std::invalid_argument("every shortcut callback is required");
    QHash<IntentType, ShortcutAction> actions;
    // Each wrapper captures its callback by value, so the hash stays usable after the
    // AppActionCallbacks argument is gone.
    auto plain = [&actions](IntentType type, std::function<void()> callback) {
        actions.insert(type, [callback](const ShortcutIntent &intent) {
            logLine(AppShortcuts::consoleLine(intent));
            callback();
        });
    };
    plain(intentTypeOf<StartGameIntent>(), c.onStartGame);
    plain(intentTypeOf<EndGameIntent>(), c.onEndGame);
    plain(intentTypeOf<AddProductIntent>(), c.onAddProduct);
    plain(intentTypeOf<AddMemberIntent>(), c.onAddMember);
    plain(intentTypeOf<OpenHistoryIntent>(), c.onOpenHistory);
    plain(intentTypeOf<SyncIntent>(), c.onSync);
    plain(intentTypeOf<OpenDashboardIntent>(), c.onOpenDashboard);
    plain(intentTypeOf<NewTableIntent>(), c.onNewTable);
    auto select = c.onSelectPrice;
    actions.insert(intentTypeOf<SelectPriceIntent>(), [select](const ShortcutIntent &intent) {
        logLine(AppShortcuts::consoleLine(intent));
        // Actions are looked up by intent type, so through dispatch this always holds. Any other
        // intent passed in directly is only logged.
        if (const auto *price = std::get_if<SelectPriceIntent>(&intent)) select(price->index);
    });
    return actions;
}

ShortcutScope::ShortcutScope(QWidget *parent) : QWidget(parent)
{
    // StrongFocus lets the scope itself take focus by tab or click, so presses reach it even when
    // no child has focus.
    setFocusPolicy(Qt::StrongFocus);
}

bool ShortcutScope::dispatch(QKeyEvent *event)
{
    // Nothing acts while a dialog or a pop-up lies over the screen.
    if (ModalHost::hasOpenModal(this) || QApplication::activePopupWidget()) return false;
    const std::optional<ShortcutIntent> intent = AppShortcuts::match(event);
    if (!intent) return false;
    // An intent type with no action, as before setActions is called, returns false so the press
    // goes on to the base class.
    const auto action = m_actions.constFind(intentType(*intent));
    if (action == m_actions.constEnd()) return false;
    (*action)(*intent);
    return true;
}

bool ShortcutScope::event(QEvent *e)
{
    // A bound key is ours before any child or window-wide shortcut sees it.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Accepting the override makes Qt skip its shortcut handling and deliver the key as an
        // ordinary press. dispatch then checks the modal state again and adds the pop-up test.
        if (!ModalHost::hasOpenModal(this) && AppShortcuts::match(key)) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void ShortcutScope::keyPressEvent(QKeyEvent *event)
{
    // An unmatched or blocked press goes to QWidget, which ignores it so that it propagates to the
    // parent.
    if (dispatch(event)) event->accept();
    else QWidget::keyPressEvent(event);
}

// --- help dialog ---

QList<QPair<QString, QString>> ShortcutHelpDialog::cards()
{
    // Nine cards in row order for a three-column grid; all nine digit bindings share one card.
    return {{"F1", "Start Game"},          {"F2", "End Game"},          {"CTRL + H", "History"},
            {"CTRL + P", "Add Product"},   {"CTRL + M", "Add Member"},  {"CTRL + S", "Sync"},
            {"CTRL + D", "Dashboard"},     {"CTRL + T", "New Table"},   {"CTRL + 1-9", "Select Price"}};
}

namespace {

class KeyCard : public QWidget
{
public:
    // The key cap sits in green above its label, both centred; the card draws its own rounded
    // background in paintEvent.
    KeyCard(const QString &key, const QString &text)
    {
        setObjectName(QStringLiteral("shortcutCard"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(8, 12, 8, 12);
        l->setSpacing(6);
        QLabel *cap = makeLabel(key, {interFont(13, 800), QColor::fromRgba(tone::green)});
        cap->setAlignment(Qt::AlignHCenter);
        QLabel *what = makeLabel(text, {interFont(12, 500), tone::color(tone::white179)});
        what->setAlignment(Qt::AlignHCenter);
        l->addWidget(cap);
        l->addWidget(what);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tone::color(tone::white20), 1));
        p.setBrush(tone::color(tone::white10));
        // Insetting by half a pixel puts the 1-pixel pen on pixel centres, so the border stays
        // inside the widget and sharp.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

void ShortcutHelpDialog::show(QWidget *context)
{
    auto *panel = new DialogFrame(DialogFrameLook::nightPanel(500));
    panel->setObjectName(QStringLiteral("shortcutHelp"));
    QVBoxLayout *col = panel->body();
    col->setSpacing(16);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("keyboard"), 22, QColor::fromRgba(tone::green), panel->devicePixelRatioF()));
    head->addWidget(icon);
    head->addSpacing(8);
    head->addWidget(makeLabel(kTitle, {interFont(17, 700), tone::color(tone::white)}), 1);
    auto *close = new IconButton(QStringLiteral("close"), 20, tone::color(tone::white179));
    close->setObjectName(QStringLiteral("shortcutHelpClose"));
    // The panel is the connection's context, so the connection ends when the panel does.
    QObject::connect(close, &QAbstractButton::clicked, panel, [panel] { ModalHost::close(panel); });
    head->addWidget(close);
    col->addLayout(head);

    // 4 pixels on each side of every card, the row's ends included.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    const auto all = cards();
    for (int i = 0; i < all.size(); ++i) {
        // Card i goes to row i / 3, column i % 3. The fifth card, i = 4, sits in row 1, column 1.
        grid->addWidget(new KeyCard(all[i].first, all[i].second), i / 3, i % 3);
        grid->setColumnStretch(i % 3, 1);
    }
    col->addLayout(grid);
    // The panel is shown over a barrier at opacity 0.6.
    ModalHost::show(context, panel, {}, ModalOptions::withBarrierOpacity(0.6));
}

} // namespace dk
