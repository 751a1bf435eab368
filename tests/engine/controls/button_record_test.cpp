/*
 * Checks the binary record of a button in both directions: records are built field by field or
 * saved from real buttons, loaded, and then compared through getters and by saving them again.
 * Collect turns a writer function into bytes, Load feeds bytes to the control reader with the
 * fixture's main stack, and Save goes back the other way, so the output of Save can be given
 * straight to Load. Load, Save and WriteText take the format version because the layout depends on
 * it. Buttons that Template, Load or the pickle test bring into being are put on one list, which
 * TearDown deletes.
 */
#include "engine/controls/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/object_pickle.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// A null string and an empty one both come out as "", so a comparison with "" can't tell them
// apart.
std::string Text(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return "";
    char *t_utf8 = nullptr;
    // EXPECT is used here because ASSERT returns without a value, which only a void function
    // allows; the null check on the next line covers a failed conversion.
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// The bytes a writer puts into a memory stream.
Bytes Collect(const std::function<void(ZVStreamRef)> &p_write)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    // An ASSERT that fails inside p_write leaves only the writer, so Collect still finishes the
    // stream and returns the bytes written so far.
    p_write(t_stream.Get());
    void *t_buffer = nullptr;
    size_t t_length = 0;
    // Finishing hands the buffer to the caller, so its bytes are copied into the vector before it
    // is freed.
    EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
    Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
    ZVMemoryDeallocate(t_buffer);
    return t_bytes;
}

// Fixture for a main stack with two added cards. It owns the buttons made outside that stack.
class ButtonRecordTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 2);
    }
    void TearDown() override
    {
        // The objects go first, while the stack they were loaded with is still set up; the base
        // fixture takes its own things down afterwards.
        for (ZVObject *t_object : m_made)
            delete t_object;
        StackTest::TearDown();
    }

    // Reads a record (tag first); r_rest is what the reader left in the stream.
    ZVIOStatus Load(const Bytes &p_bytes, uint32_t p_version, ZVButton *&r_button, size_t *r_rest = nullptr)
    {
        // Cleared first, so that a failed read leaves the caller with null and not an old pointer.
        r_button = nullptr;
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
        uint8_t t_tag = 0;
        // The control reader takes the tag as an argument, so it has to be taken off the stream
        // here. Empty input already fails at this step.
        ZVIOStatus t_status = ZVIOReadUInt8(t_stream.Get(), t_tag);
        if (t_status != kZVIOStatusNormal)
            return t_status;
        ZVObject *t_control = nullptr;
        t_status = ZVControlLoadRecord(m_main, t_stream.Get(), p_version, t_tag, t_control);
        // Listed before the cast and whatever the status, so a control that is not a button is
        // deleted too.
        if (t_control != nullptr)
            m_made.push_back(t_control);
        r_button = ZVButtonCast(t_control);
        if (r_rest != nullptr)
        {
            // What is left shows whether the reader stopped at the end of its own record or took
            // bytes of the next one.
            size_t t_available = 0;
            ZVStreamGetAvailableForRead(t_stream.Get(), t_available);
            *r_rest = t_available;
        }
        return t_status;
    }

    // With p_part 0 the per-card records are all written; with a card id, only the hilite of that
    // card is.
    static Bytes Save(ZVButton *p_button, uint32_t p_version, uint32_t p_part = 0)
    {
        return Collect([&](ZVStreamRef p_stream) {
            EXPECT_EQ(ZVControlSaveRecord(p_button, p_stream, p_part, p_version), kZVIOStatusNormal);
        });
    }

    // A button holding only what the object part writes (name, id, flags, rectangle), for building records.
    ZVButton *Template(uint32_t p_flags)
    {
        ZVButton *t_button = new ZVButton();
        m_made.push_back(t_button);
        t_button->SetNameFromCString("b1");
        t_button->SetId(1010);
        t_button->SetRectangle(ZVRectangle{10, 20, 90, 30});
        // Clears every flag the constructor set, so that the record holds only the optional fields
        // p_flags asks for and a hand-built record can match it.
        t_button->SetFlag(0xffffffff, false);
        t_button->SetFlag(p_flags, true);
        return t_button;
    }

    // Owned objects, deleted in TearDown. Each may be entered only once, or it would be deleted
    // twice.
    std::vector<ZVObject *> m_made;
};

// Writes a string as the given version stores it: version 5500 takes the legacy branch, 7000 and
// 8100 the newer one. A failed ASSERT returns to the caller, which goes on writing.
void WriteText(ZVStreamRef p_stream, const char *p_text, uint32_t p_version)
{
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text), uint32_t(strlen(p_text)),
                                        kZVStringEncodingUTF8, false, t_text.Out()));
    if (p_version >= kZVStackFileVersion7000)
        ASSERT_EQ(ZVIOWriteString(p_stream, t_text.Get()), kZVIOStatusNormal);
    else
        ASSERT_EQ(ZVIOWriteStringLegacy(p_stream, t_text.Get(), 2), kZVIOStatusNormal);
}
} // namespace

// Writes the fields by hand in the order the reader takes them. The values differ from field to
// field where it matters, so a swapped or skipped field shows up in a getter or in the saved
// bytes.
TEST_F(ButtonRecordTest, AHandBuiltRecordReadsItsFieldsAndWritesTheSameBytes)
{
    // Option menu with icons, label, label width, own margins, menu name and text, menu lines.
    const uint32_t kFlags = kZVButtonStyleMenu | kZVObjectFlagVisible | kZVObjectFlagShowBorder |
                            kZVButtonFlagHasIcons | kZVButtonFlagHasLabel | kZVButtonFlagHasLabelWidth |
                            kZVButtonFlagHasMenuText | kZVButtonFlagHasMenuLines;
    // One version with legacy strings and two with the newer ones.
    for (uint32_t t_version : {5500u, 7000u, 8100u})
    {
        SCOPED_TRACE(t_version);
        ZVButton *t_template = Template(kFlags);
        Bytes t_record = Collect([&](ZVStreamRef s) {
            ZVIOWriteUInt8(s, kZVStackFileTagButton);
            ASSERT_EQ(ZVObjectSave(t_template, s, false, false, t_version), kZVIOStatusNormal);
            // Five icon ids follow because kZVButtonFlagHasIcons is set; the first is read as the
            // armed icon and the last as the visited one.
            for (uint32_t t_id : {11u, 12u, 13u, 14u, 15u})
                ZVIOWriteUInt32(s, t_id);
            WriteText(s, "Pick one", t_version);
            ZVIOWriteUInt16(s, 40);
            // The margins are in the record because kFlags leaves out kZVButtonFlagDefaultMargins.
            // The second value is the right margin and the fourth the bottom one.
            for (int16_t t_margin : {1, 2, 3, 4})
                ZVIOWriteInt16(s, t_margin);
            WriteText(s, "Menus", t_version);
            WriteText(s, "Red\nGreen\nBlue", t_version);
            // Family and menu mouse button share a byte: 3 in the high four bits and 2 in the low
            // four give 0x32.
            ZVIOWriteUInt8(s, (3 << 4) | 2);
            // The menu mode is stored less one, and the reader adds the one back.
            ZVIOWriteUInt8(s, kZVButtonMenuModeOption - 1);
            ZVIOWriteUInt16(s, 2);
            // The number of menu lines, which kZVButtonFlagHasMenuLines calls for; the value
            // before it is the menu history.
            ZVIOWriteUInt16(s, 7);
            WriteText(s, "Ctrl+K", t_version);
            ZVIOWriteUInt16(s, 'k');
            ZVIOWriteUInt8(s, 2);
            ZVIOWriteUInt8(s, 1);
            ASSERT_EQ(ZVObjectSavePropertySetRecords(t_template, s, t_version), kZVIOStatusNormal);
            for (uint32_t t_card : {1003u, 0u})
            {
                // A per-card record takes six bytes: the tag, a four-byte card id and a one-byte
                // hilite. Here card 1003 is off and id 0 is on.
                ZVIOWriteUInt8(s, kZVButtonCardContentTag);
                ZVIOWriteUInt32(s, t_card);
                ZVIOWriteUInt8(s, t_card == 0 ? 1 : 0);
            }
        });
        // The next record's tag stays for its reader.
        Bytes t_file = t_record;
        t_file.push_back(kZVStackFileTagCard);

        ZVButton *t_button = nullptr;
        size_t t_rest = 0;
        ASSERT_EQ(Load(t_file, t_version, t_button, &t_rest), kZVIOStatusNormal);
        ASSERT_NE(t_button, nullptr);
        // Just the card tag is left, so the reader took both per-card records and gave back the
        // tag that was not its own.
        EXPECT_EQ(t_rest, 1u);
        EXPECT_EQ(t_button->GetIcon(kZVButtonIconArmed), 11u);
        EXPECT_EQ(t_button->GetIcon(kZVButtonIconVisited), 15u);
        EXPECT_EQ(Text(t_button->GetLabel()), "Pick one");
        EXPECT_EQ(t_button->GetLabelWidth(), 40);
        EXPECT_EQ(t_button->GetRightMargin(), 2);
        EXPECT_EQ(t_button->GetBottomMargin(), 4);
        EXPECT_EQ(Text(ZVNameGetString(t_button->GetMenuName())), "Menus");
        EXPECT_EQ(Text(t_button->GetMenuText()), "Red\nGreen\nBlue");
        EXPECT_EQ(t_button->GetFamily(), 3);
        EXPECT_EQ(t_button->GetMenuMouseButton(), 2);
        EXPECT_EQ(t_button->GetMenuMode(), kZVButtonMenuModeOption);
        EXPECT_EQ(t_button->GetMenuHistory(), 2);
        EXPECT_EQ(t_button->GetMenuLines(), 7);
        EXPECT_EQ(Text(t_button->GetAcceleratorText()), "Ctrl+K");
        EXPECT_EQ(t_button->GetAcceleratorKey(), 'k');
        EXPECT_EQ(t_button->GetAcceleratorModifiers(), 2);
        EXPECT_EQ(t_button->GetMnemonic(), 1);
        // Without sharedHilite the record of the card is read; the one of id 0 is kept as it was.
        EXPECT_FALSE(t_button->GetCardHilite(1003));
        EXPECT_EQ(Save(t_button, t_version), t_record);
        // Showing the button on a card it has no record for leaves its records as they were read.
        t_button->Open();
        t_button->Close();
        EXPECT_EQ(Save(t_button, t_version), t_record);
    }
}

// Saves one button in three versions, loads each result and saves it again, which must give the
// same bytes.
TEST_F(ButtonRecordTest, NewButtonsRoundTripWithTheirHilitesIconsHoverAndGravity)
{
    ZVButton *t_button = Template(kZVButtonNewFlags | kZVObjectFlagVisible);
    // With a shared hilite the two cards could not hold different values.
    t_button->SetFlag(kZVButtonFlagSharedHilite, false);
    t_button->SetCardHilite(1003, 1);
    t_button->SetCardHilite(1004, 0);
    // Each slot gets its own id, so icons that change places are noticed.
    for (uint32_t t_slot = 0; t_slot < kZVButtonIconSlotCount; t_slot++)
        t_button->SetIcon(t_slot, 100 + t_slot);
    t_button->StoreIconGravity(9);
    for (uint32_t t_version : {2700u, 7000u, 8100u})
    {
        SCOPED_TRACE(t_version);
        Bytes t_first = Save(t_button, t_version);
        ZVButton *t_loaded = nullptr;
        ASSERT_EQ(Load(t_first, t_version, t_loaded), kZVIOStatusNormal);
        ASSERT_NE(t_loaded, nullptr);
        for (uint32_t t_slot = 0; t_slot < kZVButtonIconSlotCount; t_slot++)
            EXPECT_EQ(t_loaded->GetIcon(t_slot), 100 + t_slot) << t_slot;
        EXPECT_EQ(t_loaded->GetIconGravity(), 9);
        EXPECT_TRUE(t_loaded->GetCardHilite(1003));
        EXPECT_FALSE(t_loaded->GetCardHilite(1004));
        EXPECT_EQ(Save(t_loaded, t_version), t_first);
    }
}

// Each of the two numbers has four bits in the record, so 19 comes back as 19 - 16 = 3 and 17 as
// 17 - 16 = 1.
TEST_F(ButtonRecordTest, FamilyAndMenuMouseButtonAreKeptModuloSixteen)
{
    ZVButton *t_button = Template(kZVButtonNewFlags | kZVObjectFlagVisible);
    t_button->StoreFamily(19);
    t_button->StoreMenuMouseButton(17);
    ZVButton *t_loaded = nullptr;
    ASSERT_EQ(Load(Save(t_button, 8100), 8100, t_loaded), kZVIOStatusNormal);
    ASSERT_NE(t_loaded, nullptr);
    EXPECT_EQ(t_loaded->GetFamily(), 3);
    EXPECT_EQ(t_loaded->GetMenuMouseButton(), 1);
}

TEST_F(ButtonRecordTest, ACardFilterWritesOnlyThatCardsHiliteAsIdZero)
{
    ZVButton *t_button = Template(kZVButtonNewFlags | kZVObjectFlagVisible);
    t_button->SetFlag(kZVButtonFlagSharedHilite, false);
    t_button->SetCardHilite(1003, 1);
    t_button->SetCardHilite(1004, 0);
    Bytes t_all = Save(t_button, 8100);
    Bytes t_one = Save(t_button, 8100, 1003);
    // The whole record ends with two per-card records; the filtered one with one, of id 0.
    ASSERT_EQ(t_all.size(), t_one.size() + 6);
    // The tag, the id as four zero bytes and the hilite 1 that was set for card 1003. An id of
    // zero reads the same in any byte order.
    const Bytes kTail = {kZVButtonCardContentTag, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(kTail.begin(), kTail.end(), t_one.end() - 6));
    // A shared hilite belongs to no single card, so the filtered record has no per-card part and
    // is six bytes shorter.
    t_button->SetFlag(kZVButtonFlagSharedHilite, true);
    EXPECT_EQ(Save(t_button, 8100, 1003).size(), t_one.size() - 6);
}

TEST_F(ButtonRecordTest, OldFilesConvertTheirIconsDefaultButtonsAndMenus)
{
    // 2300 and before: the icon, and the hiliteIcon only when flagged.
    {
        // kZVButtonFlagDefaultMargins is left out, so the four margins have to be in the record;
        // the reader then sets the flag itself.
        ZVButton *t_template = Template(kZVObjectFlagVisible | kZVButtonFlagHasIcons);
        Bytes t_record = Collect([&](ZVStreamRef s) {
            ZVIOWriteUInt8(s, kZVStackFileTagButton);
            ASSERT_EQ(ZVObjectSave(t_template, s, false, false, 2300), kZVIOStatusNormal);
            ZVIOWriteUInt32(s, 77);
            // The second icon id is read only because the template has kZVButtonFlagHasIcons.
            ZVIOWriteUInt32(s, 78);
            for (int16_t t_margin : {4, 4, 4, 4})
                ZVIOWriteInt16(s, t_margin);
            WriteText(s, "", 2300);
            ZVIOWriteUInt8(s, 1);
            ZVIOWriteUInt8(s, 0);
            WriteText(s, "", 2300);
            ZVIOWriteUInt16(s, 0);
            ZVIOWriteUInt8(s, 0);
            ZVIOWriteUInt8(s, 0);
            ZVObjectSavePropertySetRecords(t_template, s, 2300);
        });
        ZVButton *t_button = nullptr;
        ASSERT_EQ(Load(t_record, 2300, t_button), kZVIOStatusNormal);
        ASSERT_NE(t_button, nullptr);
        EXPECT_EQ(t_button->GetIcon(kZVButtonIconIcon), 77u);
        EXPECT_EQ(t_button->GetIcon(kZVButtonIconHilite), 78u);
        // Four stored default margins mark the margins as the default.
        EXPECT_TRUE(t_button->GetFlag(kZVButtonFlagDefaultMargins));
    }
    // 2000 and before: a default button is 4 pixels smaller on every side; a menu name makes a menu.
    {
        ZVButton *t_template = Template(kZVObjectFlagVisible | kZVButtonFlagDefault | kZVButtonFlagDefaultMargins |
                                        kZVButtonFlagAutoArm);
        Bytes t_record = Collect([&](ZVStreamRef s) {
            ZVIOWriteUInt8(s, kZVStackFileTagButton);
            ASSERT_EQ(ZVObjectSave(t_template, s, false, false, 2000), kZVIOStatusNormal);
            // One icon id stands here even without kZVButtonFlagHasIcons; as it is 0, the button
            // ends up with no icons. No margins follow, since the template has the default ones.
            ZVIOWriteUInt32(s, 0);
            // This name is what turns the button into a menu: the style becomes menu, opaque is
            // set and autoArm is cleared.
            WriteText(s, "Menus", 2000);
            ZVIOWriteUInt8(s, 1);
            ZVIOWriteUInt8(s, 0);
            WriteText(s, "", 2000);
            ZVIOWriteUInt16(s, 0);
            ZVIOWriteUInt8(s, 0);
            ZVIOWriteUInt8(s, 0);
            ZVObjectSavePropertySetRecords(t_template, s, 2000);
        });
        ZVButton *t_button = nullptr;
        ASSERT_EQ(Load(t_record, 2000, t_button), kZVIOStatusNormal);
        ASSERT_NE(t_button, nullptr);
        // From the template's rectangle 10, 20, 90, 30: x is 10 + 4, y is 20 + 4, the width 90 - 8
        // and the height 30 - 8.
        EXPECT_EQ(t_button->GetRect().x, 14);
        EXPECT_EQ(t_button->GetRect().y, 24);
        EXPECT_EQ(t_button->GetRect().width, 82);
        EXPECT_EQ(t_button->GetRect().height, 22);
        EXPECT_FALSE(t_button->HasIcons());
        EXPECT_EQ(t_button->GetStoredStyle(), uint32_t(kZVButtonStyleMenu));
        EXPECT_TRUE(t_button->GetFlag(kZVObjectFlagOpaque));
        EXPECT_FALSE(t_button->GetFlag(kZVButtonFlagAutoArm));
    }
}

// Loads every shorter beginning of a record, from the tag alone upwards. Each must give an error
// status and no button.
TEST_F(ButtonRecordTest, EveryTruncationOfARecordFailsWithoutReadingPastIt)
{
    ZVButton *t_button = Template(kZVButtonNewFlags | kZVObjectFlagVisible);
    ZVAutoRelease<ZVStringRef> t_label;
    ASSERT_TRUE(ZVStringCreateWithCString("Label", t_label.Out()));
    t_button->SetLabel(t_label.Get());
    t_button->SetCardHilite(0, 1);
    t_button->StoreMargins(1, 2, 3, 4);
    // The six bytes at the end are the per-card record. A cut exactly before them leaves a
    // complete record that loads, so the loop stops one byte short of it: of 60 bytes it tries 1
    // to 53.
    Bytes t_whole = Save(t_button, 8100);
    // Cut before the per-card record: shorter records lose a field and fail.
    for (size_t t_length = 1; t_length + 6 < t_whole.size(); t_length++)
    {
        SCOPED_TRACE(t_length);
        Bytes t_cut(t_whole.begin(), t_whole.begin() + long(t_length));
        ZVButton *t_loaded = nullptr;
        EXPECT_NE(Load(t_cut, 8100, t_loaded), kZVIOStatusNormal);
        EXPECT_EQ(t_loaded, nullptr);
    }
}

// Sends a menu button through a pickle in both formats and checks the copy.
TEST_F(ButtonRecordTest, APickleCarriesTheButtonWithItsFields)
{
    ZVButton *t_button = Template(kZVButtonNewFlags | kZVObjectFlagVisible);
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString("One\nTwo", t_text.Out()));
    t_button->SetStyle(kZVButtonStyleMenu);
    t_button->SetMenuMode(kZVButtonMenuModeOption);
    t_button->SetMenuText(t_text.Get());
    t_button->StoreMenuHistory(2);
    // Comes after the text and the history are set, because it takes the label from them: history
    // 2 picks the second line, "Two".
    t_button->ApplyMenuText();
    for (bool t_legacy : {false, true})
    {
        SCOPED_TRACE(t_legacy);
        ZVObjectPickle *t_pickle = ZVObjectPickleCreate(t_legacy);
        ASSERT_NE(t_pickle, nullptr);
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_button, m_main->GetCurrentCard()));
        ZVAutoRelease<ZVDataRef> t_data;
        ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
        ZVObjectPickleResult t_result;
        ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), m_main, t_result));
        ASSERT_EQ(t_result.count, 1u);
        ZVButton *t_copy = ZVButtonCast(t_result.objects[0]);
        ASSERT_NE(t_copy, nullptr);
        // The copy now belongs to the test. Freeing the result on the next line leaves the object
        // alive, as the checks below still use it.
        m_made.push_back(t_copy);
        ZVObjectPickleResultFree(t_result);
        EXPECT_EQ(Text(t_copy->GetLabel()), "Two");
        EXPECT_EQ(Text(t_copy->GetMenuText()), "One\nTwo");
        EXPECT_EQ(t_copy->GetMenuHistory(), 2);
        EXPECT_EQ(t_copy->GetMenuMode(), kZVButtonMenuModeOption);
    }
}
