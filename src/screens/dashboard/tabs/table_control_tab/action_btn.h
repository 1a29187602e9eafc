#pragma once
// The edit and delete tiles of the table rows and cards: a 15-pixel icon on a small square
// tile that takes the icon colour at 15 % while pointed at.
#include "shared/widgets/buttons/tile_button.h"

namespace dk::table_control {

class ActionBtn : public TileButton
{
public:
    ActionBtn(const QString &icon, QRgb iconColour, QRgb tileColour, std::function<void()> onTap,
              QWidget *parent = nullptr)
        : TileButton(icon, 15, iconColour, tileColour, std::move(onTap), true, 32, parent)
    {
    }
};

} // namespace dk::table_control
