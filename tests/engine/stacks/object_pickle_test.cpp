#include "engine/stacks/object_pickle.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/group.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
std::string NameOf(ZVObject *p_object)
{
    return p_object->GetName() != nullptr ? ZVStringGetCString(ZVNameGetString(p_object->GetName())) : "";
}

std::string Bytes(ZVDataRef p_data)
{
    return std::string(reinterpret_cast<const char *>(ZVDataGetBytePtr(p_data)), ZVDataGetLength(p_data));
}

uint32_t CountAt(const std::string &p_bytes, size_t p_offset)
{
    return (uint32_t(uint8_t(p_bytes[p_offset])) << 24) | (uint32_t(uint8_t(p_bytes[p_offset + 1])) << 16) |
           (uint32_t(uint8_t(p_bytes[p_offset + 2])) << 8) | uint8_t(p_bytes[p_offset + 3]);
}

class ObjectPickleTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 3);
        CardAt(m_main, 0)->SetNameFromCString("first");
        CardAt(m_main, 1)->SetNameFromCString("second");
    }

    // Reads the pickle; the objects' names, or "<none>".
    std::vector<std::string> Read(ZVDataRef p_data)
    {
        ZVObjectPickleResult t_result;
        if (!ZVObjectPickleRead(p_data, m_main, t_result))
            return {"<none>"};
        std::vector<std::string> t_names;
        for (uint32_t i = 0; i < t_result.count; i++)
        {
            t_names.push_back(NameOf(t_result.objects[i]));
            delete t_result.objects[i];
        }
        ZVObjectPickleResultFree(t_result);
        return t_names;
    }
};
} // namespace

TEST_F(ObjectPickleTest, OneObjectMakesOneSectionInTheFormItsFlagAsks)
{
    // Legacy-compatible: one section holding the 2700, 5500 and 7000 bodies; the reader keeps the newest.
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(true);
    ASSERT_NE(t_pickle, nullptr);
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 0), CardAt(m_main, 0)));
    ZVAutoRelease<ZVDataRef> t_legacy;
    ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_legacy.Out()));
    std::string t_bytes = Bytes(t_legacy.Get());
    EXPECT_EQ(t_bytes.substr(0, 8), "SOVR2700");
    EXPECT_EQ(CountAt(t_bytes, 8), t_bytes.size() - 12);
    EXPECT_EQ(Read(t_legacy.Get()), std::vector<std::string>{"first"});

    // Without the flag: one body at 8100.
    ZVAutoRelease<ZVDataRef> t_newest;
    ASSERT_TRUE(ZVObjectPickleToData(CardAt(m_main, 1), nullptr, t_newest.Out()));
    std::string t_new = Bytes(t_newest.Get());
    EXPECT_EQ(t_new.substr(0, 8), "SOVR8100");
    EXPECT_LT(t_new.size(), t_bytes.size());
    EXPECT_EQ(Read(t_newest.Get()), std::vector<std::string>{"second"});
}

TEST_F(ObjectPickleTest, TwoObjectsComeBackInTheirOrder)
{
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(true);
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 1), nullptr));
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 0), nullptr));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
    EXPECT_EQ(Read(t_data.Get()), (std::vector<std::string>{"second", "first"}));
}

TEST_F(ObjectPickleTest, AStackPicklesWithItsCards)
{
    m_main->SetNameFromCString("Pickled");
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleToData(m_main, nullptr, t_data.Out()));
    ZVObjectPickleResult t_result;
    ASSERT_TRUE(ZVObjectPickleRead(t_data.Get(), m_main, t_result));
    ASSERT_EQ(t_result.count, 1u);
    ZVStack *t_stack = ZVStackFromObject(t_result.objects[0]);
    ASSERT_NE(t_stack, nullptr);
    EXPECT_EQ(NameOf(t_stack), "Pickled");
    EXPECT_EQ(CountCards(t_stack), 3u);
    delete t_stack;
    ZVObjectPickleResultFree(t_result);
}

TEST_F(ObjectPickleTest, ABadSectionSpoilsTheWholePickle)
{
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(false);
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 0), nullptr));
    ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, CardAt(m_main, 1), nullptr));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_data.Out()));
    std::string t_bytes = Bytes(t_data.Get());
    size_t t_second = 12 + CountAt(t_bytes, 8);
    ASSERT_EQ(t_bytes.substr(t_second, 8), "SOVR8100");

    auto t_read = [&](std::string p_bytes) {
        ZVAutoRelease<ZVDataRef> t_bad;
        EXPECT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                          t_bad.Out()));
        return Read(t_bad.Get());
    };
    std::string t_beyond = t_bytes;
    t_beyond[t_second + 8] = '\x7f';
    EXPECT_EQ(t_read(t_beyond), std::vector<std::string>{"<none>"});
    std::string t_newer = t_bytes;
    t_newer[t_second + 7] = '1';
    EXPECT_EQ(t_read(t_newer), std::vector<std::string>{"<none>"});
    EXPECT_EQ(t_read(t_bytes.substr(0, t_bytes.size() - 3)), std::vector<std::string>{"<none>"});
    EXPECT_EQ(t_read(""), std::vector<std::string>{"<none>"});
    EXPECT_EQ(t_read(t_bytes), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ObjectPickleTest, GroupsPickleInEitherFormOneOrTwoAtATime)
{
    ZVGroup *t_groups[2];
    for (uint32_t i = 0; i < 2; i++)
    {
        t_groups[i] = ZVGroupCreate();
        t_groups[i]->SetId(1001 + i);
        t_groups[i]->SetNameFromCString(i == 0 ? "left" : "right");
        t_groups[i]->SetOwner(m_main);
        m_main->AppendControl(t_groups[i]);
    }
    for (bool t_legacy : {true, false})
    {
        ZVObjectPickle *t_pickle = ZVObjectPickleCreate(t_legacy);
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_groups[0], nullptr));
        ZVAutoRelease<ZVDataRef> t_one;
        ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_one.Out()));
        EXPECT_EQ(Bytes(t_one.Get()).substr(0, 8), t_legacy ? "SOVR2700" : "SOVR8100");
        EXPECT_EQ(Read(t_one.Get()), std::vector<std::string>{"left"});

        t_pickle = ZVObjectPickleCreate(t_legacy);
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_groups[1], nullptr));
        ASSERT_TRUE(ZVObjectPickleWrite(t_pickle, t_groups[0], nullptr));
        ZVAutoRelease<ZVDataRef> t_two;
        ASSERT_TRUE(ZVObjectPickleFinish(t_pickle, t_two.Out()));
        EXPECT_EQ(Read(t_two.Get()), (std::vector<std::string>{"right", "left"}));
    }
}
