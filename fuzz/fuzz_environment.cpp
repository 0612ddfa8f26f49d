#include "fuzz_environment.h"

#include "logger.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <openssl/evp.h>
#include <string>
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
// (~40-90 ms), which would hold a fuzzer to a few inputs a second. The inputs of those
// derivations are fixed for the whole run, so this definition, which the program's own calls bind
// to ahead of libcrypto's, derives each distinct request once through the real function and
// answers repeats from memory. The store's code runs unchanged; only the rounds are not repeated.
extern "C" int PKCS5_PBKDF2_HMAC(const char* pass, int passlen, const unsigned char* salt, int saltlen,
                                 int iter, const EVP_MD* digest, int keylen, unsigned char* out) {
    using Derive =
        int (*)(const char*, int, const unsigned char*, int, int, const EVP_MD*, int, unsigned char*);
    static const auto real = reinterpret_cast<Derive>(dlsym(RTLD_NEXT, "PKCS5_PBKDF2_HMAC"));
    if (!real) {
        std::fprintf(stderr, "libcrypto's PKCS5_PBKDF2_HMAC not found\n");
        std::abort();
    }
    using Request = std::tuple<std::string, std::string, int, const EVP_MD*, int>;
    static std::map<Request, std::string> derived;
    Request request{std::string(pass, passlen), std::string(reinterpret_cast<const char*>(salt), saltlen),
                    iter, digest, keylen};
    auto it = derived.find(request);
    if (it == derived.end()) {
        std::string key(static_cast<std::size_t>(keylen), '\0');
        if (real(pass, passlen, salt, saltlen, iter, digest, keylen,
                 reinterpret_cast<unsigned char*>(key.data())) != 1)
            return 0;
        it = derived.emplace(std::move(request), std::move(key)).first;
    }
    std::memcpy(out, it->second.data(), it->second.size());
    return 1;
}
