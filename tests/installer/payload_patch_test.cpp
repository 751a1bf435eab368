#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "installer/payload_patch.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

namespace
{

struct Triple
{
    int32_t x, y, z;
};

// A patch in the container's layout: four big-endian header words, then the blocks as given.
std::string MakePatch(const std::vector<Triple> &p_control, const std::string &p_diff, const std::string &p_extra,
                      uint32_t p_new_length)
{
    std::string t_patch;
    auto t_word = [&t_patch](uint32_t p_value) {
        for (int t_shift = 24; t_shift >= 0; t_shift -= 8)
            t_patch.push_back(char(p_value >> t_shift));
    };
    t_word(uint32_t(p_control.size() * 12));
    t_word(uint32_t(p_diff.size()));
    t_word(uint32_t(p_extra.size()));
    t_word(p_new_length);
    for (const Triple &t_triple : p_control)
    {
        t_word(uint32_t(t_triple.x));
        t_word(uint32_t(t_triple.y));
        t_word(uint32_t(t_triple.z));
    }
    return t_patch + p_diff + p_extra;
}

// Applies the patch into a memory stream; the bytes written, or "<failed>" when the applier refused (and
// then checks that nothing was written).
std::string Apply(const std::string &p_patch, const std::string &p_base)
{
    ZVSystemFileHandle *t_stream = ZVSystemOpenMemoryForWrite();
    ZVPatchMemoryReader t_patch((const uint8_t *)p_patch.data(), uint32_t(p_patch.size()));
    ZVPatchMemoryReader t_base((const uint8_t *)p_base.data(), uint32_t(p_base.size()));
    ZVPatchFileWriter t_writer(t_stream);
    bool t_applied = ZVBinaryPatchApply(t_patch, t_base, t_writer);
    void *t_bytes = nullptr;
    size_t t_length = 0;
    ZVSystemCloseMemoryTakeBytes(t_stream, t_bytes, t_length);
    std::string t_written((const char *)t_bytes, t_bytes == nullptr ? 0 : t_length);
    ZVMemoryDeallocate(t_bytes);
    if (!t_applied)
    {
        EXPECT_EQ(t_written, "") << "a failed patch wrote bytes";
        return "<failed>";
    }
    return t_written;
}

std::string Bytes(std::initializer_list<int> p_bytes)
{
    std::string t_bytes;
    for (int t_byte : p_bytes)
        t_bytes.push_back(char(t_byte));
    return t_bytes;
}

} // namespace

TEST(PayloadPatchTest, CasesRebuildOrRefuse)
{
    const std::string t_base = "ABCD";
    const struct
    {
        const char *what;
        std::string patch;
        std::string base;
        std::string expected;
    } t_cases[] = {
        {"N = 0 reads no triple and writes an empty file", MakePatch({}, "", "", 0), t_base, ""},
        {"a zero diff over the base reproduces it", MakePatch({{4, 0, 0}}, std::string(4, '\0'), "", 4), t_base,
         "ABCD"},
        {"diff bytes add to base bytes modulo 256", MakePatch({{2, 0, 0}}, Bytes({1, 0xFF}), "", 2), t_base,
         Bytes({'A' + 1, 'B' - 1})},
        {"extra bytes are copied as they stand", MakePatch({{1, 3, 0}}, Bytes({0}), "xyz", 4), t_base, "Axyz"},
        {"a negative z moves the base position back",
         MakePatch({{2, 0, -2}, {2, 0, 0}}, std::string(4, '\0'), "", 4), t_base, "ABAB"},
        {"base positions before 0 contribute nothing", MakePatch({{0, 0, -2}, {4, 0, 0}}, "1234", "", 4), t_base,
         Bytes({'1', '2', '3' + 'A', '4' + 'B'})},
        {"base positions past the end contribute nothing", MakePatch({{0, 0, 3}, {3, 0, 0}}, Bytes({1, 2, 3}), "", 3),
         t_base, Bytes({'D' + 1, 2, 3})},
        {"control words after the last needed triple are ignored", MakePatch({{4, 0, 0}, {99, 99, 99}}, std::string(4, '\0'), "", 4),
         t_base, "ABCD"},
        {"triples that stop before N fail", MakePatch({{2, 0, 0}}, std::string(2, '\0'), "", 4), t_base, "<failed>"},
        {"an extra part past N fails", MakePatch({{0, 5, 0}}, "", "12345", 4), t_base, "<failed>"},
        {"an extra part past the extra block fails", MakePatch({{0, 4, 0}}, "", "12", 4), t_base, "<failed>"},
        {"a diff part past the diff block fails", MakePatch({{4, 0, 0}}, "12", "", 4), t_base, "<failed>"},
        {"a diff part past N fails", MakePatch({{5, 0, 0}}, "12345", "", 4), t_base, "<failed>"},
        {"a negative x fails", MakePatch({{-1, 0, 0}}, "", "", 4), t_base, "<failed>"},
        {"a negative y fails", MakePatch({{0, -1, 0}}, "", "", 4), t_base, "<failed>"},
        {"a truncated header fails", std::string(15, '\0'), t_base, "<failed>"},
        {"blocks shorter than the header says fail", MakePatch({{4, 0, 0}}, std::string(4, '\0'), "", 4).substr(0, 30),
         t_base, "<failed>"},
        {"a length of 2^31 or more fails", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0}), t_base,
         "<failed>"},
        {"a control block that is not whole triples fails when it runs out",
         Bytes({0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}), t_base, "<failed>"},
    };
    for (const auto &t_case : t_cases)
        EXPECT_EQ(Apply(t_case.patch, t_case.base), t_case.expected) << t_case.what;
}

TEST(PayloadPatchTest, RebuildsAnEditedFile)
{
    // base "hello world" -> "hello there, world!": keep "hello ", insert "there, ", keep "world", add "!".
    std::string t_base = "hello world", t_new = "hello there, world!";
    std::string t_patch =
        MakePatch({{6, 7, 0}, {5, 1, 0}}, std::string(11, '\0'), "there, !", uint32_t(t_new.size()));
    EXPECT_EQ(Apply(t_patch, t_base), t_new);
}

TEST(PayloadPatchTest, MemoryReaderRefusesShortReadsWithoutMoving)
{
    const uint8_t t_bytes[] = {0, 0, 1, 2, 9};
    ZVPatchMemoryReader t_reader(t_bytes, sizeof(t_bytes));
    uint8_t t_buffer[8];
    EXPECT_FALSE(t_reader.Read(t_buffer, 6));
    uint32_t t_word = 0;
    ASSERT_TRUE(t_reader.ReadUInt32(t_word));
    EXPECT_EQ(t_word, 0x102u);
    EXPECT_FALSE(t_reader.ReadUInt32(t_word));
    ASSERT_TRUE(t_reader.Read(t_buffer, 1));
    EXPECT_EQ(t_buffer[0], 9);
}
