/*
 * Joins the datagrams of each sender into whole request messages and cuts answer messages back
 * into datagrams, both around the same 32-byte header of little-endian words: count at 0, index at
 * 4, PacketSize at 8, total length at 12, and the 8 target bytes at 24. RequestAssembler keeps one
 * partial buffer per sender key between calls, and cutIntoDatagrams builds each of its headers
 * with packetHeader.
 */
#include "kordex_wire.h"

#include <algorithm>

#include "runtime/byte_order.h"

namespace camsim {
namespace kordex {

namespace {

// Ceiling on a joined request; a sender whose bytes would pass it loses everything it has sent so
// far.
constexpr size_t kMaxRequest = 1u << 20;

} // namespace

std::optional<Joined> RequestAssembler::feed(uint64_t sender, const uint8_t *datagram, size_t length)
{
    if (length < kPacketHeaderSize)
        return std::nullopt;
    const uint32_t count = le32_load(&datagram[0]);
    const uint32_t index = le32_load(&datagram[4]);
    const uint32_t size = le32_load(&datagram[8]);
    // PacketSize counts header plus piece, so a value below 32 or past the received length would
    // copy bytes that are not in the datagram.
    if (size < kPacketHeaderSize || size > length)
        return std::nullopt;
    std::vector<uint8_t> &bytes = partials_[sender];
    // Index 0 starts a new request and drops any unfinished one from the same sender; pieces of
    // later indices are appended in the order they arrive.
    if (index == 0)
        bytes.clear();
    if (bytes.size() + size - kPacketHeaderSize > kMaxRequest) {
        partials_.erase(sender);
        return std::nullopt;
    }
    bytes.insert(bytes.end(), datagram + kPacketHeaderSize, datagram + size);
    // The request ends with the datagram whose index is count - 1; widening to 64 bits keeps index
    // 0xFFFFFFFF from wrapping to 0 and matching a count of 0.
    if (static_cast<uint64_t>(index) + 1 != count)
        return std::nullopt;
    Joined joined;
    joined.message = std::move(bytes);
    // The target is taken from the finishing datagram's header only.
    std::copy(datagram + 24, datagram + 32, joined.target.begin());
    partials_.erase(sender);
    return joined;
}

std::vector<uint8_t> packetHeader(uint32_t count, uint32_t index, uint32_t size, uint32_t total,
                                  const uint8_t target[8])
{
    std::vector<uint8_t> d(kPacketHeaderSize, 0);
    le32_store(&d[0], count);
    le32_store(&d[4], index);
    le32_store(&d[8], size);
    le32_store(&d[12], total);
    std::copy(target, target + 8, d.begin() + 24);
    return d;
}

std::vector<std::vector<uint8_t>> cutIntoDatagrams(const std::vector<uint8_t> &message, size_t piece,
                                                   const uint8_t target[8])
{
    // A piece of 0 would divide by zero below. Example: 3000 bytes in pieces of 1440 give count 3,
    // carrying 1440, 1440 and 120 bytes; an empty message gives no datagrams at all.
    piece = std::clamp<size_t>(piece, 1, kMaxPiece);
    const auto total = static_cast<uint32_t>(message.size());
    const auto count = static_cast<uint32_t>((message.size() + piece - 1) / piece);
    std::vector<std::vector<uint8_t>> datagrams;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t from = i * piece;
        const size_t n = std::min(piece, message.size() - from);
        auto d = packetHeader(count, i, static_cast<uint32_t>(kPacketHeaderSize + n), total, target);
        d.insert(d.end(), message.begin() + static_cast<std::ptrdiff_t>(from),
                 message.begin() + static_cast<std::ptrdiff_t>(from + n));
        datagrams.push_back(std::move(d));
    }
    return datagrams;
}

} // namespace kordex
} // namespace camsim
