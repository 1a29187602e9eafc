#pragma once
// "Delete Product?": the confirmation before a canteen item is deleted. Answers true
// ("YES, DELETE"), false ("CANCEL"), or nothing (a tap on the barrier).
#include "screens/dashboard/tabs/canteen_inventory_tab/record_controls.h"

#include <optional>

namespace dk::canteen {

// A confirmation card: a sign, a title, a grey text and two buttons.
class ConfirmCard : public DialogCard
{
    Q_OBJECT
public:
    struct Look
    {
        QString icon;
        QColor iconColor;
        bool ring = false; // a circle with a 2-px ring (else a rounded tile)
        QString title;
        QString text;
        QString confirmLabel;
        QString cancelLabel;
        bool confirmFirst = true;
        int maxWidth = 360;
        int padding = 28;
    };
    explicit ConfirmCard(const Look &look, QWidget *parent = nullptr);
    // Shows the card; `onAnswer` gets true, false or nothing.
    static void open(QWidget *context, ConfirmCard *card, QMargins insets, std::function<void(std::optional<bool>)> onAnswer);
};

class DeleteConfirmDialog : public ConfirmCard
{
    Q_OBJECT
public:
    explicit DeleteConfirmDialog(QWidget *parent = nullptr);
    static DeleteConfirmDialog *show(QWidget *context, std::function<void(std::optional<bool>)> onAnswer);
};

} // namespace dk::canteen
