// Credential verification, `_verify_password(candidate, stored)`. The input is a mode byte, then
// the candidate, a line end, and the rest. Mode "S" seals the rest with this machine's credential
// key and mode "L" stores its SHA-256 digest (lower case, the legacy form; "U" upper case), so the
// answer is known and checked: the candidate matches exactly the text it was made from. Any other
// mode stores the rest as it is (any text a settings file may hold).
#include "config/config_manager.h"
#include "config/crypto.h"
#include "fuzz_environment.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using korvane::ConfigManager;
using korvane::fuzz::FuzzEnvironment;

QByteArray bytes_of(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool is_utf8(const std::string& text) {
    try {
        korvane::crypto::check_utf8(bytes_of(text));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const ConfigManager store(FuzzEnvironment::get().folder(QStringLiteral("credentials")),
                                     FuzzEnvironment::get().system_info());
    static const QByteArray key = store._get_password_encryption_key();
    static const QByteArray iv("korvane-fuzz-iv!", 16); // its Base64 is not hexadecimal

    const char mode = static_cast<char>(data[0]);
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto line_end = body.find('\n');
    const std::string candidate = body.substr(0, line_end);
    const std::string rest = line_end == std::string::npos ? std::string() : body.substr(line_end + 1);

    std::string stored = rest;
    bool expected = false;
    switch (mode) {
    case 'S':
        stored = (iv + korvane::crypto::aes256_cbc_encrypt(key, iv, bytes_of(rest))).toBase64().toStdString();
        expected = candidate == rest && is_utf8(rest);
        break;
    case 'L':
        stored = korvane::crypto::sha256_hex(bytes_of(rest));
        expected = candidate == rest;
        break;
    case 'U':
        stored =
            QByteArray::fromStdString(korvane::crypto::sha256_hex(bytes_of(rest))).toUpper().toStdString();
        break;
    default:
        store._verify_password(candidate, stored);
        return 0;
    }
    if (store._verify_password(candidate, stored) != expected) {
        std::fprintf(stderr, "credential_verify: mode %c answered %s\n", mode, expected ? "false" : "true");
        std::abort();
    }
    return 0;
}
