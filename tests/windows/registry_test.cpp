/*
 * Exercises RegistryKey reads, writes and deletes, and AutostartRegistry, against a scratch key
 * under HKEY_CURRENT_USER named after this process's id. SetUp creates and opens the key. TearDown
 * closes it and then deletes the whole parent tree, so no test sees another's values. set_raw
 * writes bytes through the Win32 API directly, to check how read_string copes with data it did not
 * write. error_of maps a thrown Win32Error to its code and a normal return to ERROR_SUCCESS.
 */
#include "platform/windows/win32_autostart.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/win32_registry.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace korvane::win32 {
namespace {

// A scratch key under HKCU, removed with everything in it after each test.
class RegistryTest : public ::testing::Test {
protected:
    // Appending the process id gives test runs going on at the same time separate keys.
    const std::wstring path = L"Software\\KorvaneTests\\" + std::to_wstring(GetCurrentProcessId());

    void SetUp() override { key_.emplace(RegistryKey::create(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS)); }
    void TearDown() override {
        // Reset first, so the key's handle is closed before its tree is deleted.
        key_.reset();
        // Removes the parent as a whole, taking path and any subkeys the tests made with it.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KorvaneTests");
    }
    const RegistryKey& key() const { return *key_; }

    // Stores raw bytes, as another program might have.
    void set_raw(const wchar_t* name, DWORD type, const void* data, DWORD size) const {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, type, data, size), ERROR_SUCCESS);
    }

private:
    std::optional<RegistryKey> key_;
};

template <typename Action> std::uint32_t error_of(Action&& action) {
    try {
        action();
    } catch (const Win32Error& e) {
        return e.code();
    }
    return ERROR_SUCCESS;
}

TEST_F(RegistryTest, StringsRoundTrip) {
    // The empty string is included, so a zero-length value must survive the round trip.
    for (const std::wstring text :
         {L"", L"9063d6fe-b791-4793-b9ad-02a40a33c486", L"\"C:\\Program Files\\K\\k.exe\"", L"中文 ⏰ 😀"}) {
        key().write_string(L"value", text);
        EXPECT_EQ(key().read_string(L"value"), text);
    }
}

TEST_F(RegistryTest, StringsStoredByOthersAreReadUpToTheirEnd) {
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    const wchar_t embedded_nul[] = L"abc\0def";
    const char odd_size[] = {'a', 0, 'b', 0, 'c'}; // "ab" and half a character
    set_raw(L"unterminated", REG_SZ, unterminated, sizeof unterminated);
    set_raw(L"embedded_nul", REG_SZ, embedded_nul, sizeof embedded_nul);
    set_raw(L"odd_size", REG_SZ, odd_size, sizeof odd_size);
    // Reads stop at the first NUL or at the end of the data and drop a trailing half character:
    // five bytes hold two whole UTF-16 units.
    EXPECT_EQ(key().read_string(L"unterminated"), L"abc");
    EXPECT_EQ(key().read_string(L"embedded_nul"), L"abc");
    EXPECT_EQ(key().read_string(L"odd_size"), L"ab");
}

TEST_F(RegistryTest, ReadingFailsForMissingKeysAndValuesAndOtherTypes) {
    EXPECT_EQ(error_of([&] { key().read_string(L"missing"); }), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(error_of([&] { RegistryKey::open(HKEY_CURRENT_USER, path + L"\\missing", KEY_READ); }),
              ERROR_FILE_NOT_FOUND);
    const DWORD number = 7;
    set_raw(L"number", REG_DWORD, &number, sizeof number);
    // A value of another type is refused rather than converted.
    EXPECT_THROW(key().read_string(L"number"), std::runtime_error);
}

TEST_F(RegistryTest, DeletingAnswersWhetherTheValueWasThere) {
    key().write_string(L"value", L"x");
    EXPECT_TRUE(key().delete_value(L"value"));
    EXPECT_EQ(error_of([&] { key().read_string(L"value"); }), ERROR_FILE_NOT_FOUND);
    // A second delete reports false instead of throwing.
    EXPECT_FALSE(key().delete_value(L"value"));
}

TEST_F(RegistryTest, AutostartWritesTheQuotedPathAndTouchesNothingElse) {
    const AutostartRegistry autostart(HKEY_CURRENT_USER, path);
    key().write_string(L"Other", L"\"C:\\other.exe\"");

    // enable quotes the path whether or not it contains blanks, and returns the text it stored.
    EXPECT_EQ(autostart.enable(L"C:\\Program Files\\Korvane\\korvane.exe"),
              L"\"C:\\Program Files\\Korvane\\korvane.exe\"");
    EXPECT_EQ(key().read_string(L"Korvane"), L"\"C:\\Program Files\\Korvane\\korvane.exe\"");
    // Enabling again overwrites the same value with the new path.
    autostart.enable(L"D:\\moved\\korvane.exe");
    EXPECT_EQ(key().read_string(L"Korvane"), L"\"D:\\moved\\korvane.exe\"");

    EXPECT_EQ(autostart.disable(), AutostartRegistry::Removal::removed);
    EXPECT_EQ(error_of([&] { key().read_string(L"Korvane"); }), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(autostart.disable(), AutostartRegistry::Removal::was_absent);

    // Other entries under the key are left as they were.
    EXPECT_EQ(key().read_string(L"Other"), L"\"C:\\other.exe\"");
}

TEST_F(RegistryTest, AutostartWithoutARunKey) {
    const AutostartRegistry autostart(HKEY_CURRENT_USER, path + L"\\missing");
    // enable does not create a missing key and fails with the open error, while disable treats the
    // missing key as nothing to remove.
    EXPECT_EQ(error_of([&] { autostart.enable(L"C:\\korvane.exe"); }), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(autostart.disable(), AutostartRegistry::Removal::was_absent);
}

TEST(Autostart, TheRealRunKeyIsThere) {
    // What the program itself uses: the current user's Run key must open for setting values.
    EXPECT_NO_THROW(RegistryKey::open(HKEY_CURRENT_USER, run_key_path, KEY_SET_VALUE));
}

} // namespace
} // namespace korvane::win32
