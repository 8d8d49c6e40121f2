// Windows: the PC's IPv4 adapters from IP Helper.
#include "client/ntcp_common.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/cross_sys.h"
#include "runtime/win_text.h"

namespace {

// Placeholder text for an address, mask or gateway that the adapter does not report or that cannot
// be converted.
constexpr const char *kNoAddress = "0.0.0.0";
// Starting buffer size for GetAdaptersAddresses; when it is too small, the call writes the size it
// needs back into this variable.
constexpr ULONG kFirstBufferSize = 15000;
// Number of attempts allowed when the adapter list keeps outgrowing the buffer between calls.
constexpr int kQueries = 3;

// The system's text for an error code, without its line end.
std::string system_message(DWORD code)
{
    char text[512] = {};
    // FormatMessageA returns the number of characters written, 0 on failure, so an unknown code
    // gives an empty message.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   text, sizeof text, nullptr);
    std::string message(text, n);
    // System messages end with a CR LF pair, which would break the single log line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

void dotted(const in_addr &address, char (&text)[16])
{
    if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr)
        snprintf(text, sizeof text, "%s", kNoAddress);
}

void fill_entry(LocalInterface_T &entry, const IP_ADAPTER_ADDRESSES &adapter)
{
    // Zeroing first leaves `address` all zero and `mac` empty when the adapter reports no IPv4
    // unicast address or no physical address.
    memset(&entry, 0, sizeof entry);
    entry.wifi = adapter.IfType == IF_TYPE_IEEE80211 ? 1 : 0;
    // The wide friendly name is converted to the ANSI code page, then cut to fit `name`.
    snprintf(entry.name, sizeof entry.name, "%s", crossText_Narrow(adapter.FriendlyName, CP_ACP).c_str());
    LocalInterface_SetPhysicalAddress(entry, adapter.PhysicalAddress, static_cast<int>(adapter.PhysicalAddressLength));

    snprintf(entry.ip, sizeof entry.ip, "%s", kNoAddress);
    snprintf(entry.netmask, sizeof entry.netmask, "%s", kNoAddress);
    const IP_ADAPTER_UNICAST_ADDRESS *first = adapter.FirstUnicastAddress;
    // Only the first unicast address is used, and only when it is IPv4.
    if (first != nullptr && first->Address.lpSockaddr != nullptr && first->Address.lpSockaddr->sa_family == AF_INET) {
        const auto *inet = reinterpret_cast<const sockaddr_in *>(first->Address.lpSockaddr);
        // sockaddr_in has the same layout as LocalSocketAddress_T: family, port, address and eight
        // padding bytes.
        memcpy(&entry.address, inet, sizeof entry.address);
        dotted(inet->sin_addr, entry.ip);
        ULONG mask = 0;
        // The prefix length becomes a mask in network byte order; for example, 24 gives
        // 255.255.255.0.
        if (ConvertLengthToIpv4Mask(first->OnLinkPrefixLength, &mask) == NO_ERROR) {
            in_addr netmask{};
            netmask.s_addr = mask;
            dotted(netmask, entry.netmask);
        }
    }

    snprintf(entry.gateway, sizeof entry.gateway, "%s", kNoAddress);
    const IP_ADAPTER_GATEWAY_ADDRESS_LH *gateway = adapter.FirstGatewayAddress;
    if (gateway != nullptr && gateway->Address.lpSockaddr != nullptr &&
        gateway->Address.lpSockaddr->sa_family == AF_INET) {
        const auto *bytes =
            reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in *>(gateway->Address.lpSockaddr)->sin_addr);
        // sin_addr is in network byte order, so byte 0 is the first part of the dotted text.
        snprintf(entry.gateway, sizeof entry.gateway, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    entry.dhcp = (adapter.Flags & IP_ADAPTER_DHCP_ENABLED) != 0 ? 1 : 0;
}

} // namespace

// Every Windows this library runs on is of the NT platform above version 5, so the
// listing always takes the mask and the gateway from the system.
extern "C" int32_t GetInterfacesList(LocalInterfaceList_T *list, int32_t verbose)
{
    if (list == nullptr)
        return NTCP_ERR_NULL_PARAMETER;
    // Clearing the count first means every failure below leaves an empty list behind.
    list->count = 0;

    ULONG size = kFirstBufferSize;
    IP_ADAPTER_ADDRESSES *adapters = nullptr;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // Each overflow has updated `size`, so the next pass allocates the length just reported. Three
    // overflows in a row end the loop with rc still ERROR_BUFFER_OVERFLOW, which takes the failure
    // branch.
    for (int query = 0; query < kQueries && rc == ERROR_BUFFER_OVERFLOW; ++query) {
        // On the first pass `adapters` is null, and free does nothing.
        free(adapters);
        adapters = static_cast<IP_ADAPTER_ADDRESSES *>(malloc(size));
        if (adapters == nullptr) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "getIpMac: memory allocation error");
            return NTCP_ERR_ALLOC;
        }
        rc = GetAdaptersAddresses(AF_INET, GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_INCLUDE_PREFIX, nullptr, adapters,
                                  &size);
    }
    if (rc != NO_ERROR) {
        free(adapters);
        ntcp_printf(NTCP_SEVERITY_ERROR, "getIpMac: GetAdaptersAddresses failed");
        // ERROR_NO_DATA is the result when no adapter has an IPv4 address.
        if (rc == ERROR_NO_DATA)
            ntcp_printf(NTCP_SEVERITY_ERROR, "No address found");
        else
            ntcp_printf(NTCP_SEVERITY_ERROR, "Error: %s", system_message(rc).c_str());
        return NTCP_ERR_REFUSED;
    }

    // Once LOCAL_INTERFACE_MAX entries are filled, any further adapters are dropped without
    // notice.
    for (const IP_ADAPTER_ADDRESSES *a = adapters; a != nullptr && list->count < LOCAL_INTERFACE_MAX; a = a->Next) {
        if (a->IfType != IF_TYPE_ETHERNET_CSMACD && a->IfType != IF_TYPE_IEEE80211 &&
            a->IfType != IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        LocalInterface_T &entry = list->interfaces[list->count];
        fill_entry(entry, *a);
        // Verbose lines come out in the system's adapter order, before sorting.
        if (verbose == 1)
            LocalInterface_Print(entry);
        ++list->count;
    }
    // The entries are copies, so the system buffer can be freed before sorting.
    free(adapters);
    LocalInterface_Sort(*list);
    return NTCP_OK;
}
