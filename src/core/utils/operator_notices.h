#pragma once
// What the operator is to be told in a red bar, waiting until a screen that shows it is up:
// every wing adds its texts here, and the shell takes them (the records kept after another
// counter deleted them on any screen, the rest on the tables' screen). A text is kept with
// the holder that added it and goes with that holder.
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace dk {

class OperatorNotices : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        KeptRecord, // a record kept after another counter deleted it
        TableRun,   // what a table's run found (a restore, another counter's STOP, …)
        PaidTwice,  // a bill found paid on another counter too
        Unsent,     // what a Sync could not send and why (only the latest is kept)
    };

    static OperatorNotices &instance();

    void add(Kind kind, const QString &text, const QObject *from = nullptr) { add(kind, QStringList{text}, from); }
    // Several at once: told once.
    void add(Kind kind, const QStringList &texts, const QObject *from = nullptr);
    // The texts of that kind (added by `from`, when given), oldest first; taken once.
    QStringList take(Kind kind, const QObject *from = nullptr);

signals:
    // A text is waiting to be taken.
    void added();

private:
    struct Notice
    {
        Kind kind;
        QString text;
        const QObject *from;
    };
    QList<Notice> m_notices;
    QSet<const QObject *> m_watched; // the holders whose going takes their texts away
};

} // namespace dk
