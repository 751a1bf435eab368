// A concrete object for the object-model tests: any type number, a count of live instances, and a message
// handler the test supplies.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/object.h"

class TestObject : public ZVObject
{
  public:
    explicit TestObject(ZVChunkType p_type = kZVChunkTypeButton, const char *p_type_name = "button")
        : m_type(p_type), m_type_name(p_type_name)
    {
        s_live += 1;
    }
    TestObject(const TestObject &p_source)
        : ZVObject(p_source), m_type(p_source.m_type), m_type_name(p_source.m_type_name)
    {
        s_live += 1;
    }
    ~TestObject() override
    {
        s_live -= 1;
        if (on_destroy)
            on_destroy(this);
    }

    ZVChunkType GetType() const override { return m_type; }
    // A stack is its own stack, as the stack class has it.
    ZVObjectHandle GetStack() override
    {
        if (m_type == kZVChunkTypeStack)
            return GetHandle();
        return ZVObject::GetStack();
    }
    const char *GetTypeString() const override { return m_type_name; }

    ZVExecStatus Handle(uint32_t, ZVNameRef p_name, ZVParameter *, ZVObject *) override
    {
        std::string t_name = ZVStringGetCString(ZVNameGetString(p_name));
        received.push_back(t_name);
        if (handler)
            return handler(this, t_name);
        return kZVExecStatusNotHandled;
    }

    void SetIdForTest(uint32_t p_id) { m_id = p_id; }
    uint8_t ObjectFlagsForTest() const { return m_object_flags; }
    void SetHandlerFlagsForTest(uint8_t p_flags) { m_handler_flags = p_flags; }
    void SetListenerFlagsForTest(uint8_t p_flags) { m_listener_flags = p_flags; }

    // Deletion as a script does it: detach, then hand to the pools.
    void DeleteByScript()
    {
        RemoveReferences();
        ScheduleDelete(false);
    }

    std::function<ZVExecStatus(TestObject *, const std::string &)> handler;
    std::function<void(TestObject *)> on_destroy;
    std::vector<std::string> received;

    static inline int s_live = 0;

  private:
    ZVChunkType m_type;
    const char *m_type_name;
};

// Starts the deletion pools for each test and checks that no object outlives their shut-down.
class PoolFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TestObject::s_live = 0;
        ASSERT_TRUE(ZVDeletedObjectsInitialize());
    }
    void TearDown() override
    {
        ZVDeletedObjectsFinalize();
        EXPECT_EQ(TestObject::s_live, 0) << "objects outlived the pools";
    }
};
