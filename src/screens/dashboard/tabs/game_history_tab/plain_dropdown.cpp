/*
 * Styles a QComboBox from the theme tones and reports the text of each item the user picks to the
 * callback. setItems refills the list only when it differs from the last one set and then selects
 * the given value, all with signals blocked.
 */
#include "screens/dashboard/tabs/game_history_tab/plain_dropdown.h"

#include "core/theme/app_fonts.h"

#include <QSignalBlocker>

namespace dk::game_history {

PlainDropdown::PlainDropdown(std::function<void(const QString &)> onChosen)
{
    setFixedHeight(40);
    setFont(interFont(13, 500));
    setStyleSheet(QStringLiteral("QComboBox{background:%1;color:%2;border:1px solid %3;"
                                 "border-radius:8px;padding:0 10px;}"
                                 "QComboBox::drop-down{border:none;width:24px;}"
                                 "QComboBox QAbstractItemView{background:%1;color:%2;"
                                 "selection-background-color:%4;selection-color:%2;}")
                      .arg(tone::color(tone::white).name(), tone::color(tone::ink).name(),
                           tone::color(tone::line).name(), tone::color(tone::greenPale).name()));
    connect(this, &QComboBox::activated, this, [this, onChosen](int i) {
        // An index outside the current items never reaches the callback.
        if (i >= 0 && i < count()) onChosen(itemText(i));
    });
}

void PlainDropdown::setItems(const QStringList &items, const QString &value)
{
    // Signals stay blocked while the list is cleared and the selection moves, so listeners of the
    // combo box see none of these changes.
    QSignalBlocker block(this);
    // The same list as last time keeps its items; only the selection moves.
    if (m_items != items) {
        clear();
        addItems(items);
        m_items = items;
    }
    const int i = int(items.indexOf(value));
    // A value not among the items selects the first one.
    setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace dk::game_history
