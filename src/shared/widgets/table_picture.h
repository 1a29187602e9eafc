#pragma once
// The picture of a snooker table under the table cards and the sign-in screen's panel,
// decoded once for the whole run.
#include <QPixmap>

namespace dk::TablePicture {

// Decodes the picture, on any thread: the start does it on a thread of its own, ahead of the
// first screen that shows it. A second caller waits for the first.
void decode();

// The picture (a null pixmap when it cannot be read); on the interface thread.
QPixmap pixmap();

} // namespace dk::TablePicture
