#pragma once
#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>
#include <stdexcept>

namespace dk {

// Every failure of a call through ApiClient: the server's "message" or "error" text, or one
// of the client's own messages. Its text form is the message itself.
class ApiException : public std::runtime_error
{
public:
    // Whether the back-end may have handled the request although the call failed.
    enum class Outcome {
        NotHandled, // refused with an answer (a 4xx, or "status": false), or never sent (no
                    // connection could be made)
        Unknown,    // sent, but no readable answer came back (time-out, connection closed
                    // after sending, a reply that cannot be read), or answered with a 5xx,
                    // which a proxy may give after the back-end handled it: maybe stored
    };

    explicit ApiException(const QString &message, int status = 0, Outcome outcome = Outcome::NotHandled)
        : std::runtime_error(message.toStdString()), message(message), status(status), outcome(outcome) {}

    // A successful answer whose "status" was false: the refusal as the back-end wrote it.
    static ApiException refusal(const QString &message, int status, QVariantMap reply)
    {
        ApiException e(message, status);
        e.refusedReply = std::move(reply);
        return e;
    }

    QString toString() const { return message; }
    bool outcomeUnknown() const { return outcome == Outcome::Unknown; }

    QString message;
    // The HTTP status of an answer outside 2xx (or of a 2xx answer that refused the
    // request); 0 when the failure came without one.
    int status = 0;
    Outcome outcome = Outcome::NotHandled;
    // Set for a refusal by "status": false (callers with texts of their own read it).
    std::optional<QVariantMap> refusedReply;
};

// Whether a failed write is known not to have been handled by the back-end (refused with an
// answer, or never sent): only then does it hold nothing of it. Any other failure may have
// left it handled.
inline bool isRefusal(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return !e.outcomeUnknown();
    } catch (...) {
    }
    return false;
}

} // namespace dk
