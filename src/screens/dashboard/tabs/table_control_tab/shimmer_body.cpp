/*
 * Builds the Table Control tab's loading placeholder, choosing the shimmer cards or the one
 * shimmer table card from the narrow flag it also keeps for isNarrow.
 */
#include "screens/dashboard/tabs/table_control_tab/shimmer_body.h"

#include "shared/widgets/boxes.h"
#include "shared/widgets/lists/list_parts.h"

#include <QVBoxLayout>

namespace dk::table_control {

ShimmerBody::ShimmerBody(bool narrow, QWidget *parent) : QWidget(parent), m_narrow(narrow)
{
    setObjectName(QStringLiteral("tableShimmer"));
    auto *l = bareColumn(this);
    l->addWidget(narrow ? shimmerCards(5, 90, 16) : shimmerTableCard(6, 24));
}

} // namespace dk::table_control
