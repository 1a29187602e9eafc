#pragma once
// The Table Control tab's loading skeleton: five shimmering cards (narrow) or a card of six
// skeleton rows (desktop).
#include <QWidget>

namespace dk::table_control {

class ShimmerBody : public QWidget
{
    Q_OBJECT
public:
    explicit ShimmerBody(bool narrow, QWidget *parent = nullptr);
    bool isNarrow() const { return m_narrow; }

private:
    bool m_narrow;
};

} // namespace dk::table_control
