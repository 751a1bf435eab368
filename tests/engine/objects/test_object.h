// A concrete object for the object-model tests: any type number, a count of live instances, and a message
// handler the test supplies.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/commands/stack_statements.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"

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

// ---- Real stacks and cards, made as the engine makes them (the stack factory, the create-card command).
// Cards need the name constants and the deletion pools; a stack made here belongs to the caller until it
// is handed to the dispatcher.

inline ZVStack *MakeRealStack(const char *p_name)
{
    ZVStack *t_stack = nullptr;
    EXPECT_TRUE(ZVStackSecurityCreateStack(t_stack));
    if (t_stack != nullptr)
    {
        EXPECT_TRUE(t_stack->SetNameFromCString(p_name));
    }
    return t_stack;
}

// A new card of the stack named p_name, made current by the create-card command (the stack's first card
// comes first when it has none). Null when the command failed.
inline ZVCard *MakeRealCard(ZVStack *p_stack, const char *p_name)
{
    ZVObject *t_default = ZVEngineGetDefaultStack();
    ZVEngineSetDefaultStack(p_stack);
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_name;
    EXPECT_TRUE(ZVStringCreateWithCString(p_name, t_name.Out()));
    ZVInterfaceExecCreateCard(t_context, t_name.Get());
    ZVEngineSetDefaultStack(t_default);
    if (t_context.GetStatus() == kZVExecStatusError)
        return nullptr;
    ZVCard *t_card = p_stack->GetCurrentCard();
    return t_card != nullptr && t_card->GetName() != nullptr &&
                   std::string(ZVStringGetCString(ZVNameGetString(t_card->GetName()))) == p_name
               ? t_card
               : nullptr;
}

// Gives the object a script, parsed at once; false when it does not parse.
inline bool SetRealScript(ZVObject *p_object, const std::string &p_script)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateWithCString(p_script.c_str(), t_text.Out()))
        return false;
    p_object->SetScriptText(t_text.Get());
    return p_object->ParseScript(false, true);
}
