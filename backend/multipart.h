#pragma once
// Reads a multipart/form-data body (the club update with its logo).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace dk::backend {

struct FormPart {
    QString name;
    QString fileName;         // empty unless the part carries a filename parameter
    bool isFile = false;
    QByteArray contentType;
    QByteArray data;
};

// The boundary of a Content-Type header value, or empty when it is not multipart/form-data.
QByteArray multipartBoundary(const QByteArray &contentType);
// The parts in body order, or nothing when the body is not well formed.
std::optional<QList<FormPart>> parseMultipart(const QByteArray &body, const QByteArray &boundary);

} // namespace dk::backend
