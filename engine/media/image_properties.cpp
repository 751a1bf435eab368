// The image property table: hot spot, file reference, buffering and dithering flags, frames and animation,
// geometry of the data, the data itself (encoded, pixels, alpha and mask bytes), resize quality, the
// compression of the stored data, angle, centre rectangle and metadata.
#include <cstring>

#include "engine/media/image.h"
#include "engine/media/image_magnifier.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/property_id.h"
#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/number.h"
#include "foundation/string_compare.h"

namespace
{
// Both casts are unchecked, so the accessors in this table must be called with a property target
// whose object is a ZVImage.
ZVImage *Self(void *p_target)
{
    return static_cast<ZVImage *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// The setters of the data properties refuse while the representation records an undo step.
bool RefuseWhenBusy(ZVExecContext &x_context, ZVImage *p_image)
{
    // A true result means the error has already been thrown, and the caller has to return without
    // touching the image.
    if (!p_image->IsBusy())
        return false;
    x_context.Throw(kZVExecErrorImageBusy);
    return true;
}

// ---- Hot spot.

int16_t ClampHot(int32_t p_value, uint32_t p_limit)
{
    // Compares in 64 bits because the unsigned limit may not fit an int32_t. The upper limit is
    // applied before the lower one, so a zero-sized image still gives 1. With a limit of 32, the
    // values 0, 20 and 40 give 1, 20 and 32.
    int64_t t_value = p_value < int64_t(p_limit) ? p_value : int64_t(p_limit);
    if (t_value < 1)
        t_value = 1;
    return int16_t(t_value > 32767 ? 32767 : t_value);
}

void GetXHot(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetXHot();
}

void GetYHot(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetYHot();
}

// Clamps against the natural size, not the size of the image's rectangle, and passes the other
// coordinate back unchanged because SetHotSpot takes both.
void SetXHot(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVImage *t_image = Self(p_target);
    uint32_t t_width, t_height;
    t_image->GetNaturalSize(t_width, t_height);
    t_image->SetHotSpot(ClampHot(p_value, t_width), t_image->GetYHot());
}

void SetYHot(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVImage *t_image = Self(p_target);
    uint32_t t_width, t_height;
    t_image->GetNaturalSize(t_width, t_height);
    t_image->SetHotSpot(t_image->GetXHot(), ClampHot(p_value, t_height));
}

void GetHotSpot(ZVExecContext &, void *p_target, ZVPoint &r_point)
{
    r_point = ZVPoint{Self(p_target)->GetXHot(), Self(p_target)->GetYHot()};
}

void SetHotSpot(ZVExecContext &, void *p_target, ZVPoint p_point)
{
    ZVImage *t_image = Self(p_target);
    uint32_t t_width, t_height;
    t_image->GetNaturalSize(t_width, t_height);
    t_image->SetHotSpot(ClampHot(p_point.x, t_width), ClampHot(p_point.y, t_height));
}

// ---- File name.

void GetFileName(ZVExecContext &, void *p_target, ZVStringRef &r_name)
{
    ZVImage *t_image = Self(p_target);
    // A stored name is reported only while the image is flagged as a file reference; otherwise the
    // result is the empty string. The result is retained, so the caller owns a reference in both
    // cases.
    ZVStringRef t_name = t_image->GetFlag(kZVImageFlagFileReference) ? t_image->GetFileName() : nullptr;
    r_name = ZVValueRetain(t_name != nullptr ? t_name : kZVEmptyString);
}

void SetFileName(ZVExecContext &x_context, void *p_target, ZVStringRef p_name)
{
    ZVImage *t_image = Self(p_target);
    if (RefuseWhenBusy(x_context, t_image))
        return;
    bool t_empty = p_name == nullptr || ZVStringIsEmpty(p_name);
    // Setting the name it already has does nothing, with one exception: clearing the name while a
    // referenced representation is shown goes on to SetFileNameInternal even if the stored name is
    // already empty.
    bool t_shows_file = t_image->GetRep() != nullptr && t_image->GetRep()->GetKind() == kZVImageRepKindReferenced;
    if (!(t_shows_file && t_empty))
    {
        ZVStringRef t_old = t_image->GetFileName();
        bool t_same = t_old != nullptr ? ZVStringIsEqualTo(t_old, p_name, kZVStringOptionExact) : t_empty;
        if (t_same)
            return;
    }
    // The new name is kept and the image reopened even when the file was not found. That case is
    // reported as a text in the result, not thrown as an error; clearing the name reports nothing.
    bool t_found = t_image->SetFileNameInternal(p_name);
    t_image->Reopen();
    if (!t_empty && !t_found)
        x_context.SetResultNativeString("could not open image");
    else
        x_context.ClearResult();
}

// ---- Flags.

template <uint32_t kMask> void GetFlag(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kMask);
}

// One setter for all flag properties. A redraw needs both a true result from ChangeFlag and
// kRedraw, which is false for the dithering flag in the table.
template <uint32_t kMask, bool kRedraw> void SetFlag(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVImage *t_image = Self(p_target);
    if (t_image->ChangeFlag(kMask, p_flag) && kRedraw)
        t_image->Redraw();
}

// Together with IgnoreInteger this serves the two pixmap id properties: they read as 0 and accept
// any value without effect.
void GetZero(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = 0;
}

void IgnoreInteger(ZVExecContext &, void *, int32_t) {}

void GetMagnify(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetState(kZVImageStateMagnify);
}

// The magnifier opens on the middle of the image (a state bit only without a "Magnify" stack).
void SetMagnify(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVImage *t_image = Self(p_target);
    // Without this test, setting the property to true twice would open the magnifier again, and
    // setting it to false twice would close it again.
    if (p_flag == t_image->GetState(kZVImageStateMagnify))
        return;
    // The point is relative to the image, as the rectangle's own x and y are not added: a 300 by
    // 200 image opens at (150, 100).
    if (p_flag)
        ZVImageOpenMagnifier(t_image, ZVPoint{int16_t(t_image->GetRect().width / 2),
                                              int16_t(t_image->GetRect().height / 2)});
    else
        ZVImageCloseMagnifier(t_image, true);
}

// ---- Sizes and frames.

void GetSize(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    // Edited pixels have no stored form until they are committed.
    Self(p_target)->CommitEditing();
    r_value = Self(p_target)->GetStoredSize();
}

void GetCurrentFrame(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    // Scripts count frames from 1 and the image counts from 0; SetCurrentFrame makes the opposite
    // shift.
    r_value = uint32_t(Self(p_target)->GetCurrentFrame()) + 1;
}

void SetCurrentFrame(ZVExecContext &, void *p_target, uint32_t p_value)
{
    // The limit is applied while the value is still unsigned, so that a huge number cannot turn
    // negative in the cast. 1 becomes index 0, 70000 becomes 65535, and 0 is passed on as -1.
    Self(p_target)->ShowFrame(int32_t(p_value > 65536 ? 65536 : p_value) - 1);
}

void GetFrameCount(ZVExecContext &, void *p_target, int32_t &r_value)
{
    uint32_t t_count = Self(p_target)->GetFrameCount();
    // A still image reports 0 and not 1, so a non-zero count means that there are several frames.
    r_value = t_count > 1 ? int32_t(t_count) : 0;
}

void GetRepeatCount(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetRepeatCount();
}

void SetRepeatCount(ZVExecContext &, void *p_target, int32_t p_value)
{
    // Limits the count to the signed 16-bit range, negative values included: 40000 becomes 32767.
    Self(p_target)->SetRepeatCount(p_value < -32768 ? -32768 : (p_value > 32767 ? 32767 : p_value));
}

// Reports the size of the source representation, not that of the rectangle on the card. Both sides
// are reset if GetGeometry fails, so a partly filled result cannot show through.
template <bool kWidth> void GetFormattedSide(ZVExecContext &, void *p_target, int32_t &r_value)
{
    uint32_t t_width = 0, t_height = 0;
    ZVImageRep *t_rep = Self(p_target)->GetRep();
    if (t_rep == nullptr || !t_rep->GetGeometry(t_width, t_height))
        t_width = t_height = 0;
    r_value = int32_t(kWidth ? t_width : t_height);
}

// ---- The data.

void GetText(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    ZVImage *t_image = Self(p_target);
    // Has to come before the representation is examined, since committing pending edits can change
    // what is stored. An image that refers to a file, or has no representation, gives empty data
    // and not an error.
    t_image->CommitEditing();
    bool t_ok = t_image->GetFlag(kZVImageFlagFileReference) || t_image->GetRep() == nullptr
                    ? ZVDataCreateWithBytes(nullptr, 0, r_data)
                    : t_image->CopyStoredData(r_data);
    if (!t_ok)
        x_context.SetStatus(kZVExecStatusError);
}

void SetText(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    // There are three outcomes. Data that decodes replaces the representation; empty data clears
    // an image that holds its own data; empty data on an image that refers to a file only reopens
    // it.
    ZVImage *t_image = Self(p_target);
    if (RefuseWhenBusy(x_context, t_image))
        return;
    if (p_data != nullptr && !ZVDataIsEmpty(p_data))
    {
        int32_t t_hot_x = 0, t_hot_y = 0;
        ZVStringRef t_name = nullptr;
        ZVImageCompressedData *t_record = nullptr;
        ZVImageBitmap *t_bitmap = nullptr;
        // Data that does not decode leaves the image as it was, without an error.
        if (!ZVImageDecode(ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data), t_hot_x, t_hot_y, t_name, t_record,
                           t_bitmap))
            return;
        // The decoded name and hot spot are not applied to the image. The name still has to be
        // released here, because the decoder handed over a reference.
        if (t_name != nullptr)
            ZVValueRelease(t_name);
        // A compressed record is preferred because it keeps the data in its encoded form; the
        // decoded bitmap is used when there is no record. Both are freed below whether or not the
        // image accepted them.
        bool t_ok = t_record != nullptr ? t_image->SetRepFromCompressed(t_record)
                                        : t_image->SetFromBitmap(t_bitmap, false);
        ZVImageCompressedDataFree(t_record);
        ZVImageBitmapDestroy(t_bitmap);
        if (!t_ok)
            return;
    }
    else if (!t_image->GetFlag(kZVImageFlagFileReference))
    {
        // The file reference flag is already clear on this path. Dropping the compression and
        // palette flags with the representation keeps them from describing data that is gone.
        t_image->SetFlag(kZVImageFlagCompressionMask | kZVImageFlagFileReference | kZVImageFlagNoPalette, false);
        t_image->SetRep(nullptr);
    }
    t_image->Reopen();
}

// The image's pixels at its rectangle's size (all 0 without a frame).
template <typename F> bool ForEachRectPixel(ZVImage *p_image, F &&p_each)
{
    // Calls p_each once for every pixel of the rectangle, row by row, with the index y * width +
    // x. In a rectangle 10 wide, the pixel at x 3, y 2 has index 23. The callers depend on this
    // full coverage to fill their new buffers, even when there is no bitmap.
    const ZVRectangle &t_rect = p_image->GetRect();
    ZVImageBitmap *t_bitmap = nullptr;
    if (p_image->GetRep() != nullptr && !p_image->CopyBitmapAtSize(t_rect.width, t_rect.height, t_bitmap))
        t_bitmap = nullptr;
    for (uint32_t y = 0; y < t_rect.height; y++)
        for (uint32_t x = 0; x < t_rect.width; x++)
        {
            uint32_t t_pixel = 0;
            // The bounds are tested against the bitmap itself, so a copy smaller than the
            // rectangle gives zero pixels at its edges and no read outside it.
            if (t_bitmap != nullptr && x < t_bitmap->width && y < t_bitmap->height)
                t_pixel = t_bitmap->Row(y)[x];
            p_each(size_t(y) * t_rect.width + x, t_pixel);
        }
    ZVImageBitmapDestroy(t_bitmap);
    return true;
}

void GetImageData(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    ZVImage *t_image = Self(p_target);
    const ZVRectangle &t_rect = t_image->GetRect();
    // Four bytes for each pixel of the rectangle, without row padding: 10 by 5 pixels give 200
    // bytes.
    uint32_t t_length = uint32_t(t_rect.width) * t_rect.height * 4;
    ZVDataRef t_data;
    if (!ZVDataCreateMutable(t_length, t_data))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    byte_t *t_bytes = ZVDataGetBytePtr(t_data);
    ForEachRectPixel(t_image, [t_bytes](size_t p_index, uint32_t p_pixel) {
        // Shifting fixes the byte order as alpha, red, green, blue on any machine. The pixel
        // 0x80112233 is written as 80 11 22 33; SetImageData reads the same layout but skips the
        // first byte.
        byte_t *b = t_bytes + 4 * p_index;
        b[0] = byte_t(p_pixel >> 24);
        b[1] = byte_t(p_pixel >> 16);
        b[2] = byte_t(p_pixel >> 8);
        b[3] = byte_t(p_pixel);
    });
    r_data = t_data;
}

// Serves both the alpha and the mask property with one byte per pixel. An alpha of 128 reads as
// 128 from the first and as 255 from the second, where any non-zero alpha counts as visible.
template <bool kMask> void GetAlphaBytes(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    ZVImage *t_image = Self(p_target);
    const ZVRectangle &t_rect = t_image->GetRect();
    ZVDataRef t_data;
    if (!ZVDataCreateMutable(uint32_t(t_rect.width) * t_rect.height, t_data))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    byte_t *t_bytes = ZVDataGetBytePtr(t_data);
    ForEachRectPixel(t_image, [t_bytes](size_t p_index, uint32_t p_pixel) {
        byte_t t_alpha = byte_t(p_pixel >> 24);
        t_bytes[p_index] = kMask ? (t_alpha != 0 ? 255 : 0) : t_alpha;
    });
    r_data = t_data;
}

// A copy of the image's bitmap at the rectangle's size, or one in opaque black.
bool StartBitmap(ZVImage *p_image, ZVImageBitmap *&r_bitmap)
{
    // Starting from the current pixels lets the setters change one channel and keep the others,
    // and leaves pixels alone that the data does not reach. The caller destroys the bitmap.
    const ZVRectangle &t_rect = p_image->GetRect();
    if (p_image->GetRep() != nullptr && p_image->CopyBitmapAtSize(t_rect.width, t_rect.height, r_bitmap))
        return true;
    if (!ZVImageBitmapCreate(t_rect.width, t_rect.height, r_bitmap))
        return false;
    ZVImageBitmapFill(r_bitmap, 0xFF000000u);
    return true;
}

void SetImageData(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVImage *t_image = Self(p_target);
    // The busy test comes first, so a busy image throws even for empty data; on an idle image,
    // empty data is ignored.
    if (RefuseWhenBusy(x_context, t_image) || p_data == nullptr || ZVDataIsEmpty(p_data))
        return;
    ZVImageBitmap *t_bitmap;
    if (!StartBitmap(t_image, t_bitmap))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Guards the division below, which takes the row length from the data itself.
    if (t_bitmap->height != 0)
    {
        const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
        // For 10 by 5 pixels, 200 bytes give rows of 40. With 210 bytes, c is 42 and f is 40, so
        // two bytes at the end of each row are skipped as padding. With fewer bytes than rows, c
        // is 0 and no pixel changes.
        uint32_t c = ZVDataGetLength(p_data) / t_bitmap->height;
        uint32_t f = c < t_bitmap->width * 4 ? c : t_bitmap->width * 4;
        for (uint32_t y = 0; y < t_bitmap->height; y++)
        {
            const byte_t *t_row = t_bytes + size_t(y) * c;
            uint32_t *t_pixels = t_bitmap->Row(y);
            // Takes whole pixels only. With f at 10, x 0 and 1 pass (3 and 7 are below 10) and x 2
            // stops at 11. The old alpha is kept and the data's first byte of each pixel is
            // ignored.
            for (uint32_t x = 0; 4 * x + 3 < f; x++)
                t_pixels[x] = (t_pixels[x] & 0xFF000000u) | uint32_t(t_row[4 * x + 1]) << 16 |
                              uint32_t(t_row[4 * x + 2]) << 8 | t_row[4 * x + 3];
        }
    }
    bool t_ok = t_image->SetFromBitmap(t_bitmap, false);
    ZVImageBitmapDestroy(t_bitmap);
    if (t_ok)
        t_image->Reopen();
}

// The counterpart of GetAlphaBytes: replaces the top byte of each pixel and keeps its colour. The
// row length is derived from the data as in SetImageData, but with one byte per pixel.
template <bool kMask> void SetAlphaBytes(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVImage *t_image = Self(p_target);
    if (RefuseWhenBusy(x_context, t_image) || p_data == nullptr || ZVDataIsEmpty(p_data))
        return;
    ZVImageBitmap *t_bitmap;
    if (!StartBitmap(t_image, t_bitmap))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (t_bitmap->height != 0)
    {
        const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
        uint32_t c = ZVDataGetLength(p_data) / t_bitmap->height;
        uint32_t t_per_row = c < t_bitmap->width ? c : t_bitmap->width;
        for (uint32_t y = 0; y < t_bitmap->height; y++)
        {
            uint32_t *t_pixels = t_bitmap->Row(y);
            for (uint32_t x = 0; x < t_per_row; x++)
            {
                uint32_t t_alpha = t_bytes[size_t(y) * c + x];
                // The mask form knows two states, so each non-zero byte becomes fully opaque: 1
                // and 200 both store 255.
                if (kMask)
                    t_alpha = t_alpha != 0 ? 255 : 0;
                t_pixels[x] = (t_pixels[x] & 0x00FFFFFFu) | t_alpha << 24;
            }
        }
    }
    // Must follow the loop and precede SetFromBitmap, because the loop has just rewritten the
    // alpha values. SetImageData, which keeps the old alpha, has no such step.
    ZVImageBitmapCheckTransparency(t_bitmap);
    bool t_ok = t_image->SetFromBitmap(t_bitmap, false);
    ZVImageBitmapDestroy(t_bitmap);
    if (t_ok)
        t_image->Reopen();
}

// ---- Quality, compression, angle, centre rectangle, metadata.

void GetResizeQuality(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetResizeQuality();
}

void SetResizeQuality(ZVExecContext &, void *p_target, int32_t p_value)
{
    // The narrowing loses nothing for the values listed in kResizeQualityElements, which run from
    // 0 to 2.
    Self(p_target)->SetResizeQuality(uint8_t(p_value));
}

void GetPaintCompression(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVImageRep *t_rep = Self(p_target)->GetRep();
    // An image without a representation reports 0, which kPaintCompressionElements names "rle".
    r_value = t_rep != nullptr ? int32_t(t_rep->GetCompression()) : 0;
}

void GetAngle(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetAngle();
}

void SetAngle(ZVExecContext &, void *p_target, int32_t p_value)
{
    Self(p_target)->SetAngle(p_value);
}

void GetCenterRect(ZVExecContext &, void *p_target, ZVRectangle *&x_rect)
{
    const ZVRectangle &t_rect = Self(p_target)->GetCenterRect();
    // The x coordinate alone marks a missing rectangle. In that case the caller's pointer is set
    // to null; otherwise the rectangle is copied into the storage it points to.
    if (t_rect.x == kZVImageNoCenterRect)
    {
        x_rect = nullptr;
        return;
    }
    *x_rect = t_rect;
}

void SetCenterRect(ZVExecContext &, void *p_target, ZVRectangle *p_rect)
{
    Self(p_target)->SetCenterRect(p_rect);
}

// Builds a new array for each call, which the caller must release. An image without a
// representation, metadata or density gives an empty array and still counts as success.
bool MakeMetadata(ZVImage *p_image, ZVArrayRef &r_array)
{
    if (!ZVArrayCreateMutable(r_array))
        return false;
    ZVImageMetadata t_metadata;
    ZVImageRep *t_rep = p_image->GetRep();
    // The order matters: the flags are looked at only after GetMetadata has succeeded in filling
    // them.
    if (t_rep == nullptr || !t_rep->GetMetadata(t_metadata) || (t_metadata.flags & kZVImageMetadataHasDensity) == 0)
        return true;
    ZVNumberRef t_density;
    if (!ZVNumberCreateWithReal(t_metadata.density, t_density))
        return false;
    bool t_ok = ZVArrayStoreValue(r_array, false, ZVNAME("density"), t_density);
    ZVValueRelease(t_density);
    return t_ok;
}

void GetMetadata(ZVExecContext &x_context, void *p_target, ZVArrayRef &r_array)
{
    if (!MakeMetadata(Self(p_target), r_array))
        x_context.SetStatus(kZVExecStatusError);
}

void GetMetadataElement(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    // The key decides the result: a known key gives its value, a missing or empty key gives the
    // whole array, and an unknown key gives the empty array and no error.
    ZVNameRef t_key = static_cast<ZVObjectPropertyTarget *>(p_target)->index;
    ZVArrayRef t_array;
    if (!MakeMetadata(Self(p_target), t_array))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVValueRef t_value;
    // The fetched value belongs to t_array, so it must be retained before the array is released
    // below.
    if (t_key != nullptr && ZVArrayFetchValue(t_array, false, t_key, t_value))
        r_value = ZVValueRetain(t_value);
    else if (t_key == nullptr || ZVNameIsEmpty(t_key))
        r_value = ZVValueRetain(t_array);
    else
        r_value = ZVValueRetain(kZVEmptyArray);
    ZVValueRelease(t_array);
}

const ZVExecEnumTypeElement kResizeQualityElements[] = {
    {"normal", 0, false},
    {"good", 1, false},
    {"best", 2, false},
};

// The numbers must match what GetPaintCompression returns, which is why they are taken from the
// compression constants.
const ZVExecEnumTypeElement kPaintCompressionElements[] = {
    {"rle", 0, false},
    {"gif", int32_t(kZVImageCompressionGIF), false},
    {"jpeg", int32_t(kZVImageCompressionJPEG), false},
    {"png", int32_t(kZVImageCompressionPNG), false},
    {"pict", int32_t(kZVImageCompressionVector), false},
};
} // namespace

// The element count is written out here and for the compression type below, so it must change
// together with the arrays. The extern is needed because a const at namespace scope is otherwise
// local to its file.
extern const ZVExecEnumTypeInfo kZVInterfaceImageResizeQualityTypeInfo = {"Interface.ImageResizeQuality", 3,
                                                                          kResizeQualityElements};
extern const ZVExecEnumTypeInfo kZVInterfaceImagePaintCompressionTypeInfo = {"Interface.ImagePaintCompression", 5,
                                                                             kPaintCompressionElements};

namespace
{
constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The getter is wrapped by the macro, but the setter is passed ready-made so that a read-only
// property can give nullptr.
#define ZV_IMAGE_ROW(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, kObject}
// The inner parentheses keep the comma between the template arguments from being taken as an
// argument separator if ZVPropertyAccessorOf is a macro.
#define ZV_IMAGE_FLAG(id, mask, redraw) \
    ZV_IMAGE_ROW(id, kZVPropertyTypeBool, nullptr, GetFlag<mask>, ZVPropertyAccessorOf((SetFlag<mask, redraw>)))

// Sorted by id.
const ZVPropertyInfo kZVImagePropertyRows[] = {
    ZV_IMAGE_ROW(kZVPropertyIdPaintCompression, kZVPropertyTypeEnum, &kZVInterfaceImagePaintCompressionTypeInfo,
                 GetPaintCompression, nullptr),
    ZV_IMAGE_ROW(kZVPropertyIdFileName, kZVPropertyTypeString, nullptr, GetFileName, ZVPropertyAccessorOf(SetFileName)),
    ZV_IMAGE_FLAG(kZVPropertyIdAlwaysBuffer, kZVImageFlagAlwaysBuffer, true),
    ZV_IMAGE_ROW(kZVPropertyIdSize, kZVPropertyTypeUInt32, nullptr, GetSize, nullptr),
    ZV_IMAGE_ROW(kZVPropertyIdAngle, kZVPropertyTypeInt32, nullptr, GetAngle, ZVPropertyAccessorOf(SetAngle)),
    ZV_IMAGE_ROW(kZVPropertyIdMagnify, kZVPropertyTypeBool, nullptr, GetMagnify, ZVPropertyAccessorOf(SetMagnify)),
    ZV_IMAGE_ROW(kZVPropertyIdHotSpot, kZVPropertyTypePoint, nullptr, GetHotSpot, ZVPropertyAccessorOf(SetHotSpot)),
    ZV_IMAGE_ROW(kZVPropertyIdXHot, kZVPropertyTypeInt16, nullptr, GetXHot, ZVPropertyAccessorOf(SetXHot)),
    ZV_IMAGE_ROW(kZVPropertyIdYHot, kZVPropertyTypeInt16, nullptr, GetYHot, ZVPropertyAccessorOf(SetYHot)),
    ZV_IMAGE_ROW(kZVPropertyIdImagePixmapId, kZVPropertyTypeInt32, nullptr, GetZero,
                 ZVPropertyAccessorOf(IgnoreInteger)),
    ZV_IMAGE_ROW(kZVPropertyIdMaskPixmapId, kZVPropertyTypeInt32, nullptr, GetZero,
                 ZVPropertyAccessorOf(IgnoreInteger)),
    ZV_IMAGE_ROW(kZVPropertyIdAlphaData, kZVPropertyTypeBinaryString, nullptr, GetAlphaBytes<false>,
                 ZVPropertyAccessorOf(SetAlphaBytes<false>)),
    ZV_IMAGE_ROW(kZVPropertyIdImageData, kZVPropertyTypeBinaryString, nullptr, GetImageData,
                 ZVPropertyAccessorOf(SetImageData)),
    ZV_IMAGE_ROW(kZVPropertyIdMaskData, kZVPropertyTypeBinaryString, nullptr, GetAlphaBytes<true>,
                 ZVPropertyAccessorOf(SetAlphaBytes<true>)),
    ZV_IMAGE_FLAG(kZVPropertyIdDontDither, kZVImageFlagDontDither, false),
    ZV_IMAGE_ROW(kZVPropertyIdCurrentFrame, kZVPropertyTypeUInt32, nullptr, GetCurrentFrame,
                 ZVPropertyAccessorOf(SetCurrentFrame)),
    ZV_IMAGE_ROW(kZVPropertyIdFrameCount, kZVPropertyTypeInt32, nullptr, GetFrameCount, nullptr),
    ZV_IMAGE_ROW(kZVPropertyIdRepeatCount, kZVPropertyTypeInt32, nullptr, GetRepeatCount,
                 ZVPropertyAccessorOf(SetRepeatCount)),
    ZV_IMAGE_FLAG(kZVPropertyIdPalindromeFrames, kZVImageFlagPalindromeFrames, true),
    ZV_IMAGE_FLAG(kZVPropertyIdConstantMask, kZVImageFlagConstantMask, true),
    ZV_IMAGE_ROW(kZVPropertyIdResizeQuality, kZVPropertyTypeEnum, &kZVInterfaceImageResizeQualityTypeInfo,
                 GetResizeQuality, ZVPropertyAccessorOf(SetResizeQuality)),
    ZV_IMAGE_ROW(kZVPropertyIdFormattedWidth, kZVPropertyTypeInt32, nullptr, GetFormattedSide<true>, nullptr),
    ZV_IMAGE_ROW(kZVPropertyIdFormattedHeight, kZVPropertyTypeInt32, nullptr, GetFormattedSide<false>, nullptr),
    ZV_IMAGE_ROW(kZVPropertyIdText, kZVPropertyTypeBinaryString, nullptr, GetText, ZVPropertyAccessorOf(SetText)),
    {kZVPropertyIdMetadata, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetMetadataElement), nullptr,
     false, true, kObject},
    ZV_IMAGE_ROW(kZVPropertyIdMetadata, kZVPropertyTypeArray, nullptr, GetMetadata, nullptr),
    ZV_IMAGE_ROW(kZVPropertyIdCenterRect, kZVPropertyTypeOptionalRectangle, nullptr, GetCenterRect,
                 ZVPropertyAccessorOf(SetCenterRect)),
};
} // namespace

// The row count is computed from the array, so a new row needs no change here, only its right
// place in the id order. Metadata has two adjacent rows with the same id, one for a single element
// by key and one for the whole array.
extern const ZVPropertyTable kZVImagePropertyTable = {
    &kZVControlPropertyTable, uint32_t(sizeof(kZVImagePropertyRows) / sizeof(kZVImagePropertyRows[0])),
    kZVImagePropertyRows};

