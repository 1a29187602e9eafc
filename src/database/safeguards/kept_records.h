#pragma once
// What the operator is told of records kept after another counter deleted them (see
// deleted_elsewhere.h): the texts wait here until a screen takes them. (A header of its own:
// moc cannot read the coroutine headers.)
#include <QObject>
#include <QStringList>

namespace dk {

class KeptRecords : public QObject
{
    Q_OBJECT
public:
    static KeptRecords &instance();

    void add(const QString &text);
    QStringList take();

signals:
    // A text is waiting to be taken.
    void noticed();

private:
    QStringList m_texts;
};

} // namespace dk
