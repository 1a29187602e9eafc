#pragma once
// The width rule for controls: Responsive::isDesktop(widget) looks at the width of the
// widget's window; ResponsiveSwitch holds a desktop or a narrow layout and replaces it
// whenever the window crosses 1200 logical pixels.
#include "core/responsive/responsive.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace dk {

namespace Responsive {
bool isDesktop(const QWidget *context);
} // namespace Responsive

class ResponsiveSwitch : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(bool isDesktop)>;

    explicit ResponsiveSwitch(Builder build, QWidget *parent = nullptr);

    bool isDesktopLayout() const { return m_desktop; }
    QWidget *current() const { return m_current; }
    // Builds again for the present width (also when the choice did not change).
    void rebuild();

signals:
    void layoutReplaced(bool isDesktop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void check();
    void watchWindow();

    Builder m_build;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_window;
    bool m_desktop = false;
    bool m_built = false;
};

} // namespace dk
