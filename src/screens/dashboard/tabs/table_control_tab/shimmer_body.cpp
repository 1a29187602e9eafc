#include "screens/dashboard/tabs/table_control_tab/shimmer_body.h"

#include "screens/dashboard/tabs/tab_parts.h"
#include "shared/widgets/app_shimmer.h"
#include "shared/widgets/boxes.h"

#include <QVBoxLayout>

namespace dk {

namespace tab_parts {

QWidget *shimmerCards(int count, int height, int margin)
{
    QWidget *page = filled(tone::page);
    auto *col = paddedColumn(page, {margin, margin, margin, margin}, 12);
    for (int i = 0; i < count; ++i) {
        auto *card = new RoundedCard(nullptr, 12);
        card->setFixedHeight(height);
        // The shimmer paints over the card's own pixels: a white card under a moving band.
        col->addWidget(new AppShimmer(card));
    }
    col->addStretch(1);
    return page;
}

QWidget *shimmerTableCard(int rows, int margin)
{
    QWidget *page = filled(tone::page);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(margin, margin, margin, margin);
    auto *card = new RoundedCard(nullptr, 12);
    auto *inner = paddedColumn(card, {20, 16, 20, 16}, 18);
    for (int i = 0; i < rows; ++i)
        inner->addWidget(new ShimmerTableRow);
    col->addWidget(card);
    col->addStretch(1);
    return page;
}

} // namespace tab_parts

namespace table_control {

ShimmerBody::ShimmerBody(bool narrow, QWidget *parent) : QWidget(parent), m_narrow(narrow)
{
    setObjectName(QStringLiteral("tableShimmer"));
    auto *l = bareColumn(this);
    l->addWidget(narrow ? tab_parts::shimmerCards(5, 90, 16) : tab_parts::shimmerTableCard(6, 24));
}

} // namespace table_control

} // namespace dk
