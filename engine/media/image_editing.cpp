// The image object's import from a file, the engine's built-in image data, and the whole-image edits of
// the flip, rotate and crop commands.
#include <cstring>

#include "engine/media/image.h"
#include "engine/media/image_compression.h"
#include "engine/media/image_loader.h"
#include "engine/media/image_scale.h"
#include "engine/media/image_storage.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"

// Fills an image object from file bytes or built-in data and applies whole-image edits to it.
// Import decodes, hands the result to the image, and updates hot spot, rectangle, animation and
// name only after the new content has reported a size. The pixel edits share one pattern: copy the
// current frame, transform it, give the result back through SetFromBitmap and destroy the
// temporaries. Flip and RotateContent instead change how a vector drawing is drawn, while
// RotateContent and Crop refuse file references.
ZVIOStatus ZVImage::Import(ZVStringRef p_path, const uint8_t *p_bytes, size_t p_length, const uint8_t *p_mask,
                           size_t p_mask_length)
{
    int32_t t_hot_x = 1, t_hot_y = 1;
    ZVStringRef t_name = nullptr;
    ZVImageCompressedData *t_record = nullptr;
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageDecodeWithMask(p_bytes, p_length, p_mask, p_mask_length, t_hot_x, t_hot_y, t_name, t_record,
                               t_bitmap))
        return kZVIOStatusError;
    bool t_ok;
    // The decoder delivers either a stored record or a plain bitmap. Whichever it is gets freed
    // here, whether or not the image accepted it.
    if (t_record != nullptr)
    {
        t_ok = SetRepFromCompressed(t_record);
        ZVImageCompressedDataFree(t_record);
    }
    else
    {
        t_ok = SetFromBitmap(t_bitmap, false);
        ZVImageBitmapDestroy(t_bitmap);
    }
    uint32_t t_width = 0, t_height = 0;
    // The size comes from the new content, as the decoded form is already gone by now.
    t_ok = t_ok && m_rep != nullptr && m_rep->GetGeometry(t_width, t_height);
    if (!t_ok)
    {
        if (t_name != nullptr)
            ZVValueRelease(t_name);
        return kZVIOStatusError;
    }
    m_xhot = int16_t(t_hot_x);
    m_yhot = int16_t(t_hot_y);
    // A locked image keeps its rectangle, and drawing fits the frame to it.
    if (!GetFlag(kZVObjectFlagLockLocation))
    {
        ZVRectangle t_rect = m_rect;
        t_rect.width = uint16_t(t_width);
        t_rect.height = uint16_t(t_height);
        SetRectAndRedraw(t_rect, true);
    }
    if (GetFrameCount() > 1)
    {
        if (!GetFlag(kZVImageFlagRepeatCount))
            m_repeat_count = -1;
        // NoteFrameDrawn picks this state up at the next draw, clears it and posts the first step
        // unless one is already scheduled.
        SetState(kZVImageStateAnimate, true);
        m_repeats_left = m_repeat_count;
    }
    if (GetName() == nullptr || ZVNameIsEmpty(GetName()))
    {
        ZVAutoRelease<ZVStringRef> t_leaf;
        // A name found in the data wins over the file name. t_leaf takes its own reference, so
        // t_name still has to be released at the end.
        if (t_name != nullptr && !ZVStringIsEmpty(t_name))
            t_leaf.Out() = ZVStringRef(ZVValueRetain(t_name));
        else
        {
            uint32_t t_slash;
            // For art/icons/star.png the last slash is at 9 and the length is 18, so the name is
            // the 8 characters from 10. A path without a slash is used whole.
            if (ZVStringLastIndexOfChar(p_path, '/', UINT32_MAX, kZVStringOptionExact, t_slash))
                ZVStringCopySubstring(p_path, ZVRange{t_slash + 1, ZVStringGetLength(p_path) - t_slash - 1},
                                      t_leaf.Out());
            else
                t_leaf.Out() = ZVStringRef(ZVValueRetain(p_path));
        }
        ZVAutoRelease<ZVNameRef> t_new_name;
        // Failing to build a name leaves the image unnamed but does not fail the import.
        if (t_leaf.Get() != nullptr && ZVNameCreate(t_leaf.Get(), t_new_name.Out()))
            SetName(t_new_name.Get());
    }
    if (t_name != nullptr)
        ZVValueRelease(t_name);
    Redraw();
    return kZVIOStatusNormal;
}

void ZVImage::SetBuiltInData(const uint8_t *p_bytes, uint32_t p_length)
{
    if (p_bytes != nullptr)
        SetRepFromEncoded(p_bytes, p_length);
    else
        SetRep(nullptr);
    SetFlag(kZVImageFlagCompressionMask, false);
    SetFlag(kZVImageCompressionGIF, true);
    m_id = 1;
}

namespace
{
// The image's current frame as a bitmap it can replace, or null.
ZVImageBitmap *EditableCopy(ZVImage &x_image)
{
    ZVImageBitmap *t_bitmap = nullptr;
    if (!x_image.CopyBitmap(t_bitmap))
        return nullptr;
    return t_bitmap;
}
} // namespace

bool ZVImage::Flip(bool p_horizontal)
{
    // A file or a vector drawing has no pixels of its own to turn: it is mirrored as drawn.
    if (GetFlag(kZVImageFlagFileReference) || (m_rep != nullptr && m_rep->GetKind() == kZVImageRepKindVector))
    {
        // Bit 0 holds the horizontal mirror and bit 1 the vertical one; toggling makes a second
        // flip undo the first.
        m_flips ^= p_horizontal ? 1 : 2;
        Redraw();
        return true;
    }
    ZVImageBitmap *t_bitmap = EditableCopy(*this);
    if (t_bitmap == nullptr)
        return false;
    ZVImageBitmapFlip(t_bitmap, p_horizontal, !p_horizontal);
    bool t_ok = SetFromBitmap(t_bitmap, false);
    ZVImageBitmapDestroy(t_bitmap);
    Redraw();
    return t_ok;
}

bool ZVImage::RotateContent(int32_t p_angle)
{
    // Brings the angle into 0 to 359: -90 becomes 270 and 450 becomes 90. A single remainder would
    // keep the minus sign.
    int32_t t_angle = ((p_angle % 360) + 360) % 360;
    if (GetFlag(kZVImageFlagFileReference))
        return false;
    if (t_angle == 0)
        return true;
    if (m_rep != nullptr && m_rep->GetKind() == kZVImageRepKindVector)
    {
        // A drawing has no pixels to move: it is turned as drawn, through its angle, and stays sharp. The
        // flips apply after the turn, so under a single mirror the angle runs the other way.
        int32_t t_turn = m_flips == 1 || m_flips == 2 ? -t_angle : t_angle;
        // Both mirrors together equal a half turn, which does not reverse the direction, so
        // m_flips 3 keeps the sign.
        SetAngle(int32_t(m_angle) + t_turn);
        return true;
    }
    ZVImageBitmap *t_bitmap = EditableCopy(*this);
    if (t_bitmap == nullptr)
        return false;
    ZVImageBitmap *t_turned = nullptr;
    bool t_ok = ZVImageBitmapRotate(t_bitmap, t_angle, m_resize_quality != kZVImageResizeNormal, 0, t_turned);
    ZVImageBitmapDestroy(t_bitmap);
    if (!t_ok)
        return false;
    // Read before the turned bitmap is destroyed, since the rectangle changes only once the new
    // content is accepted.
    uint32_t t_width = t_turned->width, t_height = t_turned->height;
    t_ok = SetFromBitmap(t_turned, false);
    ZVImageBitmapDestroy(t_turned);
    if (t_ok)
        TakeSizeAboutCentre(t_width, t_height);
    Redraw();
    return t_ok;
}

bool ZVImage::Crop(const ZVRectangle &p_rect)
{
    if (GetFlag(kZVImageFlagFileReference))
        return false;
    ZVImageBitmap *t_bitmap = EditableCopy(*this);
    if (t_bitmap == nullptr)
        return false;
    ZVImageBitmap *t_cropped = nullptr;
    // p_rect uses the same coordinates as m_rect, so subtracting the image's corner gives a place
    // in the bitmap: a crop at 120,60 of an image at 100,50 starts at 20,10.
    bool t_ok = ZVImageBitmapCrop(t_bitmap, int32_t(p_rect.x) - m_rect.x, int32_t(p_rect.y) - m_rect.y, p_rect.width,
                                  p_rect.height, t_cropped);
    ZVImageBitmapDestroy(t_bitmap);
    if (!t_ok)
        return false;
    t_ok = SetFromBitmap(t_cropped, false);
    ZVImageBitmapDestroy(t_cropped);
    if (t_ok)
        SetRectAndRedraw(p_rect, true);
    return t_ok;
}
