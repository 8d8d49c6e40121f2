// An update payload as camsim reads it from a connection: the announced size, then
// the bytes in pieces of the sizes the input chooses.
// Input: 4 bytes of announced size (little-endian), 1 byte of piece size, the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "update_upload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const int32_t announced = static_cast<int32_t>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                                   static_cast<uint32_t>(data[2]) << 16 |
                                                   static_cast<uint32_t>(data[3]) << 24);
    const size_t piece = static_cast<size_t>(data[4]) + 1;
    // Each piece in a heap block of exactly its size, so a read past it is caught.
    camsim::UpdateUpload upload(announced);
    for (size_t at = 5; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        std::vector<uint8_t> bytes(data + at, data + at + n);
        upload.add(bytes.data(), bytes.size());
    }
    (void)upload.valid();
    (void)upload.summary();
    if (upload.kept().size() > camsim::UpdateUpload::kKept)
        abort();
    return 0;
}
