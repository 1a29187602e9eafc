/*
 * A ConfirmCard with a fixed warning icon, title, text and buttons, confirm first. show creates
 * the card without a parent and passes it, the margins and the caller's callback to open, which
 * delivers true, false or nothing.
 */
#include "screens/dashboard/tabs/canteen_inventory_tab/delete_dialog.h"

#include "core/theme/app_fonts.h"
#include "screens/dashboard/tabs/records/confirm_card.h"
#include "screens/dashboard/tabs/records/record_look.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/theme_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dk::canteen {

using namespace records;

DeleteConfirmDialog::DeleteConfirmDialog(QWidget *parent)
    : ConfirmCard(
          {.icon = QStringLiteral("warning_amber"),
           .iconColor = tone::color(tone::amber),
           .ring = true,
           .title = QStringLiteral("Delete Product?"),
           .text = QStringLiteral("Are you sure you want to delete this product?\nThis action cannot be undone."),
           .confirmLabel = QStringLiteral("YES, DELETE"),
           .cancelLabel = QStringLiteral("CANCEL"),
           .confirmFirst = true,
           .maxWidth = 360,
           .padding = 28},
          parent)
{
    setObjectName(QStringLiteral("deleteProductDialog"));
}

DeleteConfirmDialog *DeleteConfirmDialog::show(QWidget *context, std::function<void(std::optional<bool>)> onAnswer)
{
    // Created without a parent; open receives the context widget along with the dialog.
    auto *dialog = new DeleteConfirmDialog;
    open(context, dialog, QMargins(40, 60, 40, 60), std::move(onAnswer));
    return dialog;
}

} // namespace dk::canteen
