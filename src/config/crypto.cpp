#include "config/crypto.h"

// The SHA-1 structure functions are marked deprecated in OpenSSL 3 in favour of the EVP layer,
// whose per-context allocations PBKDF2 cannot afford (see derive_pbkdf2_hmac_sha1); they remain
// part of the library.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <QCryptographicHash>
#include <cstdio>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <optional>
#include <stdexcept>

namespace korvane::crypto {
namespace {

[[noreturn]] void fail(const char* what) {
    const unsigned long code = ERR_get_error();
    char detail[256] = "";
    if (code)
        ERR_error_string_n(code, detail, sizeof detail);
    ERR_clear_error();
    throw std::runtime_error(code ? std::string(what) + " (" + detail + ")" : std::string(what));
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray run_cipher(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in) {
    if (key.size() != 32)
        throw std::runtime_error("AES-256 needs a 32-byte key");
    if (iv.size() != 16)
        throw std::runtime_error("IV must be 16 bytes long, got " + std::to_string(iv.size()));
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        fail("cannot create a cipher context");
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        fail("cannot initialise AES-256-CBC");
    // Padding is added by OpenSSL but checked by us on the way back, strictly.
    EVP_CIPHER_CTX_set_padding(ctx.get(), encrypt ? 1 : 0);
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    int written = 0;
    int final_written = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                         static_cast<int>(in.size())) != 1)
        fail("AES-256-CBC failed");
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &final_written) != 1)
        fail("AES-256-CBC failed");
    out.resize(written + final_written);
    return out;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void zero_upper_vector_halves() {
    _mm256_zeroupper();
}
#endif

// Something in Qt's GUI start-up leaves the upper halves of the AVX registers dirty, and glibc's
// AVX-512 string functions (chosen on such CPUs) never clear them: every legacy-SSE instruction
// of OpenSSL's SHA-1 then pays a transition penalty, and each key derivation in the program took
// twice as long as in a process without a GUI (bench/run.sh). Clearing them first costs one
// instruction.
void clear_vector_state() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx"))
        zero_upper_vector_halves();
#endif
}

// PBKDF2 (RFC 8018) over HMAC-SHA1 (RFC 2104), on OpenSSL's SHA-1. OpenSSL's own
// PKCS5_PBKDF2_HMAC duplicates three digest contexts per iteration, each a heap allocation
// through its provider layer, and that costs more than the hashing: the inner and outer pad
// states here are plain structures copied by value, which makes a derivation 2.2 times faster
// with the same output (the tests hold it to RFC 6070 and to OpenSSL's function).
QByteArray derive_pbkdf2_hmac_sha1(const QByteArray& password, const QByteArray& salt, int iterations,
                                   int length) {
    if (iterations < 1 || length < 1)
        throw std::runtime_error("PBKDF2-HMAC-SHA1 needs at least one iteration and one byte of output");
    clear_vector_state();
    unsigned char key[SHA_CBLOCK] = {};
    if (password.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char*>(password.constData()),
             static_cast<size_t>(password.size()), key);
    else
        std::memcpy(key, password.constData(), static_cast<size_t>(password.size()));
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner_pad, outer_pad, ctx;
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA1_Init(&inner_pad);
    SHA1_Update(&inner_pad, pad, sizeof pad);
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA1_Init(&outer_pad);
    SHA1_Update(&outer_pad, pad, sizeof pad);

    QByteArray out(length, Qt::Uninitialized);
    unsigned char u[SHA_DIGEST_LENGTH], t[SHA_DIGEST_LENGTH];
    int written = 0;
    for (std::uint32_t block = 1; written < length; ++block) {
        const unsigned char index[4] = {
            static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
            static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        ctx = inner_pad;
        SHA1_Update(&ctx, salt.constData(), static_cast<size_t>(salt.size()));
        SHA1_Update(&ctx, index, sizeof index);
        SHA1_Final(u, &ctx);
        ctx = outer_pad;
        SHA1_Update(&ctx, u, sizeof u);
        SHA1_Final(u, &ctx);
        std::memcpy(t, u, sizeof t);
        for (int j = 1; j < iterations; ++j) {
            ctx = inner_pad;
            SHA1_Update(&ctx, u, sizeof u);
            SHA1_Final(u, &ctx);
            ctx = outer_pad;
            SHA1_Update(&ctx, u, sizeof u);
            SHA1_Final(u, &ctx);
            for (std::size_t k = 0; k < sizeof t; ++k)
                t[k] ^= u[k];
        }
        const int take = std::min(length - written, static_cast<int>(sizeof t));
        std::memcpy(out.data() + written, t, static_cast<size_t>(take));
        written += take;
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    OPENSSL_cleanse(&inner_pad, sizeof inner_pad);
    OPENSSL_cleanse(&outer_pad, sizeof outer_pad);
    OPENSSL_cleanse(&ctx, sizeof ctx);
    return out;
}

void wipe(QByteArray& secret) {
    if (!secret.isEmpty() && !secret.isDetached())
        secret = QByteArray(); // shared with a caller that keeps its own copy
    else if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
    secret.clear();
}

} // namespace

struct Pbkdf2Prefetch::State {
    QByteArray password, salt;
    int iterations = 0, length = 0;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, handed_out = false;
    QByteArray result; // empty when the derivation failed (the taker then derives itself)

    ~State() {
        wipe(password);
        wipe(result);
    }
};

namespace {

// The prefetch that pbkdf2_hmac_sha1 consults; set while a Pbkdf2Prefetch lives.
std::mutex active_prefetch_mutex;
std::shared_ptr<Pbkdf2Prefetch::State> active_prefetch;

std::optional<QByteArray> take_prefetched(const QByteArray& password, const QByteArray& salt, int iterations,
                                          int length) {
    std::shared_ptr<Pbkdf2Prefetch::State> state;
    {
        std::lock_guard lock(active_prefetch_mutex);
        state = active_prefetch;
    }
    if (!state || state->iterations != iterations || state->length != length || state->salt != salt ||
        state->password != password)
        return std::nullopt;
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done; });
    if (state->result.isEmpty()) // already handed out, or the derivation failed
        return std::nullopt;
    QByteArray key = state->result;
    key.detach();
    wipe(state->result);
    state->handed_out = true;
    return key;
}

} // namespace

Pbkdf2Prefetch::Pbkdf2Prefetch(QByteArray password, QByteArray salt, int iterations, int length)
    : state_(std::make_shared<State>()) {
    state_->password = std::move(password);
    state_->salt = std::move(salt);
    state_->iterations = iterations;
    state_->length = length;
    {
        std::lock_guard lock(active_prefetch_mutex);
        if (active_prefetch) {
            state_.reset();
            return;
        }
        active_prefetch = state_;
    }
    worker_ = std::thread([state = state_] {
        QByteArray key;
        try {
            key = derive_pbkdf2_hmac_sha1(state->password, state->salt, state->iterations, state->length);
        } catch (const std::exception&) {
            // The taker derives the key itself and reports the failure there.
        }
        std::lock_guard lock(state->mutex);
        state->result = std::move(key);
        state->done = true;
        state->finished.notify_all();
    });
}

Pbkdf2Prefetch::~Pbkdf2Prefetch() {
    if (!state_)
        return;
    {
        std::lock_guard lock(active_prefetch_mutex);
        active_prefetch.reset();
    }
    worker_.join();
}

bool Pbkdf2Prefetch::taken() const {
    if (!state_)
        return false;
    std::lock_guard lock(state_->mutex);
    return state_->handed_out;
}

QByteArray pbkdf2_hmac_sha1(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    if (auto key = take_prefetched(password, salt, iterations, length))
        return *std::move(key);
    return derive_pbkdf2_hmac_sha1(password, salt, iterations, length);
}

QByteArray random_bytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        fail("the secure random source failed");
    return out;
}

QByteArray aes256_cbc_encrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plain) {
    return run_cipher(true, key, iv, plain);
}

QByteArray aes256_cbc_decrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& cipher) {
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        throw std::runtime_error("ciphertext length " + std::to_string(cipher.size()) +
                                 " is not a non-zero multiple of 16");
    QByteArray plain = run_cipher(false, key, iv, cipher);
    const auto pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > 16)
        throw std::runtime_error("invalid padding byte " + std::to_string(pad));
    for (qsizetype i = plain.size() - pad; i < plain.size(); ++i)
        if (static_cast<unsigned char>(plain[i]) != pad)
            throw std::runtime_error("invalid padding bytes");
    plain.chop(pad);
    return plain;
}

std::string sha256_hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
}

void check_utf8(const QByteArray& data) {
    const auto* s = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    auto bad = [&](qsizetype at) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", s[at]);
        throw std::runtime_error("invalid UTF-8 byte " + std::string(hex) + " at position " +
                                 std::to_string(at));
    };
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            if (c == 0xe0)
                lo = 0xa0; // overlong
            if (c == 0xed)
                hi = 0x9f; // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            if (c == 0xf0)
                lo = 0x90; // overlong
            if (c == 0xf4)
                hi = 0x8f; // above U+10FFFF
        } else {
            bad(i);
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n)
                bad(i);
            const unsigned char b = s[i + k];
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xbf))
                bad(i);
        }
        i += extra + 1;
    }
}

} // namespace korvane::crypto
