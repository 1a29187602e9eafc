#pragma once
// The white notice cards of the Game History tab's delete flow ("Game Still Running",
// "Delete Session?"): an amber icon in a ring, the title, the text, and the buttons side by
// side; and the flat buttons they carry.
#include <QList>
#include <QString>

class QPushButton;
class QWidget;

namespace dk::game_history {

QWidget *noticeCard(const QString &objectName, const QString &iconName, const QString &title, const QString &body,
                    QList<QWidget *> buttons);
QPushButton *flatButton(const QString &label, const QString &style);

} // namespace dk::game_history
