/*
 * Checks graphics from record bytes to mouse handling. The record tests build big-endian bytes by
 * hand with Record, read them through Load and compare what Save writes, byte for byte where the
 * form is stable. The other tests start from Make, shape the object with SetPoints or SetRect, and
 * compare plain integer lists from Points and Rect. An x of -32768 marks a break between runs of
 * points, and the tests expect breaks to survive moves, resizes and shifted saves with their y
 * unchanged. Graphics from Load and Make are kept in m_made, and the fixture deletes them after
 * each test.
 */
#include "engine/controls/graphic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/control_kinds.h"
#include "engine/controls/graphic_edit_tool.h"
#include "engine/controls/group.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/object_pickle.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// A record written by hand, big-endian.
struct Record
{
    Bytes bytes;
    Record &U8(uint32_t p_value)
    {
        // Keeps only the low eight bits. U16 and U32 rely on this: they pass the shifted value
        // first and the whole value second, so U16(0x1234) writes 12 then 34.
        bytes.push_back(uint8_t(p_value));
        return *this;
    }
    Record &U16(uint32_t p_value) { return U8(p_value >> 8).U8(p_value); }
    Record &U32(uint32_t p_value) { return U16(p_value >> 16).U16(p_value); }
    // Negative coordinates go out as two's complement, so the break marker -32768 is written as 80
    // 00.
    Record &Point(int16_t p_x, int16_t p_y) { return U16(uint16_t(p_x)).U16(uint16_t(p_y)); }
    // The new string form: a 16-bit length and the UTF-8 bytes.
    Record &String(const char *p_text)
    {
        U16(uint32_t(strlen(p_text)));
        bytes.insert(bytes.end(), p_text, p_text + strlen(p_text));
        return *this;
    }
    // A legacy text with a 2-byte prefix counting the characters and the NUL.
    Record &Legacy(const char *p_text)
    {
        // The count includes the NUL, which the insert below copies as well: "o" becomes 00 02 6F
        // 00, where String would write 00 01 6F.
        U16(uint32_t(strlen(p_text)) + 1);
        bytes.insert(bytes.end(), p_text, p_text + strlen(p_text) + 1);
        return *this;
    }
    Record &Append(const Bytes &p_bytes)
    {
        bytes.insert(bytes.end(), p_bytes.begin(), p_bytes.end());
        return *this;
    }
};

// The flags tell the reader which parts follow, such as the markers, the dashes and the label. A
// flag changed here needs the matching bytes changed in PolygonRecord, or everything after them is
// read from the wrong place.
constexpr uint32_t kPolygonFlags = kZVGraphicStylePolygon | kZVGraphicFlagFilled | kZVGraphicFlagAlignCenter |
                                   kZVObjectFlagVisible | kZVGraphicFlagRoundCap | kZVGraphicFlagMarkerDrawn |
                                   kZVGraphicFlagDashes | kZVGraphicFlagEndArrow | kZVGraphicFlagAntialiased |
                                   kZVGraphicFlagLabel | kZVGraphicFlagFillRuleNone;

// A polygon at 7000 with markers, a break in its points, dashes, a label, and extended data holding a miter
// limit, a radial mirrored fill gradient of two stops and margins.
Bytes PolygonRecord(uint32_t p_stop_count = 2, uint32_t p_payload = 39)
{
    Record t_gradient;
    // Two bytes and the stop count come first, then the points from, to and via, 15 bytes in all.
    // Each stop adds a 16-bit offset and a 32-bit colour, so two stops make 27 bytes. The function
    // always writes two stops, so another p_stop_count makes the count disagree with the data.
    t_gradient.U8(0x42).U8(2).U8(p_stop_count).Point(30, 40).Point(60, 40).Point(30, 60);
    t_gradient.U16(0).U32(0xFF112233).U16(65535).U32(0x80445566);
    Record t_block;
    // The low byte says which parts follow and the upper 24 bits give their length. The default of
    // 39 is 4 for the miter limit, 27 for the gradient and 8 for the margins.
    t_block.U32(p_payload << 8 | (kZVGraphicExtendedMiterLimit | kZVGraphicExtendedFillGradient |
                                  kZVGraphicExtendedMargins));
    // 0x40800000 is the single-precision float 4.0, the miter limit the first test expects.
    t_block.U32(0x40800000).Append(t_gradient.bytes).U16(1).U16(2).U16(3).U16(4);

    Record t_record;
    t_record.U8(kZVStackFileTagGraphic).U32(1005).String("g").U32(kPolygonFlags);
    t_record.U16(0).U16(0).U16(kZVObjectAttributeExtended).Point(10, 20).U16(100).U16(50);
    // The size written ahead of the block is its real length, 39 + 4 = 43, whatever p_payload
    // claims. The check byte is computed from the id and the flags, so both must match the values
    // written at the start of the record.
    t_record.U32(uint32_t(t_block.bytes.size())).Append(t_block.bytes).U8(ZVObjectRecordCheckByte(1005, kPolygonFlags));
    t_record.U16(0).U16(2);
    t_record.U16(1).U16(3).Point(-2, -2).Point(2, -2).Point(0, 2);
    // The first 5 is the arrow size and the second the number of points. The break counts as a
    // point, so four vertices and one break make five.
    t_record.U16(5).U16(5).Point(10, 10).Point(50, 10).Point(30, 40).Point(-32768, 0).Point(60, 60);
    t_record.U16(2).U8(4).U8(2);
    t_record.String("Tri");
    return t_record.bytes;
}

std::string Text(ZVStringRef p_string)
{
    // A graphic without a label compares as the empty string, so this helper does not tell a
    // missing string from an empty one.
    if (p_string == nullptr)
        return "";
    char *t_utf8 = nullptr;
    // EXPECT is used because the fatal ASSERT macros return without a value and do not compile in
    // a function that returns one. If the conversion fails, t_utf8 may still be null, which the
    // next line allows for.
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

class GraphicTest : public StackTest
{
  protected:
    void TearDown() override
    {
        // Deletion runs in list order, so an object that must go before another has to stand
        // earlier in m_made. It also has to finish before the base fixture's TearDown, since Load
        // reads controls against its m_main.
        for (ZVObject *t_object : m_made)
            delete t_object;
        m_made.clear();
        StackTest::TearDown();
    }

    // Reads a record (tag first) as the stack readers do; null with the status when it fails.
    ZVGraphic *Load(const Bytes &p_bytes, uint32_t p_version, ZVIOStatus &r_status)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
        uint8_t t_tag = 0;
        ZVObject *t_control = nullptr;
        // The tag is consumed here and passed on as an argument, so the record reader starts at
        // the byte after it.
        r_status = ZVIOReadUInt8(t_stream.Get(), t_tag);
        if (r_status == kZVIOStatusNormal)
            r_status = ZVControlLoadRecord(m_main, t_stream.Get(), p_version, t_tag, t_control);
        // The list takes the control before the cast and whatever the status, so an object that
        // came back with an error, or one that is not a graphic, is still deleted.
        if (t_control != nullptr)
            m_made.push_back(t_control);
        return ZVGraphicCast(t_control);
    }

    ZVGraphic *Load(const Bytes &p_bytes, uint32_t p_version)
    {
        ZVIOStatus t_status;
        ZVGraphic *t_graphic = Load(p_bytes, p_version, t_status);
        // These checks report a failure but do not stop the test, so callers test the pointer
        // again with ASSERT_NE before using it.
        EXPECT_EQ(t_status, kZVIOStatusNormal);
        EXPECT_NE(t_graphic, nullptr);
        return t_graphic;
    }

    static Bytes Save(ZVObject *p_control, uint32_t p_version)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
        EXPECT_EQ(ZVControlSaveRecord(p_control, t_stream.Get(), 0, p_version), kZVIOStatusNormal);
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
        // The bytes are copied into the vector because the finished buffer belongs to this
        // function, which frees it on the next line.
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        return t_bytes;
    }

    ZVGraphic *Make(uint32_t p_style)
    {
        ZVGraphic *t_graphic = ZVGraphicCast(ZVGraphicCreate());
        EXPECT_NE(t_graphic, nullptr);
        t_graphic->SetStyleBits(p_style);
        // From here the fixture deletes the graphic, so a test must not delete it itself.
        m_made.push_back(t_graphic);
        return t_graphic;
    }

    static void SetPoints(ZVGraphic *p_graphic, std::initializer_list<ZVPoint> p_points)
    {
        ZVPoint *t_points = nullptr;
        // A failed ASSERT leaves only this helper, and the calling test carries on with the
        // graphic's old points.
        ASSERT_TRUE(ZVMemoryNewArray(p_points.size(), t_points));
        std::copy(p_points.begin(), p_points.end(), t_points);
        // The graphic takes over the array, which is why nothing here frees it. ComputeRect must
        // come after, because it derives the rectangle from the new points. Flags, markers and
        // line size that affect the rectangle should therefore be set before SetPoints is called.
        p_graphic->ReplacePoints(t_points, uint16_t(p_points.size()));
        p_graphic->ComputeRect();
    }

    static std::vector<int> Points(const ZVGraphic *p_graphic)
    {
        // Flattens the points to x, y, x, y, so one EXPECT_EQ compares both count and values. A
        // break appears as -32768 followed by its own y.
        std::vector<int> t_values;
        for (uint32_t i = 0; i < p_graphic->GetPointCount(); i++)
        {
            t_values.push_back(p_graphic->GetPoints()[i].x);
            t_values.push_back(p_graphic->GetPoints()[i].y);
        }
        return t_values;
    }

    static std::vector<int> Rect(const ZVObject *p_object)
    {
        const ZVRectangle &t_rect = p_object->GetRect();
        return {t_rect.x, t_rect.y, t_rect.width, t_rect.height};
    }

    std::vector<ZVObject *> m_made;
};
} // namespace

// ---- Records.

TEST_F(GraphicTest, AHandWrittenPolygonRecordReadsEveryFieldAndWritesBackTheSameBytes)
{
    Bytes t_record = PolygonRecord();
    ZVGraphic *t_graphic = Load(t_record, 7000);
    ASSERT_NE(t_graphic, nullptr);
    EXPECT_EQ(t_graphic->GetStyle(), kZVGraphicStylePolygon);
    EXPECT_EQ(t_graphic->GetLineSize(), 2);
    EXPECT_EQ(t_graphic->GetArrowSize(), 5);
    EXPECT_EQ(t_graphic->GetMarkerCount(), 3);
    EXPECT_EQ(Points(t_graphic), (std::vector<int>{10, 10, 50, 10, 30, 40, -32768, 0, 60, 60}));
    ASSERT_EQ(t_graphic->GetDashCount(), 2);
    EXPECT_EQ(t_graphic->GetDashes()[0], 4);
    EXPECT_EQ(Text(t_graphic->GetStoredLabel()), "Tri");
    EXPECT_EQ(t_graphic->GetMiterLimit(), 4.0f);
    EXPECT_EQ(t_graphic->GetTopMargin(), 2);
    EXPECT_EQ(t_graphic->GetRightMargin(), 3);
    ZVGradientFill *t_fill = t_graphic->GetFillGradient();
    ASSERT_NE(t_fill, nullptr);
    EXPECT_EQ(t_graphic->GetStrokeGradient(), nullptr);
    EXPECT_EQ(ZVGradientFillGetKind(t_fill), kZVGradientFillKindRadial);
    EXPECT_TRUE(ZVGradientFillGetMirror(t_fill));
    EXPECT_EQ(t_fill->repeat, 2);
    EXPECT_EQ(t_fill->via.y, 60);
    EXPECT_EQ(t_fill->ramp[1].color, 0x80445566u);
    // The record holds only an offset and a colour for each stop, so the step is worked out while
    // loading. Checking it shows that the ramp is ready for use and not just copied.
    EXPECT_EQ(t_fill->ramp[0].step, 0xFF00u);
    EXPECT_EQ(Save(t_graphic, 7000), t_record);
}

TEST_F(GraphicTest, OlderFormatsReadTheirOwnRules)
{
    // 2600: an oval whose file says antialiased reads without it; written back without the bit.
    const uint32_t kOvalFlags = kZVGraphicStyleOval | kZVObjectFlagVisible | kZVGraphicFlagRoundCap;
    // This older form uses a legacy name and has no extended block or check byte. The final four
    // 16-bit values end in the start angle 30 and the arc angle 120.
    Record t_oval;
    t_oval.U8(18).U32(7).Legacy("o").U32(kOvalFlags | kZVGraphicFlagAntialiased).U16(0).U16(0).U16(0);
    t_oval.Point(0, 0).U16(40).U16(30).U16(0).U16(1).U16(30).U16(120);
    ZVGraphic *t_graphic = Load(t_oval.bytes, 2600);
    ASSERT_NE(t_graphic, nullptr);
    EXPECT_FALSE(t_graphic->GetFlag(kZVGraphicFlagAntialiased));
    EXPECT_EQ(t_graphic->GetStartAngle(), 30);
    EXPECT_EQ(t_graphic->GetArcAngle(), 120);
    Record t_plain;
    t_plain.U8(18).U32(7).Legacy("o").U32(kOvalFlags).U16(0).U16(0).U16(0);
    t_plain.Point(0, 0).U16(40).U16(30).U16(0).U16(1).U16(30).U16(120);
    // The expected bytes differ from the input only in the antialiased bit, since the reader
    // dropped it and the writer has nothing to put back.
    EXPECT_EQ(Save(t_graphic, 2600), t_plain.bytes);
    // Saving an antialiased graphic for 2600 leaves it antialiased.
    t_graphic->SetFlag(kZVGraphicFlagAntialiased, true);
    EXPECT_EQ(Save(t_graphic, 2600), t_plain.bytes);
    EXPECT_TRUE(t_graphic->GetFlag(kZVGraphicFlagAntialiased));

    // 1300: a line always has a dash block after its points, and arrows have the old fixed size.
    const uint32_t kLineFlags = kZVGraphicStyleLine | kZVObjectFlagVisible;
    Record t_line;
    t_line.U8(18).U32(8).Legacy("l").U32(kLineFlags).U16(0).U16(0).U16(0).Point(0, 0).U16(20).U16(20);
    // The arrow size in the file is 9, yet the graphic must report 3, the fixed size for this
    // format. The two dash bytes at the end are present although kLineFlags lacks the dashes flag,
    // and reading them must set that flag.
    t_line.U16(0).U16(1).U16(9).U16(2).Point(1, 1).Point(15, 15).U16(2).U8(3).U8(1);
    t_graphic = Load(t_line.bytes, 1300);
    ASSERT_NE(t_graphic, nullptr);
    EXPECT_EQ(t_graphic->GetArrowSize(), 3);
    EXPECT_EQ(t_graphic->GetDashCount(), 2);
    EXPECT_TRUE(t_graphic->GetFlag(kZVGraphicFlagDashes));
}

TEST_F(GraphicTest, BadRecordsFailWithoutAGraphic)
{
    Bytes t_record = PolygonRecord();
    // Every cut of the record fails cleanly (the label is the last thing read).
    for (size_t t_length = 1; t_length < t_record.size(); t_length++)
    {
        // The length starts at 1, so the tag is always there and each failure comes from the
        // record reader. Even the longest cut, one byte short, must fail because the label then
        // lacks its last letter.
        SCOPED_TRACE(t_length);
        ZVIOStatus t_status;
        ZVGraphic *t_graphic = Load(Bytes(t_record.begin(), t_record.begin() + t_length), 7000, t_status);
        EXPECT_NE(t_status, kZVIOStatusNormal);
        EXPECT_EQ(t_graphic, nullptr);
    }
    struct Case
    {
        const char *what;
        Bytes record;
    };
    Bytes t_many_points = PolygonRecord();
    // The point count (after the markers) claims 60000 points.
    size_t t_count_at = t_many_points.size() - (2 + 5 * 4 + 2 + 2 + 2 + 3);
    // 0xEA60 is 60000. The offset counts back from the end: 2 for this count, 20 for five points,
    // 4 for the dash block and 5 for the label. That many points would need 240,000 bytes, while
    // 29 are left. A change to the tail of PolygonRecord must be carried into that sum.
    t_many_points[t_count_at] = 0xEA;
    t_many_points[t_count_at + 1] = 0x60;
    // In the first case 200 stops would take 1200 bytes out of a 39-byte payload. In the second
    // the payload claims 12 bytes: the miter limit uses 4, and the 8 left cannot hold even the 15
    // bytes that precede the gradient's stops.
    const Case kCases[] = {
        // The gradient's stop count reaches past its record.
        {"stops", PolygonRecord(200, 39)},
        // The record's length is shorter than the parts its tag announces.
        {"payload", PolygonRecord(2, 12)},
        {"points", t_many_points},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVIOStatus t_status;
        EXPECT_EQ(Load(t_case.record, 7000, t_status), nullptr);
        EXPECT_NE(t_status, kZVIOStatusNormal);
    }
}

TEST_F(GraphicTest, GraphicsOnACardRoundTripThroughStackFilesAndPickles)
{
    ZVStack *t_stack = nullptr;
    ASSERT_TRUE(ZVStackSecurityCreateStack(t_stack));
    // Only the stack goes into m_made. The card and the controls are handed to the stack below, so
    // listing them too would put the same objects up for deletion twice.
    m_made.push_back(t_stack);
    t_stack->SetNameFromCString("Shapes");
    ZVCard *t_card = new ZVCard();
    ZVStackSetObjectId(t_card, t_stack->NewObjectId());
    t_stack->AppendCard(t_card);
    t_stack->SetCurrentCardField(t_card);
    ZVGraphic *t_curve = ZVGraphicCast(ZVGraphicCreate());
    t_curve->SetStyleBits(kZVGraphicStyleCurve);
    SetPoints(t_curve, {{5, 5}, {40, 8}, {-32768, 0}, {60, 70}});
    // The first argument selects the gradient: true for the stroke, false for the fill. The
    // default gradient is laid out from the rectangle, so the points have to be set first.
    t_curve->ReplaceGradient(true, ZVGradientFillCreateDefault(t_curve->GetRect()));
    ZVAutoRelease<ZVStringRef> t_label;
    ASSERT_TRUE(ZVStringCreateWithCString("wave", t_label.Out()));
    t_curve->SetLabel(t_label.Get());
    ZVGraphic *t_regular = ZVGraphicCast(ZVGraphicCreate());
    t_regular->SetStyleBits(kZVGraphicStyleRegular);
    t_regular->SetPolySides(6);
    t_regular->SetRect(ZVRectangle{100, 100, 50, 50});
    // The regular polygon lies inside a group.
    ZVGroup *t_group = ZVGroupCreate();
    t_group->SetId(t_stack->NewObjectId());
    t_regular->SetId(t_stack->NewObjectId());
    t_group->AppendControl(t_regular);
    for (ZVControl *t_control : std::initializer_list<ZVControl *>{t_curve, t_group})
    {
        t_control->SetOwner(t_card);
        // The group was numbered before it received its child, so only the curve still has id 0
        // here.
        if (t_control->GetId() == 0)
            t_control->SetId(t_stack->NewObjectId());
        t_stack->AppendControl(t_control);
        t_card->AddObjectRef(t_control);
    }
    // The list covers several record forms. The gradient check below expects a stroke gradient
    // from 2700 on, so a lower version added here would be expected to lose it.
    for (uint32_t t_version : {2700u, 5500u, 7000u, 8100u})
    {
        SCOPED_TRACE(t_version);
        // Writes a whole stack at the current version and returns a copy of the bytes. It serves
        // both the original and the reloaded stack, so the two results can be compared directly.
        auto t_write = [&](ZVStack *p_stack) {
            ZVAutoRelease<ZVStreamRef> t_stream;
            EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
            ZVAutoRelease<ZVStringRef> t_message;
            EXPECT_EQ(ZVStackFileWriteBinaryStack(t_stream.Get(), p_stack, t_version, t_message.Out()),
                      kZVIOStatusNormal);
            void *t_buffer = nullptr;
            size_t t_length = 0;
            EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
            Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
            ZVMemoryDeallocate(t_buffer);
            return t_bytes;
        };
        Bytes t_first = t_write(t_stack);
        ZVAutoRelease<ZVStreamRef> t_in;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_first.data(), t_first.size(), t_in.Out()));
        ZVStack *t_loaded = nullptr;
        ZVAutoRelease<ZVStringRef> t_message;
        ASSERT_EQ(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/shapes.sov"), ZVSTR("shapes.sov"), t_in.Get(), nullptr,
                                             t_loaded, t_message.Out()),
                  kZVIOStatusNormal);
        ASSERT_NE(t_loaded, nullptr);
        m_made.push_back(t_loaded);
        // Both graphics are live objects, not records kept as bytes.
        ZVGraphic *t_first_graphic = ZVGraphicCast(t_loaded->GetControls());
        ASSERT_NE(t_first_graphic, nullptr);
        EXPECT_EQ(Points(t_first_graphic), Points(t_curve));
        EXPECT_EQ(Text(t_first_graphic->GetStoredLabel()), "wave");
        EXPECT_EQ(t_first_graphic->GetStrokeGradient() != nullptr, t_version >= 2700);
        // The curve was appended before the group, so the group is the next control. The regular
        // polygon has to be reached through it, as it is not in the stack's own list.
        ZVGroup *t_loaded_group = ZVGroupCast(static_cast<ZVObject *>(t_first_graphic->Next()));
        ASSERT_NE(t_loaded_group, nullptr);
        ZVGraphic *t_second = ZVGraphicCast(t_loaded_group->GetControlsHead());
        ASSERT_NE(t_second, nullptr);
        EXPECT_EQ(t_second->GetPolySides(), 6);
        // Writing the reloaded stack must give the same bytes, which also covers fields that are
        // not checked one by one above.
        EXPECT_EQ(t_write(t_loaded), t_first);
    }

    // A pickle carries the graphic whole.
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleToData(t_curve, t_card, t_data.Out()));
    ZVObjectPickleResult t_result;
    ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), t_stack, t_result));
    ASSERT_EQ(t_result.count, 1u);
    ZVGraphic *t_copy = ZVGraphicCast(t_result.objects[0]);
    ASSERT_NE(t_copy, nullptr);
    // The copy was read against t_stack, which is already in m_made, so it goes to the front of
    // the list to be deleted before that stack.
    m_made.insert(m_made.begin(), t_copy);
    // Frees the result holder only. The copy lives on and is used on the next line, so its pointer
    // has to be taken out first.
    ZVObjectPickleResultFree(t_result);
    EXPECT_EQ(Save(t_copy, 8100), Save(t_curve, 8100));
}

// ---- Geometry.

TEST_F(GraphicTest, ResizingScalesFromTheReferenceSoThatResizingBackRestoresThePoints)
{
    ZVGraphic *t_line = Make(kZVGraphicStyleLine);
    SetPoints(t_line, {{20, 10}, {20, 50}});
    std::vector<int> t_points = Points(t_line);
    ZVRectangle t_rect = t_line->GetRect();
    // The points span (20, 10, 0, 40), and the line adds 1 on each side: x 19, y 9, width 2,
    // height 42. The box has no width of its own, so this also covers scaling from a zero extent.
    EXPECT_EQ(Rect(t_line), (std::vector<int>{19, 9, 2, 42}));
    t_line->SetRect(ZVRectangle{t_rect.x, t_rect.y, t_rect.width, uint16_t(t_rect.height * 2)});
    std::vector<int> t_tall = Points(t_line);
    EXPECT_EQ(t_tall[0], t_tall[2]) << "stays vertical";
    // The height goes from 42 to 84, and without the border of 2 that leaves 82 for the points.
    // The loose bound of 70 shows they were stretched without fixing the rounding.
    EXPECT_GT(t_tall[3] - t_tall[1], 70);
    // An odd in-between size would leave rounding errors if each resize began from the last
    // result. Getting the exact points back at t_rect shows that scaling starts from the kept
    // reference.
    t_line->SetRect(ZVRectangle{t_rect.x, t_rect.y, uint16_t(t_rect.width + 7), uint16_t(t_rect.height + 3)});
    t_line->SetRect(t_rect);
    EXPECT_EQ(Points(t_line), t_points);

    // A move of the same size moves every point and leaves breaks as they are; so does the gradient.
    ZVGraphic *t_polygon = Make(kZVGraphicStylePolygon);
    SetPoints(t_polygon, {{0, 0}, {30, 0}, {-32768, 99}, {30, 30}, {0, 30}});
    t_polygon->ReplaceGradient(false, ZVGradientFillCreateDefault(t_polygon->GetRect()));
    ZVPoint t_from = t_polygon->GetFillGradient()->from;
    ZVRectangle t_moved = t_polygon->GetRect();
    t_moved.x += 5;
    t_moved.y += 7;
    t_polygon->SetRect(t_moved);
    EXPECT_EQ(Points(t_polygon), (std::vector<int>{5, 7, 35, 7, -32768, 99, 35, 37, 5, 37}));
    EXPECT_EQ(t_polygon->GetFillGradient()->from.x, t_from.x + 5);
    // Twice the width doubles the gradient's x distances from the inner rectangle's left.
    ZVRectangle t_inner = t_polygon->GetInnerRect(t_polygon->GetRect());
    int32_t t_distance = t_polygon->GetFillGradient()->to.x - t_inner.x;
    ZVRectangle t_wide = t_polygon->GetRect();
    // The border does not scale, so only the inner width is doubled and the border is added back.
    // An inner width of 30 inside an outer 32 gives 60 + 2 = 62, whereas doubling the outer width
    // would give 64 and spoil the exact factor of 2.
    t_wide.width = uint16_t(t_inner.width * 2 + (t_wide.width - t_inner.width));
    t_polygon->SetRect(t_wide);
    EXPECT_EQ(t_polygon->GetFillGradient()->to.x - t_polygon->GetInnerRect(t_wide).x, 2 * t_distance);
}

TEST_F(GraphicTest, OuterRectanglesAllowForStrokesArrowsAndMarkers)
{
    ZVGraphic *t_small = Make(kZVGraphicStylePolygon);
    SetPoints(t_small, {{10, 10}, {12, 10}, {11, 12}});
    // The points span only 2 by 2, yet the rectangle comes out 8 by 8, with 3 added on each side.
    // The larger polygon in the point tool test gets 1, its left point at -10 giving a rectangle
    // at -11.
    EXPECT_EQ(Rect(t_small), (std::vector<int>{7, 7, 8, 8}));

    ZVGraphic *t_arrow = Make(kZVGraphicStyleLine);
    // The flag comes before the points because SetPoints ends by computing the rectangle, which
    // must already leave room for the arrow.
    t_arrow->SetFlag(kZVGraphicFlagEndArrow, true);
    SetPoints(t_arrow, {{100, 100}, {200, 100}});
    // g = arrow size 3 + 2 + ((3 + 8) * 1 >> 3) = 6.
    EXPECT_EQ(Rect(t_arrow), (std::vector<int>{94, 94, 112, 12}));
    // Taking the allowance of 6 off both sides gives back the span of the points: 112 - 12 = 100.
    EXPECT_EQ(t_arrow->GetInnerRect(t_arrow->GetRect()).width, 100);

    ZVGraphic *t_marked = Make(kZVGraphicStylePolygon);
    ZVPoint *t_marker = nullptr;
    ASSERT_TRUE(ZVMemoryNewArray(2, t_marker));
    t_marker[0] = ZVPoint{-3, -4};
    t_marker[1] = ZVPoint{5, 6};
    t_marked->ReplaceMarkerPoints(t_marker, 2);
    t_marked->SetFlag(kZVGraphicFlagMarkerDrawn, true);
    // Step by step, the line gives (-1, -1, 22, 22). The marker reaches 3 left, 4 up, 5 right and
    // 6 down, giving (-4, -5, 30, 32). Its own line makes that (-5, -6, 32, 34).
    SetPoints(t_marked, {{0, 0}, {20, 20}});
    // The box (0, 0, 20, 20) grows by 1 for the line, by the marker's extents, then by 1 for its line.
    EXPECT_EQ(Rect(t_marked), (std::vector<int>{-5, -6, 32, 34}));
    ZVRectangle t_inner = t_marked->GetInnerRect(t_marked->GetRect());
    EXPECT_EQ((std::vector<int>{t_inner.x, t_inner.y, t_inner.width, t_inner.height}),
              (std::vector<int>{0, 0, 20, 20}));
}

TEST_F(GraphicTest, HitTestsFollowTheShape)
{
    // A 1 by 1 rectangle stands in for the mouse position.
    auto t_hit = [](ZVGraphic *p_graphic, int16_t p_x, int16_t p_y) {
        return p_graphic->IntersectsRect(ZVRectangle{p_x, p_y, 1, 1});
    };
    ZVGraphic *t_oval = Make(kZVGraphicStyleOval);
    t_oval->SetRect(ZVRectangle{0, 0, 100, 100});
    t_oval->SetLineSize(2);
    EXPECT_FALSE(t_hit(t_oval, 50, 50)) << "inside the ring";
    EXPECT_TRUE(t_hit(t_oval, 2, 51)) << "on the ring";
    EXPECT_FALSE(t_hit(t_oval, 1, 1)) << "outside the ellipse";
    t_oval->SetFlag(kZVGraphicFlagFilled, true);
    EXPECT_TRUE(t_hit(t_oval, 50, 50));

    ZVGraphic *t_curve = Make(kZVGraphicStyleCurve);
    t_curve->SetRect(ZVRectangle{0, 0, 50, 50});
    EXPECT_TRUE(t_hit(t_curve, 25, 25)) << "fewer than two points: anywhere";
    ZVGraphic *t_line = Make(kZVGraphicStyleLine);
    t_line->SetRect(ZVRectangle{0, 0, 50, 50});
    // A line without points is not hit anywhere, unlike the curve above. Once selected it is hit
    // inside its rectangle, as the next check shows.
    EXPECT_FALSE(t_hit(t_line, 25, 25));
    t_line->SetState(kZVControlStateSelected, true);
    EXPECT_TRUE(t_hit(t_line, 25, 25));

    ZVGraphic *t_rectangle = Make(kZVGraphicStyleRectangle);
    t_rectangle->SetRect(ZVRectangle{0, 0, 50, 50});
    EXPECT_TRUE(t_hit(t_rectangle, 0, 20)) << "on the outline";
    EXPECT_FALSE(t_hit(t_rectangle, 20, 20));

    ZVGraphic *t_regular = Make(kZVGraphicStyleRegular);
    t_regular->SetPolySides(3);
    t_regular->SetRect(ZVRectangle{0, 0, 100, 100});
    ZVPoint *t_vertices = nullptr;
    uint32_t t_count = 0;
    ASSERT_TRUE(t_regular->GetRegularPoints(t_vertices, t_count));
    // Three sides give four points because the first vertex is repeated at the end to close the
    // outline.
    ASSERT_EQ(t_count, 4u);
    // The first vertex of a triangle at angle 0 is (cx + rx, cy).
    EXPECT_EQ(t_vertices[0].x, 50 + 49);
    EXPECT_EQ(t_vertices[0].y, 50);
    EXPECT_EQ(t_vertices[3].x, t_vertices[0].x);
    ZVMemoryDeleteArray(t_vertices);
    EXPECT_TRUE(t_hit(t_regular, 99, 50));
    // The centre is a miss because the polygon is not filled, so only its outline counts.
    EXPECT_FALSE(t_hit(t_regular, 50, 50));
}

TEST_F(GraphicTest, ClosingPolygonsClosesEachRunAndRefusesTooManyPoints)
{
    ZVGraphic *t_polygon = Make(kZVGraphicStylePolygon);
    ZVPoint *t_points = nullptr;
    ASSERT_TRUE(ZVMemoryNewArray(6, t_points));
    const ZVPoint kPoints[] = {{0, 0}, {10, 0}, {-32768, 0}, {5, 5}, {9, 9}, {-32768, 0}};
    std::copy(kPoints, kPoints + 6, t_points);
    uint16_t t_count = 6;
    // Both arguments are passed by reference: on success the array may be a new, longer one, and
    // the caller frees whatever t_points then refers to. Two open runs gain one point each, 6 + 2
    // = 8. The break at the end starts no run, so nothing is added after it.
    ASSERT_TRUE(t_polygon->ClosePolygons(t_points, t_count));
    ASSERT_EQ(t_count, 8);
    const int kClosed[] = {0, 0, 10, 0, 0, 0, -32768, 0, 5, 5, 9, 9, 5, 5, -32768, 0};
    for (uint32_t i = 0; i < 8; i++)
    {
        EXPECT_EQ(t_points[i].x, kClosed[2 * i]) << i;
        EXPECT_EQ(t_points[i].y, kClosed[2 * i + 1]) << i;
    }
    ZVMemoryDeleteArray(t_points);

    // 65,535 points in runs of two would need half as many again.
    ZVPoint *t_full = nullptr;
    ASSERT_TRUE(ZVMemoryNewArray(65535, t_full));
    // Every third entry is a break, which makes 21,845 runs of two points. The two points differ
    // in y, so no run is closed already. Closing them all would need 65,535 + 21,845 = 87,380
    // points, more than the 16-bit count can hold.
    for (uint32_t i = 0; i < 65535; i++)
        t_full[i] = i % 3 == 2 ? ZVPoint{-32768, 0} : ZVPoint{int16_t(i % 1000), int16_t(i % 3)};
    uint16_t t_full_count = 65535;
    ZVPoint *t_before = t_full;
    EXPECT_FALSE(t_polygon->ClosePolygons(t_full, t_full_count));
    // A refusal must leave the array and the count untouched, since the caller still owns t_full
    // and frees it below.
    EXPECT_EQ(t_full, t_before);
    EXPECT_EQ(t_full_count, 65535);
    ZVMemoryDeleteArray(t_full);
}

TEST_F(GraphicTest, EffectivePointsDescribeEachStyle)
{
    ZVGraphic *t_graphic = Make(kZVGraphicStyleRectangle);
    t_graphic->SetRect(ZVRectangle{10, 20, 30, 40});
    ZVPoint *t_points = nullptr;
    uint32_t t_count = 0;
    ASSERT_TRUE(t_graphic->GetEffectivePoints(t_points, t_count));
    ASSERT_EQ(t_count, 4u);
    EXPECT_EQ(t_points[2].x, 40);
    EXPECT_EQ(t_points[2].y, 60);
    ZVMemoryDeleteArray(t_points);
    // The style changes but the rectangle stays, so the oval is inscribed in (10, 20, 30, 40) with
    // its centre at (25, 40).
    t_graphic->SetStyleBits(kZVGraphicStyleOval);
    ASSERT_TRUE(t_graphic->GetEffectivePoints(t_points, t_count));
    uint32_t t_whole = t_count;
    ZVMemoryDeleteArray(t_points);
    // A quarter arc from three o'clock runs up through the top right quarter only.
    t_graphic->SetArcAngle(90);
    ASSERT_TRUE(t_graphic->GetEffectivePoints(t_points, t_count));
    EXPECT_GT(t_count, 4u);
    // A quarter of the oval should take about a quarter of its points. Asking for less than a
    // third leaves room for the end points.
    EXPECT_LT(t_count * 3, t_whole);
    for (uint32_t i = 0; i < t_count; i++)
    {
        // The limits are the centre (25, 40) with one pixel of tolerance. Since y grows downward,
        // the top right quarter has larger x and smaller y.
        EXPECT_GE(t_points[i].x, 24) << i;
        EXPECT_LE(t_points[i].y, 41) << i;
    }
    ZVMemoryDeleteArray(t_points);
    t_graphic->SetArcAngle(0);
    // An empty arc is a success with no points, not a failure, so callers have to look at the
    // count as well as the result.
    ASSERT_TRUE(t_graphic->GetEffectivePoints(t_points, t_count));
    EXPECT_EQ(t_count, 0u);
}

// ---- Edit tools.

TEST_F(GraphicTest, TheGradientToolMovesTurnsAndPicksHandles)
{
    ZVGraphic *t_graphic = Make(kZVGraphicStyleRectangle);
    t_graphic->SetRect(ZVRectangle{50, 50, 200, 200});
    ZVGradientFill *t_gradient = ZVGradientFillCreateDefault(t_graphic->GetRect());
    t_graphic->ReplaceGradient(false, t_gradient);
    // The graphic, the tool and this test all use the same gradient object, so the handles can be
    // placed here and the drags below checked through t_gradient.
    t_gradient->from = ZVPoint{100, 100};
    t_gradient->to = ZVPoint{150, 100};
    t_gradient->via = ZVPoint{100, 150};
    ZVGradientEditTool *t_tool = new ZVGradientEditTool(t_graphic, t_gradient, kZVGraphicEditModeFillGradient);
    t_graphic->ReplaceEditTool(t_tool);
    // Handles are 8 by 8 and centred on their point, so one at (100, 100) starts at 96.
    ZVRectangle t_handle = ZVGraphicEditToolHandleRect(t_gradient->from);
    EXPECT_EQ((std::vector<int>{t_handle.x, t_handle.y, t_handle.width, t_handle.height}),
              (std::vector<int>{96, 96, 8, 8}));

    // A quarter turn of to around from turns via with it.
    ASSERT_TRUE(t_tool->MouseDown(150, 100, 1));
    EXPECT_TRUE(t_tool->MouseMove(100, 150));
    EXPECT_TRUE(t_tool->MouseUp(100, 150, 1));
    // Seen from (100, 100), to moves from (50, 0) to (0, 50). The same turn takes via from (0, 50)
    // to (-50, 0), which is (50, 100).
    EXPECT_EQ(t_gradient->to.x, 100);
    EXPECT_EQ(t_gradient->to.y, 150);
    EXPECT_EQ(t_gradient->via.x, 50);
    EXPECT_EQ(t_gradient->via.y, 100);

    // Dragging from with a grab offset moves the whole gradient.
    ASSERT_TRUE(t_tool->MouseDown(103, 103, 1));
    t_tool->MouseMove(113, 108);
    t_tool->MouseUp(113, 108, 1);
    // The press was 3 off the handle in both directions, and that offset is kept: (113, 108)
    // becomes (110, 105). The shift of (10, 5) applies to the other handles too, so to.x goes from
    // 100 to 110 and via.x from 50 to 60.
    EXPECT_EQ(t_gradient->from.x, 110);
    EXPECT_EQ(t_gradient->from.y, 105);
    EXPECT_EQ(t_gradient->to.x, 110);
    EXPECT_EQ(t_gradient->via.x, 60);
    EXPECT_FALSE(ZVGradientFillHasReference(t_gradient));

    // Via wins over to, to over from, where handles overlap; a press elsewhere is not taken.
    t_gradient->to = t_gradient->from;
    t_gradient->via = t_gradient->from;
    EXPECT_EQ(t_tool->HitTestHandle(t_gradient->from.x, t_gradient->from.y), 2);
    t_gradient->via = ZVPoint{0, 0};
    EXPECT_EQ(t_tool->HitTestHandle(t_gradient->from.x, t_gradient->from.y), 1);
    EXPECT_FALSE(t_tool->MouseDown(300, 300, 1));

    // Removing the gradient ends its edit mode.
    t_graphic->ReplaceGradient(false, nullptr);
    // The graphic has let go of both the gradient and the tool by now, so neither t_gradient nor
    // t_tool may be used after this point.
    EXPECT_EQ(t_graphic->GetEditTool(), nullptr);
}

TEST_F(GraphicTest, ThePointToolDragsTheEndsOfAClosedRunTogether)
{
    ZVGraphic *t_polygon = Make(kZVGraphicStylePolygon);
    SetPoints(t_polygon, {{0, 0}, {20, 0}, {20, 20}, {0, 0}});
    ZVPointEditTool *t_tool = new ZVPointEditTool(t_polygon);
    t_polygon->ReplaceEditTool(t_tool);
    // The first and last points lie on the same spot, and index 0 is returned rather than 3. The
    // gradient tool goes the other way and lets the later handle win.
    EXPECT_EQ(t_tool->HitTestHandle(1, 1), 0) << "the earlier point wins";
    ASSERT_TRUE(t_tool->MouseDown(1, 1, 1));
    EXPECT_TRUE(t_tool->MouseMove(-9, 6));
    EXPECT_TRUE(t_tool->MouseUp(-9, 6, 1));
    // The grab offset of 1 turns (-9, 6) into (-10, 5). The last point must follow the first, or
    // the closed run would come open.
    EXPECT_EQ(Points(t_polygon), (std::vector<int>{-10, 5, 20, 0, 20, 20, -10, 5}));
    // The drag ended with the previous release, so another one without a press is not taken.
    EXPECT_FALSE(t_tool->MouseUp(0, 0, 1));
    // The rectangle followed the points.
    EXPECT_EQ(t_polygon->GetRect().x, -11);

    ZVGraphic *t_rectangle = Make(kZVGraphicStyleRectangle);
    // A rectangle has no stored points, so the tool has no handles: their rectangle is empty and
    // no press is taken.
    ZVPointEditTool *t_empty = new ZVPointEditTool(t_rectangle);
    t_rectangle->ReplaceEditTool(t_empty);
    EXPECT_EQ(t_empty->GetHandlesRect().width, 0);
    EXPECT_FALSE(t_empty->MouseDown(0, 0, 1));
}

TEST_F(GraphicTest, ThePropertyTableIsSortedWithTheGraphicRows)
{
    // The count is exact, so adding or removing a row in the table means changing it here as well.
    EXPECT_EQ(kZVGraphicPropertyTable.count, 44u);
    EXPECT_EQ(kZVGraphicPropertyTable.parent, &kZVControlPropertyTable);
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVGraphicPropertyTable));
    ZVGraphic *t_graphic = Make(kZVGraphicStyleRectangle);
    EXPECT_EQ(Get(t_graphic, 460), "rectangle");
    EXPECT_EQ(Set(t_graphic, 460, "text"), 0u);
    EXPECT_EQ(Get(t_graphic, 460), "text");
    EXPECT_EQ(Get(t_graphic, 286), "0");
    // Each dash is one byte in a record, so 300 does not fit and the list is refused.
    EXPECT_EQ(Set(t_graphic, 533, "5,300"), kZVExecErrorGraphicBadDash);
    EXPECT_EQ(Set(t_graphic, 538, "sideways"), kZVExecErrorPropertyBadEnum);
    // The pen sizes are the line size; roundEnds is the round cap alone.
    EXPECT_EQ(Set(t_graphic, 151, "3"), 0u);
    EXPECT_EQ(Get(t_graphic, 286), "3");
    EXPECT_EQ(Get(t_graphic, 152), "3");
    // Properties 296 and 539 are two views of one cap setting: clearing the first reads as "butt"
    // in the second, and setting "round" there makes the first true again.
    EXPECT_EQ(Set(t_graphic, 296, "false"), 0u);
    EXPECT_EQ(Get(t_graphic, 539), "butt");
    EXPECT_EQ(Set(t_graphic, 539, "round"), 0u);
    EXPECT_EQ(Get(t_graphic, 296), "true");
    // A point list of 65,536 entries is refused and the old points kept.
    ZVGraphic *t_polygon = Make(kZVGraphicStylePolygon);
    SetPoints(t_polygon, {{1, 2}, {3, 4}});
    std::string t_lines;
    // 65,536 is one more than a 16-bit point count can hold, so this is the smallest list that
    // must be refused.
    for (uint32_t i = 0; i < 65536; i++)
        t_lines += "1,1\n";
    EXPECT_EQ(Set(t_polygon, 523, t_lines.c_str()), kZVExecErrorGraphicTooManyPoints);
    EXPECT_EQ(Get(t_polygon, 523), "1,2\n3,4");
}

TEST_F(GraphicTest, AFlipMirrorsTheShapeAtTheNextResize)
{
    ZVGraphic *t_line = Make(kZVGraphicStyleLine);
    SetPoints(t_line, {{10, 10}, {30, 20}});
    ZVRectangle t_rect = t_line->GetRect();
    // The rectangle goes from 22 to 44 wide, which is 42 without the border. The 20 between the
    // points becomes 42, so the right one lands at 10 + 42 = 52.
    t_line->SetRect(ZVRectangle{t_rect.x, t_rect.y, uint16_t(t_rect.width * 2), t_rect.height});
    EXPECT_EQ(Points(t_line), (std::vector<int>{10, 10, 52, 20}));
    t_line->FlipHorizontal();
    t_line->SetRect(t_rect);
    EXPECT_EQ(Points(t_line), (std::vector<int>{30, 10, 10, 20}));
    t_line->FlipVertical();
    // The rectangle is already t_rect, so setting it again would not be a resize. Growing it by 1
    // and going back gives the flip a change of size to take effect in.
    t_line->SetRect(ZVRectangle{t_rect.x, t_rect.y, t_rect.width, uint16_t(t_rect.height + 1)});
    t_line->SetRect(t_rect);
    EXPECT_EQ(Points(t_line), (std::vector<int>{30, 20, 10, 10}));
}

TEST_F(GraphicTest, DrawingOutACurveOrAPolygonCollectsPointsFromTheMouse)
{
    ZVGraphic *t_curve = Make(kZVGraphicStyleCurve);
    t_curve->SetRect(ZVRectangle{21, 31, 0, 0});
    t_curve->SetState(kZVControlStateCreating, true);
    // While the curve is being created, each move adds a point and no button press is needed. The
    // corner (21, 31) set above does not become a point.
    for (int16_t i = 0; i < 3; i++)
        EXPECT_TRUE(t_curve->MouseMove(40 + 10 * i, 50 + i));
    EXPECT_EQ(Points(t_curve), (std::vector<int>{40, 50, 50, 51, 60, 52}));
    EXPECT_EQ(Rect(t_curve), (std::vector<int>{39, 49, 22, 4}));

    ZVGraphic *t_polygon = Make(kZVGraphicStylePolygon);
    t_polygon->SetRect(ZVRectangle{21, 31, 0, 0});
    t_polygon->SetState(kZVControlStateCreating, true);
    int16_t t_x = 21, t_y = 31;
    // A polygon starts at its rectangle's corner moved onto the grid. The expected values go
    // through the same function, so the test does not depend on the grid size.
    ZVU_snap_to_grid(t_x);
    ZVU_snap_to_grid(t_y);
    ASSERT_TRUE(t_polygon->MouseMove(t_x + 40, t_y));
    // The first move makes two vertices, the fixed start and one that follows the mouse.
    EXPECT_EQ(Points(t_polygon), (std::vector<int>{t_x, t_y, t_x + 40, t_y}));
    // A click fixes the moving vertex, so the next move adds one.
    EXPECT_TRUE(t_polygon->MouseDown(1));
    t_polygon->MouseMove(t_x + 40, t_y + 40);
    EXPECT_EQ(Points(t_polygon), (std::vector<int>{t_x, t_y, t_x + 40, t_y, t_x + 40, t_y + 40}));
    // A double click ends it, dropping the vertex that followed the mouse.
    EXPECT_TRUE(t_polygon->DoubleUp(1));
    EXPECT_FALSE(t_polygon->GetState(kZVGraphicStateAddingPoints));
    EXPECT_EQ(Points(t_polygon), (std::vector<int>{t_x, t_y, t_x + 40, t_y}));
}

TEST_F(GraphicTest, AUnicodeLabelAndAGraphicInsideAScrolledGroupKeepTheirForms)
{
    ZVGraphic *t_curve = Make(kZVGraphicStyleCurve);
    SetPoints(t_curve, {{10, 10}, {-32768, 5}, {20, 20}});
    // The label has characters of three, one and two UTF-8 bytes, 10 bytes for 7 characters, so
    // mixing up byte and character counts would show.
    const char kLabel[] = "\xe2\x82\xac uro \xce\xa9";
    ZVAutoRelease<ZVStringRef> t_label;
    ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(kLabel), uint32_t(sizeof(kLabel) - 1),
                                        kZVStringEncodingUTF8, false, t_label.Out()));
    t_curve->SetLabel(t_label.Get());
    for (uint32_t t_version : {5500u, 7000u})
    {
        SCOPED_TRACE(t_version);
        Bytes t_bytes = Save(t_curve, t_version);
        ZVGraphic *t_loaded = Load(t_bytes, t_version);
        ASSERT_NE(t_loaded, nullptr);
        EXPECT_EQ(Text(t_loaded->GetStoredLabel()), kLabel);
        EXPECT_EQ(Save(t_loaded, t_version), t_bytes);
    }

    // The saving origin (a scrolled group's) moves points, never breaks.
    ZVObjectSetSavingOrigin(100, 200);
    Bytes t_shifted = Save(t_curve, 7000);
    // The origin is shared state that outlives the call, so it is reset at once. Otherwise every
    // later save would be shifted too.
    ZVObjectSetSavingOrigin(0, 0);
    ZVGraphic *t_loaded = Load(t_shifted, 7000);
    ASSERT_NE(t_loaded, nullptr);
    // Loading does not take the origin off again, so (10, 10) comes back as (110, 210). The break
    // keeps both -32768 and its y of 5.
    EXPECT_EQ(Points(t_loaded), (std::vector<int>{110, 210, -32768, 5, 120, 220}));
}

TEST_F(GraphicTest, EveryEnumerationRowReadsBackAsTheFirstRowOfItsValue)
{
    const ZVExecEnumTypeInfo *kInfos[] = {&kZVInterfaceGraphicStyleTypeInfo,     &kZVInterfaceGraphicFillRuleTypeInfo,
                                          &kZVInterfaceGraphicEditModeTypeInfo,  &kZVInterfaceGraphicCapStyleTypeInfo,
                                          &kZVInterfaceGraphicJoinStyleTypeInfo, &kZVInterfaceGradientFillKindTypeInfo,
                                          &kZVInterfaceGradientFillQualityTypeInfo};
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    for (const ZVExecEnumTypeInfo *t_info : kInfos)
        for (uint32_t i = 0; i < t_info->count; i++)
        {
            SCOPED_TRACE(std::string(t_info->name) + " " + t_info->elements[i].tag);
            ZVExecValue t_name = ZVExecValueMakeString(ZVSTR(t_info->elements[i].tag));
            int32_t t_value = -1;
            ASSERT_TRUE(ZVExecParseEnum(t_context, t_info, t_name, t_value));
            ZVExecValueRelease(t_name);
            EXPECT_EQ(t_value, t_info->elements[i].value);
            ZVExecValue t_formatted;
            ASSERT_TRUE(ZVExecFormatEnum(t_context, t_info, t_value, t_formatted));
            uint32_t t_first = 0;
            // Several names may share one value, and formatting gives the first of them. The
            // search needs no bound because row i itself holds the value.
            while (t_info->elements[t_first].value != t_value)
                t_first++;
            EXPECT_EQ(Text(t_formatted.stringref_value), t_info->elements[t_first].tag);
            ZVExecValueRelease(t_formatted);
        }
}

TEST_F(GraphicTest, UnderTheBrowseToolAnUnhandledPressGoesToTheEditTool)
{
    ZVGraphic *t_graphic = Make(kZVGraphicStyleRectangle);
    t_graphic->SetOwner(m_main);
    t_graphic->SetRect(ZVRectangle{0, 0, 200, 200});
    ZVGradientFill *t_gradient = ZVGradientFillCreateDefault(t_graphic->GetRect());
    t_graphic->ReplaceGradient(true, t_gradient);
    // The gradient is in place before the mode is set, so the tool has something to edit.
    EXPECT_EQ(Set(t_graphic, 538, "strokegradient"), 0u);
    ASSERT_NE(t_graphic->GetEditTool(), nullptr);
    // The default via is (100, 175): a move onto it is the tool's, which keeps the place for the press.
    EXPECT_TRUE(t_graphic->MouseMove(101, 176));
    EXPECT_TRUE(t_graphic->MouseDown(1));
    // MouseDown carries no position, so the press counts at the last move, (101, 176), 1 off the
    // handle in each direction. Moving to (121, 186) therefore puts via at (120, 185).
    EXPECT_TRUE(t_graphic->MouseMove(121, 186));
    EXPECT_TRUE(t_graphic->MouseUp(1));
    EXPECT_EQ(t_gradient->via.x, 120);
    EXPECT_EQ(t_gradient->via.y, 185);
    // The tool took the press, so the graphic must not be left in its own pressed state.
    EXPECT_FALSE(t_graphic->GetState(kZVControlStatePressed));
    EXPECT_EQ(Get(t_graphic, 538), "strokegradient");
}

TEST_F(GraphicTest, DamagedRecordsEitherFailOrReadToAGraphicThatWritesStably)
{
    // Every byte of the record in turn set to a few telling values: counts, flags and lengths go wrong in
    // every way. A record that still reads writes a record that reads back to itself.
    Bytes t_record = PolygonRecord();
    const uint8_t kValues[] = {0x00, 0x01, 0x7f, 0x80, 0xff};
    uint32_t t_read = 0;
    // Starts at 1 to keep the tag intact, as another tag would no longer announce a graphic.
    for (size_t t_at = 1; t_at < t_record.size(); t_at++)
        for (uint8_t t_value : kValues)
        {
            if (t_record[t_at] == t_value)
                continue;
            SCOPED_TRACE(std::to_string(t_at) + " " + std::to_string(t_value));
            Bytes t_damaged = t_record;
            t_damaged[t_at] = t_value;
            ZVIOStatus t_status;
            ZVGraphic *t_graphic = Load(t_damaged, 7000, t_status);
            // A refused record is a valid outcome here, so it is skipped without a check on the
            // status.
            if (t_graphic == nullptr)
                continue;
            t_read += 1;
            Bytes t_first = Save(t_graphic, 7000);
            ZVGraphic *t_again = Load(t_first, 7000);
            ASSERT_NE(t_again, nullptr);
            // The comparison is with the first saved form and not with the damaged input, because
            // reading may drop or correct values. What must hold is that a form once written no
            // longer changes.
            EXPECT_EQ(Save(t_again, 7000), t_first);
        }
    // Without this the test would also pass if every damaged record were refused and nothing had
    // been compared.
    EXPECT_GT(t_read, 0u);
}
