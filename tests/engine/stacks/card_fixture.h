// A real stack with real cards and stand-in controls for the card tests: the stack opens without a window
// (only its open count and its current card's), cards and controls write every message they receive into
// one log ("card 2:closeCard", "bg:openControl"), and groups carry a script with the control messages so
// that the conditional sends reach them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/program/program.h"
#include "engine/runtime/screen.h"

inline std::vector<std::string> *g_card_test_log = nullptr;

inline std::string CardTestName(ZVNameRef p_name)
{
    return ZVStringGetCString(ZVNameGetString(p_name));
}

inline std::string CardTestShortName(ZVObject *p_object)
{
    return p_object->GetName() != nullptr ? CardTestName(p_object->GetName()) : std::string("?");
}

// A control of any type; it answers nothing and passes nothing on.
class LogControl : public ZVObject
{
  public:
    LogControl(ZVChunkType p_type, const char *p_name) : m_type(p_type) { SetNameFromCString(p_name); }
    ZVChunkType GetType() const override { return m_type; }
    const char *GetTypeString() const override { return m_type == kZVChunkTypeGroup ? "group" : "button"; }
    ZVExecStatus Handle(uint32_t, ZVNameRef p_name, ZVParameter *, ZVObject *) override
    {
        std::string t_name = CardTestName(p_name);
        if (g_card_test_log != nullptr && (!log_control_messages_only || t_name.find("Control") != std::string::npos))
            g_card_test_log->push_back(CardTestShortName(this) + ":" + t_name);
        if (handler)
            return handler(t_name);
        return kZVExecStatusNotHandled;
    }
    void SetIdForTest(uint32_t p_id) { m_id = p_id; }

    bool log_control_messages_only = true;
    std::function<ZVExecStatus(const std::string &)> handler;

  private:
    ZVChunkType m_type;
};

// A card that logs what reaches it and may react (go elsewhere, fail) before the card's own path runs.
class LogCard : public ZVCard
{
  public:
    explicit LogCard(const char *p_name) { SetNameFromCString(p_name); }
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        std::string t_name = CardTestName(p_name);
        if (g_card_test_log != nullptr)
            g_card_test_log->push_back(CardTestShortName(this) + ":" + t_name);
        if (handler)
        {
            ZVExecStatus t_status;
            if (handler(t_name, t_status))
                return t_status;
        }
        return ZVCard::Handle(p_kind, p_name, p_parameters, p_pass_from);
    }
    void SetIdForTest(uint32_t p_id) { m_id = p_id; }

    // Answers true with a status to take the message.
    std::function<bool(const std::string &, ZVExecStatus &)> handler;
};

// Opening needs no window here: the open count and the current card's.
class WindowlessStack : public ZVStack
{
  public:
    void Open() override
    {
        ZVObject::Open();
        EnsureCard();
        GetCurrentCard()->Open();
    }
    void Close() override
    {
        if (!IsOpen())
            return;
        if (GetCurrentCard() != nullptr)
            GetCurrentCard()->Close();
        ZVObject::Close();
    }
};

class CardStackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVEngineSetGlobalDefaults();
        ASSERT_TRUE(ZVNameConstantTableCreate());
        ASSERT_TRUE(ZVDeletedObjectsInitialize());
        g_engine.screen = new ZVScreen();
        ZVRecursionRecordStackBase();
        ZVEngineSetNoUserInterface(true);
        g_exec_errors.Clear();
        g_card_test_log = &log;
        dispatcher = new LogControl(kZVChunkTypeNone, "dispatcher");
        stack = new WindowlessStack();
        stack->SetNameFromCString("S");
        stack->SetOwner(dispatcher);
        ZVEngineSetDefaultStack(stack);
    }

    void TearDown() override
    {
        g_card_test_log = nullptr;
        g_recent_cards.Clear();
        g_pushed_cards.Clear();
        g_selected_list.Clear(false);
        g_undo_list.FreeAll();
        while (stack->IsOpen())
            stack->Close();
        delete stack;
        delete dispatcher;
        g_exec_errors.Clear();
        ZVMessagePathResetState();
        ZVEngineSetDefaultStack(nullptr);
        delete g_engine.screen;
        g_engine.screen = nullptr;
        ZVDeletedObjectsFinalize();
        ZVExecFinalizeGlobals();
        ZVVariableFinalizeGlobals();
        ZVNameConstantTableRelease();
        ZVEngineSetNoUserInterface(false);
    }

    // A card appended at the end of the stack's list (no messages), with the stack's next id.
    LogCard *AddCard(const char *p_name)
    {
        LogCard *t_card = new LogCard(p_name);
        t_card->SetIdForTest(stack->NewObjectId());
        t_card->SetOwner(stack);
        t_card->SetSize(stack->GetRect().width, stack->GetRect().height);
        t_card->AppendTo(stack->GetCardsHead());
        if (stack->GetCurrentCard() == nullptr)
            stack->SetCurrentCardField(t_card);
        return t_card;
    }

    // A control placed on the card at the top, owned by the stack's control list.
    LogControl *Place(ZVCard *p_card, ZVChunkType p_type, const char *p_name)
    {
        LogControl *t_control = new LogControl(p_type, p_name);
        t_control->SetIdForTest(stack->NewObjectId());
        p_card->AddControl(t_control);
        return t_control;
    }

    // A background group: shared, backgroundBehavior on, with scripts for the control messages.
    LogControl *PlaceBackground(ZVCard *p_card, const char *p_name)
    {
        LogControl *t_group = Place(p_card, kZVChunkTypeGroup, p_name);
        t_group->SetFlag(kZVGroupFlagShared, true);
        GiveControlScripts(t_group);
        return t_group;
    }

    // The background group also on another card (at its top); the group keeps its owner.
    void AlsoPlace(ZVCard *p_card, ZVObject *p_group)
    {
        ZVObject *t_owner = p_group->GetOwner();
        p_card->AddObjectRef(p_group);
        p_group->SetOwner(t_owner);
    }

    static void GiveControlScripts(ZVObject *p_object)
    {
        p_object->SetScriptText(ZVSTR("on openControl\nend openControl\non preOpenControl\nend preOpenControl\n"
                                      "on closeControl\nend closeControl\n"));
    }

    // The names of the stack's cards in list order.
    std::string CardOrder()
    {
        std::string t_order;
        ZVCard *t_first = stack->GetCards();
        if (t_first == nullptr)
            return t_order;
        ZVCard *t_card = t_first;
        do
        {
            if (!t_order.empty())
                t_order += " ";
            t_order += CardTestShortName(t_card);
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != t_first);
        return t_order;
    }

    std::string Log()
    {
        std::string t_text;
        for (const std::string &t_line : log)
            t_text += (t_text.empty() ? "" : " ") + t_line;
        log.clear();
        return t_text;
    }

    std::vector<std::string> log;
    LogControl *dispatcher = nullptr;
    WindowlessStack *stack = nullptr;
};
