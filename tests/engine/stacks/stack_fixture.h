// Real stacks under a real dispatcher, with the script engine up: a main stack whose handlers log the
// messages they receive into the global gLog, and helpers for cards and properties.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "foundation/string_format.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"
#include "tests/engine/commands/script_fixture.h"

class StackTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_TRUE(ZVDispatcherInitialize());
        m_main = MakeMainStack("Main");
    }

    void TearDown() override
    {
        ZVEngineSetDefaultStack(nullptr);
        ZVDispatcherFinalize();
        ScriptTest::TearDown();
    }

    // A main stack of the dispatcher, owned (and deleted) by it; made as every stack is, by the factory.
    ZVStack *MakeMainStack(const char *p_name)
    {
        ZVStack *t_stack = ZVStackCreate();
        t_stack->SetNameFromCString(p_name);
        g_dispatcher->AppendMainStack(t_stack);
        t_stack->SetOwner(g_dispatcher);
        return t_stack;
    }

    // Gives the stack its first card (through the lookup) and then more, up to p_count; the first card
    // stays current.
    void AddCards(ZVStack *p_stack, uint32_t p_count)
    {
        ZVCard *t_first = p_stack->GetCardByChunk(kZVChunkTypeThis, nullptr, kZVChunkTypeCard);
        ASSERT_NE(t_first, nullptr);
        while (CountCards(p_stack) < p_count)
        {
            ZVCard *t_card = new ZVCard();
            ZVStackSetObjectId(t_card, p_stack->NewObjectId());
            p_stack->AppendCard(t_card);
        }
        p_stack->SetCurrentCardField(t_first);
    }

    static uint32_t CountCards(ZVStack *p_stack)
    {
        uint32_t t_count = 0;
        ZVCard *t_head = p_stack->GetCards();
        if (t_head == nullptr)
            return 0;
        ZVListNode *t_node = t_head;
        do
        {
            t_count += 1;
            t_node = t_node->Next();
        } while (t_node != t_head);
        return t_count;
    }

    static ZVCard *CardAt(ZVStack *p_stack, uint32_t p_index)
    {
        ZVListNode *t_node = p_stack->GetCards();
        for (uint32_t i = 0; i < p_index; i++)
            t_node = t_node->Next();
        return static_cast<ZVCard *>(t_node);
    }

    // A property as text through the property table; "<error N>" when reading fails.
    std::string Get(ZVObject *p_object, uint32_t p_property, bool p_effective = false)
    {
        g_exec_errors.Clear();
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVObjectGetStringProp(p_object, t_context, 0, p_property, p_effective, t_text.Out()))
            return "<error " + std::to_string(FirstError()) + ">";
        return t_text.Get() != nullptr ? ZVStringGetCString(t_text.Get()) : "";
    }

    // Sets a property from text; the error number of a failure, 0 on success.
    uint32_t Set(ZVObject *p_object, uint32_t p_property, const char *p_value, bool p_effective = false)
    {
        g_exec_errors.Clear();
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_value, t_text.Out()));
        ZVObjectSetStringProp(p_object, t_context, 0, p_property, p_effective, t_text.Get());
        if (t_context.GetStatus() == kZVExecStatusError)
        {
            uint32_t t_error = FirstError();
            return t_error != 0 ? t_error : 1;
        }
        return 0;
    }

    // Gives the stack a script whose handlers add "name," to gLog for each of the messages.
    void LogMessages(ZVStack *p_stack, const std::vector<std::string> &p_messages, const std::string &p_more = "")
    {
        std::string t_script;
        for (const std::string &t_message : p_messages)
            t_script += "on " + t_message + "\n  global gLog\n  put \"" + t_message + ",\" after gLog\n  pass " +
                        t_message + "\nend " + t_message + "\n";
        t_script += p_more;
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(t_script.c_str(), t_text.Out()));
        p_stack->SetScriptText(t_text.Get());
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
    }

    ZVStack *m_main = nullptr;
};

// A substack of the stack, made by the factory.
inline ZVStack *MakeSubstack(ZVStack *p_main, const char *p_name)
{
    ZVStack *t_stack = ZVStackCreate();
    t_stack->SetNameFromCString(p_name);
    p_main->AppendSubstack(t_stack);
    return t_stack;
}
