// Arbitrary bytes as a run of received TBP packets: each 1472-byte slice of the input
// (the last one shorter) is one datagram, decoded in turn while the packets say more
// are to come. Each datagram lies in a heap block of exactly its size, so a decoder
// that reads past what arrived is caught.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "runtime/byte_order.h"
#include "transport/protocols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8 * TBP_MAX_PACKET_SIZE)
        return 0;
    const FuzzInput input(data, size);
    NTCPHeader_T header{};
    uint8_t *payload = nullptr;
    int32_t capacity = 0;
    int32_t filled = 0;
    int32_t count = 0;
    int32_t index = 0;
    int32_t first_count = 0;
    size_t offset = 0;
    do {
        const size_t n = std::min<size_t>(TBP_MAX_PACKET_SIZE, size - offset);
        // The receive path hands over a datagram only when it holds a whole TBP header
        // and no more bytes are claimed than arrived: past that, it refuses.
        if (n < TBP_HEADER_SIZE || le32_load(input.bytes() + offset + 8) > n)
            break;
        const FuzzInput packet(input.bytes() + offset, n);
        offset += n;
        const int32_t rc = DecodeTBPPackets(packet.bytes(), index, &count, &header, &payload, &capacity, &filled);
        if (rc != NTCP_OK)
            break;
        if (filled < 0 || filled > capacity || (filled > 0 && payload == nullptr))
            abort();
        // No payload is ever given more room than the packets its first packet
        // announced can carry (a later packet may announce another count).
        if (index == 0)
            first_count = count;
        if (static_cast<int64_t>(capacity) > int64_t{first_count} * TBP_MAX_PACKET_DATA)
            abort();
        ++index;
    } while (index < count && offset < size);
    free(payload);
    return 0;
}
