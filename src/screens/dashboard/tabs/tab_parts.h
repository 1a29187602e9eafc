#pragma once
// The dashboard tabs' sync dot and chip helper.
#include "core/theme/tones.h"
#include "shared/widgets/chip.h"

#include <QWidget>

namespace dk::tab_parts {

// An 8-pixel dot and "Synced" (green) when isSynced is 1, else "Pending" (amber).
QWidget *syncDot(qint64 isSynced);

// A small rounded chip with a text (corner 6, 8 px beside the text, 3 above and below).
Chip *chip(const QString &text, QRgb background, QRgb textColour, qreal px = 11, int weight = 600);

} // namespace dk::tab_parts
