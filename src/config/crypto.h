#pragma once

#include <QByteArray>
#include <string>

// Thin wrappers over OpenSSL's libcrypto. Every failure throws std::runtime_error with a short
// description fit for a log line.
namespace korvane::crypto {

QByteArray pbkdf2_hmac_sha1(const QByteArray& password, const QByteArray& salt, int iterations, int length);
QByteArray random_bytes(int count);
// AES-256-CBC with PKCS#7 padding.
QByteArray aes256_cbc_encrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plain);
// AES-256-CBC; the padding is checked strictly (non-empty, 1..16, all pad bytes equal).
QByteArray aes256_cbc_decrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& cipher);
std::string sha256_hex(const QByteArray& data);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Throws std::runtime_error naming the first bad byte's offset.
void check_utf8(const QByteArray& data);

} // namespace korvane::crypto
