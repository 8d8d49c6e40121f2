/* Files read in place: an update image is sent from its file in stretches, so the
 * memory of an update does not grow with the image. */
#ifndef NOLMAK_RUNTIME_CROSS_FILE_H
#define NOLMAK_RUNTIME_CROSS_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "runtime/ntcp_result.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CrossFile_T CrossFile_T;

/* Opens a regular file for reading and tells its size. 0; 2 null argument; 3 no
 * memory; 14 cannot be opened; 5 not a regular file (a folder, a pipe: nothing
 * that can be read again from a given place). */
int32_t crossFile_Open(const char *path, CrossFile_T **file, int64_t *size);

/* Reads up to `length` bytes from `offset` into `buffer`; `*got` is what came (less
 * only at the end of the file). 0; 2; 4 bad handle; 14 read failed. */
int32_t crossFile_Read(CrossFile_T *file, int64_t offset, void *buffer, int32_t length, int32_t *got);

/* The platform's handle of the open file, for the socket layer's file sends; -1 for
 * a bad handle. */
int crossFile_Descriptor(const CrossFile_T *file);

/* Closes the file and sets `*file` to null. 0; 4 nothing open. */
int32_t crossFile_Close(CrossFile_T **file);

/* Reads the whole file at `path` into memory, for a file that cannot be read again
 * from a given place (a pipe): 0 with the bytes in `*data` (released with free) and
 * their count in `*size`; 2 null argument; 3 no memory; 5 more than `limit` bytes;
 * 14 cannot be opened or read. */
int32_t crossFile_ReadAll(const char *path, size_t limit, uint8_t **data, size_t *size);

#ifdef __cplusplus
}
#endif

#endif
