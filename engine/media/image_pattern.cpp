/*
 * Turns images into fill patterns and shares them through a linked list with one entry per image
 * object. Acquiring finds the image through the asking object's stack, reuses or creates its entry
 * and counts a use; releasing the last use unlinks the entry and frees it. The pattern is built
 * from the image's representation through a source that keeps the first frame, or from a blank
 * bitmap when there is no representation. Entry pointers coming from outside are looked up in the
 * list before they are read. The list is a plain global without locking, so calls must not overlap
 * between threads.
 */
#include "engine/media/image_pattern.h"

#include <algorithm>
#include <new>

#include "engine/drawing/graphics_context.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_rep.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/pattern_services.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"

namespace
{

// Keeps the representation retained for as long as the source lives, and frame 0 as a library
// image from the first successful lock on.
class RepSource : public ZVPatternImageSource
{
  public:
    explicit RepSource(ZVImageRep *p_rep) : m_rep(p_rep->Retain()) {}
    ~RepSource() override
    {
        if (m_image != nullptr)
            ZVGImageRelease(m_image);
        m_rep->Release();
    }

    bool LockFrame(float p_scale, ZVGImageRef &r_image, float &r_density_x, float &r_density_y) override
    {
        // Frames here are decoded at their own size (density 1), so one copy serves every scale.
        if (m_image == nullptr)
        {
            // p_scale matters only for this first decode; later calls reuse m_image whatever scale
            // they ask for.
            ZVImageBitmap *t_bitmap = nullptr;
            if (!m_rep->LockBitmapFrame(0, p_scale, t_bitmap) || t_bitmap == nullptr)
                return false;
            ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height,
                                  t_bitmap->stride, t_bitmap->pixels};
            bool t_made = t_bitmap->width > 0 && t_bitmap->height > 0 && ZVGImageCreateWithRaster(t_raster, m_image);
            // The raster points into the locked frame, so the frame is unlocked only after the
            // image has been created, and on failure as well.
            m_rep->UnlockBitmapFrame(0, t_bitmap);
            if (!t_made)
                return false;
        }
        // The caller gets a reference of its own besides the one m_image holds; UnlockFrame does
        // not take it back.
        r_image = ZVGImageRetain(m_image);
        r_density_x = r_density_y = 1;
        return true;
    }
    void UnlockFrame() override {}
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override { return m_rep->GetGeometry(r_width, r_height); }

  private:
    ZVImageRep *m_rep;
    ZVGImageRef m_image = nullptr;
};

} // namespace

// Outside the call that creates it, an entry in the list has at least one use, since the last
// release removes it.
class ZVImagePattern
{
  public:
    ZVObjectHandle image;
    ZVPattern *pattern = nullptr;
    uint32_t uses = 0;
    ZVImagePattern *next = nullptr;
};

namespace
{

ZVImagePattern *s_entries = nullptr;

// Compares addresses and never reads through p_entry, so a pointer to an entry that is already
// deleted can be tested.
bool InList(ZVImagePattern *p_entry)
{
    for (ZVImagePattern *t_entry = s_entries; t_entry != nullptr; t_entry = t_entry->next)
        if (t_entry == p_entry)
            return true;
    return false;
}

// Walks the links themselves instead of the entries, so removing the head needs no special case.
// The use count is not looked at: the entry is deleted even if uses remain.
void Unlink(ZVImagePattern *p_entry)
{
    for (ZVImagePattern **t_slot = &s_entries; *t_slot != nullptr; t_slot = &(*t_slot)->next)
        if (*t_slot == p_entry)
        {
            *t_slot = p_entry->next;
            break;
        }
    ZVPatternRelease(p_entry->pattern);
    delete p_entry;
}

ZVImagePattern *Acquire(uint32_t p_image_id, ZVObject *p_object)
{
    return ZVImagePatternListAcquire(p_image_id, p_object);
}

void Release(ZVImagePattern *p_entry)
{
    ZVImagePatternListRelease(p_entry);
}

bool StackHasOpenPatterns(ZVObject *p_stack)
{
    return p_stack != nullptr && p_stack->IsOpen();
}

// The initialisers are matched by position, so their order must follow the members of
// ZVImagePatternServices.
constexpr ZVImagePatternServices kPatterns = {Acquire, Release, StackHasOpenPatterns};

} // namespace

ZVPatternImageSource *ZVImageRepPatternSourceCreate(ZVImageRep *p_rep)
{
    return p_rep != nullptr ? new (std::nothrow) RepSource(p_rep) : nullptr;
}

bool ZVImageCreatePattern(ZVImage *p_image, ZVPattern *&r_pattern)
{
    if (p_image == nullptr)
        return false;
    static const ZVGImageFilter kFilters[] = {0, 2, 3};
    // Qualities of 3 and above use the last filter in the table, so the index stays in range.
    ZVGImageFilter t_filter = kFilters[p_image->GetResizeQuality() < 3 ? p_image->GetResizeQuality() : 2];
    if (p_image->GetRep() != nullptr)
    {
        ZVPatternImageSource *t_source = ZVImageRepPatternSourceCreate(p_image->GetRep());
        if (t_source == nullptr)
            return false;
        bool t_made = ZVPatternCreateWithImageRep(t_source, ZVGAffineTransformMakeIdentity(), t_filter, r_pattern);
        // The local reference is given up whether or not the pattern was made.
        t_source->Release();
        return t_made;
    }
    // An empty image tiles as a transparent block of its size.
    ZVImageBitmap *t_bitmap = nullptr;
    ZVRectangle t_rect = p_image->GetRect();
    // An empty or negative side is raised to 1, so the block has at least one pixel.
    if (!ZVImageBitmapCreate(t_rect.width > 0 ? t_rect.width : 1, t_rect.height > 0 ? t_rect.height : 1, t_bitmap))
        return false;
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                          t_bitmap->pixels};
    bool t_made = ZVPatternCreateWithRaster(t_raster, 1.0f, t_filter, r_pattern);
    ZVImageBitmapDestroy(t_bitmap);
    return t_made;
}

ZVImagePattern *ZVImagePatternListAcquire(uint32_t p_image_id, ZVObject *p_object)
{
    if (p_object == nullptr || p_image_id == 0)
        return nullptr;
    ZVStack *t_stack = ZVStackFromObject(p_object->GetStack().Get());
    ZVImage *t_image =
        t_stack != nullptr ? ZVImageCast(ZVStackFindObjectByIdInFamily(t_stack, kZVChunkTypeImage, p_image_id))
                           : nullptr;
    if (t_image == nullptr)
        return nullptr;
    ZVImagePattern *t_entry = s_entries;
    // Entries are matched by image object, not by id, so images with the same id in different
    // stacks get separate patterns.
    while (t_entry != nullptr && t_entry->image.Get() != t_image)
        t_entry = t_entry->next;
    if (t_entry == nullptr)
    {
        t_entry = new (std::nothrow) ZVImagePattern();
        if (t_entry == nullptr)
            return nullptr;
        t_entry->image = ZVObjectHandle(t_image);
        // The entry is linked before its pattern exists, so that Unlink can undo everything if
        // creation fails below.
        t_entry->next = s_entries;
        s_entries = t_entry;
    }
    // An entry already in use keeps its pattern; it is not rebuilt here, even if the image has
    // changed since.
    if (t_entry->uses == 0 && t_entry->pattern == nullptr && !ZVImageCreatePattern(t_image, t_entry->pattern))
    {
        Unlink(t_entry);
        return nullptr;
    }
    t_entry->uses += 1;
    return t_entry;
}

void ZVImagePatternListRelease(ZVImagePattern *p_entry)
{
    // Also covers holders that release after ZVImagePatternListClear has deleted their entry: the
    // pointer is no longer in the list, and the call does nothing.
    if (p_entry == nullptr || !InList(p_entry))
        return;
    if (--p_entry->uses == 0)
        Unlink(p_entry);
}

ZVPattern *ZVImagePatternGetPattern(ZVImagePattern *p_entry)
{
    return p_entry != nullptr && InList(p_entry) ? p_entry->pattern : nullptr;
}

bool ZVImagePatternCreateTile(ZVImagePattern *p_entry, ZVImageBitmap *&r_tile)
{
    ZVPattern *t_pattern = ZVImagePatternGetPattern(p_entry);
    uint32_t t_width = 0, t_height = 0;
    // The limit of 32767 also keeps both sides within the 16-bit sizes of the rectangle filled
    // below.
    if (t_pattern == nullptr || !ZVPatternGetImageSize(t_pattern, t_width, t_height) || t_width == 0 ||
        t_height == 0 || t_width > 32767 || t_height > 32767)
        return false;
    ZVImageBitmap *t_tile = nullptr;
    if (!ZVImageBitmapCreate(t_width, t_height, t_tile))
        return false;
    // Clears whole rows, padding included; the stride is in bytes, hence the division by 4. Where
    // the pattern leaves a pixel unpainted, the tile stays transparent.
    std::fill_n(t_tile->pixels, size_t(t_tile->stride / 4) * t_height, 0u);
    ZVGContextRef t_gcontext = nullptr;
    if (!ZVGContextCreateWithPixels(t_width, t_height, t_tile->stride, t_tile->pixels, true, t_gcontext))
    {
        ZVImageBitmapDestroy(t_tile);
        return false;
    }
    {
        // The inner block ends the drawing wrapper's life before the context under it is checked
        // and released.
        ZVGraphicsContext t_context(t_gcontext);
        t_context.SetFillStyle(kZVFillTiled, t_pattern, 0, 0);
        t_context.FillRect(ZVRectangle{0, 0, uint16_t(t_width), uint16_t(t_height)}, false);
    }
    // Validity has to be read before the release, and a failed drawing discards the tile, so
    // r_tile is set only for a complete one.
    bool t_valid = ZVGContextIsValid(t_gcontext);
    ZVGContextRelease(t_gcontext);
    if (!t_valid)
    {
        ZVImageBitmapDestroy(t_tile);
        return false;
    }
    r_tile = t_tile;
    return true;
}

// Frees entries regardless of their uses. Pointers that objects still hold then get null from
// ZVImagePatternGetPattern.
void ZVImagePatternListClear()
{
    while (s_entries != nullptr)
        Unlink(s_entries);
}

uint32_t ZVImagePatternListCount()
{
    uint32_t t_count = 0;
    for (ZVImagePattern *t_entry = s_entries; t_entry != nullptr; t_entry = t_entry->next)
        t_count++;
    return t_count;
}

void ZVImagePatternListInstallSeams()
{
    g_zv_pattern_services.Install(kPatterns);
}
