// When a native layer shows, hides and moves its view: geometry changed while it is hidden and cannot be
// drawn is kept until it shows or becomes drawable, editing tools hide it, and without a window system a
// layer keeps its view but draws nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/objects/native_layer.h"

namespace
{

// A platform part that writes down what it was asked to do.
class RecordingLayer : public ZVNativeLayer
{
  public:
    RecordingLayer() : ZVNativeLayer(nullptr) {}
    void *GetNativeView() const override { return nullptr; }
    std::string log;

  protected:
    void DoAttach() override { log += "attach "; }
    void DoDetach() override { log += "detach "; }
    bool DoPaint(ZVContext *) override
    {
        log += "paint ";
        return true;
    }
    void DoSetVisible(bool p_visible) override { log += p_visible ? "show " : "hide "; }
    void DoSetGeometry(const ZVRectangle &p_rect) override { log += "rect " + std::to_string(p_rect.x) + " "; }
    void DoSetViewportGeometry(const ZVRectangle &p_rect) override
    {
        log += "viewport " + std::to_string(p_rect.x) + " ";
    }
    void DoRelayer() override { log += "relayer "; }
};

TEST(NativeLayerTest, GeometryOfAHiddenUndrawableLayerWaitsUntilItShows)
{
    RecordingLayer t_layer;
    t_layer.SetCanRenderToContext(false);
    t_layer.OnGeometryChanged(ZVRectangle{10, 0, 5, 5});
    t_layer.OnViewportGeometryChanged(ZVRectangle{2, 0, 50, 50});
    EXPECT_EQ(t_layer.log, "hide ");
    EXPECT_TRUE(t_layer.IsDeferring());
    t_layer.OnVisibilityChanged(true);
    t_layer.OnToolChanged(kZVToolBrowse);
    EXPECT_EQ(t_layer.log, "hide viewport 2 rect 10 show ");
    EXPECT_EQ(t_layer.GetRect().x, 10);
    EXPECT_FALSE(t_layer.IsDeferring());
    // Shown, a move goes straight through.
    t_layer.OnGeometryChanged(ZVRectangle{30, 0, 5, 5});
    EXPECT_EQ(t_layer.log, "hide viewport 2 rect 10 show rect 30 ");
}

TEST(NativeLayerTest, AnEditingToolHidesTheViewAndBrowseShowsItAgain)
{
    RecordingLayer t_layer;
    t_layer.OnVisibilityChanged(true);
    t_layer.OnToolChanged(kZVToolBrowse);
    EXPECT_TRUE(t_layer.ShouldShow());
    t_layer.log.clear();
    t_layer.OnToolChanged(kZVToolPointer);
    EXPECT_FALSE(t_layer.ShouldShow());
    t_layer.OnToolChanged(kZVToolHelp);
    EXPECT_TRUE(t_layer.ShouldShow());
    EXPECT_EQ(t_layer.log, "hide show ");
    // A drawable layer keeps taking its geometry while hidden.
    t_layer.OnVisibilityChanged(false);
    t_layer.OnGeometryChanged(ZVRectangle{7, 0, 1, 1});
    EXPECT_EQ(t_layer.log, "hide show hide rect 7 ");
}

TEST(NativeLayerTest, APaintOfADrawableLayerAppliesWhatWasKept)
{
    RecordingLayer t_layer;
    t_layer.OnGeometryChanged(ZVRectangle{4, 0, 1, 1});
    EXPECT_TRUE(t_layer.OnPaint(nullptr));
    EXPECT_EQ(t_layer.log, "viewport 0 rect 4 paint ");
    t_layer.OnOpen();
    t_layer.OnLayerChanged();
    t_layer.OnClose();
    EXPECT_EQ(t_layer.log, "viewport 0 rect 4 paint attach relayer detach ");
    EXPECT_FALSE(t_layer.IsOpen());
}

TEST(NativeLayerTest, WithoutAWindowSystemALayerKeepsItsViewAndDrawsNothing)
{
    int t_view = 0;
    ZVNativeLayer *t_layer = ZVHeadlessNativeLayerCreate(nullptr, &t_view);
    ASSERT_NE(t_layer, nullptr);
    EXPECT_EQ(t_layer->GetNativeView(), &t_view);
    t_layer->OnVisibilityChanged(true);
    t_layer->OnToolChanged(kZVToolBrowse);
    EXPECT_FALSE(t_layer->OnPaint(nullptr));
    delete t_layer;
}

} // namespace
