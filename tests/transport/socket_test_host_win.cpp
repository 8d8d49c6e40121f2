// Windows: the host's addresses are given, not made; Wine is told by ntdll's own
// version export.
#include "socket_test_host.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <vector>

namespace socket_test_host {

namespace {

bool under_wine()
{
    // Wine's ntdll exports wine_get_version, and Windows' own ntdll does not, so finding that
    // export tells Wine from Windows.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

std::string add_lab_adapter(const char *cidr)
{
    const std::string text(cidr);
    // Only the address before the slash is compared; the prefix length plays no part.
    const std::string address = text.substr(0, text.find('/'));
    in_addr wanted{};
    if (inet_pton(AF_INET, address.c_str(), &wanted) != 1)
        return "not an address: " + address;
    ULONG size = 64 * 1024;
    std::vector<char> buffer(size);
    auto *adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data());
    // If the call fails, no adapter is searched and the message below is returned.
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, adapters, &size) == NO_ERROR) {
        for (const IP_ADAPTER_ADDRESSES *a = adapters; a != nullptr; a = a->Next)
            for (const IP_ADAPTER_UNICAST_ADDRESS *u = a->FirstUnicastAddress; u != nullptr; u = u->Next)
                if (reinterpret_cast<const sockaddr_in *>(u->Address.lpSockaddr)->sin_addr.s_addr == wanted.s_addr)
                    return {};
    }
    return address + " is no address of this host; the test command's Windows stage adds it (" + cidr + ")";
}

int open_handles()
{
    DWORD count = 0;
    // The count covers every kernel handle of the process, not just sockets. If the call fails,
    // count stays 0.
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<int>(count);
}

std::string wine_lacks(const char *behaviour)
{
    if (!under_wine())
        return {};
    return std::string("Wine 8 differs from Windows here: ") + behaviour;
}

} // namespace socket_test_host
