#pragma once
// The Game History tab's own drop-down of texts (not the shared AppDropdown, whose field and
// menu it does not have): a white box 40 high with a thin light border and rounded corners,
// holding the plain list of its items. It shows the first item when the value is not among
// them; choosing an item hands it to the callback.
#include <QComboBox>
#include <QStringList>
#include <functional>

namespace dk::game_history {

class PlainDropdown : public QComboBox
{
public:
    explicit PlainDropdown(std::function<void(const QString &)> onChosen);
    // Shows the items with `value` chosen (the first item when it is not among them).
    void setItems(const QStringList &items, const QString &value);

private:
    QStringList m_items;
};

} // namespace dk::game_history
