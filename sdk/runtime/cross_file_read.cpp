// Reading a whole file into memory works the same on every platform, through the
// C library's streams.
#include "runtime/cross_file.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The room grows by doubling; memory is not cleared first: for files of many
// megabytes, touching the room twice costs as much as the read itself.
bool grow(uint8_t **data, size_t *room, size_t larger)
{
    auto *moved = static_cast<uint8_t *>(realloc(*data, larger));
    if (moved == nullptr)
        return false;
    *data = moved;
    *room = larger;
    return true;
}

} // namespace

extern "C" int32_t crossFile_ReadAll(const char *path, size_t limit, uint8_t **data, size_t *size)
{
    if (path == nullptr || data == nullptr || size == nullptr)
        return NTCP_ERR_NULL_PARAMETER;
    *data = nullptr;
    *size = 0;
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr)
        return NTCP_ERR_IO;
    // The file's end position sizes the room; a file that is not what it says (a
    // folder, a growing file) is read on in chunks.
    long end = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        end = -1;
    size_t wanted = 65536;
    if (end > 0 && static_cast<unsigned long>(end) <= limit)
        wanted = static_cast<size_t>(end) + 1; // one more byte shows the end in the same read
    int32_t result = NTCP_OK;
    uint8_t *bytes = nullptr;
    size_t room = 0;
    size_t got = 0;
    bool held = grow(&bytes, &room, wanted);
    while (held) {
        got += std::fread(bytes + got, 1, room - got, file);
        if (got > limit) {
            result = NTCP_ERR_RANGE;
            break;
        }
        if (got < room)
            break;
        held = grow(&bytes, &room, room * 2 < limit + 1 ? room * 2 : limit + 1);
    }
    if (!held)
        result = NTCP_ERR_ALLOC;
    // A folder opens on some systems and only fails when read.
    else if (std::ferror(file) != 0)
        result = NTCP_ERR_IO;
    std::fclose(file);
    if (result != NTCP_OK) {
        free(bytes);
        return result;
    }
    *data = bytes;
    *size = got;
    return NTCP_OK;
}
