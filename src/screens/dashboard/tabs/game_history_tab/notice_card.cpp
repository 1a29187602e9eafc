/*
 * Builds the notice cards of the Game History delete flow and the flat buttons placed on them.
 * noticeCard fills a DialogFrame's body from top to bottom: a 56 px amber ring holding a 28 px
 * icon, a centred bold title, a wrapped centred text, then the given buttons in one row.
 * flatButton makes a 42 px pointing-hand button whose look comes entirely from the style sheet
 * passed in.
 */
#include "screens/dashboard/tabs/game_history_tab/notice_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_tile.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::game_history {


QWidget *noticeCard(const QString &objectName, const QString &iconName, const QString &title, const QString &body,
                    QList<QWidget *> buttons)
{
    auto *c = new DialogFrame(DialogFrameLook::historyNotice());
    c->setObjectName(objectName);
    QVBoxLayout *l = c->body();
    // A radius of 28 on a 56 px square makes the ring a circle.
    auto *ring = new RoundedCard(tone::color(tone::amberPale), QColor::fromRgba(tone::amberEdge), 28);
    ring->setFixedSize(56, 56);
    auto *rl = bareColumn(ring);
    rl->addWidget(iconLabel(iconName, 28, tone::amber), 0, Qt::AlignCenter);
    l->addWidget(ring, 0, Qt::AlignHCenter);
    QLabel *t = interLabel(title, 17, 700, tone::ink);
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    QLabel *b = interLabel(body, 13, 400, tone::muted);
    b->setObjectName(QStringLiteral("noticeText"));
    b->setAlignment(Qt::AlignCenter);
    b->setWordWrap(true);
    l->addWidget(b);
    auto *row = new QWidget;
    auto *bl = paddedRow(row, {0, 8, 0, 0}, 10);
    // Every button gets stretch 1, so the buttons share the row's width equally.
    for (QWidget *w : buttons) bl->addWidget(w, 1);
    l->addWidget(row);
    return c;
}

QPushButton *flatButton(const QString &label, const QString &style)
{
    auto *b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(42);
    b->setFont(interFont(13, 700, 0.3));
    b->setStyleSheet(style);
    return b;
}

} // namespace dk::game_history
