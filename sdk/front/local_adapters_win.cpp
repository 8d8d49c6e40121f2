// Windows: IP Helper lists the adapters; an adapter is up when its operational
// state is. The map is keyed by the adapters' own names; their friendly names are
// kept aside for adapterKey.
#include "front/local_adapters.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstdlib>
#include <memory>

#include "runtime/win_text.h"

namespace Wendaro::Nolmak {

namespace {

struct FreeAdapters {
    void operator()(IP_ADAPTER_ADDRESSES *a) const { std::free(a); }
};
using Adapters = std::unique_ptr<IP_ADAPTER_ADDRESSES, FreeAdapters>;

// The system's adapter list, with the data `flags` does not skip; null when it fails.
Adapters queryAdapters(ULONG family, ULONG flags)
{
    ULONG size = 15000;
    for (int query = 0; query < 3; ++query) {
        Adapters adapters(static_cast<IP_ADAPTER_ADDRESSES *>(std::malloc(size)));
        if (!adapters)
            return nullptr;
        const ULONG rc = GetAdaptersAddresses(family, flags, nullptr, adapters.get(), &size);
        if (rc == NO_ERROR)
            return adapters;
        if (rc == ERROR_NO_DATA)
            return Adapters(static_cast<IP_ADAPTER_ADDRESSES *>(std::calloc(1, sizeof(IP_ADAPTER_ADDRESSES))));
        if (rc != ERROR_BUFFER_OVERFLOW)
            return nullptr;
    }
    return nullptr;
}

} // namespace

bool listLocalAdapters(std::map<std::string, uint32_t> &map)
{
    map.clear();
    const Adapters adapters = queryAdapters(
        AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME);
    if (!adapters)
        return false;
    // An empty list (no adapter at all) comes back as one zeroed record without name.
    for (const IP_ADAPTER_ADDRESSES *a = adapters.get(); a != nullptr && a->AdapterName != nullptr; a = a->Next) {
        if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK || a->OperStatus != IfOperStatusUp)
            continue;
        for (const IP_ADAPTER_UNICAST_ADDRESS *u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const sockaddr *address = u->Address.lpSockaddr;
            if (address != nullptr && address->sa_family == AF_INET)
                map[a->AdapterName] = reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr;
        }
    }
    return true;
}

std::string adapterKey(const std::string &name)
{
    const Adapters adapters = queryAdapters(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                                                           GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_UNICAST);
    if (!adapters)
        return name;
    const std::wstring wanted = crossText_Wide(name.c_str());
    for (const IP_ADAPTER_ADDRESSES *a = adapters.get(); a != nullptr && a->AdapterName != nullptr; a = a->Next) {
        if (name == a->AdapterName)
            return name;
        if (!wanted.empty() && a->FriendlyName != nullptr && wanted == a->FriendlyName)
            return a->AdapterName;
    }
    return name;
}

} // namespace Wendaro::Nolmak
