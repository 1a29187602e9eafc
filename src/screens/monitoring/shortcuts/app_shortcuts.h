#pragma once
// The keyboard shortcuts of the desktop monitoring screen: a fixed table of keys and the
// intents they name, a dispatcher that writes each intent's console line and calls the
// screen's callback for it, a widget scope within which the keys act, and the help dialog.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

class QKeyEvent;

namespace dk {

struct StartGameIntent {};
struct EndGameIntent {};
struct AddProductIntent {};
struct AddMemberIntent {};
struct OpenHistoryIntent {};
struct SyncIntent {};
struct OpenDashboardIntent {};
struct NewTableIntent {};
struct SelectPriceIntent
{
    int index = 0; // 0 to 8: the digit pressed minus 1
};

using ShortcutIntent = std::variant<StartGameIntent, EndGameIntent, AddProductIntent, AddMemberIntent, OpenHistoryIntent,
                                    SyncIntent, OpenDashboardIntent, NewTableIntent, SelectPriceIntent>;
// The type of an intent (its place in ShortcutIntent).
using IntentType = std::size_t;
inline IntentType intentType(const ShortcutIntent &intent) { return intent.index(); }
template <typename T>
constexpr IntentType intentTypeOf()
{
    return ShortcutIntent(T{}).index();
}

// A key with exactly the modifiers that must be held (Ctrl, Shift, Alt, Meta; nothing else).
struct KeyActivator
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool operator==(const KeyActivator &) const = default;
};

class AppShortcuts
{
public:
    // The 17 bindings, in order; a new list on each call.
    static QList<QPair<KeyActivator, ShortcutIntent>> getShortcuts();
    // The intent of a key press: its key with exactly the binding's modifiers (the keypad's
    // digits are not the main row's).
    static std::optional<ShortcutIntent> match(const QKeyEvent *event);
    // The console line of an intent: "⌨️ [CTRL+P] → Add Product".
    static QString consoleLine(const ShortcutIntent &intent);
};

struct AppActionCallbacks
{
    std::function<void()> onStartGame;
    std::function<void()> onEndGame;
    std::function<void()> onAddProduct;
    std::function<void()> onAddMember;
    std::function<void()> onOpenHistory;
    std::function<void()> onSync;
    std::function<void()> onOpenDashboard;
    std::function<void()> onNewTable;
    std::function<void(int index)> onSelectPrice;
};

using ShortcutAction = std::function<void(const ShortcutIntent &)>;

class AppActions
{
public:
    // One action per intent type: writes the intent's console line, then calls its callback.
    // Every callback is required (std::invalid_argument otherwise).
    static QHash<IntentType, ShortcutAction> build(AppActionCallbacks callbacks);
};

// The widget within which the shortcuts act: a key press reaching it (the focus lies inside
// it, no dialog or pop-up is open over it) runs the action bound to its intent. Held keys
// repeat their action.
class ShortcutScope : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutScope(QWidget *parent = nullptr);
    void setActions(QHash<IntentType, ShortcutAction> actions) { m_actions = std::move(actions); }
    // Whether the press ran an action.
    bool dispatch(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QHash<IntentType, ShortcutAction> m_actions;
};

class ShortcutHelpDialog
{
public:
    static inline const QString kTitle = QStringLiteral("Keyboard Shortcuts");
    // The nine cards, row by row: key cap and label.
    static QList<QPair<QString, QString>> cards();
    // Opens the help over the window of `context`; returns at once.
    static void show(QWidget *context);
};

} // namespace dk
