#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory.h"
#include "graphics/cache_table.h"

namespace
{

// The table takes keys over: each store gets a fresh copy.
void Store(ZVGCacheTable *p_table, const std::string &p_key, uint32_t p_value)
{
    void *t_key;
    ASSERT_TRUE(ZVMemoryAllocateCopy(p_key.data(), p_key.size(), t_key));
    ZVGCacheTableStore(p_table, t_key, uint32_t(p_key.size()), p_value);
}

bool Lookup(ZVGCacheTable *p_table, const std::string &p_key, uint32_t &r_value)
{
    return ZVGCacheTableLookup(p_table, p_key.data(), uint32_t(p_key.size()), r_value);
}

// Keys whose hashes fall in the same home slot of a table of p_slots slots.
std::vector<std::string> Colliding(uint32_t p_slots, uint32_t p_count)
{
    std::vector<std::string> t_keys;
    uint32_t t_home = ZVGCacheTableHash("k0", 2) % p_slots;
    for (uint32_t i = 0; t_keys.size() < p_count; i++)
    {
        std::string t_key = "k" + std::to_string(i);
        if (ZVGCacheTableHash(t_key.data(), t_key.size()) % p_slots == t_home)
            t_keys.push_back(t_key);
    }
    return t_keys;
}

} // namespace

TEST(CacheTableTest, HashesWithFnv1a)
{
    // The offset basis for no bytes, and the published 32-bit FNV-1a values.
    EXPECT_EQ(ZVGCacheTableHash("", 0), 0x811C9DC5u);
    EXPECT_EQ(ZVGCacheTableHash("a", 1), 0xE40C292Cu);
    EXPECT_EQ(ZVGCacheTableHash("foobar", 6), 0xBF9CF968u);
}

TEST(CacheTableTest, CreationNeedsABudgetAboveTheSlots)
{
    ZVGCacheTable *t_table = nullptr;
    // 4 slots take 4 x 16 + 24 = 88 bytes: the budget must be above that.
    EXPECT_FALSE(ZVGCacheTableCreate(4, 10, 88, t_table));
    ASSERT_TRUE(ZVGCacheTableCreate(4, 10, 89, t_table));
    EXPECT_EQ(ZVGCacheTableGetBytesUsed(t_table), 88u);
    EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 0u);
    ZVGCacheTableDestroy(t_table);
}

TEST(CacheTableTest, CollidingKeysProbeForwardAndEachFindsItsOwnValue)
{
    ZVGCacheTable *t_table;
    ASSERT_TRUE(ZVGCacheTableCreate(8, 100, 100000, t_table));
    std::vector<std::string> t_keys = Colliding(8, 4);
    for (uint32_t i = 0; i < t_keys.size(); i++)
        Store(t_table, t_keys[i], 100 + i);
    EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 4u);
    for (uint32_t i = 0; i < t_keys.size(); i++)
    {
        uint32_t t_value = 0;
        ASSERT_TRUE(Lookup(t_table, t_keys[i], t_value)) << t_keys[i];
        EXPECT_EQ(t_value, 100 + i);
    }
    uint32_t t_value;
    EXPECT_FALSE(Lookup(t_table, "absent", t_value));
    // A key stored again keeps one entry and takes the new value; the bytes count it once.
    uint32_t t_bytes = ZVGCacheTableGetBytesUsed(t_table);
    Store(t_table, t_keys[2], 7);
    EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 4u);
    EXPECT_EQ(ZVGCacheTableGetBytesUsed(t_table), t_bytes);
    ASSERT_TRUE(Lookup(t_table, t_keys[2], t_value));
    EXPECT_EQ(t_value, 7u);
    // A value of 0 is a value like any other.
    Store(t_table, "zero", 0);
    EXPECT_TRUE(Lookup(t_table, "zero", t_value));
    EXPECT_EQ(t_value, 0u);
    ZVGCacheTableDestroy(t_table);
}

TEST(CacheTableTest, EvictsWhenFullByCountOrByBytes)
{
    ZVGCacheTableSeed(12345);
    ZVGCacheTable *t_table;
    // At most 3 entries: a fourth store evicts one first.
    ASSERT_TRUE(ZVGCacheTableCreate(16, 3, 100000, t_table));
    for (uint32_t i = 0; i < 10; i++)
    {
        Store(t_table, "key" + std::to_string(i), i);
        EXPECT_LE(ZVGCacheTableGetEntryCount(t_table), 3u);
    }
    // The last key stored is always there.
    uint32_t t_value;
    EXPECT_TRUE(Lookup(t_table, "key9", t_value));
    EXPECT_EQ(t_value, 9u);
    ZVGCacheTableClear(t_table);
    EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 0u);
    EXPECT_EQ(ZVGCacheTableGetBytesUsed(t_table), 16u * 16 + 24);
    // After a clear the table takes its maximum again before it evicts.
    for (uint32_t i = 0; i < 3; i++)
        Store(t_table, "again" + std::to_string(i), i);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_TRUE(Lookup(t_table, "again" + std::to_string(i), t_value));
    ZVGCacheTableDestroy(t_table);

    // A budget of 16 x 16 + 24 + 100 bytes: keys of 40 bytes evict until the bytes are below it again.
    ASSERT_TRUE(ZVGCacheTableCreate(16, 100, 16 * 16 + 24 + 100, t_table));
    for (uint32_t i = 0; i < 10; i++)
    {
        Store(t_table, std::string(39, 'a' + char(i)) + "!", i);
        // Eviction runs before a store: the table may exceed its budget by the last key only.
        EXPECT_LT(ZVGCacheTableGetBytesUsed(t_table), 16u * 16 + 24 + 100 + 40);
    }
    EXPECT_TRUE(Lookup(t_table, std::string(39, 'j') + "!", t_value));
    ZVGCacheTableDestroy(t_table);
}

TEST(CacheTableTest, AFullTableGivesTheHomeSlotToTheNewKey)
{
    ZVGCacheTable *t_table;
    // More entries allowed than slots: once every slot holds a key, a new one replaces the key in its home.
    ASSERT_TRUE(ZVGCacheTableCreate(4, 100, 100000, t_table));
    for (uint32_t i = 0; i < 4; i++)
        Store(t_table, "slot" + std::to_string(i), i);
    EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 4u);
    Store(t_table, "newcomer", 42);
    EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 4u);
    uint32_t t_value;
    ASSERT_TRUE(Lookup(t_table, "newcomer", t_value));
    EXPECT_EQ(t_value, 42u);
    uint32_t t_found = 0;
    for (uint32_t i = 0; i < 4; i++)
        t_found += Lookup(t_table, "slot" + std::to_string(i), t_value) ? 1 : 0;
    EXPECT_EQ(t_found, 3u);
    ZVGCacheTableDestroy(t_table);
}

// A clear takes every key out, wherever evictions and full-table replacements have left them, and the
// table then fills again: over tables of one word of slots, of several, and of a part word.
TEST(CacheTableTest, AClearTakesOutEveryKeyTheTableHolds)
{
    const struct
    {
        uint32_t slots, max_entries, stores;
    } kCases[] = {{64, 40, 200}, {1000, 300, 900}, {70, 200, 150}};
    for (const auto &t_case : kCases)
    {
        ZVGCacheTableSeed(777);
        ZVGCacheTable *t_table;
        ASSERT_TRUE(ZVGCacheTableCreate(t_case.slots, t_case.max_entries, 1000000, t_table));
        for (uint32_t i = 0; i < t_case.stores; i++)
            Store(t_table, "key" + std::to_string(i), i);
        ASSERT_GT(ZVGCacheTableGetEntryCount(t_table), 0u) << t_case.slots;
        ZVGCacheTableClear(t_table);
        EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 0u) << t_case.slots;
        EXPECT_EQ(ZVGCacheTableGetBytesUsed(t_table), t_case.slots * 16 + 24) << t_case.slots;
        uint32_t t_value, t_found = 0;
        for (uint32_t i = 0; i < t_case.stores; i++)
            t_found += Lookup(t_table, "key" + std::to_string(i), t_value) ? 1 : 0;
        EXPECT_EQ(t_found, 0u) << t_case.slots;
        Store(t_table, "after", 5);
        EXPECT_TRUE(Lookup(t_table, "after", t_value) && t_value == 5) << t_case.slots;
        ZVGCacheTableClear(t_table);
        EXPECT_EQ(ZVGCacheTableGetEntryCount(t_table), 0u) << t_case.slots;
        ZVGCacheTableDestroy(t_table);
    }
}
