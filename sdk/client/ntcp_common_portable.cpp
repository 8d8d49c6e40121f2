// The device client's common routines that are the same on every platform: the
// lookup and order of the interface list, answer buffers and hexadecimal digits.
#include "client/ntcp_common.h"

#include <cstdlib>
#include <cstring>

#include "runtime/cross_sys.h"

// The MAC text is built from the caller's bytes, not from the copy, one upper-case pair per byte
// with colons between them.
void LocalInterface_SetPhysicalAddress(LocalInterface_T &entry, const uint8_t *bytes, int length)
{
    // A longer physical address keeps only its first LOCAL_INTERFACE_PHYSICAL_SIZE bytes.
    const int kept = length < LOCAL_INTERFACE_PHYSICAL_SIZE ? length : LOCAL_INTERFACE_PHYSICAL_SIZE;
    memcpy(entry.physical_address, bytes, kept);
    // Six bytes give 12 digits and 5 colons, 17 characters, so with the terminator the text
    // exactly fills the 18 bytes of `mac`.
    const int shown = kept < LOCAL_INTERFACE_MAC_BYTES ? kept : LOCAL_INTERFACE_MAC_BYTES;
    memcpy(entry.mac_bytes, bytes, shown);
    char *out = entry.mac;
    for (int i = 0; i < shown; ++i) {
        if (i > 0)
            *out++ = ':';
        // byteToHex always writes two characters here and returns 2, which moves `out` past them.
        out += byteToHex(bytes[i], out);
    }
    *out = '\0';
}

void LocalInterface_Print(const LocalInterface_T &entry)
{
    ntcp_printf(NTCP_SEVERITY_INFO, "Interface: %s IP: %s MAC: %s NM: %s GW: %s DHCP: %s WiFi: %s", entry.name,
                entry.ip, entry.mac, entry.netmask, entry.gateway, entry.dhcp ? "ON" : "OFF",
                entry.wifi ? "YES" : "NO");
}

void LocalInterface_Sort(LocalInterfaceList_T &list)
{
    // Sorting is skipped for zero or one entry.
    if (list.count > 1)
        qsort(list.interfaces, list.count, sizeof list.interfaces[0], compare_interfaces);
}

// Each call takes a fresh, silent listing. The listing happens before the kind is checked, so an
// unknown kind on a PC without matching adapters gives NTCP_ERR_NOT_FOUND, not NTCP_ERR_RANGE.
extern "C" int32_t GetInterfaceBy(int32_t by, const char *key, LocalInterface_T *out)
{
    if (key == nullptr || out == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "GetInterfaceBy: NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    LocalInterfaceList_T list;
    const int32_t result = GetInterfacesList(&list, 0);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "GetInterfaceBy: GetInterfacesList failed %d", result);
        return result;
    }
    if (list.count == 0)
        return NTCP_ERR_NOT_FOUND;
    if (by != IFT_BY_NAME && by != IFT_BY_IP && by != IFT_BY_MAC) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "GetInterfaceBy: Unknown ift by %d", by);
        return NTCP_ERR_RANGE;
    }
    for (int i = 0; i < list.count; ++i) {
        const LocalInterface_T &entry = list.interfaces[i];
        // Keys are compared as the stored texts, so a MAC key must use the colon form with
        // upper-case digits, such as "00:50:C2:52:88:99".
        const char *field = by == IFT_BY_NAME ? entry.name : by == IFT_BY_IP ? entry.ip : entry.mac;
        // The list is in `mac` order, so with several equal fields the match is the one with the
        // lowest MAC text.
        if (strcmp(field, key) == 0) {
            *out = entry;
            return NTCP_OK;
        }
    }
    return NTCP_ERR_NOT_FOUND;
}

extern "C" int compare_interfaces(const void *a, const void *b)
{
    // An entry with an empty `mac` sorts before every entry that has one.
    return strcmp(static_cast<const LocalInterface_T *>(a)->mac,
                  static_cast<const LocalInterface_T *>(b)->mac);
}

extern "C" void NTCP_free(void **pointer)
{
    if (pointer == nullptr || *pointer == nullptr)
        return;
    free(*pointer);
    *pointer = nullptr;
}

extern "C" char intToAscii(int32_t value)
{
    // Only the low 8 bits count: 0x10A gives 0x0A and so 'A', while 0x1F gives 0 because it is
    // above 15.
    const unsigned digit = static_cast<unsigned>(value) & 0xFFu;
    if (digit < 10)
        return static_cast<char>('0' + digit);
    if (digit < 16)
        return static_cast<char>('A' + digit - 10);
    return 0;
}

extern "C" int32_t byteToHex(int32_t value, char *out)
{
    if (out == nullptr)
        return 0;
    // Example: 0xC2 writes 'C' then '2'; 0x1C2 is treated the same after the mask.
    const unsigned byte = static_cast<unsigned>(value) & 0xFFu;
    out[0] = intToAscii(static_cast<int32_t>(byte >> 4));
    out[1] = intToAscii(static_cast<int32_t>(byte & 0x0Fu));
    return 2;
}
