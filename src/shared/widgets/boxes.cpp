#include "shared/widgets/boxes.h"

namespace dk {

namespace {

template <typename Box>
Box *bare(QWidget *parent, int spacing)
{
    auto *box = new Box(parent);
    box->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0) box->setSpacing(spacing);
    return box;
}

} // namespace

QHBoxLayout *bareRow(QWidget *parent, int spacing) { return bare<QHBoxLayout>(parent, spacing); }
QVBoxLayout *bareColumn(QWidget *parent, int spacing) { return bare<QVBoxLayout>(parent, spacing); }

} // namespace dk
