#include "engine/text/text_run_images.h"

// No image answers for field text: none is found, so none is opened.
static ZVObject *DefaultResolveImageSource(ZVObject *, ZVStringRef)
{
    return nullptr;
}

static void DefaultCloseImage(ZVObject *) {}

static constexpr ZVTextImageServices kDefaults = {DefaultResolveImageSource, DefaultCloseImage};
constinit ZVSeam<ZVTextImageServices> g_zv_text_image_services("images", kDefaults);

ZVObject *ZVBlockResolveImageSource(ZVObject *p_field, ZVStringRef p_source)
{
    return g_zv_text_image_services->resolve_image_source(p_field, p_source);
}

void ZVBlockCloseImage(ZVObject *p_image)
{
    g_zv_text_image_services->close_image(p_image);
}
