#pragma once
// Small controls both Pricing Rules layouts share: the empty box and the square buttons.
#include "shared/widgets/buttons/tile_button.h"
#include "shared/widgets/rounded_card.h"

namespace dk::pricing_rules {

// "No pricing rules added yet" under a large money icon, in a white bordered card.
class EmptyBox : public RoundedCard
{
public:
    explicit EmptyBox(QWidget *parent = nullptr);
};

// A small square tile with a 14-pixel icon; a tap anywhere on it runs the action.
class Btn : public TileButton
{
public:
    Btn(const QString &icon, QRgb iconColour, QRgb tileColour, std::function<void()> onTap, QWidget *parent = nullptr)
        : TileButton(icon, 14, iconColour, tileColour, std::move(onTap), false, 30, parent)
    {
    }
};

// The edit and delete tiles of a rule say their actions under the pointer.
void sayActions(QWidget *edit, QWidget *remove);

// The green-tinted glass tile of the rule rows and cards.
QWidget *ruleIconTile();
// "250.00" in bold (green on the cards) and " Rs." smaller and grey.
QWidget *priceText(double cost, bool green);
// "250.00": two decimals, nearest value, no separators.
QString priceNumber(double cost);
QWidget *ratesTitle(const QString &badge);

} // namespace dk::pricing_rules
