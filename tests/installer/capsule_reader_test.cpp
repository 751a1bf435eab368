// The capsule reader against capsules from the builder's writer: sections and their digests, the header
// forms, padding, streamed sections read in part, step-backs, chunked and file input, whole-section mode,
// and capsules that do not end cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>

#include "capsule_fixture.h"
#include "foundation/string.h"
#include "installer/project_capsule.h"
#include "platform/system_file_handle.h"

namespace
{

struct SeenSection
{
    uint32_t kind;
    uint32_t length;
    Bytes data;
    // The 16 bytes the reader passes with the section: the running MD5 of the plain capsule up to
    // this section's header, or zeros when nothing came before it.
    Bytes digest;
};

struct Recorder
{
    std::vector<SeenSection> seen;
    // Bytes to read from each section before returning (the rest is left to the reader to skip).
    size_t read_limit = std::numeric_limits<size_t>::max();
    // Stop the read at the section with this index.
    size_t fail_at = std::numeric_limits<size_t>::max();
};

// Copies each section out and answers true even when the stream runs dry early. A cut capsule is
// therefore refused by the reader itself, not by this callback, which is what the truncation tests
// rely on.
bool Record(void *p_context, const uint8_t *p_digest, uint32_t p_kind, uint32_t p_length, ZVSystemFileHandle *p_stream)
{
    Recorder &t_recorder = *static_cast<Recorder *>(p_context);
    // Every accepted call appends one entry, so the count of entries is the index of the section
    // now being offered. The default limit is the largest size_t and is never reached.
    if (t_recorder.seen.size() == t_recorder.fail_at)
        return false;
    SeenSection t_section{p_kind, p_length, {}, Bytes(p_digest, p_digest + 16)};
    size_t t_want = p_length < t_recorder.read_limit ? p_length : t_recorder.read_limit;
    t_section.data.resize(t_want);
    size_t t_got = 0;
    // Odd-sized reads, so that reads straddle the reader's 4096-byte pulls.
    while (t_got < t_want)
    {
        // With 3001 the second read covers bytes 3001 to 6001 and so crosses the boundary at 4096;
        // the last step shrinks to what is still wanted.
        size_t t_step = t_want - t_got < 3001 ? t_want - t_got : 3001;
        size_t t_read = 0;
        if (!p_stream->Read(t_section.data.data() + t_got, t_step, t_read) || t_read == 0)
            break;
        t_got += t_read;
    }
    // Drops the bytes that never arrived, so a short stream shows up as missing data instead of
    // trailing zeros that could pass for content.
    t_section.data.resize(t_got);
    t_recorder.seen.push_back(std::move(t_section));
    return true;
}

// Ties a reader to a scope, so that it is destroyed even when a failed ASSERT leaves the test
// early. The recorder's address goes to the reader as the callback context, so the recorder must
// be declared before the run and outlive it.
class ReaderRun
{
  public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    explicit ReaderRun(Recorder &x_recorder) { EXPECT_TRUE(ZVCapsuleReaderCreate(Record, &x_recorder, m_reader)); }
    ~ReaderRun() { ZVCapsuleReaderDestroy(m_reader); }
    ZVCapsuleReader *Get() { return m_reader; }

  private:
    ZVCapsuleReader *m_reader = nullptr;
};

// Feeds the whole stored capsule as one chunk and returns only the verdict of the processing. A
// refused fill is reported as a test failure of its own and is not mixed into that result.
bool ReadCapsule(const Bytes &p_stored, Recorder &x_recorder, bool p_streaming = true)
{
    ReaderRun t_run(x_recorder);
    EXPECT_TRUE(ZVCapsuleReaderFillFromMemory(t_run.Get(), p_stored.data(), uint32_t(p_stored.size()), p_streaming));
    return ZVCapsuleReaderProcess(t_run.Get());
}

// Expected header size in the plain capsule. The short form has room for 7 bits of kind and 24
// bits of length, so kind 127 with 0xffffff bytes still takes 4 bytes, while kind 128 or a length
// of 0x1000000 takes 8. A section can also ask for the long form without needing it.
uint32_t HeaderSize(const CapsuleSection &p_section)
{
    return p_section.long_header || p_section.kind >= 128 || p_section.data.size() >= 0x1000000 ? 8 : 4;
}

} // namespace

TEST(CapsuleReaderTest, EverySectionKindComesBackWithTheDigestOfEverythingBeforeIt)
{
    // The leading checksum section covers the case of a digest with nothing before it. Checksum
    // sections are given empty and filled in by the writer, so they come back with 16 bytes. The
    // noise lengths 70001, 5 and 12289 are not multiples of four, so padding has to be counted
    // into the digests too.
    const std::vector<CapsuleSection> kSections = {
        {kZVCapsuleSectionChecksum, {}},
        {kZVCapsuleSectionPrologue, Bytes(8, 0x11)},
        {kZVCapsuleSectionProjectScriptStack, TextBytes("script \"project\"\non startUp\nend startUp\n")},
        {kZVCapsuleSectionProjectStack, NoiseBytes(70001, 1)},
        {kZVCapsuleSectionAuxiliaryStack, NoiseBytes(5, 2)},
        {kZVCapsuleSectionAuxiliaryScriptStack, TextBytes("script \"helper\"\n")},
        {kZVCapsuleSectionStartupScript, TextBytes(std::string("put 1\0", 6))},
        {kZVCapsuleSectionBannerStack, NoiseBytes(4096 * 3 + 1, 3)},
        {kZVCapsuleSectionChecksum, {}},
        {kZVCapsuleSectionEnd, {}},
    };
    Bytes t_stored = MakeCapsule(kSections);
    ASSERT_EQ(t_stored.size() % 4, 0u);
    Bytes t_plain = PlainCapsule(t_stored);

    Recorder t_recorder;
    ASSERT_TRUE(ReadCapsule(t_stored, t_recorder));
    ASSERT_EQ(t_recorder.seen.size(), kSections.size());
    size_t t_offset = 0;
    for (size_t i = 0; i < kSections.size(); i++)
    {
        SCOPED_TRACE(i);
        const SeenSection &t_seen = t_recorder.seen[i];
        EXPECT_EQ(t_seen.kind, kSections[i].kind);
        // Nothing came before the first section: its digest is all zeros, not the MD5 of no bytes.
        EXPECT_EQ(t_seen.digest, t_offset == 0 ? Bytes(16, 0) : Md5(t_plain.data(), t_offset));
        if (kSections[i].kind == kZVCapsuleSectionChecksum)
            // The writer's checksum is the digest the reader hands to that very section.
            EXPECT_EQ(t_seen.data, t_seen.digest);
        else
            EXPECT_EQ(t_seen.data, kSections[i].data);
        // Uses the length the reader reported, because the checksum entries in the list are empty
        // while the stored ones are not. The first section takes 4 + 16 bytes, so the second
        // digest covers 20 bytes; a length of 5 is rounded up to 8.
        t_offset += HeaderSize(kSections[i]) + (t_seen.length + 3) / 4 * 4;
    }
    // The headers, data and padding must account for the entire plain capsule, with no byte left
    // over after the end section.
    EXPECT_EQ(t_offset, t_plain.size());
}

TEST(CapsuleReaderTest, HeadersDecodeInBothFormsAndTheExtensionWordWidensKindAndLength)
{
    // Bit 31, kind bits 1 and length 16; the extension word gives kind bits 7.. = 1 and length bits 24.. = 2.
    const uint8_t kLong[8] = {0x81, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0x02};
    uint32_t t_kind = 0, t_length = 0;
    // The words are stored with the high byte first. The first, 0x81000010, gives the low kind
    // bits 1 and the low length bits 16; the second, 0x00000102, adds 1 << 7 to the kind and 2 <<
    // 24 to the length.
    EXPECT_EQ(ZVCapsuleDecodeHeader(kLong, 8, t_kind, t_length), 8u);
    EXPECT_EQ(t_kind, 129u);
    EXPECT_EQ(t_length, 2u * 16777216u + 16u);
    // Bit 31 of the first word promises an extension word, so seven bytes are not a full header
    // and the decoder answers 0.
    EXPECT_EQ(ZVCapsuleDecodeHeader(kLong, 7, t_kind, t_length), 0u);

    struct Case
    {
        uint32_t kind;
        uint32_t length;
        uint32_t size;
    };
    // The limits of both forms: the largest kind and length that fit 4 bytes, then a kind alone
    // and a length alone that force 8. The last pair fills every bit, as 7 + 24 bits of kind make
    // 0x7fffffff the highest.
    const Case kCases[] = {{0, 0, 4}, {127, 0xffffff, 4}, {128, 0, 8}, {3, 0x1000000, 8}, {0x7fffffff, 0xffffffff, 8}};
    for (const Case &t_case : kCases)
    {
        uint8_t t_header[8];
        ASSERT_EQ(ZVCapsuleEncodeHeader(t_case.kind, t_case.length, t_header), t_case.size);
        EXPECT_EQ(ZVCapsuleDecodeHeader(t_header, t_case.size, t_kind, t_length), t_case.size);
        EXPECT_EQ(t_kind, t_case.kind);
        EXPECT_EQ(t_length, t_case.length);
    }
}

TEST(CapsuleReaderTest, ALongSectionWithAnExtensionWordStreamsAndItsUnreadRestIsSkipped)
{
    // Kind 129 and 32 MiB + 16 bytes: only the extension word can say so. Reading 3 bytes of it leaves the
    // rest to the reader, and the next section's digest still covers every skipped byte.
    Bytes t_big(2u * 16777216u + 16u, 0);
    t_big[0] = 'a';
    // A non-zero byte at the very end of the skipped part. If the reader left it out of its
    // running digest, the digest checked for the last section would differ.
    t_big[t_big.size() - 1] = 'z';
    const std::vector<CapsuleSection> kSections = {
        {129, t_big},
        {kZVCapsuleSectionProjectStack, TextBytes("after"), true},
        {kZVCapsuleSectionChecksum, {}},
    };
    Bytes t_stored = MakeCapsule(kSections, 1);
    Recorder t_recorder;
    // The limit holds for every section: the first is cut to five bytes, "after" is exactly five
    // and comes back whole, and the checksum yields only its first five bytes.
    t_recorder.read_limit = 5;
    ASSERT_TRUE(ReadCapsule(t_stored, t_recorder));
    ASSERT_EQ(t_recorder.seen.size(), 3u);
    EXPECT_EQ(t_recorder.seen[0].kind, 129u);
    EXPECT_EQ(t_recorder.seen[0].length, t_big.size());
    EXPECT_EQ(t_recorder.seen[0].data, Bytes({'a', 0, 0, 0, 0}));
    EXPECT_EQ(t_recorder.seen[1].kind, kZVCapsuleSectionProjectStack);
    EXPECT_EQ(t_recorder.seen[1].data, TextBytes("after"));
    Bytes t_plain = PlainCapsule(t_stored);
    // The last 20 bytes are the checksum section itself, a 4-byte header and 16 bytes of digest,
    // which its own digest does not cover.
    EXPECT_EQ(t_recorder.seen[2].digest, Md5(t_plain.data(), t_plain.size() - 20));
    EXPECT_EQ(t_recorder.seen[2].data, Bytes(t_recorder.seen[2].digest.begin(), t_recorder.seen[2].digest.begin() + 5));
}

TEST(CapsuleReaderTest, AFiveByteSectionIsPaddedToTheNextWord)
{
    Bytes t_stored = MakeCapsule({{kZVCapsuleSectionAuxiliaryStack, TextBytes("12345")},
                                  {kZVCapsuleSectionBannerStack, TextBytes("next")}});
    Bytes t_plain = PlainCapsule(t_stored);
    ASSERT_EQ(t_plain.size(), 4u + 8u + 4u + 4u);
    // The second header starts at byte 12: after 4 header bytes, 5 data bytes and 3 of padding.
    EXPECT_EQ(t_plain[12], kZVCapsuleSectionBannerStack);
    // The low byte of the 24-bit length in the second header, where "next" has four bytes; the
    // kind sits in the header's first byte.
    EXPECT_EQ(t_plain[15], 4);
    Recorder t_recorder;
    ASSERT_TRUE(ReadCapsule(t_stored, t_recorder));
    ASSERT_EQ(t_recorder.seen.size(), 2u);
    EXPECT_EQ(t_recorder.seen[1].data, TextBytes("next"));
}

TEST(CapsuleReaderTest, ACapsuleThatDoesNotEndCleanlyFails)
{
    // The explicit count of 3 keeps the terminating zero in the start-up script, which a plain C
    // string conversion would drop.
    const Bytes t_stored = MakeCapsule({{kZVCapsuleSectionProjectStack, NoiseBytes(20000, 7)},
                                        {kZVCapsuleSectionStartupScript, TextBytes(std::string("go\0", 3))},
                                        {kZVCapsuleSectionEnd, {}}});
    {
        Recorder t_recorder;
        // The uncut capsule must read first, so that the failures below can only come from the cut
        // or the added bytes.
        ASSERT_TRUE(ReadCapsule(t_stored, t_recorder));
    }
    // Cut anywhere: on a word, inside a word, just before the chain-end word.
    for (size_t t_cut : {size_t(0), size_t(4), size_t(1000), size_t(4097), t_stored.size() / 2, t_stored.size() - 8,
                         t_stored.size() - 4, t_stored.size() - 1})
    {
        SCOPED_TRACE(t_cut);
        Recorder t_recorder;
        Bytes t_truncated(t_stored.begin(), t_stored.begin() + long(t_cut));
        // Sections ahead of the cut may already have reached the callback by the time the read
        // fails, so a caller must not treat delivered sections as proof of a whole capsule.
        EXPECT_FALSE(ReadCapsule(t_truncated, t_recorder));
    }
    // Raw input past the chain-end word: a whole word, or a stray byte.
    for (size_t t_extra : {size_t(4), size_t(1), size_t(4100)})
    {
        SCOPED_TRACE(t_extra);
        Recorder t_recorder;
        Bytes t_longer(t_stored);
        t_longer.insert(t_longer.end(), t_extra, 0x5a);
        EXPECT_FALSE(ReadCapsule(t_longer, t_recorder));
    }
}

TEST(CapsuleReaderTest, AnEmptyInputIsNoCapsule)
{
    // Without a deflate stream that ends there is no capsule, even with no section cut short.
    Recorder t_recorder;
    ReaderRun t_run(t_recorder);
    // No data with a length of zero is an accepted fill. The refusal comes only from the
    // processing.
    ASSERT_TRUE(ZVCapsuleReaderFillFromMemory(t_run.Get(), nullptr, 0, true));
    EXPECT_FALSE(ZVCapsuleReaderProcess(t_run.Get()));
    EXPECT_TRUE(t_recorder.seen.empty());
}

TEST(CapsuleReaderTest, ACallbackThatAnswersFalseStopsTheRead)
{
    Bytes t_stored = MakeCapsule({{kZVCapsuleSectionPrologue, Bytes(8, 0)}, {kZVCapsuleSectionEnd, {}}});
    Recorder t_recorder;
    // The prologue has index 0 and is recorded. The end section is handed to the callback as well,
    // and declining it there fails the read with one entry seen.
    t_recorder.fail_at = 1;
    EXPECT_FALSE(ReadCapsule(t_stored, t_recorder));
    EXPECT_EQ(t_recorder.seen.size(), 1u);
}

namespace
{

struct StepBackProbe
{
    // One "name+" or "name-" per attempt, followed by a space. It is not cleared between sections,
    // so the log holds a run of the probe for each section in order.
    std::string log;
};

// Reads "ab", steps back, reads two bytes, tries two step-backs in a row, seeks backwards and past the end.
bool ProbeStepBack(void *p_context, const uint8_t *, uint32_t, uint32_t p_length, ZVSystemFileHandle *p_stream)
{
    StepBackProbe &t_probe = *static_cast<StepBackProbe *>(p_context);
    char t_buffer[8] = {};
    size_t t_read = 0;
    auto t_note = [&](const char *p_what, bool p_ok) {
        t_probe.log += std::string(p_what) + (p_ok ? "+" : "-") + " ";
    };
    // Nothing has been delivered from this section yet, so there is no last byte to return to.
    t_note("step-before-read", p_stream->Seek(-1, kZVSeekFromCurrent));
    t_note("read2", p_stream->Read(t_buffer, 2, t_read) && t_read == 2 && memcmp(t_buffer, "ab", 2) == 0);
    t_note("step", p_stream->Seek(-1, kZVSeekFromCurrent));
    t_note("step-again", p_stream->Seek(-1, kZVSeekFromCurrent));
    t_note("tell1", p_stream->Tell() == 1);
    // The first byte is the "b" given again and the second is new, which shows that a step-back
    // joins up with the bytes that follow it.
    t_note("read2", p_stream->Read(t_buffer, 2, t_read) && t_read == 2 && memcmp(t_buffer, "bc", 2) == 0);
    t_note("step-by-2", p_stream->Seek(-2, kZVSeekFromCurrent));
    t_note("seek-back", p_stream->Seek(1, kZVSeekFromStart));
    // The section has seven bytes, so position 8 is refused. The refusal must not consume
    // anything, or the seek to 5 after it would fail.
    t_note("seek-past-end", p_stream->Seek(int64_t(p_length) + 1, kZVSeekFromStart));
    t_note("seek-5", p_stream->Seek(5, kZVSeekFromStart));
    // Skipped bytes were not delivered: there is nothing to give again.
    t_note("step-after-skip", p_stream->Seek(-1, kZVSeekFromCurrent));
    // Eight bytes are asked for and two are left. A short read counts as success with the smaller
    // count, and the next read succeeds with a count of zero, which is how the end shows.
    t_note("read-rest", p_stream->Read(t_buffer, 8, t_read) && t_read == 2 && memcmp(t_buffer, "fg", 2) == 0);
    t_note("read-at-end", p_stream->Read(t_buffer, 8, t_read) && t_read == 0);
    return true;
}

} // namespace

TEST(CapsuleReaderTest, AStepBackGivesTheLastByteAgainOnceAndSeeksOnlyGoForward)
{
    Bytes t_stored = MakeCapsule({{kZVCapsuleSectionPrologue, TextBytes("abcdefg")}, {kZVCapsuleSectionEnd, {}}});
    StepBackProbe t_probe;
    ZVCapsuleReader *t_reader;
    ASSERT_TRUE(ZVCapsuleReaderCreate(ProbeStepBack, &t_probe, t_reader));
    ASSERT_TRUE(ZVCapsuleReaderFillFromMemory(t_reader, t_stored.data(), uint32_t(t_stored.size()), true));
    EXPECT_TRUE(ZVCapsuleReaderProcess(t_reader));
    ZVCapsuleReaderDestroy(t_reader);
    // The first thirteen notes are from "abcdefg". The other thirteen are from the empty end
    // section, where everything fails except the read at the end, since reading zero bytes there
    // is still a success.
    EXPECT_EQ(t_probe.log, "step-before-read- read2+ step+ step-again- tell1+ read2+ step-by-2- seek-back- "
                           "seek-past-end- seek-5+ step-after-skip- read-rest+ read-at-end+ "
                           "step-before-read- read2- step- step-again- tell1- read2- step-by-2- seek-back- "
                           "seek-past-end- seek-5- step-after-skip- read-rest- read-at-end+ ");
}

TEST(CapsuleReaderTest, InputInChunksOfAnySizeReadsTheSame)
{
    const std::vector<CapsuleSection> kSections = {{kZVCapsuleSectionProjectStack, NoiseBytes(30000, 11)},
                                                   {kZVCapsuleSectionChecksum, {}},
                                                   {kZVCapsuleSectionEnd, {}}};
    Bytes t_stored = MakeCapsule(kSections);
    Recorder t_whole;
    ASSERT_TRUE(ReadCapsule(t_stored, t_whole));

    // Borrowed and copied chunks of odd sizes, and a file read from an offset.
    Recorder t_chunked;
    {
        ReaderRun t_run(t_chunked);
        const uint8_t *t_bytes = t_stored.data();
        ASSERT_TRUE(ZVCapsuleReaderFillFromMemory(t_run.Get(), t_bytes, 7, true));
        ASSERT_TRUE(ZVCapsuleReaderFillFromCopy(t_run.Get(), t_bytes + 7, 1001, true));
        std::string t_path = testing::TempDir() + "capsule_chunk_" + std::to_string(getpid());
        FILE *t_file = fopen(t_path.c_str(), "wb");
        ASSERT_NE(t_file, nullptr);
        fwrite("junk!", 1, 5, t_file);
        // The first two chunks took 7 + 1001 = 1008 bytes and the file holds the rest. The
        // subtraction is unsigned, so the stored capsule must have at least 1008 bytes or the
        // count wraps.
        fwrite(t_bytes + 1008, 1, t_stored.size() - 1008, t_file);
        fclose(t_file);
        ZVAutoRelease<ZVStringRef> t_path_string;
        ASSERT_TRUE(ZVStringCreateWithCString(t_path.c_str(), t_path_string.Out()));
        // Offset 5 passes over "junk!" and continues at byte 1008 of the capsule. Chunks are read
        // in the order they were added, so these fills cannot be swapped.
        ASSERT_TRUE(ZVCapsuleReaderFillFromFile(t_run.Get(), t_path_string, 5, true));
        EXPECT_TRUE(ZVCapsuleReaderProcess(t_run.Get()));
        // The file is removed only after the processing, so the test holds whether the reader
        // takes the contents at the fill or later.
        unlink(t_path.c_str());
    }
    // Must stop the test on a mismatch, because the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(t_chunked.seen.size(), t_whole.seen.size());
    for (size_t i = 0; i < t_whole.seen.size(); i++)
    {
        EXPECT_EQ(t_chunked.seen[i].data, t_whole.seen[i].data);
        EXPECT_EQ(t_chunked.seen[i].digest, t_whole.seen[i].digest);
    }
}

TEST(CapsuleReaderTest, AMissingFileCannotFillTheReaderAndAFileOfExactlyTheOffsetAddsNothing)
{
    Recorder t_recorder;
    ReaderRun t_run(t_recorder);
    EXPECT_FALSE(ZVCapsuleReaderFillFromFile(t_run.Get(), ZVSTR("/nonexistent/capsule.dat"), 0, true));
    std::string t_path = testing::TempDir() + "capsule_offset_" + std::to_string(getpid());
    FILE *t_file = fopen(t_path.c_str(), "wb");
    ASSERT_NE(t_file, nullptr);
    fwrite("1234", 1, 4, t_file);
    fclose(t_file);
    ZVAutoRelease<ZVStringRef> t_path_string;
    ASSERT_TRUE(ZVStringCreateWithCString(t_path.c_str(), t_path_string.Out()));
    EXPECT_TRUE(ZVCapsuleReaderFillFromFile(t_run.Get(), t_path_string, 4, true));
    // Offset 4 is the end of the four-byte file and adds nothing; offset 5 lies beyond it and is
    // refused.
    EXPECT_FALSE(ZVCapsuleReaderFillFromFile(t_run.Get(), t_path_string, 5, true));
    unlink(t_path.c_str());
}

TEST(CapsuleReaderTest, WholeSectionModeHandsOutSectionsInMemoryUpToOneMebibyte)
{
    Bytes t_mebibyte = NoiseBytes(0x100000, 5);
    Bytes t_stored = MakeCapsule({{kZVCapsuleSectionProjectStack, t_mebibyte},
                                  {kZVCapsuleSectionBannerStack, NoiseBytes(0x100001, 6)},
                                  {kZVCapsuleSectionEnd, {}}});
    Recorder t_recorder;
    ReaderRun t_run(t_recorder);
    // The final false selects whole-section mode. The first section is exactly 0x100000 bytes and
    // passes; the second has one byte more and does not.
    ASSERT_TRUE(ZVCapsuleReaderFillFromMemory(t_run.Get(), t_stored.data(), uint32_t(t_stored.size()), false));
    // Processing answers true although it stopped early, so a caller in this mode must also ask
    // whether a section was too large. The callback sees neither that section nor the end section
    // behind it.
    EXPECT_TRUE(ZVCapsuleReaderProcess(t_run.Get()));
    EXPECT_TRUE(ZVCapsuleReaderIsSectionTooLarge(t_run.Get()));
    ASSERT_EQ(t_recorder.seen.size(), 1u);
    EXPECT_EQ(t_recorder.seen[0].data, t_mebibyte);
    // Once too large, the reader has nothing more to do.
    EXPECT_TRUE(ZVCapsuleReaderProcess(t_run.Get()));
    EXPECT_EQ(t_recorder.seen.size(), 1u);
}

TEST(CapsuleReaderTest, TheSectionSizeWordCountsItselfAndStaysPositive)
{
    const uint8_t kCapsule[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t *t_section = nullptr;
    uint32_t t_size = 0;
    ASSERT_TRUE(ZVCapsuleMakeSection(kCapsule, 8, t_section, t_size));
    // Four bytes for the size word itself plus the eight of the capsule, stored with the low byte
    // first.
    EXPECT_EQ(t_size, 12u);
    EXPECT_EQ(Bytes(t_section, t_section + 4), Bytes({12, 0, 0, 0}));
    EXPECT_EQ(Bytes(t_section + 4, t_section + 12), Bytes(kCapsule, kCapsule + 8));
    // The caller owns the block that was made, and it is released here before the pointer is
    // passed in again.
    ZVMemoryDeallocate(t_section);
    // Adding the 4 bytes of the word gives 0x80000000, which is negative as a signed 32-bit
    // number, and the start-up takes a negative word to mean a capsule beside the program. The
    // array has only eight bytes, so the refusal has to come before anything is copied.
    EXPECT_FALSE(ZVCapsuleMakeSection(kCapsule, 0x7FFFFFFC, t_section, t_size));
}
