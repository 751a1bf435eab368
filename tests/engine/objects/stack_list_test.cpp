#include "engine/objects/stack_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/control_kinds.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/input_services.h"
#include "engine/objects/menu_services.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "tests/engine/objects/test_object.h"

namespace
{
// The plain screen makes no windows, and the window steps of the stack class (its modal wait among them)
// are the screen's. So the tests mark a stack open in a mode with the object's open count and the stack's
// mode field, as its window layer would leave them, without running the open sequence.
void MarkOpen(ZVStack *p_stack, uint32_t p_mode)
{
    p_stack->SetModeField(p_mode);
    if (p_mode != kZVStackModeClosed)
        p_stack->ZVObject::Open();
}

// The modal-blocking rules concern windows only: this stack of the stack class has a stand-in window (its
// own address), which no stack can get on this host otherwise. It changes no behaviour.
class WindowedStack : public ZVStack
{
  public:
    void GiveWindow() { m_window = this; }
};

ZVObject *s_menu_bar = nullptr;
uint32_t s_modifier_state = 0;

// ---- The window and menu operations of these tests.

static ZVObject *FakeGetMenuBar()
{
    return s_menu_bar;
}

static void FakeSetModifierState(uint32_t p_modifiers)
{
    s_modifier_state = p_modifiers;
}

static const ZVMenuServices kFakeMenus = [] {
    ZVMenuServices t_ops = g_zv_menu_services.GetDefaults();
    t_ops.get_menu_bar = FakeGetMenuBar;
    return t_ops;
}();

static const ZVInputServices kFakeInput = [] {
    ZVInputServices t_ops = g_zv_input_services.GetDefaults();
    t_ops.set_modifier_state = FakeSetModifierState;
    return t_ops;
}();

struct StackListTest : PoolFixture
{
    ZVSeamScope<ZVMenuServices> menus{g_zv_menu_services, kFakeMenus};
    ZVSeamScope<ZVInputServices> input{g_zv_input_services, kFakeInput};

    void SetUp() override
    {
        PoolFixture::SetUp();
        g_engine.raise_palettes = true;
        s_menu_bar = nullptr;
        ASSERT_TRUE(ZVNameConstantTableCreate());
        ASSERT_TRUE(ZVDispatcherInitialize());
    }
    void TearDown() override
    {
        for (ZVButton *t_button : buttons)
            delete t_button;
        list.~ZVStackList();
        new (&list) ZVStackList(true);
        // The dispatcher deletes what it holds: the test's stacks leave it first.
        for (ZVStack *t_stack : stacks)
            g_dispatcher->RemoveTransientStack(t_stack);
        ZVDispatcherFinalize();
        for (ZVStack *t_stack : stacks)
        {
            while (t_stack->IsOpen())
                t_stack->ZVObject::Close();
            delete t_stack;
        }
        for (TestObject *t_object : others)
        {
            t_object->SetOwner(nullptr);
            delete t_object;
        }
        ZVNameConstantTableRelease();
        PoolFixture::TearDown();
    }
    // A stack made by the stack factory (with p_windowed, one with a stand-in window), open in the mode and
    // added to the test's list.
    ZVStack *Open(const char *p_name, uint32_t p_mode, bool p_windowed = false)
    {
        ZVStack *t_stack = p_windowed ? new WindowedStack() : MakeRealStack(p_name);
        t_stack->SetNameFromCString(p_name);
        MarkOpen(t_stack, p_mode);
        if (p_windowed)
            static_cast<WindowedStack *>(t_stack)->GiveWindow();
        stacks.push_back(t_stack);
        EXPECT_TRUE(list.Add(t_stack));
        return t_stack;
    }
    std::string Order()
    {
        std::string t_order;
        for (uint32_t i = 0; i < list.Count(); i++)
            t_order += std::string(i == 0 ? "" : " ") + ZVStringGetCString(ZVNameGetString(list.GetAt(i)->GetName()));
        return t_order;
    }
    std::string TopName()
    {
        ZVObject *t_top = list.GetTopStack();
        return t_top == nullptr ? "<none>" : ZVStringGetCString(ZVNameGetString(t_top->GetName()));
    }

    // An object of the type that logs the messages it receives, owned by the stack so that messages reach it.
    TestObject *Holder(ZVStack *p_stack, ZVChunkType p_type = kZVChunkTypeGroup, const char *p_name = "group")
    {
        TestObject *t_holder = new TestObject(p_type, p_name);
        t_holder->SetOwner(p_stack);
        others.push_back(t_holder);
        return t_holder;
    }
    // A button of the button class inside the holder: what its activation sends passes on to the holder.
    ZVButton *RealButton(ZVObject *p_owner)
    {
        ZVButton *t_button = ZVButtonCast(ZVButtonCreate());
        t_button->SetOwner(p_owner);
        buttons.push_back(t_button);
        return t_button;
    }

    ZVStackList list{true};
    std::vector<ZVStack *> stacks;
    std::vector<TestObject *> others;
    std::vector<ZVButton *> buttons;
};
} // namespace

// ---- Ordering and the top stack.

TEST_F(StackListTest, ADocumentGoesBehindAnOpenPaletteOnlyWhileRaisePalettesIsOn)
{
    struct Case
    {
        bool raise_palettes;
        const char *order;
    } const t_cases[] = {{true, "palette doc old"}, {false, "doc palette old"}};
    for (const Case &t_case : t_cases)
    {
        g_engine.raise_palettes = t_case.raise_palettes;
        list.~ZVStackList();
        new (&list) ZVStackList(true);
        Open("old", kZVStackModeTopLevel);
        Open("palette", kZVStackModePalette);
        Open("doc", kZVStackModeTopLevel);
        EXPECT_EQ(Order(), t_case.order) << t_case.raise_palettes;
        EXPECT_EQ(TopName(), "doc");
    }
}

TEST_F(StackListTest, AModalDialogStaysAboveASheetButNotTheOtherWayRound)
{
    ZVStack *t_modal = Open("modal", kZVStackModeModal);
    ZVStack *t_sheet = Open("sheet", kZVStackModeSheet);
    EXPECT_EQ(Order(), "modal sheet");
    list.BringToTop(t_modal);
    EXPECT_EQ(Order(), "modal sheet");
    list.BringToTop(t_sheet);
    EXPECT_EQ(Order(), "modal sheet");
}

TEST_F(StackListTest, TheTopStackIsTheFrontmostOfTheLowestModeThatMayBeTop)
{
    ZVStack *t_palette = Open("palette", kZVStackModePalette);
    EXPECT_EQ(TopName(), "palette");
    ZVStack *t_doc = Open("doc", kZVStackModeTopLevel);
    ZVStack *t_help = Open("help", kZVStackModeTopLevel);
    t_help->SetState(kZVStackStateNeverTop, true);
    list.BringToTop(nullptr);
    EXPECT_EQ(TopName(), "doc");
    EXPECT_EQ(ZVEngineGetTopStack(), nullptr) << "the engine's list is another instance";

    list.Remove(t_doc);
    EXPECT_EQ(TopName(), "palette");
    EXPECT_TRUE(list.GetChanged());
    list.Remove(t_help);
    list.Remove(t_palette);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(TopName(), "<none>");
}

TEST_F(StackListTest, WithoutOrderingTheListKeepsTheOrderOfOpening)
{
    list.~ZVStackList();
    new (&list) ZVStackList(false);
    Open("one", kZVStackModePalette);
    Open("two", kZVStackModeTopLevel);
    EXPECT_EQ(Order(), "one two");
    EXPECT_EQ(TopName(), "<none>");
}

TEST_F(StackListTest, OpenStackNamesLeaveOutMenusAndTransientStacks)
{
    Open("main", kZVStackModeTopLevel);
    ZVStack *t_menu = Open("menu", kZVStackModeTopLevel);
    TestObject *t_button = new TestObject(kZVChunkTypeButton, "button");
    others.push_back(t_button);
    t_menu->SetOwner(t_button);
    ZVStack *t_tooltip = Open("tooltip", kZVStackModeTopLevel);
    g_dispatcher->AppendTransientStack(t_tooltip);
    EXPECT_EQ(Order(), "tooltip menu main");

    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_names;
    ASSERT_TRUE(list.GetNames(t_context, 0, t_names.Out()));
    EXPECT_EQ(std::string(ZVStringGetCString(t_names.Get())), "main");
    EXPECT_EQ(list.GetNth(1), nullptr);
    EXPECT_EQ(list.GetNth(3), list.GetAt(2));
    EXPECT_EQ(list.GetNth(4), nullptr);
    t_menu->SetOwner(nullptr);
}

TEST_F(StackListTest, RaisingPalettesBringsVisibleFloatingWindowsInFrontOfDocuments)
{
    g_engine.raise_palettes = false;
    ZVStack *t_palette = Open("palette", kZVStackModePalette, true);
    Open("hidden", kZVStackModePalette)->SetFlag(kZVObjectFlagVisible, false);
    ZVStack *t_doc = Open("doc", kZVStackModeTopLevel);
    EXPECT_EQ(Order(), "doc hidden palette");
    EXPECT_EQ(list.RaisePalettes(t_doc), nullptr);

    g_engine.raise_palettes = true;
    ASSERT_NE(t_palette->GetWindow(), nullptr);
    EXPECT_EQ(list.RaisePalettes(t_doc), t_palette->GetWindow());
    EXPECT_EQ(Order(), "palette doc hidden");
}

TEST_F(StackListTest, AModalDialogBlocksTheWindowsBehindItAndASheetOnlyItsParent)
{
    ZVStack *t_doc = Open("doc", kZVStackModeTopLevel, true);
    ZVStack *t_other = Open("other", kZVStackModeTopLevel, true);
    ZVStack *t_sheet = Open("sheet", kZVStackModeSheet, true);
    t_sheet->SetParentStack(t_doc);
    list.UpdateModalBlocking(nullptr, false);
    EXPECT_TRUE(t_doc->GetState(kZVStackStateBlocked));
    // Blocking stores nothing: the flags word's 0x100000 is windowManagerPlace in a stack file.
    EXPECT_FALSE(t_doc->GetFlag(0x100000));
    EXPECT_FALSE(t_doc->IsWindowEnabled());
    EXPECT_FALSE(t_other->GetState(kZVStackStateBlocked));
    EXPECT_TRUE(t_other->IsWindowEnabled());

    ZVStack *t_modal = Open("modal", kZVStackModeModal, true);
    list.UpdateModalBlocking(nullptr, false);
    EXPECT_TRUE(t_other->GetState(kZVStackStateBlocked));
    EXPECT_FALSE(t_modal->GetState(kZVStackStateBlocked));

    // The modal window that is going away does not count.
    list.UpdateModalBlocking(t_modal->GetWindow(), true);
    EXPECT_FALSE(t_other->GetState(kZVStackStateBlocked));
    EXPECT_TRUE(t_other->IsWindowEnabled());
    EXPECT_TRUE(t_doc->GetState(kZVStackStateBlocked));
}

TEST_F(StackListTest, CloseAllEndsEvenWhenClosingLeavesTheStackInTheList)
{
    Open("a", kZVStackModeTopLevel);
    Open("b", kZVStackModeTopLevel);
    list.CloseAll();
    EXPECT_TRUE(list.IsEmpty());
}

// ---- Accelerators.

TEST_F(StackListTest, TheAcceleratorOfTheFrontmostStackThatHasTheKeyWins)
{
    ZVStack *t_back = Open("back", kZVStackModeTopLevel);
    ZVStack *t_front = Open("front", kZVStackModeTopLevel);
    TestObject t_back_button, t_front_button;
    ASSERT_TRUE(list.AddAccelerator(&t_back_button, t_back, 'q', kZVModifierControl));
    ASSERT_TRUE(list.AddAccelerator(&t_front_button, t_front, 'q', kZVModifierControl));
    EXPECT_EQ(list.FindAccelerator('q'), &t_front_button);

    list.RemoveAccelerators(&t_front_button, nullptr);
    EXPECT_EQ(list.FindAccelerator('q'), &t_back_button);
    ASSERT_TRUE(list.SetAccelerator(&t_back_button, 'w', kZVModifierControl));
    EXPECT_EQ(list.GetAcceleratorCount(), 1);
    EXPECT_EQ(list.FindAccelerator('q'), nullptr);
    EXPECT_EQ(list.FindAccelerator('w'), &t_back_button);
}

TEST_F(StackListTest, AnAcceleratorKeyMatchesTheMaskedModifiersOfItsCharacter)
{
    ZVStack *t_stack = Open("s", kZVStackModeTopLevel);
    TestObject *t_letter_holder = Holder(t_stack), *t_plus_holder = Holder(t_stack);
    ZVButton *t_letter = RealButton(t_letter_holder);
    ZVButton *t_plus = RealButton(t_plus_holder);
    // A check box keeps the hilite its activation gives it.
    t_plus->SetStyle(kZVButtonStyleCheckbox);
    ASSERT_TRUE(list.AddAccelerator(t_letter, t_stack, 'a', kZVModifierControl | kZVModifierShift));
    ASSERT_TRUE(list.AddAccelerator(t_plus, t_stack, '+', kZVModifierControl));
    struct Case
    {
        uint32_t key;
        uint32_t modifiers;
        TestObject *holder;
    } const t_cases[] = {
        // Letters fold to lower case and keep shift in the comparison.
        {'A', kZVModifierControl | kZVModifierShift, t_letter_holder},
        {'a', kZVModifierControl, nullptr},
        // Shift makes "+", so it is ignored for it.
        {'+', kZVModifierControl | kZVModifierShift, t_plus_holder},
        {'+', kZVModifierOption, nullptr},
    };
    for (const Case &t_case : t_cases)
    {
        t_letter_holder->received.clear();
        t_plus_holder->received.clear();
        bool t_handled = list.HandleAcceleratorKey(t_case.key, t_case.modifiers);
        EXPECT_EQ(t_handled, t_case.holder != nullptr) << char(t_case.key) << " " << t_case.modifiers;
        // The activated button is clicked: its "mouseUp" passes on to its holder, and only to that one.
        for (TestObject *t_holder : {t_letter_holder, t_plus_holder})
            EXPECT_EQ(t_holder->received, t_holder == t_case.holder ? std::vector<std::string>{"mouseUp"}
                                                                     : std::vector<std::string>{})
                << char(t_case.key) << " " << t_case.modifiers;
        if (t_case.holder != nullptr)
        {
            EXPECT_EQ(s_modifier_state, t_case.modifiers & (t_case.key == '+' ? 6u : 7u));
        }
    }
    EXPECT_TRUE(t_letter->GetState(kZVButtonStateVisited));
    EXPECT_FALSE(t_letter->GetCardHilite(0));
    EXPECT_TRUE(t_plus->GetCardHilite(0));
}

TEST_F(StackListTest, TheMenuBarHearsOfTheMouseBeforeItsAcceleratorIsActivated)
{
    ZVStack *t_stack = Open("s", kZVStackModeTopLevel);
    TestObject *t_menu_bar = Holder(t_stack);
    ZVButton *t_menu = RealButton(t_menu_bar);
    s_menu_bar = t_menu_bar;
    ASSERT_TRUE(list.AddAccelerator(t_menu, t_stack, 'n', kZVModifierControl));

    // The menu bar hears "mouseDown" first; then the button is activated and its "mouseUp" passes to it.
    EXPECT_TRUE(list.HandleAcceleratorKey('n', kZVModifierControl));
    EXPECT_EQ(t_menu_bar->received, (std::vector<std::string>{"mouseDown", "mouseUp"}));

    // A script that takes the accelerator away while the menus are rebuilt leaves the key handled.
    t_menu_bar->received.clear();
    t_menu_bar->handler = [&](TestObject *, const std::string &p_message) {
        if (p_message == "mouseDown")
            list.RemoveAccelerators(t_menu, nullptr);
        return kZVExecStatusNormal;
    };
    EXPECT_TRUE(list.HandleAcceleratorKey('n', kZVModifierControl));
    EXPECT_EQ(t_menu_bar->received, (std::vector<std::string>{"mouseDown"}));
    EXPECT_FALSE(list.HandleAcceleratorKey('n', kZVModifierControl));
}

TEST_F(StackListTest, MenuOwnersComeAndGo)
{
    TestObject t_first, t_second;
    ASSERT_TRUE(list.AddMenuOwner(&t_first, 1));
    ASSERT_TRUE(list.AddMenuOwner(&t_second, 2));
    list.RemoveMenuOwner(&t_first);
    ASSERT_EQ(list.GetMenuOwnerCount(), 1);
    EXPECT_EQ(list.GetMenuOwner(0).button, &t_second);
    EXPECT_EQ(list.GetMenuOwner(0).value, 2u);
}

TEST_F(StackListTest, TheEngineListAnswersTheRedrawsInRingOrder)
{
    // Opened for real, the stacks join the engine's list themselves and leave it when they close.
    ZVStack *t_first = MakeRealStack("first");
    ZVStack *t_second = MakeRealStack("second");
    stacks.push_back(t_first);
    stacks.push_back(t_second);
    t_first->Open();
    t_second->Open();
    EXPECT_EQ(ZVStackListCountOpen(), 2u);
    EXPECT_EQ(ZVStackListGetOpen(0), t_second);
    EXPECT_EQ(ZVStackListGetOpen(1), t_first);
    EXPECT_EQ(ZVStackListGetOpen(2), nullptr);
    EXPECT_EQ(ZVEngineGetTopStack(), t_second);
    t_first->Close();
    EXPECT_EQ(ZVStackListCountOpen(), 1u);
    t_second->Close();
    EXPECT_EQ(ZVEngineGetTopStack(), nullptr);
}
