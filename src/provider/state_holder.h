#pragma once
// The base of the record holders: a QObject whose one signal, changed(), tells the screens
// that watch it to redraw.
#include <QObject>

namespace dk {

class StateHolder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();

protected:
    void notify() { emit changed(); }
};

} // namespace dk
