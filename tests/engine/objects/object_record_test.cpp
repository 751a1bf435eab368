/*
 * Checks how objects are saved to and loaded from the binary record format, in versions from 2400
 * to 8100. Expected bytes are spelled out with a small byte builder and compared with what saving
 * gives, fed to loading, or both; other tests save, load and save again and expect identical
 * bytes. The test class holds the shared save and load helpers, and a pair of functions that fill
 * in and then verify a fully set object. The logical font table and the saving origin outlive a
 * single object and affect what saving writes, so both are reset before and after each test.
 */
#include "engine/objects/object_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/objects/custom_properties.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record_private.h"
#include "engine/script/exec_context.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/stack_file.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "tests/engine/objects/test_object.h"
#include "tests/foundation/windowed_output.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using F = ZVObjectRecordFields;

// Hand-made fixtures, field by field.
struct Fixture
{
    // The record so far. Each method appends to it and returns the builder, so a chain of calls
    // reads in the order of the bytes in the file.
    Bytes bytes;
    Fixture &u8(uint32_t p_value)
    {
        // Keeps the low eight bits and drops the rest, which lets the wider writers pass shifted
        // values without masking them.
        bytes.push_back(uint8_t(p_value));
        return *this;
    }
    // Most significant byte first: u16(0x0209) appends 02 09. A negative coordinate has to be
    // given as its 16-bit two's complement, so -5 is written as 0xfffb.
    Fixture &u16(uint32_t p_value) { return u8(p_value >> 8).u8(p_value); }
    Fixture &u32(uint32_t p_value) { return u16(p_value >> 16).u16(p_value); }
    // A new-form text shorter than 0x4000 bytes (its length is one 16-bit word).
    Fixture &str(const std::string &p_text)
    {
        // The count covers the text bytes alone and no zero byte follows: "btn" becomes 00 03 b t
        // n.
        u16(uint32_t(p_text.size()));
        bytes.insert(bytes.end(), p_text.begin(), p_text.end());
        return *this;
    }
    // A legacy text with a 2-byte count.
    Fixture &legacy(const std::string &p_text)
    {
        // An empty text is a zero count with nothing after it, not a count of 1 with a lone
        // terminator.
        if (p_text.empty())
            return u16(0);
        // The count includes the terminating zero, so "tip" gives 00 04 t i p 00, one byte more
        // than str() would need.
        u16(uint32_t(p_text.size() + 1));
        bytes.insert(bytes.end(), p_text.begin(), p_text.end());
        return u8(0);
    }
    Fixture &raw(const Bytes &p_bytes)
    {
        bytes.insert(bytes.end(), p_bytes.begin(), p_bytes.end());
        return *this;
    }
};

// Gives the string as UTF-8 for comparison. The converted buffer belongs to this function, which
// frees it after copying. The helpers that return a value use EXPECT rather than ASSERT, because a
// fatal gtest assertion can only be used in a function returning void.
std::string Text(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// Gives the tests a clean font table and a zero origin, together with the helpers they share for
// saving, loading and comparing. Both resets are needed at the start and at the end, since a font
// entry or an origin left by one test would change the bytes another one saves.
class RecordTest : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        ZVLogicalFontTableClear();
        ZVObjectSetSavingOrigin(0, 0);
    }
    void TearDown() override
    {
        // Runs before the base class takes down what it set up, the reverse of the order in SetUp.
        ZVLogicalFontTableClear();
        ZVObjectSetSavingOrigin(0, 0);
        PoolFixture::TearDown();
    }

    // Saves the object into a memory stream and returns the bytes. The ids are kept, since the
    // third argument of the save call is false; a test that wants them left out has to call
    // ZVObjectSave itself. p_extended asks for the extended part, though some attributes bring
    // that part in without being asked.
    static Bytes Save(ZVObject *p_object, uint32_t p_version, bool p_extended = false)
    {
        ZVStreamRef t_stream = nullptr;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream));
        EXPECT_EQ(ZVObjectSave(p_object, t_stream, false, p_extended, p_version), kZVIOStatusNormal);
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream, t_buffer, t_length));
        // Finishing the stream hands its buffer to the caller, so the bytes are copied out before
        // the buffer is freed.
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        ZVValueRelease(t_stream);
        return t_bytes;
    }

    // Loads the bytes; r_left tells what the record did not take.
    static ZVIOStatus Load(ZVObject *p_object, const Bytes &p_bytes, uint32_t p_version, size_t *r_left = nullptr)
    {
        // The status is returned and not checked here, because several tests expect a refusal. The
        // stream is released before returning, on success and on failure alike.
        ZVStreamRef t_stream = nullptr;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream));
        ZVIOStatus t_status = ZVObjectLoad(p_object, t_stream, p_version);
        if (r_left != nullptr)
        {
            // Has to be asked before the stream is released. A result of 0 shows that the record
            // ended exactly where the reader stopped, which catches a part that was skipped or
            // read at the wrong width.
            EXPECT_TRUE(ZVStreamGetAvailableForRead(t_stream, *r_left));
        }
        ZVValueRelease(t_stream);
        return t_status;
    }

    // An object with every optional attribute of the record set away from its default.
    static void Dress(TestObject &x_object)
    {
        // The values are chosen to show mistakes: a negative x and a negative shadow offset test
        // the sign, colour 0 has a name while colour 3 has none, and a pattern sits in a slot that
        // has no colour.
        x_object.SetIdForTest(77);
        x_object.SetName(ZVNAME("Dressed"));
        x_object.SetRect(ZVRectangle{-5, 6, 300, 40});
        ZVStringRef t_script = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("on mouseUp\nbeep\nend mouseUp", t_script));
        x_object.SetScriptText(t_script);
        ZVValueRelease(t_script);
        ASSERT_TRUE(ZVObjectSetOwnColor(&x_object, 0, ZVColor{0xffff, 0, 0}, ZVSTR("red")));
        ASSERT_TRUE(ZVObjectSetOwnColor(&x_object, 3, ZVColor{1, 2, 3}, nullptr));
        ASSERT_TRUE(ZVObjectSetOwnPattern(&x_object, 1, 5));
        x_object.*F::border_width = 5;
        x_object.*F::shadow_offset = -3;
        x_object.*F::alt_id = 9;
        x_object.*F::ink = 30;
        x_object.*F::opacity = 50;
        ZVStringRef t_tip = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("tip", t_tip));
        // The tooltip field is written directly, so the old string must be released first. The
        // reference just created then passes to the object, which is why t_tip is not released
        // here.
        ZVValueRelease(x_object.*F::tooltip);
        x_object.*F::tooltip = t_tip;
        x_object.SetExtraFlag(kZVObjectExtraFlagCantSelect, true);
        x_object.SetExtraFlag(kZVObjectExtraFlagNoFocusBorder, true);
    }

    // Compares a loaded object with what Dress() sets. Ink and opacity are left out because format
    // 2400 cannot carry the values Dress() gives them; the callers check those two for the version
    // at hand.
    static void ExpectDressed(TestObject &p_object)
    {
        EXPECT_EQ(p_object.GetId(), 77u);
        EXPECT_EQ(Text(ZVNameGetString(p_object.GetName())), "Dressed");
        EXPECT_TRUE(ZVRectangleIsEqual(p_object.GetRect(), ZVRectangle{-5, 6, 300, 40}));
        EXPECT_EQ(Text(p_object.GetScript()), "on mouseUp\nbeep\nend mouseUp");
        ZVColor t_color;
        ZVStringRef t_name = nullptr;
        ASSERT_TRUE(ZVObjectGetOwnColor(&p_object, 0, t_color, &t_name));
        EXPECT_EQ(t_color.red, 0xffff);
        ASSERT_NE(t_name, nullptr);
        EXPECT_EQ(Text(t_name), "red");
        ASSERT_TRUE(ZVObjectGetOwnColor(&p_object, 3, t_color, &t_name));
        EXPECT_EQ(t_color.blue, 3);
        // An unnamed colour must come back with no name at all, not with an empty string. The
        // variable still holds the name of colour 0 at this point, so the call has to overwrite it
        // with null.
        EXPECT_EQ(t_name, nullptr);
        uint32_t t_pattern = 0;
        ASSERT_TRUE(ZVObjectGetOwnPattern(&p_object, 1, t_pattern));
        EXPECT_EQ(t_pattern, 5u);
        EXPECT_EQ(p_object.GetBorderWidth(), 5);
        EXPECT_EQ(p_object.GetShadowOffset(), -3);
        EXPECT_EQ(p_object.GetAltId(), 9);
        EXPECT_EQ(Text(p_object.GetToolTip()), "tip");
        EXPECT_TRUE(p_object.GetExtraFlag(kZVObjectExtraFlagCantSelect));
        EXPECT_TRUE(p_object.GetExtraFlag(kZVObjectExtraFlagNoFocusBorder));
    }
};
} // namespace

// Pins the smallest record of format 8100. With the name "btn" it takes 28 bytes: 4 for the id, 5
// for the name, 4 for the flags, 6 for three zero words, 8 for the rectangle and 1 for the check
// byte.
TEST_F(RecordTest, PlainObjectWritesOnlyTheFixedFields)
{
    TestObject t_object;
    t_object.SetIdForTest(5);
    t_object.SetName(ZVNAME("btn"));
    t_object.SetRect(ZVRectangle{10, 20, 100, 50});
    Bytes t_bytes = Save(&t_object, 8100);
    Fixture t_expected;
    // The three zero words are the mask of colours and patterns, the colour count and the
    // attribute word. The object has none of these, so nothing stands between them or after the
    // attribute word except the rectangle.
    t_expected.u32(5).str("btn").u32(kZVObjectDefaultFlags).u16(0).u16(0).u16(0);
    t_expected.u16(10).u16(20).u16(100).u16(50).u8(ZVObjectRecordCheckByte(5, kZVObjectDefaultFlags));
    EXPECT_EQ(t_bytes, t_expected.bytes);

    TestObject t_loaded;
    // Starts at a value that cannot be right, so that the 0 expected below must have come from the
    // load.
    size_t t_left = 99;
    ASSERT_EQ(Load(&t_loaded, t_bytes, 8100, &t_left), kZVIOStatusNormal);
    EXPECT_EQ(t_left, 0u);
    EXPECT_EQ(t_loaded.GetId(), 5u);
    EXPECT_EQ(Text(ZVNameGetString(t_loaded.GetName())), "btn");
    EXPECT_EQ(t_loaded.GetFlags(), kZVObjectDefaultFlags);
    EXPECT_TRUE(ZVRectangleIsEqual(t_loaded.GetRect(), ZVRectangle{10, 20, 100, 50}));
}

// A record written into a stream's window, whole when it is plain from end to end, is the record the field
// by field writer gives (a memory stream lends no window): for a plain object, for each optional part alone,
// for names the whole-record path cannot take, and for windows too small for it or just large enough.
TEST_F(RecordTest, WindowedRecordsMatchTheFieldByFieldWriter)
{
    // Makes a name from UTF-8 bytes of a given length. Creating the name uses up the string
    // reference, and the name returned belongs to the caller, so each case releases it once the
    // object has been given it.
    auto t_name = [](const std::string &p_text) {
        ZVStringRef t_string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text.data()), uint32_t(p_text.size()),
                                            kZVStringEncodingUTF8, false, t_string));
        ZVNameRef t_made = nullptr;
        EXPECT_TRUE(ZVNameCreateAndRelease(t_string, t_made));
        return t_made;
    };
    struct Case
    {
        // The label appears in a failure message; the function changes one thing on an object that
        // already has an id, a name and a rectangle.
        const char *label;
        std::function<void(TestObject &)> dress;
    };
    const Case kCases[] = {
        {"plain", [](TestObject &) {}},
        {"empty name", [](TestObject &x_object) { x_object.SetName(kZVEmptyName); }},
        {"non-ASCII name", [&](TestObject &x_object) {
             ZVNameRef t_made = t_name("caf\xc3\xa9");
             x_object.SetName(t_made);
             ZVValueRelease(t_made);
         }},
        {"name of 256 bytes", [&](TestObject &x_object) {
             ZVNameRef t_made = t_name(std::string(256, 'n'));
             x_object.SetName(t_made);
             ZVValueRelease(t_made);
         }},
        {"name of 257 bytes", [&](TestObject &x_object) {
             ZVNameRef t_made = t_name(std::string(257, 'n'));
             x_object.SetName(t_made);
             ZVValueRelease(t_made);
         }},
        {"script", [](TestObject &x_object) {
             ZVStringRef t_script = nullptr;
             ASSERT_TRUE(ZVStringCreateWithCString("on mouseUp\nbeep\nend mouseUp", t_script));
             x_object.SetScriptText(t_script);
             ZVValueRelease(t_script);
         }},
        {"colour", [](TestObject &x_object) {
             ASSERT_TRUE(ZVObjectSetOwnColor(&x_object, 2, ZVColor{1, 2, 3}, ZVSTR("navy")));
         }},
        {"pattern", [](TestObject &x_object) { ASSERT_TRUE(ZVObjectSetOwnPattern(&x_object, 1, 5)); }},
        {"tooltip", [](TestObject &x_object) {
             ZVStringRef t_tip = nullptr;
             ASSERT_TRUE(ZVStringCreateWithCString("tip", t_tip));
             ZVValueRelease(x_object.*F::tooltip);
             x_object.*F::tooltip = t_tip;
         }},
        {"border width", [](TestObject &x_object) { x_object.*F::border_width = 5; }},
        {"shadow offset", [](TestObject &x_object) { x_object.*F::shadow_offset = -3; }},
        {"alt id", [](TestObject &x_object) { x_object.*F::alt_id = 0x1234; }},
        {"ink", [](TestObject &x_object) { x_object.*F::ink = 30; }},
        {"opacity", [](TestObject &x_object) { x_object.*F::opacity = 40; }},
        {"extra flags", [](TestObject &x_object) {
             x_object.SetExtraFlag(kZVObjectExtraFlagCantSelect, true);
             x_object.SetExtraFlag(kZVObjectExtraFlagNoFocusBorder, true);
         }},
        {"font", [](TestObject &x_object) {
             ASSERT_TRUE(ZVObjectSetFontAttributes(&x_object, ZVNAME("Courier"), 12, 0x55));
             x_object.*F::text_height = 20;
         }},
        {"partial font", [](TestObject &x_object) {
             // Here the size comes last, after the style, whereas ZVObjectSetFontAttributes above
             // takes the size before the style. The mask names the size alone, so no name has to
             // be given.
             ASSERT_TRUE(ZVObjectSetFontAttributesMasked(&x_object, kZVObjectFontFlagHasSize, nullptr, 0, 18));
         }},
        {"custom properties", [](TestObject &x_object) {
             ZVExecContext t_context(nullptr, nullptr, nullptr);
             ZVCustomPropertySet *t_set = nullptr;
             ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(&x_object, kZVEmptyName, false, t_set));
             ASSERT_TRUE(t_set->StoreValue(t_context, ZVNAME("colour"), ZVSTR("blue")));
         }},
        {"everything", [](TestObject &x_object) { Dress(x_object); }},
    };
    // The longest plain record the whole-record path takes is 291 bytes: windows just short of it and of it.
    const size_t kWindows[] = {0, 8, 40, 290, 291, 2048};
    // Each case is saved in 4 formats, with and without the extended part, through 6 windows: 48
    // windowed saves, each compared with the memory stream's bytes for the same settings.
    for (const Case &t_case : kCases)
        for (uint32_t t_version : {2400u, 5500u, 7000u, 8100u})
            for (bool t_extended : {false, true})
            {
                // A new object for each combination, so that nothing one case sets can reach the
                // next.
                TestObject t_object;
                t_object.SetIdForTest(5);
                t_object.SetName(ZVNAME("btn"));
                t_object.SetRect(ZVRectangle{10, -20, 100, 50});
                t_case.dress(t_object);
                Bytes t_expected = Save(&t_object, t_version, t_extended);
                for (size_t t_window : kWindows)
                {
                    WindowedOutput t_output(t_window);
                    ASSERT_EQ(ZVObjectSave(&t_object, t_output.Get(), false, t_extended, t_version),
                              kZVIOStatusNormal);
                    EXPECT_EQ(t_output.Take(), t_expected)
                        << t_case.label << ", format " << t_version << (t_extended ? ", extended" : "")
                        << ", window " << t_window;
                }
            }

    // And what both give for the plain object, field by field.
    TestObject t_plain;
    t_plain.SetIdForTest(5);
    t_plain.SetName(ZVNAME("btn"));
    t_plain.SetRect(ZVRectangle{1, 2, 3, 4});
    // Two optional attributes that can still go into a plain record. They show where such values
    // belong: after the rectangle, in the order alt id, opacity, and before the check byte.
    t_plain.*F::alt_id = 0x1234;
    t_plain.*F::opacity = 40;
    WindowedOutput t_output(2048);
    ASSERT_EQ(ZVObjectSave(&t_plain, t_output.Get(), false, false, 8100), kZVIOStatusNormal);
    Fixture t_fixture;
    t_fixture.u32(5).str("btn").u32(kZVObjectDefaultFlags).u16(0).u16(0);
    // An optional value is announced by its bit in the attribute word. Both bits are set here, so
    // the reader knows to expect two bytes of alt id and then one of opacity.
    t_fixture.u16(kZVObjectAttributeAltId | kZVObjectAttributeOpacity).u16(1).u16(2).u16(3).u16(4);
    t_fixture.u16(0x1234).u8(40).u8(ZVObjectRecordCheckByte(5, kZVObjectDefaultFlags));
    EXPECT_EQ(t_output.Take(), t_fixture.bytes);
}

// The oldest format ends at the rectangle. The opacity of 40 is dropped without an error and
// leaves no bit in the attribute word, which is why that word is expected to be zero.
TEST_F(RecordTest, Format2400WritesNoExtendedPartOpacityOrCheckByte)
{
    TestObject t_object;
    t_object.SetIdForTest(1);
    t_object.SetName(ZVNAME("a"));
    t_object.*F::opacity = 40;
    // Asking for the extended part changes nothing in a format that has none.
    ZVStreamRef t_stream = nullptr;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream));
    // Called directly because the third argument is true here: it leaves the ids out, which Save()
    // never does.
    ASSERT_EQ(ZVObjectSave(&t_object, t_stream, true, true, 2400), kZVIOStatusNormal);
    void *t_buffer = nullptr;
    size_t t_length = 0;
    ASSERT_TRUE(ZVMemoryOutputStreamFinish(t_stream, t_buffer, t_length));
    Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
    ZVMemoryDeallocate(t_buffer);
    ZVValueRelease(t_stream);
    // Without ids the id is 0; the name is a legacy text.
    Fixture t_expected;
    // The seven zero words are the mask, the colour count, the attribute word and the four
    // rectangle values. The whole record is 26 bytes.
    t_expected.u32(0).legacy("a").u32(kZVObjectDefaultFlags).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0);
    EXPECT_EQ(t_bytes, t_expected.bytes);
}

// Pins the full layout of a format 5500 record in both directions. Reading the bytes must give the
// dressed object, and writing must give the same bytes back, from the loaded object as well as
// from one set up through the ordinary calls.
TEST_F(RecordTest, HandMadeFormat5500RecordReadsAndWritesBackByteForByte)
{
    const std::string kScript = "on mouseUp\nbeep\nend mouseUp";
    // The script bit decides whether a script text follows the flag word, so it has to be set for
    // the reader to look for one.
    uint32_t t_flags = kZVObjectDefaultFlags | kZVObjectFlagScript;
    // The low bits hold the number of patterns, here 1. The bits for the focus border and for
    // selection are the whole value and add no bytes later; the other named bits each announce a
    // value after the rectangle.
    uint16_t t_attributes = 1 | kZVObjectAttributeOpacity | kZVObjectAttributeNoFocusBorder |
                            kZVObjectAttributeCantSelect | kZVObjectAttributeInk | kZVObjectAttributeAltId |
                            kZVObjectAttributeToolTip | kZVObjectAttributeShadowOffset |
                            kZVObjectAttributeBorderWidth;
    Fixture t_fixture;
    t_fixture.u32(77).legacy("Dressed").u32(t_flags).legacy(kScript);
    // Colours 0 and 3 with pattern 1: fore named "red", border unnamed.
    t_fixture.u16(0x0209).u16(2).u16(0xffff).u16(0).u16(0).legacy("red").u16(1).u16(2).u16(3).legacy("");
    // One 32-bit number follows per pattern. The stored 141 must read back as pattern 5, so the
    // file's number is 136 higher than the object's.
    t_fixture.u16(t_attributes).u32(141);
    t_fixture.u16(0xfffb).u16(6).u16(300).u16(40);
    // Border width, shadow offset, tooltip (UTF-8 counted text from 5500), alt id, ink.
    t_fixture.u8(5).u8(0xfd).legacy("tip").u16(9).u8(30);
    // The check byte is worked out from the id and the flag word, so a record whose id or flags
    // change needs a new one.
    t_fixture.u8(50).u8(ZVObjectRecordCheckByte(77, t_flags));

    TestObject t_loaded;
    size_t t_left = 99;
    ASSERT_EQ(Load(&t_loaded, t_fixture.bytes, 5500, &t_left), kZVIOStatusNormal);
    EXPECT_EQ(t_left, 0u);
    ExpectDressed(t_loaded);
    EXPECT_EQ(t_loaded.GetInk(), 30);
    EXPECT_EQ(t_loaded.GetOpacity(), 50);
    EXPECT_EQ(Save(&t_loaded, 5500), t_fixture.bytes);

    // The same object dressed by hand writes the same record.
    TestObject t_object;
    Dress(t_object);
    EXPECT_EQ(Save(&t_object, 5500), t_fixture.bytes);
}

// Saves, loads and saves again in each format. Comparing the second save with the first also
// catches a value that reads back wrongly but that ExpectDressed() does not look at.
TEST_F(RecordTest, EveryFormatRoundTripsTheDressedObject)
{
    for (uint32_t t_version : {2400u, 2700u, 5500u, 7000u, 8100u})
    {
        TestObject t_object;
        Dress(t_object);
        Bytes t_bytes = Save(&t_object, t_version);
        TestObject t_loaded;
        size_t t_left = 99;
        ASSERT_EQ(Load(&t_loaded, t_bytes, t_version, &t_left), kZVIOStatusNormal) << t_version;
        EXPECT_EQ(t_left, 0u) << t_version;
        ExpectDressed(t_loaded);
        EXPECT_EQ(Save(&t_loaded, t_version), t_bytes) << t_version;
        // The oldest format knows only the first 25 inks and no opacity.
        EXPECT_EQ(t_loaded.GetInk(), t_version < 2700 ? kZVObjectDefaultInk : 30) << t_version;
        EXPECT_EQ(t_loaded.GetOpacity(), t_version < 2700 ? 100 : 50) << t_version;
    }
}

// The dressed object, and a plain one with an opacity, whose fixed fields are taken in one step.
TEST_F(RecordTest, TruncatedRecordsAreRefusedAtEveryLength)
{
    TestObject t_object;
    Dress(t_object);
    ZVCustomPropertySet *t_set = nullptr;
    ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(&t_object, kZVEmptyName, false, t_set));
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(t_set->FetchMutableArray(t_array));
    // A stored property gives the extended part some content, so that the cuts below also fall
    // inside it.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("k"), ZVSTR("v")));
    TestObject t_plain;
    t_plain.SetName(ZVNAME("plain"));
    t_plain.*F::opacity = 40;
    for (TestObject *t_saved : {&t_object, &t_plain})
        for (uint32_t t_version : {2400u, 5500u, 8100u})
        {
            Bytes t_bytes = Save(t_saved, t_version, t_saved == &t_object);
            // Tries every proper prefix, from no bytes at all to all but the last. Even a record
            // that lacks just its final byte must be refused.
            for (size_t t_length = 0; t_length < t_bytes.size(); t_length++)
            {
                TestObject t_loaded;
                Bytes t_cut(t_bytes.begin(), t_bytes.begin() + t_length);
                EXPECT_EQ(Load(&t_loaded, t_cut, t_version), kZVIOStatusError) << t_version << " " << t_length;
            }
        }
    // A refusal is reported through the returned status alone and must not leave an error pending
    // for later code to trip over.
    EXPECT_FALSE(ZVErrorIsPending());
}

// An object read with no font of its own takes its owner's Unicode font, whichever way its record's fields
// are taken: a plain record's in one step, or one with a script or a colour field by field.
TEST_F(RecordTest, AnObjectWithoutAFontOfItsOwnTakesItsOwnersUnicodeFont)
{
    TestObject t_plain;
    TestObject t_scripted;
    ZVStringRef t_script = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("on mouseUp\nend mouseUp", t_script));
    t_scripted.SetScriptText(t_script);
    ZVValueRelease(t_script);
    TestObject t_coloured;
    ASSERT_TRUE(ZVObjectSetOwnColor(&t_coloured, 0, ZVColor{0xffff, 0, 0}, nullptr));
    for (TestObject *t_saved : {&t_plain, &t_scripted, &t_coloured})
    {
        Bytes t_bytes = Save(t_saved, 8100);
        // The run with an ordinary owner shows that the flag really comes from the owner and is
        // not simply set on every loaded object.
        for (bool t_unicode : {false, true})
        {
            TestObject t_owner;
            if (t_unicode)
                t_owner.*F::font_flags |= kZVObjectFontFlagUnicodeFont;
            TestObject t_loaded;
            // The owner has to be in place before loading, since the flag is taken from it while
            // the record is read.
            t_loaded.SetOwner(&t_owner);
            ASSERT_EQ(Load(&t_loaded, t_bytes, 8100), kZVIOStatusNormal);
            EXPECT_EQ((t_loaded.GetFontFlags() & kZVObjectFontFlagUnicodeFont) != 0, t_unicode)
                << (t_saved == &t_plain ? "plain" : t_saved == &t_scripted ? "scripted" : "coloured");
            t_loaded.SetOwner(nullptr);
        }
    }
}

TEST_F(RecordTest, CountsThatDisagreeWithTheMaskAreRefused)
{
    // Builds a record whose mask, counts and patterns can contradict each other. In the mask the
    // low byte has one bit per colour and the high byte one per pattern, so 0x0301 means colour 0
    // with patterns 0 and 1. Colours follow their count; patterns follow the attribute word that
    // counts them.
    auto t_record = [](uint16_t p_mask, uint16_t p_count, uint16_t p_attributes, uint32_t p_patterns) {
        Fixture t_fixture;
        t_fixture.u32(1).str("x").u32(kZVObjectDefaultFlags).u16(p_mask).u16(p_count);
        for (uint32_t i = 0; i < p_count; i++)
            t_fixture.u16(0).u16(0).u16(0).str("");
        t_fixture.u16(p_attributes);
        for (uint32_t i = 0; i < p_patterns; i++)
            t_fixture.u32(137);
        t_fixture.u16(0).u16(0).u16(0).u16(0).u8(0);
        return t_fixture.bytes;
    };
    {
        TestObject t_good;
        // A consistent record from the same builder must load: one colour bit with a count of 1,
        // two pattern bits with a count of 2. This shows that the refusals below come from the
        // disagreeing numbers and not from the rest of the layout.
        ASSERT_EQ(Load(&t_good, t_record(0x0301, 1, 2, 2), 8100), kZVIOStatusNormal);
        EXPECT_EQ(t_good.GetColorCount(), 1);
        EXPECT_EQ(t_good.GetPatternCount(), 2);
    }
    struct Case
    {
        const char *what;
        Bytes bytes;
    };
    const Case kCases[] = {
        {"more colours than mask bits", t_record(0x0001, 2, 0, 0)},
        {"fewer colours than mask bits", t_record(0x0003, 1, 0, 0)},
        {"pattern count past the eight slots", t_record(0xff00, 0, 9, 9)},
        {"pattern count without mask bits", t_record(0x0100, 0, 2, 2)},
    };
    for (const Case &t_case : kCases)
    {
        TestObject t_loaded;
        // In the third case nine patterns face a mask with room for eight; in the last, two
        // patterns face a single bit. Neither count may be believed over the mask.
        EXPECT_EQ(Load(&t_loaded, t_case.bytes, 8100), kZVIOStatusError) << t_case.what;
        // Mask and arrays still agree after the refusal.
        EXPECT_EQ(__builtin_popcount(t_loaded.GetColorMask() & 0xff), t_loaded.GetColorCount()) << t_case.what;
        EXPECT_EQ(__builtin_popcount(t_loaded.GetColorMask() >> 8), t_loaded.GetPatternCount()) << t_case.what;
    }
}

TEST_F(RecordTest, ExtendedLengthsBeyondTheirPartAreRefused)
{
    Fixture t_head;
    // With the extended bit set, the part starts right after the rectangle: a 32-bit length, then
    // its contents. Each case below supplies the part and the final byte of the record.
    t_head.u32(1).str("x").u32(kZVObjectDefaultFlags).u16(0).u16(0).u16(kZVObjectAttributeExtended);
    t_head.u16(0).u16(0).u16(0).u16(0);
    struct Case
    {
        const char *what;
        Bytes part;
        uint32_t version;
    };
    const Case kCases[] = {
        // The part claims more than the file holds.
        {"part length past the data", Fixture{}.u32(0x7fffffff).u8(0).bytes, 8100},
        // The block's header claims more than the part.
        {"block length past the part", Fixture{}.u32(4).u32((100u << 8) | 0x20).u8(0).bytes, 8100},
        // The older form's part must end with a zero byte.
        {"missing closing zero", Fixture{}.u32(1).u8(7).u8(0).bytes, 5500},
    };
    for (const Case &t_case : kCases)
    {
        Fixture t_fixture = t_head;
        t_fixture.raw(t_case.part);
        TestObject t_loaded;
        EXPECT_EQ(Load(&t_loaded, t_fixture.bytes, t_case.version), kZVIOStatusError) << t_case.what;
    }
}

TEST_F(RecordTest, UnknownTrailingDataInTheBlockIsPassedOver)
{
    // Theme "legacy" and theme class "button", then four bytes a newer writer added.
    Fixture t_block;
    // Texts inside the block have a 32-bit count and no terminator. The block comes to 24 bytes:
    // 10 for the theme, 10 for the class and 4 that the reader does not know.
    t_block.u32(6).raw({'l', 'e', 'g', 'a', 'c', 'y'}).u32(6).raw({'b', 'u', 't', 't', 'o', 'n'});
    t_block.raw({1, 2, 3, 4});
    Fixture t_fixture;
    t_fixture.u32(1).str("x").u32(kZVObjectDefaultFlags).u16(0).u16(0).u16(kZVObjectAttributeExtended);
    t_fixture.u16(0).u16(0).u16(0).u16(0);
    // The part's length counts the block's 4-byte header too, so it is 28. The header keeps the
    // block's length in its upper 24 bits and its kind in the low byte, and that length lets the
    // reader step over the extra four bytes.
    t_fixture.u32(uint32_t(t_block.bytes.size()) + 4).u32((uint32_t(t_block.bytes.size()) << 8) | kZVObjectExtendedTheme);
    t_fixture.raw(t_block.bytes).u8(0);
    TestObject t_loaded;
    size_t t_left = 99;
    ASSERT_EQ(Load(&t_loaded, t_fixture.bytes, 8100, &t_left), kZVIOStatusNormal);
    EXPECT_EQ(t_left, 0u);
    EXPECT_EQ(t_loaded.GetTheme(), 2u);
    EXPECT_EQ(t_loaded.GetThemeClass(), 1u);
}

// Without the extended part the theme is lost silently: the record is the same as that of an
// object with no theme set. A caller that needs the theme kept must ask for the part.
TEST_F(RecordTest, ThemeIsWrittenOnlyWithAnExtendedPartAskedFor)
{
    TestObject t_object;
    t_object.*F::theme = 1;
    t_object.*F::theme_class = 21;
    Bytes t_plain = Save(&t_object, 8100);
    TestObject t_bare;
    EXPECT_EQ(Save(&t_bare, 8100), t_plain);

    Bytes t_extended = Save(&t_object, 8100, true);
    TestObject t_loaded;
    ASSERT_EQ(Load(&t_loaded, t_extended, 8100), kZVIOStatusNormal);
    EXPECT_EQ(t_loaded.GetTheme(), 1u);
    EXPECT_EQ(t_loaded.GetThemeClass(), 21u);
    EXPECT_EQ(Save(&t_loaded, 8100, true), t_extended);
}

TEST_F(RecordTest, LongScriptOfOlderFormatsMovesOutOfTheRecord)
{
    // A text in these formats has a 2-byte count, which reaches 65535 at most, so 70000 characters
    // cannot go in the script's usual place.
    std::string t_long(70000, 'x');
    ZVStringRef t_script = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString(t_long.c_str(), t_script));
    for (uint32_t t_version : {2400u, 5500u})
    {
        TestObject t_object;
        t_object.SetScriptText(t_script);
        Bytes t_bytes = Save(&t_object, t_version);
        // Flag word: no script in its usual place; attribute word: the script moved.
        ASSERT_GT(t_bytes.size(), 20u);
        // These positions hold because the object is unnamed and has no colours: 4 bytes of id and
        // a 2-byte empty name put the flag word at 6, then the mask at 10 and the colour count at
        // 12 put the attribute word at 14.
        uint32_t t_flags = (uint32_t(t_bytes[6]) << 24) | (uint32_t(t_bytes[7]) << 16) |
                           (uint32_t(t_bytes[8]) << 8) | t_bytes[9];
        EXPECT_EQ(t_flags & kZVObjectFlagScript, 0u) << t_version;
        uint16_t t_attributes = uint16_t((t_bytes[14] << 8) | t_bytes[15]);
        EXPECT_NE(t_attributes & kZVObjectAttributeScriptInExtended, 0) << t_version;
        // From 2700 it rides in the extended part; the oldest format has none.
        EXPECT_EQ((t_attributes & kZVObjectAttributeExtended) != 0, t_version >= 2700) << t_version;
        TestObject t_loaded;
        size_t t_left = 99;
        ASSERT_EQ(Load(&t_loaded, t_bytes, t_version, &t_left), kZVIOStatusNormal) << t_version;
        EXPECT_EQ(t_left, 0u);
        EXPECT_TRUE(ZVStringIsEqualTo(t_loaded.GetScript(), t_script, kZVStringOptionExact)) << t_version;
        // The flag was cleared in the file because the script had moved, so loading must set it
        // again on the object.
        EXPECT_TRUE(t_loaded.GetFlag(kZVObjectFlagScript));
    }
    ZVValueRelease(t_script);
}

TEST_F(RecordTest, SavingOriginShiftsTheWrittenRectangle)
{
    TestObject t_object;
    t_object.SetRect(ZVRectangle{10, 20, 1, 1});
    ZVObjectSetSavingOrigin(-3, 7);
    Bytes t_bytes = Save(&t_object, 8100);
    // Put back before loading, so the shift seen below can only come from the saved bytes.
    ZVObjectSetSavingOrigin(0, 0);
    TestObject t_loaded;
    ASSERT_EQ(Load(&t_loaded, t_bytes, 8100), kZVIOStatusNormal);
    // The origin is added to the position: 10 - 3 = 7 and 20 + 7 = 27. Loading does not take it
    // off again.
    EXPECT_EQ(t_loaded.GetRect().x, 7);
    EXPECT_EQ(t_loaded.GetRect().y, 27);
}

// The record refers to its font through an entry in the shared table, which saving adds. The table
// must therefore keep its contents between the save and the load.
TEST_F(RecordTest, FontAttributesTravelThroughTheFontTable)
{
    TestObject t_object;
    ASSERT_TRUE(ZVObjectSetFontAttributes(&t_object, ZVNAME("Courier"), 12, 0x55));
    t_object.*F::text_height = 20;
    Bytes t_bytes = Save(&t_object, 8100);
    EXPECT_EQ(ZVLogicalFontTableGetCount(), 1u);
    TestObject t_loaded;
    ASSERT_EQ(Load(&t_loaded, t_bytes, 8100), kZVIOStatusNormal);
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    EXPECT_EQ(ZVObjectGetFontAttributes(&t_loaded, t_name, t_size, t_style), kZVObjectFontFlagHasAttributes);
    EXPECT_EQ(Text(ZVNameGetString(t_name)), "Courier");
    EXPECT_EQ(t_size, 12);
    EXPECT_EQ(t_loaded.GetTextHeight(), 20);
    // The index is spent once applied.
    EXPECT_FALSE(t_loaded.GetFlag(kZVObjectFlagFontIndex));
}

TEST_F(RecordTest, PartialFontAttributesNarrowThroughTheExtendedBlock)
{
    // Only the size is the object's own: the table entry holds the effective font, the block narrows it.
    TestObject t_object;
    ASSERT_TRUE(ZVObjectSetFontAttributesMasked(&t_object, kZVObjectFontFlagHasSize, nullptr, 0, 18));
    // The extended part is not asked for here, yet the narrowing must still be written; otherwise
    // the loaded object would claim the font name and the style as its own too.
    Bytes t_bytes = Save(&t_object, 8100);
    TestObject t_loaded;
    ASSERT_EQ(Load(&t_loaded, t_bytes, 8100), kZVIOStatusNormal);
    EXPECT_EQ(t_loaded.GetFontFlags() & kZVObjectFontFlagHasAttributes, kZVObjectFontFlagHasSize);
    EXPECT_EQ(ZVObjectGetEffectiveTextSize(&t_loaded), 18);
    EXPECT_EQ(Save(&t_loaded, 8100), t_bytes);
}

TEST_F(RecordTest, TextHeightAloneDoesNotComeBackAsOwnFontAttributes)
{
    // The font information of the record stands for three own attributes unless the block narrows them.
    for (uint32_t t_version : {2700u, 8100u})
    {
        TestObject t_object;
        // A text height makes the record carry font information even though the object has no
        // font, size or style of its own. Loading must bring back the height and none of those
        // three.
        t_object.*F::text_height = 22;
        Bytes t_bytes = Save(&t_object, t_version);
        TestObject t_loaded;
        ASSERT_EQ(Load(&t_loaded, t_bytes, t_version), kZVIOStatusNormal) << t_version;
        EXPECT_EQ(t_loaded.GetTextHeight(), 22) << t_version;
        EXPECT_EQ(t_loaded.GetFontFlags() & kZVObjectFontFlagHasAttributes, 0) << t_version;
        EXPECT_EQ(Save(&t_loaded, t_version), t_bytes) << t_version;
    }
}

TEST_F(RecordTest, OlderFormatKeepsDefaultSetInsideTheRecord)
{
    TestObject t_object;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVCustomPropertySet *t_set = nullptr;
    ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(&t_object, kZVEmptyName, false, t_set));
    ZVStringRef t_euro = nullptr;
    const byte_t kEuro[] = {0xe2, 0x82, 0xac};
    ASSERT_TRUE(ZVStringCreateWithBytes(kEuro, 3, kZVStringEncodingUTF8, false, t_euro));
    ASSERT_TRUE(t_set->StoreValue(t_context, ZVNAME("sign"), t_euro));
    // The older form alone would suffice for plain text, but saving must add the extended part
    // here by itself, as the attribute bits checked below show.
    Bytes t_bytes = Save(&t_object, 5500);
    uint16_t t_attributes = uint16_t((t_bytes[14] << 8) | t_bytes[15]);
    EXPECT_NE(t_attributes & kZVObjectAttributeCustomProperties, 0);
    EXPECT_NE(t_attributes & kZVObjectAttributeExtended, 0);
    TestObject t_loaded;
    size_t t_left = 99;
    ASSERT_EQ(Load(&t_loaded, t_bytes, 5500, &t_left), kZVIOStatusNormal);
    EXPECT_EQ(t_left, 0u);
    ZVCustomPropertySet *t_read = nullptr;
    ASSERT_TRUE(ZVObjectFindCustomPropertySet(&t_loaded, kZVEmptyName, false, t_read));
    ZVValueRef t_value = nullptr;
    ASSERT_TRUE(t_read->FetchValue(t_context, ZVNAME("sign"), t_value));
    // The extended data's tagged copy keeps what the native legacy form cannot hold.
    EXPECT_TRUE(ZVStringIsEqualTo(static_cast<ZVStringRef>(t_value), t_euro, kZVStringOptionExact));
    ZVValueRelease(t_euro);
}

namespace
{
// An object whose required file version is chosen by the test, in place of a real kind of object
// that needs a newer format.
class VersionedObject : public TestObject
{
  public:
    explicit VersionedObject(uint32_t p_version) : m_version(p_version) {}
    uint32_t GetMinimumFileVersion() const override { return m_version; }

  private:
    uint32_t m_version;
};
} // namespace

TEST_F(RecordTest, TreeMinimumVersionIsTheHighestMet)
{
    TestObject t_plain;
    // Each tree here is a single object. A plain one can be saved in the oldest format, 2400,
    // while one that asks for 8000 raises the answer to 8000.
    EXPECT_EQ(ZVObjectGetTreeMinimumFileVersion(&t_plain), 2400u);
    VersionedObject t_widget(8000);
    EXPECT_EQ(ZVObjectGetTreeMinimumFileVersion(&t_widget), 8000u);
}
