// winsock2.h and ws2ipdef.h must come before windows.h for the adapter and interface tables.
#include <winsock2.h>
#include <ws2ipdef.h>

#include "platform/windows/win32_system_info.h"

#include "platform/windows/win32_api.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/win32_registry.h"
#include "platform/windows/win32_text.h"

#include <iphlpapi.h>
#include <netioapi.h>
#include <vector>

#ifdef _MSC_VER
#pragma comment(lib, "iphlpapi.lib") // not among MSVC's default libraries
#endif

namespace korvane::win32 {
namespace {

bool is_physical(const IP_ADAPTER_ADDRESSES& adapter) {
    if (adapter.IfType != IF_TYPE_ETHERNET_CSMACD && adapter.IfType != IF_TYPE_IEEE80211)
        return false;
    if (adapter.PhysicalAddressLength != 6)
        return false;
    // Virtual switches, VPN and tunnel adapters also call themselves Ethernet; only the
    // interface table says whether real hardware stands behind one.
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = adapter.Luid;
    return GetIfEntry2(&row) == NO_ERROR && row.InterfaceAndOperStatusFlags.HardwareInterface;
}

} // namespace

std::string login_name() {
    std::wstring name(257, L'\0'); // UNLEN + 1
    for (;;) {
        DWORD size = static_cast<DWORD>(name.size());
        if (GetUserNameW(name.data(), &size)) {
            name.resize(size > 0 ? size - 1 : 0); // size counts the NUL
            return to_utf8(name);
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER || size <= name.size())
            throw Win32Error("cannot get the login name", error);
        name.resize(size);
    }
}

std::string machine_guid() {
    // The 64-bit view: a 32-bit build would otherwise be redirected to WOW6432Node, where
    // MachineGuid is not kept.
    const RegistryKey key = RegistryKey::open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography",
                                              KEY_READ | KEY_WOW64_64KEY);
    return to_utf8(key.read_string(L"MachineGuid"));
}

std::uint64_t hardware_address() noexcept {
    try {
        const ULONG flags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                            GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
        ULONG size = 16 * 1024;
        std::vector<unsigned char> buffer;
        ULONG status = ERROR_BUFFER_OVERFLOW;
        // The table can grow between the size query and the read; a few rounds settle it.
        for (int round = 0; round < 4 && status == ERROR_BUFFER_OVERFLOW; ++round) {
            buffer.resize(size);
            status = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                          reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        }
        if (status != NO_ERROR)
            return 0;
        const IP_ADAPTER_ADDRESSES* chosen = nullptr;
        for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
             adapter = adapter->Next) {
            if (is_physical(*adapter) && (!chosen || adapter->IfIndex < chosen->IfIndex))
                chosen = adapter;
        }
        if (!chosen)
            return 0;
        std::uint64_t value = 0;
        for (ULONG i = 0; i < 6; ++i)
            value = (value << 8) | chosen->PhysicalAddress[i];
        return value;
    } catch (...) {
        return 0;
    }
}

} // namespace korvane::win32
