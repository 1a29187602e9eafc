#pragma once
// Small pieces of the monitoring screen's light dialogs (pickers, new table, history).
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace dk::light {

// A 1-pixel divider in tone::line.
QWidget *divider(QWidget *parent = nullptr);
// A named icon on a light grey square of `side`.
QWidget *iconSquare(const QString &icon, int iconSize, int side, QWidget *parent = nullptr);
// Fills a widget's background with a fixed colour.
void fill(QWidget *w, QRgb color);

} // namespace dk::light
