// The windowed screen's colour transforms: decoded pictures to sRGB through the graphics library.
#include "desktop/gtk_screen.h"

#include <cstdio>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "graphics/color_transform.h"

namespace
{

// Forgets the pending error: the decoder goes on with its pixels as they are, and a picture whose profile
// cannot be used is no script's error.
void DropPendingError()
{
    ZVErrorRef t_error = nullptr;
    if (ZVErrorCatch(t_error))
        ZVValueRelease(t_error);
}

// Without the library no picture is converted: said once on standard error, naming it.
bool LibraryIsThere()
{
    if (ZVGColorTransformLibraryOpen())
        return true;
    static bool s_told = false;
    ZVErrorRef t_error = nullptr;
    if (ZVErrorCatch(t_error) && t_error != nullptr)
    {
        char *t_text = nullptr;
        if (!s_told && ZVStringConvertToCString(ZVErrorGetMessage(t_error), t_text))
        {
            fprintf(stderr, "colour profiles of pictures are not applied: %s\n", t_text);
            ZVMemoryDeallocate(t_text);
        }
        ZVValueRelease(t_error);
    }
    s_told = true;
    return false;
}

} // namespace

void *ZVGtkScreen::CreateColorTransform(const ZVColorSpaceInfo &p_space)
{
    ZVGColorTransformRef t_transform = nullptr;
    if (p_space.kind != kZVGColorSpaceSRGB && !LibraryIsThere())
        return nullptr;
    if (ZVGColorTransformCreate(p_space, t_transform))
        return t_transform;
    DropPendingError();
    return nullptr;
}

bool ZVGtkScreen::ApplyColorTransform(void *p_transform, uint32_t *x_pixels, uint32_t p_width, uint32_t p_height,
                                      uint32_t p_stride)
{
    if (ZVGColorTransformApply(static_cast<ZVGColorTransformRef>(p_transform), x_pixels, p_width, p_height,
                               p_stride))
        return true;
    DropPendingError();
    return false;
}

void ZVGtkScreen::ReleaseColorTransform(void *p_transform)
{
    ZVGColorTransformRelease(static_cast<ZVGColorTransformRef>(p_transform));
}
