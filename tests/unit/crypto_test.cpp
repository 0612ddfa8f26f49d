/*
 * Tests the crypto helpers in isolation. PBKDF2-HMAC-SHA1 is checked against fixed expected keys,
 * and against OpenSSL's own implementation over password, salt and output sizes around block and
 * digest boundaries. Pbkdf2Prefetch is shown to hand its precomputed key to one later call with
 * identical inputs while it lives, and to ignore a second prefetch made meanwhile. AES-256-CBC
 * round trips and strict padding checks follow, then check_utf8 on fixed accepted and rejected
 * byte sequences. Every rejected input shown throws std::runtime_error.
 */
#include "config/crypto.h"

#include <gtest/gtest.h>
#include <iterator>
#include <openssl/evp.h>
#include <vector>

namespace korvane::crypto {
namespace {

// Expected keys are lower-case hex compared with toHex; the last case passes explicit lengths so
// that the embedded NUL bytes are kept.
TEST(Crypto, Pbkdf2HmacSha1MatchesRfc6070) {
    struct Case {
        QByteArray password, salt;
        int iterations, length;
        const char* hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pbkdf2_hmac_sha1(c.password, c.salt, c.iterations, c.length).toHex(), c.hex);
}

TEST(Crypto, Pbkdf2HmacSha1AgreesWithOpenSslAcrossBlockAndKeySizeEdges) {
    // 300 bytes, so the longest password (200) and the longest salt slice (offset 7 plus 120,
    // ending at 127) both fit.
    QByteArray bytes(300, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 167 + 13) % 256); // NUL bytes and high bytes included
    // Passwords up to, at and beyond one SHA-1 block (hashed first); salts whose index crosses the
    // padding boundary; outputs short of, at and beyond one and two digests.
    for (int password_size : {0, 1, 63, 64, 65, 200})
        for (int salt_size : {0, 1, 51, 52, 55, 56, 60, 120})
            for (int length : {1, 20, 21, 32, 41}) {
                const QByteArray password = bytes.first(password_size), salt = bytes.mid(7, salt_size);
                // Iterations run from 1 to 5 depending on the sizes; for example, 64 + 56 + 21 =
                // 141, and 141 % 5 + 1 = 2.
                const int iterations = 1 + (password_size + salt_size + length) % 5;
                QByteArray expected(length, Qt::Uninitialized);
                // PKCS5_PBKDF2_HMAC returns 1 on success, and its output serves as the reference.
                ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                                            reinterpret_cast<const unsigned char*>(salt.constData()),
                                            static_cast<int>(salt.size()), iterations, EVP_sha1(), length,
                                            reinterpret_cast<unsigned char*>(expected.data())),
                          1);
                EXPECT_EQ(pbkdf2_hmac_sha1(password, salt, iterations, length).toHex(), expected.toHex())
                    << password_size << " " << salt_size << " " << length << " " << iterations;
            }
    // Zero iterations and a zero-length key are both rejected with an exception.
    EXPECT_THROW(pbkdf2_hmac_sha1("password", "salt", 0, 20), std::runtime_error);
    EXPECT_THROW(pbkdf2_hmac_sha1("password", "salt", 1, 0), std::runtime_error);
}

TEST(Crypto, APrefetchedDerivationIsHandedOnceAndOnlyForTheSameInputs) {
    const QByteArray password = "password", salt = "salt";
    const QByteArray rfc_4096 = "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633";
    struct Other {
        QByteArray password, salt;
        int iterations, length;
    };
    const Other others[] = {{password, salt, 2, 20},
                            {password, salt, 4096, 16},
                            {password, "salT", 4096, 20},
                            {"Password", salt, 4096, 20}};
    // The reference keys are derived before any prefetch exists, so none of them can come from
    // one.
    std::vector<QByteArray> expected;
    for (const Other& o : others)
        expected.push_back(pbkdf2_hmac_sha1(o.password, o.salt, o.iterations, o.length).toHex());
    {
        // Prefetches the 4096-iteration, 20-byte key for password and salt; each entry in others
        // differs from it in exactly one input.
        Pbkdf2Prefetch prefetch(password, salt, 4096, 20);
        // Any input that differs derives its own key and leaves the prefetch alone.
        for (std::size_t i = 0; i < std::size(others); ++i) {
            const Other& o = others[i];
            EXPECT_EQ(pbkdf2_hmac_sha1(o.password, o.salt, o.iterations, o.length).toHex(), expected[i]) << i;
        }
        EXPECT_FALSE(prefetch.taken());
        {
            // A second prefetch while one lives does nothing.
            Pbkdf2Prefetch second(password, salt, 2, 20);
            EXPECT_EQ(pbkdf2_hmac_sha1(password, salt, 2, 20).toHex(), expected[0]);
            EXPECT_FALSE(second.taken());
        }
        // The exact inputs take the prefetched key, which equals the expected 4096-iteration
        // value.
        EXPECT_EQ(pbkdf2_hmac_sha1(password, salt, 4096, 20).toHex(), rfc_4096);
        EXPECT_TRUE(prefetch.taken());
        // Handed out once: the next call derives again, to the same key.
        EXPECT_EQ(pbkdf2_hmac_sha1(password, salt, 4096, 20).toHex(), rfc_4096);
    }
    {
        // Gone with its object, taken or not; a new one can start.
        Pbkdf2Prefetch unused(QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16);
    }
    // A new prefetch is possible now that the earlier one has been destroyed unused, and the next
    // matching call takes it.
    Pbkdf2Prefetch again(QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16);
    EXPECT_EQ(pbkdf2_hmac_sha1(QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16).toHex(),
              "56fa6aa75548099dcc37d7f03425e0c3");
    EXPECT_TRUE(again.taken());
}

TEST(Crypto, AesRoundTripPadsAWholeBlockAndChecksPaddingStrictly) {
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'i');
    for (int size : {0, 1, 15, 16, 17, 32}) {
        const QByteArray plain(size, 'p');
        const QByteArray cipher = aes256_cbc_encrypt(key, iv, plain);
        // The output grows to the next whole block: 0 and 15 give 16, 16 and 17 give 32, and 32
        // gives 48.
        EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16) << size;
        EXPECT_EQ(aes256_cbc_decrypt(key, iv, cipher), plain) << size;
    }
    // Padding bytes that disagree, a zero pad byte and one above 16 are all refused.
    for (const QByteArray& padded : {QByteArray(15, 'x') + "\x02", QByteArray(15, 'x') + QByteArray(1, '\0'),
                                     QByteArray(15, 'x') + "\x11"}) {
        // Encrypting 16 bytes adds a full padding block; keeping only the first block leaves
        // ciphertext whose last decrypted byte is the crafted one, read as padding.
        QByteArray raw = aes256_cbc_encrypt(key, iv, padded).first(16); // first block only: our own padding
        EXPECT_THROW(aes256_cbc_decrypt(key, iv, raw), std::runtime_error);
    }
    // Empty ciphertext, a length that is not a multiple of 16 and a 15-byte IV are each refused.
    EXPECT_THROW(aes256_cbc_decrypt(key, iv, QByteArray()), std::runtime_error);
    EXPECT_THROW(aes256_cbc_decrypt(key, iv, QByteArray(17, 'c')), std::runtime_error);
    EXPECT_THROW(aes256_cbc_decrypt(key, QByteArray(15, 'i'), QByteArray(16, 'c')), std::runtime_error);
}

TEST(Crypto, StrictUtf8) {
    const QByteArray good[] = {
        "", "plain", "\xe4\xbd\xa0\xe5\xa5\xbd", "\xf0\x9f\x94\x92", "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf"};
    // A failure prints the input in hex, so the offending bytes are visible.
    for (const auto& g : good)
        EXPECT_NO_THROW(check_utf8(g)) << g.toHex().constData();
    const QByteArray bad[] = {
        "\xff",     "\xc0\xaf", "\xe0\x80\xaf",        "\xed\xa0\x80", "\xf4\x90\x80\x80",
        "\xe4\xbd", "abc\x80",  "\xf8\x88\x80\x80\x80"};
    for (const auto& b : bad)
        EXPECT_THROW(check_utf8(b), std::runtime_error) << b.toHex().constData();
}

} // namespace
} // namespace korvane::crypto
