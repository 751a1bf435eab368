// The layer effects of controls: the kept stack-file block read as the effect properties, and the loader's
// checks of that block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/control.h"
#include "engine/controls/control_kinds.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// The property numbers under which the effects are read. Their order differs from the order of the
// effects in the block.
constexpr uint32_t kDropShadow = 656, kInnerShadow = 657, kOuterGlow = 658, kInnerGlow = 659, kColorOverlay = 660;

// Writes the highest byte first: 0x80ff8000 becomes 80 ff 80 00.
void AppendWord(Bytes &x_bytes, uint32_t p_word)
{
    for (int t_shift = 24; t_shift >= 0; t_shift -= 8)
        x_bytes.push_back(uint8_t(p_word >> t_shift));
}

// Lays the fields out from the top: 4 bits of blend code, 3 of filter, 8 of size, 8 of spread and
// 9 low bits whose meaning depends on the effect. Packed(1, 2, 7, 3, 300) is 0x140e072c. Nothing
// is masked, so a value too large for its field would spill into the one above it; the low part
// must stay below 512.
uint32_t Packed(uint32_t p_blend, uint32_t p_filter, uint32_t p_size, uint32_t p_spread, uint32_t p_low)
{
    return (p_blend << 28) | (p_filter << 25) | (p_size << 17) | (p_spread << 9) | p_low;
}

// A block with all five effects, in the order of the file: drop shadow, outer glow, inner shadow, inner
// glow, colour overlay; p_extra bytes of a later format follow them.
Bytes AllEffects(uint32_t p_extra = 0)
{
    Bytes t_body;
    // The top byte is the opacity, the rest red, green and blue: 0x80ff8000 reads as opacity 128
    // and colour 255,128,0.
    AppendWord(t_body, 0x80ff8000);
    // For a shadow the nine low bits are the angle, here 300.
    AppendWord(t_body, Packed(1, 2, 7, 3, 300));
    // A shadow's last two bytes hold the distance above a single flag bit: 12 * 2 + 1 is distance
    // 12 with knockout on.
    t_body.insert(t_body.end(), {0x00, 12 * 2 + 1});
    AppendWord(t_body, 0xbf000000);
    // For a glow the low bits hold the range, shifted up by one. The lowest bit is the inner
    // glow's source: set for "center", clear for "edge".
    AppendWord(t_body, Packed(0, 3, 5, 0, 200 << 1));
    AppendWord(t_body, 0x40102030);
    AppendWord(t_body, Packed(6, 0, 0, 255, 45));
    // 0xfffe has its lowest bit clear and gives 32767, the largest distance the field can hold.
    t_body.insert(t_body.end(), {0xff, 0xfe});
    AppendWord(t_body, 0xff0000ff);
    // Blend code 9 comes only from files: it has no name in the script's enumeration.
    AppendWord(t_body, Packed(9, 1, 255, 10, (1 << 1) | 1));
    AppendWord(t_body, 0x11223344);
    // The overlay has no packed word, just one byte with the blend code in its upper half: 6,
    // "colordodge".
    t_body.push_back(0x60);
    t_body.insert(t_body.end(), p_extra, 0xee);
    // The length counts its own four-byte header: 10 + 8 + 10 + 8 + 5 bytes of effects plus 4 make
    // 45. The extra bytes are already in the body, so they are counted too. The header is the
    // length and then the flags, where 0x1f announces all five effects.
    uint16_t t_length = uint16_t(t_body.size() + 4);
    Bytes t_block{uint8_t(t_length >> 8), uint8_t(t_length), 0x00, 0x1f};
    t_block.insert(t_block.end(), t_body.begin(), t_body.end());
    return t_block;
}

class ControlEffectsTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
    }

    // A scrollbar serves as the control here; the effects are read through the general object and
    // control calls.
    ZVControl *Place()
    {
        ZVControl *t_control = ZVScrollbarCreate();
        t_control->SetId(m_main->NewObjectId());
        m_main->AppendControl(t_control);
        m_main->GetCurrentCard()->AddObjectRef(t_control);
        return t_control;
    }

    // Sets the block directly, without the checks that LoadBlock goes through.
    static void GiveBlock(ZVControl *p_control, const Bytes &p_block)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        ASSERT_TRUE(ZVDataCreateWithBytes(p_block.data(), uint32_t(p_block.size()), t_data.Out()));
        p_control->SetEffectsBlock(t_data.Get());
    }

    // One key of an effect as text; "<error N>" when the read fails.
    std::string Key(ZVObject *p_control, uint32_t p_property, const char *p_key)
    {
        // Errors left by an earlier read are cleared first, so the number returned belongs to this
        // one.
        g_exec_errors.Clear();
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVExecValue t_value = ZVExecValueMakeNone();
        if (!ZVObjectGetProp(p_control, t_context, 0, p_property, ZVNAME(p_key), false, t_value))
            return "<error " + std::to_string(FirstError()) + ">";
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVExecValueConvertCopy(t_context, t_value, kZVExecValueTypeStringRef, &t_text.Out()));
        ZVExecValueRelease(t_value);
        return ZVStringGetCString(t_text.Get());
    }

    // The keys of the whole effect's array in a sorted list; "empty" for the empty string.
    std::string Keys(ZVObject *p_control, uint32_t p_property)
    {
        // The read passes no key, which asks for the whole effect. A present effect comes back as
        // an array and an absent one as an empty string, so the type of the value decides the
        // branch.
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVExecValue t_value = ZVExecValueMakeNone();
        if (!ZVObjectGetProp(p_control, t_context, 0, p_property, nullptr, false, t_value))
            return "<error>";
        std::string t_keys;
        if (t_value.type != kZVExecValueTypeArrayRef)
        {
            ZVAutoRelease<ZVStringRef> t_text;
            EXPECT_TRUE(ZVExecValueConvertCopy(t_context, t_value, kZVExecValueTypeStringRef, &t_text.Out()));
            t_keys = ZVStringIsEmpty(t_text.Get()) ? "empty" : "<not empty>";
        }
        else
        {
            std::vector<std::string> t_names;
            uint32_t t_position = 0;
            ZVNameRef t_key;
            ZVValueRef t_element;
            while (ZVArrayIterate(t_value.arrayref_value, t_position, t_key, t_element))
                t_names.push_back(ZVStringGetCString(ZVNameGetString(t_key)));
            // Sorting makes the result independent of the order in which the array is walked.
            std::sort(t_names.begin(), t_names.end());
            for (const std::string &t_name : t_names)
                t_keys += (t_keys.empty() ? "" : ",") + t_name;
        }
        // The value is released after the key names have been copied out of it.
        ZVExecValueRelease(t_value);
        return t_keys;
    }

    // ZVBitmapEffectsLoad over the bytes as an object's extended part.
    static ZVIOStatus LoadBlock(ZVControl *p_control, const Bytes &p_bytes)
    {
        // The number of bytes is also the limit handed to the object stream. The status is
        // returned unchecked, because some callers expect a failure.
        ZVAutoRelease<ZVStreamRef> t_input;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_input.Out()));
        ZVObjectInputStream t_stream(t_input.Get(), uint32_t(p_bytes.size()));
        return ZVBitmapEffectsLoad(p_control, t_stream);
    }

    // Gives an empty vector when the control has no block.
    static Bytes BlockOf(ZVControl *p_control)
    {
        ZVDataRef t_block = p_control->GetEffectsBlock();
        if (t_block == nullptr)
            return {};
        return Bytes(ZVDataGetBytePtr(t_block), ZVDataGetBytePtr(t_block) + ZVDataGetLength(t_block));
    }
};
} // namespace

TEST_F(ControlEffectsTest, EachEffectOfTheBlockReadsItsOwnKeys)
{
    ZVControl *t_control = Place();
    GiveBlock(t_control, AllEffects());
    // Each value can be traced to the words in AllEffects. "KNOCKOUT" and the two spellings of
    // "blendMode" show that keys ignore case, and the inner glow's blend code without a name reads
    // as an empty string, not as an error.
    struct Case
    {
        uint32_t property;
        const char *key;
        const char *value;
    } const t_cases[] = {
        {kDropShadow, "color", "255,128,0"},
        {kDropShadow, "opacity", "128"},
        {kDropShadow, "blendMode", "multiply"},
        {kDropShadow, "filter", "box2pass"},
        {kDropShadow, "size", "7"},
        {kDropShadow, "spread", "3"},
        {kDropShadow, "angle", "300"},
        {kDropShadow, "distance", "12"},
        {kDropShadow, "KNOCKOUT", "true"},
        {kOuterGlow, "color", "0,0,0"},
        {kOuterGlow, "opacity", "191"},
        {kOuterGlow, "filter", "box3pass"},
        {kOuterGlow, "size", "5"},
        {kOuterGlow, "range", "200"},
        {kInnerShadow, "color", "16,32,48"},
        {kInnerShadow, "opacity", "64"},
        {kInnerShadow, "blendmode", "colordodge"},
        {kInnerShadow, "filter", "gaussian"},
        {kInnerShadow, "spread", "255"},
        {kInnerShadow, "angle", "45"},
        {kInnerShadow, "distance", "32767"},
        {kInnerGlow, "color", "0,0,255"},
        {kInnerGlow, "blendmode", ""},
        {kInnerGlow, "filter", "box1pass"},
        {kInnerGlow, "size", "255"},
        {kInnerGlow, "spread", "10"},
        {kInnerGlow, "range", "1"},
        {kInnerGlow, "source", "center"},
        {kColorOverlay, "color", "34,51,68"},
        {kColorOverlay, "opacity", "17"},
        {kColorOverlay, "blendmode", "colordodge"},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(Key(t_control, t_case.property, t_case.key), t_case.value) << t_case.property << " " << t_case.key;

    // The key sets follow the effect's kind: knockout belongs to the drop shadow alone, source to
    // the inner glow alone, and the overlay has neither filter nor size.
    EXPECT_EQ(Keys(t_control, kDropShadow), "angle,blendmode,color,distance,filter,knockout,opacity,size,spread");
    EXPECT_EQ(Keys(t_control, kInnerShadow), "angle,blendmode,color,distance,filter,opacity,size,spread");
    EXPECT_EQ(Keys(t_control, kOuterGlow), "blendmode,color,filter,opacity,range,size,spread");
    EXPECT_EQ(Keys(t_control, kInnerGlow), "blendmode,color,filter,opacity,range,size,source,spread");
    EXPECT_EQ(Keys(t_control, kColorOverlay), "blendmode,color,opacity");
}

TEST_F(ControlEffectsTest, AnAbsentEffectIsEmptyAndAKeyOutsideTheEffectFails)
{
    ZVControl *t_control = Place();
    // Only an inner glow: length 12, flags 8.
    Bytes t_block{0x00, 0x0c, 0x00, 0x08};
    // Two words of 4 bytes after the header of 4 give the length 12. The range of 255 is shifted
    // to 510, which still fits in nine bits, and the clear lowest bit reads as "edge".
    AppendWord(t_block, 0xbf000000);
    AppendWord(t_block, Packed(0, 3, 5, 0, 255 << 1));
    GiveBlock(t_control, t_block);
    EXPECT_EQ(Keys(t_control, kDropShadow), "empty");
    // A key that belongs to the effect reads as empty when the effect is absent.
    EXPECT_EQ(Key(t_control, kDropShadow, "distance"), "");
    EXPECT_EQ(Key(t_control, kInnerGlow, "range"), "255");
    EXPECT_EQ(Key(t_control, kInnerGlow, "source"), "edge");
    // Two different errors: 687 for a key known from other effects but not part of this one, 686
    // for a name that is no key at all. The second is raised although the drop shadow is absent,
    // so an unknown name fails even there.
    EXPECT_EQ(Key(t_control, kInnerGlow, "distance"), "<error 687>");
    EXPECT_EQ(Key(t_control, kDropShadow, "depth"), "<error 686>");

    // A control that was given no block at all answers like one whose block lacks the effect.
    ZVControl *t_plain = Place();
    EXPECT_EQ(Keys(t_plain, kColorOverlay), "empty");
}

TEST_F(ControlEffectsTest, TheLoaderKeepsLaterBytesAndRefusesEffectsBeyondTheLength)
{
    ZVControl *t_control = Place();
    // Bytes after the known effects are a later format's: kept, and the effects still read.
    Bytes t_longer = AllEffects(3);
    // The three extra bytes bring the length to 48, and the block must come back byte for byte, so
    // that saving it again would lose nothing.
    ASSERT_EQ(LoadBlock(t_control, t_longer), kZVIOStatusNormal);
    EXPECT_EQ(BlockOf(t_control), t_longer);
    EXPECT_EQ(Key(t_control, kColorOverlay, "opacity"), "17");

    // Flags that announce a drop shadow in a block of the header alone: refused, the old block kept.
    ZVControl *t_other = Place();
    // Ten bytes do follow the header, enough for a drop shadow, but the length of 4 does not cover
    // them. The announced length decides, not what the stream still holds.
    EXPECT_NE(LoadBlock(t_other, Bytes{0x00, 0x04, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kZVIOStatusNormal);
    EXPECT_EQ(t_other->GetEffectsBlock(), nullptr);
    // A drop shadow needs 4 + 10 = 14 bytes, and the length 0x0d is 13, one short. This control
    // already has a block, which the failed load must leave untouched.
    EXPECT_NE(LoadBlock(t_control, Bytes{0x00, 0x0d, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kZVIOStatusNormal);
    EXPECT_EQ(BlockOf(t_control), t_longer);
}
