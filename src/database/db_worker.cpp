#include "database/db_worker.h"

#include <QCoreApplication>
#include <QThreadStorage>

namespace dk {

namespace detail {
QObject *callerContext()
{
    static thread_local QObject *ctx = nullptr;
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        return QCoreApplication::instance();
    if (!ctx) {
        ctx = new QObject;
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
    QMetaObject::invokeMethod(m_context, [ctx = m_context] { delete ctx; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void DbWorker::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

} // namespace dk
