#pragma once
// Short floating messages at the bottom of the window, 16 logical pixels from its edges, one
// at a time: a message shown while another is up waits in a queue. The default look is the
// theme's (dark bar, white Inter 14); failures are red (tone::red) with white text.

#include "core/theme/tones.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;
class QVariantAnimation;

namespace dk {

struct MessageBarOptions
{
    QColor background; // invalid: the theme's message-bar colour
    QColor textColor = tone::color(tone::white);
    int durationMs = 4000;
    int margin = 16;

    static MessageBarOptions error(int durationMs = 4000)
    {
        MessageBarOptions o;
        o.background = QColor::fromRgba(tone::red);
        o.durationMs = durationMs;
        return o;
    }
    // A warning: white on amber.
    static MessageBarOptions warning()
    {
        MessageBarOptions o;
        o.background = QColor::fromRgba(tone::amber);
        return o;
    }
};

class MessageBarHost : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    // The host of the window holding `context` (created on first use, lives with the window).
    static MessageBarHost *of(QWidget *context);

    // Convenience: queue a message on the window holding `context`.
    static void show(QWidget *context, const QString &text, const MessageBarOptions &options = {});
    static void showError(QWidget *context, const QString &text, int durationMs = 4000);

    void enqueue(const QString &text, const MessageBarOptions &options = {});
    // Hides the shown message at once; the next queued one follows.
    void dismissCurrent();
    // Removes the shown message and every queued one.
    void clear();

    bool isShowing() const { return m_bar != nullptr; }
    QString currentText() const;
    QWidget *currentBar() const;
    int queuedCount() const { return int(m_queue.size()); }

private:
    explicit MessageBarHost(QWidget *window);
    struct Entry
    {
        QString text;
        MessageBarOptions options;
    };
    void showNext();
    void place();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_window;
    QQueue<Entry> m_queue;
    QPointer<QWidget> m_bar;
    QPointer<QLabel> m_label;
    QTimer m_timer;
    int m_margin = 16;
};

} // namespace dk
