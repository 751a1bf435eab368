// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/media/audio_clip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/media/video_clip.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "tests/engine/media/media_fixture.h"

namespace
{
// The clip's own fields after its object part: size, samples, format, channels, width, rate, [loudness].
Bytes ClipFields(const Bytes &p_samples, uint16_t p_format, uint16_t p_channels, uint16_t p_width, uint16_t p_rate,
                 int32_t p_loudness)
{
    // The big-endian order here is the stored layout itself, so a test that compares a saved clip
    // with this record also fixes the order and width of each field. The byte count comes before
    // the samples; the four 16-bit fields follow them.
    Bytes t_bytes;
    AppendBig32(t_bytes, uint32_t(p_samples.size()));
    Append(t_bytes, p_samples);
    AppendBig16(t_bytes, p_format);
    AppendBig16(t_bytes, p_channels);
    AppendBig16(t_bytes, p_width);
    AppendBig16(t_bytes, p_rate);
    // A negative loudness leaves the field out altogether, as a record without
    // kZVAudioClipFlagLoudness has it. The caller must keep the two in step: with the flag set and
    // -1 here, the reader would look for two bytes that belong to whatever follows.
    if (p_loudness >= 0)
        AppendBig16(t_bytes, uint16_t(p_loudness));
    return t_bytes;
}

// A whole clip record after its tag.
Bytes ClipRecord(uint32_t p_id, const std::string &p_name, uint32_t p_flags, const Bytes &p_fields, bool p_set)
{
    // p_set goes into the object part as well as deciding whether the property set is appended at
    // the end, so the announcement and the data agree. The clip's own fields stand between the
    // two.
    Bytes t_bytes = ObjectPart7000(p_id, p_name, p_flags, p_set);
    Append(t_bytes, p_fields);
    if (p_set)
        Append(t_bytes, PropertySetRecord());
    return t_bytes;
}

// Runs Save into memory and returns the bytes written, by default in the 7000 layout that
// ClipRecord builds and LoadFrom reads.
Bytes Saved(ZVAudioClip &p_clip, uint32_t p_version = 7000)
{
    return Written([&](ZVStreamRef p_stream) { return p_clip.Save(p_stream, p_version); });
}

// Loads a clip from a 7000 record held in memory. Pass r_unread to learn how many bytes Load left
// behind: 0 shows that it consumed the record exactly, which a normal status alone would not
// prove.
ZVIOStatus LoadFrom(ZVAudioClip &x_clip, const Bytes &p_bytes, size_t *r_unread = nullptr)
{
    ZVAutoRelease<ZVStreamRef> t_stream(InputOver(p_bytes));
    ZVIOStatus t_status = x_clip.Load(t_stream.Get(), 7000);
    if (r_unread != nullptr)
        *r_unread = Unread(t_stream.Get());
    return t_status;
}

// Hands ImportBytes a path and the contents separately, so no file needs to exist on disk. The
// path still matters, because the clip takes its name from it.
bool Import(ZVAudioClip &x_clip, const std::string &p_path, const Bytes &p_bytes)
{
    ZVAutoRelease<ZVStringRef> t_path;
    EXPECT_TRUE(ZVStringCreateWithCString(p_path.c_str(), t_path.Out()));
    return x_clip.ImportBytes(t_path.Get(), p_bytes.data(), uint32_t(p_bytes.size()));
}

// Copies the characters without the terminating zero. The length comes from strlen, so a literal
// with a zero inside it ends there: use a Bytes list for data that contains zeros.
Bytes Chars(const char *p_text)
{
    return Bytes(p_text, p_text + strlen(p_text));
}

// RIFF numbers are little-endian, unlike those of .snd, AIFF and the clip record, so the WAVE
// builders need their own pair of appenders. 0x11223344 is appended as 44 33 22 11.
void AppendLittle32(Bytes &x_bytes, uint32_t p_value)
{
    x_bytes.insert(x_bytes.end(), {uint8_t(p_value), uint8_t(p_value >> 8), uint8_t(p_value >> 16),
                                   uint8_t(p_value >> 24)});
}

void AppendLittle16(Bytes &x_bytes, uint16_t p_value)
{
    x_bytes.insert(x_bytes.end(), {uint8_t(p_value), uint8_t(p_value >> 8)});
}

// ".snd" with the six header words and the samples right after them.
Bytes SndFile(uint32_t p_encoding, uint32_t p_rate, uint32_t p_channels, const Bytes &p_samples)
{
    Bytes t_bytes = Chars(".snd");
    // The offset of the samples from the start of the file: four bytes of magic and five 32-bit
    // words make 24. It is stored in bytes 4 to 7, which a failure test below overwrites.
    AppendBig32(t_bytes, 24);
    AppendBig32(t_bytes, uint32_t(p_samples.size()));
    AppendBig32(t_bytes, p_encoding);
    AppendBig32(t_bytes, p_rate);
    AppendBig32(t_bytes, p_channels);
    Append(t_bytes, p_samples);
    return t_bytes;
}

// The stored length counts the data alone, not the eight bytes of id and length. No pad byte is
// added after data of odd length, so a chunk with three bytes of data takes up 11 bytes and the
// next chunk starts right behind it.
Bytes WaveChunk(const char *p_id, const Bytes &p_data)
{
    Bytes t_bytes = Chars(p_id);
    AppendLittle32(t_bytes, uint32_t(p_data.size()));
    Append(t_bytes, p_data);
    return t_bytes;
}

// A 16-byte PCM "fmt " chunk, format tag 1. The byte rate and the frame size are derived from the
// arguments so that the header agrees with itself: one channel of 16 bits at 96000 Hz gives 192000
// bytes a second and 2 bytes a frame.
Bytes WaveFormat(uint16_t p_channels, uint32_t p_rate, uint16_t p_bits)
{
    Bytes t_format;
    AppendLittle16(t_format, 1);
    AppendLittle16(t_format, p_channels);
    AppendLittle32(t_format, p_rate);
    AppendLittle32(t_format, p_rate * p_channels * p_bits / 8);
    AppendLittle16(t_format, uint16_t(p_channels * p_bits / 8));
    AppendLittle16(t_format, p_bits);
    return WaveChunk("fmt ", t_format);
}

Bytes WaveFile(const Bytes &p_chunks)
{
    Bytes t_bytes = Chars("RIFF");
    // The RIFF length counts what follows it, so the four bytes of "WAVE" are added to the chunks,
    // while "RIFF" and the length itself stay out.
    AppendLittle32(t_bytes, uint32_t(p_chunks.size() + 4));
    Append(t_bytes, Chars("WAVE"));
    Append(t_bytes, p_chunks);
    return t_bytes;
}

// AIFF with a COMM chunk (channels, frames, bits, 80-bit rate 22050) and an SSND chunk.
Bytes AiffFile(const Bytes &p_samples)
{
    Bytes t_comm = Chars("COMM");
    // 18 is the size of the fields below: 2 for the channels, 4 for the frames, 2 for the bits and
    // 10 for the extended-precision rate.
    AppendBig32(t_comm, 18);
    AppendBig16(t_comm, 2);
    // A frame here is two channels of two bytes, hence the division by 4: eight sample bytes are
    // two frames.
    AppendBig32(t_comm, uint32_t(p_samples.size() / 4));
    AppendBig16(t_comm, 16);
    // 22050 = 1.34582519... × 2^14: exponent 16383 + 14, mantissa 0xAC44 << 48.
    t_comm.insert(t_comm.end(), {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
    Bytes t_ssnd = Chars("SSND");
    // The SSND length includes the two 32-bit words, offset and block size, that stand before the
    // samples. Both are 0, so the samples begin right after them.
    AppendBig32(t_ssnd, uint32_t(p_samples.size() + 8));
    AppendBig32(t_ssnd, 0);
    AppendBig32(t_ssnd, 0);
    Append(t_ssnd, p_samples);
    Bytes t_bytes = Chars("FORM");
    AppendBig32(t_bytes, uint32_t(4 + t_comm.size() + t_ssnd.size()));
    Append(t_bytes, Chars("AIFF"));
    Append(t_bytes, t_comm);
    Append(t_bytes, t_ssnd);
    return t_bytes;
}

// Copies the samples out of the clip, so the result can still be compared after the clip has
// converted its own or gone.
Bytes Samples(const ZVAudioClip &p_clip)
{
    return Bytes(p_clip.GetSamples(), p_clip.GetSamples() + p_clip.GetSize());
}

// Adds to StackTest the ownership of the stacks that a test makes or loads. Everything that goes
// through MakeStack or LoadStack is deleted in TearDown; a stack obtained in another way, such as
// a clone, has to be put into m_made by the test.
class AudioClipTest : public StackTest
{
  protected:
    void TearDown() override
    {
        // Playback ends while the stacks still exist, because the playing clip may belong to one
        // of them and stopping sends playStopped. Deleting the stacks first would leave the player
        // with a pointer to a clip that is gone. The base class comes last, since the stacks need
        // its engine set-up until then.
        ZVAudioClipStopPlaying();
        for (ZVStack *t_stack : m_made)
            delete t_stack;
        m_made.clear();
        StackTest::TearDown();
    }

    // Makes a named stack with a card, ready to be saved or opened. The fixture keeps ownership,
    // so the caller must not delete the result.
    ZVStack *MakeStack(const char *p_name)
    {
        ZVStack *t_stack = nullptr;
        EXPECT_TRUE(ZVStackSecurityCreateStack(t_stack));
        t_stack->SetNameFromCString(p_name);
        t_stack->EnsureCard();
        m_made.push_back(t_stack);
        return t_stack;
    }

    // Writes the whole stack to memory in the given file version. Comparing two results byte by
    // byte is how the tests show that loading lost nothing.
    Bytes SaveStack(ZVStack *p_stack, uint32_t p_version)
    {
        return Written([&](ZVStreamRef p_stream) {
            ZVAutoRelease<ZVStringRef> t_message;
            return ZVStackFileWriteBinaryStack(p_stream, p_stack, p_version, t_message.Out());
        });
    }

    // Loads a stack from memory; the path and name passed along are only labels, as the data comes
    // from the stream. A failed load is recorded as a test failure but does not end the test, so
    // callers check the result for null before they use it.
    ZVStack *LoadStack(const Bytes &p_bytes)
    {
        ZVAutoRelease<ZVStreamRef> t_stream(InputOver(p_bytes));
        ZVStack *t_stack = nullptr;
        ZVAutoRelease<ZVStringRef> t_message;
        ZVIOStatus t_status = ZVStackFileLoadBinaryStack(ZVSTR("/tmp/clips.sov"), ZVSTR("clips.sov"),
                                                         t_stream.Get(), nullptr, t_stack, t_message.Out());
        EXPECT_EQ(t_status, kZVIOStatusNormal) << Text(t_message.Get());
        if (t_stack != nullptr)
            m_made.push_back(t_stack);
        return t_stack;
    }

    // A script run by the stack's card, so that "audioClip 1" names a clip of that stack.
    ZVExecStatus RunIn(ZVStack *p_stack, const std::string &p_body)
    {
        ZVEngineSetDefaultStack(p_stack);
        return Run(p_body);
    }

    // Stacks to delete in TearDown. Each pointer may appear only once, or it would be deleted
    // twice.
    std::vector<ZVStack *> m_made;
};

// Loads each record and saves it again, expecting the same bytes back. Since the record is built
// by hand and not by Save, a mistake made alike in Load and Save cannot hide.
TEST(AudioClipRecordTest, HandBuiltRecordsReadAndWriteByteForByte)
{
    struct Case
    {
        const char *what;
        uint32_t flags;
        Bytes fields;
        bool property_set;
    };
    // The cases cover both forms of the optional parts: loudness absent and present, property set
    // absent and present, and a sample count of 0 with the format fields still following it.
    const Case kCases[] = {
        {"three 8-bit samples, loudness 100 (not stored)", 0, ClipFields({1, 2, 3}, 0, 1, 1, 8000, -1), false},
        {"a loudness of 80 with flag 0x4000, and a property set", kZVAudioClipFlagLoudness,
         ClipFields({'a', 'b', 'c'}, 1, 1, 1, 8000, 80), true},
        {"no samples at all, external destination", kZVAudioClipFlagExternal, ClipFields({}, 2, 2, 2, 44100, -1),
         false},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        Bytes t_record = ClipRecord(1003, "Beep", t_case.flags, t_case.fields, t_case.property_set);
        ZVAudioClip t_clip;
        // Starts at a value other than 0, so that the check for 0 below passes only if LoadFrom
        // really stored the count.
        size_t t_unread = 99;
        ASSERT_EQ(LoadFrom(t_clip, t_record, &t_unread), kZVIOStatusNormal);
        EXPECT_EQ(t_unread, 0u);
        EXPECT_EQ(t_clip.GetId(), 1003u);
        EXPECT_EQ(Text(ZVNameGetString(t_clip.GetName())), "Beep");
        EXPECT_EQ(Saved(t_clip), t_record);
    }

    // A round trip would not notice two fields swapped in both directions, so this part looks at
    // the loaded values through the getters.
    Bytes t_record = ClipRecord(7, "L", kZVAudioClipFlagLoudness, ClipFields({9, 9}, 0, 1, 1, 11025, 80), false);
    ZVAudioClip t_clip;
    ASSERT_EQ(LoadFrom(t_clip, t_record), kZVIOStatusNormal);
    EXPECT_EQ(t_clip.GetLoudness(), 80);
    EXPECT_EQ(t_clip.GetRate(), 11025);
    EXPECT_EQ(Samples(t_clip), (Bytes{9, 9}));
}

TEST(AudioClipRecordTest, CutOrOversizedRecordsFailWithoutCrashing)
{
    // The flag and the value 50 put a loudness field at the end of the clip's fields, so the loop
    // also cuts through that optional field. The loop stops short of the property set, where a cut
    // need not be an error.
    Bytes t_record = ClipRecord(1003, "Beep", kZVAudioClipFlagLoudness, ClipFields({1, 2, 3}, 0, 1, 1, 8000, 50), true);
    // Every cut that loses a part the layout needs fails; the property sets end at the first other byte.
    for (size_t t_length = 0; t_length < t_record.size() - PropertySetRecord().size(); t_length++)
    {
        Bytes t_cut(t_record.begin(), t_record.begin() + long(t_length));
        ZVAudioClip t_clip;
        EXPECT_NE(LoadFrom(t_clip, t_cut), kZVIOStatusNormal) << t_length;
    }
    // A sample count far beyond the bytes left is refused before anything is allocated for it.
    Bytes t_huge = ObjectPart7000(5, "", 0);
    // The count claims 4294967280 bytes while 16 follow. It is chosen close to the 32-bit limit:
    // adding those 16 gives exactly 2^32, which wraps to 0 in 32-bit arithmetic, so a check
    // written as a sum could be fooled where a comparison with the bytes left is not.
    AppendBig32(t_huge, 0xFFFFFFF0u);
    t_huge.insert(t_huge.end(), 16, 0);
    ZVAudioClip t_clip;
    EXPECT_NE(LoadFrom(t_clip, t_huge), kZVIOStatusNormal);
}

// Imports one small file of each kind and compares format, channels, width, rate and samples.
// Import does not convert anything: linear .snd and AIFF samples stay in file order as format 0,
// mu-law is format 1 and WAVE is format 2, each with the bytes as they stood in the file.
TEST(AudioClipImportTest, SoundFilesDecodeByTheirHeaders)
{
    struct Decoded
    {
        uint16_t format, channels, width, rate;
        Bytes samples;
    };
    // Every file is imported under the same .snd path, whatever it holds, which shows that the
    // contents decide the kind and not the extension. The name check shows that only the last part
    // of the path is kept.
    auto t_decode = [](const Bytes &p_file) {
        ZVAudioClip t_clip;
        EXPECT_TRUE(Import(t_clip, "/sounds/dir/ding.snd", p_file));
        EXPECT_EQ(Text(ZVNameGetString(t_clip.GetName())), "ding.snd");
        return Decoded{t_clip.GetFormat(), t_clip.GetChannels(), t_clip.GetWidth(), t_clip.GetRate(),
                       Samples(t_clip)};
    };
    auto t_expect = [&](const char *p_what, const Bytes &p_file, const Decoded &p_expected) {
        SCOPED_TRACE(p_what);
        Decoded t_got = t_decode(p_file);
        EXPECT_EQ(t_got.format, p_expected.format);
        EXPECT_EQ(t_got.channels, p_expected.channels);
        EXPECT_EQ(t_got.width, p_expected.width);
        EXPECT_EQ(t_got.rate, p_expected.rate);
        EXPECT_EQ(t_got.samples, p_expected.samples);
    };
    t_expect(".snd 16-bit linear, stereo", SndFile(3, 22050, 2, {1, 2, 3, 4}), {0, 2, 2, 22050, {1, 2, 3, 4}});
    t_expect(".snd mu-law", SndFile(1, 8000, 1, {0xFF, 0x7F}), {1, 1, 1, 8000, {0xFF, 0x7F}});
    t_expect(".snd of an unknown encoding keeps format 0 and width 1", SndFile(27, 8000, 1, {5}),
             {0, 1, 1, 8000, {5}});
    t_expect("AIFF 16-bit stereo at 22050 Hz", AiffFile({1, 2, 3, 4, 5, 6, 7, 8}),
             {0, 2, 2, 22050, {1, 2, 3, 4, 5, 6, 7, 8}});
    // The rate field of a clip has 16 bits, so 96000 becomes 96000 - 65536 = 30464. The LIST chunk
    // between "fmt " and "data" has to be stepped over by its length to reach the samples.
    Bytes t_wave_chunks = WaveFormat(1, 96000, 16);
    Append(t_wave_chunks, WaveChunk("LIST", {1, 2, 3}));
    Append(t_wave_chunks, WaveChunk("data", {10, 20, 30, 40}));
    t_expect("WAVE at 96000 Hz keeps the low 16 bits of the rate", WaveFile(t_wave_chunks),
             {2, 1, 2, 30464, {10, 20, 30, 40}});
    // The data chunk is put together by hand because WaveChunk would write the true length. It
    // claims 1000 bytes and holds 5, and the import succeeds with those 5.
    Bytes t_short_data = WaveFormat(1, 8000, 8);
    Bytes t_data = Chars("data");
    AppendLittle32(t_data, 1000);
    t_data.insert(t_data.end(), {7, 8, 9, 10, 11});
    Append(t_short_data, t_data);
    t_expect("a WAVE data chunk longer than the file gives the bytes present", WaveFile(t_short_data),
             {2, 1, 1, 8000, {7, 8, 9, 10, 11}});
    t_expect("anything else is raw 8-bit at 11000 Hz", Chars("hello"), {0, 1, 1, 11000, Chars("hello")});
    // The text is twelve bytes, long enough to hold a form type where "WAVE" would stand. As it
    // says "AVI ", all twelve bytes become samples, the header included.
    Bytes t_riff = Chars("RIFF....AVI ");
    t_expect("RIFF without WAVE is raw too", t_riff, {0, 1, 1, 11000, t_riff});
}

// A file recognised by its first bytes but with a header that does not hold together is refused;
// it does not fall back to raw samples as unrecognised data does. An empty file is refused too,
// although it has no header at all.
TEST(AudioClipImportTest, FilesWhoseHeadersDoNotFitFail)
{
    // Both chunks are present and well formed, only in the wrong order: when the samples come up,
    // their width and rate are not known yet.
    Bytes t_data_first = WaveChunk("data", {1, 2, 3, 4});
    Append(t_data_first, WaveFormat(1, 8000, 8));
    Bytes t_no_ssnd = AiffFile({1, 2});
    // Keeps the 12 bytes of the FORM header and the 26 of the COMM chunk (8 + 18), cutting the
    // file exactly where SSND would start.
    t_no_ssnd.resize(12 + 26);
    Bytes t_snd_past_end = SndFile(2, 8000, 1, {1});
    // Byte 7 is the low byte of the big-endian data offset, so the offset changes from 24 to 200
    // in a file of 25 bytes.
    t_snd_past_end[7] = 200;
    const std::pair<const char *, Bytes> kCases[] = {
        {"nothing at all", Bytes{}},
        {"a WAVE file whose data chunk precedes fmt", WaveFile(t_data_first)},
        {"a WAVE file without fmt", WaveFile(WaveChunk("data", {1}))},
        {"an AIFF file without SSND", t_no_ssnd},
        {"a .snd file shorter than its header", Chars(".snd\0\0\0\x18")},
        {"a .snd file whose data offset lies past its end", t_snd_past_end},
    };
    for (const auto &t_case : kCases)
    {
        ZVAudioClip t_clip;
        EXPECT_FALSE(Import(t_clip, "x.wav", t_case.second)) << t_case.first;
    }
}

// Follows three kinds of samples through the conversion for the device. The two linear kinds are
// changed in place; mu-law alone has to come back from a save in its original form.
TEST(AudioClipImportTest, PlayingConvertsSamplesAndSavingKeepsWhatTheFormatNeeds)
{
    // 16-bit file-order samples are swapped for good on their first play; the record then holds format 2.
    ZVAudioClip t_linear;
    ASSERT_TRUE(Import(t_linear, "a.snd", SndFile(3, 8000, 1, {0x12, 0x34, 0x56, 0x78})));
    // Start reports false here, yet the checks below find the samples converted: the conversion
    // does not depend on the sound actually starting. The new format value matters, since it tells
    // a later play, also after a reload, that the bytes are already swapped.
    EXPECT_FALSE(t_linear.Start());
    EXPECT_EQ(t_linear.GetFormat(), kZVAudioClipFormatDeviceOrder);
    EXPECT_EQ(Samples(t_linear), (Bytes{0x34, 0x12, 0x78, 0x56}));
    Bytes t_saved = Saved(t_linear);
    ZVAudioClip t_reloaded;
    ASSERT_EQ(LoadFrom(t_reloaded, t_saved), kZVIOStatusNormal);
    EXPECT_EQ(t_reloaded.GetFormat(), kZVAudioClipFormatDeviceOrder);
    EXPECT_EQ(Samples(t_reloaded), (Bytes{0x34, 0x12, 0x78, 0x56}));

    // 8-bit signed samples become unsigned.
    ZVAudioClip t_bytes;
    // Data without a known header becomes 8-bit signed samples. Going to unsigned adds 128 modulo
    // 256, which flips the top bit: 0x00 gives 0x80, 0x80 gives 0x00 and 0xFF gives 0x7F.
    ASSERT_TRUE(Import(t_bytes, "b.raw", Bytes{0x00, 0x80, 0xFF}));
    t_bytes.ConvertForDevice();
    EXPECT_EQ(Samples(t_bytes), (Bytes{0x80, 0x00, 0x7F}));

    // A mu-law clip plays expanded but is saved as it came.
    ZVAudioClip t_mulaw;
    ASSERT_TRUE(Import(t_mulaw, "c.snd", SndFile(1, 8000, 1, {0xFF, 0x00, 0x80})));
    t_mulaw.Start();
    EXPECT_EQ(t_mulaw.GetFormat(), kZVAudioClipFormatDeviceOrder);
    // Each code is expanded to 16 bits, and its high byte plus 128 is the unsigned sample. 0xFF is
    // 0 and gives 0x80. 0x00 is -32124, or 0x8284 as unsigned, so 0x82 + 0x80 keeps 0x02 in eight
    // bits. 0x80 is 32124, whose high byte 125 gives 253, or 0xFD.
    EXPECT_EQ(Samples(t_mulaw), (Bytes{0x80, uint8_t((uint16_t(-32124) >> 8) + 128), uint8_t((32124 >> 8) + 128)}));
    ZVAudioClip t_from_saved;
    ASSERT_EQ(LoadFrom(t_from_saved, Saved(t_mulaw)), kZVIOStatusNormal);
    EXPECT_EQ(t_from_saved.GetFormat(), kZVAudioClipFormatMuLaw);
    EXPECT_EQ(Samples(t_from_saved), (Bytes{0xFF, 0x00, 0x80}));
}

// Checks the ends of the scale, where slips in the sign or the inversion show. Mu-law codes are
// stored with their bits inverted, so 0xFF and 0x7F are the two zeros, while 0x00 and 0x80 are the
// largest negative and positive values.
TEST(AudioClipImportTest, MuLawExpansionFollowsG711)
{
    EXPECT_EQ(ZVAudioClipMuLawToLinear(0xFF), 0);
    EXPECT_EQ(ZVAudioClipMuLawToLinear(0x7F), 0);
    EXPECT_EQ(ZVAudioClipMuLawToLinear(0x00), -32124);
    EXPECT_EQ(ZVAudioClipMuLawToLinear(0x80), 32124);
    // Inverted, 0xF0 is 0x0F: positive, segment 0, step 15. That gives 15 * 8 + 132 - 132 = 120,
    // the top of the lowest segment.
    EXPECT_EQ(ZVAudioClipMuLawToLinear(0xF0), 120);
}

TEST_F(AudioClipTest, PropertiesWorkFromScriptsWithTheirLimits)
{
    ZVStack *t_stack = MakeMainStack("Sounds");
    t_stack->EnsureCard();
    ZVAudioClip *t_clip = new ZVAudioClip();
    t_clip->SetNameFromCString("Ding");
    ASSERT_TRUE(t_clip->SetSound(reinterpret_cast<const uint8_t *>("abcd"), 4, 0, 1, 1, 8000));
    t_stack->AppendAudioClip(t_clip);
    // The script reads each property back after setting it, which shows the limits: a playLoudness
    // of 150 is held to 100 and -5 to 0, without an error in either case. Note the contrast with
    // the playDestination, where an unknown word is an error.
    ASSERT_EQ(RunIn(t_stack, "  put the size of audioClip 1 of stack \"Sounds\" into gR\n"
                             "  set the playLoudness of audioClip \"Ding\" of stack \"Sounds\" to 150\n"
                             "  put the playLoudness of audioClip 1 of stack \"Sounds\" into gS\n"
                             "  set the playLoudness of audioClip 1 of stack \"Sounds\" to -5\n"
                             "  put comma & the playLoudness of audioClip 1 of stack \"Sounds\" after gS\n"
                             "  put the playDestination of audioClip 1 of stack \"Sounds\" into gT\n"
                             "  set the playDestination of audioClip 1 of stack \"Sounds\" to \"external\"\n"
                             "  put comma & the playDestination of audioClip 1 of stack \"Sounds\" after gT"),
              kZVExecStatusNormal)
        << FirstError();
    EXPECT_EQ(Global("gR"), "4");
    EXPECT_EQ(Global("gS"), "100,0");
    EXPECT_EQ(Global("gT"), "internal,external");
    // The script left the loudness at 0, so the flag must be set for a save to store it. Going
    // back to 100 through SetLoudness clears the flag again, which keeps flag and field in step in
    // the record.
    EXPECT_TRUE(t_clip->GetFlag(kZVAudioClipFlagLoudness));
    t_clip->SetLoudness(100);
    EXPECT_FALSE(t_clip->GetFlag(kZVAudioClipFlagLoudness)) << "a loudness of 100 is not stored";

    // From the stack's own script, "this stack" names it.
    ASSERT_EQ(RunInStack(t_stack, "  put the short name of audioClip 1 of this stack & comma & "
                                  "the playLoudness of audioClip \"Ding\" into gR"),
              kZVExecStatusNormal)
        << FirstError();
    EXPECT_EQ(Global("gR"), "Ding,100");

    // The size can be read but not set from a script, since it follows from the samples. The other
    // two failures are a destination outside the known words and a clip number beyond the one clip
    // the stack has.
    EXPECT_EQ(RunIn(t_stack, "  set the size of audioClip 1 of stack \"Sounds\" to 3"), kZVExecStatusError);
    EXPECT_EQ(FirstError() != 0, true);
    EXPECT_EQ(RunIn(t_stack, "  set the playDestination of audioClip 1 of stack \"Sounds\" to \"nowhere\""),
              kZVExecStatusError);
    EXPECT_EQ(RunIn(t_stack, "  get the size of audioClip 2 of stack \"Sounds\""), kZVExecStatusError);
}

// With no device to report the end of a sound, ZVAudioClipPollPlaying compares the time passed
// with the clip's duration. The message is sent from inside a poll or a stop, so the test can read
// the log right after each call without waiting for events.
TEST_F(AudioClipTest, WithoutADevicePlayStoppedArrivesOnceAfterTheSoundsDuration)
{
    ZVStack *t_stack = MakeStack("Player");
    t_stack->Open();
    ZVAutoRelease<ZVStringRef> t_script;
    ASSERT_TRUE(ZVStringCreateWithCString("on playStopped pName\n  global gLog\n  put pName & \",\" after gLog\n"
                                          "end playStopped\n",
                                          t_script.Out()));
    t_stack->GetCurrentCard()->SetScriptText(t_script.Get());
    // The handler appends to gLog, so it starts empty; each name followed by a comma then counts
    // as one message, in the order sent.
    ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
    ZVEngineSetDefaultStack(t_stack);

    // 80 samples at 8000 Hz: a hundredth of a second.
    ZVAudioClip *t_clip = new ZVAudioClip();
    t_clip->SetNameFromCString("Short");
    uint8_t t_samples[80] = {};
    ASSERT_TRUE(t_clip->SetSound(t_samples, 80, 2, 1, 1, 8000));
    t_stack->AppendAudioClip(t_clip);
    EXPECT_DOUBLE_EQ(t_clip->GetDuration(), 0.01);

    ZVAudioClipSetPlaying(t_clip);
    ZVAudioClipPollPlaying();
    EXPECT_EQ(ZVAudioClipGetPlaying(), t_clip) << "still playing within its duration";
    EXPECT_EQ(Global("gLog"), "");
    // 30 ms is three times the clip's duration. Sleeping by itself changes nothing: the clip stays
    // the playing one until the next poll notices that its time is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ZVAudioClipPollPlaying();
    EXPECT_EQ(ZVAudioClipGetPlaying(), nullptr);
    EXPECT_EQ(Global("gLog"), "Short,");
    ZVAudioClipPollPlaying();
    EXPECT_EQ(Global("gLog"), "Short,") << "told once";

    // Stopping tells at once; a disposable clip then leaves its stack.
    ZVAudioClip *t_temporary = new ZVAudioClip();
    t_temporary->SetNameFromCString("Temp");
    // The same 80 samples at 80 Hz last a full second, so the poll below cannot end the sound and
    // the message must come from ZVAudioClipStopPlaying.
    ASSERT_TRUE(t_temporary->SetSound(t_samples, 80, 2, 1, 1, 80));
    t_temporary->SetDisposable();
    t_stack->AppendAudioClip(t_temporary);
    // The handle is what can still be asked once the clip is gone; t_temporary itself must not be
    // used after the stop.
    ZVObjectHandle t_handle(t_temporary);
    ZVAudioClipSetPlaying(t_temporary);
    ZVAudioClipPollPlaying();
    ZVAudioClipStopPlaying();
    EXPECT_EQ(Global("gLog"), "Short,Temp,");
    EXPECT_FALSE(t_handle.IsValid());
    EXPECT_EQ(t_stack->GetAudioClips(), t_clip);
    // The clips of a stack form a ring, so a clip that is alone in it is its own next. This shows
    // that the disposable clip was unlinked properly.
    EXPECT_EQ(t_clip->Next(), t_clip);
    t_stack->Close();
}

// Saves one audio and one video clip in several file versions, loads each result and saves it
// again in the same version. Equal bytes, together with the checks on the objects in between, show
// that the clips were understood and not merely carried along.
TEST_F(AudioClipTest, StacksWithClipsLoadThemAsObjectsAndSaveThemAgain)
{
    ZVStack *t_stack = MakeStack("Media");
    ZVAudioClip *t_audio = new ZVAudioClip();
    t_audio->SetNameFromCString("Ding");
    ASSERT_TRUE(t_audio->SetSound(reinterpret_cast<const uint8_t *>("\x01\x02\x03"), 3, 1, 1, 1, 8000));
    t_audio->SetLoudness(40);
    t_stack->AppendAudioClip(t_audio);
    ZVVideoClip *t_video = new ZVVideoClip();
    t_video->SetNameFromCString("Movie");
    ASSERT_TRUE(t_video->SetData(reinterpret_cast<const uint8_t *>("MOOV"), 4));
    t_video->SetScale(0.5);
    t_stack->AppendVideoClip(t_video);

    for (uint32_t t_version : {2400u, 2700u, 5500u, 7000u, 8100u})
    {
        SCOPED_TRACE(t_version);
        Bytes t_first = SaveStack(t_stack, t_version);
        ZVStack *t_loaded = LoadStack(t_first);
        ASSERT_NE(t_loaded, nullptr);
        // Kept records would also reproduce the same bytes on saving, so without this check the
        // comparison below could pass with no clip object loaded.
        EXPECT_FALSE(t_loaded->HasKeptRecords());
        ZVAudioClip *t_audio_copy = ZVAudioClipCast(t_loaded->GetAudioClips());
        ZVVideoClip *t_video_copy = ZVVideoClipCast(t_loaded->GetVideoClips());
        ASSERT_NE(t_audio_copy, nullptr);
        ASSERT_NE(t_video_copy, nullptr);
        EXPECT_EQ(t_audio_copy->GetOwner(), t_loaded);
        EXPECT_EQ(t_audio_copy->GetId(), t_audio->GetId());
        EXPECT_EQ(t_audio_copy->GetLoudness(), 40);
        EXPECT_EQ(t_video_copy->GetSize(), 4u);
        // The scale is stored as a 16-bit fraction of 65535. 0.5 * 65535 is 32767.5, stored as
        // 32767, so the loaded value is slightly below 0.5. Saving that value must give 32767
        // again, or the second save would differ from the first.
        EXPECT_DOUBLE_EQ(t_video_copy->GetScale(), 32767 / 65535.0);
        EXPECT_EQ(SaveStack(t_loaded, t_version), t_first);

        // A copy of the stack copies its clips with their ids.
        ZVStack *t_copy = ZVStackClone(*t_loaded);
        ASSERT_NE(t_copy, nullptr);
        // ZVStackClone hands over a new stack that the fixture does not know of, so it is
        // registered here to be deleted with the others.
        m_made.push_back(t_copy);
        ASSERT_NE(ZVAudioClipCast(t_copy->GetAudioClips()), nullptr);
        EXPECT_EQ(t_copy->GetAudioClips()->GetId(), t_audio->GetId());
        EXPECT_EQ(ZVVideoClipCast(t_copy->GetVideoClips())->GetSize(), 4u);
    }
}

// Damages one clip inside an otherwise good stack. The error in the clip must reach the caller of
// the stack loader, and no half-loaded stack may be handed out.
TEST_F(AudioClipTest, ABadClipRecordFailsTheStackCleanly)
{
    ZVStack *t_stack = MakeStack("Broken");
    ZVAudioClip *t_audio = new ZVAudioClip();
    t_audio->SetNameFromCString("Ding");
    ASSERT_TRUE(t_audio->SetSound(reinterpret_cast<const uint8_t *>("abcdef"), 6, 0, 1, 1, 8000));
    t_stack->AppendAudioClip(t_audio);
    Bytes t_bytes = SaveStack(t_stack, 7000);
    // The sample count of the clip made larger than the file.
    Bytes t_needle{0, 0, 0, 6, 'a', 'b'};
    auto t_at = std::search(t_bytes.begin(), t_bytes.end(), t_needle.begin(), t_needle.end());
    ASSERT_NE(t_at, t_bytes.end());
    // The needle is the big-endian count 6 with the first two samples, which makes the match
    // specific to this clip. Changing its top byte turns 6 into 0x7F000006, over two thousand
    // million bytes.
    t_at[0] = 0x7F;
    ZVAutoRelease<ZVStreamRef> t_stream(InputOver(t_bytes));
    ZVStack *t_loaded = nullptr;
    ZVAutoRelease<ZVStringRef> t_message;
    EXPECT_NE(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/b.sov"), ZVSTR("b.sov"), t_stream.Get(), nullptr, t_loaded,
                                         t_message.Out()),
              kZVIOStatusNormal);
    EXPECT_EQ(t_loaded, nullptr);
}
} // namespace
