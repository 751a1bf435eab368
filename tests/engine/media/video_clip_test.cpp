// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/media/video_clip.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/stacks/stack_security.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"
#include "tests/engine/media/media_fixture.h"

namespace
{
// Builds by hand the bytes that a saved clip should have: the object part with p_flags, the
// movie's length and bytes, then the frame rate, the scale and a property set where asked for. A
// negative p_frame_rate or p_scale_units leaves that field out. The flags are not derived from
// those arguments, so a caller must pass flags that agree with the fields it asks for, or the
// loader looks for fields that are not there.
Bytes VideoRecord(uint32_t p_flags, const Bytes &p_movie, int32_t p_frame_rate, int64_t p_scale_units, bool p_set)
{
    Bytes t_bytes = ObjectPart7000(2001, "Clip", p_flags, p_set);
    AppendBig32(t_bytes, uint32_t(p_movie.size()));
    Append(t_bytes, p_movie);
    if (p_frame_rate >= 0)
        AppendBig16(t_bytes, uint16_t(p_frame_rate));
    // The 64-bit parameter leaves room for a negative "absent" beside the whole unsigned 32-bit
    // range of the stored field.
    if (p_scale_units >= 0)
        AppendBig32(t_bytes, uint32_t(p_scale_units));
    if (p_set)
        Append(t_bytes, PropertySetRecord());
    return t_bytes;
}

// Reads a clip in format 7000, the same version as VideoRecord and Saved use. The bytes left over
// are counted while the stream is still alive, and they show whether the loader stopped exactly at
// the record's end.
ZVIOStatus LoadFrom(ZVVideoClip &x_clip, const Bytes &p_bytes, size_t *r_unread = nullptr)
{
    ZVAutoRelease<ZVStreamRef> t_stream(InputOver(p_bytes));
    ZVIOStatus t_status = x_clip.Load(t_stream.Get(), 7000);
    if (r_unread != nullptr)
        *r_unread = Unread(t_stream.Get());
    return t_status;
}

Bytes Saved(ZVVideoClip &p_clip)
{
    return Written([&](ZVStreamRef p_stream) { return p_clip.Save(p_stream, 7000); });
}

class VideoClipTest : public StackTest
{
};

TEST(VideoClipRecordTest, HandBuiltRecordsReadAndWriteByteForByte)
{
    struct Case
    {
        const char *what;
        uint32_t flags;
        int32_t frame_rate;
        int64_t scale_units;
        bool property_set;
    };
    // A scale is stored in units of 1/65535: 32767 reads as just under 0.5, and 131070 reads as
    // exactly 2.
    const Case kCases[] = {
        {"neither frame rate nor scale", 0, -1, -1, false},
        {"a frame rate", kZVVideoClipFlagFrameRate, 25, -1, false},
        {"a scale of half, dontRefresh, a property set", kZVVideoClipFlagScale | kZVVideoClipFlagDontRefresh, -1,
         32767, true},
        {"both", kZVVideoClipFlagFrameRate | kZVVideoClipFlagScale, 30, 131070, false},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        Bytes t_record = VideoRecord(t_case.flags, {'M', 'O', 'O', 'V'}, t_case.frame_rate, t_case.scale_units,
                                     t_case.property_set);
        ZVVideoClip t_clip;
        // Starts at a value that cannot pass for success, so the check for 0 holds only if the
        // count was really written.
        size_t t_unread = 99;
        ASSERT_EQ(LoadFrom(t_clip, t_record, &t_unread), kZVIOStatusNormal);
        EXPECT_EQ(t_unread, 0u);
        EXPECT_EQ(t_clip.GetSize(), 4u);
        if (t_case.scale_units >= 0)
        {
            EXPECT_DOUBLE_EQ(t_clip.GetScale(), double(t_case.scale_units) / 65535.0);
        }
        // The scale went through a double on the way in, so this also shows that 32767 / 65535
        // comes back as 32767 and not as a neighbouring number.
        EXPECT_EQ(Saved(t_clip), t_record);
    }

    // A scale of a half is stored as 32767.
    ZVVideoClip t_half;
    t_half.SetScale(0.5);
    Bytes t_saved = Saved(t_half);
    // The object part comes from ZVObjectSave on the same clip, which leaves just the clip's own
    // fields to spell out: a movie length of 0 and the scale.
    Bytes t_expected = Written([&](ZVStreamRef p_stream) { return ZVObjectSave(&t_half, p_stream, false, false, 7000); });
    AppendBig32(t_expected, 0);
    // 0.5 * 65535 is 32767.5; the fraction is dropped, not rounded up to 32768.
    AppendBig32(t_expected, 32767);
    EXPECT_EQ(t_saved, t_expected);
}

TEST(VideoClipRecordTest, CutRecordsFail)
{
    // Both optional fields are present, so the cuts fall inside the frame rate and the scale as
    // well as the object part and the movie. The loop stops one byte short of the full record,
    // which would load.
    Bytes t_record = VideoRecord(kZVVideoClipFlagFrameRate | kZVVideoClipFlagScale, {1, 2, 3}, 12, 65535, false);
    for (size_t t_length = 0; t_length < t_record.size(); t_length++)
    {
        ZVVideoClip t_clip;
        EXPECT_NE(LoadFrom(t_clip, Bytes(t_record.begin(), t_record.begin() + long(t_length))), kZVIOStatusNormal)
            << t_length;
    }
}

TEST_F(VideoClipTest, PropertiesFromScripts)
{
    ZVStack *t_stack = MakeMainStack("Movies");
    t_stack->EnsureCard();
    ZVVideoClip *t_clip = new ZVVideoClip();
    t_clip->SetNameFromCString("Intro");
    t_stack->AppendVideoClip(t_clip);
    ZVEngineSetDefaultStack(t_stack);
    // gR grows in three steps: empty while no frame rate is set, then ",24", then another comma
    // with nothing after it once the rate is set to empty. The bytes 0 and 255 in the text show
    // that it is kept as raw data, with no stop at a zero byte.
    ASSERT_EQ(Run("  put the frameRate of videoClip 1 of stack \"Movies\" into gR\n"
                  "  set the frameRate of videoClip \"Intro\" of stack \"Movies\" to 24\n"
                  "  put comma & the frameRate of videoClip 1 of stack \"Movies\" after gR\n"
                  "  set the frameRate of videoClip 1 of stack \"Movies\" to empty\n"
                  "  put comma & the frameRate of videoClip 1 of stack \"Movies\" after gR\n"
                  "  set the scale of videoClip 1 of stack \"Movies\" to 2.5\n"
                  "  set the dontRefresh of videoClip 1 of stack \"Movies\" to true\n"
                  "  put the scale of videoClip 1 of stack \"Movies\" & comma & the dontRefresh of videoClip 1 of stack \"Movies\" into gS\n"
                  "  set the text of videoClip 1 of stack \"Movies\" to numToByte(0) & numToByte(255) & \"ab\"\n"
                  "  put the size of videoClip 1 of stack \"Movies\" & comma & (the text of videoClip 1 of stack \"Movies\" is "
                  "numToByte(0) & numToByte(255) & \"ab\") into gT"),
              kZVExecStatusNormal)
        << FirstError();
    EXPECT_EQ(Global("gR"), ",24,");
    EXPECT_EQ(Global("gS"), "2.5,true");
    EXPECT_EQ(Global("gT"), "4,true");
    EXPECT_FALSE(t_clip->GetFlag(kZVVideoClipFlagFrameRate)) << "an empty frame rate leaves the record";
    EXPECT_TRUE(t_clip->GetFlag(kZVVideoClipFlagScale));
    EXPECT_EQ(Bytes(t_clip->GetData(), t_clip->GetData() + t_clip->GetSize()), (Bytes{0, 255, 'a', 'b'}));

    EXPECT_EQ(Run("  set the size of videoClip 1 of stack \"Movies\" to 3"), kZVExecStatusError);
    // 70000 does not fit the record's 16-bit frame rate field, whose highest value is 65535.
    EXPECT_EQ(Run("  set the frameRate of videoClip 1 of stack \"Movies\" to 70000"), kZVExecStatusError);
    EXPECT_EQ(FirstError(), kZVExecErrorPropertyBadInteger);
    EXPECT_EQ(Run("  get the scale of videoClip \"Outro\" of stack \"Movies\""), kZVExecStatusError);
}

TEST(VideoClipFileTest, TheTemporaryFileHoldsTheMovieAndNeedsBytes)
{
    ZVVideoClip t_empty;
    ZVStringRef t_path = nullptr;
    EXPECT_FALSE(t_empty.WriteTempFile(t_path)) << "no movie bytes, no file";

    ZVVideoClip t_clip;
    // The length is given because the data has a zero byte inside: 5 + 1 + 5 = 11 bytes, where a C
    // string would end after "movie".
    ASSERT_TRUE(t_clip.SetData(reinterpret_cast<const uint8_t *>("movie\0bytes"), 11));
    ASSERT_TRUE(t_clip.WriteTempFile(t_path));
    // Takes over the release of the path, which is still needed below for the import and the
    // deletion.
    ZVAutoRelease<ZVStringRef> t_owned(t_path);
    std::string t_native = Text(t_path);
    std::ifstream t_in(t_native, std::ios::binary);
    std::string t_content((std::istreambuf_iterator<char>(t_in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(t_content, std::string("movie\0bytes", 11));

    // Importing the file back names the clip after its last component and takes every byte.
    ZVVideoClip t_imported;
    ZVSystemFileHandle *t_file = ZVSystemOpenFile(t_path, kZVSystemOpenRead, false, false, 0);
    ASSERT_NE(t_file, nullptr);
    EXPECT_TRUE(t_imported.Import(t_path, t_file));
    ZVSystemClose(t_file);
    EXPECT_EQ(t_imported.GetSize(), 11u);
    // With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole path
    // would be the name.
    std::string t_last = t_native.substr(t_native.rfind('/') + 1);
    EXPECT_EQ(Text(ZVNameGetString(t_imported.GetName())), t_last);
    // Success here also shows that the import left the file in place.
    EXPECT_TRUE(ZVSystemDeleteFile(t_path));
}
} // namespace

namespace
{
TEST_F(VideoClipTest, PlayingAClipWithoutAMediaFrameworkLeavesNoPlayer)
{
    ZVStack *t_stack = MakeMainStack("Theatre");
    t_stack->EnsureCard();
    t_stack->Open();
    ZVVideoClip *t_clip = new ZVVideoClip();
    t_clip->SetNameFromCString("Intro");
    ASSERT_TRUE(t_clip->SetData(reinterpret_cast<const uint8_t *>("MOOV"), 4));
    t_stack->AppendVideoClip(t_clip);
    // The first play finds the clip but gets no movie, and the count of 0 shows that no half-made
    // player stays behind. "Outro" names no clip, yet the script runs on and finds the answer in
    // the result. Stopping "Intro" gives that same text, since it never started.
    ASSERT_EQ(RunInStack(t_stack, "  play videoClip \"Intro\"\n"
                                  "  put the result & comma & the number of players into gR\n"
                                  "  play videoClip \"Outro\"\n"
                                  "  put the result into gS\n"
                                  "  play stop videoClip \"Intro\"\n"
                                  "  put the result into gT"),
              kZVExecStatusNormal)
        << FirstError();
    EXPECT_EQ(Global("gR"), "could not create movie reference,0");
    EXPECT_EQ(Global("gS"), "videoClip is not playing");
    EXPECT_EQ(Global("gT"), "videoClip is not playing");
    t_stack->Close();
}
} // namespace
