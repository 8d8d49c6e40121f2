#include "host_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "camera_config.h"

namespace camsim {

namespace {

constexpr uint32_t kTestRange = 0xC6120000u; // 198.18.0.0
constexpr uint32_t kTestMask = 0xFFFE0000u;  // /15

// The device name without any label suffix, and the netmask of the address found on it; the mask
// gives both the prefix length and the broadcast address of the added address.
struct HostInterface {
    std::string name;
    uint32_t netmask = 0; // host order
};

// Callers check that the entry's address is AF_INET before reading it through this.
uint32_t hostOrder(const sockaddr *address)
{
    return ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr);
}

// Whether a socket can be bound to the address: it is one of this host's (loopback's
// whole 127.0.0.0/8 included).
bool bindable(uint32_t address)
{
    // A throwaway datagram socket: binding fails when no interface holds the address, and the
    // socket is closed either way, so no port stays taken.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0;
    close(fd);
    return bound;
}

// The interface that holds `home`.
std::optional<HostInterface> interfaceOf(uint32_t home, std::string &error)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        error = std::string("cannot list this host's addresses: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::optional<HostInterface> found;
    // The first IPv4 entry whose address equals `home` wins; entries without an address or a
    // netmask are skipped.
    for (const ifaddrs *i = list; i != nullptr && !found; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || i->ifa_netmask == nullptr ||
            hostOrder(i->ifa_addr) != home)
            continue;
        // A label ("cam0:1") names its device before the colon.
        const std::string name = i->ifa_name;
        found = HostInterface{name.substr(0, name.find(':')), hostOrder(i->ifa_netmask)};
    }
    freeifaddrs(list);
    if (!found)
        error = "no interface of this host holds " + formatIPv4(home);
    return found;
}

int prefixLength(uint32_t netmask)
{
    int bits = 0;
    while (bits < 32 && (netmask & (0x80000000u >> bits)) != 0)
        ++bits;
    return bits;
}

void addAttribute(nlmsghdr &message, size_t room, uint16_t type, uint32_t network_order)
{
    // The attribute goes at the aligned end of the message; when it would not fit in `room` bytes
    // it is dropped and nlmsg_len stays as it was. Each of the three attributes here takes
    // RTA_LENGTH(4) bytes.
    auto *attribute = reinterpret_cast<rtattr *>(reinterpret_cast<char *>(&message) + NLMSG_ALIGN(message.nlmsg_len));
    const size_t length = RTA_LENGTH(sizeof network_order);
    if (NLMSG_ALIGN(message.nlmsg_len) + RTA_ALIGN(length) > room)
        return;
    attribute->rta_type = type;
    attribute->rta_len = static_cast<uint16_t>(length);
    std::memcpy(RTA_DATA(attribute), &network_order, sizeof network_order);
    message.nlmsg_len = static_cast<uint32_t>(NLMSG_ALIGN(message.nlmsg_len) + RTA_ALIGN(length));
}

// Adds the address to the interface through the kernel's routing socket; an address
// that is there already (another camera took it first) counts as added.
bool addAddress(uint32_t address, const HostInterface &where, std::string &error)
{
    const unsigned index = if_nametoindex(where.name.c_str());
    if (index == 0) {
        error = "no interface " + where.name;
        return false;
    }
    struct {
        nlmsghdr header;
        ifaddrmsg body;
        char attributes[64];
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_NEWADDR;
    // NLM_F_EXCL makes the kernel answer EEXIST when the address is already on the interface,
    // which the end of this function accepts as success; NLM_F_ACK asks for the acknowledgement
    // read below.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL;
    request.header.nlmsg_seq = 1;
    request.body.ifa_family = AF_INET;
    request.body.ifa_prefixlen = static_cast<unsigned char>(prefixLength(where.netmask));
    request.body.ifa_scope = RT_SCOPE_UNIVERSE;
    request.body.ifa_index = index;
    addAttribute(request.header, sizeof request, IFA_LOCAL, htonl(address));
    addAttribute(request.header, sizeof request, IFA_ADDRESS, htonl(address));
    addAttribute(request.header, sizeof request, IFA_BROADCAST, htonl(address | ~where.netmask));

    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        error = std::string("no routing socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // Stays -EIO when the reply is not a well-formed acknowledgement of this request, so an
    // unreadable answer counts as a failure.
    int result = -EIO;
    if (sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) >= 0) {
        alignas(nlmsghdr) char answer[512];
        const ssize_t got = recv(fd, answer, sizeof answer, 0);
        const auto *reply = reinterpret_cast<const nlmsghdr *>(answer);
        // The acknowledgement of our request: a whole message that the datagram holds, of our
        // sequence, with room for the error it carries.
        if (got < 0)
            result = -errno;
        else if (NLMSG_OK(reply, static_cast<unsigned>(got)) && reply->nlmsg_seq == request.header.nlmsg_seq &&
                 reply->nlmsg_type == NLMSG_ERROR && reply->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)))
            result = static_cast<const nlmsgerr *>(NLMSG_DATA(reply))->error;
    } else {
        result = -errno;
    }
    close(fd);
    if (result == 0 || result == -EEXIST)
        return true;
    error = "cannot add it to " + where.name + ": " + std::strerror(-result);
    return false;
}

} // namespace

bool inTestRange(uint32_t address) { return (address & kTestMask) == kTestRange; }

bool takeAddress(const std::string &address, const std::string &home, std::string &error)
{
    const auto wanted = parseIPv4(address);
    const auto anchor = parseIPv4(home);
    if (!wanted || !anchor) {
        // Names whichever of the two failed to parse, checking the wanted address first.
        error = "not an address: " + (wanted ? home : address);
        return false;
    }
    // Cameras move from their own threads: one change of the host's addresses at a time.
    static std::mutex changing;
    std::lock_guard<std::mutex> lock(changing);
    // Checked under the lock, so a second camera asking for an address the first one just added
    // finds it bindable and returns here.
    if (bindable(*wanted))
        return true;
    if (!inTestRange(*wanted)) {
        error = address + " lies outside 198.18.0.0/15, the only range camsim adds to this host";
        return false;
    }
    // `home` only picks the interface; that interface's prefix length becomes the new address's.
    const std::optional<HostInterface> where = interfaceOf(*anchor, error);
    return where && addAddress(*wanted, *where, error);
}

} // namespace camsim
