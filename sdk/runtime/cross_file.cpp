/*
 * Gives read-only access to regular files through a POSIX descriptor held in CrossFile_T.
 * crossFile_Open opens the file and reports its size. crossFile_Read reads at explicit offsets
 * with pread, so no shared file position is moved. crossFile_Close closes the descriptor, frees
 * the handle and nulls the caller's pointer. Every function returns an NTCP status code.
 */
#include "runtime/cross_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

struct CrossFile_T {
    int descriptor = -1;
};

extern "C" int32_t crossFile_Open(const char *path, CrossFile_T **file, int64_t *size)
{
    if (path == nullptr || file == nullptr || size == nullptr)
        return NTCP_ERR_NULL_PARAMETER;
    *file = nullptr;
    *size = 0;
    int descriptor;
    // An open interrupted by a signal is retried instead of being reported as an I/O failure.
    do
        descriptor = open(path, O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return NTCP_ERR_IO;
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        close(descriptor);
        return NTCP_ERR_IO;
    }
    // Directories, devices and pipes are refused, so st_size is the real length of the content.
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        return NTCP_ERR_RANGE;
    }
    auto *opened = new (std::nothrow) CrossFile_T;
    if (opened == nullptr) {
        close(descriptor);
        return NTCP_ERR_ALLOC;
    }
    opened->descriptor = descriptor;
    *file = opened;
    *size = static_cast<int64_t>(status.st_size);
    return NTCP_OK;
}

extern "C" int32_t crossFile_Read(CrossFile_T *file, int64_t offset, void *buffer, int32_t length, int32_t *got)
{
    if (got == nullptr || (buffer == nullptr && length > 0) || length < 0 || offset < 0)
        return NTCP_ERR_NULL_PARAMETER;
    *got = 0;
    if (file == nullptr || file->descriptor < 0)
        return NTCP_ERR_HANDLE;
    // Short reads repeat at the advanced offset. At end of file the loop stops with NTCP_OK and
    // *got smaller than length.
    while (*got < length) {
        const ssize_t n = pread(file->descriptor, static_cast<char *>(buffer) + *got,
                                static_cast<size_t>(length - *got), static_cast<off_t>(offset + *got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return NTCP_ERR_IO;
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
    close((*file)->descriptor);
    delete *file;
    *file = nullptr;
    return NTCP_OK;
}
