// Arbitrary datagrams from any host on a real UDP socket: the input is cut into
// datagrams (each a 2-byte little-endian length, then that many bytes, at most 1472),
// all sent before the library receives, and the library assembles messages until
// nothing more waits. Covers the datagram guard and the multi-packet assembly.
#include <algorithm>
#include <cstdlib>

#include "fuzz_input.h"
#include "transport/protocols.h"

namespace {

constexpr const char *kAddress = "127.0.0.1";
constexpr uint16_t kPcPort = 42010;

CrossSocket_T *openSocket(uint16_t port)
{
    CrossSocket_T *s = nullptr;
    if (crossSocket_OpenSocket(kAddress, port, CROSS_SOCKET_UDP, 0, &s, 512, 0) != NTCP_OK)
        abort();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Small enough to sit in the receive buffer before anyone reads.
    if (size > 32768)
        return 0;
    const FuzzInput input(data, size);
    // Both sockets live for the whole run; every input is drained before the next.
    static CrossSocket_T *pc = openSocket(kPcPort);
    static CrossSocket_T *sender = [] {
        CrossSocket_T *s = openSocket(0);
        if (crossSocket_ConnectSocket(s, kAddress, kPcPort, 0) != NTCP_OK)
            abort();
        return s;
    }();

    int32_t datagrams = 0;
    for (int32_t at = 0; at + 2 <= input.size();) {
        const int32_t length = std::min<int32_t>(input.bytes()[at] | input.bytes()[at + 1] << 8, TBP_MAX_PACKET_SIZE);
        at += 2;
        const int32_t n = std::min(length, input.size() - at);
        if (crossSocket_WriteToSocket(sender, input.bytes() + at, n) != NTCP_OK)
            abort();
        at += n;
        ++datagrams;
    }

    ProtocolContext_T context;
    context.socket = pc;
    context.ntcp_id = NTCP_IDENT_DEVICE;
    // Everything was sent before the first receive, so a short wait finds it all.
    context.receive_timeout = 1;
    // Each receive takes at least one datagram; then a receive finds nothing.
    for (int32_t i = 0; i <= datagrams; ++i) {
        NTCPHeader_T header{};
        uint8_t *payload = nullptr;
        int32_t payload_size = 0;
        std::lock_guard<std::mutex> lock(context.lock);
        const int32_t rc = Protocol_recv_ext(&context, &header, &payload, &payload_size, 1);
        if (rc == NTCP_OK && payload != nullptr && (payload_size <= 0 || payload_size != header.payload_size))
            abort();
        free(payload);
    }
    // Whatever is left must not reach the next input.
    for (;;) {
        uint8_t rest[CROSS_SOCKET_READ_SIZE];
        int32_t length = 0;
        const int32_t rc = crossSocket_ReadFromSocket(pc, 0, rest, &length, nullptr);
        if (rc == NTCP_OK && length == 0)
            break; // nothing waits
        if (rc != NTCP_OK && rc != NTCP_ERR_CLOSED)
            break; // an empty datagram reads as 16 and is taken like any other
    }
    return 0;
}
