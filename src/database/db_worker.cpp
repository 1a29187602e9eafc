/*
 * Jobs run on their own thread through a QObject moved there, so queued calls execute in FIFO
 * order in that thread's event loop. A shared Gate, under its mutex, decides both whether post
 * still accepts work and whether a finished job resumes its awaiter. Close sets the gate, blocks
 * until a final job has run `last` and deleted the context on the worker, then joins the thread.
 */
#include "database/db_worker.h"

#include <QCoreApplication>
#include <QThreadStorage>

namespace dk {

namespace detail {
QObject *callerContext()
{
    static thread_local QObject *ctx = nullptr;
    // On the application's thread, the application object carries the resumption.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        return QCoreApplication::instance();
    if (!ctx) {
        ctx = new QObject;
        // A per-thread object is made once and deleted when that thread finishes; the QPointer
        // then reads null and Gate::answer drops the resumption.
        QObject::connect(QThread::currentThread(), &QThread::finished, ctx, &QObject::deleteLater);
    }
    return ctx;
}
} // namespace detail

DbWorker::DbWorker()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("database"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

DbWorker::~DbWorker()
{
    close();
    delete m_thread;
}

bool DbWorker::post(std::function<void()> job)
{
    // Queueing under the mutex means no job can slip in after close has set closing.
    QMutexLocker lock(&m_gate->mutex);
    if (m_gate->closing)
        return false;
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
    return true;
}

bool DbWorker::isClosing() const
{
    QMutexLocker lock(&m_gate->mutex);
    return m_gate->closing;
}

void DbWorker::close(std::function<void()> last)
{
    if (m_closed)
        return;
    m_closed = true;
    {
        QMutexLocker lock(&m_gate->mutex);
        m_gate->closing = true;
    }
    // Queued behind every job sent before: it runs once they have.
    auto finish = [ctx = m_context, last = std::move(last)] {
        if (last)
            last();
        delete ctx;
    };
    // Blocking makes the caller wait until every earlier job and `last` have run.
    QMetaObject::invokeMethod(m_context, finish, Qt::BlockingQueuedConnection);
    m_context = nullptr;
    m_thread->quit();
    m_thread->wait();
}

void DbWorker::Gate::answer(const QPointer<QObject> &back, std::coroutine_handle<> h)
{
    QMutexLocker lock(&mutex);
    // The check and the queueing share one lock, so close cannot intervene between them.
    if (closing || !back)
        return;
    QMetaObject::invokeMethod(back, [h] { h.resume(); }, Qt::QueuedConnection);
}

} // namespace dk
