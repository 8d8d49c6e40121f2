/*
 * Keeps a running 64-bit digest of a byte stream. add() fills 64-byte blocks, each of which mixes
 * eight little-endian words into eight separate lanes, and keeps any tail in pending_ until more
 * bytes come. text() folds the length, the lanes and the pending tail into one value without
 * changing the state, so it can be read at any point.
 */
#include "image_digest.h"

#include <cstdio>
#include <cstring>

namespace camsim {

namespace {

constexpr uint64_t kPrime = 0x9E3779B97F4A7C15u;

uint64_t mix(uint64_t h, uint64_t word)
{
    h = (h ^ word) * kPrime;
    return h ^ (h >> 29);
}

// The eight bytes at `p` as a little-endian word, whatever the host's order.
uint64_t word_at(const uint8_t *p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

} // namespace

// Independent lanes keep the multiplier busy instead of waiting on one chain.
void ImageDigest::block(const uint8_t *data)
{
    for (size_t lane = 0; lane < kLanes; ++lane)
        lanes_[lane] = mix(lanes_[lane], word_at(data + 8 * lane));
}

void ImageDigest::add(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    length_ += size;
    if (pending_size_ > 0) {
        // Tops up a partial block first: with 60 bytes pending and 10 added, 4 complete the block
        // and the other 6 become the new pending tail.
        const size_t take = size < kBlock - pending_size_ ? size : kBlock - pending_size_;
        std::memcpy(pending_ + pending_size_, data, take);
        pending_size_ += take;
        data += take;
        size -= take;
        if (pending_size_ < kBlock)
            return;
        block(pending_);
        pending_size_ = 0;
    }
    for (; size >= kBlock; data += kBlock, size -= kBlock)
        block(data);
    std::memcpy(pending_, data, size);
    pending_size_ = size;
}

std::string ImageDigest::text() const
{
    uint64_t h = mix(length_, kPrime);
    for (const uint64_t lane : lanes_)
        h = mix(h, lane);
    // Tail bytes are mixed in one at a time, each as its own word.
    for (size_t i = 0; i < pending_size_; ++i)
        h = mix(h, pending_[i]);
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(mix(h, length_)));
    return out;
}

} // namespace camsim
