#include "engine/objects/drawing_services.h"

static void DefaultInitialize()
{
}

static void DefaultGcontextSave(void *)
{
}

static void DefaultGcontextRestore(void *)
{
}

static void DefaultGcontextConcatTransform(void *, const float[6])
{
}

static ZVContext *DefaultContextCreate(void *)
{
    return nullptr;
}

static void DefaultContextDestroy(ZVContext *)
{
}

static void DefaultContextBeginSprite(ZVContext *, int32_t, int32_t, const ZVRectangle &)
{
}

static void DefaultCardDrawBackground(ZVCard *, ZVContext *, const ZVRectangle &)
{
}

static void DefaultCardDrawForeground(ZVCard *, ZVContext *, const ZVRectangle &)
{
}

static bool DefaultBitmapEffectsAllowOpaque(ZVObject *)
{
    return false;
}

static constexpr ZVDrawingServices kDefaults = {
    DefaultInitialize,
    DefaultGcontextSave,
    DefaultGcontextRestore,
    DefaultGcontextConcatTransform,
    DefaultContextCreate,
    DefaultContextDestroy,
    DefaultContextBeginSprite,
    DefaultCardDrawBackground,
    DefaultCardDrawForeground,
    DefaultBitmapEffectsAllowOpaque,
};

constinit ZVSeam<ZVDrawingServices> g_zv_drawing_services("drawing", kDefaults);
