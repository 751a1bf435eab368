// The seams through which the objects reach services a program may not have: what a default answers, and how
// a table installed for a scope is seen by the engine's callers and put back after.
#include <gtest/gtest.h>

#include "engine/objects/engine_services.h"
#include "engine/objects/geometry.h"
#include "engine/objects/importer_services.h"
#include "engine/objects/library_mapping_services.h"
#include "engine/objects/menu_services.h"
#include "engine/objects/stack_services.h"
#include "engine/objects/theme_services.h"
#include "engine/objects/tile_cache_services.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/system_file.h"

namespace
{
bool SameRect(const ZVRectangle &p_left, const ZVRectangle &p_right)
{
    return p_left.x == p_right.x && p_left.y == p_right.y && p_left.width == p_right.width &&
           p_left.height == p_right.height;
}

// A window that shows its stack moved by (10, 20).
ZVRectangle MovedRect(ZVObject *, const ZVRectangle &p_rect)
{
    return ZVRectangle{int16_t(p_rect.x + 10), int16_t(p_rect.y + 20), p_rect.width, p_rect.height};
}

// A window that shows its stack at twice the size.
ZVRectangle ScaledRect(ZVObject *, const ZVRectangle &p_rect)
{
    return ZVRectangle{int16_t(p_rect.x * 2), int16_t(p_rect.y * 2), uint16_t(p_rect.width * 2),
                       uint16_t(p_rect.height * 2)};
}

ZVStackServices StacksWith(ZVRectangle (*p_transform)(ZVObject *, const ZVRectangle &))
{
    ZVStackServices t_ops = g_zv_stack_services.GetDefaults();
    t_ops.stack_to_window_rect = p_transform;
    return t_ops;
}

const ZVStackServices kMovedStacks = StacksWith(MovedRect);
const ZVStackServices kScaledStacks = StacksWith(ScaledRect);
} // namespace

TEST(SeamTest, DefaultsAnswerAsTheMissingServiceDoes)
{
    EXPECT_TRUE(g_zv_stack_services.IsDefault());
    EXPECT_STREQ(g_zv_stack_services.GetName(), "stacks");

    // No stack window: stack coordinates are window coordinates.
    const ZVRectangle t_rect{3, 4, 50, 60};
    EXPECT_TRUE(SameRect(ZVU_stack_rect_to_window(nullptr, t_rect), t_rect));

    // No theme: no font, and the out-values are emptied rather than left as they were.
    ZVNameRef t_font = ZVNAME("stale");
    uint16_t t_size = 99;
    EXPECT_FALSE(g_zv_theme_services->get_control_font(1, 0, 0, t_font, t_size));
    EXPECT_EQ(t_font, nullptr);
    EXPECT_EQ(t_size, 0);

    // No importer: the file is no stack of that format (status 2), and no stack is handed back.
    ZVStack *t_stack = reinterpret_cast<ZVStack *>(&t_size);
    EXPECT_EQ(g_zv_importer_services->import_stack(ZVSTR("/nowhere"), nullptr, t_stack), kZVIOStatusError);
    EXPECT_EQ(t_stack, nullptr);

    // No tile cache: never valid, always flushed.
    EXPECT_FALSE(g_zv_tile_cache_services->is_valid(nullptr));
    EXPECT_TRUE(g_zv_tile_cache_services->is_flushed(nullptr));

    // No cascade menu is ever open.
    EXPECT_FALSE(g_zv_menu_services->cascade_mouse_down(nullptr, 1, 1, 1));
    EXPECT_EQ(g_zv_menu_services->get_cascade_parent(nullptr), nullptr);

    // No program start told the engine its folder: it is the current folder.
    ZVAutoRelease<ZVStringRef> t_folder, t_current;
    ASSERT_TRUE(g_zv_library_mapping_services->get_engine_folder(t_folder.Out()));
    ASSERT_TRUE(ZVSFileGetCurrentDirectory(t_current.Out()));
    EXPECT_TRUE(ZVStringIsEqualTo(t_folder, t_current, kZVStringOptionExact));
}

TEST(SeamTest, AScopedTableIsSeenByCallersAndTheOneBeforeComesBack)
{
    const ZVRectangle t_rect{3, 4, 50, 60};
    {
        ZVSeamScope<ZVStackServices> t_moved(g_zv_stack_services, kMovedStacks);
        EXPECT_FALSE(g_zv_stack_services.IsDefault());
        EXPECT_TRUE(SameRect(ZVU_stack_rect_to_window(nullptr, t_rect), ZVRectangle{13, 24, 50, 60}));
        {
            ZVSeamScope<ZVStackServices> t_scaled(g_zv_stack_services, kScaledStacks);
            EXPECT_TRUE(SameRect(ZVU_stack_rect_to_window(nullptr, t_rect), ZVRectangle{6, 8, 100, 120}));
        }
        // The inner scope puts back the outer table, not the defaults.
        EXPECT_TRUE(SameRect(ZVU_stack_rect_to_window(nullptr, t_rect), ZVRectangle{13, 24, 50, 60}));
        // The other operations of the table are still the defaults.
        EXPECT_FALSE(g_zv_stack_services->closes_on_forward(nullptr));
    }
    EXPECT_TRUE(g_zv_stack_services.IsDefault());
    EXPECT_TRUE(SameRect(ZVU_stack_rect_to_window(nullptr, t_rect), t_rect));
}
