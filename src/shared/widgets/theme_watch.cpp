/*
 * Keeps a widget in step with the theme by attaching a watcher object that calls the given refresh
 * on the controller's change signal and on the widget's palette or parent changes. applyTextStyle
 * sets a font and a text colour in a widget's palette.
 */
#include "shared/widgets/theme_watch.h"

#include "core/theme/theme_controller.h"

#include <QEvent>
#include <QWidget>

namespace dk {

namespace {

class ThemeWatcher : public QObject
{
public:
    // Parented to the widget, the watcher is deleted with it, which also drops its connection.
    ThemeWatcher(QWidget *w, std::function<void()> refresh) : QObject(w), m_refresh(std::move(refresh))
    {
        w->installEventFilter(this);
        connect(&ThemeController::instance(), &ThemeController::changed, this, [this] { m_refresh(); });
    }

    void run() { m_refresh(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
            m_refresh();
        // Returning false lets the widget receive every event as usual.
        return false;
    }

private:
    std::function<void()> m_refresh;
};

} // namespace

void watchTheme(QWidget *w, std::function<void()> refresh)
{
    auto *watcher = new ThemeWatcher(w, std::move(refresh));
    watcher->run();
}

void applyTextStyle(QWidget *w, const TextStyle &style)
{
    w->setFont(style.font);
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, style.color);
    // Both roles are set, so controls that draw with either WindowText or Text take the colour.
    pal.setColor(QPalette::Text, style.color);
    w->setPalette(pal);
}

} // namespace dk
