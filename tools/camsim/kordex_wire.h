// KORDEX datagrams as camsim's cameras see them: requests joined from the datagrams
// of each sender, answers cut into datagrams.
#ifndef CAMSIM_KORDEX_WIRE_H
#define CAMSIM_KORDEX_WIRE_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace camsim {
namespace kordex {

constexpr size_t kPacketHeaderSize = 32;
constexpr size_t kMaxPiece = 1440;

// A whole request message and the target of its datagrams.
struct Joined {
    std::vector<uint8_t> message;
    std::array<uint8_t, 8> target{};
};

class RequestAssembler final {
public:
    // Takes one datagram from `sender`; gives the request once its last datagram
    // arrived. Datagrams that are too short or whose PacketSize does not fit are dropped,
    // and so is a request of more than 1 MiB.
    std::optional<Joined> feed(uint64_t sender, const uint8_t *datagram, size_t length);

private:
    std::map<uint64_t, std::vector<uint8_t>> partials_;
};

// The datagrams that carry `message` to a PC: pieces of at most `piece` bytes (1440
// at most), each behind the 32-byte datagram header with `target` in its last 8 bytes.
std::vector<std::vector<uint8_t>> cutIntoDatagrams(const std::vector<uint8_t> &message, size_t piece,
                                                   const uint8_t target[8]);

// The 32-byte datagram header.
std::vector<uint8_t> packetHeader(uint32_t count, uint32_t index, uint32_t size, uint32_t total,
                                  const uint8_t target[8]);

} // namespace kordex
} // namespace camsim

#endif
