#pragma once
// Failures below HTTP, as the REST client and the club-settings requests tell them apart.
#include <QCoroTask>
#include <QNetworkReply>

#include <chrono>

namespace dk {

// The connection was refused, unreachable or broken; a time-out; the rest (TLS, protocol,
// redirects, proxy authentication, cancellation...).
enum class TransportFailure { Connection, Timeout, Other };

TransportFailure classifyTransport(QNetworkReply::NetworkError error);

// Network- and proxy-layer codes; content, protocol and server codes come with an HTTP reply.
bool isTransportError(QNetworkReply::NetworkError error);

// Whether a request that failed this way may have reached the back-end and been handled:
// false only when no connection to it was made at all.
bool mayHaveReachedServer(QNetworkReply::NetworkError error);

// Awaits the reply with one deadline for the whole exchange, however slowly it trickles in;
// a reply still running at the deadline is aborted. True when the deadline cut it off.
QCoro::Task<bool> finishWithin(QNetworkReply *reply, std::chrono::milliseconds limit);

} // namespace dk
