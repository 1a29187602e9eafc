#pragma once
// Passwords, PINs and bearer tokens of the stand-in back-end. Passwords and PINs are kept
// only as salted Argon2id hashes; tokens only as their SHA-256 digest.
#include <QByteArray>
#include <QString>

namespace dk::backend {

// Salted one-way hash (libsodium's crypto_pwhash_str text form; light parameters, since
// this server only stands in for the real back-end).
QString hashSecret(const QString &secret);
// True when the secret matches a hash made by hashSecret; false for anything else.
bool verifySecret(const QString &secret, const QString &hash);
// Spends about as long as a failed verifySecret, for answers that must not tell whether
// an account exists.
void verifyAgainstDummy(const QString &secret);

// 256 random bits as 64 hex digits.
QByteArray newToken();
// What is stored for a token: its SHA-256 digest in hex.
QByteArray tokenDigest(const QByteArray &token);

// Random text from an alphabet without look-alike characters.
QString randomPassword(int length = 12);
// Random hex text of 2 * bytes digits (file names).
QString randomHex(int bytes);

} // namespace dk::backend
