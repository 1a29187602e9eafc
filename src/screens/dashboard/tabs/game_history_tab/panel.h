#pragma once
// A rounded card of one colour (with an optional 1-pixel border and a largest width): the
// ticket details dialog, its game cards and total, and the notices of the delete flow of the
// Game History tab are built on it.
#include <QColor>
#include <QFrame>

namespace dk::game_history {

class Panel : public QFrame
{
public:
    Panel(const QColor &fill, const QColor &border, int radius, int maxWidth = 0);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill, m_border;
    int m_radius;
};

} // namespace dk::game_history
