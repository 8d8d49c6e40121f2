// A digest of an update image, taken as its bytes arrive in pieces of any size, so
// that a test can tell the camera received exactly its file without the camera
// keeping the file. Fast enough to keep up with a loopback link; not cryptographic.
#ifndef CAMSIM_IMAGE_DIGEST_H
#define CAMSIM_IMAGE_DIGEST_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace camsim {

class ImageDigest final {
public:
    void add(const uint8_t *data, size_t size);
    // The digest of every byte added so far, as 16 hexadecimal digits.
    std::string text() const;

private:
    static constexpr size_t kLanes = 8;
    static constexpr size_t kBlock = 8 * kLanes;
    void block(const uint8_t *data);

    uint64_t lanes_[kLanes] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u,
                               0x452821E638D01377u, 0xBE5466CF34E90C6Cu, 0xC0AC29B7C97C50DDu, 0x3F84D5B5B5470917u};
    uint8_t pending_[kBlock] = {};
    size_t pending_size_ = 0;
    uint64_t length_ = 0;
};

} // namespace camsim

#endif
