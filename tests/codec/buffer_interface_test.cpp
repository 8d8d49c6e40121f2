// Tagged-field buffers. Expected bytes are written out by hand from the field
// layout (code, length, value, zero padding to 4), never taken from the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec/buffer_interface.h"
#include "runtime/cross_sys.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes a 32-bit word least-significant byte first, the byte order of every expected field here;
// w(12) is 0C 00 00 00 and w(uint32_t(-123456)) its two's-complement bytes.
Bytes w(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Keeps only the low byte of each int, so b({0xFE}) is the single byte 0xFE and b({0, 0}) two zero
// padding bytes.
Bytes b(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// Copies the characters without a terminator; expected fields that carry one append b({0})
// themselves.
Bytes chars(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// Joins the parts in argument order, so expected buffers read left to right as they lie in memory.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes copied into 4-aligned storage, optionally at a byte offset, as
// received payloads are.
class Aligned {
public:
    // Sizes the word vector to cover offset plus bytes rounded up, plus one spare word, so an
    // empty input still leaves data() valid; 12 bytes at offset 2 give (12 + 2 + 3) / 4 + 1 = 5
    // words. The vector value-initialises its words, so bytes past size_ read as zero.
    explicit Aligned(const Bytes &bytes, size_t offset = 0)
        : words_((bytes.size() + offset + 3) / 4 + 1), offset_(offset), size_(bytes.size())
    {
        // An empty input copies nothing; the spare word still gives data() an address that readers
        // handed a zero size can be given.
        if (!bytes.empty())
            memcpy(data(), bytes.data(), bytes.size());
    }
    // The uint32_t storage is 4-aligned, so data() is off 4-alignment exactly when offset_ is not
    // a multiple of 4; the misaligned read and delete cases depend on this.
    uint8_t *data() { return reinterpret_cast<uint8_t *>(words_.data()) + offset_; }
    // Reports the logical byte count, not the word storage, so callers never hand the zero tail to
    // a reader as fields.
    int32_t size() const { return int32_t(size_); }
    // Snapshot of the logical bytes, used to prove that a write left caller-owned memory as
    // expected or untouched.
    Bytes bytes() { return Bytes(data(), data() + size_); }

private:
    std::vector<uint32_t> words_;
    size_t offset_;
    size_t size_;
};

// Builds the exact line the library prints for an error: prefix, text, newline. Many expected
// texts carry their own \n as well, so those lines end in two newlines and must be written that
// way.
std::string error_line(const std::string &text)
{
    return "[ERROR] - " + text + "\n";
}

// Same shape as error_line for debug notices, which appear only because the fixture raises the
// print level.
std::string debug_line(const std::string &text)
{
    return "[DEBUG] - " + text + "\n";
}

// Captures everything written to stdout while the action runs; tests compare it exactly, so an
// extra, missing or reordered line fails.
std::string printed(const std::function<void()> &action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Shared writer state for the tests: one heap buffer with its allocated and used sizes, released
// after every test.
class Codec : public testing::Test {
protected:
    // Debug level makes the allocation and reallocation notices visible in captured output;
    // TearDown restores the default so later suites print as usual.
    void SetUp() override { ntcp_printf_set_level(NTCP_SEVERITY_DEBUG); }
    void TearDown() override
    {
        // Writer memory is released with free, so a test that points buffer at storage it does not
        // own must reset it to nullptr first.
        free(buffer);
        ntcp_printf_set_level(NTCP_PRINTF_DEFAULT_LEVEL);
    }
    // The bytes the writer has laid out so far, excluding the zeroed spare beyond used.
    Bytes used_bytes() const { return Bytes(buffer, buffer + used); }

    // Writer state, starting empty.
    uint8_t *buffer = nullptr;
    // Both sizes start at zero with a null buffer, the state a writer sees before its first field.
    int32_t allocated = 0;
    int32_t used = 0;
};

// ---- writers -------------------------------------------------------------

TEST_F(Codec, FirstLongAllocates4108ZeroedBytes)
{
    // Starting from null with sizes 0 and 0, the writer allocates the 12-byte field plus 4096
    // spare bytes, 4108 in all, and the 4096 bytes past used must read zero.
    int32_t result = -1;
    const std::string out = printed(
        [&] { result = Interpreter_SetLong(&buffer, &allocated, &used, 1, MV_DATA_CODE_DHCP, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, debug_line("Alloc buffer of 4108 bytes"));
    EXPECT_EQ(allocated, 4108);
    EXPECT_EQ(used, 12);
    EXPECT_EQ(used_bytes(), cat({w(12007), w(4), w(1)}));
    EXPECT_EQ(Bytes(buffer + used, buffer + allocated), Bytes(4108 - 12, 0));
}

// One writer scenario: write performs one or more calls on the fixture state, expected is the
// exact used bytes and first_allocation the size after the first growth.
struct WriteCase {
    const char *name;
    std::function<int32_t(uint8_t **, int32_t *, int32_t *)> write;
    Bytes expected;
    int32_t first_allocation;
};

// Runs each WriteCase on a fresh Codec state, so every case starts from a null buffer.
class Writers : public Codec, public testing::WithParamInterface<WriteCase> {};

TEST_P(Writers, LayOutFieldAndSizeFirstAllocation)
{
    const WriteCase &c = GetParam();
    // Cases chain several writes with +, so the check expects the summed results to be 0.
    ASSERT_EQ(c.write(&buffer, &allocated, &used), 0);
    EXPECT_EQ(used_bytes(), c.expected);
    // In every case first_allocation is the first field's padded size plus 4096, because later
    // fields in a case fit in that spare.
    EXPECT_EQ(allocated, c.first_allocation);
}

// Fields are listed in stored order, and the expected bytes for the date-time case follow this
// order.
const DateTime_T kClock{24, 12, 2023, 13, 45, 59, 999};

INSTANTIATE_TEST_SUITE_P(
    Fields, Writers,
    testing::Values(
        WriteCase{"NegativeLong",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // -2 is written as its two's-complement word FE FF FF FF.
                      return Interpreter_SetLong(p, a, u, -2, NTCP_ID_ERROR, 0);
                  },
                  cat({w(0x0A02), w(4), b({0xFE, 0xFF, 0xFF, 0xFF})}), 4108},
        WriteCase{"ThreeCharactersFillTwelveBytes",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // The length word counts the terminator, 3 + 1 = 4, already a multiple of 4,
                      // so the field is 12 bytes and the first allocation 4 + 4104 = 12 + 4096.
                      return Interpreter_SetString(p, a, u, "abc", MV_DATA_CODE_IP, 0);
                  },
                  cat({w(12002), w(4), chars("abc"), b({0})}), 4 + 4104},
        WriteCase{"FiveCharactersPadToSixteen",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // 5 + 1 = 6 goes in the length word; the value is padded to 8 with three
                      // zeros (terminator plus two), giving a 16-byte field and 4112 allocated.
                      return Interpreter_SetString(p, a, u, "abcde", MV_DATA_CODE_IP, 0);
                  },
                  cat({w(12002), w(6), chars("abcde"), b({0, 0, 0})}), 8 + 4104},
        WriteCase{"EmptyTextKeepsItsTerminator",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // Even empty text stores its terminator, so the length word is 1 and the
                      // value is padded to 4 zero bytes.
                      return Interpreter_SetString(p, a, u, "", MV_DATA_CODE_TIMEZONE, 0);
                  },
                  cat({w(10037), w(1), b({0, 0, 0, 0})}), 4 + 4104},
        WriteCase{"DateTimeIsTwentyBytes",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // The 12 value bytes are kClock's fields in order, day and month one byte
                      // each, the rest two bytes little-endian, e.g. 2023 as E7 07; 8 + 12 = 20
                      // bytes, so 20 + 4096 = 4116 are allocated.
                      return Interpreter_SetDateTime(p, a, u, &kClock, 12026, 0);
                  },
                  cat({w(12026), w(12), b({24, 12, 0xE7, 0x07, 13, 0, 45, 0, 59, 0, 0xE7, 0x03})}),
                  4116},
        WriteCase{"ThreeBytesThenLongStartsTwelveLater",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // Three value bytes padded to 4 put the second header at 8 + 4 = 12; growth
                      // is allowed but the long fits in the first allocation.
                      const uint8_t raw[3] = {7, 8, 9};
                      return Interpreter_SetBuffer(p, a, u, raw, 3, 0x300A01, 1) +
                             Interpreter_SetLong(p, a, u, 10, MV_DATA_CODE_UPDATE_HEADER, 1);
                  },
                  cat({w(0x300A01), w(3), b({7, 8, 9, 0}), w(0x300A00), w(4), w(10)}), 4108},
        WriteCase{"FieldHeaderAloneLeavesValueAndPaddingToTheCaller",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // SetFieldHeader writes only the code and the length 1001 and advances used
                      // by 8, so the long lands at offset 8; value bytes and padding are the
                      // caller's job. The PaddingOf terms sum to zero when 1001 pads by 3 and both
                      // 1000 and -1 by 0.
                      return Interpreter_SetFieldHeader(p, a, u, 1001, MV_DATA_CODE_UPDATE_PAYLOAD, 1) +
                             Interpreter_SetLong(p, a, u, 10, MV_DATA_CODE_UPDATE_HEADER, 1) +
                             Interpreter_PaddingOf(1001) - 3 + Interpreter_PaddingOf(1000) +
                             Interpreter_PaddingOf(-1);
                  },
                  cat({w(0x300A01), w(1001), w(0x300A00), w(4), w(10)}), 4104},
        WriteCase{"MacAddressOfTheHeader",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // Six bytes are padded to 8, giving a 16-byte field and 4112 allocated.
                      const uint8_t mac[6] = {0x99, 0x88, 0x52, 0xC2, 0x50, 0x00};
                      return Interpreter_SetBuffer(p, a, u, mac, 6, NTCP_ID_MACADDRESS, 0);
                  },
                  cat({w(0x0A05), w(6), b({0x99, 0x88, 0x52, 0xC2, 0x50, 0, 0, 0})}), 4112},
        WriteCase{"EmptyValueIsHeaderOnly",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // A length of 0 writes only the 8-byte header, so the next field begins at
                      // offset 8 and the first allocation is 8 + 4096.
                      const uint8_t none = 0;
                      return Interpreter_SetBuffer(p, a, u, &none, 0, 77, 0) +
                             Interpreter_SetLong(p, a, u, 5, 78, 0);
                  },
                  cat({w(77), w(0), w(78), w(4), w(5)}), 4104},
        WriteCase{"SameCodeTwiceGivesTwoFields",
                  [](uint8_t **p, int32_t *a, int32_t *u) {
                      // Writers append without looking for an existing code, so the same code
                      // twice yields two separate fields.
                      return Interpreter_SetLong(p, a, u, 1, MV_DATA_CODE_FPGA_VERSION, 0) +
                             Interpreter_SetLong(p, a, u, 2, MV_DATA_CODE_FPGA_VERSION, 0);
                  },
                  cat({w(12020), w(4), w(1), w(12020), w(4), w(2)}), 4108}),
    [](const testing::TestParamInfo<WriteCase> &info) { return info.param.name; });

// A factory block with one head group, nested the way the device client
// builds it: the group is written into a scratch buffer first.
TEST_F(Codec, NestedGroupMatchesFactoryBlockExample)
{
    // A second writer state, grown on its own and freed here rather than by TearDown.
    uint8_t *scratch = nullptr;
    int32_t scratch_allocated = 0;
    int32_t scratch_used = 0;
    // "AB" with its terminator has length 3, padded to 4, so 12 bytes; the two longs bring used to
    // 36.
    ASSERT_EQ(Interpreter_SetString(&buffer, &allocated, &used, "AB", 3002, 1), 0);
    ASSERT_EQ(Interpreter_SetLong(&buffer, &allocated, &used, 7, 3001, 1), 0);
    ASSERT_EQ(Interpreter_SetLong(&buffer, &allocated, &used, 1, 3020, 1), 0);
    ASSERT_EQ(Interpreter_SetString(&scratch, &scratch_allocated, &scratch_used, "H", 3021, 1), 0);
    ASSERT_EQ(Interpreter_SetLong(&scratch, &scratch_allocated, &scratch_used, 5, 3022, 1), 0);
    // The group's value is the scratch buffer's 24 used bytes (12 for "H", 12 for the long),
    // copied as one field: 36 + 8 + 24 = 68.
    ASSERT_EQ(Interpreter_SetBuffer(&buffer, &allocated, &used, scratch, scratch_used,
                                    HEAD_INFO_0 + 0, 1),
              0);
    // Freeing the scratch before the checks shows that SetBuffer copied the bytes rather than
    // keeping the pointer.
    free(scratch);

    const Bytes expected = cat({w(3002), w(3), chars("AB"), b({0, 0}),         //
                                w(3001), w(4), w(7),                           //
                                w(3020), w(4), w(1),                           //
                                w(3040), w(24),                                //
                                w(3021), w(2), chars("H"), b({0, 0, 0}),       //
                                w(3022), w(4), w(5)});
    EXPECT_EQ(used, 68);
    EXPECT_EQ(used_bytes(), expected);

    const uint8_t *group = nullptr;
    int32_t group_length = 0;
    // A group value is itself a field list, so the pointer reader's result can be searched
    // directly by GetLong.
    ASSERT_EQ(Interpreter_GetBufferPtr(&group, &group_length, 3040, buffer, used), 0);
    int32_t head_value = 0;
    EXPECT_EQ(Interpreter_GetLong(&head_value, 3022, group, group_length), 0);
    EXPECT_EQ(head_value, 5);
}

// Pre-filled state one field short of the allocation, for testing growth and its refusal.
class Growth : public Codec {
protected:
    // The state the first long leaves, with 4100 bytes in use.
    void SetUp() override
    {
        // Base SetUp first, so the debug level is set before the realloc notice is captured.
        Codec::SetUp();
        allocated = 4108;
        used = 4100;
        // calloc leaves the 8 spare bytes zero, and TearDown can free the block like any writer
        // allocation.
        buffer = static_cast<uint8_t *>(calloc(1, size_t(allocated)));
        // A position-dependent i * 7 pattern, so any shifted or lost byte of the old content
        // differs from before.
        for (int32_t i = 0; i < used; ++i)
            buffer[i] = uint8_t(i * 7);
        before = used_bytes();
    }
    Bytes before;
};

// Adding 12 bytes needs 4100 + 12 = 4112 > 4108, so the buffer grows to 4112 + 4096 = 8208,
// keeping the old bytes.
TEST_F(Growth, GrowsTo8208KeepingFields)
{
    int32_t result = -1;
    const std::string out = printed(
        [&] { result = Interpreter_SetLong(&buffer, &allocated, &used, 9, MV_DATA_CODE_DHCP, 1); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, debug_line("Realloc buffer from 4108 to 8208 bytes"));
    EXPECT_EQ(allocated, 8208);
    EXPECT_EQ(used, 4112);
    EXPECT_EQ(Bytes(buffer, buffer + 4100), before);
    EXPECT_EQ(Bytes(buffer + 4100, buffer + 4112), cat({w(12007), w(4), w(9)}));
    // The added region must read zero after growth, the same as after the first allocation.
    EXPECT_EQ(Bytes(buffer + 4112, buffer + 8208), Bytes(8208 - 4112, 0));
}

// Same 4112 > 4108 shortfall with growth off: result 10, and each layer prints one line, innermost
// first.
TEST_F(Growth, RefusedWithoutGrowLeavesStateAsItWas)
{
    // Kept to prove the pointer was neither moved nor freed.
    uint8_t *const original = buffer;
    int32_t result = -1;
    const std::string out = printed(
        [&] { result = Interpreter_SetLong(&buffer, &allocated, &used, 9, MV_DATA_CODE_DHCP, 0); });
    EXPECT_EQ(result, 10);
    EXPECT_EQ(out, error_line("Interpreter_SetBuffer: buffer too small") +
                       error_line("Interpreter_SetLong: Interpreter_SetBuffer failed\n"));
    EXPECT_EQ(buffer, original);
    EXPECT_EQ(allocated, 4108);
    EXPECT_EQ(used, 4100);
    EXPECT_EQ(used_bytes(), before);
}

// Caller-owned 16 bytes fit exactly one 8-byte header plus 5 value bytes padded to 8, so no
// allocation happens and nothing is printed.
TEST_F(Codec, CallerMemoryWithoutGrowIsFilledExactly)
{
    Aligned own(Bytes(16, 0xEE));
    buffer = own.data();
    allocated = 16;
    const uint8_t raw[5] = {1, 2, 3, 4, 5};
    int32_t result = -1;
    const std::string out =
        printed([&] { result = Interpreter_SetBuffer(&buffer, &allocated, &used, raw, 5, 3, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(buffer, own.data());
    EXPECT_EQ(allocated, 16);
    // The three 0xEE bytes after the value became zeros, so padding is written, not skipped.
    EXPECT_EQ(own.bytes(), cat({w(3), w(5), b({1, 2, 3, 4, 5, 0, 0, 0})}));
    // With used now 16, even a header-only field needs 8 more bytes than the 16 allocated and
    // growth is off, so the result is 10.
    EXPECT_EQ(Interpreter_SetBuffer(&buffer, &allocated, &used, raw, 0, 3, 0), 10);
    buffer = nullptr; // not heap memory
}

// A refused write with the starting sizes, the expected result code and its exact output;
// allocated 0 means the state starts with a null buffer.
struct RefusedWrite {
    const char *name;
    int32_t allocated;
    int32_t used;
    std::function<int32_t(uint8_t **, int32_t *, int32_t *)> write;
    int32_t result;
    std::string lines;
};

class RefusedWrites : public Codec, public testing::WithParamInterface<RefusedWrite> {};

TEST_P(RefusedWrites, LeaveStateUntouched)
{
    const RefusedWrite &c = GetParam();
    // 128 bytes of 0x5A; any byte a refused call wrote would change this pattern.
    Aligned own(Bytes(128, 0x5A));
    // A zero allocation is paired with a null buffer, as in a fresh writer state.
    uint8_t *memory = c.allocated != 0 ? own.data() : nullptr;
    int32_t alloc_size = c.allocated;
    int32_t used_size = c.used;
    int32_t result = -1;
    const std::string out = printed([&] { result = c.write(&memory, &alloc_size, &used_size); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.lines);
    EXPECT_EQ(memory, c.allocated != 0 ? own.data() : nullptr);
    EXPECT_EQ(alloc_size, c.allocated);
    // Pointer and both sizes must come back exactly as given.
    EXPECT_EQ(used_size, c.used);
    EXPECT_EQ(own.bytes(), Bytes(128, 0x5A));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RefusedWrites,
    testing::Values(
        RefusedWrite{"AllocatedBelowUsed", 64, 72,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // used 72 above allocated 64 is refused before any size arithmetic.
                         return Interpreter_SetLong(p, a, u, 1, 1, 1);
                     },
                     10,
                     error_line(
                         "Interpreter_SetBuffer: wrong buffer size (alloc: 64, used: 72)\n") +
                         error_line("Interpreter_SetLong: Interpreter_SetBuffer failed\n")},
        RefusedWrite{"NegativeUsedSize", 64, -8,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // The used size is printed through an unsigned 32-bit conversion, so -8
                         // appears as 2^32 - 8 = 4294967288.
                         return Interpreter_SetLong(p, a, u, 1, 1, 1);
                     },
                     10,
                     error_line("Interpreter_SetBuffer: wrong buffer size (alloc: 64, used: "
                                "4294967288)\n") +
                         error_line("Interpreter_SetLong: Interpreter_SetBuffer failed\n")},
        RefusedWrite{"NullText", 0, 0,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // A null text is caught by SetString itself (result 2) before SetBuffer
                         // runs, so only one line appears.
                         return Interpreter_SetString(p, a, u, nullptr, 1, 1);
                     },
                     2, error_line("Interpreter_SetString: NULL pointer\n")},
        RefusedWrite{"NullDateTime", 0, 0,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // A null date is passed on and caught by SetBuffer, so both layers print.
                         return Interpreter_SetDateTime(p, a, u, nullptr, 1, 1);
                     },
                     2,
                     error_line("Interpreter_SetBuffer: NULL pointer\n") +
                         error_line("Interpreter_SetDateTime: Interpreter_SetBuffer failed\n")},
        RefusedWrite{"NullUsedSize", 0, 0,
                     [](uint8_t **p, int32_t *a, int32_t *) {
                         // A null used-size pointer is also caught inside SetBuffer, not by
                         // SetString.
                         return Interpreter_SetString(p, a, nullptr, "x", 1, 1);
                     },
                     2,
                     error_line("Interpreter_SetBuffer: NULL pointer\n") +
                         error_line("Interpreter_SetString: Interpreter_SetBuffer failed\n")},
        RefusedWrite{"NegativeLength", 0, 0,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // A negative value length is refused with 10 before anything is read from
                         // the value.
                         return Interpreter_SetBuffer(p, a, u, "x", -1, 1, 1);
                     },
                     10, error_line("Interpreter_SetBuffer: wrong value length (-1)\n")},
        // Rounding up and adding the growth step must not wrap a 32-bit size.
        RefusedWrite{"LengthNearLimitOnEmptyState", 0, 0,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // INT32_MAX - 2 = 2147483645 rounds up to 2147483648 = 2^31, which does
                         // not fit int32 even before the header and spare are added; from empty
                         // state the writer reports 3, insufficient memory.
                         return Interpreter_SetBuffer(p, a, u, "x", INT32_MAX - 2, 1, 1);
                     },
                     3, error_line("Interpreter_SetBuffer: insufficient memory")},
        RefusedWrite{"LengthNearLimitOnGrowth", 128, 0,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // The same length from a 128-byte state takes the growth path and must
                         // also end in 3, with the old buffer untouched.
                         return Interpreter_SetBuffer(p, a, u, "x", INT32_MAX - 2, 1, 1);
                     },
                     3, error_line("Interpreter_SetBuffer: insufficient memory")},
        RefusedWrite{"LengthNearLimitWithoutGrow", 128, 0,
                     [](uint8_t **p, int32_t *a, int32_t *u) {
                         // With growth off, an oversize length gives 10, buffer too small, rather
                         // than 3.
                         return Interpreter_SetBuffer(p, a, u, "x", INT32_MAX, 1, 0);
                     },
                     10, error_line("Interpreter_SetBuffer: buffer too small")}),
    [](const testing::TestParamInfo<RefusedWrite> &info) { return info.param.name; });

// ---- search --------------------------------------------------------------

constexpr int32_t kWhole = INT32_MIN;

// One search scenario; offset and length are checked only when result is 0.
struct SearchCase {
    const char *name;
    Bytes buffer;
    int32_t size; // kWhole: the whole buffer
    int32_t code;
    int32_t result;
    int32_t offset;
    uint32_t length;
    std::string lines;
};

// Each case searches a copy in aligned storage, so alignment never decides a search result.
class Search : public Codec, public testing::WithParamInterface<SearchCase> {};

// Result 8 means the code is absent and is printed nowhere; size and layout errors give 10 with
// one line.
TEST_P(Search, FindsFirstFieldOrRefuses)
{
    const SearchCase &c = GetParam();
    Aligned in(c.buffer);
    // Seeded with -1 and 0xDEAD so a success that does not store both would be noticed.
    int32_t offset = -1;
    uint32_t length = 0xDEAD;
    int32_t result = -1;
    const std::string out = printed([&] {
        // kWhole stands for in.size(); other values, including negative ones, are passed as given.
        const int32_t size = c.size == kWhole ? in.size() : c.size;
        result = Interpreter_SearchCode(&offset, &length, in.data(), size, c.code);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.lines);
    // Refusals make no promise about the out arguments, so they are compared only on success.
    if (c.result == 0) {
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(length, c.length);
    }
}

// Three 12-byte fields with codes 1, 2, 3 at offsets 0, 12, 24 holding 10, 20, 30; 36 bytes in
// all.
const Bytes kThreeLongs = cat({w(1), w(4), w(10), w(2), w(4), w(20), w(3), w(4), w(30)});

// Offsets point at the field header and length is the raw length word. StepPastEnd: the field at
// 12 has length 9, padded to 12, so its step is 8 + 12 = 20 while 12 bytes remain; the message
// gives size, step and remaining, 24-20-12. Length words 0xFFFFFFFF and 0xFFFFFFF9 would wrap when
// rounded and increased by 8, and instead appear as a step of INT32_MAX. A found field's length is
// returned unchecked; readers check it.
INSTANTIATE_TEST_SUITE_P(
    Buffers, Search,
    testing::Values(
        SearchCase{"FirstField", kThreeLongs, kWhole, 1, 0, 0, 4, ""},
        SearchCase{"LastField", kThreeLongs, kWhole, 3, 0, 24, 4, ""},
        SearchCase{"FirstOfTwo", cat({w(5), w(1), b({9, 0, 0, 0}), w(7), w(0), w(5), w(4), w(1)}),
                   kWhole, 5, 0, 0, 1, ""},
        SearchCase{"StepsOverPaddedText",
                   cat({w(12002), w(6), chars("abcde"), b({0, 0, 0}), w(3), w(4), w(1)}), kWhole,
                   3, 0, 16, 4, ""},
        SearchCase{"AbsentIsQuiet", kThreeLongs, kWhole, 4, 8, 0, 0, ""},
        SearchCase{"OneFieldOfAnotherCode", cat({w(1), w(4), w(10)}), kWhole, 2, 8, 0, 0, ""},
        SearchCase{"SevenBytes", cat({w(1), b({0, 0, 0})}), kWhole, 1, 10, 0, 0,
                   error_line("Interpreter_SearchCode: buffer size too small (7 bytes)\n")},
        SearchCase{"NegativeSize", kThreeLongs, -4, 1, 10, 0, 0,
                   error_line(
                       "Interpreter_SearchCode: buffer size too small (4294967292 bytes)\n")},
        SearchCase{"StepPastEnd", cat({w(1), w(4), w(10), w(2), w(9), w(0)}), kWhole, 3, 10, 0, 0,
                   error_line("Interpreter_SearchCode: error during enumeration: 24-20-12\n")},
        // The length word is unsigned; rounding it up must not wrap to a small step.
        SearchCase{"LengthWordAllOnes", cat({w(1), w(0xFFFFFFFF), w(0), w(0), w(3), w(4), w(0)}),
                   kWhole, 3, 10, 0, 0,
                   error_line(
                       "Interpreter_SearchCode: error during enumeration: 28-2147483647-28\n")},
        SearchCase{"LengthWordJustBelowWrap",
                   cat({w(1), w(0xFFFFFFF9), w(0), w(0), w(3), w(4), w(0)}), kWhole, 3, 10, 0, 0,
                   error_line(
                       "Interpreter_SearchCode: error during enumeration: 28-2147483647-28\n")},
        SearchCase{"TrailingFragment", cat({w(1), w(4), w(10), w(0)}), kWhole, 3, 10, 0, 0,
                   error_line("Interpreter_SearchCode: error during enumeration: 16-12-4\n")},
        SearchCase{"SizeShorterThanBuffer", kThreeLongs, 12, 2, 8, 0, 0, ""},
        SearchCase{"FoundFieldLengthUnchecked", cat({w(1), w(0xFFFFFFFF)}), kWhole, 1, 0, 0,
                   0xFFFFFFFF, ""}),
    [](const testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

// Both out pointers may be null when only the result code is wanted; a null buffer is refused with
// 2.
TEST_F(Codec, SearchAcceptsNullOutArgumentsAndRefusesNullBuffer)
{
    Aligned in(kThreeLongs);
    EXPECT_EQ(Interpreter_SearchCode(nullptr, nullptr, in.data(), in.size(), 2), 0);
    int32_t result = -1;
    const std::string out =
        printed([&] { result = Interpreter_SearchCode(nullptr, nullptr, nullptr, 12, 2); });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(out, error_line("Interpreter_SearchCode: NULL pointer\n"));
}

// ---- copying readers -----------------------------------------------------

TEST_F(Codec, PointerReaderPointsIntoBuffer)
{
    // Code 2 sits at offset 12, so its value starts at 12 + 8 = 20; length is the word 5, not the
    // padded 8.
    Aligned in(cat({w(1), w(4), w(10), w(2), w(5), chars("hello"), b({0, 0, 0})}));
    const uint8_t *value = nullptr;
    int32_t length = 0;
    EXPECT_EQ(Interpreter_GetBufferPtr(&value, &length, 2, in.data(), in.size()), 0);
    EXPECT_EQ(value, in.data() + 20);
    EXPECT_EQ(length, 5);
    // The length out pointer may be null here; only the value pointer is required.
    EXPECT_EQ(Interpreter_GetBufferPtr(&value, nullptr, 1, in.data(), in.size()), 0);
    EXPECT_EQ(value, in.data() + 8);
}

struct ReadCase {
    const char *name;
    Bytes buffer;
    // Offset passed to Aligned, so 2 gives an address that is 2 past a 4-aligned one.
    size_t misalign; // bytes by which the buffer is shifted off 4-alignment
    int32_t result;
    std::string lines; // "%p" stands for the field address
};

class LongReads : public Codec, public testing::WithParamInterface<ReadCase> {};

TEST_P(LongReads, ReadFirstLongOrRefuse)
{
    const ReadCase &c = GetParam();
    // misalign shifts data() off 4-alignment; zero keeps it aligned.
    Aligned in(c.buffer, c.misalign);
    int32_t value = 0;
    int32_t result = -1;
    const std::string out =
        printed([&] { result = Interpreter_GetLong(&value, 7, in.data(), in.size()); });
    EXPECT_EQ(result, c.result);
    std::string lines = c.lines;
    // The library prints the field address as a decimal integer, so the placeholder is replaced
    // with the same decimal text.
    const size_t at = lines.find("%p");
    if (at != std::string::npos)
        lines.replace(at, 2, std::to_string(reinterpret_cast<uintptr_t>(in.data())));
    EXPECT_EQ(out, lines);
    if (c.result == 0) {
        // -123456 is the value of the first code-7 field in FirstOfTwo, the only success case.
        EXPECT_EQ(value, -123456);
    }
}

// FirstOfTwo skips the code-1 field and reads the first code-7 field at 12. An 8-byte value cannot
// fill a 4-byte long, so 10. ValuePastEnd: the search returns code 7 at 12, then the pointer
// reader finds 20 + 8 > 24 and gives 9. StepOverFieldPastEnd: the code-1 field's step 16 exceeds
// the 12-byte buffer, so the search fails with 10 and the pointer reader adds no line of its own.
INSTANTIATE_TEST_SUITE_P(
    Fields, LongReads,
    testing::Values(
        ReadCase{"FirstOfTwo", cat({w(1), w(4), w(5), w(7), w(4), w(uint32_t(-123456)), w(7), w(4),
                                    w(99)}),
                 0, 0, ""},
        ReadCase{"Absent", cat({w(1), w(4), w(5)}), 0, 8, ""},
        ReadCase{"EightByteValue", cat({w(7), w(8), w(1), w(2)}), 0, 10,
                 error_line("Interpreter_GetBuffer: buffer too small\n") +
                     error_line("Interpreter_GetLong: Interpreter_GetBuffer failed\n")},
        ReadCase{"ValuePastEnd", cat({w(1), w(4), w(5), w(7), w(8), w(1)}), 0, 9,
                 error_line("Interpreter_GetBufferPtr: Wrong data size\n") +
                     error_line("Interpreter_GetBuffer: Interpreter_GetBufferPtr failed\n") +
                     error_line("Interpreter_GetLong: Interpreter_GetBuffer failed\n")},
        ReadCase{"ValueLengthAllOnes", cat({w(7), w(0xFFFFFFFF), w(1)}), 0, 9,
                 error_line("Interpreter_GetBufferPtr: Wrong data size\n") +
                     error_line("Interpreter_GetBuffer: Interpreter_GetBufferPtr failed\n") +
                     error_line("Interpreter_GetLong: Interpreter_GetBuffer failed\n")},
        ReadCase{"StepOverFieldPastEnd", cat({w(1), w(8), w(5)}), 0, 10,
                 error_line("Interpreter_SearchCode: error during enumeration: 12-16-12\n") +
                     error_line("Interpreter_GetBuffer: Interpreter_GetBufferPtr failed\n") +
                     error_line("Interpreter_GetLong: Interpreter_GetBuffer failed\n")},
        ReadCase{"Misaligned", cat({w(7), w(4), w(1)}), 2, 9,
                 error_line("Interpreter_GetBufferPtr: ptr not 4-aligned (%p)\n") +
                     error_line("Interpreter_GetBuffer: Interpreter_GetBufferPtr failed\n") +
                     error_line("Interpreter_GetLong: Interpreter_GetBuffer failed\n")}),
    [](const testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

TEST_F(Codec, ShortLongFillsOnlyItsBytes)
{
    // A 2-byte value is copied into the low bytes of the zeroed result, giving 0x1234; the upper
    // bytes keep their previous content.
    Aligned in(cat({w(7), w(2), b({0x34, 0x12, 0, 0})}));
    int32_t value = 0;
    EXPECT_EQ(Interpreter_GetLong(&value, 7, in.data(), in.size()), 0);
    EXPECT_EQ(value, 0x1234);
}

// The field built from value always carries code MV_DATA_CODE_NETBIOSNAME, with destination_size
// passed to the reader unchanged.
struct StringCase {
    const char *name;
    Bytes value; // the field's value; its length is the length word
    int32_t destination_size;
    int32_t result;
    std::string text;
};

class StringReads : public Codec, public testing::WithParamInterface<StringCase> {};

TEST_P(StringReads, TerminateInsideDestination)
{
    const StringCase &c = GetParam();
    // Pads the value to a multiple of 4 while the length word keeps the unpadded size.
    Bytes padded = c.value;
    padded.resize((padded.size() + 3) / 4 * 4, 0);
    Aligned in(cat({w(MV_DATA_CODE_NETBIOSNAME), w(uint32_t(c.value.size())), padded}));
    // 16 'Z' guard bytes; bytes past destination_size must stay 'Z' whatever the result.
    std::vector<char> destination(16, 'Z');
    int32_t result = -1;
    const std::string out = printed([&] {
        result = Interpreter_GetString(destination.data(), c.destination_size,
                                       MV_DATA_CODE_NETBIOSNAME, in.data(), in.size());
    });
    EXPECT_EQ(result, c.result);
    if (c.result == 0) {
        EXPECT_EQ(std::string(destination.data()), c.text);
        EXPECT_EQ(out, "");
    } else {
        // Failure texts vary by case, so only their presence is checked here; the next test pins
        // the exact lines.
        EXPECT_NE(out, "");
    }
    // Never a byte past the destination size.
    for (size_t i = size_t(std::max(c.destination_size, 0)); i < destination.size(); ++i)
        EXPECT_EQ(destination[i], 'Z') << i;
}

// FourCharactersTooLong: five bytes with terminator exceed 4, so 10. An unterminated "abcd"
// filling all 4 bytes has its last byte replaced by the terminator and reads back "abc"; "ab" gets
// its terminator inside the destination. Sizes 0 and -1 are refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, StringReads,
    testing::Values(StringCase{"ThreeCharacters", cat({chars("abc"), b({0})}), 4, 0, "abc"},
                    StringCase{"FourCharactersTooLong", cat({chars("abcd"), b({0})}), 4, 10, ""},
                    StringCase{"FillsDestinationWithoutTerminator", chars("abcd"), 4, 0, "abc"},
                    StringCase{"UnterminatedShorterValue", chars("ab"), 4, 0, "ab"},
                    StringCase{"EmptyValue", {}, 4, 0, ""},
                    StringCase{"DestinationSizeZero", {}, 0, 10, ""},
                    StringCase{"DestinationSizeNegative", cat({chars("a"), b({0})}), -1, 10, ""}),
    [](const testing::TestParamInfo<StringCase> &info) { return info.param.name; });

TEST_F(Codec, StringReadFailuresPrintEachLayer)
{
    // Length word 5 ("abcd" and terminator), value padded to 8.
    Aligned in(cat({w(3), w(5), chars("abcd"), b({0, 0, 0, 0})}));
    char text[4] = {};
    int32_t result = -1;
    std::string out =
        printed([&] { result = Interpreter_GetString(text, 4, 3, in.data(), in.size()); });
    // 5 bytes exceed the 4-byte destination, so GetBuffer refuses and GetString adds its own line.
    EXPECT_EQ(result, 10);
    EXPECT_EQ(out, error_line("Interpreter_GetBuffer: buffer too small\n") +
                       error_line("Interpreter_GetString: Interpreter_GetBuffer failed\n"));

    // A zero size is refused by GetString itself, before any lookup, so only one line.
    out = printed([&] { result = Interpreter_GetString(text, 0, 3, in.data(), in.size()); });
    EXPECT_EQ(result, 10);
    EXPECT_EQ(out, error_line("Interpreter_GetString: destination size 0 too small\n"));

    // A null destination passes GetString and is caught in GetBuffer.
    out = printed([&] { result = Interpreter_GetString(nullptr, 4, 3, in.data(), in.size()); });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(out, error_line("Interpreter_GetBuffer: NULL pointer\n") +
                       error_line("Interpreter_GetString: Interpreter_GetBuffer failed\n"));
}

TEST_F(Codec, DateTimeCopiesTwelveBytesUnchanged)
{
    // Twelve value bytes copied as stored; E8 07 reads back as year 2024 and the two-byte fields
    // after it as 1 to 4.
    Aligned in(cat({w(0x300000), w(12), b({3, 11, 0xE8, 0x07, 1, 0, 2, 0, 3, 0, 4, 0})}));
    DateTime_T clock{};
    EXPECT_EQ(Interpreter_GetDateTime(&clock, MV_DATA_CODE_LOCAL_DATETIME, in.data(), in.size()),
              0);
    EXPECT_EQ(clock.day_or_month, 3);
    EXPECT_EQ(clock.month_or_day, 11);
    EXPECT_EQ(clock.year, 2024);
    EXPECT_EQ(clock.hour, 1);
    EXPECT_EQ(clock.minute, 2);
    EXPECT_EQ(clock.second, 3);
    EXPECT_EQ(clock.millisecond, 4);

    int32_t result = -1;
    const std::string out = printed([&] {
        // A null destination is caught in GetBuffer, and GetDateTime reports the failure.
        result = Interpreter_GetDateTime(nullptr, 0x300000, in.data(), in.size());
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(out, error_line("Interpreter_GetBuffer: NULL pointer\n") +
                       error_line("Interpreter_GetDateTime: Interpreter_GetBuffer failed\n"));
}

TEST_F(Codec, CopyReaderChecksDestinationAndOutLength)
{
    // Length 3 exactly fills the 3-byte destination, so no padding byte is copied.
    Aligned in(cat({w(1), w(3), b({1, 2, 3, 0})}));
    uint8_t out_bytes[3] = {};
    int32_t length = 0;
    EXPECT_EQ(Interpreter_GetBuffer(out_bytes, 3, &length, 1, in.data(), in.size()), 0);
    EXPECT_EQ(Bytes(out_bytes, out_bytes + 3), b({1, 2, 3}));
    EXPECT_EQ(length, 3);
    int32_t result = -1;
    // Unlike GetBufferPtr, the copying reader requires the length out pointer and refuses null
    // with 2.
    const std::string out = printed(
        [&] { result = Interpreter_GetBuffer(out_bytes, 3, nullptr, 1, in.data(), in.size()); });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(out, error_line("Interpreter_GetBuffer: NULL pointer\n"));
    // The value out pointer is the one argument GetBufferPtr refuses as null.
    EXPECT_EQ(printed([&] {
                  EXPECT_EQ(Interpreter_GetBufferPtr(nullptr, &length, 1, in.data(), in.size()), 2);
              }),
              error_line("Interpreter_GetBufferPtr: NULL pointer\n"));
}

// ---- every occurrence ----------------------------------------------------

class Sequential : public Codec {
protected:
    // Calls the reader with the fixture arrays and a capacity no larger than their 10 slots; code
    // 9 by default.
    int32_t read(Aligned &in, int32_t capacity, int32_t code = 9)
    {
        return Interpreter_GetSequentialBuffersPtr(values, lengths, &count, capacity, code,
                                                   in.data(), in.size());
    }
    const uint8_t *values[10] = {};
    int32_t lengths[10] = {};
    // Starts at -1 so a call that never writes the count is noticed.
    int32_t count = -1;
};

// Code 9 at 0 (value at 8, length 4), code 1 at 12, code 9 at 24 (value at 32, length 8); 40
// bytes.
const Bytes kTwoGroups = cat({w(9), w(4), w(100), w(1), w(4), w(0), w(9), w(8), w(200), w(201)});

TEST_F(Sequential, ReportsEveryOccurrenceInOrder)
{
    Aligned in(kTwoGroups);
    // Occurrences come back in buffer order as pointers into the input, not copies.
    EXPECT_EQ(read(in, 10), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(values[0], in.data() + 8);
    EXPECT_EQ(lengths[0], 4);
    EXPECT_EQ(values[1], in.data() + 32);
    EXPECT_EQ(lengths[1], 8);
}

TEST_F(Sequential, StopsAtCapacity)
{
    Aligned in(kTwoGroups);
    // Capacity 1 stops after the first match even though a second exists.
    EXPECT_EQ(read(in, 1), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(values[0], in.data() + 8);
    // Capacity 0 reports count 0 with result 0.
    EXPECT_EQ(read(in, 0), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(Sequential, AbsentCodeIsNoError)
{
    Aligned in(kTwoGroups);
    EXPECT_EQ(printed([&] { EXPECT_EQ(read(in, 10, 5), 0); }), "");
    EXPECT_EQ(count, 0);
    // An empty buffer yields 0 and count 0, unlike a direct search, which refuses fewer than 8
    // bytes.
    Aligned empty(Bytes{});
    EXPECT_EQ(read(empty, 10), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(Sequential, StrayBytesAfterLastFieldFound)
{
    // After the second match a 4-byte window remains, too small for a header, so 10; matches found
    // before the failure stay counted.
    Aligned in(cat({kTwoGroups, w(0)}));
    int32_t result = -1;
    const std::string out = printed([&] { result = read(in, 10); });
    EXPECT_EQ(result, 10);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out, error_line("Interpreter_SearchCode: buffer size too small (4 bytes)\n") +
                       error_line("Interpreter_GetSequentialBuffersPtr: Interpreter_SearchCode "
                                  "failed"));
}

TEST_F(Sequential, EnumerationErrorNamesTheWindow)
{
    // The second window starts after the first group, at offset 12.
    Aligned in(cat({w(9), w(4), w(1), w(1), w(20), w(0), w(9), w(0)}));
    int32_t result = -1;
    const std::string out = printed([&] { result = read(in, 10); });
    EXPECT_EQ(result, 10);
    EXPECT_EQ(count, 1);
    // The window is 32 - 12 = 20 bytes and its first field has length 20, step 28 > 20.
    EXPECT_EQ(out, error_line("Interpreter_SearchCode: error during enumeration: 20-28-20\n") +
                       error_line("Interpreter_GetSequentialBuffersPtr: Interpreter_SearchCode "
                                  "failed"));
}

TEST_F(Sequential, RefusesValueRunningPastBuffer)
{
    // The second code-9 field at 12 claims 64 bytes in a 24-byte buffer, so 9, while the first
    // match stays counted.
    Aligned in(cat({w(9), w(4), w(1), w(9), w(64), w(0)}));
    int32_t result = -1;
    const std::string out = printed([&] { result = read(in, 10); });
    EXPECT_EQ(result, 9);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out, error_line("Interpreter_GetSequentialBuffersPtr: Wrong data size\n"));
}

TEST_F(Sequential, NullArguments)
{
    Aligned in(kTwoGroups);
    EXPECT_EQ(printed([&] {
                  // A null lengths array is refused by the reader itself with 2.
                  EXPECT_EQ(Interpreter_GetSequentialBuffersPtr(values, nullptr, &count, 10, 9,
                                                                in.data(), in.size()),
                            2);
              }),
              error_line("Interpreter_GetSequentialBuffersPtr: NULL pointer\n"));
    EXPECT_EQ(printed([&] {
                  // A null input buffer passes the reader and is caught by SearchCode, giving two
                  // lines.
                  EXPECT_EQ(Interpreter_GetSequentialBuffersPtr(values, lengths, &count, 10, 9,
                                                                nullptr, 12),
                            2);
              }),
              error_line("Interpreter_SearchCode: NULL pointer\n") +
                  error_line("Interpreter_GetSequentialBuffersPtr: Interpreter_SearchCode failed"));
}

// ---- delete --------------------------------------------------------------

struct DeleteCase {
    const char *name;
    Bytes buffer;
    // Bounds the search, while used is the writer size the deletion shrinks; they differ in the
    // refusal cases.
    int32_t search_size;
    int32_t used;
    int32_t code;
    int32_t result;
    Bytes after; // the first `used` bytes afterwards
    int32_t used_after;
    std::string lines;
};

class Delete : public Codec, public testing::WithParamInterface<DeleteCase> {};

TEST_P(Delete, RemovesFirstFieldOnly)
{
    const DeleteCase &c = GetParam();
    Aligned in(c.buffer);
    int32_t used_size = c.used;
    int32_t result = -1;
    const std::string out = printed(
        [&] { result = Interpreter_DeleteField(in.data(), c.search_size, &used_size, c.code); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.lines);
    EXPECT_EQ(used_size, c.used_after);
    // Only the leading after.size() bytes are compared; bytes past the new used size are not
    // specified.
    EXPECT_EQ(Bytes(in.data(), in.data() + c.after.size()), c.after);
}

// Middle: bytes 12 to 24 go, the third field moves to 12, used 36 becomes 24. PaddedFirst: the
// 12-byte padded text goes and used drops 24 to 12. FieldRunsPastSearchSize: length 40 does not
// fit 24, so 9. FieldBeyondUsedSize: code 3 ends at 36, past used 24, so 10 with nothing moved.
INSTANTIATE_TEST_SUITE_P(
    Fields, Delete,
    testing::Values(
        DeleteCase{"Middle", kThreeLongs, 36, 36, 2, 0,
                   cat({w(1), w(4), w(10), w(3), w(4), w(30)}), 24, ""},
        DeleteCase{"Last", kThreeLongs, 36, 36, 3, 0, cat({w(1), w(4), w(10), w(2), w(4), w(20)}),
                   24, ""},
        DeleteCase{"PaddedFirst", cat({w(5), w(3), chars("ab"), b({0, 0}), w(6), w(4), w(60)}), 24,
                   24, 5, 0, cat({w(6), w(4), w(60)}), 12, ""},
        DeleteCase{"FirstOfTwoWithSameCode", cat({w(2), w(4), w(1), w(2), w(4), w(2)}), 24, 24, 2,
                   0, cat({w(2), w(4), w(2)}), 12, ""},
        DeleteCase{"Absent", kThreeLongs, 36, 36, 4, 8, kThreeLongs, 36, ""},
        DeleteCase{"SearchSizeTooSmall", kThreeLongs, 4, 36, 1, 10, kThreeLongs, 36,
                   error_line("Interpreter_SearchCode: buffer size too small (4 bytes)\n")},
        DeleteCase{"FieldRunsPastSearchSize", cat({w(1), w(4), w(10), w(2), w(40), w(20)}), 24, 24,
                   2, 9, cat({w(1), w(4), w(10), w(2), w(40), w(20)}), 24,
                   error_line("Interpreter_DeleteField: Wrong data size\n")},
        DeleteCase{"FieldBeyondUsedSize", kThreeLongs, 36, 24, 3, 10, kThreeLongs, 24,
                   error_line("Interpreter_DeleteField: field beyond the used size (end: 36, "
                              "used: 24)\n")}),
    [](const testing::TestParamInfo<DeleteCase> &info) { return info.param.name; });

TEST_F(Codec, DeleteRefusesNullAndMisalignedFields)
{
    int32_t used_size = 12;
    // A null buffer is refused with 2, with the word "parameter" in its message.
    EXPECT_EQ(printed([&] { EXPECT_EQ(Interpreter_DeleteField(nullptr, 12, &used_size, 1), 2); }),
              error_line("Interpreter_DeleteField: NULL parameter\n"));
    // Offset 1 makes data() misaligned, refused with 9 and the address printed in decimal.
    Aligned in(cat({w(1), w(4), w(10)}), 1);
    EXPECT_EQ(printed([&] { EXPECT_EQ(Interpreter_DeleteField(in.data(), 12, &used_size, 1), 9); }),
              error_line("Interpreter_DeleteField: ptr not 4-aligned (" +
                         std::to_string(reinterpret_cast<uintptr_t>(in.data())) + ")\n"));
    // Neither refusal changed the used size.
    EXPECT_EQ(used_size, 12);
}

// ---- images --------------------------------------------------------------

Bytes image_field(uint32_t header_size, uint32_t image_size, uint32_t length, const Bytes &image)
{
    // The value is ten words of header (third the header size, fourth the image size, fifth and
    // sixth the two words handed back) and then the image, padded to 4. The length word is passed
    // separately so cases can make it disagree with the value.
    Bytes value = cat({w(0xAAAA), w(0xBBBB), w(header_size), w(image_size), w(0x11111111),
                       w(0x22222222), w(0), w(0), w(0), w(0), image});
    value.resize((value.size() + 3) / 4 * 4, 0);
    return cat({w(0x7000), w(length), value});
}

class Images : public Codec {
protected:
    const uint8_t *pointer = nullptr;
    // Only 8 bytes, so each destination size a case passes is checked against the field before any
    // copy.
    uint8_t destination[8] = {};
    uint32_t image_size = 0;
    uint32_t word_1 = 0;
    uint32_t word_2 = 0;
};

TEST_F(Images, CopyAndPointerReadImageBytes)
{
    // A 12-byte code-1 field comes first, so the image field starts at 12; its length 45 is 40 +
    // 5.
    Aligned in(cat({w(1), w(4), w(0), image_field(40, 5, 45, b({1, 2, 3, 4, 5}))}));
    EXPECT_EQ(Interpreter_GetImage(destination, 5, &image_size, &word_1, &word_2, 0x7000,
                                   in.data(), in.size()),
              0);
    EXPECT_EQ(Bytes(destination, destination + 5), b({1, 2, 3, 4, 5}));
    EXPECT_EQ(image_size, 5u);
    EXPECT_EQ(word_1, 0x11111111u);
    EXPECT_EQ(word_2, 0x22222222u);

    EXPECT_EQ(Interpreter_GetImagePtr(&pointer, &image_size, &word_1, &word_2, 0x7000, in.data(),
                                      in.size()),
              0);
    // Image bytes start after the preceding field, the field header and the 40-byte header: 12 + 8
    // + 40 = 60.
    EXPECT_EQ(pointer, in.data() + 12 + 8 + 40);
    EXPECT_EQ(image_size, 5u);
}

struct ImageCase {
    const char *name;
    Bytes buffer;
    uint32_t destination_size;
    int32_t result;
    std::string copy_lines; // "%s" stands for the reader's name
    // False where only the copying reader's destination check fails and the pointer reader
    // succeeds.
    bool pointer_reader_refuses;
};

class ImageRefusals : public Images, public testing::WithParamInterface<ImageCase> {};

// Replaces every "%s", since one expected text may name the reader more than once.
std::string with_reader(std::string lines, const std::string &reader)
{
    for (size_t at; (at = lines.find("%s")) != std::string::npos;)
        lines.replace(at, 2, reader);
    return lines;
}

TEST_P(ImageRefusals, BothReaders)
{
    const ImageCase &c = GetParam();
    Aligned in(c.buffer);
    int32_t result = -1;
    std::string out = printed([&] {
        result = Interpreter_GetImage(destination, c.destination_size, &image_size, &word_1,
                                      &word_2, 0x7000, in.data(), in.size());
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, with_reader(c.copy_lines, "Interpreter_GetImage"));

    out = printed([&] {
        result = Interpreter_GetImagePtr(&pointer, &image_size, &word_1, &word_2, 0x7000, in.data(),
                                         in.size());
    });
    // Both readers share the header checks, so when both refuse they print the same lines under
    // their own names.
    if (c.pointer_reader_refuses) {
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, with_reader(c.copy_lines, "Interpreter_GetImagePtr"));
    } else {
        EXPECT_EQ(result, 0);
    }
}

// HeaderSize44: the header-size word is 44, not 40, so 9. ImageRunsPastValue: 40 + 9 = 49 > 44.
// ImageSizeAllOnes: the destination size is also all ones, so only the fit check can refuse, and
// 40 + 0xFFFFFFFF must not wrap below 44. ValueShorterThanHeader: 12 < 40. ValuePastBuffer: a
// 48-byte value in a 20-byte buffer fails in the pointer reader. DestinationTooSmall: 5 image
// bytes into 4.
INSTANTIATE_TEST_SUITE_P(
    Fields, ImageRefusals,
    testing::Values(
        ImageCase{"HeaderSize44", image_field(44, 4, 44, b({1, 2, 3, 4})), 8, 9,
                  error_line("%s: wrong tbanco size 44 instead of 40"), true},
        ImageCase{"ImageRunsPastValue", image_field(40, 9, 44, b({1, 2, 3, 4})), 16, 9,
                  error_line("%s: image of 9 bytes runs past its field of 44 bytes"), true},
        ImageCase{"ImageSizeAllOnes", image_field(40, 0xFFFFFFFF, 44, b({1, 2, 3, 4})), 0xFFFFFFFF,
                  9, error_line("%s: image of 4294967295 bytes runs past its field of 44 bytes"),
                  true},
        ImageCase{"ValueShorterThanHeader", cat({w(0x7000), w(12), w(0), w(0), w(40)}), 8, 9,
                  error_line("%s: field of 12 bytes too short for a tbanco"), true},
        ImageCase{"ValuePastBuffer", cat({w(0x7000), w(48), w(0), w(0), w(40)}), 8, 9,
                  error_line("Interpreter_GetBufferPtr: Wrong data size\n") +
                      error_line("%s: Interpreter_GetBufferPtr failed"),
                  true},
        ImageCase{"Absent", cat({w(1), w(4), w(0)}), 8, 8, "", true},
        ImageCase{"DestinationTooSmall", image_field(40, 5, 45, b({1, 2, 3, 4, 5})), 4, 10,
                  error_line("Interpreter_GetImage: buffer too small\n"), false}),
    [](const testing::TestParamInfo<ImageCase> &info) { return info.param.name; });

TEST_F(Images, NullArguments)
{
    Aligned in(image_field(40, 1, 41, b({1})));
    // A null word_1 pointer is refused by GetImage itself with 2.
    EXPECT_EQ(printed([&] {
                  EXPECT_EQ(Interpreter_GetImage(destination, 8, &image_size, nullptr, &word_2,
                                                 0x7000, in.data(), in.size()),
                            2);
              }),
              error_line("Interpreter_GetImage: NULL pointer"));
    // A null image pointer out is refused by GetImagePtr with 2.
    EXPECT_EQ(printed([&] {
                  EXPECT_EQ(Interpreter_GetImagePtr(nullptr, &image_size, &word_1, &word_2, 0x7000,
                                                    in.data(), in.size()),
                            2);
              }),
              error_line("Interpreter_GetImagePtr: NULL pointer"));
}

} // namespace
