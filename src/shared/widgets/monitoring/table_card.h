#pragma once
// The tile of one club table on the monitoring screen: the table picture with its live
// badge and border, and the idle face (game type, player mode, START, history) or the
// running face (clock, cost, rate, "+ Game", STOP, canteen items, member). The card is a view
// of its table's TableRun: every value comes from the run or the game holder, every action
// goes to the run, so two cards of one table show the same game.
#include "core/models/table_model.h"
#include "provider/table_run.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace dk {

class CardFace;
class GameProvider;
class TableRun;
class TableRuns;
namespace cards {
class LiveSessionBadge;
}

class TableCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFaceTop = 50;
    static constexpr int kFaceSide = 18;

    explicit TableCard(const TableModel &table, QWidget *parent = nullptr);
    ~TableCard() override;

    qint64 tableId() const { return m_tableId; }
    void setTable(const TableModel &table);
    TableRun *run() const { return m_run; }
    // The face shown now (idle or running).
    CardFace *face() const { return m_face; }
    bool showsRunningFace() const;
    cards::LiveSessionBadge *liveBadge() const;
    // The border as drawn: 0 none, else its width; and its colour.
    int borderWidth() const;
    QColor borderColor() const;
    // The solid colour the card stands on (transparent, the default: whatever is behind it).
    void setBackdrop(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void refresh();
    void tick();
    void placeFace();
    void updateBorder();
    QPixmap paintBackground() const;
    static void blit(QPainter &p, const QRect &r, const QPixmap &from, QPoint offset);
    // The card as drawn with the given border (none: the background alone), kept between paints.
    const QPixmap &picture(int border, const QColor &colour);

    qint64 m_tableId;
    QPointer<TableRun> m_run;
    QPointer<TableRuns> m_runs; // gone first when the root that holds the holders is torn down
    GameProvider *m_games = nullptr;
    CardFace *m_face = nullptr;
    cards::LiveSessionBadge *m_badge = nullptr;
    QPixmap m_picture;
    QColor m_backdrop = Qt::transparent;
    QPixmap m_background; // backdrop, picture and gradient at the card's size
    QPixmap m_framed;     // the same with the border last drawn
    int m_framedWidth = 0;
    QColor m_framedColour;
    int m_lastBorder = -1;
    QColor m_lastBorderColor;
};

// A face of the card; the card tells it to refresh when the run changes, and to move its
// clock on when the run ticks.
class CardFace : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
    virtual void tick() {}
    virtual bool isRunningFace() const = 0;
};

} // namespace dk
