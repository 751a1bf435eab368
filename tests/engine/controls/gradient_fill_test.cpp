/*
 * Checks gradient fills in their three forms: the structure in memory, the ramp as text and the
 * stored bytes. Small helpers turn a gradient into text or bytes and back, so most tests convert
 * one way, convert back and compare. The ramp's offsets run from 0 to 65535, and its steps are
 * derived from the distance between neighbouring stops, so they are checked after parsing and
 * after reading. Input that is cut short has to be refused with the ramp left as it was.
 */
#include "engine/controls/gradient_fill.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/object_stream.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// The conversion allocates its buffer, which is freed here after the copy. A null buffer gives
// empty text.
std::string Text(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// The formatted string belongs to the caller, so it is released once its text has been copied.
std::string Ramp(const ZVGradientFill *p_gradient)
{
    ZVStringRef t_text = nullptr;
    EXPECT_TRUE(ZVGradientFillFormatRamp(p_gradient, t_text));
    std::string t_result = Text(t_text);
    ZVValueRelease(t_text);
    return t_result;
}

// Returns the parser's own verdict without checking it, because some rows expect a failure.
bool Parse(ZVGradientFill *p_gradient, const char *p_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_text.Out()));
    return ZVGradientFillParseRamp(p_gradient, t_text.Get());
}

Bytes Write(const ZVGradientFill *p_gradient)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    {
        // The object stream lives in a block of its own, so it is flushed and gone before the
        // memory stream beneath it is finished.
        ZVObjectOutputStream t_out(t_stream.Get());
        EXPECT_EQ(ZVGradientFillWrite(p_gradient, t_out), kZVIOStatusNormal);
        EXPECT_EQ(t_out.Flush(true), kZVIOStatusNormal);
    }
    void *t_buffer = nullptr;
    size_t t_length = 0;
    // Finishing hands the buffer over, and it is freed below once the bytes are copied.
    EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
    Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
    ZVMemoryDeallocate(t_buffer);
    return t_bytes;
}

ZVIOStatus Read(ZVGradientFill *p_gradient, const Bytes &p_bytes)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
    ZVObjectInputStream t_in(t_stream.Get(), uint32_t(p_bytes.size()));
    return ZVGradientFillRead(p_gradient, t_in);
}

// Lets unique_ptr free a gradient through ZVGradientFillDelete instead of a plain delete.
struct GradientDeleter
{
    void operator()(ZVGradientFill *p_gradient) const { ZVGradientFillDelete(p_gradient); }
};
typedef std::unique_ptr<ZVGradientFill, GradientDeleter> Gradient;

class GradientFillTest : public ScriptTest
{
};
} // namespace

TEST_F(GradientFillTest, DefaultGradientSpansTheRectangleFromBlackToWhite)
{
    Gradient t_gradient(ZVGradientFillCreateDefault(ZVRectangle{10, 20, 80, 40}));
    ASSERT_NE(t_gradient, nullptr);
    EXPECT_EQ(ZVGradientFillGetKind(t_gradient.get()), kZVGradientFillKindLinear);
    EXPECT_EQ(t_gradient->repeat, 1);
    ASSERT_EQ(t_gradient->stop_count, 2);
    EXPECT_EQ(t_gradient->ramp[0].color, 0xFF000000u);
    // A step is 0xFF000000 divided by the distance to the next stop: over 65535 that is 0xFF00
    // after rounding down. The last stop has no next one, so its step is 0.
    EXPECT_EQ(t_gradient->ramp[0].step, 0xFF00u);
    EXPECT_EQ(t_gradient->ramp[1].offset, 65535u);
    EXPECT_EQ(t_gradient->ramp[1].step, 0u);
    // The gradient starts at the centre, 10 + 80 / 2 and 20 + 40 / 2. The other two points lie
    // three eighths of the width to the right, at 80, and three eighths of the height below, at
    // 55.
    EXPECT_EQ(t_gradient->from.x, 50);
    EXPECT_EQ(t_gradient->from.y, 40);
    EXPECT_EQ(t_gradient->to.x, 80);
    EXPECT_EQ(t_gradient->via.y, 55);
    EXPECT_FALSE(ZVGradientFillHasReference(t_gradient.get()));
    EXPECT_EQ(Ramp(t_gradient.get()), "0.00000,0,0,0\n1.00000,255,255,255");

    // Without any size, the three points fall together on the rectangle's corner.
    Gradient t_empty(ZVGradientFillCreateDefault(ZVRectangle{7, 9, 0, 0}));
    for (const ZVPoint &t_point : {t_empty->from, t_empty->to, t_empty->via})
    {
        EXPECT_EQ(t_point.x, 7);
        EXPECT_EQ(t_point.y, 9);
    }
}

TEST_F(GradientFillTest, CopyDropsTheScalingReference)
{
    Gradient t_gradient(ZVGradientFillCreateDefault(ZVRectangle{0, 0, 100, 100}));
    // The source is given a reference first, so finding none in the copy shows that it was
    // dropped.
    t_gradient->reference_offsets[0] = ZVPoint{3, 4};
    t_gradient->reference_rect = ZVRectangle{0, 0, 90, 90};
    ZVGradientFillSetMirror(t_gradient.get(), true);
    Gradient t_copy(ZVGradientFillCopy(t_gradient.get()));
    ASSERT_NE(t_copy, nullptr);
    EXPECT_FALSE(ZVGradientFillHasReference(t_copy.get()));
    EXPECT_TRUE(ZVGradientFillGetMirror(t_copy.get()));
    EXPECT_EQ(Ramp(t_copy.get()), Ramp(t_gradient.get()));
    // The copy needs a ramp array of its own, or changing or deleting one gradient would affect
    // the other.
    EXPECT_NE(t_copy->ramp, t_gradient->ramp);
}

TEST_F(GradientFillTest, RampTextReadsOffsetsColoursAndOptionalAlpha)
{
    Gradient t_gradient(ZVGradientFillCreateDefault(ZVRectangle{0, 0, 10, 10}));
    struct Case
    {
        const char *text;
        bool ok;
        std::vector<uint32_t> offsets;
        std::vector<uint32_t> colors;
    };
    // Alpha comes last in the text but sits in the top byte of the colour: 128 gives 0x80FF0000,
    // and leaving it out gives 0xFF. In the clamped row 300 becomes 255 and -5 becomes 0.
    const Case kCases[] = {
        {"0.5,255,0,0,128", true, {32767}, {0x80FF0000}},
        {"0.5,255,0,0", true, {32767}, {0xFFFF0000}},
        // Lines out of order are sorted; values beyond the ranges are clamped.
        {"1,0,0,255\n0,300,-5,0,255", true, {0, 65535}, {0xFFFF0000, 0xFF0000FF}},
        // Two stops at one offset: the first of them has no step.
        {"0.25,1,2,3\n0.25,4,5,6\n1,7,8,9", true, {16384, 16384, 65535}, {0xFF010203, 0xFF040506, 0xFF070809}},
        // A number that cannot be read keeps the stops before it.
        {"0,1,2,3\n0.5,x,2,3", false, {0}, {0xFF010203}},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.text);
        // All rows reuse one gradient, so each parse must also replace the stops left by the row
        // before.
        EXPECT_EQ(Parse(t_gradient.get(), t_case.text), t_case.ok);
        ASSERT_EQ(t_gradient->stop_count, t_case.offsets.size());
        for (size_t i = 0; i < t_case.offsets.size(); i++)
        {
            EXPECT_EQ(t_gradient->ramp[i].offset, t_case.offsets[i]) << i;
            EXPECT_EQ(t_gradient->ramp[i].color, t_case.colors[i]) << i;
            // Each stop holds its colour twice, and the two must agree.
            EXPECT_EQ(t_gradient->ramp[i].color_again, t_case.colors[i]) << i;
        }
    }
    // The last row left a single stop, which is also the final one and so has no step.
    EXPECT_EQ(t_gradient->ramp[0].step, 0u);
    Parse(t_gradient.get(), "0.25,1,2,3\n0.25,4,5,6\n1,7,8,9");
    EXPECT_EQ(t_gradient->ramp[0].step, 0u);
    // The distance from 16384 to 65535 is 49151, which makes the step 87041. The stop before it
    // shares its offset, and a distance of zero cannot be divided by.
    EXPECT_EQ(t_gradient->ramp[1].step, 0xFF000000u / (65535 - 16384));
    // What is printed reads back as the same stops.
    Parse(t_gradient.get(), "0.33333,10,20,30,40\n0.9,1,1,1");
    std::string t_text = Ramp(t_gradient.get());
    // The first print can differ from the text that was typed in, as 0.33333 shows by becoming
    // 0.33334. The round trip therefore compares one print with the next.
    EXPECT_EQ(t_text, "0.33334,10,20,30,40\n0.90000,1,1,1");
    EXPECT_TRUE(Parse(t_gradient.get(), t_text.c_str()));
    EXPECT_EQ(Ramp(t_gradient.get()), t_text);
}

TEST_F(GradientFillTest, StoredFormRoundTripsFromStreamAndMemoryAndRefusesShortData)
{
    // The negative x makes the round trip cover signed coordinates too.
    Gradient t_gradient(ZVGradientFillCreateDefault(ZVRectangle{-5, 6, 70, 30}));
    Parse(t_gradient.get(), "0,1,2,3,4\n0.5,5,6,7\n1,8,9,10,11");
    ZVGradientFillSetKind(t_gradient.get(), kZVGradientFillKindSpiral);
    ZVGradientFillSetQuality(t_gradient.get(), kZVGradientFillQualityGood);
    ZVGradientFillSetWrap(t_gradient.get(), true);
    t_gradient->repeat = 7;
    Bytes t_bytes = Write(t_gradient.get());
    ASSERT_EQ(t_bytes.size(), ZVGradientFillMeasure(t_gradient.get()));
    // Flags, repeat and stop count take a byte each and twelve more complete the header of 15.
    // Each stop adds 6, so three stops make 33 bytes.
    ASSERT_EQ(t_bytes.size(), 15u + 3 * 6);
    // flags: wrap (1), quality good (1 << 2), kind 7 (7 << 4).
    EXPECT_EQ(t_bytes[0], 0x75);
    EXPECT_EQ(t_bytes[1], 7);
    EXPECT_EQ(t_bytes[2], 3);

    // Starts from another rectangle and ramp, so a match afterwards can only come from the bytes
    // read.
    Gradient t_read(ZVGradientFillCreateDefault(ZVRectangle{0, 0, 1, 1}));
    ASSERT_EQ(Read(t_read.get(), t_bytes), kZVIOStatusNormal);
    EXPECT_EQ(Write(t_read.get()), t_bytes);
    EXPECT_EQ(Ramp(t_read.get()), Ramp(t_gradient.get()));
    // The middle stop was parsed from 0.5 and lies at 32767, which is the distance used here.
    EXPECT_EQ(t_read->ramp[0].step, 0xFF000000u / 32767);

    Gradient t_memory(ZVGradientFillCreateDefault(ZVRectangle{0, 0, 1, 1}));
    uint32_t t_used = 0;
    ASSERT_EQ(ZVGradientFillReadBytes(t_memory.get(), t_bytes.data(), uint32_t(t_bytes.size()), t_used),
              kZVIOStatusNormal);
    // The reader reports how many bytes it took, which here must be the whole buffer.
    EXPECT_EQ(t_used, t_bytes.size());
    EXPECT_EQ(Write(t_memory.get()), t_bytes);

    // A stop count beyond the data, and a cut header, fail without touching the gradient.
    std::string t_before = Ramp(t_read.get());
    // The count still says three stops, but only 32 of the 33 bytes are there.
    Bytes t_short(t_bytes.begin(), t_bytes.end() - 1);
    EXPECT_NE(Read(t_read.get(), t_short), kZVIOStatusNormal);
    // Ten bytes stop short of the 15 that the header alone needs.
    Bytes t_header(t_bytes.begin(), t_bytes.begin() + 10);
    EXPECT_NE(Read(t_read.get(), t_header), kZVIOStatusNormal);
    EXPECT_NE(ZVGradientFillReadBytes(t_read.get(), t_short.data(), uint32_t(t_short.size()), t_used),
              kZVIOStatusNormal);
    // The three refused reads all went to this gradient, and its stops must still print as before.
    EXPECT_EQ(Ramp(t_read.get()), t_before);
}
