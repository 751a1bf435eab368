#include "engine/text/text_run_images.h"

#include <algorithm>
#include <vector>

#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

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

// Images made for field text from a file or a URL: they belong to no card, and the run that opened one
// deletes it when it closes.
std::vector<ZVImage *> &PrivateImages()
{
    static std::vector<ZVImage *> *s_images = new std::vector<ZVImage *>();
    return *s_images;
}

// The bytes a source names: an internet URL through the engine's URL service (with the field as the
// target of "getURL"), else a file path ("file:" and "binfile:" prefixes allowed), a relative one taken
// against the folder of the field's stack. False when nothing could be read.
bool ReadSource(ZVObject *p_field, ZVStringRef p_source, ZVDataRef &r_bytes)
{
    if (ZVU_is_internet_url(p_source))
    {
        ZVExecContext t_context(p_field, nullptr, nullptr);
        ZVAutoRelease<ZVValueRef> t_value;
        ZVAutoRelease<ZVDataRef> t_data;
        if (!ZVU_get_url(&t_context, p_source, t_value.Out()) ||
            !t_context.ConvertToData(t_value.Get(), t_data.Out()) || ZVDataGetLength(t_data.Get()) == 0)
            return false;
        r_bytes = t_data.Take();
        return true;
    }
    // Without disk access the text shows no file.
    if ((g_engine.security & kZVSecurityCategoryDisk) != 0)
        return false;
    ZVAutoRelease<ZVStringRef> t_path;
    uint32_t t_skip = 0;
    if (ZVStringBeginsWithCString(p_source, "file:", kZVStringOptionCaseless))
        t_skip = 5;
    else if (ZVStringBeginsWithCString(p_source, "binfile:", kZVStringOptionCaseless))
        t_skip = 8;
    if (!ZVStringCopySubstring(p_source, ZVRangeMake(t_skip, ZVStringGetLength(p_source) - t_skip), t_path.Out()) ||
        ZVStringIsEmpty(t_path.Get()))
        return false;
    if (ZVStringGetCharAtIndex(t_path.Get(), 0) != '/')
    {
        ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
        ZVStringRef t_resolved = nullptr;
        if (t_stack != nullptr && t_stack->ResolveFilePath(t_path.Get(), t_resolved))
        {
            bool t_read = ZVSystemReadFileData(t_resolved, r_bytes);
            ZVValueRelease(t_resolved);
            if (t_read)
                return true;
        }
    }
    return ZVSystemReadFileData(t_path.Get(), r_bytes);
}

// An image of its own natural size for a file or URL source; null when the bytes are no image.
ZVImage *LoadPrivateImage(ZVObject *p_field, ZVStringRef p_source)
{
    ZVAutoRelease<ZVDataRef> t_bytes;
    if (!ReadSource(p_field, p_source, t_bytes.Out()))
        return nullptr;
    ZVImage *t_image = new (std::nothrow) ZVImage();
    if (t_image == nullptr)
        return nullptr;
    // The bytes must decode: a rep is made for any bytes, and the picture's size is that of its first frame.
    ZVImageBitmap *t_frame = nullptr;
    if (!t_image->SetRepFromEncoded(ZVDataGetBytePtr(t_bytes.Get()), ZVDataGetLength(t_bytes.Get())) ||
        !t_image->CopyBitmap(t_frame) || t_frame == nullptr || t_frame->width == 0 || t_frame->height == 0)
    {
        ZVImageBitmapDestroy(t_frame);
        delete t_image;
        return nullptr;
    }
    uint32_t t_width = t_frame->width, t_height = t_frame->height;
    ZVImageBitmapDestroy(t_frame);
    PrivateImages().push_back(t_image);
    t_image->SetFlag(kZVObjectFlagVisible, false);
    t_image->Open();
    t_image->SetRect({0, 0, uint16_t(std::min<uint32_t>(t_width, 32767)), uint16_t(std::min<uint32_t>(t_height, 32767))});
    return t_image;
}

bool IsPrivate(ZVObject *p_image)
{
    std::vector<ZVImage *> &t_images = PrivateImages();
    return std::find(t_images.begin(), t_images.end(), p_image) != t_images.end();
}

// A control image is opened for the run, so that its frames are loaded while the text shows it, and it
// knows the field refers to it (it redraws the field when it changes). A source that names no image control
// is read as a file or a URL.
ZVObject *ResolveImageSource(ZVObject *p_field, ZVStringRef p_source)
{
    ZVObject *t_object = FindImage(p_field, p_source);
    ZVImage *t_image = t_object != nullptr ? ZVImageCast(t_object) : nullptr;
    if (t_image == nullptr)
        return p_field != nullptr && p_source != nullptr && !ZVStringIsEmpty(p_source)
                   ? LoadPrivateImage(p_field, p_source)
                   : nullptr;
    t_image->Open();
    t_image->AddReference(p_field);
    return t_image;
}

void CloseImage(ZVObject *p_image)
{
    if (p_image == nullptr)
        return;
    if (IsPrivate(p_image))
    {
        std::vector<ZVImage *> &t_images = PrivateImages();
        t_images.erase(std::find(t_images.begin(), t_images.end(), p_image));
        ZVImage *t_image = static_cast<ZVImage *>(p_image);
        t_image->Close();
        delete t_image;
        return;
    }
    p_image->Close();
}

constexpr ZVTextImageServices kImages = {ResolveImageSource, CloseImage};
} // namespace

void ZVTextImagesInstallSeam()
{
    g_zv_text_image_services.Install(kImages);
}
