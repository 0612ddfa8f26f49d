#include "fuzz_environment.h"

#include "config/crypto.h"
#include "logger.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

namespace korvane::fuzz {

FuzzEnvironment& FuzzEnvironment::get() {
    static FuzzEnvironment environment;
    return environment;
}

FuzzEnvironment::FuzzEnvironment() : root_(QDir::tempPath() + QStringLiteral("/korvane-fuzz-XXXXXX")) {
    if (!root_.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        std::abort();
    }
    Logger::setup((root_.path() + QStringLiteral("/logs")).toStdString(), LogLevel::Critical);
}

QString FuzzEnvironment::folder(const QString& name) const {
    const QString path = root_.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

} // namespace korvane::fuzz

// Every load, save and credential check derives its key with 100,000 or 200,000 PBKDF2 rounds
// (~20-50 ms), which would hold a fuzzer to a few dozen inputs a second. The inputs of those
// derivations are fixed for the whole run, so the link sends the program's calls of
// crypto::pbkdf2_hmac_sha1 here instead (ld --wrap, see CMakeLists.txt): each distinct request is
// derived once through the real function and repeats are answered from memory. The store's code
// runs unchanged; only the rounds are not repeated.
namespace korvane::crypto {

#define KORVANE_DERIVE_SYMBOL "_ZN7korvane6crypto16pbkdf2_hmac_sha1ERK10QByteArrayS3_ii"
QByteArray real_pbkdf2_hmac_sha1(const QByteArray& password, const QByteArray& salt, int iterations,
                                 int length) asm("__real_" KORVANE_DERIVE_SYMBOL);
QByteArray remembered_pbkdf2_hmac_sha1(const QByteArray& password, const QByteArray& salt, int iterations,
                                       int length) asm("__wrap_" KORVANE_DERIVE_SYMBOL);

QByteArray remembered_pbkdf2_hmac_sha1(const QByteArray& password, const QByteArray& salt, int iterations,
                                       int length) {
    using Request = std::tuple<QByteArray, QByteArray, int, int>;
    static std::map<Request, QByteArray> derived;
    Request request{password, salt, iterations, length};
    auto it = derived.find(request);
    if (it == derived.end())
        it = derived.emplace(std::move(request), real_pbkdf2_hmac_sha1(password, salt, iterations, length))
                 .first;
    return it->second;
}

} // namespace korvane::crypto
