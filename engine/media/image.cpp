// The image object: construction and copies, attaching, opening and closing its representation, frames,
// referrers, and the hooks other parts of the engine call on images.
#include "engine/media/image.h"

#include <new>

#include "engine/controls/control_kinds.h"
#include "engine/media/image_compression.h"
#include "engine/media/image_magnifier.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/media/image_scale.h"
#include "engine/media/image_storage.h"
#include "engine/media/image_transform.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/selection_list.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/string_compare.h"

// Frame delays of this many milliseconds or fewer animate at the default delay instead.
constexpr uint32_t kZVImageShortestFrameDelay = 10;
constexpr uint32_t kZVImageDefaultFrameDelay = 100;

// The base constructor has already run, so both flags end up off whatever it set.
ZVImage::ZVImage()
{
    SetFlag(kZVObjectFlagShowBorder | kZVObjectFlagTraversalOn, false);
}

// A source that is not being edited shares its representation with the copy by taking another
// reference; no pixels are duplicated. The referrers and the current frame are not carried over,
// and the repeat counter starts full from m_repeat_count rather than from what the source has
// left.
ZVImage::ZVImage(const ZVImage &p_source) : ZVControl(p_source)
{
    m_xhot = p_source.m_xhot;
    m_yhot = p_source.m_yhot;
    if (p_source.IsEditing())
    {
        // A copy of an image being painted on holds its selection, or its whole picture, as stored data;
        // a selection's copy is centred on its hot spot.
        ZVMutableImageRep *t_source = static_cast<ZVMutableImageRep *>(p_source.m_rep);
        ZVImageBitmap *t_bitmap = nullptr;
        if (t_source->CopySelectionBitmap(t_bitmap))
        {
            // Passing false keeps the rectangle that the base class copied. The hot spot moves
            // only for a real selection: one 33 pixels wide gets an m_xhot of 16.
            if (SetFromBitmap(t_bitmap, false) && t_source->HasSelection())
            {
                m_xhot = int16_t(t_bitmap->width / 2);
                m_yhot = int16_t(t_bitmap->height / 2);
            }
            ZVImageBitmapDestroy(t_bitmap);
        }
    }
    else
        m_rep = p_source.m_rep != nullptr ? p_source.m_rep->Retain() : nullptr;
    m_file_name = p_source.m_file_name != nullptr ? ZVValueRetain(p_source.m_file_name) : nullptr;
    m_angle = p_source.m_angle;
    m_repeat_count = p_source.m_repeat_count;
    m_repeats_left = p_source.m_repeat_count;
    m_resize_quality = p_source.m_resize_quality;
    m_center_rect = p_source.m_center_rect;
}

// Unwinds every remaining open level through ZVControl::Close, not ZVImage::Close, so no edit is
// committed on the way. The representation is closed at the last level.
ZVImage::~ZVImage()
{
    ZVImageCloseMagnifier(this, false);
    while (IsOpen())
    {
        if (GetOpenCount() == 1 && m_rep_open_count != 0)
            CloseRep();
        ZVControl::Close();
    }
    // Referrers are told while m_rep is still held, so they let go of the image before its content
    // is released. Passing true also empties the list.
    NotifyReferrers(true);
    if (m_rep != nullptr)
        m_rep->Release();
    if (m_file_name != nullptr)
        ZVValueRelease(m_file_name);
}

void ZVImage::Open()
{
    // Must be read before ZVControl::Open, after which the image counts as open and the first
    // opening could no longer be told from later ones.
    bool t_first = !IsOpen();
    ZVControl::Open();
    if (t_first && GetFlag(kZVImageFlagAlwaysBuffer))
        OpenRep();
    // An animation shown again goes on from its frame once it is drawn.
    if (t_first && GetFrameCount() > 1)
        SetState(kZVImageStateAnimate, true);
}

// The work for the last level is done while the open count is still 1, so each test has to come
// before ZVControl::Close lowers it. Closing an inner level only commits the edit and lowers the
// count.
void ZVImage::Close()
{
    if (GetOpenCount() == 1)
    {
        ZVImageCloseMagnifier(this, false);
        // A closed image (its card left) steps no frames.
        if (g_engine.screen != nullptr)
            g_engine.screen->CancelMessages(this, kZVNameInternal);
        m_animation_scheduled = false;
    }
    // Committed before CloseRep, so that an edit in progress reaches the image's content while the
    // representation is still open.
    CommitEditing();
    if (GetOpenCount() == 1 && m_rep_open_count != 0)
        CloseRep();
    ZVControl::Close();
}

void ZVImage::SetRect(const ZVRectangle &p_rect)
{
    ZVRectangle t_old = m_rect;
    ZVControl::SetRect(p_rect);
    // The mutable representation is given m_rect, the rectangle as the base class stored it, not
    // the requested p_rect.
    if (IsEditing())
        static_cast<ZVMutableImageRep *>(m_rep)->SetImageRect(m_rect);
    // A turned image's rectangle holds the turned bounds of its content: another size snaps back to them
    // about the new rectangle's centre (not under lockLocation, which scales instead, nor while a
    // crop-resize drags the rectangle). The nested setting finds the size right and stops there.
    uint32_t t_width, t_height;
    if (m_angle != 0 && !GetState(kZVImageStateCropResize) && m_rep != nullptr &&
        m_rep->GetGeometry(t_width, t_height))
        TakeSizeAboutCentre(t_width, t_height);
    // Compared with the rectangle from before the call, so it also covers a size changed by the
    // nested setting above. A pure move leaves it false, and then neither the redraw nor the
    // notification here takes place.
    bool t_size_changed = t_old.width != m_rect.width || t_old.height != m_rect.height;
    if (t_size_changed && m_rep != nullptr)
    {
        RedrawForRect(t_old, true);
        NotifyReferrers(false);
    }
}

// The edit is committed first, so the copy is made from the finished picture. Returns null, with
// nothing attached, when memory runs out.
ZVControl *ZVImage::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    CommitEditing();
    ZVImage *t_copy = new (std::nothrow) ZVImage(*this);
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

// ---- Content.

void ZVImage::SetRep(ZVImageRep *p_rep)
{
    // Setting the same representation again changes no reference count, so callers can release
    // their own reference afterwards in either case.
    if (p_rep == m_rep)
        return;
    // The new representation is retained before the old one is released, in case the old one holds
    // the last reference to it.
    if (p_rep != nullptr)
        p_rep->Retain();
    if (m_rep != nullptr)
        m_rep->Release();
    m_rep = p_rep;
    if (m_current_frame != 0)
    {
        // The frame is set to 0 and shown again so that ShowFrame fits it to the new content:
        // frame 7 becomes frame 3 when the new representation has four frames, and 0 when it has
        // only one.
        int32_t t_frame = m_current_frame;
        m_current_frame = 0;
        ShowFrame(t_frame);
    }
    NotifyReferrers(false);
}

void ZVImage::DropRep()
{
    SetRep(nullptr);
    m_current_frame = 0;
}

// The record stays with the caller, as SetFromBitmap shows by freeing it afterwards. On failure
// the image keeps its old content and flags.
bool ZVImage::SetRepFromCompressed(const ZVImageCompressedData *p_record)
{
    ZVImageRep *t_rep;
    if (!ZVImageRepCreateWithCompressed(p_record, t_rep))
        return false;
    TakeCompressedRep(t_rep, p_record);
    return true;
}

bool ZVImage::SetRepFromCompressedTaking(ZVImageCompressedData *x_record)
{
    ZVImageRep *t_rep;
    if (!ZVImageRepCreateWithCompressedTaking(x_record, t_rep))
        return false;
    TakeCompressedRep(t_rep, x_record);
    return true;
}

// Finishes both ways of setting a compressed record. SetRep has taken its own reference, so the
// one from creation is given up here; releasing it before SetRep could destroy the representation.
void ZVImage::TakeCompressedRep(ZVImageRep *p_rep, const ZVImageCompressedData *p_record)
{
    SetRep(p_rep);
    p_rep->Release();
    // The whole group is cleared before the record's compression bits are set, since bits left
    // from the previous content would otherwise mix with the new ones.
    SetFlag(kZVImageFlagCompressionMask | kZVImageFlagOldPalette | kZVImageFlagFileReference | kZVImageFlagNoPalette,
            false);
    SetFlag(p_record->compression & kZVImageFlagCompressionMask, true);
    if (p_record->compression == 0 && p_record->palette == nullptr)
        SetFlag(kZVImageFlagNoPalette, true);
    // The content now comes from the record, so the name of a referenced file no longer applies.
    if (m_file_name != nullptr)
        ZVValueRelease(m_file_name);
    m_file_name = nullptr;
}

bool ZVImage::SetRepFromEncoded(const uint8_t *p_bytes, uint32_t p_length)
{
    ZVImageRep *t_rep;
    if (!ZVImageRepCreateWithData(p_bytes, p_length, t_rep))
        return false;
    SetRep(t_rep);
    t_rep->Release();
    if (m_file_name != nullptr)
        ZVValueRelease(m_file_name);
    m_file_name = nullptr;
    return true;
}

// Stores the bitmap as a compressed record and makes that the content; p_bitmap remains the
// caller's. When compressing or setting fails, the angle and the rectangle stay as they were.
bool ZVImage::SetFromBitmap(const ZVImageBitmap *p_bitmap, bool p_resize)
{
    ZVImageCompressedData *t_record;
    if (!ZVImageCompressForStorage(p_bitmap, !GetFlag(kZVImageFlagDontDither), t_record))
        return false;
    bool t_ok = SetRepFromCompressed(t_record);
    ZVImageCompressedDataFree(t_record);
    if (!t_ok)
        return false;
    // The angle is cleared before the resize, because TakeSizeAboutCentre and SetRect would
    // otherwise treat the new content as turned.
    m_angle = 0;
    SetFlag(kZVImageFlagAngle, false);
    uint32_t t_width, t_height;
    if (p_resize && !GetFlag(kZVObjectFlagLockLocation) && m_rep->GetGeometry(t_width, t_height))
    {
        ZVRectangle t_rect = m_rect;
        t_rect.width = uint16_t(t_width);
        t_rect.height = uint16_t(t_height);
        SetRectAndRedraw(t_rect, true);
    }
    return true;
}

// A null or empty name clears the content along with the reference. A name that finds nothing
// still becomes the file name and sets the reference flag, but leaves the image without a
// representation and returns false.
bool ZVImage::SetFileNameInternal(ZVStringRef p_name)
{
    const uint32_t kCleared = kZVImageFlagCompressionMask | kZVImageFlagOldPalette | kZVImageFlagNoPalette;
    if (p_name == nullptr || ZVStringIsEmpty(p_name))
    {
        DropRep();
        SetFlag(kCleared | kZVImageFlagFileReference, false);
        if (m_file_name != nullptr)
            ZVValueRelease(m_file_name);
        m_file_name = nullptr;
        return true;
    }
    ZVImageRep *t_rep = nullptr;
    ZVObjectHandle t_stack = GetStack();
    bool t_found = ZVImageRepGetForFileReference(p_name, t_stack.Get(), t_rep) && t_rep != nullptr;
    SetRep(t_found ? t_rep : nullptr);
    // SetRep holds its own reference by now, so the one from the lookup is dropped whether or not
    // it was used.
    if (t_rep != nullptr)
        t_rep->Release();
    SetFlag(kCleared, false);
    SetFlag(kZVImageFlagFileReference, true);
    ZVStringRef t_old = m_file_name;
    // The new name is retained before the old one is released, since p_name may be the very string
    // held in m_file_name.
    m_file_name = ZVValueRetain(p_name);
    if (t_old != nullptr)
        ZVValueRelease(t_old);
    return t_found;
}

// Takes the unturned content size, turns it into bounds if there is an angle, and resizes the
// rectangle about its centre. Content of 100 by 40 at 90 degrees asks for 40 by 100. Returns false
// when nothing was changed.
bool ZVImage::TakeSizeAboutCentre(uint32_t p_width, uint32_t p_height)
{
    // A turned image's rectangle holds its rotated bounds; an odd side becoming even moves one pixel more,
    // so that turning back and forth keeps the rectangle where it was.
    const bool t_turned = m_angle != 0;
    if (t_turned)
        ZVImageRotatedBounds(p_width, p_height, m_angle, p_width, p_height);
    // Compared after the turn, because m_rect holds turned bounds. This is also the exit that ends
    // the nesting between SetRect and this method.
    if (GetFlag(kZVObjectFlagLockLocation) || (p_width == m_rect.width && p_height == m_rect.height))
        return false;
    auto t_shift = [t_turned](uint32_t p_old, uint32_t p_new) {
        // The shift rounds down, also for negative differences. From 101 to 50 it gives 25, and
        // from 50 back to 101 it gives -26, a drift of one pixel; the extra 1 for a turned image
        // makes the first 26, so the two cancel out.
        int32_t t_shift = (int32_t(p_old) - int32_t(p_new)) >> 1;
        return t_turned && (p_old & 1) != 0 && (p_new & 1) == 0 ? t_shift + 1 : t_shift;
    };
    ZVRectangle t_rect = m_rect;
    t_rect.x = int16_t(t_rect.x + t_shift(m_rect.width, p_width));
    t_rect.y = int16_t(t_rect.y + t_shift(m_rect.height, p_height));
    t_rect.width = uint16_t(p_width);
    t_rect.height = uint16_t(p_height);
    SetRectAndRedraw(t_rect, true);
    return true;
}

// Only the first opening fits the rectangle to the content and refills the repeat counter; later
// ones just count. The count also rises without a representation, so each call needs its CloseRep.
void ZVImage::OpenRep()
{
    uint32_t t_width, t_height;
    if (m_rep_open_count == 0 && m_rep != nullptr && m_rep->GetGeometry(t_width, t_height))
    {
        TakeSizeAboutCentre(t_width, t_height);
        if (GetFrameCount() > 1)
        {
            SetState(kZVImageStateAnimate, true);
            m_repeats_left = m_repeat_count;
        }
    }
    m_rep_open_count += 1;
}

void ZVImage::CloseRep()
{
    // An unmatched call is ignored, which keeps the count from dropping below zero.
    if (m_rep_open_count == 0)
        return;
    m_rep_open_count -= 1;
}

// Fits the rectangle and restarts the animation's repeats without touching the open counts.
void ZVImage::Reopen()
{
    if (m_rep != nullptr)
    {
        uint32_t t_width, t_height;
        GetNaturalSize(t_width, t_height);
        TakeSizeAboutCentre(t_width, t_height);
        if (GetFrameCount() > 1)
        {
            // Without an explicit repeat count the animation runs for ever, which AdvanceFrame
            // recognises by a negative counter.
            if (!GetFlag(kZVImageFlagRepeatCount))
                m_repeat_count = -1;
            SetState(kZVImageStateAnimate, true);
            m_repeats_left = m_repeat_count;
        }
    }
    Redraw();
}

// Gives the content's size before any turn. Without usable geometry the rectangle's own size
// stands in, so both results are set in every case.
void ZVImage::GetNaturalSize(uint32_t &r_width, uint32_t &r_height)
{
    if (m_rep == nullptr || !m_rep->GetGeometry(r_width, r_height))
    {
        r_width = m_rect.width;
        r_height = m_rect.height;
    }
}

// Copies the current frame at scale 1, without flips or angle. The caller owns the copy; the
// locked frame belongs to the representation and is unlocked even when copying failed.
bool ZVImage::CopyBitmap(ZVImageBitmap *&r_bitmap)
{
    if (m_rep == nullptr)
        return false;
    ZVImageBitmap *t_frame;
    if (!m_rep->LockBitmapFrame(m_current_frame, 1.0f, t_frame))
        return false;
    bool t_ok = ZVImageBitmapCopy(t_frame, r_bitmap);
    m_rep->UnlockBitmapFrame(m_current_frame, t_frame);
    return t_ok;
}

// Gives the image as it is drawn at the requested size, in a bitmap the caller owns. Vector
// content is rendered directly; other content starts from a copy of the current frame, which is
// either destroyed on the way out or handed over as the result.
bool ZVImage::CopyBitmapAtSize(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap)
{
    if (m_rep != nullptr && m_rep->GetKind() == kZVImageRepKindVector)
        return RenderVectorAtSize(p_width, p_height, r_bitmap);
    ZVImageBitmap *t_frame;
    if (!CopyBitmap(t_frame))
        return false;
    if (m_angle != 0)
    {
        // Turned: drawn through the whole transform at once, filtered by the resize quality.
        bool t_ok = ZVImageRenderTransformed(
            t_frame, GetTransformAtSize(t_frame->width, t_frame->height, p_width, p_height),
            ZVImageResizeQualityToFilter(m_resize_quality <= kZVImageResizeBest ? m_resize_quality
                                                                                : kZVImageResizeNormal),
            p_width, p_height, r_bitmap);
        ZVImageBitmapDestroy(t_frame);
        return t_ok;
    }
    // A quality beyond kZVImageResizeBest is treated as normal, so a bad stored value still
    // selects a known filter.
    uint32_t t_quality = m_resize_quality <= kZVImageResizeBest ? m_resize_quality : kZVImageResizeNormal;
    // Nearest scaling is drawn through the transform, so that every source pixel covers the same share of
    // the rectangle (a fixed-point step truncated by division makes the first block one pixel wider).
    if (t_quality == kZVImageResizeNormal && (t_frame->width != p_width || t_frame->height != p_height))
    {
        bool t_ok = ZVImageRenderTransformed(t_frame, GetTransformAtSize(t_frame->width, t_frame->height, p_width,
                                                                         p_height),
                                             ZVImageResizeQualityToFilter(t_quality), p_width, p_height, r_bitmap);
        ZVImageBitmapDestroy(t_frame);
        return t_ok;
    }
    // As drawn: mirrored by the flips, then resampled to the size at the image's resize quality.
    if (m_flips != 0)
        ZVImageBitmapFlip(t_frame, (m_flips & 1) != 0, (m_flips & 2) != 0);
    // At the exact size the private copy itself becomes the result, so it must not be destroyed
    // here.
    if (t_frame->width == p_width && t_frame->height == p_height)
    {
        r_bitmap = t_frame;
        return true;
    }
    ZVImageBitmap *t_scaled = nullptr;
    bool t_ok = ZVImageBitmapScale(t_frame, p_width, p_height, t_quality, t_scaled);
    ZVImageBitmapDestroy(t_frame);
    if (!t_ok)
        return false;
    ZVImageBitmapCheckTransparency(t_scaled);
    r_bitmap = t_scaled;
    return true;
}

uint32_t ZVImage::GetStoredSize() const
{
    if (m_rep == nullptr)
        return 0;
    switch (m_rep->GetKind())
    {
    case kZVImageRepKindEncoded:
        return static_cast<ZVEncodedImageRep *>(m_rep)->GetLength();
    case kZVImageRepKindVector:
        return static_cast<ZVVectorImageRep *>(m_rep)->GetLength();
    case kZVImageRepKindResident:
    {
        const ZVImageCompressedData *t_record = static_cast<ZVResidentImageRep *>(m_rep)->GetRecord();
        if (t_record->data != nullptr || t_record->planes == nullptr)
            return t_record->size;
        // A record kept as planes has no single block, so its size is the sum over the planes:
        // sizes of 100, 80 and 60 give 240.
        uint32_t t_total = 0;
        for (uint32_t i = 0; i < t_record->color_count; i++)
            t_total += t_record->plane_sizes[i];
        return t_total;
    }
    default:
        return 0;
    }
}

// With nothing stored this asks for a data value of length 0 and does not count as a failure.
bool ZVImage::CopyStoredData(ZVDataRef &r_data) const
{
    const uint8_t *t_bytes;
    uint32_t t_length;
    GetStoredBytes(t_bytes, t_length);
    return ZVDataCreateWithBytes(t_bytes, t_length, r_data);
}

// The pointer is borrowed from the representation: it must not be freed, and it may not be used
// after the content has been replaced.
void ZVImage::GetStoredBytes(const uint8_t *&r_bytes, uint32_t &r_length) const
{
    const uint8_t *t_bytes = nullptr;
    uint32_t t_length = 0;
    if (m_rep != nullptr)
        switch (m_rep->GetKind())
        {
        case kZVImageRepKindEncoded:
            t_bytes = static_cast<ZVEncodedImageRep *>(m_rep)->GetBytes();
            t_length = static_cast<ZVEncodedImageRep *>(m_rep)->GetLength();
            break;
        case kZVImageRepKindVector:
            t_bytes = static_cast<ZVVectorImageRep *>(m_rep)->GetBytes();
            t_length = static_cast<ZVVectorImageRep *>(m_rep)->GetLength();
            break;
        case kZVImageRepKindResident:
        {
            const ZVImageCompressedData *t_record = static_cast<ZVResidentImageRep *>(m_rep)->GetRecord();
            if (t_record->data != nullptr || t_record->planes == nullptr || t_record->color_count == 0)
            {
                t_bytes = t_record->data;
                t_length = t_record->size;
            }
            else
            {
                t_bytes = t_record->planes[0];
                t_length = t_record->plane_sizes[0];
            }
            break;
        }
        default:
            break;
        }
    // Keeps the pair consistent, so that a null pointer never comes with a length above zero.
    if (t_bytes == nullptr)
        t_length = 0;
    r_bytes = t_bytes;
    r_length = t_length;
}

// The edit is committed first so that the data includes it. Content whose compression is not 0 is
// handed out as stored, and only for the encoded and vector kinds; with compression 0, or with no
// representation, the path goes through CopyBitmap, which fails without content and otherwise
// supplies the current frame for a PNG.
bool ZVImage::GetEncodedData(ZVDataRef &r_data)
{
    CommitEditing();
    if (m_rep != nullptr && m_rep->GetCompression() != 0)
    {
        ZVImageRepKind t_kind = m_rep->GetKind();
        if (t_kind != kZVImageRepKindEncoded && t_kind != kZVImageRepKindVector)
            return false;
        return CopyStoredData(r_data);
    }
    ZVImageBitmap *t_bitmap;
    if (!CopyBitmap(t_bitmap))
        return false;
    bool t_ok = ZVImageEncodePNGData(t_bitmap, r_data);
    ZVImageBitmapDestroy(t_bitmap);
    return t_ok;
}

// ---- Frames.

uint32_t ZVImage::GetFrameCount() const
{
    uint32_t t_count;
    if (m_rep == nullptr || !m_rep->GetFrameCount(t_count))
        return 0;
    return t_count;
}

void ZVImage::ShowFrame(int32_t p_index)
{
    ZVObjectHandle t_stack = GetStack();
    ZVStack *t_owner = ZVStackFromObject(t_stack.Get());
    // While the stack is in a visual effect the request is dropped, not postponed, and the current
    // frame stays.
    if (t_owner != nullptr && t_owner->GetState(kZVControlStateVisualEffect))
        return;
    uint32_t t_count = GetFrameCount();
    // Content with one frame or none is put on frame 0 without a redraw or a notification.
    if (t_count <= 1)
    {
        m_current_frame = 0;
        return;
    }
    // Out-of-range requests are clamped: with 5 frames, -2 shows frame 0 and 9 shows frame 4.
    if (p_index < 0)
        p_index = 0;
    if (uint32_t(p_index) >= t_count)
        p_index = int32_t(t_count - 1);
    // Showing the current frame again costs nothing, neither a redraw nor a call to the referrers.
    if (uint32_t(p_index) == m_current_frame)
        return;
    m_current_frame = uint16_t(p_index);
    NotifyReferrers(false);
    Redraw();
}

// Steps one frame in the current direction. The repeat counter is used up only at the ends, so it
// counts passes through the frames, not steps.
void ZVImage::AdvanceFrame()
{
    uint32_t t_count = GetFrameCount();
    if (t_count < 2)
        return;
    bool t_backwards = GetState(kZVImageStateBackwards);
    int32_t t_next = t_backwards ? int32_t(m_current_frame) - 1 : int32_t(m_current_frame) + 1;
    if (t_next < 0 || uint32_t(t_next) >= t_count)
    {
        // A used-up counter stays stopped: only a negative one repeats for ever.
        if (m_repeats_left == 0)
            return;
        if (m_repeats_left > 0)
        {
            // With a counter of 2, the first end reached leaves 1 and play goes on; the second
            // leaves 0 and play stops on that frame.
            m_repeats_left -= 1;
            if (m_repeats_left == 0)
                return;
        }
        if (GetFlag(kZVImageFlagPalindromeFrames))
        {
            // The end frame is not shown twice at the turn: with 5 frames, frame 4 is followed by
            // 3, and frame 0 on the way back by 1. Each turn costs one repeat.
            SetState(kZVImageStateBackwards, !t_backwards);
            t_next = t_backwards ? 1 : int32_t(t_count) - 2;
        }
        else
            t_next = t_backwards ? int32_t(t_count) - 1 : 0;
    }
    ShowFrame(t_next);
}

// Queues a single delayed kZVNameInternal message, the name that Close cancels. It does not repeat
// by itself, so AnimationTimer calls this again after each step.
void ZVImage::PostAnimationStep()
{
    uint32_t t_duration = 0;
    if (m_rep == nullptr || !m_rep->GetFrameDuration(m_current_frame, t_duration))
        t_duration = 0;
    // Files written with a delay of 0 or one hundredth mean "as fast as the viewer allows"; stepping them on
    // every pass of the event loop would spin, so they show for the common viewers' 100 ms.
    if (t_duration <= kZVImageShortestFrameDelay)
        t_duration = kZVImageDefaultFrameDelay;
    if (g_engine.screen != nullptr && g_engine.screen->DelayMessage(this, kZVNameInternal, t_duration))
        m_animation_scheduled = true;
}

void ZVImage::AnimationTimer()
{
    // Cleared before the tests, because the awaited step has now arrived and every early return
    // below leaves none waiting.
    m_animation_scheduled = false;
    // A hidden image that nothing else shows stops; being shown again starts it anew.
    bool t_seen = GetFlag(kZVObjectFlagVisible) || HasLiveReferrers();
    if (!t_seen || m_repeats_left == 0 || GetFrameCount() < 2)
        return;
    AdvanceFrame();
    // Tested a second time because AdvanceFrame may just have used the last repeat; posting
    // another step would only wake up to do nothing.
    if (m_repeats_left == 0)
        return;
    PostAnimationStep();
}

// The flag marks an explicit count of 0 or more; a negative count clears it and repeats for ever.
// Both the count and the remaining repeats are replaced, so a running animation starts its repeats
// afresh.
void ZVImage::SetRepeatCount(int32_t p_count)
{
    SetFlag(kZVImageFlagRepeatCount, p_count >= 0);
    m_repeat_count = int16_t(p_count);
    m_repeats_left = int16_t(p_count);
    if (IsOpen() && GetFrameCount() > 1 && p_count != 0)
    {
        // Moves on at once instead of waiting for a timer; the remainder wraps the last frame, so
        // with 4 frames, frame 3 is followed by 0.
        ShowFrame(int32_t((m_current_frame + 1) % GetFrameCount()));
        PostAnimationStep();
    }
}

void ZVImage::SetVisible(ZVExecContext &x_context, bool p_visible)
{
    bool t_was = GetFlag(kZVObjectFlagVisible);
    ZVControl::SetVisible(x_context, p_visible);
    // Only a change from hidden to shown posts a step. The flag is read back after the base call,
    // so what counts is the state actually reached.
    if (!t_was && GetFlag(kZVObjectFlagVisible) && GetFrameCount() > 1)
        PostAnimationStep();
}

void ZVImage::SetAngle(int32_t p_angle)
{
    // Brings any angle into 0 to 359: 450 gives 90, -90 gives 359 - 89 = 270, and -360 gives 0.
    // Adding 1 before negating keeps the smallest int32_t from overflowing.
    int32_t t_angle = p_angle >= 0 ? p_angle % 360 : 359 - ((-(p_angle + 1)) % 360);
    if (uint16_t(t_angle) == m_angle)
        return;
    m_angle = uint16_t(t_angle);
    SetFlag(kZVImageFlagAngle, m_angle != 0);
    // The rectangle becomes the turned content's bounds about its centre (unless lockLocation).
    uint32_t t_width, t_height;
    // The size comes from the content, not from the rectangle, which may already hold turned
    // bounds; turning those again would make the rectangle grow with each new angle.
    GetNaturalSize(t_width, t_height);
    TakeSizeAboutCentre(t_width, t_height);
    Redraw();
    NotifyReferrers(false);
}

// Null stores the marker values that mean no centre rectangle. Otherwise a negative x or y becomes
// 0, while width and height are kept as given.
void ZVImage::SetCenterRect(const ZVRectangle *p_rect)
{
    if (p_rect == nullptr)
        m_center_rect = ZVRectangle{kZVImageNoCenterRect, kZVImageNoCenterRect, 65535, 65535};
    else
        m_center_rect = ZVRectangle{int16_t(p_rect->x > 0 ? p_rect->x : 0), int16_t(p_rect->y > 0 ? p_rect->y : 0),
                                    p_rect->width, p_rect->height};
    NotifyReferrers(false);
    Redraw();
}

// ---- Referrers.

void ZVImage::AddReference(ZVObject *p_object)
{
    // One walk does two jobs: it deletes entries whose object is gone and unlinks an existing
    // entry for p_object. Because t_link points at the link itself, the head needs no special
    // case.
    Referrer **t_link = &m_referrers;
    Referrer *t_found = nullptr;
    while (*t_link != nullptr)
    {
        Referrer *t_entry = *t_link;
        if (!t_entry->object.IsValid())
        {
            *t_link = t_entry->next;
            delete t_entry;
            m_referrers_count -= 1;
            continue;
        }
        if (t_entry->object.Get() == p_object && t_found == nullptr)
        {
            *t_link = t_entry->next;
            t_found = t_entry;
            continue;
        }
        t_link = &t_entry->next;
    }
    if (t_found == nullptr)
    {
        // Only a new entry raises the count; one that was found is reused. When memory runs out
        // the object is simply not recorded.
        t_found = new (std::nothrow) Referrer{p_object->GetHandle(), nullptr};
        if (t_found == nullptr)
            return;
        m_referrers_count += 1;
    }
    // The entry goes to the front, so the list runs from the most recently added referrer to the
    // oldest and holds each object once.
    t_found->next = m_referrers;
    m_referrers = t_found;
}

// Stops at the first live referrer, deleting the dead entries before it; dead entries further on
// stay until a later walk.
bool ZVImage::HasLiveReferrers()
{
    Referrer **t_link = &m_referrers;
    while (*t_link != nullptr)
    {
        Referrer *t_entry = *t_link;
        if (t_entry->object.IsValid())
            return true;
        *t_link = t_entry->next;
        delete t_entry;
        m_referrers_count -= 1;
    }
    return false;
}

// Calls each live referrer and drops the dead ones. Live entries stay in the list unless the image
// is being destroyed, in which case none remain.
void ZVImage::NotifyReferrers(bool p_destroying)
{
    Referrer **t_link = &m_referrers;
    while (*t_link != nullptr)
    {
        Referrer *t_entry = *t_link;
        bool t_alive = t_entry->object.IsValid();
        if (t_alive)
            t_entry->object.Get()->ReleaseImageReference(this, p_destroying);
        if (t_alive && !p_destroying)
        {
            t_link = &t_entry->next;
            continue;
        }
        *t_link = t_entry->next;
        delete t_entry;
        m_referrers_count -= 1;
    }
}

// ---- Free forms and the hooks of other parts.

ZVImage *ZVImageCast(ZVObject *p_object)
{
    // The downcast below is unchecked, so both the type and the property table must match before
    // it is allowed.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeImage ||
        p_object->GetPropertyTable() != &kZVImagePropertyTable)
        return nullptr;
    return static_cast<ZVImage *>(p_object);
}

ZVControl *ZVImageCreate()
{
    return new (std::nothrow) ZVImage();
}

// A result of 0 is ambiguous: it stands for uncompressed content, an image without content, or an
// object that is no image.
uint32_t ZVImageGetPaintCompression(ZVObject *p_image)
{
    ZVImage *t_image = ZVImageCast(p_image);
    return t_image != nullptr && t_image->GetRep() != nullptr ? t_image->GetRep()->GetCompression() : 0;
}

bool ZVImageGetEncodedData(ZVObject *p_image, ZVDataRef &r_data)
{
    ZVImage *t_image = ZVImageCast(p_image);
    // For an object that is no image this returns false and leaves r_data untouched.
    return t_image != nullptr && t_image->GetEncodedData(r_data);
}
