/*
 * Checks how a factory parameter record is encoded into a payload of fields, and how such a
 * payload is read back into a record. Each field is a 32-bit little-endian code, a 32-bit length,
 * and the value padded to whole 32-bit words. Head i travels as a group under code 3040 + i, and
 * the group's value holds that head's own fields. Unset values (numbers of -1, empty texts) are
 * left out when writing and come back as -1 and empty when reading. PutFactoryParam fills a
 * growable buffer given as data, used and allocated. ExtractFactoryParam reads a buffer of a given
 * size and returns 8 or 10 for malformed answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "client/factory_param.h"
#include "quentix_wire.h"

namespace {

// Filling with 0xFF makes every int32 -1; the texts need their first byte cleared, since 0xFF
// bytes are not an empty string, and the loop clears every head, not only those below head_count.
FactoryParam_T unset_record()
{
    FactoryParam_T p;
    std::memset(&p, 0xFF, sizeof p); // every number -1
    p.text_3002[0] = '\0';
    for (HeadInfo_T &h : p.heads)
        h.text_3021[0] = '\0';
    return p;
}

// The record of the documented example: "AB", 7, one head "H" with 5, all else unset.
FactoryParam_T example_record()
{
    FactoryParam_T p = unset_record();
    std::strcpy(p.text_3002, "AB");
    p.value_3001 = 7;
    p.head_count = 1;
    std::strcpy(p.heads[0].text_3021, "H");
    p.heads[0].value_3022 = 5;
    return p;
}

// Each plain field takes 12 bytes: a code word, a length word and one value word. "AB" has length
// 3 because it counts its terminator, padded to 4. The group's length of 24 is its two inner
// fields of 12 each. Total: 3 × 12 + 8 + 24 = 68 bytes.
const std::vector<uint8_t> kExamplePayload = {
    0xBA, 0x0B, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'A', 'B', 0x00, 0x00,        // 3002 "AB"
    0xB9, 0x0B, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,      // 3001 = 7
    0xCC, 0x0B, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,      // 3020 = 1
    0xE0, 0x0B, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,                              // 3040, 24 bytes:
    0xCD, 0x0B, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'H', 0x00, 0x00, 0x00,       //   3021 "H"
    0xCE, 0x0B, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,      //   3022 = 5
};

// Fields given as code, length word and value words (values padded by the caller),
// as a received answer.
std::vector<uint8_t> le_bytes(const std::vector<uint32_t> &words)
{
    // Each word is split lowest byte first, matching the little-endian words of the payload.
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

wire::Aligned from_words(std::initializer_list<uint32_t> words)
{
    return wire::Aligned(le_bytes(words));
}

// Holds the three out-arguments of PutFactoryParam; the destructor releases with std::free
// whatever buffer data ends up holding, including one the test allocates with calloc; bytes()
// copies the first used bytes.
struct Payload {
    uint8_t *data = nullptr;
    int32_t used = 0;
    int32_t allocated = 0;
    ~Payload() { std::free(data); }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data, data + used); }
};

// Only heads below head_count are compared, and each head's numbers are compared as one block of
// eight int32 starting at value_3022, the same run the tests write through a pointer.
void expect_same(const FactoryParam_T &a, const FactoryParam_T &b)
{
    EXPECT_STREQ(a.text_3002, b.text_3002);
    EXPECT_EQ(a.value_3001, b.value_3001);
    EXPECT_EQ(a.value_3003, b.value_3003);
    EXPECT_EQ(a.value_3004, b.value_3004);
    EXPECT_EQ(a.value_3005, b.value_3005);
    EXPECT_EQ(a.value_3006, b.value_3006);
    EXPECT_EQ(a.value_3007, b.value_3007);
    EXPECT_EQ(a.value_3008, b.value_3008);
    ASSERT_EQ(a.head_count, b.head_count);
    for (int i = 0; i < a.head_count; ++i) {
        SCOPED_TRACE("head " + std::to_string(i));
        EXPECT_STREQ(a.heads[i].text_3021, b.heads[i].text_3021);
        EXPECT_EQ(std::memcmp(&a.heads[i].value_3022, &b.heads[i].value_3022, 8 * sizeof(int32_t)), 0);
    }
}

TEST(PutFactoryParam, DocumentedExampleIs68Bytes)
{
    const FactoryParam_T p = example_record();
    Payload out;
    ASSERT_EQ(PutFactoryParam(&p, &out.data, &out.used, &out.allocated), NTCP_OK);
    EXPECT_EQ(out.bytes(), kExamplePayload);
}

TEST(PutFactoryParam, HeadCountZeroIsWrittenMinusOneIsNot)
{
    FactoryParam_T p = example_record();
    // A count of 0 is a real value: after the 24 bytes of 3002 and 3001, the field 3020 = 0 is
    // written with no group after it, 36 bytes in all.
    p.head_count = 0;
    Payload out;
    ASSERT_EQ(PutFactoryParam(&p, &out.data, &out.used, &out.allocated), NTCP_OK);
    const uint8_t head_count_zero[] = {0xCC, 0x0B, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}; // 3020 = 0
    std::vector<uint8_t> expected(24 + sizeof head_count_zero);
    std::copy_n(kExamplePayload.begin(), 24, expected.begin()); // 3002, 3001
    std::copy(std::begin(head_count_zero), std::end(head_count_zero), expected.begin() + 24);
    EXPECT_EQ(out.bytes(), expected);

    // A count of -1 is unset: the reused Payload gets only the first 24 bytes, with neither 3020
    // nor a group, and used drops from 36 to 24.
    p.head_count = -1;
    ASSERT_EQ(PutFactoryParam(&p, &out.data, &out.used, &out.allocated), NTCP_OK);
    EXPECT_EQ(out.bytes(), std::vector<uint8_t>(kExamplePayload.begin(), kExamplePayload.begin() + 24));
}

TEST(PutFactoryParam, RebuildsThePayloadFromItsStartInTheSameMemory)
{
    const FactoryParam_T p = example_record();
    Payload out;
    out.allocated = 512;
    out.data = static_cast<uint8_t *>(std::calloc(1, out.allocated));
    uint8_t *const memory = out.data;
    // With used at 300 from before, Put still writes from offset 0; 512 bytes hold the 68 needed,
    // so the same block is kept, allocated stays 512 and used becomes 68.
    out.used = 300; // left from an earlier payload
    ASSERT_EQ(PutFactoryParam(&p, &out.data, &out.used, &out.allocated), NTCP_OK);
    EXPECT_EQ(out.data, memory);
    EXPECT_EQ(out.allocated, 512);
    EXPECT_EQ(out.bytes(), kExamplePayload);
}

TEST(PutFactoryParam, UnterminatedTextCarriesFifteenCharacters)
{
    FactoryParam_T p = example_record();
    p.head_count = -1;
    // With no terminator anywhere in the field, only its first 15 characters are encoded; a
    // head_count of -1 keeps the payload to the text and 3001.
    std::memset(p.text_3002, 'x', sizeof p.text_3002);
    Payload out;
    ASSERT_EQ(PutFactoryParam(&p, &out.data, &out.used, &out.allocated), NTCP_OK);
    FactoryParam_T back;
    ASSERT_EQ(ExtractFactoryParam(&back, out.data, out.used), NTCP_OK);
    EXPECT_EQ(std::string(back.text_3002), std::string(15, 'x'));
}

TEST(PutFactoryParam, NullArguments)
{
    const FactoryParam_T p = example_record();
    Payload out;
    testing::internal::CaptureStdout();
    // A null record, data pointer or used pointer each gives NTCP_ERR_NULL_PARAMETER and prints
    // one line.
    EXPECT_EQ(PutFactoryParam(nullptr, &out.data, &out.used, &out.allocated), NTCP_ERR_NULL_PARAMETER);
    EXPECT_EQ(PutFactoryParam(&p, nullptr, &out.used, &out.allocated), NTCP_ERR_NULL_PARAMETER);
    EXPECT_EQ(PutFactoryParam(&p, &out.data, nullptr, &out.allocated), NTCP_ERR_NULL_PARAMETER);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] - PutFactoryParam: NULL parameter\n"
                                                      "[ERROR] - PutFactoryParam: NULL parameter\n"
                                                      "[ERROR] - PutFactoryParam: NULL parameter\n");
}

TEST(ExtractFactoryParam, DocumentedExample)
{
    const wire::Aligned a(kExamplePayload);
    FactoryParam_T got;
    // Filling with 0x33 makes any field the reader fails to write show up as a mismatch.
    std::memset(&got, 0x33, sizeof got);
    ASSERT_EQ(ExtractFactoryParam(&got, a.data(), a.size()), NTCP_OK);
    expect_same(got, example_record());
}

TEST(ExtractFactoryParam, NoFactoryFieldsGiveAnUnsetRecord)
{
    // Code 12000 is no factory field and is passed over; the reader still writes every number as
    // -1 and the text as empty, which the 0x33 fill would otherwise expose.
    const wire::Aligned a = from_words({12000, 4, 1234}); // a serial number only
    FactoryParam_T got;
    std::memset(&got, 0x33, sizeof got);
    ASSERT_EQ(ExtractFactoryParam(&got, a.data(), a.size()), NTCP_OK);
    EXPECT_STREQ(got.text_3002, "");
    for (int32_t v : {got.value_3001, got.value_3003, got.value_3004, got.value_3005, got.value_3006,
                      got.value_3007, got.value_3008, got.head_count})
        EXPECT_EQ(v, -1);
}

TEST(ExtractFactoryParam, FieldOrderDoesNotMatter)
{
    // Head group first, then the count, then a value.
    const wire::Aligned a = from_words({3040, 12, 3023, 4, 44, 3020, 4, 1, 3008, 4, 88});
    FactoryParam_T got;
    ASSERT_EQ(ExtractFactoryParam(&got, a.data(), a.size()), NTCP_OK);
    EXPECT_EQ(got.value_3008, 88);
    EXPECT_EQ(got.head_count, 1);
    EXPECT_EQ(got.heads[0].value_3023, 44);
    EXPECT_EQ(got.heads[0].value_3022, -1);
    EXPECT_STREQ(got.heads[0].text_3021, "");
}

TEST(ExtractFactoryParam, Refusals)
{
    struct Case {
        const char *what;
        wire::Aligned answer;
        int32_t result;
        const char *text;
    } cases[] = {
        {"a group announced but missing", from_words({3020, 4, 2, 3040, 12, 3022, 4, 1}), 8,
         "ExtractFactoryParam: Interpreter_GetBufferPtr HEAD_INFO_0 + 1"},
        {"text longer than 15 characters", from_words({3002, 20, 0x41414141, 0x41414141, 0x41414141, 0x41414141, 0x41}),
         10, "ExtractFactoryParam: Interpreter_GetString failed"},
        {"number of 8 bytes", from_words({3005, 8, 1, 2}), 10, "ExtractFactoryParam: Interpreter_GetLong failed"},
        {"head count of 8 bytes", from_words({3020, 8, 1, 2}), 10, "ExtractFactoryParam: Interpreter_GetLong failed"},
        {"number of 8 bytes inside a group", from_words({3020, 4, 1, 3040, 16, 3029, 8, 1, 2}), 10,
         "ExtractFactoryParam: Interpreter_GetLong failed"},
        {"group shorter than a field header", from_words({3020, 4, 1, 3040, 4, 0}), 10,
         "ExtractFactoryParam: Interpreter_GetString failed"},
        {"field running past the end", from_words({3001, 4, 1, 3003, 40, 0}), 10,
         "ExtractFactoryParam: Interpreter_GetString failed"},
    };
    // The count announces 2 heads but only group 3040 follows, so head 1 is missing and the reader
    // returns 8, naming HEAD_INFO_0 + 1. A text of length 20 gives 10. Length 8 on a number, on
    // the count or inside a group gives 10. A group of 4 bytes cannot hold a code and a length,
    // giving 10. Field 3003 claiming 40 bytes where 4 remain gives 10.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FactoryParam_T got;
        testing::internal::CaptureStdout();
        EXPECT_EQ(ExtractFactoryParam(&got, c.answer.data(), c.answer.size()), c.result);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(std::string("[ERROR] - ") + c.text + "\n"), std::string::npos) << printed;
    }

    FactoryParam_T got;
    const wire::Aligned a = from_words({3001, 4, 1});
    testing::internal::CaptureStdout();
    // A null record or null data is refused before any field is read.
    EXPECT_EQ(ExtractFactoryParam(nullptr, a.data(), a.size()), NTCP_ERR_NULL_PARAMETER);
    EXPECT_EQ(ExtractFactoryParam(&got, nullptr, a.size()), NTCP_ERR_NULL_PARAMETER);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ERROR] - ExtractFactoryParam: NULL parameter\n[ERROR] - ExtractFactoryParam: NULL parameter\n");
}

// Records that set the fields the documented example leaves out, with their bytes
// written by hand: codes 3001 to 3008 and 3020 in their order, a second head group
// under 3041, every head number 3022 to 3029, a negative number other than -1, and
// 0, which is a value and travels.
TEST(FactoryParam, EveryFieldHasItsCodeAndPlace)
{
    // A 3007 of -2 shows that only -1 is left out; heads[1] starts unset and gets just 3025 = 0
    // and 3029, so its group holds two fields.
    FactoryParam_T whole = unset_record();
    std::strcpy(whole.text_3002, "FAC1");
    whole.value_3001 = 1;
    whole.value_3003 = 3;
    whole.value_3004 = 4;
    whole.value_3005 = 5;
    whole.value_3006 = 6;
    whole.value_3007 = -2;
    whole.value_3008 = 8;
    whole.head_count = 2;
    std::strcpy(whole.heads[0].text_3021, "H0");
    // Head 0's eight numbers, 22 to 29, are written through one pointer from value_3022, relying
    // on their being consecutive.
    int32_t *numbers = &whole.heads[0].value_3022;
    for (int k = 0; k < 8; ++k)
        numbers[k] = 22 + k;
    whole.heads[1].value_3025 = 0;
    whole.heads[1].value_3029 = 0x12345678;

    // An empty text is left out entirely, while 0, the largest int32 and the smallest int32 all
    // travel.
    FactoryParam_T sparse = unset_record(); // numbers alone, none of them in the example
    sparse.value_3004 = 0;
    sparse.value_3008 = 0x7FFFFFFF;
    sparse.head_count = 1;
    sparse.heads[0].value_3026 = static_cast<int32_t>(0x80000000u);

    // Group 3040 holds 108 bytes: 12 for the text field "H0" (length 3, one word) plus eight
    // numbers × 12 = 96. Group 3041 holds 24 for its two numbers, and "FAC1" with its terminator
    // has length 5, so it takes two value words.
    const struct {
        const char *what;
        FactoryParam_T record;
        std::vector<uint32_t> words;
    } cases[] = {
        {"every field, two heads", whole,
         {3002, 5, 0x31434146, 0, // "FAC1", terminator, three padding bytes
          3001, 4, 1, 3003, 4, 3, 3004, 4, 4, 3005, 4, 5, 3006, 4, 6, 3007, 4, 0xFFFFFFFE, 3008, 4, 8, //
          3020, 4, 2,                                                                                  //
          3040, 108,                                                                                   //
          3021, 3, 0x00003048, // "H0", terminator, one padding byte
          3022, 4, 22, 3023, 4, 23, 3024, 4, 24, 3025, 4, 25, 3026, 4, 26, 3027, 4, 27, 3028, 4, 28, 3029, 4, 29,
          3041, 24, //
          3025, 4, 0, 3029, 4, 0x12345678}},
        {"numbers only", sparse,
         {3004, 4, 0, 3008, 4, 0x7FFFFFFF, 3020, 4, 1, 3040, 12, 3026, 4, 0x80000000}},
    };
    // Each case is checked both ways: Put gives exactly the hand-written bytes, and reading those
    // bytes gives back the record.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = le_bytes(c.words);
        Payload out;
        ASSERT_EQ(PutFactoryParam(&c.record, &out.data, &out.used, &out.allocated), NTCP_OK);
        EXPECT_EQ(out.bytes(), bytes);

        const wire::Aligned answer(bytes);
        FactoryParam_T got;
        std::memset(&got, 0x33, sizeof got);
        ASSERT_EQ(ExtractFactoryParam(&got, answer.data(), answer.size()), NTCP_OK);
        expect_same(got, c.record);
    }
}

// A full record: every number set, texts of 15 characters, eight heads.
FactoryParam_T full_record()
{
    // Zero-initialising makes every number 0 to start with, which is a value that travels, before
    // the fields are set.
    FactoryParam_T p{};
    std::strcpy(p.text_3002, "ABCDEFGHIJKLMNO");
    p.value_3001 = 0;
    p.value_3003 = -2;
    p.value_3004 = 0x7FFFFFFF;
    p.value_3005 = static_cast<int32_t>(0x80000000u);
    p.value_3006 = 6;
    p.value_3007 = 7;
    p.value_3008 = 8;
    p.head_count = FACTORY_HEAD_MAX;
    for (int i = 0; i < FACTORY_HEAD_MAX; ++i) {
        std::snprintf(p.heads[i].text_3021, sizeof p.heads[i].text_3021, "head %d", i);
        int32_t *v = &p.heads[i].value_3022;
        for (int k = 0; k < 8; ++k)
            v[k] = i * 100 + k;
    }
    // One head with nothing set travels as an empty group.
    p.heads[3].text_3021[0] = '\0';
    // Walks the addresses from value_3022 to value_3029, the same consecutive run expect_same
    // compares.
    for (int32_t *v = &p.heads[3].value_3022; v <= &p.heads[3].value_3029; ++v)
        *v = -1;
    return p;
}

TEST(FactoryParam, RecordsSurviveEncodingAndReading)
{
    const struct {
        const char *what;
        FactoryParam_T record;
    } cases[] = {
        {"documented example", example_record()},
        {"full record with an empty head", full_record()},
        {"nothing set: no bytes at all", unset_record()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Payload out;
        ASSERT_EQ(PutFactoryParam(&c.record, &out.data, &out.used, &out.allocated), NTCP_OK);
        // An unset record encodes to used 0, and the reader refuses null data, so a non-null
        // address of a zero word is passed with size 0 instead of data.
        static const uint32_t no_fields = 0;
        FactoryParam_T back;
        std::memset(&back, 0x33, sizeof back);
        ASSERT_EQ(ExtractFactoryParam(&back, out.used == 0 ? &no_fields : static_cast<const void *>(out.data), out.used),
                  NTCP_OK);
        expect_same(back, c.record);
    }
}

TEST(FactoryParam, MoreThanEightHeadsAreCappedAtEight)
{
    FactoryParam_T p = full_record();
    // A count of 12 is above FACTORY_HEAD_MAX: Put writes 8 groups and the record reads back with
    // count 8, so the expected record is changed before comparing.
    p.head_count = 12;
    Payload out;
    ASSERT_EQ(PutFactoryParam(&p, &out.data, &out.used, &out.allocated), NTCP_OK);
    FactoryParam_T back;
    ASSERT_EQ(ExtractFactoryParam(&back, out.data, out.used), NTCP_OK);
    p.head_count = FACTORY_HEAD_MAX;
    expect_same(back, p);

    // An answer that announces 12 groups and carries 8 is read as its 8.
    std::vector<uint32_t> words(reinterpret_cast<uint32_t *>(out.data),
                                reinterpret_cast<uint32_t *>(out.data + out.used));
    // Finds the count field by its code 3020 followed by length 4 and sets its value to 12,
    // leaving the eight groups untouched.
    for (size_t i = 0; i + 2 < words.size(); ++i)
        if (words[i] == 3020 && words[i + 1] == 4)
            words[i + 2] = 12;
    FactoryParam_T announced;
    testing::internal::CaptureStdout();
    // The reader keeps the 8 groups that are present, prints one warning and still returns
    // NTCP_OK.
    ASSERT_EQ(ExtractFactoryParam(&announced, words.data(), out.used), NTCP_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[WARNING] - ExtractFactoryParam: 12 head groups announced, 8 kept\n");
    expect_same(announced, p);
}

} // namespace
