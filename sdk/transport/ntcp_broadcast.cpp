// The one-shot broadcast of the NTCP client: one command to every camera on the
// local network, and the answers collected for a while.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "transport/cross_socket_os.h" // the system's socket headers, for a sender's address
#include "transport/ntcp_client.h"
#include "transport/ntcp_client_internal.h"

using namespace ntcp_client_internal;

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "a.b.c.d:port" from the address as it came off the wire (network byte order).
NTCPSender_T sender_of(const sockaddr_in &from)
{
    const auto *a = reinterpret_cast<const uint8_t *>(&from.sin_addr);
    const auto *p = reinterpret_cast<const uint8_t *>(&from.sin_port);
    NTCPSender_T sender{};
    snprintf(sender.text, sizeof sender.text, "%u.%u.%u.%u:%u", a[0], a[1], a[2], a[3], (p[0] << 8u) | p[1]);
    return sender;
}

// A key of one stored answer: its sender and payload hashed together. Equal keys are
// compared byte for byte before an answer counts as a repeat.
size_t answer_key(const NTCPSender_T &sender, const uint8_t *data, int32_t size)
{
    const size_t a = std::hash<std::string_view>{}(std::string_view(sender.text));
    const size_t b = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char *>(data), static_cast<size_t>(size)));
    return a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
}

constexpr const char *kName = "NTCP_client_send_command_broadcast";
constexpr int32_t kReceiveBufferKiB = 4096;

// One broadcast: its socket and context, its request and the last answer read.
struct Broadcast {
    CrossSocket_T *socket = nullptr;
    ProtocolContext_T *context = nullptr;
    NTCPHeader_T request{};
    bool by_mac = false; /* only the camera with the request's MAC counts */
    NTCPHeader_T answer{};

    ~Broadcast()
    {
        if (socket != nullptr)
            crossSocket_CloseSocket(&socket);
        delete context;
    }

    // The socket from `local_address` to 255.255.255.255 at `port`, and its context.
    int32_t open(const char *local_address, uint16_t port, int32_t timeout_ms, int32_t ntcp_id)
    {
        // Room for the answers of a large site that arrive between two polls.
        int32_t rc = crossSocket_OpenSocket(local_address, 0, CROSS_SOCKET_UDP_BROADCAST, 0, &socket,
                                            kReceiveBufferKiB, 0);
        if (rc != NTCP_OK) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: crossSocket_OpenSocket failed", kName);
            return rc;
        }
        // Records the port only: every datagram goes to 255.255.255.255.
        rc = crossSocket_ConnectSocket(socket, "0.0.0.0", port, 0);
        if (rc != NTCP_OK) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: ConnectSocketTCP failed", kName);
            return rc;
        }
        context = new (std::nothrow) ProtocolContext_T;
        if (context == nullptr) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: calloc failed", kName);
            return NTCP_ERR_ALLOC;
        }
        context->socket = socket;
        context->sender = -1;
        context->receiver = -1;
        context->receive_timeout = timeout_ms;
        context->ntcp_id = ntcp_id;
        return NTCP_OK;
    }
};

// Where the answers go, and where each stored answer came from, also when the caller
// does not ask (`senders` null).
struct Answers {
    uint8_t **answers;
    int32_t *sizes;
    NTCPSender_T *senders;
    int32_t *count;
    int32_t max_answers;
    // Index of each stored answer by its key: a repeat is found without a pass over all
    // stored answers, so that many cameras answering several probes stay cheap.
    std::unordered_multimap<size_t, int32_t> stored;
    std::vector<NTCPSender_T> stored_from;
};

// Whether the same sender's answer with these bytes is already among the stored ones.
bool stored_before(const Answers &into, size_t key, const NTCPSender_T &sender, const uint8_t *data, int32_t size)
{
    const auto [first, last] = into.stored.equal_range(key);
    for (auto it = first; it != last; ++it) {
        const int32_t i = it->second;
        if (into.sizes[i] == size && strcmp(into.stored_from[static_cast<size_t>(i)].text, sender.text) == 0 &&
            memcmp(into.answers[i], data, static_cast<size_t>(size)) == 0)
            return true;
    }
    return false;
}

bool remember(Answers &into, size_t key, const NTCPSender_T &sender)
{
    try {
        into.stored_from.push_back(sender);
        into.stored.emplace(key, *into.count);
        return true;
    } catch (const std::bad_alloc &) {
        if (into.stored_from.size() > static_cast<size_t>(*into.count))
            into.stored_from.pop_back();
        return false;
    }
}

// Stores an answer with a payload unless the same sender gave it before or there is
// no room; true when it was dropped. The payload goes to `into` or is released.
bool store(Answers &into, const NTCPSender_T &sender, uint8_t *data, int32_t size)
{
    bool dropped = false;
    if (into.max_answers > 0 && data != nullptr) {
        const size_t key = answer_key(sender, data, size);
        if (stored_before(into, key, sender, data, size)) {
            dropped = true; // the same answer again: a camera that repeats itself is one camera
        } else if (*into.count < into.max_answers && remember(into, key, sender)) {
            into.answers[*into.count] = data;
            into.sizes[*into.count] = size;
            if (into.senders != nullptr)
                into.senders[*into.count] = sender;
            ++*into.count;
            data = nullptr;
        } else {
            ntcp_printf(NTCP_SEVERITY_WARNING, "%s: no room for more than %d answers, answer dropped", kName,
                        into.max_answers);
            dropped = true;
        }
    }
    free(data);
    return dropped;
}

// Reads one waiting answer and stores it. The read's result (15 when nothing waits,
// *none_waiting then, or for an answer of another camera than the one asked for);
// *found when it is the answer of the camera asked for by MAC, in b.answer.
int32_t take_answer(Broadcast &b, Answers &into, bool *none_waiting, bool *found)
{
    NTCPHeader_T answer{};
    uint8_t *data = nullptr;
    int32_t size = 0;
    sockaddr_in from{};
    int32_t rc;
    {
        std::lock_guard<std::mutex> guard(b.context->lock);
        rc = Protocol_recv_from(b.context, &answer, &data, &size, 0, &from);
    }
    if (rc == NTCP_ERR_TIMEOUT) {
        *none_waiting = true;
        return rc;
    }
    if (rc != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_recv_ext failed", kName);
        return rc;
    }
    if (b.by_mac && ((answer.flags & NTCP_FLAG_MAC_ADDRESS) == 0 ||
                     memcmp(answer.mac_address, b.request.mac_address, NTCP_MAC_ADDRESS_SIZE) != 0)) {
        free(data);
        return NTCP_ERR_TIMEOUT;
    }
    if (answer.command != b.request.command) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Wrong command received (received 0x%X instead of 0x%X)", kName,
                    static_cast<unsigned>(answer.command), static_cast<unsigned>(b.request.command));
        free(data);
        return rc;
    }
    const bool dropped = store(into, sender_of(from), data, size);
    if (b.by_mac && !dropped) {
        b.answer = answer;
        *found = true;
    }
    return rc;
}

} // namespace

extern "C" int32_t NTCP_client_parse_mac(const char *text, uint8_t mac[NTCP_MAC_ADDRESS_SIZE])
{
    if (text == nullptr || mac == nullptr)
        return NTCP_ERR_NULL_PARAMETER;
    uint8_t parsed[NTCP_MAC_ADDRESS_SIZE] = {};
    const char *p = text;
    for (int group = 0; group < NTCP_MAC_ADDRESS_SIZE; ++group) {
        if (group > 0) {
            if (*p != ':')
                return NTCP_ERR_RANGE;
            ++p;
        }
        // A group without any digit is as wrong as a missing separator.
        if (hex_digit(*p) < 0)
            return NTCP_ERR_RANGE;
        uint32_t value = 0;
        for (int d; (d = hex_digit(*p)) >= 0; ++p)
            value = ((value << 4) | static_cast<uint32_t>(d)) & 0xFFu;
        parsed[NTCP_MAC_ADDRESS_SIZE - 1 - group] = static_cast<uint8_t>(value);
    }
    memcpy(mac, parsed, sizeof parsed);
    return NTCP_OK;
}

extern "C" int32_t NTCP_client_send_command_broadcast(const char *local_address, uint16_t port,
                                                      const char *target_mac, int32_t timeout_ms, int32_t ntcp_id,
                                                      int32_t command, const void *payload, int32_t payload_size,
                                                      uint8_t **answers, int32_t *sizes, int32_t *count,
                                                      int32_t max_answers, int32_t *device_error)
{
    return NTCP_client_send_command_broadcast_from(local_address, port, target_mac, timeout_ms, ntcp_id, command,
                                                   payload, payload_size, answers, sizes, nullptr, count, max_answers,
                                                   device_error);
}

extern "C" int32_t NTCP_client_send_command_broadcast_from(const char *local_address, uint16_t port,
                                                           const char *target_mac, int32_t timeout_ms,
                                                           int32_t ntcp_id, int32_t command, const void *payload,
                                                           int32_t payload_size, uint8_t **answers, int32_t *sizes,
                                                           NTCPSender_T *senders, int32_t *count, int32_t max_answers,
                                                           int32_t *device_error)
{
    return NTCP_client_send_command_broadcast_resent(local_address, port, target_mac, timeout_ms, ntcp_id, command,
                                                     payload, payload_size, answers, sizes, senders, count,
                                                     max_answers, device_error, nullptr, 0);
}

extern "C" int32_t NTCP_client_send_command_broadcast_resent(const char *local_address, uint16_t port,
                                                             const char *target_mac, int32_t timeout_ms,
                                                             int32_t ntcp_id, int32_t command, const void *payload,
                                                             int32_t payload_size, uint8_t **answers, int32_t *sizes,
                                                             NTCPSender_T *senders, int32_t *count,
                                                             int32_t max_answers, int32_t *device_error,
                                                             const int32_t *resend_at_ms, int32_t resend_count)
{
    if (local_address == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameters", kName);
        return NTCP_ERR_NULL_PARAMETER;
    }
    if (max_answers > 0) {
        if (answers == nullptr || sizes == nullptr || count == nullptr) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL rx parameters", kName);
            return NTCP_ERR_NULL_PARAMETER;
        }
        *count = 0;
    }
    if (device_error != nullptr)
        *device_error = kNoError;

    Broadcast b;
    int32_t rc = b.open(local_address, port, timeout_ms, ntcp_id);
    if (rc != NTCP_OK)
        return rc;
    b.request = request_header(b.context, command, NTCP_RECEIVER_ALL, NTCP_FLAG_RECEIVER);
    b.by_mac = target_mac != nullptr && ntcp_id > 0;
    if (b.by_mac) {
        if (NTCP_client_parse_mac(target_mac, b.request.mac_address) != NTCP_OK) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: wrong MAC format, found <%s> expected <00:50:C2:52:88:99>", kName,
                        target_mac);
            return NTCP_ERR_RANGE;
        }
        b.request.flags |= NTCP_FLAG_MAC_ADDRESS;
    }
    const auto send = [&] {
        int32_t sent_rc;
        {
            std::lock_guard<std::mutex> guard(b.context->lock);
            sent_rc = Protocol_send_ext(b.context, &b.request, payload, payload_size, nullptr);
        }
        if (sent_rc != NTCP_OK)
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Protocol_send_ext failed", kName);
        return sent_rc;
    };
    rc = send();
    if (rc != NTCP_OK)
        return rc;
    const int32_t sent = rc;
    int32_t resent = 0; // how many of the resend times have passed

    Answers into{answers, sizes, senders, count, max_answers, {}, {}};
    CrossTimer_T start = 0;
    crossTimer_reset(&start);
    int32_t last = NTCP_ERR_TIMEOUT;
    while (crossTimer_get_ms(start) <= timeout_ms) {
        crossSleep(NTCP_CLIENT_BROADCAST_POLL_MS);
        // The request again at each resend time inside the window: a camera that missed
        // one copy answers another, and its repeated answers are stored once.
        while (resend_at_ms != nullptr && resent < resend_count && resend_at_ms[resent] < timeout_ms &&
               crossTimer_get_ms(start) >= resend_at_ms[resent]) {
            ++resent;
            const int32_t again = send();
            if (again != NTCP_OK)
                return again;
        }
        // Every answer waiting is taken before the next pause: one per pause would
        // leave answers of a crowded network, or those behind a burst, unread.
        do {
            bool none_waiting = false;
            bool found = false;
            last = take_answer(b, into, &none_waiting, &found);
            if (none_waiting)
                break;
            if (found) {
                if (refused_by_device(b.answer)) {
                    if (device_error != nullptr)
                        *device_error = b.answer.error;
                    return NTCP_ERR_DEVICE;
                }
                return NTCP_OK;
            }
        } while (crossTimer_get_ms(start) <= timeout_ms);
    }
    return b.by_mac || last != NTCP_ERR_TIMEOUT ? last : sent;
}
