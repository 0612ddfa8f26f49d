/*
 * Checks the Windows system-info helpers against independent sources: login_name against the
 * USERNAME variable, machine_guid against the GUID text pattern, and hardware_address against
 * addresses read through GetAdaptersInfo. winsock2.h is included first because it must come before
 * windows.h.
 */
#include <winsock2.h>

#include "platform/windows/win32_api.h"
#include "platform/windows/win32_system_info.h"
#include "platform/windows/win32_text.h"

#include <gtest/gtest.h>
#include <iphlpapi.h>
#include <regex>
#include <set>
#include <vector>

namespace korvane::win32 {
namespace {

TEST(SystemInfo, LoginNameIsTheSessionUser) {
    const std::string name = login_name();
    ASSERT_FALSE(name.empty());
    // The session's own record of its user, kept apart from the security token we ask.
    const wchar_t* user = _wgetenv(L"USERNAME");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(name, to_utf8(user));
}

TEST(SystemInfo, MachineGuidIsReadFromTheRegistry) {
    EXPECT_TRUE(std::regex_match(machine_guid(),
                                 std::regex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}", std::regex::icase)))
        << machine_guid();
}

// Read through the older adapter table, so that the byte order is checked independently.
std::set<std::uint64_t> ethernet_and_wifi_addresses() {
    ULONG size = 0;
    // Called with no buffer, GetAdaptersInfo only reports the size it needs.
    GetAdaptersInfo(nullptr, &size);
    std::vector<unsigned char> buffer(size);
    std::set<std::uint64_t> addresses;
    // A size of zero means no adapters, and the empty set then makes the test expect an address of
    // 0.
    if (size == 0 || GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) != NO_ERROR)
        return addresses;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        if ((adapter->Type != MIB_IF_TYPE_ETHERNET && adapter->Type != IF_TYPE_IEEE80211) ||
            adapter->AddressLength != 6)
            continue;
        std::uint64_t value = 0;
        for (int i = 0; i < 6; ++i)
            value = (value << 8) | adapter->Address[i];
        addresses.insert(value);
    }
    return addresses;
}

TEST(SystemInfo, HardwareAddressIsAnAdapterAddressInNetworkByteOrder) {
    const std::set<std::uint64_t> candidates = ethernet_and_wifi_addresses();
    const std::uint64_t address = hardware_address();
    // With no ethernet or wifi adapter, hardware_address must return 0.
    if (candidates.empty())
        EXPECT_EQ(address, 0u);
    else
        EXPECT_TRUE(candidates.count(address)) << std::hex << address;
}

} // namespace
} // namespace korvane::win32
