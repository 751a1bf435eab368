// Painting on an image: making it editable on the first paint action, committing the edited pixels back
// to stored data, the editable representation's own drawing over the image, its undo step, and the paint
// seam (the tool change finishing an action and ending a selection).
#include <new>

#include "engine/controls/magnifier.h"
#include "engine/drawing/context.h"
#include "engine/media/image.h"
#include "engine/media/image_loader.h"
#include "engine/media/image_magnifier.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/media/image_storage.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/paint_services.h"
#include "engine/objects/undo_list.h"
#include "engine/objects/engine_utilities.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/name_constants.h"
#include "foundation/name.h"
#include "graphics/image.h"

bool ZVImage::IsEditing() const
{
    return m_rep != nullptr && m_rep->GetKind() == kZVImageRepKindMutable;
}

bool ZVImage::BeginEditing()
{
    if (GetFlag(kZVImageFlagFileReference))
        return false;
    if (IsEditing())
        return true;
    // The editable form holds one frame: an animation would lose the others.
    if (GetFrameCount() > 1 || m_rect.width == 0 || m_rect.height == 0)
        return false;
    ZVImageBitmap *t_bitmap = nullptr;
    if (m_rep != nullptr)
    {
        if (!CopyBitmapAtSize(m_rect.width, m_rect.height, t_bitmap))
            return false;
    }
    else
    {
        if (!ZVImageBitmapCreate(m_rect.width, m_rect.height, t_bitmap))
            return false;
        ZVImageBitmapClear(t_bitmap);
    }
    ZVMutableImageRep *t_rep = new (std::nothrow) ZVMutableImageRep(this);
    bool t_ok = t_rep != nullptr && t_rep->Init(t_bitmap);
    ZVImageBitmapDestroy(t_bitmap);
    if (!t_ok)
    {
        delete t_rep;
        return false;
    }
    SetRep(t_rep);
    // The pixels are taken as drawn: turned and mirrored already.
    m_angle = 0;
    m_flips = 0;
    SetFlag(kZVImageFlagAngle, false);
    return true;
}

void ZVImage::CommitEditing()
{
    if (!IsEditing())
        return;
    ZVMutableImageRep *t_rep = static_cast<ZVMutableImageRep *>(m_rep);
    t_rep->FinishToolAction();
    // A floating selection is part of the picture the user sees: it is dropped into the bitmap first.
    t_rep->EndSelection();
    if (g_engine.active_image.Get() == this)
        g_engine.active_image.Release();
    if (g_zv_paint_state.selected_image.Get() == this)
        g_zv_paint_state.selected_image.Release();
    ZVImageBitmap *t_bitmap = nullptr;
    if (!t_rep->LockBitmapFrame(0, 1.0f, t_bitmap))
        return;
    if (SetFromBitmap(t_bitmap, false))
        m_angle = 0;
    t_rep->UnlockBitmapFrame(0, t_bitmap);
    SetState(kZVImageStateCropResize, false);
    SetFlag(kZVImageFlagOldPalette, false);
}

void ZVImage::Undo(ZVUndoRecord *p_record)
{
    if (p_record->kind != kZVUndoKindImagePaint)
    {
        ZVControl::Undo(p_record);
        return;
    }
    if (IsEditing())
        static_cast<ZVMutableImageRep *>(m_rep)->Undo();
}

void ZVImage::FreeUndo(ZVUndoRecord *p_record)
{
    if (p_record->kind != kZVUndoKindImagePaint)
    {
        ZVControl::FreeUndo(p_record);
        return;
    }
    if (IsEditing())
        static_cast<ZVMutableImageRep *>(m_rep)->FreeUndo();
}

void ZVImage::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    if (ZVNameIsEqualToCaseless(p_name, kZVNameInternal2))
    {
        ZVImageMagnifierTimer(this);
        return;
    }
    if (!ZVNameIsEqualToCaseless(p_name, kZVNameInternal))
    {
        ZVControl::Timer(p_name, p_parameters);
        return;
    }
    // An image being painted on has one frame: its "internal" is the ants' (the select tool and select-all
    // start them; they march while the selection lasts, moved by the magnifier's timer while this image is
    // magnified). Any other image's is its animation's.
    if (!IsEditing())
    {
        AnimationTimer();
        return;
    }
    ZVMutableImageRep *t_rep = static_cast<ZVMutableImageRep *>(m_rep);
    if (!t_rep->HasSelection())
        return;
    if (!GetState(kZVImageStateMagnify) || ZVMagnifierGetMagnifiedImage() != this)
        ZVImageAdvanceAntsPhase();
    RedrawRect(ZVU_reduce_rect(ZVU_offset_rect(t_rep->GetSelectionRect(), m_rect.x, m_rect.y), -1));
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(this, kZVNameInternal, g_engine.move_speed);
}

bool ZVImage::DoubleDown(uint32_t p_button)
{
    if (IsEditing() && static_cast<ZVMutableImageRep *>(m_rep)->DoubleDown(p_button))
        return true;
    return ZVControl::DoubleDown(p_button);
}

bool ZVImage::DoubleUp(uint32_t p_button)
{
    if (IsEditing() && static_cast<ZVMutableImageRep *>(m_rep)->DoubleUp(p_button))
        return true;
    return ZVControl::DoubleUp(p_button);
}

// ---- The selection commands.

bool ZVImage::FlipSelection(bool p_horizontal)
{
    if (!BeginEditing())
        return false;
    static_cast<ZVMutableImageRep *>(m_rep)->FlipSelection(p_horizontal);
    return true;
}

bool ZVImage::RotateSelection(int32_t p_angle)
{
    if (!BeginEditing())
        return false;
    static_cast<ZVMutableImageRep *>(m_rep)->RotateSelection(p_angle);
    return true;
}

bool ZVImage::SelectAllPixels()
{
    if (!BeginEditing())
        return false;
    static_cast<ZVMutableImageRep *>(m_rep)->SelectAll();
    return true;
}

bool ZVImage::CopySelectionData(ZVDataRef &r_data)
{
    if (!IsEditing())
        return GetEncodedData(r_data);
    ZVImageBitmap *t_bitmap = nullptr;
    if (!static_cast<ZVMutableImageRep *>(m_rep)->CopySelectionBitmap(t_bitmap))
        return false;
    bool t_ok = ZVImageEncodePNGData(t_bitmap, r_data);
    ZVImageBitmapDestroy(t_bitmap);
    return t_ok;
}

bool ZVImage::DeleteSelection()
{
    if (!BeginEditing())
        return false;
    static_cast<ZVMutableImageRep *>(m_rep)->ClearSelection();
    return true;
}

bool ZVImage::PasteImageData(const uint8_t *p_bytes, size_t p_length)
{
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0;
    if (!ZVImageDecodeFrames(p_bytes, p_length, t_frames, t_count))
        return false;
    bool t_ok = t_count > 0 && BeginEditing() &&
                static_cast<ZVMutableImageRep *>(m_rep)->PasteSelection(t_frames[0].bitmap);
    ZVImageFramesFree(t_frames, t_count);
    return t_ok;
}

// ---- Drawing over the image.

void ZVMutableImageRep::Draw(ZVContext *p_context)
{
    if (!HasSelection())
        return;
    ZVRectangle t_rect = ZVU_offset_rect(m_selection, m_image_rect.x, m_image_rect.y);
    // The floating selection is part of the frame the image drew; only its outline is drawn here.
    // The outline: black and white dashes of 4.
    static const uint8_t kDashes[2] = {4, 4};
    p_context->SetLineAttributes(0, 2, 1, 2);
    p_context->SetForeground(ZVColor{0, 0, 0});
    p_context->SetBackground(ZVColor{0xffff, 0xffff, 0xffff});
    p_context->SetDashes(uint16_t(ZVImageGetAntsPhase()), kDashes, 2);
    p_context->DrawRect(t_rect, false);
    p_context->SetLineAttributes(0, 0, 1, 2);
}

// ---- Lookups and the seam.

ZVMutableImageRep *ZVImageGetMutableRep(ZVObject *p_image)
{
    ZVImage *t_image = ZVImageCast(p_image);
    if (t_image == nullptr || !t_image->IsEditing())
        return nullptr;
    return static_cast<ZVMutableImageRep *>(t_image->GetRep());
}

ZVObject *ZVPaintGetSelectedImage()
{
    if (ZVObject *t_image = g_zv_paint_state.selected_image.Get())
        return t_image;
    return g_engine.active_image.Get();
}

void ZVImagePaintInstallSeams()
{
    const ZVPaintServices &t_defaults = g_zv_paint_services.GetDefaults();
    static ZVPaintServices s_paint = {
        [](ZVObject *p_image) {
            if (ZVMutableImageRep *t_rep = ZVImageGetMutableRep(p_image))
                t_rep->FinishToolAction();
        },
        [](ZVObject *p_image) {
            // The tool change ends the active selection, wherever it is.
            ZVMutableImageRep *t_rep = ZVImageGetMutableRep(g_zv_paint_state.selected_image.Get());
            if (t_rep == nullptr)
                t_rep = ZVImageGetMutableRep(p_image);
            if (t_rep != nullptr)
                t_rep->EndSelection();
        },
        t_defaults.magnify_mouse_move,
        t_defaults.magnify_mouse_down,
        t_defaults.magnify_mouse_up,
        t_defaults.magnify_double_down,
        t_defaults.magnify_double_up,
        t_defaults.magnify_draw,
        t_defaults.end_magnify,
    };
    ZVImageMagnifierInstallSeam(s_paint);
    g_zv_paint_services.Install(s_paint);
}
