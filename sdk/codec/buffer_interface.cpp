/*
 * Reads and writes a buffer of tagged fields. Each field is a header that begins with a
 * little-endian code word and a length word, followed by the value, zero-padded to a multiple of
 * four bytes. search walks the fields from a start offset, checks that each header fits before
 * reading it and stops at the first matching code; every reader and DeleteField build on it and
 * then check that the matched value lies inside the buffer. Writers append at the used size
 * through put_field, which has reserve_field allocate or grow the heap buffer and updates the
 * caller's pointer and sizes only after the field is written. Readers either hand out pointers
 * into the caller's buffer or copy the value out; absence (NTCP_ERR_NOT_FOUND) passes up without
 * printing, while other failures print a line at each level.
 */
#include "codec/buffer_interface.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "runtime/byte_order.h"
#include "runtime/cross_sys.h"

namespace {

// Holding the header size as 64-bit keeps every sum with a length word in 64-bit arithmetic.
constexpr int64_t kHeader = INTERPRETER_FIELD_HEADER_SIZE;

// 64-bit so that a length word near 0xFFFFFFFF cannot wrap.
int64_t padded(int64_t length)
{
    // Rounds up to a multiple of four: 0 stays 0, 5 becomes 8, 8 stays 8.
    return (length + 3) & ~int64_t{3};
}

int64_t field_step(uint32_t length)
{
    // Distance from the start of a field to the start of the next: a value of 5 bytes advances by
    // kHeader + 8.
    return kHeader + padded(length);
}

// Sizes print as the 32-bit words they are, whatever the width of long.
unsigned long size_word(int64_t size)
{
    // A negative size prints as its large 32-bit unsigned value.
    return static_cast<uint32_t>(size);
}

int int_for_print(int64_t v)
{
    // Clamps a value that does not fit an int for %d, giving INT_MAX.
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

bool misaligned(const uint8_t *field)
{
    // Alignment depends on the actual address, so a field at offset 4 is misaligned if the buffer
    // itself starts off a four-byte boundary.
    return reinterpret_cast<uintptr_t>(field) % 4 != 0;
}

unsigned long address_of(const uint8_t *field)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(field));
}

struct Found {
    // Offset of the matched field's header from the start of the buffer.
    int64_t offset; // from the base of the buffer, not of the window
    // The field's length word as read, before padding and not checked against the buffer.
    uint32_t length;
};

// The enumeration behind every reader: looks for the first field with the code
// in the window [start, start + window) of base. Checks each header before
// reading it; 8 (absent) is the only quiet failure.
int32_t search(const uint8_t *base, int64_t start, int64_t window, int32_t code, Found *found)
{
    if (base == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_SearchCode: NULL pointer\n");
        return NTCP_ERR_NULL_PARAMETER;
    }
    // A window too short for one header, including a size of 0, is a buffer error rather than
    // absence.
    if (window < kHeader) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "Interpreter_SearchCode: buffer size too small (%lu bytes)\n",
                    size_word(window));
        return NTCP_ERR_BUFFER;
    }
    int64_t offset = start;
    int64_t remaining = window;
    for (;;) {
        // The first header fits by the check above; each later one fits because the step check
        // leaves at least kHeader bytes.
        const uint8_t *field = base + offset;
        const uint32_t length = le32_load(field + 4);
        // The code is matched before its length is checked, so a matching field may run past the
        // window; each caller checks the extent itself.
        if (static_cast<int32_t>(le32_load(field)) == code) {
            found->offset = offset;
            found->length = length;
            return NTCP_OK;
        }
        const int64_t step = field_step(length);
        // Past the end, or a trailing fragment that cannot hold a header.
        if (step > remaining || (step < remaining && remaining - step < kHeader)) {
            ntcp_printf(NTCP_SEVERITY_ERROR,
                        "Interpreter_SearchCode: error during enumeration: %lu-%d-%d\n",
                        size_word(window), int_for_print(step),
                        int_for_print(step > remaining ? remaining : remaining - step));
            return NTCP_ERR_BUFFER;
        }
        offset += step;
        remaining -= step;
        // The last field ended exactly at the window's end without a match.
        if (remaining == 0)
            return NTCP_ERR_NOT_FOUND;
    }
}

// A failed inner step has printed its own line; the caller adds its line,
// except for absence, which stays quiet all the way up.
int32_t pass_up(int32_t result, const char *line)
{
    // Absence is common for optional fields, so it is not logged.
    if (result != NTCP_OK && result != NTCP_ERR_NOT_FOUND)
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s", line);
    return result;
}

// Shared by the image readers: locates the value and checks that header and
// image lie inside it.
int32_t locate_image(const char *reader, const uint8_t **image, uint32_t *image_size,
                     uint32_t *image_word_1, uint32_t *image_word_2, int32_t code,
                     const void *buffer, int32_t size)
{
    const uint8_t *value = nullptr;
    int32_t length = 0;
    const int32_t result = Interpreter_GetBufferPtr(&value, &length, code, buffer, size);
    // Absence returns quietly here, so an optional image prints nothing.
    if (result == NTCP_ERR_NOT_FOUND)
        return result;
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: Interpreter_GetBufferPtr failed", reader);
        return result;
    }
    // The value must hold at least a whole image header before any header word is read.
    if (length < INTERPRETER_IMAGE_HEADER_SIZE) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: field of %d bytes too short for a tbanco", reader,
                    length);
        return NTCP_ERR_MISALIGNED;
    }
    const uint32_t header_size = le32_load(value + offsetof(ImageHeader_T, header_size));
    // The size stored in the header must equal the compiled header size.
    if (header_size != INTERPRETER_IMAGE_HEADER_SIZE) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: wrong tbanco size %d instead of %d", reader,
                    static_cast<int>(header_size), INTERPRETER_IMAGE_HEADER_SIZE);
        return NTCP_ERR_MISALIGNED;
    }
    const uint32_t bytes = le32_load(value + offsetof(ImageHeader_T, image_size));
    // The 64-bit sum cannot wrap, even for an image size word near 0xFFFFFFFF.
    if (int64_t{header_size} + bytes > length) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: image of %lu bytes runs past its field of %d bytes",
                    reader, static_cast<unsigned long>(bytes), length);
        return NTCP_ERR_MISALIGNED;
    }
    *image = value + header_size;
    *image_size = bytes;
    *image_word_1 = le32_load(value + offsetof(ImageHeader_T, image_word_1));
    *image_word_2 = le32_load(value + offsetof(ImageHeader_T, image_word_2));
    return NTCP_OK;
}

} // namespace

extern "C" {

int32_t Interpreter_SearchCode(int32_t *offset, uint32_t *length, const void *buffer,
                               int32_t size, int32_t code)
{
    Found found{};
    // The whole buffer is the window. The reported length is the raw length word, which may extend
    // beyond `size`.
    const int32_t result = search(static_cast<const uint8_t *>(buffer), 0, size, code, &found);
    if (result != NTCP_OK)
        return result;
    if (offset != nullptr)
        *offset = static_cast<int32_t>(found.offset);
    if (length != nullptr)
        *length = found.length;
    return NTCP_OK;
}

int32_t Interpreter_DeleteField(void *buffer, int32_t search_size, int32_t *used_size,
                                int32_t code)
{
    if (buffer == nullptr || used_size == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_DeleteField: NULL parameter\n");
        return NTCP_ERR_NULL_PARAMETER;
    }
    uint8_t *base = static_cast<uint8_t *>(buffer);
    Found found{};
    // Fields are searched within search_size, but only bytes up to *used_size are shifted.
    const int32_t result = search(base, 0, search_size, code, &found);
    if (result != NTCP_OK)
        return result;
    uint8_t *field = base + found.offset;
    if (misaligned(field)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_DeleteField: ptr not 4-aligned (%lu)\n",
                    address_of(field));
        return NTCP_ERR_MISALIGNED;
    }
    // The search stops at the field without stepping over it, so its extent
    // is still unchecked.
    const int64_t end = found.offset + field_step(found.length);
    // This is the extent check that the search skipped: the whole padded field must lie inside the
    // searched region.
    if (end > search_size) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_DeleteField: Wrong data size\n");
        return NTCP_ERR_MISALIGNED;
    }
    // The padded field must also end within the used part, or the shift below would read unused
    // bytes.
    if (end > *used_size) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "Interpreter_DeleteField: field beyond the used size (end: %lu, used: %d)\n",
                    size_word(end), *used_size);
        return NTCP_ERR_BUFFER;
    }
    // Example: with *used_size 40 and a field at offset 8 with a step of 16, end is 24, the 16
    // tail bytes move down to offset 8 and *used_size becomes 24. The last 16 bytes of the old
    // used part are left as they were.
    const int64_t tail = *used_size - end;
    if (tail > 0)
        memmove(field, base + end, static_cast<size_t>(tail));
    *used_size -= static_cast<int32_t>(end - found.offset);
    return NTCP_OK;
}

namespace {

// Makes room for `room` bytes at the used size of the writer state and gives the
// place, or null with the failure in *result; the caller's state changes only once
// the field is written. `name` begins the failure texts.
uint8_t *reserve_field(const char *name, uint8_t **buffer, int32_t *allocated_size, int32_t *used_size,
                       int64_t room, int32_t grow, uint8_t **memory_out, int64_t *allocated_out, int32_t *result)
{
    // Work on copies: the caller's state changes only when the field is written.
    uint8_t *memory = *buffer;
    int64_t allocated = *allocated_size;
    int64_t used = *used_size;

    // With no memory or an allocated size of 0, the state is treated as empty: a zeroed block of
    // room plus INTERPRETER_GROWTH_STEP is allocated and writing starts at offset 0.
    if (memory == nullptr || allocated == 0) {
        const int64_t first = room + INTERPRETER_GROWTH_STEP;
        // Sizes go back to the caller as int32_t, so a block larger than INT32_MAX is refused as
        // out of memory.
        memory = first > INT32_MAX ? nullptr
                                   : static_cast<uint8_t *>(calloc(1, static_cast<size_t>(first)));
        if (memory == nullptr) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: insufficient memory", name);
            *result = NTCP_ERR_ALLOC;
            return nullptr;
        }
        ntcp_printf(NTCP_SEVERITY_DEBUG, "Alloc buffer of %lu bytes", size_word(first));
        allocated = first;
        used = 0;
    }
    // A used size beyond the allocated size, or a negative one, means the caller's state is
    // inconsistent, and nothing is written.
    if (allocated < used || used < 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: wrong buffer size (alloc: %lu, used: %lu)\n", name,
                    size_word(allocated), size_word(used));
        *result = NTCP_ERR_BUFFER;
        return nullptr;
    }
    if (allocated - used < room) {
        // With grow 0 the caller's buffer has a fixed size and an overflow is an error.
        if (grow == 0) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: buffer too small", name);
            *result = NTCP_ERR_BUFFER;
            return nullptr;
        }
        // Growth leaves a margin: with used 100 and room 16 the new size is 116 +
        // INTERPRETER_GROWTH_STEP.
        const int64_t larger = used + room + INTERPRETER_GROWTH_STEP;
        uint8_t *moved = larger > INT32_MAX
                             ? nullptr
                             : static_cast<uint8_t *>(realloc(memory, static_cast<size_t>(larger)));
        // If realloc fails, the old block is still valid and still owned by the caller, whose
        // state has not changed.
        if (moved == nullptr) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "%s: insufficient memory", name);
            *result = NTCP_ERR_ALLOC;
            return nullptr;
        }
        // Keep the promise of zero-filled memory past the used size.
        memset(moved + allocated, 0, static_cast<size_t>(larger - allocated));
        ntcp_printf(NTCP_SEVERITY_DEBUG, "Realloc buffer from %lu to %lu bytes",
                    size_word(allocated), size_word(larger));
        memory = moved;
        allocated = larger;
    }
    *memory_out = memory;
    *allocated_out = allocated;
    // The new field starts at the old used size.
    return memory + used;
}

// Appends one field: its code and length word and, with `value`, the value and its
// padding; without, the caller sends value and padding from elsewhere.
int32_t put_field(const char *name, uint8_t **buffer, int32_t *allocated_size, int32_t *used_size,
                  const void *value, bool with_value, int32_t length, int32_t code, int32_t grow)
{
    // A value pointer is required only when the value itself is being written.
    if (buffer == nullptr || allocated_size == nullptr || used_size == nullptr || (with_value && value == nullptr)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL pointer\n", name);
        return NTCP_ERR_NULL_PARAMETER;
    }
    // A negative length, such as the -1 Interpreter_SetString uses for an overlong text, is
    // refused before anything is reserved.
    if (length < 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: wrong value length (%d)\n", name, length);
        return NTCP_ERR_BUFFER;
    }
    // A header-only append reserves just the header, but its length word still states the full
    // value length that must follow.
    const int64_t room = with_value ? kHeader + padded(length) : kHeader;
    uint8_t *memory = nullptr;
    int64_t allocated = 0;
    int32_t result = NTCP_OK;
    uint8_t *field = reserve_field(name, buffer, allocated_size, used_size, room, grow, &memory, &allocated, &result);
    if (field == nullptr)
        return result;
    // Code and length are stored little-endian whatever the host order.
    le32_store(field, static_cast<uint32_t>(code));
    le32_store(field + 4, static_cast<uint32_t>(length));
    if (with_value) {
        memcpy(field + kHeader, value, static_cast<size_t>(length));
        // Padding bytes are zeroed: a value of 5 bytes is followed by 3 zero bytes.
        memset(field + kHeader + length, 0, static_cast<size_t>(room - kHeader - length));
    }
    *buffer = memory;
    *allocated_size = static_cast<int32_t>(allocated);
    *used_size = static_cast<int32_t>((field - memory) + room);
    // Equals the old used size plus room, since the field was placed at the old used size.
    return NTCP_OK;
}

} // namespace

int32_t Interpreter_SetBuffer(uint8_t **buffer, int32_t *allocated_size, int32_t *used_size,
                              const void *value, int32_t length, int32_t code, int32_t grow)
{
    return put_field("Interpreter_SetBuffer", buffer, allocated_size, used_size, value, true, length, code, grow);
}

int32_t Interpreter_SetFieldHeader(uint8_t **buffer, int32_t *allocated_size, int32_t *used_size,
                                   int32_t length, int32_t code, int32_t grow)
{
    // After this call, the caller must append exactly `length` value bytes plus
    // Interpreter_PaddingOf(length) zero bytes to keep later fields aligned.
    return put_field("Interpreter_SetFieldHeader", buffer, allocated_size, used_size, nullptr, false, length, code,
                     grow);
}

int32_t Interpreter_PaddingOf(int32_t length)
{
    // Zero bytes that follow a value: 5 gives 3, 8 gives 0, and a negative length gives 0.
    return length < 0 ? 0 : static_cast<int32_t>(padded(length) - length);
}

int32_t Interpreter_SetLong(uint8_t **buffer, int32_t *allocated_size, int32_t *used_size,
                            int32_t value, int32_t code, int32_t grow)
{
    uint8_t bytes[4];
    // The integer is stored as four little-endian bytes, so the value length is always 4.
    le32_store(bytes, static_cast<uint32_t>(value));
    return pass_up(Interpreter_SetBuffer(buffer, allocated_size, used_size, bytes, sizeof bytes,
                                         code, grow),
                   "Interpreter_SetLong: Interpreter_SetBuffer failed\n");
}

int32_t Interpreter_SetString(uint8_t **buffer, int32_t *allocated_size, int32_t *used_size,
                              const char *text, int32_t code, int32_t grow)
{
    if (text == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_SetString: NULL pointer\n");
        return NTCP_ERR_NULL_PARAMETER;
    }
    const size_t characters = strlen(text);
    // A text too long for a length word goes in as a negative length, which
    // the append refuses.
    const int32_t length = characters < INT32_MAX ? static_cast<int32_t>(characters + 1) : -1;
    return pass_up(
        Interpreter_SetBuffer(buffer, allocated_size, used_size, text, length, code, grow),
        "Interpreter_SetString: Interpreter_SetBuffer failed\n");
}

int32_t Interpreter_SetDateTime(uint8_t **buffer, int32_t *allocated_size, int32_t *used_size,
                                const DateTime_T *date_time, int32_t code, int32_t grow)
{
    // The structure's bytes are stored as they lie in memory, in the host's layout.
    return pass_up(Interpreter_SetBuffer(buffer, allocated_size, used_size, date_time,
                                         sizeof(DateTime_T), code, grow),
                   "Interpreter_SetDateTime: Interpreter_SetBuffer failed\n");
}

int32_t Interpreter_GetBufferPtr(const uint8_t **value, int32_t *length, int32_t code,
                                 const void *buffer, int32_t size)
{
    if (value == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetBufferPtr: NULL pointer\n");
        return NTCP_ERR_NULL_PARAMETER;
    }
    const uint8_t *base = static_cast<const uint8_t *>(buffer);
    Found found{};
    const int32_t result = search(base, 0, size, code, &found);
    if (result != NTCP_OK)
        return result;
    const uint8_t *field = base + found.offset;
    if (misaligned(field)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetBufferPtr: ptr not 4-aligned (%lu)\n",
                    address_of(field));
        return NTCP_ERR_MISALIGNED;
    }
    // The value, not its padding, must end inside `size`. Example: with size 32, a field at offset
    // 16 may hold at most 16 - kHeader value bytes.
    if (kHeader + found.length > size - found.offset) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetBufferPtr: Wrong data size\n");
        return NTCP_ERR_MISALIGNED;
    }
    *value = field + kHeader;
    if (length != nullptr)
        *length = static_cast<int32_t>(found.length);
    return NTCP_OK;
}

// Collects the values of successive fields that share the code, in buffer order, stopping once
// `capacity` pointers are filled.
int32_t Interpreter_GetSequentialBuffersPtr(const uint8_t **values, int32_t *lengths,
                                            int32_t *count, int32_t capacity, int32_t code,
                                            const void *buffer, int32_t size)
{
    if (values == nullptr || lengths == nullptr || count == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetSequentialBuffersPtr: NULL pointer\n");
        return NTCP_ERR_NULL_PARAMETER;
    }
    *count = 0;
    // A capacity of zero or less succeeds with a count of 0, without reading the buffer.
    if (capacity <= 0)
        return NTCP_OK;
    const uint8_t *base = static_cast<const uint8_t *>(buffer);
    int64_t start = 0;
    // start equals size when the previous match ended exactly at the buffer's end.
    while (start != size) {
        Found found{};
        const int32_t result = search(base, start, size - start, code, &found);
        // Running out of matches is success: *count holds however many were found, possibly 0.
        if (result == NTCP_ERR_NOT_FOUND)
            return NTCP_OK;
        if (result != NTCP_OK)
            return pass_up(result,
                           "Interpreter_GetSequentialBuffersPtr: Interpreter_SearchCode failed");
        // Callers read inside each value with its length as the size, so a
        // value running past the buffer is refused here.
        if (kHeader + found.length > size - found.offset) {
            ntcp_printf(NTCP_SEVERITY_ERROR,
                        "Interpreter_GetSequentialBuffersPtr: Wrong data size\n");
            return NTCP_ERR_MISALIGNED;
        }
        values[*count] = base + found.offset + kHeader;
        lengths[*count] = static_cast<int32_t>(found.length);
        if (++*count == capacity)
            return NTCP_OK;
        // The next search begins right after the matched field's padding.
        start = found.offset + field_step(found.length);
    }
    return NTCP_OK;
}

int32_t Interpreter_GetBuffer(void *destination, int32_t destination_size, int32_t *length,
                              int32_t code, const void *buffer, int32_t size)
{
    if (destination == nullptr || length == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetBuffer: NULL pointer\n");
        return NTCP_ERR_NULL_PARAMETER;
    }
    const uint8_t *value = nullptr;
    int32_t value_length = 0;
    const int32_t result = Interpreter_GetBufferPtr(&value, &value_length, code, buffer, size);
    if (result != NTCP_OK)
        return pass_up(result, "Interpreter_GetBuffer: Interpreter_GetBufferPtr failed\n");
    // A value larger than the destination is refused, and nothing is copied.
    if (value_length > destination_size) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetBuffer: buffer too small\n");
        return NTCP_ERR_BUFFER;
    }
    memcpy(destination, value, static_cast<size_t>(value_length));
    *length = value_length;
    return NTCP_OK;
}

int32_t Interpreter_GetLong(int32_t *destination, int32_t code, const void *buffer, int32_t size)
{
    // A short value overwrites only its own low-order bytes of the destination.
    uint8_t bytes[4] = {};
    // Preloading the current value means a shorter stored value replaces only the low bytes: a
    // destination of 0x11223344 and a 2-byte value AA BB give 0x1122BBAA.
    if (destination != nullptr)
        le32_store(bytes, static_cast<uint32_t>(*destination));
    int32_t length = 0;
    const int32_t result =
        Interpreter_GetBuffer(destination != nullptr ? bytes : nullptr, sizeof bytes, &length,
                              code, buffer, size);
    if (result == NTCP_OK)
        *destination = static_cast<int32_t>(le32_load(bytes));
    return pass_up(result, "Interpreter_GetLong: Interpreter_GetBuffer failed\n");
}

int32_t Interpreter_GetString(char *destination, int32_t destination_size, int32_t code,
                              const void *buffer, int32_t size)
{
    // No room even for the terminator.
    if (destination != nullptr && destination_size <= 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetString: destination size %d too small\n",
                    destination_size);
        return NTCP_ERR_BUFFER;
    }
    int32_t length = 0;
    const int32_t result =
        Interpreter_GetBuffer(destination, destination_size, &length, code, buffer, size);
    if (result == NTCP_OK)
        destination[length < destination_size ? length : destination_size - 1] = '\0';
    return pass_up(result, "Interpreter_GetString: Interpreter_GetBuffer failed\n");
}

int32_t Interpreter_GetDateTime(DateTime_T *destination, int32_t code, const void *buffer,
                                int32_t size)
{
    int32_t length = 0;
    // A stored value shorter than DateTime_T fills only the start of the destination; the copied
    // length is not returned.
    return pass_up(
        Interpreter_GetBuffer(destination, sizeof(DateTime_T), &length, code, buffer, size),
        "Interpreter_GetDateTime: Interpreter_GetBuffer failed\n");
}

int32_t Interpreter_GetImage(void *destination, uint32_t destination_size, uint32_t *image_size,
                             uint32_t *image_word_1, uint32_t *image_word_2, int32_t code,
                             const void *buffer, int32_t size)
{
    if (destination == nullptr || image_size == nullptr || image_word_1 == nullptr ||
        image_word_2 == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetImage: NULL pointer");
        return NTCP_ERR_NULL_PARAMETER;
    }
    const uint8_t *image = nullptr;
    uint32_t bytes = 0;
    uint32_t word_1 = 0;
    uint32_t word_2 = 0;
    const int32_t result = locate_image("Interpreter_GetImage", &image, &bytes, &word_1, &word_2,
                                        code, buffer, size);
    if (result != NTCP_OK)
        return result;
    // Only the image bytes need to fit; the header words come back through their own outputs.
    if (bytes > destination_size) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetImage: buffer too small\n");
        return NTCP_ERR_BUFFER;
    }
    memcpy(destination, image, bytes);
    *image_size = bytes;
    *image_word_1 = word_1;
    *image_word_2 = word_2;
    return NTCP_OK;
}

int32_t Interpreter_GetImagePtr(const uint8_t **image, uint32_t *image_size,
                                uint32_t *image_word_1, uint32_t *image_word_2, int32_t code,
                                const void *buffer, int32_t size)
{
    if (image == nullptr || image_size == nullptr || image_word_1 == nullptr ||
        image_word_2 == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "Interpreter_GetImagePtr: NULL pointer");
        return NTCP_ERR_NULL_PARAMETER;
    }
    // The image pointer refers to the caller's buffer, just past the image header.
    return locate_image("Interpreter_GetImagePtr", image, image_size, image_word_1, image_word_2,
                        code, buffer, size);
}

} // extern "C"
