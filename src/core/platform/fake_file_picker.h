#pragma once
// A file picker for tests: no dialog. Each call is recorded with its filter and answered with
// the next queued answer (a cancel when none is queued), at once or, while `hold` is set, when
// the test calls release().
#include "core/platform/file_picker.h"

#include <QFuture>
#include <QPromise>
#include <QQueue>
#include <QCoroFuture>

#include <memory>

namespace dk {

class FakeFilePicker : public FilePicker
{
public:
    FakeFilePicker() { FilePicker::setInstance(this); }

    QCoro::Task<FilePick> pickFile(QWidget *, FileFilter filter) override
    {
        filters << filter;
        FilePick pick = answers.isEmpty() ? FilePick{} : answers.dequeue();
        if (!hold) co_return pick;
        auto promise = std::make_shared<QPromise<FilePick>>();
        m_pending = promise;
        m_held = pick;
        QFuture<FilePick> future = promise->future();
        co_return co_await future;
    }

    // Answers a held call.
    void release()
    {
        if (!m_pending) return;
        auto promise = std::move(m_pending);
        promise->start();
        promise->addResult(m_held);
        promise->finish();
    }
    bool isOpen() const { return m_pending != nullptr; }

    static FilePick chosen(const QString &path) { return FilePick{path, std::nullopt}; }
    static FilePick failed(const QString &why) { return FilePick{std::nullopt, why}; }

    QQueue<FilePick> answers;
    QList<FileFilter> filters;
    bool hold = false;

private:
    std::shared_ptr<QPromise<FilePick>> m_pending;
    FilePick m_held;
};

} // namespace dk
