/*
 * Reads multipart/form-data. multipartBoundary uses headerParams to pull the boundary from a
 * Content-Type value, and parseMultipart then walks the body delimiter by delimiter, parsing each
 * part's headers with the same headerParams. Any break in the expected structure gives nullopt for
 * the whole body, not a partial list.
 */
#include "multipart.h"

namespace dk::backend {

namespace {

// Splits `header` at ';' outside quotes into its value and name=value parameters
// (quoted values unescaped, names lower-cased).
QList<std::pair<QByteArray, QByteArray>> headerParams(const QByteArray &header, QByteArray *value)
{
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    // A ';' inside double quotes does not split, so filename="a;b.png" stays one parameter.
    for (int i = 0; i < header.size(); ++i) {
        const char c = header[i];
        // A backslash inside quotes is kept together with the next character, so an escaped quote
        // does not end the quoted text. Unescaping happens later, per value.
        if (quoted && c == '\\' && i + 1 < header.size()) { current += c; current += header[++i]; continue; }
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) { pieces << current; current.clear(); continue; }
        current += c;
    }
    pieces << current;
    *value = pieces.takeFirst().trimmed().toLower();
    QList<std::pair<QByteArray, QByteArray>> params;
    for (const QByteArray &p : pieces) {
        const int eq = p.indexOf('=');
        if (eq < 0) continue;
        QByteArray v = p.mid(eq + 1).trimmed();
        // Only a value wrapped in quotes is unescaped: "a\"b" becomes a"b. Unquoted values are
        // kept as written.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
            QByteArray unescaped;
            for (int i = 1; i < v.size() - 1; ++i) {
                if (v[i] == '\\' && i + 1 < v.size() - 1) ++i;
                unescaped += v[i];
            }
            v = unescaped;
        }
        params.append({p.left(eq).trimmed().toLower(), v});
    }
    return params;
}

} // namespace

QByteArray multipartBoundary(const QByteArray &contentType)
{
    QByteArray value;
    const auto params = headerParams(contentType, &value);
    // The media type must be exactly multipart/form-data after trimming and lower-casing; any
    // other type gives an empty boundary.
    if (value != "multipart/form-data") return {};
    for (const auto &[k, v] : params)
        if (k == "boundary") return v;
    return {};
}

std::optional<QList<FormPart>> parseMultipart(const QByteArray &body, const QByteArray &boundary)
{
    if (boundary.isEmpty()) return std::nullopt;
    // Later delimiters must start a new line, so each part's data ends just before the CRLF that
    // precedes the next delimiter.
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    // Anything before the first delimiter is skipped as preamble.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0) return std::nullopt;
    pos += delimiter.size();
    QList<FormPart> parts;
    for (;;) {
        // After each delimiter, "--" ends the body and yields the parts read so far, while CRLF
        // starts another part. Anything else is malformed.
        if (body.mid(pos, 2) == "--") return parts;          // closing delimiter
        if (body.mid(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0) return std::nullopt;
        const qsizetype end = body.indexOf(nextDelimiter, headersEnd + 4);
        if (end < 0) return std::nullopt;

        FormPart part;
        bool named = false;
        // Header lines are split on '\n' and trimmed, which also drops their '\r'. Lines without a
        // name before a colon are ignored.
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            const int colon = l.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-type") {
                part.contentType = value;
            } else if (name == "content-disposition") {
                QByteArray disposition;
                for (const auto &[k, v] : headerParams(value, &disposition)) {
                    if (k == "name") { part.name = QString::fromUtf8(v); named = true; }
                    if (k == "filename") { part.fileName = QString::fromUtf8(v); part.isFile = true; }
                }
                // Every part needs a form-data disposition, and every part needs a name parameter,
                // as the check below enforces.
                if (disposition != "form-data") return std::nullopt;
            }
        }
        if (!named) return std::nullopt;
        // The data lies between the blank line after the headers and the next delimiter's CRLF,
        // and is kept as raw bytes.
        part.data = body.mid(headersEnd + 4, end - headersEnd - 4);
        parts << part;
        pos = end + nextDelimiter.size();
    }
}

} // namespace dk::backend
