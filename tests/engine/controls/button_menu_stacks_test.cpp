// Test links: the whole engine (the menu is drawn through the seams the upper layers install).

#include "engine/controls/button.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/control_kinds.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{

constexpr uint32_t kPropertyBackColor = 240;
constexpr uint32_t kPropertyTextHeight = 299;
constexpr uint32_t kPropertyStyle = 460;
constexpr uint32_t kPropertyMenuMode = 484;
constexpr uint32_t kPropertyText = 572;

class ButtonMenuStacksTest : public StackTest
{
  protected:
    ZVButton *PlaceMenu(const char *p_text, const char *p_mode)
    {
        if (m_main->GetCurrentCard() == nullptr)
            AddCards(m_main, 1);
        ZVButton *t_button = ZVButtonCast(ZVButtonCreate());
        t_button->SetNameFromCString("Menu");
        t_button->SetId(m_main->NewObjectId());
        t_button->SetRectangle(ZVRectangle{10, 10, 80, 24});
        m_main->AppendControl(t_button);
        m_main->GetCurrentCard()->AddObjectRef(t_button);
        t_button->Open();
        EXPECT_EQ(Set(t_button, kPropertyStyle, "menu"), 0u);
        EXPECT_EQ(Set(t_button, kPropertyMenuMode, p_mode), 0u);
        EXPECT_EQ(Set(t_button, kPropertyTextHeight, "16"), 0u);
        EXPECT_EQ(Set(t_button, kPropertyBackColor, "255,255,255"), 0u);
        EXPECT_EQ(Set(t_button, kPropertyText, p_text), 0u);
        return t_button;
    }
};

// The menu drawn headless, as its window shows it: the button's white, a row of text for each item (20
// pixels high from y 2), the separator's 2 rows with 2 of space around them between the second and the
// third.
TEST_F(ButtonMenuStacksTest, TheMenuStackIsDrawnWithItsItems)
{
    ZVButton *t_button = PlaceMenu("New\nOpen\n-\nQuit", "pulldown");
    ASSERT_TRUE(t_button->FindMenu(false));
    ZVStack *t_menu = t_button->GetMenuStack();
    ASSERT_NE(t_menu, nullptr);
    ZVCard *t_card = t_menu->GetCurrentCard();
    ASSERT_NE(t_card, nullptr);
    EXPECT_EQ(t_menu->GetRect().height, 2u + 20 + 20 + 2 + 2 + 2 + 20 + 2);
    ZVRectangle t_rect = {0, 0, t_menu->GetRect().width, t_menu->GetRect().height};
    ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(t_card, t_rect, t_rect.width, t_rect.height, true);
    ASSERT_NE(t_bitmap, nullptr);
    auto t_dark_pixels = [&](uint32_t p_top, uint32_t p_bottom) {
        uint32_t t_count = 0;
        for (uint32_t y = p_top; y < p_bottom; y++)
            for (uint32_t x = 4; x + 4 < t_bitmap->width; x++)
                t_count += (t_bitmap->Row(y)[x] & 0xFF) < 100 ? 1 : 0;
        return t_count;
    };
    struct Row
    {
        const char *item;
        uint32_t top, bottom;
    } t_rows[] = {{"New", 4, 20}, {"Open", 24, 40}, {"Quit", 50, 66}};
    for (const Row &t_row : t_rows)
        EXPECT_GT(t_dark_pixels(t_row.top, t_row.bottom), 10u) << t_row.item;
    // The separator's rows hold no text: each is empty or a line across the menu (in the frame's colour).
    for (uint32_t y = 42; y < 48; y++)
    {
        uint32_t t_dark = t_dark_pixels(y, y + 1);
        EXPECT_TRUE(t_dark == 0 || t_dark * 10 >= (t_bitmap->width - 8) * 8) << "row " << y << ": " << t_dark;
    }
    // The menu's back is the button's white.
    EXPECT_EQ(t_bitmap->Row(30)[t_bitmap->width - 6] & 0xFFFFFF, 0xFFFFFFu);
    ZVImageBitmapDestroy(t_bitmap);
}

// A combo box's list shows every row whole, in rows of the button's text height: three rows of the same
// text ink alike, each in its 16-pixel band from y 2, and nothing of the first one is lost above it.
TEST_F(ButtonMenuStacksTest, AComboBoxListShowsItsFirstRowWhole)
{
    ZVButton *t_button = PlaceMenu("Hgj\nHgj\nHgj", "comboBox");
    ASSERT_TRUE(t_button->FindMenu(false));
    ZVStack *t_menu = t_button->GetMenuStack();
    ASSERT_NE(t_menu, nullptr);
    EXPECT_EQ(t_menu->GetRect().height, 3u * 16 + 4);
    // As the menu's window opens it: the list's text is laid out once its card is open.
    t_menu->GetCurrentCard()->Open();
    ZVRectangle t_rect = {0, 0, t_menu->GetRect().width, t_menu->GetRect().height};
    ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(t_menu->GetCurrentCard(), t_rect, t_rect.width, t_rect.height, true);
    ASSERT_NE(t_bitmap, nullptr);
    auto t_dark_pixels = [&](uint32_t p_top, uint32_t p_bottom) {
        uint32_t t_count = 0;
        for (uint32_t y = p_top; y < p_bottom; y++)
            for (uint32_t x = 2; x + 2 < t_bitmap->width; x++)
                t_count += (t_bitmap->Row(y)[x] & 0xFF) < 100 ? 1 : 0;
        return t_count;
    };
    EXPECT_EQ(t_dark_pixels(0, 2), 0u);
    uint32_t t_first = t_dark_pixels(2, 18);
    EXPECT_GT(t_first, 10u);
    EXPECT_EQ(t_dark_pixels(18, 34), t_first);
    EXPECT_EQ(t_dark_pixels(34, 50), t_first);
    ZVImageBitmapDestroy(t_bitmap);
}

} // namespace
