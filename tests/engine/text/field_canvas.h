// A field drawn whole into a canvas of its own (100 by 110 pixels), read back pixel by pixel: the picture
// the pixel checks of field drawing tests look at.
#pragma once

#include <cstdint>

#include "engine/drawing/graphics_context.h"
#include "engine/text/field.h"
#include "tests/graphics/graphics_test_support.h"

class ZVFieldCanvas
{
  public:
    ZVFieldCanvas() = default;
    ZVFieldCanvas(const ZVFieldCanvas &) = delete;
    ZVFieldCanvas &operator=(const ZVFieldCanvas &) = delete;
    ~ZVFieldCanvas() { Release(); }

    // Draws the field over a fresh canvas; false when no canvas could be made.
    bool Render(ZVField *p_field)
    {
        Release();
        m_canvas = graphics_test::NewContext(100, 110);
        if (m_canvas == nullptr)
            return false;
        ZVGraphicsContext t_context(m_canvas);
        p_field->Draw(&t_context, p_field->GetRect(), true, false);
        return true;
    }

    uint32_t At(int x, int y) const { return graphics_test::PixelAt(m_canvas, uint32_t(x), uint32_t(y)); }

    void Release()
    {
        if (m_canvas != nullptr)
            ZVGContextRelease(m_canvas);
        m_canvas = nullptr;
    }

  private:
    ZVGContextRef m_canvas = nullptr;
};
