#pragma once

#include <QByteArray>
#include <memory>
#include <string>
#include <thread>

// Thin wrappers over OpenSSL's libcrypto. Every failure throws std::runtime_error with a short
// description fit for a log line.
namespace korvane::crypto {

QByteArray pbkdf2_hmac_sha1(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// One derivation started ahead of need on a worker thread, so that it runs on another core while
// the caller does other work. While this object lives, the first pbkdf2_hmac_sha1 call with
// exactly the same inputs takes its result (waiting for the worker if it is not done) instead of
// deriving again; any other call derives as usual. A result is handed out once. One prefetch
// at a time: a second one while the first lives does nothing. The destructor waits for the
// worker.
class Pbkdf2Prefetch {
public:
    Pbkdf2Prefetch(QByteArray password, QByteArray salt, int iterations, int length);
    ~Pbkdf2Prefetch();
    Pbkdf2Prefetch(const Pbkdf2Prefetch&) = delete;
    Pbkdf2Prefetch& operator=(const Pbkdf2Prefetch&) = delete;

    // Whether a pbkdf2_hmac_sha1 call has taken the result.
    bool taken() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread worker_;
};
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
