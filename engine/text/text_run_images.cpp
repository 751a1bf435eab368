#include "engine/text/text_run_images.h"

#include "engine/media/image.h"
#include "engine/objects/chunk_type.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "foundation/number.h"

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

// ---- Over the image controls of the field's stack.

namespace
{
ZVObject *FindImage(ZVObject *p_field, ZVStringRef p_source)
{
    if (p_field == nullptr || p_source == nullptr)
        return nullptr;
    ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
    if (t_stack == nullptr)
        return nullptr;
    ZVAutoRelease<ZVNumberRef> t_number;
    if (ZVNumberParseInteger(p_source, t_number.Out()) && ZVNumberFetchAsInteger(t_number.Get()) > 0)
        return ZVStackFindObjectById(t_stack, kZVChunkTypeImage, uint32_t(ZVNumberFetchAsInteger(t_number.Get())));
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreate(p_source, t_name.Out()))
        return nullptr;
    return ZVStackFindObjectByName(t_stack, kZVChunkTypeImage, t_name.Get());
}

// The image is opened for the run, so that its frames are loaded while the text shows it, and it knows the
// field refers to it (it redraws the field when it changes).
ZVObject *ResolveImageSource(ZVObject *p_field, ZVStringRef p_source)
{
    ZVObject *t_object = FindImage(p_field, p_source);
    ZVImage *t_image = t_object != nullptr ? ZVImageCast(t_object) : nullptr;
    if (t_image == nullptr)
        return nullptr;
    t_image->Open();
    t_image->AddReference(p_field);
    return t_image;
}

void CloseImage(ZVObject *p_image)
{
    if (p_image != nullptr)
        p_image->Close();
}

constexpr ZVTextImageServices kImages = {ResolveImageSource, CloseImage};
} // namespace

void ZVTextImagesInstallSeam()
{
    g_zv_text_image_services.Install(kImages);
}
