// The edit tools of a graphic: in an edit mode the mouse drags handles on the graphic itself instead of
// moving or resizing the control, either the three points of its fill or stroke gradient or the points of
// its point list. A graphic owns at most one tool, made and deleted by its editMode property; it gives the
// tool the mouse before its own handling and asks it for a handle under the mouse when hit-testing.
//
// The handle of a point p is the square (p.x - s/2, p.y - s/2, s, s), s the selection handle size.
#pragma once

#include <cstdint>

#include "engine/controls/gradient_fill.h"
#include "engine/objects/geometry.h"

class ZVContext;
class ZVGraphic;

class ZVGraphicEditTool
{
  public:
    virtual ~ZVGraphicEditTool() = default;
    // True when the tool takes the press.
    virtual bool MouseDown(int32_t p_x, int32_t p_y, uint32_t p_button) = 0;
    // True when the tool takes the move.
    virtual bool MouseMove(int32_t p_x, int32_t p_y) = 0;
    // True when a drag ended.
    virtual bool MouseUp(int32_t p_x, int32_t p_y, uint32_t p_button) = 0;
    // The tool's handles as round dots in the selection handle colour (the gradient tool with the lines
    // from its origin).
    virtual void DrawHandles(ZVContext *p_context) = 0;
    // The handle under the point, or -1.
    virtual int32_t HitTestHandle(int32_t p_x, int32_t p_y) = 0;
    // The area of all handles; empty when there are none.
    virtual ZVRectangle GetHandlesRect() = 0;
    // 1 fill gradient, 2 stroke gradient, 3 point editing.
    virtual uint32_t GetKind() const = 0;
};

// The handle square of a point.
ZVRectangle ZVGraphicEditToolHandleRect(ZVPoint p_point);

class ZVGradientEditTool : public ZVGraphicEditTool
{
  public:
    // The gradient is the graphic's, edited in place; the tool holds no reference on it.
    ZVGradientEditTool(ZVGraphic *p_graphic, ZVGradientFill *p_gradient, uint32_t p_kind);

    bool MouseDown(int32_t p_x, int32_t p_y, uint32_t p_button) override;
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    bool MouseUp(int32_t p_x, int32_t p_y, uint32_t p_button) override;
    void DrawHandles(ZVContext *p_context) override;
    int32_t HitTestHandle(int32_t p_x, int32_t p_y) override;
    ZVRectangle GetHandlesRect() override;
    uint32_t GetKind() const override { return m_kind; }

    ZVGradientFill *GetGradient() const { return m_gradient; }
    // The graphic deleted or replaced the gradient: the tool edits nothing from now on.
    void ForgetGradient() { m_gradient = nullptr; }

  private:
    ZVPoint *HandlePoint(int32_t p_handle);

    uint32_t m_kind;
    ZVGraphic *m_graphic;
    ZVGradientFill *m_gradient;
    int32_t m_active = -1;
    ZVPoint m_grab{0, 0};
};

class ZVPointEditTool : public ZVGraphicEditTool
{
  public:
    explicit ZVPointEditTool(ZVGraphic *p_graphic);

    bool MouseDown(int32_t p_x, int32_t p_y, uint32_t p_button) override;
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    bool MouseUp(int32_t p_x, int32_t p_y, uint32_t p_button) override;
    void DrawHandles(ZVContext *p_context) override;
    int32_t HitTestHandle(int32_t p_x, int32_t p_y) override;
    ZVRectangle GetHandlesRect() override;
    uint32_t GetKind() const override { return 3; }

  private:
    ZVGraphic *m_graphic;
    int32_t m_active = -1;
    int32_t m_linked = -1;
    ZVPoint m_grab{0, 0};
};
