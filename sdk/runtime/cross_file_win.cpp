// Windows: the path is opened through the UTF-16 file interface, so names outside
// the ANSI code page reach the file system whole (see runtime/win_text.h).
#include "runtime/cross_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <new>
#include <string>

#include "runtime/win_text.h"

struct CrossFile_T {
    int descriptor = -1;
};

extern "C" int32_t crossFile_Open(const char *path, CrossFile_T **file, int64_t *size)
{
    if (path == nullptr || file == nullptr || size == nullptr)
        return NTCP_ERR_NULL_PARAMETER;
    *file = nullptr;
    *size = 0;
    const std::wstring wide = crossText_Wide(path);
    if (wide.empty())
        return NTCP_ERR_IO;
    // Windows does not open a folder at all: tell it apart from a missing file.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return NTCP_ERR_RANGE;
    const int descriptor = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0)
        return NTCP_ERR_IO;
    struct _stati64 status {};
    if (_fstati64(descriptor, &status) != 0) {
        _close(descriptor);
        return NTCP_ERR_IO;
    }
    if ((status.st_mode & _S_IFMT) != _S_IFREG) {
        _close(descriptor);
        return NTCP_ERR_RANGE;
    }
    auto *opened = new (std::nothrow) CrossFile_T;
    if (opened == nullptr) {
        _close(descriptor);
        return NTCP_ERR_ALLOC;
    }
    opened->descriptor = descriptor;
    *file = opened;
    *size = static_cast<int64_t>(status.st_size);
    return NTCP_OK;
}

// Reads at an offset without moving a shared file position, so reads from several
// threads do not disturb each other.
extern "C" int32_t crossFile_Read(CrossFile_T *file, int64_t offset, void *buffer, int32_t length, int32_t *got)
{
    if (got == nullptr || (buffer == nullptr && length > 0) || length < 0 || offset < 0)
        return NTCP_ERR_NULL_PARAMETER;
    *got = 0;
    if (file == nullptr || file->descriptor < 0)
        return NTCP_ERR_HANDLE;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file->descriptor));
    while (*got < length) {
        const uint64_t at = static_cast<uint64_t>(offset) + static_cast<uint64_t>(*got);
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        if (!ReadFile(handle, static_cast<char *>(buffer) + *got, static_cast<DWORD>(length - *got), &n, &where)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return NTCP_ERR_IO;
        }
        if (n == 0)
            break;
        *got += static_cast<int32_t>(n);
    }
    return NTCP_OK;
}

extern "C" int crossFile_Descriptor(const CrossFile_T *file)
{
    return file != nullptr ? file->descriptor : -1;
}

extern "C" int32_t crossFile_Close(CrossFile_T **file)
{
    if (file == nullptr || *file == nullptr)
        return NTCP_ERR_HANDLE;
    _close((*file)->descriptor);
    delete *file;
    *file = nullptr;
    return NTCP_OK;
}
