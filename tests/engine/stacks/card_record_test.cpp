/*
 * Writes cards to memory streams in several file versions and reads them into fresh cards, to pin
 * down the record's layout and where it ends. Save returns the whole record with its tag, while
 * Load skips the tag and hands over the rest, since ZVCard::Load expects a stream already past it.
 * A byte placed after the record shows whether the card read exactly its own data. The remaining
 * tests cover values that change on the way through a file and a record that is cut short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/object_stream.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/stacks/card_fixture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class CardRecordTest : public CardStackTest
{
  protected:
    // The card's record as Save writes it, with p_trailer appended as the next record's first byte.
    Bytes Save(ZVCard *p_card, uint32_t p_version, std::vector<uint8_t> p_trailer = {})
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
        EXPECT_EQ(p_card->Save(t_stream.Get(), 0, false, p_version), kZVIOStatusNormal);
        for (uint8_t t_byte : p_trailer)
            EXPECT_EQ(ZVIOWriteUInt8(t_stream.Get(), t_byte), kZVIOStatusNormal);
        void *t_buffer = nullptr;
        size_t t_length = 0;
        // Finishing the stream hands its buffer to the caller, so the bytes are copied out and the
        // buffer is freed here.
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        return t_bytes;
    }

    // Loads the record after its tag; r_next is the byte the card left in the stream (-1 for none).
    ZVIOStatus Load(ZVCard *p_card, const Bytes &p_bytes, uint32_t p_version, int &r_next)
    {
        // EXPECT is used because the ASSERT macros can't return from a function that has a result.
        EXPECT_FALSE(p_bytes.empty());
        EXPECT_EQ(p_bytes[0], kZVCardRecordTag);
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data() + 1, p_bytes.size() - 1, t_stream.Out()));
        ZVIOStatus t_status = p_card->Load(t_stream.Get(), p_version);
        uint8_t t_next;
        // Read even after a failed load. The result is an int so that -1 stays distinct from every
        // byte value, 0xFF included.
        r_next = ZVIOReadUInt8(t_stream.Get(), t_next) == kZVIOStatusNormal ? t_next : -1;
        return t_status;
    }

    // Collects the control ids in list order; a card without controls gives an empty vector.
    std::vector<uint32_t> EntryIds(ZVCard *p_card)
    {
        std::vector<uint32_t> t_ids;
        ZVControlRef *t_head = p_card->GetObjectRefs();
        if (t_head == nullptr)
            return t_ids;
        ZVControlRef *t_entry = t_head;
        // The entries form a ring, so the walk ends on reaching the head again. Testing after the
        // step counts a single entry, which is its own successor, exactly once.
        do
        {
            t_ids.push_back(t_entry->GetId());
            t_entry = t_entry->NextRef();
        } while (t_entry != t_head);
        return t_ids;
    }
};
} // namespace

TEST_F(CardRecordTest, ARecordReadBackWritesTheSameBytesAndKeepsTheEntriesInOrder)
{
    for (uint32_t t_version : {kZVStackFileVersion2700, kZVStackFileVersion5500, kZVStackFileVersion7000,
                               kZVStackFileVersion8100})
    {
        LogCard *t_card = AddCard("Intro");
        t_card->SetMarked(true);
        Place(t_card, kZVChunkTypeButton, "a");
        Place(t_card, kZVChunkTypeField, "b");
        Bytes t_bytes = Save(t_card, t_version, {0x05});
        // Each entry: tag 7 and the id, big-endian; then the next record's tag is untouched.
        std::vector<uint32_t> t_ids = EntryIds(t_card);
        ASSERT_EQ(t_ids.size(), 2u);
        // Two entries of 5 bytes (a tag and a 4-byte id) plus the trailing byte make 11. From
        // t_tail, the tags are at 0 and 5, the low bytes of the ids at 4 and 9, and the trailer at
        // 10.
        size_t t_tail = t_bytes.size() - 11;
        EXPECT_EQ(t_bytes[t_tail], kZVControlRefTag);
        EXPECT_EQ(t_bytes[t_tail + 4], uint8_t(t_ids[0] & 0xff));
        EXPECT_EQ(t_bytes[t_tail + 5], kZVControlRefTag);
        EXPECT_EQ(t_bytes[t_tail + 9], uint8_t(t_ids[1] & 0xff));

        ZVCard t_read;
        int t_next = 0;
        ASSERT_EQ(Load(&t_read, t_bytes, t_version, t_next), kZVIOStatusNormal) << t_version;
        EXPECT_EQ(t_next, 0x05) << "the byte after the entries stays for the stack reader";
        EXPECT_EQ(EntryIds(&t_read), t_ids);
        EXPECT_EQ(CardTestShortName(&t_read), "Intro");
        EXPECT_TRUE(t_read.IsMarked());
        // Comparing the whole record also catches a field that is lost or altered in reading but
        // that none of the checks above looks at.
        Bytes t_again = Save(&t_read, t_version, {0x05});
        EXPECT_EQ(t_again, t_bytes) << t_version;
    }
}

TEST_F(CardRecordTest, ACardWithoutControlsEndsAfterItsPropertySets)
{
    LogCard *t_card = AddCard("Empty");
    // With no entries to read, the loader meets 0x0a straight away and has to leave it in the
    // stream.
    Bytes t_bytes = Save(t_card, kZVStackFileVersion8100, {0x0a});
    ZVCard t_read;
    int t_next = 0;
    ASSERT_EQ(Load(&t_read, t_bytes, kZVStackFileVersion8100, t_next), kZVIOStatusNormal);
    EXPECT_EQ(t_next, 0x0a);
    // No controls means a null list, not an empty ring.
    EXPECT_EQ(t_read.GetObjectRefs(), nullptr);
}

TEST_F(CardRecordTest, OldFormatsStoreTheCardOpaqueWithoutChangingIt)
{
    LogCard *t_card = AddCard("Old");
    t_card->SetFlag(kZVObjectFlagOpaque, false);
    Bytes t_old = Save(t_card, kZVStackFileVersion2400);
    // Saving in an old format must not alter the card in memory, although the copy read back below
    // is opaque.
    EXPECT_FALSE(t_card->GetFlag(kZVObjectFlagOpaque));
    ZVCard t_read;
    int t_next = 0;
    ASSERT_EQ(Load(&t_read, t_old, kZVStackFileVersion2400, t_next), kZVIOStatusNormal);
    EXPECT_TRUE(t_read.GetFlag(kZVObjectFlagOpaque));
    // Nothing was appended this time, so -1 shows that the load used up the record to its last
    // byte.
    EXPECT_EQ(t_next, -1);
}

TEST_F(CardRecordTest, ReadingSetsTheTopToZero)
{
    LogCard *t_card = AddCard("Moved");
    t_card->SetRect(ZVRectangle{0, 30, 100, 100});
    Bytes t_bytes = Save(t_card, kZVStackFileVersion8100);
    ZVCard t_read;
    int t_next = 0;
    ASSERT_EQ(Load(&t_read, t_bytes, kZVStackFileVersion8100, t_next), kZVIOStatusNormal);
    EXPECT_EQ(t_read.GetRect().y, 0);
    // The height is unchanged, so the card is moved up from 30 to 0 and not stretched or cropped.
    EXPECT_EQ(t_read.GetRect().height, 100);
}

TEST_F(CardRecordTest, ATruncatedEntryFailsTheLoad)
{
    LogCard *t_card = AddCard("Cut");
    Place(t_card, kZVChunkTypeButton, "a");
    Bytes t_bytes = Save(t_card, kZVStackFileVersion8100);
    // The record ends with the button's 5-byte entry, so dropping 2 bytes leaves its tag and only
    // half of its id.
    t_bytes.resize(t_bytes.size() - 2);
    ZVCard t_read;
    int t_next = 0;
    EXPECT_NE(Load(&t_read, t_bytes, kZVStackFileVersion8100, t_next), kZVIOStatusNormal);
    // The half-read entry must not be left linked to the card.
    EXPECT_EQ(t_read.GetObjectRefs(), nullptr);
}
