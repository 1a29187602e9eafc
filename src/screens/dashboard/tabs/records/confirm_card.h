#pragma once
// The confirmation card of the record tabs (ConfirmCard): a sign, a title, a grey text and two
// buttons; it answers true (confirm), false (cancel), or nothing (a tap on the barrier).
#include "screens/dashboard/tabs/records/form_card.h"

#include <QColor>
#include <QMargins>
#include <optional>

namespace dk::records {

// A confirmation card: a sign, a title, a grey text and two buttons.
class ConfirmCard : public DialogFrame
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

} // namespace dk::records
