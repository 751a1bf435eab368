#include "engine/objects/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/objects/engine_globals.h"
#include "engine/objects/input_services.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/variable.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/runtime/screen.h"
#include "tests/engine/objects/test_object.h"

// The modifier keys this program holds down, in place of the keyboard's.
static uint32_t s_modifiers = 0;

static uint32_t FakeGetModifierState()
{
    return s_modifiers;
}

static const ZVInputServices kFakeInput = [] {
    ZVInputServices t_ops = g_zv_input_services.GetDefaults();
    t_ops.get_modifier_state = FakeGetModifierState;
    return t_ops;
}();

namespace
{
// Records each message it handles with its parameters' texts: "name" or "name(a,b)".
class ParamObject : public TestObject
{
  public:
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_from) override
    {
        std::string t_call = ZVStringGetCString(ZVNameGetString(p_name));
        ZVExecContext t_context(this, nullptr, nullptr);
        for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        {
            t_call += t_parameter == p_parameters ? "(" : ",";
            ZVAutoRelease<ZVValueRef> t_value;
            ZVAutoRelease<ZVStringRef> t_text;
            if (t_parameter->CopyValue(t_context, t_value.Out()) && t_context.ConvertToString(t_value, t_text.Out()))
                t_call += ZVStringGetCString(t_text.Get());
            else
                t_call += "<no text>";
        }
        if (p_parameters != nullptr)
            t_call += ")";
        calls.push_back(t_call);
        return TestObject::Handle(p_kind, p_name, p_parameters, p_from);
    }
    std::vector<std::string> calls;
};

// Gives an object its own colours, names, patterns and font attributes, as the record reader and the
// property setters do, so that copying and destroying them can be checked.
class DressedObject : public TestObject
{
  public:
    DressedObject() = default;
    DressedObject(const DressedObject &p_source) : TestObject(p_source) {}

    bool Dress()
    {
        if (!ZVMemoryNewArray(2, m_colors) || !ZVMemoryNewArray(2, m_color_names) ||
            !ZVMemoryNewArray(1, m_patterns) || !ZVMemoryNew(m_font_attributes))
            return false;
        m_color_count = 2;
        m_colors[0] = ZVColor{0xffff, 0, 0};
        m_colors[1] = ZVColor{0, 0, 0xffff};
        if (!ZVStringCreateWithCString("red", m_color_names[0]))
            return false;
        m_color_names[1] = nullptr;
        m_pattern_count = 1;
        m_patterns[0] = ZVObjectPattern{136, reinterpret_cast<ZVImagePattern *>(this)};
        m_color_mask = 0x3 | (0x1 << kZVObjectPatternMaskShift);
        m_font_flags = kZVObjectFontFlagHasFont | kZVObjectFontFlagHasSize;
        m_font_attributes->text_font = ZVValueRetain(ZVNAME("Helvetica"));
        m_font_attributes->text_size = 14;
        m_object_flags |= kZVObjectObjectFlagSecuredScript;
        return true;
    }
    // The acquired pattern is not the object's to copy; drop the stand-in before it reaches the release.
    void ForgetPatternForTest() { m_patterns[0].pattern = nullptr; }
};

// Stack S (a main stack without a file, made by the stack factory), its first card 1002, and what the
// test puts on it.
struct StackFixture : PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        stack = MakeRealStack("S");
        ASSERT_NE(stack, nullptr);
        ASSERT_TRUE(stack->EnsureCard());
        card = stack->GetCurrentCard();
        ASSERT_EQ(card->GetId(), 1002u);
    }
    void TearDown() override
    {
        // The stack deletes its card.
        delete stack;
        s_modifiers = 0;
        g_engine.emacs_key_bindings = false;
        g_engine.lock_messages = false;
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        ZVExecFinalizeGlobals();
        PoolFixture::TearDown();
    }
    static void SetScript(ZVObject *p_object, const char *p_script)
    {
        ZVAutoRelease<ZVStringRef> t_script;
        ASSERT_TRUE(ZVStringCreateWithCString(p_script, t_script.Out()));
        p_object->SetScriptText(t_script.Get());
    }
    std::string Text(ZVObject *p_object, uint32_t p_form)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!p_object->GetNames(p_form, t_text.Out()))
            return "<false>";
        return ZVStringGetCString(t_text.Get());
    }
    // Per test: the program installs the engine's own input table after static start-up.
    ZVSeamScope<ZVInputServices> input{g_zv_input_services, kFakeInput};
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
};

using ObjectTest = PoolFixture;
using ObjectNamesTest = StackFixture;
using ObjectKeyTest = StackFixture;
using ObjectMessageTest = StackFixture;
using ObjectScriptTest = StackFixture;
} // namespace

TEST_F(ObjectTest, NewObjectHasTheDefaultAttributes)
{
    TestObject t_object;
    EXPECT_EQ(t_object.GetFlags(), 2400u);
    EXPECT_TRUE(t_object.GetFlag(kZVObjectFlagShowBorder | kZVObjectFlagOpaque));
    EXPECT_TRUE(t_object.GetFlag(kZVObjectFlagThreeD) && t_object.GetFlag(kZVObjectFlagVisible));
    EXPECT_EQ(t_object.GetBorderWidth(), 2);
    EXPECT_EQ(t_object.GetShadowOffset(), 4);
    EXPECT_EQ(t_object.GetInk(), 3);
    EXPECT_EQ(t_object.GetOpacity(), 100);
    EXPECT_EQ(t_object.GetId(), 0u);
    EXPECT_TRUE(ZVNameIsEmpty(t_object.GetName()));
    EXPECT_TRUE(ZVStringIsEmpty(t_object.GetScript()));
    EXPECT_TRUE(ZVStringIsEmpty(t_object.GetToolTip()));
    EXPECT_EQ(t_object.GetOwner(), nullptr);
    EXPECT_EQ(t_object.GetHandle().Get(), &t_object);
    EXPECT_EQ(t_object.GetDeletedObjectPool(), ZVDeletedObjectsGetCurrentPool());
    EXPECT_TRUE(t_object.IsAlone());
    EXPECT_EQ(t_object.GetMinimumFileVersion(), 2400u);
}

TEST_F(ObjectTest, CopySharesNameAndScriptAndStartsFresh)
{
    TestObject t_owner(kZVChunkTypeCard, "card");
    DressedObject t_source;
    // Opened first, so that the pattern stands as if acquired while open.
    t_source.Open();
    ASSERT_TRUE(t_source.Dress());
    t_source.SetOwner(&t_owner);
    t_source.SetIdForTest(77);
    t_source.SetNameFromCString("Original");
    ZVAutoRelease<ZVStringRef> t_script;
    ASSERT_TRUE(ZVStringCreateWithCString("on mouseUp\nend mouseUp", t_script.Out()));
    t_source.SetScriptText(t_script.Get());
    t_source.Select();
    t_source.SetState(kZVObjectStateKeyFocused, true);

    DressedObject t_copy(t_source);
    EXPECT_EQ(t_copy.GetId(), 0u);
    EXPECT_EQ(t_copy.GetName(), t_source.GetName());
    EXPECT_EQ(t_copy.GetScript(), t_source.GetScript());
    EXPECT_FALSE(t_copy.GetState(kZVObjectStateSelected));
    EXPECT_TRUE(t_copy.GetState(kZVObjectStateKeyFocused));
    EXPECT_EQ(t_copy.GetHandlerList(), nullptr);
    EXPECT_FALSE(t_copy.IsOpen());
    EXPECT_EQ(t_copy.GetOwner(), &t_owner);
    EXPECT_NE(t_copy.GetHandleCell(), t_source.GetHandleCell());
    EXPECT_EQ(t_copy.GetHandle().Get(), &t_copy);
    EXPECT_TRUE(t_copy.IsAlone());

    // Colours are the copy's own arrays; names are shared values; patterns come without the acquired one.
    ASSERT_EQ(t_copy.GetColorCount(), 2);
    EXPECT_NE(t_copy.GetColors(), t_source.GetColors());
    EXPECT_EQ(t_copy.GetColors()[1].blue, 0xffff);
    EXPECT_EQ(t_copy.GetColorNames()[0], t_source.GetColorNames()[0]);
    EXPECT_EQ(t_copy.GetColorNames()[1], nullptr);
    EXPECT_EQ(t_copy.GetColorMask(), t_source.GetColorMask());
    ASSERT_EQ(t_copy.GetPatternCount(), 1);
    EXPECT_EQ(t_copy.GetPatterns()[0].image_id, 136u);
    EXPECT_EQ(t_copy.GetPatterns()[0].pattern, nullptr);
    ASSERT_NE(t_copy.GetFontAttributes(), nullptr);
    EXPECT_NE(t_copy.GetFontAttributes(), t_source.GetFontAttributes());
    EXPECT_EQ(t_copy.GetFontAttributes()->text_font, ZVNAME("Helvetica"));
    EXPECT_EQ(t_copy.GetFontAttributes()->text_size, 14);
    EXPECT_EQ(t_copy.ObjectFlagsForTest(), kZVObjectObjectFlagSecuredScript);

    t_source.ForgetPatternForTest();
    // Destroying both must release every value once: LeakSanitizer checks the rest at exit.
    EXPECT_GT(ZVValueGetRetainCount(t_source.GetColorNames()[0]), 1u);
}

TEST_F(ObjectTest, CopyOfAnObjectWhoseOwnerHasGoneHasTheDefaultStackOrNoOwner)
{
    TestObject *t_owner = new TestObject(kZVChunkTypeCard, "card");
    TestObject t_source;
    t_source.SetOwner(t_owner);
    t_owner->RemoveReferences();
    TestObject t_copy(t_source);
    // There is no default stack here.
    EXPECT_EQ(t_copy.GetOwner(), nullptr);
    EXPECT_FALSE(t_copy.GetOwnerHandle().IsBound());
    delete t_owner;
}

TEST_F(ObjectTest, DestroyingAnOpenObjectClosesItAndKillsItsHandles)
{
    TestObject *t_object = new TestObject;
    t_object->Open();
    t_object->Open();
    t_object->Close();
    EXPECT_TRUE(t_object->IsOpen());
    EXPECT_EQ(t_object->GetOpenCount(), 1u);
    ZVObjectHandle t_handle = t_object->GetHandle();
    delete t_object;
    EXPECT_EQ(t_handle.Get(), nullptr);
    EXPECT_EQ(t_handle.GetCell()->count, 1);
}

TEST_F(ObjectTest, ClosingAClosedObjectChangesNothing)
{
    TestObject t_object;
    t_object.Close();
    EXPECT_EQ(t_object.GetOpenCount(), 0u);
}

TEST_F(ObjectTest, IsDeletableNeedsALiveOwnerAndNoRunningHandler)
{
    TestObject t_card(kZVChunkTypeCard, "card");
    TestObject t_object;
    EXPECT_FALSE(t_object.IsDeletable());
    t_object.SetOwner(&t_card);
    EXPECT_TRUE(t_object.IsDeletable());
    t_object.RaiseBusyCount();
    EXPECT_FALSE(t_object.IsDeletable());
    t_object.LowerBusyCount();
    EXPECT_TRUE(t_object.IsDeletable());
}

TEST_F(ObjectTest, FlagSettersReportWhetherTheWordChanged)
{
    TestObject t_object;
    EXPECT_FALSE(t_object.ChangeFlag(kZVObjectFlagVisible, true));
    EXPECT_TRUE(t_object.ChangeFlag(kZVObjectFlagVisible, false));
    EXPECT_FALSE(t_object.GetFlag(kZVObjectFlagVisible));
    EXPECT_TRUE(t_object.ChangeExtraFlag(kZVObjectExtraFlagCantSelect, true));
    EXPECT_TRUE(t_object.ChangeState(kZVObjectStateGrab, true));
    EXPECT_EQ(t_object.GetStateWord(), kZVObjectStateGrab);
    t_object.SetState(kZVObjectStateGrab, false);
}

TEST_F(ObjectTest, NamesCompareCaselesslyAndReplaceTheOldName)
{
    TestObject t_object;
    ASSERT_TRUE(t_object.SetNameFromCString("Field One"));
    EXPECT_TRUE(t_object.HasName(ZVNAME("field one")));
    EXPECT_FALSE(t_object.HasName(ZVNAME("field two")));
    t_object.SetName(ZVNAME("Other"));
    EXPECT_TRUE(t_object.HasName(ZVNAME("OTHER")));
}

TEST_F(ObjectTest, VisibilityAndSelectabilityFollowOwningGroups)
{
    TestObject t_group(kZVChunkTypeGroup, "group");
    TestObject t_button;
    t_button.SetOwner(&t_group);
    EXPECT_TRUE(t_button.IsVisible(true));
    t_group.SetFlag(kZVObjectFlagVisible, false);
    EXPECT_TRUE(t_button.IsVisible(false));
    EXPECT_FALSE(t_button.IsVisible(true));

    EXPECT_TRUE(t_button.IsSelectable(true));
    t_group.SetExtraFlag(kZVObjectExtraFlagCantSelect, true);
    EXPECT_TRUE(t_button.IsSelectable(false));
    EXPECT_FALSE(t_button.IsSelectable(true));
}

TEST_F(ObjectTest, GroupContainsWhatLiesInsideItAtAnyDepth)
{
    TestObject t_outer(kZVChunkTypeGroup, "group"), t_inner(kZVChunkTypeGroup, "group");
    TestObject t_button, t_stranger;
    t_inner.SetOwner(&t_outer);
    t_button.SetOwner(&t_inner);
    EXPECT_TRUE(t_outer.Contains(&t_button));
    EXPECT_TRUE(t_outer.Contains(&t_outer));
    EXPECT_FALSE(t_inner.Contains(&t_outer));
    EXPECT_FALSE(t_outer.Contains(&t_stranger));
    // Only groups hold other objects.
    EXPECT_FALSE(t_button.Contains(&t_stranger));
    EXPECT_TRUE(t_button.Contains(&t_button));
}

TEST_F(ObjectTest, FocusNextWantsATraversableVisibleEnabledUnfocusedObject)
{
    struct Case
    {
        uint32_t flags;
        uint32_t state;
        bool expected;
    } const t_cases[] = {
        {kZVObjectFlagTraversalOn | kZVObjectFlagVisible, 0, true},
        {kZVObjectFlagVisible, 0, false},
        {kZVObjectFlagTraversalOn, 0, false},
        {kZVObjectFlagTraversalOn | kZVObjectFlagVisible | kZVObjectFlagDisabled, 0, false},
        {kZVObjectFlagTraversalOn | kZVObjectFlagVisible, kZVObjectStateKeyFocused, false},
    };
    for (const Case &t_case : t_cases)
    {
        TestObject t_object;
        t_object.SetFlag(0xffffffff, false);
        t_object.SetFlag(t_case.flags, true);
        t_object.SetState(t_case.state, true);
        EXPECT_EQ(t_object.FocusNext(), t_case.expected) << std::hex << t_case.flags << " " << t_case.state;
        EXPECT_EQ(t_object.FocusPrevious(), t_case.expected);
    }
}

TEST_F(ObjectTest, VisitGoesDepthFirstAndStopsWhenTheVisitorSaysSo)
{
    struct Recorder : ZVObjectVisitor
    {
        bool OnObject(ZVObject *) override
        {
            calls += 1;
            return answer;
        }
        int calls = 0;
        bool answer = true;
    } t_visitor;
    TestObject t_object;
    EXPECT_TRUE(t_object.Visit(kZVVisitStyleDepthFirst, 0, &t_visitor));
    t_visitor.answer = false;
    EXPECT_FALSE(t_object.Visit(kZVVisitStyleDepthLast, 0, &t_visitor));
    EXPECT_EQ(t_visitor.calls, 2);
}

TEST_F(ObjectTest, ShapeAndRectangleAreTheObjectsRectangle)
{
    struct Bordered : TestObject
    {
        uint16_t GetFocusBorderWidth() const override { return 2; }
    } t_object;
    t_object.SetRectangle(ZVRectangle{10, 20, 100, 50});
    ZVObjectShape t_shape;
    ASSERT_TRUE(t_object.GetShape(t_shape));
    EXPECT_EQ(t_shape.kind, kZVObjectShapeKindRectangle);
    EXPECT_TRUE(ZVRectangleIsEqual(t_shape.rectangle, ZVRectangle{10, 20, 100, 50}));
    EXPECT_TRUE(ZVRectangleIsEqual(t_object.GetRectangle(false), ZVRectangle{10, 20, 100, 50}));
    EXPECT_TRUE(ZVRectangleIsEqual(t_object.GetRectangle(true), ZVRectangle{8, 18, 104, 54}));
}

TEST_F(ObjectMessageTest, RefusedMessagesReachNoHandler)
{
    TestObject t_button;
    t_button.SetOwner(card);
    t_button.SetMessagesEnabled(false);
    EXPECT_EQ(t_button.Message(ZVNAME("mouseUp")), kZVExecStatusNotHandled);
    t_button.SetMessagesEnabled(true);
    g_engine.lock_messages = true;
    EXPECT_EQ(t_button.Message(ZVNAME("mouseUp")), kZVExecStatusNotHandled);
    g_engine.lock_messages = false;
    // An object without a live owner is a template: it gets no messages.
    TestObject t_template;
    t_template.Message(ZVNAME("mouseUp"));
    EXPECT_TRUE(t_template.received.empty());
    EXPECT_TRUE(t_button.received.empty());
    t_button.Message(ZVNAME("mouseUp"));
    EXPECT_EQ(t_button.received, std::vector<std::string>{"mouseUp"});
}

TEST_F(ObjectMessageTest, ValueAndNumberFormsSendTheirParametersInOrder)
{
    ParamObject t_button;
    t_button.SetOwner(card);
    t_button.MessageWithValue(ZVNAME("one"), ZVSTR("a"));
    t_button.MessageWithTwoValues(ZVNAME("two"), ZVSTR("a"), nullptr);
    t_button.MessageWithThreeValues(ZVNAME("three"), ZVSTR("a"), ZVSTR("b"), ZVSTR("c"));
    t_button.MessageWithFourValues(ZVNAME("four"), ZVSTR("a"), ZVSTR("b"), ZVSTR("c"), ZVSTR("d"));
    t_button.MessageWithNumber(ZVNAME("n1"), 7);
    t_button.MessageWithTwoNumbers(ZVNAME("n2"), 3, 2.5);
    t_button.MessageWithThreeNumbers(ZVNAME("n3"), -1, 0, 1e3);
    t_button.MessageWithFourNumbers(ZVNAME("n4"), 1, 2, 3, 0.125);
    EXPECT_EQ(t_button.calls, (std::vector<std::string>{"one(a)", "two(a,)", "three(a,b,c)", "four(a,b,c,d)",
                                                        "n1(7)", "n2(3,2.5)", "n3(-1,0,1000)",
                                                        "n4(1,2,3,0.125)"}));
}

TEST_F(ObjectMessageTest, DispatchReachesTheObjectWithoutTheDeliveryChecks)
{
    ParamObject t_button;
    t_button.SetOwner(card);
    t_button.handler = [](TestObject *, const std::string &) { return kZVExecStatusNormal; };
    g_engine.lock_messages = true;
    EXPECT_EQ(t_button.Message(ZVNAME("mouseUp")), kZVExecStatusNotHandled);
    EXPECT_TRUE(t_button.calls.empty());
    ZVParameter t_parameter;
    t_parameter.SetValueRef(ZVSTR("x"));
    EXPECT_EQ(t_button.Dispatch(kZVScriptHandlerKindMessage, ZVNAME("mouseUp"), &t_parameter), kZVExecStatusNormal);
    EXPECT_EQ(t_button.calls, std::vector<std::string>{"mouseUp(x)"});
    // The target is the receiver only while the path runs.
    EXPECT_EQ(ZVEngineGetTargetObject(), nullptr);
}

TEST_F(ObjectNamesTest, NameAndIdFormsOfAnUnnamedButtonOnACard)
{
    TestObject t_button;
    t_button.SetIdForTest(1003);
    t_button.SetOwner(card);
    struct Case
    {
        uint32_t form;
        const char *expected;
    } const t_cases[] = {
        {kZVObjectNameFormName, "button id 1003"},
        {kZVObjectNameFormAbbreviatedName, "button id 1003"},
        {kZVObjectNameFormShortName, "button id 1003"},
        {kZVObjectNameFormId, "1003"},
        {kZVObjectNameFormShortId, "1003"},
        {kZVObjectNameFormAbbreviatedId, "button id 1003"},
        {kZVObjectNameFormLongName, "button id 1003 of card id 1002 of stack \"S\""},
        {kZVObjectNameFormLongId, "button id 1003 of card id 1002 of stack \"S\""},
        {kZVObjectNameFormLongNameNoFilePaths, "button id 1003 of card id 1002 of stack \"S\""},
        {1, "<false>"},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(Text(&t_button, t_case.form), t_case.expected) << "form " << t_case.form;
}

TEST_F(ObjectNamesTest, NameFormsOfANamedButton)
{
    TestObject t_button;
    t_button.SetIdForTest(1004);
    t_button.SetOwner(card);
    t_button.SetNameFromCString("OK");
    EXPECT_EQ(Text(&t_button, kZVObjectNameFormName), "button \"OK\"");
    EXPECT_EQ(Text(&t_button, kZVObjectNameFormShortName), "OK");
    EXPECT_EQ(Text(&t_button, kZVObjectNameFormLongName), "button \"OK\" of card id 1002 of stack \"S\"");
    EXPECT_EQ(Text(&t_button, kZVObjectNameFormLongId), "button id 1004 of card id 1002 of stack \"S\"");
}

TEST_F(ObjectNamesTest, GroupOfAStackReadsAsBackgroundAndTemplatesHaveTheirOwnName)
{
    TestObject t_group(kZVChunkTypeGroup, "group");
    t_group.SetIdForTest(1010);
    t_group.SetOwner(stack);
    EXPECT_EQ(Text(&t_group, kZVObjectNameFormLongId), "bkgnd id 1010 of stack \"S\"");
    t_group.SetNameFromCString("Nav");
    EXPECT_EQ(Text(&t_group, kZVObjectNameFormLongName), "bkgnd \"Nav\" of stack \"S\"");

    TestObject t_field(kZVChunkTypeField, "field");
    EXPECT_EQ(Text(&t_field, kZVObjectNameFormLongName), "the templateField");
    TestObject t_unnamed_stack(kZVChunkTypeStack, "stack");
    EXPECT_EQ(Text(&t_unnamed_stack, kZVObjectNameFormLongName), "");
}

TEST_F(ObjectNamesTest, AnObjectThatCannotBeDeletedRecordsWhyWithoutFailing)
{
    TestObject t_button;
    t_button.SetOwner(card);
    t_button.RaiseBusyCount();
    EXPECT_FALSE(t_button.IsDeletable());
    EXPECT_FALSE(ZVErrorIsPending());
    t_button.LowerBusyCount();
}

TEST_F(ObjectScriptTest, ScriptThatFailsToParseIsReportedOnceUntilAForcedParse)
{
    ParamObject t_button;
    t_button.SetIdForTest(1003);
    t_button.SetOwner(card);
    EXPECT_TRUE(t_button.ParseScript(true, false));
    SetScript(&t_button, "on mouseUp\n");
    EXPECT_FALSE(t_button.ParseScript(true, false));
    EXPECT_FALSE(t_button.ParseScript(true, false));
    ASSERT_EQ(t_button.calls.size(), 1u);
    // The scanner's own line comes first; the object's line names the script that failed.
    const std::string &t_report = t_button.calls[0];
    EXPECT_EQ(t_report.rfind("scriptParsingError(", 0), 0u) << t_report;
    EXPECT_NE(t_report.find("\n1,0,0,button id 1003 of card id 1002 of stack \"S\")"), std::string::npos) << t_report;
    EXPECT_TRUE(g_parse_errors.IsEmpty());
    EXPECT_NE(t_button.GetHandlerFlags() & kZVHandlerFlagParseFailed, 0);
    EXPECT_EQ(t_button.GetHandlerList(), nullptr);
    EXPECT_EQ(t_button.FindHandler(kZVScriptHandlerKindMessage, ZVNAME("mouseUp")), nullptr);
    EXPECT_FALSE(t_button.ParseScript(true, true));
    EXPECT_EQ(t_button.calls.size(), 2u);

    // Mended, the forced parse succeeds and the failure bit goes.
    SetScript(&t_button, "on mouseUp\nend mouseUp\n");
    EXPECT_TRUE(t_button.ParseScript(true, true));
    EXPECT_EQ(t_button.GetHandlerFlags() & kZVHandlerFlagParseFailed, 0);
    EXPECT_EQ(t_button.calls.size(), 2u);

    // While a handler of the object runs, its list is not parsed again under it.
    ZVScriptHandler *t_running = t_button.FindHandler(kZVScriptHandlerKindMessage, ZVNAME("mouseUp"));
    ASSERT_NE(t_running, nullptr);
    t_button.RaiseBusyCount();
    SetScript(&t_button, "on mouseDown\nend mouseDown\n");
    EXPECT_FALSE(t_button.ParseScript(true, true));
    EXPECT_EQ(t_button.FindHandler(kZVScriptHandlerKindMessage, ZVNAME("mouseUp")), t_running);
    t_button.LowerBusyCount();
    EXPECT_TRUE(t_button.ParseScript(true, true));
    EXPECT_NE(t_button.FindHandler(kZVScriptHandlerKindMessage, ZVNAME("mouseDown")), nullptr);

    // Without a live owner nothing is parsed.
    TestObject t_template;
    SetScript(&t_template, "on mouseUp\n");
    EXPECT_TRUE(t_template.ParseScript(true, false));
    EXPECT_EQ(t_template.GetHandlerList(), nullptr);
}

TEST_F(ObjectScriptTest, HandlerFlagsSayWhichFrequentMessagesTheOwnScriptHandles)
{
    TestObject t_button;
    t_button.SetOwner(card);
    SetScript(&t_button, "on idle\nend idle\n"
                         "before mouseStillDown\nend mouseStillDown\n"
                         "after closeControl\nend closeControl\n"
                         "private on mouseWithin\nend mouseWithin\n"
                         "function openControl\nend openControl\n");
    ASSERT_TRUE(t_button.ParseScript(false, false));
    // A private handler and a function do not answer the message.
    EXPECT_EQ(t_button.GetHandlerFlags(),
              kZVHandlerFlagIdle | kZVHandlerFlagMouseStillDown | kZVHandlerFlagCloseControl);
    EXPECT_TRUE(t_button.HasMessageHandler(ZVNAME("IDLE")));
    EXPECT_FALSE(t_button.HasMessageHandler(ZVNAME("mouseWithin")));
}

TEST_F(ObjectScriptTest, FindHandlerLooksUpOneKindOfTheOwnScript)
{
    TestObject t_button;
    t_button.SetOwner(card);
    SetScript(&t_button, "on mouseUp\nend mouseUp\nfunction twice x\n  return x * 2\nend twice\n"
                         "private on hidden\nend hidden\n");
    // Parsed on demand.
    ZVScriptHandler *t_handler = t_button.FindHandler(kZVScriptHandlerKindFunction, ZVNAME("TWICE"));
    ASSERT_NE(t_handler, nullptr);
    EXPECT_NE(t_button.GetHandlerList(), nullptr);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(t_handler->GetName(), ZVNAME("twice")));
    EXPECT_EQ(t_button.FindHandler(kZVScriptHandlerKindMessage, ZVNAME("twice")), nullptr);
    EXPECT_NE(t_button.FindHandler(kZVScriptHandlerKindMessage, ZVNAME("mouseUp")), nullptr);
    EXPECT_EQ(t_button.FindHandler(kZVScriptHandlerKindNone, ZVNAME("mouseUp")), nullptr);
    EXPECT_EQ(t_button.FindHandler(7, ZVNAME("mouseUp")), nullptr);
    EXPECT_TRUE(t_button.HasPrivateHandler(ZVNAME("hidden")));
    EXPECT_FALSE(t_button.HasPrivateHandler(ZVNAME("mouseUp")));
    EXPECT_FALSE(t_button.HasMessageHandler(ZVNAME("hidden")));
}

TEST_F(ObjectScriptTest, AnIdleHandlerIsScheduledWhenTheScriptOfAnOpenObjectIsParsed)
{
    g_engine.screen = new ZVScreen();
    TestObject t_button;
    t_button.SetOwner(card);
    SetScript(&t_button, "on idle\nend idle\n");
    ASSERT_TRUE(t_button.ParseScript(false, false));
    EXPECT_EQ(g_engine.screen->CountPendingMessages(), 0u) << "a closed object has no idle";
    t_button.Open();
    ASSERT_TRUE(t_button.ParseScript(false, true));
    ASSERT_EQ(g_engine.screen->CountPendingMessages(), 1u);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(g_engine.screen->GetPendingMessage(0).name, ZVNAME("idle")));
    // Parsing again replaces the pending idle rather than adding another.
    ASSERT_TRUE(t_button.ParseScript(false, true));
    EXPECT_EQ(g_engine.screen->CountPendingMessages(), 1u);
    t_button.Close();
    ZVScreenCancelMessages(&t_button, nullptr);
    delete g_engine.screen;
    g_engine.screen = nullptr;
}

TEST_F(ObjectScriptTest, SetStringPropQuietAnswersWhetherTheSetWorkedAndLeavesNoErrors)
{
    TestObject t_button;
    t_button.SetOwner(card);
    EXPECT_TRUE(t_button.SetStringPropQuiet(kZVPropertyIdAltId, ZVSTR("12")));
    EXPECT_EQ(t_button.GetAltId(), 12);
    EXPECT_FALSE(t_button.SetStringPropQuiet(kZVPropertyIdAltId, ZVSTR("twelve")));
    EXPECT_EQ(t_button.GetAltId(), 12);
    EXPECT_FALSE(t_button.SetStringPropQuiet(9999, ZVSTR("1")));
    EXPECT_TRUE(g_exec_errors.IsEmpty());
}

TEST_F(ObjectNamesTest, DueMessageIsSentAndIdleOnlyToAnOpenObjectWhoseScriptHandlesIt)
{
    TestObject t_button;
    t_button.SetOwner(card);
    t_button.handler = [](TestObject *, const std::string &) { return kZVExecStatusNormal; };
    t_button.Timer(ZVNAME("myMessage"), nullptr);
    EXPECT_EQ(t_button.received, std::vector<std::string>{"myMessage"});

    t_button.received.clear();
    t_button.SetHandlerFlagsForTest(kZVHandlerFlagIdle);
    t_button.Timer(ZVNAME("idle"), nullptr);
    EXPECT_TRUE(t_button.received.empty()) << "idle sent to a closed object";
    t_button.Open();
    t_button.SetHandlerFlagsForTest(0);
    t_button.Timer(ZVNAME("idle"), nullptr);
    EXPECT_TRUE(t_button.received.empty()) << "idle sent to an object without an idle handler";
    t_button.SetHandlerFlagsForTest(kZVHandlerFlagIdle);
    uint32_t t_tool = g_engine.tool;
    g_engine.tool = kZVToolPointer;
    // The pointer tool applies in a stack open in a top-level window (any other stack browses).
    stack->Open();
    ASSERT_EQ(stack->GetMode(), uint32_t(kZVWindowModeTopLevel));
    t_button.Timer(ZVNAME("idle"), nullptr);
    EXPECT_TRUE(t_button.received.empty()) << "idle sent while not browsing";
    g_engine.tool = kZVToolBrowse;
    t_button.Timer(ZVNAME("idle"), nullptr);
    EXPECT_EQ(t_button.received, std::vector<std::string>{"idle"});
    g_engine.tool = t_tool;
    t_button.Close();
    stack->Close();
}

TEST_F(ObjectScriptTest, ADueMessageNobodyTakesRunsAsALineOfTheScriptUnlessAPrivateHandlerHasItsName)
{
    ParamObject t_button;
    t_button.SetOwner(card);
    ZVParameter t_first;
    t_first.SetValueRef(ZVSTR("42"));
    // The line "myMessage 42" calls the handler myMessage along the object's path, which nobody has either:
    // the run fails, and its errors are not kept.
    t_button.Timer(ZVNAME("myMessage"), &t_first);
    EXPECT_EQ(t_button.calls, (std::vector<std::string>{"myMessage(42)", "myMessage(42)"}));
    EXPECT_TRUE(g_exec_errors.IsEmpty());

    t_button.calls.clear();
    SetScript(&t_button, "private on myMessage\nend myMessage\n");
    t_button.Timer(ZVNAME("myMessage"), &t_first);
    EXPECT_EQ(t_button.calls, std::vector<std::string>{"myMessage(42)"});
}

TEST_F(ObjectNamesTest, HelpGoesBackToTheToolUsedBeforeTheHelpTool)
{
    uint32_t t_tool = g_engine.tool, t_old_tool = g_engine.old_tool;
    g_engine.tool = kZVToolHelp;
    g_engine.old_tool = kZVToolPointer;
    TestObject t_button;
    t_button.SetOwner(card);
    t_button.SendHelp();
    EXPECT_EQ(g_engine.tool, kZVToolPointer);
    t_button.EditScript(nullptr);
    EXPECT_EQ(t_button.received, (std::vector<std::string>{"help", "editScript"}));
    g_engine.tool = t_tool;
    g_engine.old_tool = t_old_tool;
}

TEST_F(ObjectTest, PropertyChangesMarkOnlyObjectsWithListenersAndNotForThePropertySet)
{
    TestObject t_object;
    t_object.SignalPropertyChanged(1);
    EXPECT_EQ(t_object.GetListenerFlags(), 0);
    t_object.SetListenerFlagsForTest(kZVObjectListenerFlagRegistered);
    t_object.SignalPropertyChanged(kZVPropertyIdCustomPropertySet);
    EXPECT_EQ(t_object.GetListenerFlags(), kZVObjectListenerFlagRegistered);
    t_object.SignalPropertyChanged(1);
    EXPECT_NE(t_object.GetListenerFlags() & kZVObjectListenerFlagPropertyChanged, 0);
}

namespace
{
struct KeyCase
{
    uint32_t key;
    const char *text;
    std::set<std::string> handled;
    std::vector<std::string> expected;
    bool used;
};
} // namespace

TEST_F(ObjectKeyTest, KeyDownTurnsKeysIntoMessagesUntilOneIsHandled)
{
    const KeyCase t_cases[] = {
        {'a', "a", {}, {"rawKeyDown", "keyDown"}, false},
        {'a', "a", {"rawKeyDown"}, {"rawKeyDown"}, true},
        {'a', "a", {"keyDown"}, {"rawKeyDown", "keyDown"}, true},
        {0xff0d, "\r", {}, {"rawKeyDown", "returnKey"}, false},
        {0xff8d, "\r", {"enterKey"}, {"rawKeyDown", "enterKey"}, true},
        {0xff1b, "", {}, {"rawKeyDown", "escapeKey"}, false},
        {0xff51, "", {"arrowKey"}, {"rawKeyDown", "arrowKey"}, true},
        {0xff08, "", {}, {"rawKeyDown", "backspaceKey"}, false},
        {0xffff, "", {}, {"rawKeyDown", "deleteKey"}, false},
        {0xff09, "\t", {}, {"rawKeyDown", "tabKey"}, false},
        {0xffbe, "", {}, {"rawKeyDown", "functionKey", "help"}, false},
        {0xffc0, "", {"functionKey"}, {"rawKeyDown", "functionKey"}, true},
        {0x1004ff02, "", {}, {"rawKeyDown", "copyKey"}, false},
        {0x1004ff6a, "", {"help"}, {"rawKeyDown", "help"}, true},
        // Insert without control or shift sends nothing of its own.
        {0xff63, "", {}, {"rawKeyDown"}, false},
        // A key without text sends no keyDown.
        {0x20ac, "", {}, {"rawKeyDown"}, false},
    };
    for (const KeyCase &t_case : t_cases)
    {
        TestObject t_button;
        t_button.SetOwner(card);
        std::set<std::string> t_handled = t_case.handled;
        t_button.handler = [t_handled](TestObject *, const std::string &p_name) {
            return t_handled.count(p_name) != 0 ? kZVExecStatusNormal : kZVExecStatusNotHandled;
        };
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_text.Out()));
        EXPECT_EQ(t_button.KeyDown(t_text.Get(), t_case.key), t_case.used) << std::hex << t_case.key;
        EXPECT_EQ(t_button.received, t_case.expected) << std::hex << t_case.key;
    }
}

TEST_F(ObjectKeyTest, KeyMessagesCarryTheKeyCodeOrTheKeysText)
{
    struct Case
    {
        uint32_t key;
        const char *text;
        uint32_t modifiers;
        bool emacs;
        std::vector<std::string> expected;
    } const t_cases[] = {
        {'a', "a", 0, false, {"rawKeyDown(97)", "keyDown(a)"}},
        {0xffc0, "", 0, false, {"rawKeyDown(65472)", "functionKey(3)"}},
        {0xffbe, "", 0, false, {"rawKeyDown(65470)", "functionKey(1)", "help()"}},
        {0xff53, "", 0, false, {"rawKeyDown(65363)", "arrowKey(right)"}},
        // Codes beyond the byte range go as their number, except the keypad block.
        {0x20ac, "\x80", 2, false, {"rawKeyDown(8364)", "commandKeyDown(8364)"}},
        {'x', "x", 4, false, {"rawKeyDown(120)", "optionKeyDown(x)"}},
        {'c', "c", 2, false, {"rawKeyDown(99)", "commandKeyDown(c)", "copyKey"}},
        {'c', "c", 2, true, {"rawKeyDown(99)", "commandKeyDown(c)"}},
        {0xffff, "", 1, false, {"rawKeyDown(65535)", "cutKey"}},
        {0xff08, "", 4, false, {"rawKeyDown(65288)", "undoKey"}},
    };
    for (const Case &t_case : t_cases)
    {
        ParamObject t_button;
        t_button.SetOwner(card);
        s_modifiers = t_case.modifiers;
        g_engine.emacs_key_bindings = t_case.emacs;
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithNativeChars(t_case.text, uint32_t(strlen(t_case.text)), t_text.Out()));
        t_button.KeyDown(t_text.Get(), t_case.key);
        EXPECT_EQ(t_button.calls, t_case.expected) << std::hex << t_case.key;
    }
}

TEST_F(ObjectKeyTest, KeyUpSendsKeyUpOnlyForPrintableNonArrowKeys)
{
    const KeyCase t_cases[] = {
        {'a', "a", {}, {"rawKeyUp", "keyUp"}, false},
        {'a', "a", {"keyUp"}, {"rawKeyUp", "keyUp"}, true},
        {'a', "a", {"rawKeyUp"}, {"rawKeyUp"}, true},
        {0xff09, "\t", {}, {"rawKeyUp"}, false},
        {0xff52, "x", {}, {"rawKeyUp"}, false},
    };
    for (const KeyCase &t_case : t_cases)
    {
        TestObject t_button;
        t_button.SetOwner(card);
        std::set<std::string> t_handled = t_case.handled;
        t_button.handler = [t_handled](TestObject *, const std::string &p_name) {
            return t_handled.count(p_name) != 0 ? kZVExecStatusNormal : kZVExecStatusNotHandled;
        };
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.text, t_text.Out()));
        EXPECT_EQ(t_button.KeyUp(t_text.Get(), t_case.key), t_case.used) << std::hex << t_case.key;
        EXPECT_EQ(t_button.received, t_case.expected) << std::hex << t_case.key;
    }
}

TEST_F(ObjectKeyTest, MouseEventsAreNotTakenWithoutAGrab)
{
    TestObject t_button;
    t_button.SetOwner(card);
    EXPECT_FALSE(t_button.MouseDown(1));
    EXPECT_FALSE(t_button.MouseUp(1));
    EXPECT_FALSE(t_button.MouseMove(5, 5));
    EXPECT_FALSE(t_button.DoubleDown(1));
    t_button.DragStart();
    EXPECT_EQ(t_button.received, std::vector<std::string>{"dragStart"});
    // Ending a grab that is not held changes nothing; ending a held one clears its bits.
    t_button.EndMouseGrab(true, true);
    t_button.SetState(kZVObjectStateGrab | kZVObjectStateGrabPress, true);
    t_button.EndMouseGrab(true, true);
    EXPECT_EQ(t_button.GetStateWord(), 0u);
}
