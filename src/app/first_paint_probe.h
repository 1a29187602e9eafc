#pragma once
// For the start-up benchmark (bench/bench-startup): with DORVEL_QUIT_AFTER_FIRST_PAINT set, the
// program prints one line once its start has been painted, and quits.
//  - any value: once the first page has been painted ("first-paint");
//  - "monitoring": the start a counter makes in the morning, signed in: the PIN screen, when it
//    comes, is left with "Back to Monitoring" at once (as the operator does), and the line comes
//    once the monitoring screen has been painted with every table's card, each one's running
//    game taken back ("first-paint tables=N running=M", M the cards showing a game).
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace dk {

class AppRoot;

class FirstPaintProbe : public QObject
{
public:
    // The probe the environment asks for, or none.
    static std::unique_ptr<FirstPaintProbe> fromEnvironment();

    // Watches the start of `root`.
    void watch(AppRoot *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaintProbe(bool monitoring);
    // Leaves the PIN screen, when it is shown, with "Back to Monitoring".
    void answerPin();
    // Once the monitoring screen's cards have settled: paints them, prints the line and quits.
    void checkMonitoring();
    // Prints `line` once what is being painted now has been painted, and quits.
    void finish(const QString &line);

    const bool m_monitoring;
    QPointer<AppRoot> m_root;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_answeredPin;
    QTimer m_poll;
    bool m_done = false;
};

} // namespace dk
