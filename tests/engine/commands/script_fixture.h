// Runs real script text: one object (a stack under a root standing for the dispatcher) whose script is
// parsed into handlers, a "test" message sent to it, and the globals the handler left read back as text.
// The engine's dispatcher is made for every test, so that stack files can also be loaded through it as
// real stacks (RunStackFile).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/exec/printer.h"
#include "engine/runtime/event_queue.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/stacks/object_templates.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/stack_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/runtime/screen.h"

class ScriptObject : public ZVObject
{
  public:
    ScriptObject(ZVChunkType p_type, const char *p_name, ZVObject *p_owner) : m_type(p_type)
    {
        SetNameFromCString(p_name);
        SetOwner(p_owner);
    }
    ZVChunkType GetType() const override { return m_type; }
    const char *GetTypeString() const override { return m_type == kZVChunkTypeStack ? "stack" : "dispatcher"; }
    ZVObjectHandle GetStack() override { return m_type == kZVChunkTypeStack ? GetHandle() : ZVObject::GetStack(); }
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        return ZVObjectHandleBase(this, p_kind, p_name, p_parameters, p_pass_from);
    }
    // False when the script does not parse.
    bool SetScript(const std::string &p_script)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVStringCreateWithCString(p_script.c_str(), t_text.Out()))
            return false;
        SetScriptText(t_text.Get());
        DestroyHandlerList();
        return ParseScript(false, true);
    }

  private:
    ZVChunkType m_type;
};

class ScriptTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVEngineSetGlobalDefaults();
        // The pointer and the last click belong to no test before this one.
        ZVEngineGetMouseState() = ZVEngineMouseState{};
        ASSERT_TRUE(ZVDeletedObjectsInitialize());
        g_engine.screen = new ZVScreen();
        ZVRecursionRecordStackBase();
        ZVEngineSetNoUserInterface(true);
        ASSERT_TRUE(ZVNameConstantTableCreate());
        ASSERT_TRUE(ZVDispatcherInitialize());
        ZVEngineCreateTemplates();
        m_root = new ScriptObject(kZVChunkTypeNone, "root", nullptr);
        m_stack = new ScriptObject(kZVChunkTypeStack, "Main", m_root);
    }

    void TearDown() override
    {
        ZVU_script_rings_clear();
        // The printers and any job a test left open end with the test's engine.
        ZVPrintingFinalize();
        delete m_stack;
        delete m_root;
        g_recent_cards.Clear();
        g_pushed_cards.Clear();
        g_stack_list.CloseAll();
        ZVDispatcherFinalize();
        ZVEngineDeleteTemplates();
        ZVDeletedObjectsDrain();
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        ZVMessagePathResetState();
        ZVEngineSetDefaultStack(nullptr);
        delete g_engine.screen;
        g_engine.screen = nullptr;
        ZVDeletedObjectsFinalize();
        ZVExecFinalizeGlobals();
        ZVVariableFinalizeGlobals();
        ZVValueRelease(g_engine.command_name);
        g_engine.command_name = nullptr;
        ZVEngineSetNoUserInterface(false);
        ZVNameConstantTableRelease();
    }

    // The body runs as the handler "test" of the stack, with the globals gR, gS and gT declared.
    // p_force delivers "test" even while messages are locked.
    ZVExecStatus Run(const std::string &p_body, const std::string &p_more = "", bool p_force = false)
    {
        g_exec_errors.Clear();
        std::string t_script = "on test\n  global gR, gS, gT\n" + p_body + "\nend test\n" + p_more;
        EXPECT_TRUE(m_stack->SetScript(t_script)) << t_script;
        // Sent, so that the errors stay in the list for the test to read; the report line goes to a file.
        FILE *t_stream = std::tmpfile();
        ZVMessagePathSetErrorStream(t_stream);
        ZVExecStatus t_status = ZVObjectMessage(m_stack, ZVNAME("test"), nullptr, true, true, p_force);
        ZVMessagePathSetErrorStream(nullptr);
        if (t_stream != nullptr)
            std::fclose(t_stream);
        return t_status;
    }

    // Loads the file through the dispatcher as the engine loads a stack file, and sends "test" to the stack
    // it gives; r_stack is null (and the status error) when the file gives none.
    ZVExecStatus RunStackFile(const std::string &p_path, ZVStack *&r_stack)
    {
        g_exec_errors.Clear();
        r_stack = nullptr;
        ZVAutoRelease<ZVStringRef> t_path;
        if (!ZVStringCreateWithCString(p_path.c_str(), t_path.Out()) ||
            g_dispatcher->LoadStackFile(t_path.Get(), r_stack) != kZVIOStatusNormal || r_stack == nullptr)
            return kZVExecStatusError;
        ZVEngineSetDefaultStack(r_stack);
        FILE *t_stream = std::tmpfile();
        ZVMessagePathSetErrorStream(t_stream);
        ZVExecStatus t_status = ZVObjectMessage(r_stack, ZVNAME("test"), nullptr, true, true, false);
        ZVMessagePathSetErrorStream(nullptr);
        if (t_stream != nullptr)
            std::fclose(t_stream);
        return t_status;
    }

    // The global's value as text, with the default number format.
    std::string Global(const char *p_name)
    {
        ZVVariable *t_variable = ZVVariableFindGlobalByCString(p_name);
        if (t_variable == nullptr)
            return "<none>";
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        if (!t_context.ConvertToString(t_variable->GetValueRef(), t_text.Out()))
            return "<array>";
        return ZVStringGetCString(t_text.Get());
    }

    // The error numbers of the execution error list, innermost first.
    std::vector<uint32_t> Errors()
    {
        std::vector<uint32_t> t_codes;
        ZVAutoRelease<ZVStringRef> t_text;
        if (g_exec_errors.IsEmpty() || !g_exec_errors.CopyAsString(t_text.Out()))
            return t_codes;
        std::string t_lines = ZVStringGetCString(t_text.Get());
        size_t t_start = 0;
        while (t_start < t_lines.size())
        {
            t_codes.push_back(uint32_t(strtoul(t_lines.c_str() + t_start, nullptr, 10)));
            size_t t_end = t_lines.find('\n', t_start);
            if (t_end == std::string::npos)
                break;
            t_start = t_end + 1;
        }
        return t_codes;
    }
    uint32_t FirstError()
    {
        std::vector<uint32_t> t_codes = Errors();
        return t_codes.empty() ? 0 : t_codes.front();
    }

    ScriptObject *m_root = nullptr;
    ScriptObject *m_stack = nullptr;
};
