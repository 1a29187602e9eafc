#pragma once
// The small painted controls of the table cards and their dark dialogs. They draw in fixed
// dark colours of their own, whatever the application's theme, and repaint only when a
// value they show changes (forty cards tick every second).
#include "core/theme/tones.h"
#include "shared/widgets/key_button.h"

#include <QColor>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollBar;
class QVariantAnimation;

namespace dk::cards {

// Gives a scroll bar the dark theme's handle, whatever the application's theme.
void darkenScrollBar(QScrollBar *bar);

// The scrolling part of a dark dialog: it asks for its content's whole height, so nothing is
// squeezed; when the dialog is capped at the window, the rest scrolls (wheel, scroll bar and
// the keyboard focus, which it keeps in view).
class DarkScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit DarkScroll(QWidget *content, QWidget *parent = nullptr);
    ~DarkScroll() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A pill-shaped bar of equal segments, one of them marked (white with dark green text). A
// change of the mark, while the bar is shown, cross-fades the two segments over 180 ms.
class SegmentBar : public QWidget
{
    Q_OBJECT
public:
    SegmentBar(QStringList labels, int height, QWidget *parent = nullptr);
    void setSelected(int index); // -1: none
    int selected() const { return m_selected; }
    QStringList labels() const { return m_labels; }
    // The rectangle of segment i (for taps in tests).
    QRect segmentRect(int i) const;
    std::function<void(int)> onTap;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void fadeTo(qreal progress);

    QStringList m_labels;
    int m_height;
    int m_selected = -1;
    QList<qreal> m_levels; // how marked each segment is drawn (0 clear, 1 marked)
    QList<qreal> m_fadeFrom;
    QVariantAnimation *m_fade;
};

// A small dark translucent chip: an icon and one line of text (ellipsis).
class InfoChip : public QWidget
{
    Q_OBJECT
public:
    InfoChip(const QString &icon, const QString &text, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QString m_text;
};

// The game clock: mm:ss under an hour, hh:mm:ss from one hour (hours not capped), 42 bold
// white, with a green "Type: " pill below: as wide as its whole text, cut only when the
// clock's width cannot hold it (the whole text in the tooltip then).
class TimerDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit TimerDisplay(QWidget *parent = nullptr);
    void setElapsedSeconds(qint64 seconds);
    void setGameType(const QString &type);
    QString clockText() const { return m_clock; }
    QString typeText() const { return m_type; }
    // The pill's text as drawn at the clock's width, and the pill's rectangle.
    QString shownTypeText() const;
    QRectF typePill() const;
    static QString format(qint64 seconds);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_clock = QStringLiteral("00:00");
    QString m_type;
};

// "LIVE SESSION" with a green dot whose opacity runs 0.4 → 1.0 → 0.4 on an ease-in-out
// curve, 1200 ms each way. All badges share one clock, running while one is shown; it
// repaints their dots alone, each time the opacity has moved by a step.
class LiveSessionBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHalfPeriodMs = 1200;
    explicit LiveSessionBadge(QWidget *parent = nullptr);
    ~LiveSessionBadge() override;
    qreal pulse() const; // the dot's opacity now
    static qreal pulseAt(qint64 ms); // the dot's opacity `ms` into the pulse
    static qint64 nextPulseChange(qint64 ms); // when, after `ms`, the dot's opacity moves next
    static bool isPulsing(); // the badges' clock runs (a badge is shown)
    static QRect dotRect(int height); // the dot and its glow, in a badge `height` high
    QSize sizeHint() const override;
    // Paints what lies behind the badge (in the badge's coordinates). With one, the badge is
    // opaque: a pulse repaints the badge alone, not the card under it as well.
    void setBackdrop(std::function<void(QPainter &, const QRect &)> paintBehind);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    std::function<void(QPainter &, const QRect &)> m_paintBehind;
};

// The caption above a choice ("GAME TYPE", "PLAYER MODE").
QWidget *sectionLabel(const QString &text, QWidget *parent = nullptr);

} // namespace dk::cards
