// A menu stack taller than its display's work area: opened as a popup it is cut to the work area and
// scrolls its items, Tab and Shift-Tab and a key's release bring the focused item clear of the scroll
// strips, and closing or a new rectangle put the items back in their places.
// Test links: the whole engine (what it checks runs through seams the upper layers install).
#include <vector>

#include "engine/controls/control.h"
#include "engine/controls/control_kinds.h"
#include "engine/objects/key_codes.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/name_constants.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{

// One display whose work area is 400 by 300 at the origin.
class WorkAreaScreen : public ZVScreen
{
  public:
    bool ListDisplays(bool, std::vector<ZVDisplayInfo> &r_displays) override
    {
        ZVRectangle t_rect{0, 0, 400, 300};
        r_displays = {ZVDisplayInfo{0, t_rect, t_rect, 1.0f}};
        return true;
    }
};

constexpr int kItems = 20;
// Items 20 high, 24 apart from y 4: the content is 484 high.
constexpr uint16_t kFullHeight = 4 + 24 * kItems;

class MenuScrollTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        delete g_engine.screen;
        g_engine.screen = new WorkAreaScreen();
        m_menu = MakeMainStack("Menu");
        m_menu->InitMenuStack(nullptr, 100, kFullHeight);
        ZVCard *t_card = m_menu->GetCurrentCard();
        ASSERT_NE(t_card, nullptr);
        for (int i = 0; i < kItems; i++)
        {
            ZVControl *t_item = ZVButtonCreate();
            ZVStackSetObjectId(t_item, m_menu->NewObjectId());
            t_item->SetFlag(kZVObjectFlagVisible, true);
            t_item->SetFlag(kZVObjectFlagTraversalOn, true);
            t_item->SetRect(ZVRectangle{2, int16_t(4 + 24 * i), 96, 20});
            t_card->AddControl(t_item);
            m_items.push_back(t_item);
        }
    }
    void TearDown() override
    {
        ZVEngineGetMouseState().modifiers = 0;
        StackTest::TearDown();
    }

    void OpenAsPopup() { m_menu->OpenInMode(ZVRectangle{50, 20, 10, 10}, kZVWindowModePopup, nullptr, 0, 0); }
    void Tab(bool p_back = false)
    {
        ZVEngineGetMouseState().modifiers = p_back ? kZVModifierShift : 0;
        m_menu->KeyDown(kZVEmptyString, kZVKeyTab);
        ZVEngineGetMouseState().modifiers = 0;
    }
    int Focused()
    {
        ZVObject *t_focused = m_menu->GetCurrentCard()->GetKeyboardFocusedObject();
        for (size_t i = 0; i < m_items.size(); i++)
            if (m_items[i] == t_focused)
                return int(i) + 1;
        return 0;
    }
    int16_t Top(int p_item) { return m_items[p_item - 1]->GetRect().y; }

    ZVStack *m_menu = nullptr;
    std::vector<ZVControl *> m_items;
};

TEST_F(MenuScrollTest, APopupTallerThanTheWorkAreaIsCutToItAndKeepsItsFullHeight)
{
    OpenAsPopup();
    // 8 in from the work area's edges, the height the work area less 16.
    ZVRectangle t_rect = m_menu->GetRect();
    EXPECT_EQ(t_rect.x, 8);
    EXPECT_EQ(t_rect.y, 8);
    EXPECT_EQ(t_rect.width, 100u);
    EXPECT_EQ(t_rect.height, 284u);
    EXPECT_EQ(m_menu->GetMenuHeight(), kFullHeight);
    EXPECT_EQ(m_menu->GetMinHeight(), 284u);
    EXPECT_EQ(m_menu->GetMaxHeight(), 284u);
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    m_menu->Close();
    EXPECT_EQ(m_menu->GetRect().height, kFullHeight);
}

TEST_F(MenuScrollTest, TabAndShiftTabScrollTheFocusedItemClearOfTheStrips)
{
    OpenAsPopup();
    // The first eleven items end above the lower strip (284 - 16): nothing moves.
    for (int i = 1; i <= 11; i++)
        Tab();
    EXPECT_EQ(Focused(), 11);
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    EXPECT_EQ(Top(11), 244);
    // The twelfth ends at 288: every item moves up by 20, so it ends where the strip begins.
    Tab();
    EXPECT_EQ(Focused(), 12);
    EXPECT_EQ(m_menu->GetMenuScroll(), -20);
    EXPECT_EQ(Top(12), 248);
    EXPECT_EQ(Top(1), -16);
    // Going back to the first brings the content down again, no further than its start.
    for (int i = 12; i > 1; i--)
        Tab(true);
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    EXPECT_EQ(Top(1), 4);
    // The last item: the scroll stops at the end of the content (484 - 284), short of the strip.
    for (int i = 1; i < kItems; i++)
        Tab();
    EXPECT_EQ(Focused(), kItems);
    EXPECT_EQ(m_menu->GetMenuScroll(), -200);
    EXPECT_EQ(Top(kItems), 260);
}

TEST_F(MenuScrollTest, AKeyReleaseScrollsToAFocusMovedOtherwise)
{
    OpenAsPopup();
    ZVCard *t_card = m_menu->GetCurrentCard();
    ASSERT_TRUE(t_card->SetKeyboardFocus(m_items[kItems - 1]));
    EXPECT_EQ(m_menu->GetMenuScroll(), 0) << "a focus given directly scrolls nothing yet";
    m_menu->KeyUp(kZVEmptyString, kZVKeyDown);
    EXPECT_EQ(m_menu->GetMenuScroll(), -200);
    ASSERT_TRUE(t_card->SetKeyboardFocus(m_items[0]));
    m_menu->KeyUp(kZVEmptyString, kZVKeyUp);
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    EXPECT_EQ(Top(1), 4);
}

TEST_F(MenuScrollTest, ClosingOrANewRectanglePutsTheItemsBack)
{
    OpenAsPopup();
    for (int i = 1; i <= 14; i++)
        Tab();
    ASSERT_LT(m_menu->GetMenuScroll(), 0);
    m_menu->Close();
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    EXPECT_EQ(Top(1), 4);
    EXPECT_EQ(Top(14), 4 + 24 * 13);
    EXPECT_EQ(m_menu->GetRect().height, kFullHeight);

    OpenAsPopup();
    for (int i = 1; i <= 14; i++)
        Tab();
    ASSERT_LT(m_menu->GetMenuScroll(), 0);
    m_menu->SetRect(ZVRectangle{8, 8, 100, 284});
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    EXPECT_EQ(m_menu->GetMenuHeight(), 0u);
    EXPECT_EQ(Top(14), 4 + 24 * 13);
    m_menu->Close();
}

TEST_F(MenuScrollTest, AScreenThatReportsNoDisplaysLeavesTheMenuWhole)
{
    delete g_engine.screen;
    g_engine.screen = new ZVScreen();
    OpenAsPopup();
    EXPECT_EQ(m_menu->GetRect().height, kFullHeight);
    for (int i = 1; i <= kItems; i++)
        Tab();
    EXPECT_EQ(Focused(), kItems);
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    m_menu->Close();
}

// The pointer on a scroll strip, or past the window's edge, scrolls a long menu by itself an item (the
// first control's height) a step: at the key repeat rate, or at the sync rate past the edge, until the
// content ends or the pointer leaves.
TEST_F(MenuScrollTest, ThePointerOnAStripOrPastAnEdgeScrollsTheMenuAnItemAStep)
{
    OpenAsPopup();
    // The steps still to come: the menu's pending "internal" and when it is due.
    auto t_pending = [&](double &r_due) {
        int t_count = 0;
        for (uint32_t i = 0; i < g_engine.screen->CountPendingMessages(); i++)
        {
            const ZVPendingMessage &t_message = g_engine.screen->GetPendingMessage(i);
            if (t_message.object.Get() == m_menu && ZVNameIsEqualToCaseless(t_message.name, kZVNameInternal))
            {
                t_count++;
                r_due = t_message.due;
            }
        }
        return t_count;
    };
    // A step is due the rate after the move that set it: between the rate after the move began and the
    // rate after it ended, however long a loaded machine kept the test from running in between.
    double t_due = 0, t_began = 0, t_ended = 0;
    auto t_move = [&](int32_t p_x, int32_t p_y) {
        t_began = ZVSystemGetTime();
        m_menu->MouseMove(p_x, p_y);
        t_ended = ZVSystemGetTime();
    };
    auto t_due_after_move = [&](double p_rate) {
        return t_due >= t_began + p_rate - 1e-6 && t_due <= t_ended + p_rate + 1e-6;
    };
    m_menu->MouseMove(50, 100);
    EXPECT_EQ(m_menu->GetMenuScroll(), 0);
    EXPECT_EQ(t_pending(t_due), 0);

    // The lower strip (rows 268-283 of 284): the first step at once, the next after the repeat rate.
    t_move(50, 275);
    EXPECT_EQ(m_menu->GetMenuScroll(), -20);
    ASSERT_EQ(t_pending(t_due), 1);
    EXPECT_TRUE(t_due_after_move(g_engine.repeat_rate / 1000.0)) << t_due - t_began;
    // Ten steps of 20 reach the end of the content (484 - 284); then the scrolling ends.
    for (int i = 0; i < 9; i++)
        m_menu->Timer(kZVNameInternal, nullptr);
    EXPECT_EQ(m_menu->GetMenuScroll(), -200);
    EXPECT_EQ(Top(kItems), 260);
    EXPECT_EQ(t_pending(t_due), 0);
    m_menu->Timer(kZVNameInternal, nullptr);
    EXPECT_EQ(m_menu->GetMenuScroll(), -200);

    // Above the window: up, fast; a move back into the middle stops it where it is.
    t_move(50, -5);
    EXPECT_EQ(m_menu->GetMenuScroll(), -180);
    ASSERT_EQ(t_pending(t_due), 1);
    EXPECT_TRUE(t_due_after_move(g_engine.sync_rate / 1000.0)) << t_due - t_began;
    m_menu->Timer(kZVNameInternal, nullptr);
    EXPECT_EQ(m_menu->GetMenuScroll(), -160);
    m_menu->MouseMove(50, 150);
    EXPECT_EQ(t_pending(t_due), 0);
    EXPECT_EQ(m_menu->GetMenuScroll(), -160);
    // Right of the menu the strips do not count.
    m_menu->MouseMove(150, 275);
    EXPECT_EQ(m_menu->GetMenuScroll(), -160);
    EXPECT_EQ(t_pending(t_due), 0);
    m_menu->Close();
}

} // namespace
