/*
 * Lists the machine's network adapters on Linux. Each AF_PACKET link from getifaddrs whose type
 * classifies as Ethernet, wireless or loopback becomes one entry. fill_entry completes the entry
 * with the link's first IPv4 address and netmask from the same getifaddrs list, its first gateway
 * from /proc/net/route, and a DHCP flag. The DHCP flag comes from one netlink address dump taken
 * before the loop, in which a finite valid lifetime marks a leased address. Entries stop at
 * LOCAL_INTERFACE_MAX and are sorted once filling is done.
 */
#include "client/ntcp_common.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <net/route.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/cross_sys.h"

namespace {

// Adapter types kept, in the interface type numbers the rest of the library uses.
constexpr int kTypeEthernet = 6;
constexpr int kTypeLoopback = 24;
constexpr int kTypeWireless = 71;

// Text written for any address that is absent or cannot be formatted.
constexpr const char *kNoAddress = "0.0.0.0";

// Valid lifetime of an address that never expires.
constexpr uint32_t kForever = 0xFFFFFFFFu;

bool read_sysfs_number(const char *name, const char *attribute, long *value)
{
    char path[128];
    snprintf(path, sizeof path, "/sys/class/net/%s/%s", name, attribute);
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return false;
    // Only the first number is parsed; a missing or unparsable attribute gives false.
    const bool ok = fscanf(f, "%ld", value) == 1;
    fclose(f);
    return ok;
}

// The kept type of an adapter, or 0 to leave it out. sysfs only shows the adapters of
// the network namespace it was mounted in, so it is trusted only when it knows the
// adapter under the same index; otherwise the link's own hardware type decides.
int adapter_type(const char *name, unsigned index, unsigned short hardware_type)
{
    long sys_index = 0;
    long sys_type = 0;
    bool wireless = false;
    // The link's own hardware type is the default, replaced by sysfs only when sysfs reports the
    // same index.
    long type = hardware_type;
    // The index is compared before the type is read, so a same-named adapter from another
    // namespace never supplies the type.
    if (read_sysfs_number(name, "ifindex", &sys_index) && sys_index == static_cast<long>(index) &&
        read_sysfs_number(name, "type", &sys_type)) {
        type = sys_type;
        char path[128];
        struct stat st;
        snprintf(path, sizeof path, "/sys/class/net/%s/wireless", name);
        // The wireless directory is checked only when sysfs is trusted; otherwise an Ethernet-type
        // link always counts as wired.
        wireless = stat(path, &st) == 0;
    }
    // Any other hardware type yields 0 and the adapter is skipped. For example, ARPHRD_ETHER with
    // a wireless directory yields kTypeWireless (71).
    switch (type) {
    case ARPHRD_ETHER: return wireless ? kTypeWireless : kTypeEthernet;
    case ARPHRD_LOOPBACK: return kTypeLoopback;
    default: return 0;
    }
}

// First gateway of the adapter in the routing table, or false.
bool first_gateway(const char *name, in_addr *gateway)
{
    FILE *f = fopen("/proc/net/route", "r");
    if (f == nullptr)
        return false;
    char line[512];
    bool found = false;
    // The first line holds the column titles and is skipped; a file with no lines yields false.
    if (fgets(line, sizeof line, f) != nullptr) { // column titles
        while (!found && fgets(line, sizeof line, f) != nullptr) {
            char iface[IF_NAMESIZE + 1];
            unsigned long destination = 0, via = 0, flags = 0;
            // The width keeps the name within iface; lines that do not give four fields are
            // skipped.
            if (sscanf(line, "%16s %lx %lx %lx", iface, &destination, &via, &flags) != 4)
                continue;
            // Only routes of this adapter that are up, go through a gateway and carry a nonzero
            // gateway address count.
            if (strcmp(iface, name) != 0 || (flags & (RTF_UP | RTF_GATEWAY)) != (RTF_UP | RTF_GATEWAY) ||
                via == 0)
                continue;
            // The column holds the address in network order printed as a host word.
            gateway->s_addr = static_cast<in_addr_t>(via);
            // The first matching route wins and ends the scan.
            found = true;
        }
    }
    fclose(f);
    return found;
}

struct AddressLifetime {
    unsigned index;
    in_addr address;
    bool limited;
};

// A DHCP client installs its lease with a finite lifetime, whatever client it is
// (NetworkManager, systemd-networkd, dhcpcd, dhclient); a static address lives forever.
// Asks the kernel for the lifetime of every IPv4 address; an empty answer means unknown.
std::vector<AddressLifetime> address_lifetimes()
{
    std::vector<AddressLifetime> result;
    // If the socket cannot be opened, the list comes back empty, and then every address reads as
    // not DHCP.
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return result;
    struct {
        nlmsghdr header;
        ifaddrmsg message;
    } request{};
    // One dump request for every AF_INET address; the kernel may answer in several messages across
    // several recv calls.
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.ifa_family = AF_INET;
    if (send(fd, &request, sizeof request, 0) < 0) {
        close(fd);
        return result;
    }
    // The buffer is aligned for the nlmsghdr casts below.
    alignas(nlmsghdr) char buffer[16384];
    bool done = false;
    while (!done) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // An error or a closed socket ends the dump with whatever has been collected.
        if (n <= 0)
            break;
        unsigned int left = static_cast<unsigned int>(n);
        for (nlmsghdr *h = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            // NLMSG_ERROR also ends the dump, leaving the entries gathered so far.
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            if (h->nlmsg_type != RTM_NEWADDR)
                continue;
            const auto *message = static_cast<const ifaddrmsg *>(NLMSG_DATA(h));
            // limited starts false, so an address without cache info counts as static.
            AddressLifetime entry{message->ifa_index, {}, false};
            bool have_address = false;
            int attributes_left = static_cast<int>(IFA_PAYLOAD(h));
            for (const rtattr *a = IFA_RTA(message); RTA_OK(a, attributes_left);
                 a = RTA_NEXT(a, attributes_left)) {
                // Each attribute's payload size is checked before it is copied.
                if (a->rta_type == IFA_LOCAL && RTA_PAYLOAD(a) >= sizeof(in_addr)) {
                    memcpy(&entry.address, RTA_DATA(a), sizeof(in_addr));
                    have_address = true;
                } else if (a->rta_type == IFA_CACHEINFO && RTA_PAYLOAD(a) >= sizeof(ifa_cacheinfo)) {
                    ifa_cacheinfo info;
                    memcpy(&info, RTA_DATA(a), sizeof info);
                    // Only the never-expiring lifetime counts as unlimited; any finite one marks a
                    // lease.
                    entry.limited = info.ifa_valid != kForever;
                }
            }
            // Messages without a local address are dropped.
            if (have_address)
                result.push_back(entry);
        }
    }
    close(fd);
    return result;
}

bool from_dhcp(const std::vector<AddressLifetime> &lifetimes, unsigned index, in_addr address)
{
    // An entry must match both the index and the address; when nothing matches, the address reads
    // as not DHCP.
    for (const AddressLifetime &entry : lifetimes)
        if (entry.index == index && entry.address.s_addr == address.s_addr)
            return entry.limited;
    return false;
}

void dotted(in_addr address, char (&text)[16])
{
    // 16 bytes hold the longest dotted address plus its terminator.
    if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr)
        snprintf(text, sizeof text, "%s", kNoAddress);
}

const ifaddrs *first_ipv4(const ifaddrs *all, const char *name)
{
    // Only the first IPv4 entry of the name is used; further addresses of the same adapter are
    // ignored.
    for (const ifaddrs *a = all; a != nullptr; a = a->ifa_next)
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET && strcmp(a->ifa_name, name) == 0)
            return a;
    return nullptr;
}

void fill_entry(LocalInterface_T &entry, const ifaddrs *all, const ifaddrs *link, int type,
                const std::vector<AddressLifetime> &lifetimes)
{
    const auto *hardware = reinterpret_cast<const sockaddr_ll *>(link->ifa_addr);
    // Zeroing first leaves every field not set below at zero.
    memset(&entry, 0, sizeof entry);
    entry.wifi = type == kTypeWireless ? 1 : 0;
    snprintf(entry.name, sizeof entry.name, "%s", link->ifa_name);
    // Loopback has no hardware address; the kernel's six zero bytes are a placeholder.
    LocalInterface_SetPhysicalAddress(entry, hardware->sll_addr, type == kTypeLoopback ? 0 : hardware->sll_halen);

    // Defaults are written first and overwritten only when the adapter has an IPv4 address.
    snprintf(entry.ip, sizeof entry.ip, "%s", kNoAddress);
    snprintf(entry.netmask, sizeof entry.netmask, "%s", kNoAddress);
    if (const ifaddrs *inet = first_ipv4(all, link->ifa_name)) {
        // The IPv4 socket address is copied, then its port and padding are cleared so only the
        // address remains.
        memcpy(&entry.address, inet->ifa_addr, sizeof entry.address);
        entry.address.port = 0;
        memset(entry.address.zero, 0, sizeof entry.address.zero);
        const in_addr first{entry.address.address};
        dotted(first, entry.ip);
        if (inet->ifa_netmask != nullptr)
            dotted(reinterpret_cast<const sockaddr_in *>(inet->ifa_netmask)->sin_addr, entry.netmask);
        // The lookup uses the link's index together with this first address.
        entry.dhcp = from_dhcp(lifetimes, hardware->sll_ifindex, first) ? 1 : 0;
    }

    in_addr gateway{};
    if (first_gateway(link->ifa_name, &gateway))
        dotted(gateway, entry.gateway);
    else
        snprintf(entry.gateway, sizeof entry.gateway, "%s", kNoAddress);
}

} // namespace

extern "C" int32_t GetInterfacesList(LocalInterfaceList_T *list, int32_t verbose)
{
    if (list == nullptr)
        return NTCP_ERR_NULL_PARAMETER;
    list->count = 0;

    ifaddrs *all = nullptr;
    // ENOMEM maps to the allocation error; any other failure maps to refused.
    if (getifaddrs(&all) != 0) {
        if (errno == ENOMEM) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "getIpMac: memory allocation error");
            return NTCP_ERR_ALLOC;
        }
        ntcp_printf(NTCP_SEVERITY_ERROR, "getIpMac: getifaddrs failed");
        ntcp_printf(NTCP_SEVERITY_ERROR, "Error: %s", strerror(errno));
        return NTCP_ERR_REFUSED;
    }
    // An empty address list is reported as a failure rather than as zero adapters.
    if (all == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "getIpMac: getifaddrs failed");
        ntcp_printf(NTCP_SEVERITY_ERROR, "No address found");
        return NTCP_ERR_REFUSED;
    }

    // One dump serves every adapter in the loop.
    const std::vector<AddressLifetime> lifetimes = address_lifetimes();
    // Each link appears once as a packet address, in the system's order.
    for (const ifaddrs *link = all; link != nullptr && list->count < LOCAL_INTERFACE_MAX;
         link = link->ifa_next) {
        // Only packet entries stand for links; the adapter's IPv4 entries are found later by name
        // through first_ipv4.
        if (link->ifa_addr == nullptr || link->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto *hardware = reinterpret_cast<const sockaddr_ll *>(link->ifa_addr);
        const int type = adapter_type(link->ifa_name, hardware->sll_ifindex, hardware->sll_hatype);
        // Type 0 means the adapter is not kept and takes no slot.
        if (type == 0)
            continue;
        LocalInterface_T &entry = list->interfaces[list->count];
        fill_entry(entry, all, link, type, lifetimes);
        // Only a verbose value of exactly 1 prints.
        if (verbose == 1)
            LocalInterface_Print(entry);
        ++list->count;
    }
    // Released only after the loop, because fill_entry copies what it needs out of the list.
    freeifaddrs(all);

    // The final order is the sort's, not the system's.
    LocalInterface_Sort(*list);
    return NTCP_OK;
}
