#pragma once
// A date picker for tests: remembers each request and answers it when told (or at once with
// a prepared answer).
#include "core/platform/date_picker.h"

#include "core/utils/clock.h"

#include <QList>

namespace dk {

class FakeDatePicker : public DatePicker
{
public:
    struct Request
    {
        QDate initial; // as asked
        QDate start;   // where a calendar would open
        Answer answer;
    };

    FakeDatePicker() { DatePicker::setInstance(this); }
    ~FakeDatePicker() override { DatePicker::setInstance(nullptr); }

    void pick(QWidget *, const QDate &initial, Answer answer) override
    {
        const QDate start = startDay(initial, Clock::now().date());
        if (prepared) {
            const std::optional<QDate> a = *prepared;
            requests << Request{initial, start, {}};
            answer(a);
            return;
        }
        requests << Request{initial, start, std::move(answer)};
    }

    // Answers the last open request.
    void answerLast(std::optional<QDate> day)
    {
        if (requests.isEmpty() || !requests.last().answer) return;
        Answer a = std::move(requests.last().answer);
        requests.last().answer = nullptr;
        a(day);
    }

    // When set, every request is answered at once with it (a day, or nothing for Cancel).
    std::optional<std::optional<QDate>> prepared;
    QList<Request> requests;
};

} // namespace dk
