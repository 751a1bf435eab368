/*
 * Checks the EPS control from import to stored record. PostScript text is imported from a memory
 * stream, which sets the box, the pages and the control's name, and the box and the scales are
 * tied to the control's rectangle. The record tests write the stored layout field by field, load
 * it, and expect saving to give the same bytes again. Others feed in counts larger than the data
 * and previews that no class can read, where a load has to fail or the bytes have to be kept as
 * they are.
 */
#include "engine/controls/eps.h"
#include "engine/controls/control_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stacks/stack_file.h"
#include "foundation/name.h"
#include "tests/engine/controls/control_record_fixture.h"
#include "tests/support/withheld_kinds.h"

namespace
{
class EPSTest : public ControlRecordTest
{
  protected:
    // The control gets m_main as its owner but is not appended to it, so it appears on no card and
    // in no saved stack.
    ZVEPS *Loose()
    {
        ZVEPS *t_eps = Keep(static_cast<ZVEPS *>(ZVEPSCreate()));
        t_eps->SetOwner(m_main);
        return t_eps;
    }

    // A new control importing the text as the file at the path.
    ZVEPS *Imported(const std::string &p_text, const char *p_path = "/tmp/doc.eps")
    {
        // The path opens no file. The text comes from the memory stream, and the path serves for
        // the control's name.
        ZVEPS *t_eps = Loose();
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_text.data(), p_text.size(), t_stream.Out()));
        EXPECT_TRUE(t_eps->ImportPostScript(ZVSTR(p_path), t_stream.Get()));
        return t_eps;
    }

    // Built from pointer and size rather than up to a terminator, so text with zero bytes in it,
    // as in the binary header tests, is compared whole.
    static std::string Text(const ZVEPS *p_eps)
    {
        return std::string(reinterpret_cast<const char *>(p_eps->GetPostScript()), p_eps->GetPostScriptSize());
    }
};
} // namespace

TEST_F(EPSTest, ANewControlIsItsBoxAtHalfScaleOnTheScreen)
{
    // 612 x 792 points at half scale, 0.75 points to the pixel, and the border on both sides.
    ZVEPS *t_eps = Loose();
    // 612 * 0.5 / 0.75 is 408 and 792 * 0.5 / 0.75 is 528. The border adds 2 pixels on each side,
    // hence the 4.
    EXPECT_EQ(t_eps->GetRect().width, 408 + 4);
    EXPECT_EQ(t_eps->GetRect().height, 528 + 4);
    t_eps->SetFlag(kZVObjectFlagShowBorder, false);
    // SizeToBox works the rectangle out again from the box, now without the 4 border pixels.
    t_eps->SizeToBox();
    EXPECT_EQ(t_eps->GetRect().width, 408);
    EXPECT_EQ(t_eps->GetRect().height, 528);
    EXPECT_TRUE(t_eps->GetFlag(kZVEPSFlagNew));
    EXPECT_STREQ(t_eps->GetTypeString(), "EPS");
}

TEST_F(EPSTest, ParsingFindsTheBoxAndThePages)
{
    struct Case
    {
        const char *what;
        std::string text;
        int16_t x, y;
        uint16_t width, height;
    };
    // The box is written as two corners but kept as a corner and a size: 10 20 110 220 gives 100
    // by 200 at 10,20. A missing box, or one with too few numbers, falls back to 612 by 792 at
    // 0,0.
    const Case kCases[] = {
        {"a box", "%!PS\n%%BoundingBox: 10 20 110 220\nshowpage\n", 10, 20, 100, 200},
        {"a box written in any case", "%!PS\n%%boundingbox: 1 2 31 42\n", 1, 2, 30, 40},
        {"a box at the end", "%!PS\n%%BoundingBox: (atend)\nx\n%%BoundingBox: 5 6 55 66\n", 5, 6, 50, 60},
        {"no box", "%!PS\nshowpage\n", 0, 0, 612, 792},
        {"a box of three numbers", "%!PS\n%%BoundingBox: 1 2 3\n", 0, 0, 612, 792},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVEPS *t_eps = Imported(t_case.text);
        EXPECT_EQ(t_eps->GetBoxX(), t_case.x);
        EXPECT_EQ(t_eps->GetBoxY(), t_case.y);
        EXPECT_EQ(t_eps->GetBoxWidth(), t_case.width);
        EXPECT_EQ(t_eps->GetBoxHeight(), t_case.height);
    }

    ZVEPS *t_pages = Imported("%!PS\n%%Page: 1 1\na\n%%Page: 2 2\nb\n%%Page: 3 3\nc\n", "/a/b/report.eps");
    // Each offset must point at the first character of its page comment, which the loop below
    // checks by reading seven characters there.
    ASSERT_EQ(t_pages->GetPageCount(), 3);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(Text(t_pages).substr(t_pages->GetPageOffsets()[i], 7), "%%Page:");
    // The control takes the last part of the path as its name.
    EXPECT_TRUE(t_pages->HasName(ZVNAME("report.eps")));
}

TEST_F(EPSTest, APreviewAndABinaryWrapperAreCutFromTheText)
{
    ZVEPS *t_preview = Imported("%!PS\n%%BeginPreview: 1 1 1 1\n% FF\n%%EndPreview\n%%BoundingBox: 0 0 5 6\n");
    // The lines that open and close the preview go too, and the box comment after them is still
    // found.
    EXPECT_EQ(Text(t_preview), "%!PS\n%%BoundingBox: 0 0 5 6\n");
    EXPECT_EQ(t_preview->GetBoxWidth(), 5);

    std::string t_section = "%!PS\n%%BoundingBox: 0 0 7 8\n";
    // The second group of four bytes gives the start of the PostScript section, 16. That matches
    // what is built here: four signature bytes, four for the start, four for the length and four
    // of filler.
    std::string t_binary = std::string("\xC5\xD0\xD3\xC6", 4) + std::string("\x10\x00\x00\x00", 4);
    // One byte is enough for the length, because the section is just 28 characters long; the three
    // zeros added next complete the field.
    t_binary += char(t_section.size());
    t_binary += std::string(3, '\0') + std::string(4, 'x') + t_section + "TIFF";
    ZVEPS *t_wrapped = Imported(t_binary);
    // Neither the 16 bytes in front nor the "TIFF" behind the section may remain.
    EXPECT_EQ(Text(t_wrapped), t_section);
    EXPECT_EQ(t_wrapped->GetBoxHeight(), 8);

    // A header whose section lies beyond the file leaves the text whole.
    std::string t_broken = std::string("\xC5\xD0\xD3\xC6\xFF\xFF\x00\x00\x10\x00\x00\x00", 12) + "rest";
    // All 16 bytes, the twelve of the header and the four of "rest", must still be there.
    EXPECT_EQ(Text(Imported(t_broken)).size(), t_broken.size());
}

TEST_F(EPSTest, ResizingFitsTheScalesToTheRectangle)
{
    ZVEPS *t_eps = Loose();
    // Less the border, 204 x 264 is a quarter of the box in pixels either way.
    t_eps->SetRect(ZVRectangle{0, 0, 208, 268});
    // (208 - 4) * 0.75 / 612 and (268 - 4) * 0.75 / 792 both come to 0.25.
    EXPECT_DOUBLE_EQ(t_eps->GetXScale(), 0.25);
    EXPECT_DOUBLE_EQ(t_eps->GetYScale(), 0.25);
    // Uniform scaling takes the tighter side; separate scales each their own.
    t_eps->SetRect(ZVRectangle{0, 0, 412, 268});
    // The width alone would allow 408 * 0.75 / 612 = 0.5, but the height allows only 0.25, and
    // both scales take the smaller.
    EXPECT_DOUBLE_EQ(t_eps->GetXScale(), 0.25);
    t_eps->SetFlag(kZVEPSFlagSeparateScales, true);
    t_eps->SetRect(ZVRectangle{0, 0, 412, 270});
    EXPECT_DOUBLE_EQ(t_eps->GetXScale(), 0.5);
    // The height less the border is 266, which gives about 0.2519 and no longer holds the x scale
    // back.
    EXPECT_NEAR(t_eps->GetYScale(), 266 * 0.75 / 792, 1e-12);
}

TEST_F(EPSTest, RecordsBuiltFromTheLayoutRoundTripByteForByte)
{
    struct Case
    {
        const char *what;
        uint32_t version;
        bool separate;
        const char *prolog;
        std::vector<uint32_t> pages;
    };
    // The rows cover the parts of the record that can be absent: the second scale, the prolog and
    // the page fields.
    const Case kCases[] = {
        {"one scale and pages", 8100, false, "/prolog true def", {5, 40, 90}},
        {"two scales, no prolog", 7000, true, nullptr, {}},
        {"a file without pages", 1300, false, "p", {}},
    };
    const std::string t_postscript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n";
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVEPS *t_prototype = Loose();
        t_prototype->SetNameFromCString("doc");
        t_prototype->SetFlag(kZVEPSFlagSeparateScales, t_case.separate);
        // The order of the writes below is the stored layout: tag, object part, PostScript size
        // and bytes, prolog, one or two scales, angle, box, page fields, property sets. Moving one
        // of them shifts all that follow.
        RecordBuilder t_record;
        t_record.U8(kZVStackFileTagEPS).ObjectPart(t_prototype, t_case.version);
        EXPECT_EQ(ZVIOWriteUInt32(t_record.Stream(), uint32_t(t_postscript.size())), kZVIOStatusNormal);
        EXPECT_EQ(ZVIOWriteBytes(t_record.Stream(), t_postscript.data(), 1, uint32_t(t_postscript.size())),
                  kZVIOStatusNormal);
        EXPECT_EQ(ZVIOWriteCString(t_record.Stream(), t_case.prolog, 2), kZVIOStatusNormal);
        // Scales are stored as whole numbers with 65535 standing for 1, so 32767 reads back as
        // just under 0.5. The check further down therefore allows a difference of 1/65535.
        EXPECT_EQ(ZVIOWriteInt32(t_record.Stream(), 32767), kZVIOStatusNormal);
        if (t_case.separate)
        {
            // The second scale is present only when the separate-scales flag is set in the object
            // part; this one reads back as exactly 2.
            EXPECT_EQ(ZVIOWriteInt32(t_record.Stream(), 65535 * 2), kZVIOStatusNormal);
        }
        // The angle comes first, then the box as x, y, width and height.
        t_record.U16(90).U16(0).U16(0).U16(100).U16(50);
        // Records of version 1300 end the box with the property sets directly, so writing page
        // fields there would put the reader out of step.
        if (t_case.version > kZVStackFileVersion1300)
        {
            t_record.U16(2).U16(uint16_t(t_case.pages.size()));
            for (uint32_t t_offset : t_case.pages)
                EXPECT_EQ(ZVIOWriteUInt32(t_record.Stream(), t_offset), kZVIOStatusNormal);
        }
        t_record.PropertySets(t_prototype, t_case.version);
        Bytes t_bytes = t_record.Finish();

        ZVEPS *t_read = ZVEPSCast(LoadRecord(t_bytes, t_case.version));
        ASSERT_NE(t_read, nullptr);
        EXPECT_EQ(Text(t_read), t_postscript);
        // A prolog that was written as null may come back as null or as empty text; both count as
        // none.
        EXPECT_STREQ(t_read->GetProlog() != nullptr ? t_read->GetProlog() : "",
                     t_case.prolog != nullptr ? t_case.prolog : "");
        EXPECT_NEAR(t_read->GetXScale(), 0.5, 1.0 / 65535);
        // With one stored scale, y has to follow x.
        EXPECT_DOUBLE_EQ(t_read->GetYScale(), t_case.separate ? 2.0 : t_read->GetXScale());
        EXPECT_EQ(t_read->GetAngle(), 90);
        EXPECT_EQ(t_read->GetBoxWidth(), 100);
        EXPECT_EQ(t_read->GetPageCount(), t_case.pages.size());
        // Saving gives back the same bytes, so the load dropped and altered nothing that the
        // record holds.
        EXPECT_EQ(SaveRecord(t_read, t_case.version), t_bytes);
    }
}

TEST_F(EPSTest, CountsBeyondTheRecordFailCleanly)
{
    ZVEPS *t_prototype = Loose();
    Bytes t_object = RecordBuilder().U8(kZVStackFileTagEPS).ObjectPart(t_prototype, 8100).Finish();
    // A PostScript size past the end of the data.
    Bytes t_long = t_object;
    // Four bytes claim a huge size and one byte of text follows, so the reader runs out of data.
    for (uint8_t t_byte : std::vector<uint8_t>{0x7F, 0xFF, 0xFF, 0xF0, uint8_t(0x25)})
        t_long.push_back(t_byte);
    EXPECT_EQ(LoadRecord(t_long, 8100, kZVIOStatusError), nullptr);
    // A page count past the end of the data.
    Bytes t_pages = SaveRecord(t_prototype, 8100);
    Bytes t_sets = RecordBuilder().PropertySets(t_prototype, 8100).Finish();
    // A new control has no pages, so its record ends in a two-byte page count of zero and the
    // property sets. Both are cut off, and a count of 65535 with no offsets behind it takes their
    // place.
    Bytes t_cut(t_pages.begin(), t_pages.end() - t_sets.size() - 2);
    t_cut.push_back(0xFF);
    t_cut.push_back(0xFF);
    EXPECT_EQ(LoadRecord(t_cut, 8100, kZVIOStatusError), nullptr);
}

TEST_F(EPSTest, APreviewIsReadByTheImageClassOrTheRecordIsLeftToBeKept)
{
    ZVEPS *t_prototype = Loose();
    // The flag tells the reader that an image record stands between the box and the page fields.
    t_prototype->SetFlag(kZVEPSFlagPreview, true);
    RecordBuilder t_record;
    t_record.U8(kZVStackFileTagEPS).ObjectPart(t_prototype, 8100);
    // No PostScript, no prolog.
    EXPECT_EQ(ZVIOWriteUInt32(t_record.Stream(), 0), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteCString(t_record.Stream(), nullptr, 2), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteInt32(t_record.Stream(), 32767), kZVIOStatusNormal);
    t_record.U16(0).U16(0).U16(0).U16(612).U16(792);
    ZVControl *t_image = ZVImageCreate();
    if (t_image == nullptr)
    {
        // Without an image class the preview's length is unknown: nothing is made, and the reader keeps the
        // record as bytes.
        t_record.U8(0x55);
        EXPECT_EQ(LoadRecord(t_record.Finish(), 8100), nullptr);
        return;
    }
    Keep(t_image)->SetOwner(m_main);
    Bytes t_image_record = SaveRecord(t_image, 8100);
    // The image is nested without its leading tag byte, hence the start at 1 and the size less 1.
    EXPECT_EQ(ZVIOWriteBytes(t_record.Stream(), t_image_record.data() + 1, 1, uint32_t(t_image_record.size() - 1)),
              kZVIOStatusNormal);
    t_record.U16(1).U16(0).PropertySets(t_prototype, 8100);
    Bytes t_bytes = t_record.Finish();
    ZVEPS *t_read = ZVEPSCast(LoadRecord(t_bytes, 8100));
    ASSERT_NE(t_read, nullptr);
    EXPECT_NE(t_read->GetPreview(), nullptr);
    // The nested image has to be written back exactly as well, not just the control around it.
    EXPECT_EQ(SaveRecord(t_read, 8100), t_bytes);
}

TEST_F(EPSTest, CopiesOwnTheirDocument)
{
    ZVEPS *t_eps = Imported("%!PS\n%%BoundingBox: 0 0 10 10\n%%Page: 1 1\n");
    ZVEPS *t_copy = ZVEPSCast(Keep(t_eps->Clone(false, 0, false)));
    ASSERT_NE(t_copy, nullptr);
    // Equal text at a different address shows that the document was copied and is not shared. The
    // page offsets are held to the same rule below.
    EXPECT_NE(t_copy->GetPostScript(), t_eps->GetPostScript());
    EXPECT_EQ(Text(t_copy), Text(t_eps));
    EXPECT_EQ(t_copy->GetPageCount(), 1);
    EXPECT_NE(t_copy->GetPageOffsets(), t_eps->GetPageOffsets());
}

TEST_F(EPSTest, AStackHoldingAPreviewNoClassReadsKeepsItAndWritesItBackUnchanged)
{
    // The image class withheld, no reader knows where the preview ends.
    ScopedWithheldKinds t_withheld(ZVControlKindBit(kZVChunkTypeImage));
    AddCards(m_main, 1);
    // Used twice, to make the file that is loaded and to save the loaded stack, so both sides of
    // the final comparison are written the same way.
    auto t_save = [](ZVStack *p_stack) {
        RecordBuilder t_out;
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileWriteBinaryStack(t_out.Stream(), p_stack, 7000, t_message.Out()), kZVIOStatusNormal);
        return t_out.Finish();
    };
    Bytes t_bytes = t_save(m_main);
    // The stack's data closes with a zero byte. The hand-made record has to go in front of it,
    // which is why the insertion below is at end() - 1.
    ASSERT_EQ(t_bytes.back(), 0);
    ZVEPS *t_prototype = Loose();
    t_prototype->SetFlag(kZVEPSFlagPreview, true);
    RecordBuilder t_record;
    t_record.U8(kZVStackFileTagEPS).ObjectPart(t_prototype, 7000);
    EXPECT_EQ(ZVIOWriteUInt32(t_record.Stream(), 0), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteCString(t_record.Stream(), nullptr, 2), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteInt32(t_record.Stream(), 32767), kZVIOStatusNormal);
    // The last two bytes take the place of a preview whose length cannot be known, so the reader
    // cannot find where this record stops.
    t_record.U16(0).U16(0).U16(0).U16(612).U16(792).U8(0xAB).U8(0xCD);
    Bytes t_eps = t_record.Finish();
    t_bytes.insert(t_bytes.end() - 1, t_eps.begin(), t_eps.end());

    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_bytes.data(), t_bytes.size(), t_stream.Out()));
    ZVStack *t_loaded = nullptr;
    ZVAutoRelease<ZVStringRef> t_message;
    ASSERT_EQ(ZVStackFileLoadBinaryStack(ZVSTR("/tmp/eps.sov"), ZVSTR("eps.sov"), t_stream.Get(), nullptr, t_loaded,
                                         t_message.Out()),
              kZVIOStatusNormal);
    ASSERT_NE(t_loaded, nullptr);
    Keep(t_loaded);
    // No control is made from the record. Its bytes are kept as the stack's opaque tail and must
    // come out unchanged in the save below.
    EXPECT_EQ(t_loaded->GetControls(), nullptr);
    EXPECT_TRUE(t_loaded->HasOpaqueTail());
    EXPECT_EQ(t_save(t_loaded), t_bytes);
}
