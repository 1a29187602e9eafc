#pragma once
// A stack of pages that asks its parent for the room of the page it shows, not of the largest
// page it holds. A plain QStackedWidget asks for the largest minimum of all its pages, hidden
// ones included, so that a page nobody sees (another tab, the screen under the top one)
// pushes the window beyond its own minimum and the page shown past the window's edge.
//
// Height for width is not passed on: the stack's own layout would answer it for every page.
// The page shown still lays its own rows out for its width.
#include <QStackedWidget>

namespace dk {

class PageStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
};

} // namespace dk
