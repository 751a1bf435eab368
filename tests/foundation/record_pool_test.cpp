// Records of one size made by the thousand, given back at random and made again: each is its own (no two
// overlap), zero-filled when made, and refused when the allocator's failure hook refuses its size.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "foundation/error.h"
#include "foundation/memory_private.h"
#include "foundation/record_pool.h"

namespace
{
struct Record
{
    uint64_t words[5];
};

bool FailRecordsOfForty(size_t p_size)
{
    return p_size == sizeof(Record);
}

// Every record made is zero throughout, then marked with its number in every word.
void MakeRecords(ZVRecordPool &x_pool, uint32_t p_count, uint64_t p_first_mark, std::vector<Record *> &r_made)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        Record *t_record = nullptr;
        ASSERT_TRUE(ZVRecordPoolNew(x_pool, t_record));
        for (uint64_t t_word : t_record->words)
            ASSERT_EQ(t_word, 0u) << i;
        for (uint64_t &t_word : t_record->words)
            t_word = p_first_mark + i;
        r_made.push_back(t_record);
    }
}
} // namespace

TEST(RecordPoolTest, RecordsStayApartAndAreZeroWhenMadeAgain)
{
    ZVRecordPool t_pool = ZVRecordPoolMake(sizeof(Record));
    EXPECT_EQ(t_pool.size, 40u);
    EXPECT_EQ(ZVRecordPoolMake(3).size, 8u);
    // More than one block holds (64 KB).
    constexpr uint32_t kCount = 5000;
    std::vector<Record *> t_first;
    MakeRecords(t_pool, kCount, 1, t_first);
    std::set<uintptr_t> t_starts;
    for (Record *t_record : t_first)
        t_starts.insert(reinterpret_cast<uintptr_t>(t_record));
    ASSERT_EQ(t_starts.size(), size_t(kCount));
    uintptr_t t_last_end = 0;
    for (uintptr_t t_start : t_starts)
    {
        ASSERT_GE(t_start, t_last_end);
        t_last_end = t_start + sizeof(Record);
    }

    // A third given back at random places; the records made next (into their places, where they are kept)
    // are zero-filled, and the survivors keep their marks.
    std::vector<Record *> t_kept;
    for (uint32_t i = 0; i < kCount; i++)
        if ((i * 7919u) % 3 == 0)
            ZVRecordPoolDelete(t_pool, t_first[i]);
        else
            t_kept.push_back(t_first[i]);
    ZVRecordPoolDelete(t_pool, nullptr);
    std::vector<Record *> t_second;
    MakeRecords(t_pool, kCount, 100000, t_second);
    for (uint32_t i = 0; i < t_second.size(); i++)
        for (uint64_t t_word : t_second[i]->words)
            ASSERT_EQ(t_word, 100000u + i);
    for (Record *t_record : t_kept)
    {
        uint64_t t_mark = t_record->words[0];
        ASSERT_LT(t_mark, uint64_t(kCount) + 1);
        for (uint64_t t_word : t_record->words)
            ASSERT_EQ(t_word, t_mark);
    }
    for (std::vector<Record *> *t_made : {&t_kept, &t_second})
        for (Record *t_record : *t_made)
            ZVRecordPoolDelete(t_pool, t_record);
}

TEST(RecordPoolTest, ARecordIsRefusedAsAnAllocationOfItsSizeWouldBe)
{
    ZVRecordPool t_pool = ZVRecordPoolMake(sizeof(Record));
    Record *t_given = nullptr;
    ASSERT_TRUE(ZVRecordPoolNew(t_pool, t_given));
    ZVRecordPoolDelete(t_pool, t_given);
    // Even with a record given back waiting to be made again.
    ZVMemorySetFailureHook(FailRecordsOfForty);
    Record *t_record = nullptr;
    EXPECT_FALSE(ZVRecordPoolNew(t_pool, t_record));
    ZVMemorySetFailureHook(nullptr);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    ASSERT_TRUE(ZVRecordPoolNew(t_pool, t_record));
    ZVRecordPoolDelete(t_pool, t_record);
}

// A record taken without its bytes cleared is still the pool's own: apart from every other record alive,
// made again from those given back, and refused as an allocation of its size would be.
TEST(RecordPoolTest, RecordsTakenAsTheyWereLeftStayApartAndAreRefusedAsAllocations)
{
    ZVRecordPool t_pool = ZVRecordPoolMake(sizeof(Record));
    std::vector<Record *> t_alive;
    for (uint32_t t_round = 0; t_round < 3; t_round++)
    {
        for (uint32_t i = 0; i < 2000; i++)
        {
            Record *t_record = nullptr;
            ASSERT_TRUE(ZVRecordPoolTake(t_pool, t_record));
            for (uint64_t &t_word : t_record->words)
                t_word = reinterpret_cast<uintptr_t>(t_record);
            t_alive.push_back(t_record);
        }
        std::vector<Record *> t_kept;
        for (uint32_t i = 0; i < t_alive.size(); i++)
            if ((i * 7919u + t_round) % 3 == 0)
                ZVRecordPoolDelete(t_pool, t_alive[i]);
            else
                t_kept.push_back(t_alive[i]);
        t_alive = t_kept;
    }
    std::set<uintptr_t> t_starts;
    for (Record *t_record : t_alive)
    {
        ASSERT_TRUE(t_starts.insert(reinterpret_cast<uintptr_t>(t_record)).second);
        for (uint64_t t_word : t_record->words)
            ASSERT_EQ(t_word, reinterpret_cast<uintptr_t>(t_record));
    }
    ZVMemorySetFailureHook(FailRecordsOfForty);
    Record *t_refused = nullptr;
    EXPECT_FALSE(ZVRecordPoolTake(t_pool, t_refused));
    ZVMemorySetFailureHook(nullptr);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    for (Record *t_record : t_alive)
        ZVRecordPoolDelete(t_pool, t_record);
}
