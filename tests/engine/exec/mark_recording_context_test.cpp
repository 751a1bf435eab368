// The mark recorder: what a mark keeps of the context's state when it is made, how layers become groups,
// and that a replay gives another context the calls the card made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/drawing/recording_context.h"
#include "engine/exec/mark_recording_context.h"

namespace
{

const ZVRectangle kCard = {0, 0, 200, 100};

const ZVPrintMark &Child(const ZVPrintMark &p_group, size_t p_index)
{
    return *p_group.children.at(p_index);
}

} // namespace

TEST(MarkRecordingContextTest, AMarkKeepsTheStateOfItsMomentAndLaterChangesMakeNewStates)
{
    ZVMarkRecordingContext t_marks(kCard);
    t_marks.SetForeground(ZVColor{0xFFFF, 0, 0});
    t_marks.FillRect({1, 2, 3, 4}, false);
    t_marks.FillRect({5, 6, 7, 8}, false);
    t_marks.SetForeground(ZVColor{0, 0, 0xFFFF});
    t_marks.SetLineAttributes(2, kZVLineStyleSolid, kZVCapRound, kZVJoinMiter);
    t_marks.DrawLine(0, 0, 10, 10);
    const ZVPrintMark &t_root = t_marks.GetRoot();
    ASSERT_EQ(t_root.children.size(), 3u);
    // The first two marks share their state; the change after them did not reach it.
    EXPECT_EQ(Child(t_root, 0).fill, Child(t_root, 1).fill);
    EXPECT_EQ(Child(t_root, 0).fill->color.red, 0xFFFF);
    EXPECT_EQ(Child(t_root, 2).fill->color.blue, 0xFFFF);
    // A filled mark has no stroke; a stroked one keeps its line.
    EXPECT_EQ(Child(t_root, 0).stroke, nullptr);
    ASSERT_NE(Child(t_root, 2).stroke, nullptr);
    EXPECT_EQ(Child(t_root, 2).stroke->width, 2);
    EXPECT_EQ(Child(t_root, 2).stroke->cap, kZVCapRound);
}

TEST(MarkRecordingContextTest, ThePaintIsTheLastOfColourAndGradientSet)
{
    const uint16_t kOffsets[] = {0, 65535};
    const uint32_t kColors[] = {0xFFFF0000, 0xFF0000FF};
    ZVContextGradient t_gradient;
    t_gradient.kind = 3;
    t_gradient.to = {100, 0};
    t_gradient.count = 2;
    t_gradient.offsets = kOffsets;
    t_gradient.colors = kColors;
    ZVMarkRecordingContext t_marks(kCard);
    t_marks.SetForeground(ZVColor{0, 0, 0});
    t_marks.SetGradient(&t_gradient);
    t_marks.FillRect({0, 0, 10, 10}, false);
    t_marks.SetForeground(ZVColor{0, 0xFFFF, 0});
    t_marks.FillRect({0, 0, 10, 10}, false);
    const ZVPrintMark &t_root = t_marks.GetRoot();
    ASSERT_EQ(t_root.children.size(), 2u);
    EXPECT_EQ(Child(t_root, 0).fill->paint, kZVMarkPaintGradient);
    // The mark owns its copy of the stops: the caller's arrays may be gone by the time it prints.
    EXPECT_NE(Child(t_root, 0).fill->gradient.colors, kColors);
    EXPECT_EQ(Child(t_root, 0).fill->gradient.colors[1], 0xFF0000FFu);
    EXPECT_EQ(Child(t_root, 1).fill->paint, kZVMarkPaintColor);
}

TEST(MarkRecordingContextTest, OnlyLayersWithSomethingToCompositeBecomeGroups)
{
    ZVMarkRecordingContext t_marks(kCard);
    // Full opacity and the copy ink: nothing to composite, the marks stay where they are.
    t_marks.Begin(false);
    t_marks.FillRect({0, 0, 5, 5}, false);
    t_marks.End();
    t_marks.SetOpacity(128);
    t_marks.Begin(false);
    t_marks.FillRect({1, 1, 5, 5}, false);
    t_marks.DrawLine(0, 0, 5, 5);
    t_marks.End();
    t_marks.FillRect({2, 2, 5, 5}, false);
    const ZVPrintMark &t_root = t_marks.GetRoot();
    ASSERT_EQ(t_root.children.size(), 3u);
    EXPECT_EQ(Child(t_root, 0).kind, kZVMarkRectangle);
    const ZVPrintMark &t_group = Child(t_root, 1);
    ASSERT_EQ(t_group.kind, kZVMarkGroup);
    EXPECT_EQ(t_group.opacity, 128);
    ASSERT_EQ(t_group.children.size(), 2u);
    EXPECT_EQ(Child(t_group, 1).kind, kZVMarkLine);
    EXPECT_EQ(Child(t_root, 2).rect.x, 2);
    // The opacity of the context comes back after the group.
    EXPECT_EQ(t_marks.GetOpacity(), 128);
}

TEST(MarkRecordingContextTest, AnEffectLayerClippedAwayStillTakesItsEnd)
{
    ZVMarkRecordingContext t_marks(kCard);
    t_marks.SetOpacity(128);
    t_marks.Begin(false);
    t_marks.Save();
    t_marks.SetClip({500, 500, 10, 10});
    ZVGLayerEffects t_effects;
    t_effects.has_drop_shadow = true;
    t_marks.BeginWithEffects(t_effects, {0, 0, 10, 10});
    t_marks.FillRect({0, 0, 10, 10}, false);
    t_marks.End();
    t_marks.Restore();
    // Still inside the translucent group: the effect layer's End closed only itself.
    t_marks.FillRect({1, 1, 5, 5}, false);
    t_marks.End();
    const ZVPrintMark &t_root = t_marks.GetRoot();
    ASSERT_EQ(t_root.children.size(), 1u);
    ASSERT_EQ(Child(t_root, 0).kind, kZVMarkGroup);
    EXPECT_EQ(Child(t_root, 0).children.size(), 1u);
}

TEST(MarkRecordingContextTest, MarksAreInCardCoordinatesWithTheClipOfTheirMoment)
{
    ZVMarkRecordingContext t_marks(kCard);
    t_marks.Save();
    t_marks.Translate(10, 5);
    t_marks.ClipToRect({0, 0, 20, 20});
    t_marks.FillRect({1, 1, 4, 4}, false);
    t_marks.Restore();
    t_marks.FillRect({1, 1, 4, 4}, false);
    // A clip the part being printed does not reach leaves nothing to draw.
    t_marks.SetClip({300, 300, 10, 10});
    t_marks.FillRect({1, 1, 4, 4}, false);
    const ZVPrintMark &t_root = t_marks.GetRoot();
    ASSERT_EQ(t_root.children.size(), 2u);
    EXPECT_EQ(Child(t_root, 0).rect.x, 11);
    EXPECT_EQ(Child(t_root, 0).rect.y, 6);
    EXPECT_EQ(Child(t_root, 0).clip.x, 10);
    EXPECT_EQ(Child(t_root, 0).clip.width, 20);
    EXPECT_EQ(Child(t_root, 1).rect.x, 1);
    EXPECT_EQ(Child(t_root, 1).clip.width, 200);
}

TEST(MarkRecordingContextTest, AReplayMakesTheSameShapes)
{
    ZVMarkRecordingContext t_marks(kCard);
    t_marks.SetForeground(ZVColor{0, 0, 0});
    t_marks.DrawLine(1, 2, 3, 4);
    t_marks.FillRect({5, 6, 7, 8}, true);
    t_marks.SetLineAttributes(1, kZVLineStyleSolid, kZVCapButt, kZVJoinMiter);
    t_marks.DrawRoundRect({10, 10, 30, 20}, 8, false);
    ZVRecordingContext t_calls;
    for (const auto &t_mark : t_marks.GetRoot().children)
        ZVMarkRecordingContext::Replay(*t_mark, &t_calls);
    std::vector<std::string> t_shapes;
    for (const std::string &t_call : t_calls.GetCalls())
        if (t_call.rfind("Draw", 0) == 0 || t_call.rfind("Fill", 0) == 0)
            t_shapes.push_back(t_call);
    ASSERT_EQ(t_shapes.size(), 3u);
    EXPECT_EQ(t_shapes[0].rfind("DrawLine", 0), 0u);
    EXPECT_NE(t_shapes[1].find("5,6,7,8"), std::string::npos) << t_shapes[1];
    EXPECT_NE(t_shapes[1].find("inside"), std::string::npos) << t_shapes[1];
    EXPECT_EQ(t_shapes[2].rfind("DrawRoundRect", 0), 0u);
    EXPECT_TRUE(t_calls.GetOutsideClip().empty());
}
