/*
 * Wraps ModalHost::show in a coroutine. A shared promise is answered by whichever comes first: the
 * dialog's callback, the route's destruction, or a failed show. The coroutine then resumes with
 * that value.
 */
#include "shared/widgets/modal_await.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <memory>

namespace dk {

namespace {
void answer(QPromise<QVariant> &promise, const QVariant &result)
{
    // After a normal close, the callback answers first and the destroyed signal (from deleteLater)
    // answers again later, so any answer after the first is dropped here.
    if (promise.future().isFinished())
        return;
    promise.addResult(result);
    promise.finish();
}
} // namespace

QCoro::Task<QVariant> showModal(QWidget *context, QWidget *content, ModalOptions options)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    auto onResult = [promise](const QVariant &result) { answer(*promise, result); };
    ModalRoute *route = ModalHost::show(context, content, onResult, std::move(options));
    if (!route) {
        delete content;
        answer(*promise, QVariant());
    } else {
        // A route torn down with its window never calls back.
        QObject::connect(route, &QObject::destroyed, [promise] { answer(*promise, QVariant()); });
    }
    const QVariant result = co_await future;
    co_return result;
}

} // namespace dk
