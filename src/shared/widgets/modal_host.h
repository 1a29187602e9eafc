#pragma once
// Modal dialogs drawn inside the main window: a barrier over the window (black at 54 % unless
// told otherwise) with the dialog's content on it. The host decides whether a tap on the
// barrier or Esc closes the dialog (without an answer), keeps the keyboard focus inside the
// top dialog, and hands the answer to a callback when the dialog closes. No nested event loop.
//
// Keys, the same in every dialog: Esc closes one its options let the operator dismiss; Enter
// presses the focused button (EnterPressesButtons), else (the focus in a text field, or
// nowhere) the dialog's default action, the button marked with markDefault. A button marked destructive is never the default
// and never takes the focus when the dialog opens.
#include "core/theme/app_color_scheme.h"
#include "core/theme/tones.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

namespace dk {

// Set to true on a window-level layer that floats above the dialogs and may take the focus
// while one is open (message bars, drop-down menus).
inline constexpr const char *kFloatsAboveModals = "dkFloatsAboveModals";

struct ModalOptions
{
    QColor barrierColor = withOpacity(tone::color(tone::black), 0.54);
    bool barrierDismissible = true; // a tap on the barrier closes without an answer
    bool escapeDismissible = true;  // Esc closes without an answer
    QMargins insets{24, 32, 24, 32}; // space kept free at the window's edges
    // Where the content goes, given the window's rect; empty function: centred within the
    // insets, as wide as the content asks (its maximum width when it has one), as high as
    // its height for that width, both limited by the free space.
    std::function<QRect(const QRect &window, QWidget *content)> placement;
    // Once placed, the content keeps its top edge while its size changes (it grows or shrinks
    // downwards, limited by the free space), so that nothing moves under the pointer; a change
    // of the window's size places it afresh.
    bool keepTop = false;

    static ModalOptions withBarrierOpacity(qreal opacity)
    {
        ModalOptions o;
        o.barrierColor = withOpacity(tone::color(tone::black), opacity);
        return o;
    }
};

class ModalRoute : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;

    // Marks `button` as its dialog's default action (what Enter presses).
    static void markDefault(QWidget *button);
    // Marks `button` as destructive (deletes or removes something).
    static void markDestructive(QWidget *button);
    // The default action of this dialog: the marked button that is shown, or null.
    QWidget *defaultButton() const;

    ~ModalRoute() override;

    QWidget *content() const { return m_content; }
    const ModalOptions &options() const { return m_options; }
    bool isClosing() const { return m_closing; }

    // Closes the dialog and hands `result` to the callback (an invalid QVariant = no answer).
    // Only the first close counts.
    void close(const QVariant &result = QVariant());
    // What a tap on the barrier does (closes when dismissible).
    void barrierTapped();
    // Takes away (or gives back) the ways out of an open dialog that do not answer: a tap on
    // the barrier and Esc. Given back, each follows the dialog's options again.
    void setDismissible(bool dismissible);
    bool isDismissible() const { return m_dismissible; }

    // Where the content belongs now, by its size hints and the options: its geometry once
    // every pending layout change has placed it.
    QRect wantedGeometry() const;

    // The route whose content holds `w`, or null.
    static ModalRoute *of(const QWidget *w);

signals:
    void closed(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct ModalHost;
    ModalRoute(QWidget *window, QWidget *content, ModalOptions options, std::function<void(const QVariant &)> onResult);
    void placeContent();
    void focusFirst();
    QList<QWidget *> focusables() const;
    void onFocusChanged(QWidget *old, QWidget *now);

    QWidget *m_content;
    ModalOptions m_options;
    std::function<void(const QVariant &)> m_onResult;
    QPointer<QWidget> m_previousFocus;
    QVariantAnimation m_fade;
    bool m_pressOutside = false;
    bool m_closing = false;
    bool m_dismissible = true;
    std::optional<int> m_placedTop; // where the content's top was put (keepTop)
    QSize m_placedIn;               // the window's size then
};

struct ModalHost
{
    // Shows `content` modally over the window that holds `context`; takes ownership of it.
    static ModalRoute *show(QWidget *context, QWidget *content,
                            std::function<void(const QVariant &)> onResult = {}, ModalOptions options = {});
    // The open dialogs of the window holding `context`, bottom first.
    static QList<ModalRoute *> routes(const QWidget *context);
    static ModalRoute *top(const QWidget *context);
    static bool hasOpenModal(const QWidget *context) { return top(context) != nullptr; }
    // Closes the dialog around `insideContent` with `result`.
    static void close(const QWidget *insideContent, const QVariant &result = QVariant());
};

} // namespace dk
