#pragma once
// ModalHost for coroutines: shows a dialog and completes with its answer when it closes (an
// invalid QVariant when it closed without one, or when its window went away first).
#include "shared/widgets/modal_host.h"

#include <QCoroTask>
#include <QVariant>

namespace dk {

QCoro::Task<QVariant> showModal(QWidget *context, QWidget *content, ModalOptions options = {});

} // namespace dk
