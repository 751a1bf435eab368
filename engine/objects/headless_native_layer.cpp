// The native layer without a window system: it keeps the view it was given and its geometry, and shows
// nothing. A paint answers false: there is no window to take a picture of.
#include <new>

#include "engine/objects/native_layer.h"

namespace
{

class ZVHeadlessNativeLayer : public ZVNativeLayer
{
  public:
    ZVHeadlessNativeLayer(ZVObject *p_owner, void *p_view) : ZVNativeLayer(p_owner), m_view(p_view) {}
    void *GetNativeView() const override { return m_view; }

  protected:
    void DoAttach() override {}
    void DoDetach() override {}
    bool DoPaint(ZVContext *) override { return false; }
    void DoSetVisible(bool) override {}
    void DoSetGeometry(const ZVRectangle &) override {}
    void DoSetViewportGeometry(const ZVRectangle &) override {}
    void DoRelayer() override {}

  private:
    void *m_view;
};

} // namespace

ZVNativeLayer *ZVHeadlessNativeLayerCreate(ZVObject *p_owner, void *p_view)
{
    return new (std::nothrow) ZVHeadlessNativeLayer(p_owner, p_view);
}
