/*
 * Runs the script commands that import, export, flip, rotate, crop and prepare images, and reads
 * the palette clause of an export. The command bodies report a failure by throwing an error number
 * into the ZVExecContext and returning, while the prepare bodies pass over failures silently.
 * Import reads its files before it makes a control, and export encodes in memory before it touches
 * the disk, so most failures leave nothing to undo. The list of prepared representations outlasts
 * a command; it holds one reference to each until ZVMultimediaReleasePreparedImages lets them go.
 */
#include "engine/exec/exec_images.h"

#include <algorithm>
#include <vector>

#include "engine/media/image.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/media/image_palette.h"
#include "engine/media/image_rep.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/controls/group.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "engine/media/image_storage.h"

namespace
{
constexpr uint32_t kZVExecErrorContainer = 131;
constexpr uint32_t kOrdinalLast = 11;

// Export falls back on this when it is given no image. A missing default stack or current card
// gives null, which export turns into error 191.
ZVImage *DefaultImage()
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr || t_stack->GetCurrentCard() == nullptr)
        return nullptr;
    return ZVImageCast(t_stack->GetCurrentCard()->GetObjectByOrdinal(kOrdinalLast, kZVChunkTypeImage, 0));
}

// The whole file; false with error 262 when it cannot be read.
bool ReadWholeFile(ZVExecContext &x_context, ZVStringRef p_path, ZVDataRef &r_data)
{
    if (!ZVSystemLoadBinaryFile(p_path, r_data))
    {
        x_context.Throw(kZVExecErrorImportNotOpened);
        return false;
    }
    return true;
}

// Writes beside the file and renames over it, so a failed export never leaves a half-written file.
bool ReplaceFile(ZVStringRef p_path, const std::vector<uint8_t> &p_bytes)
{
    ZVAutoRelease<ZVStringRef> t_temporary;
    ZVAutoRelease<ZVDataRef> t_data;
    // For a path of pic.png the bytes go to pic.png.partial first, so an existing pic.png keeps
    // its contents until the rename.
    if (!ZVStringFormat(t_temporary.Out(), "%@.partial", p_path) ||
        !ZVDataCreateWithBytes(p_bytes.data(), uint32_t(p_bytes.size()), t_data.Out()))
        return false;
    if (!ZVSystemSaveBinaryFile(t_temporary.Get(), t_data.Get()))
        return false;
    if (!ZVSystemRenameFile(t_temporary.Get(), p_path))
    {
        // The temporary is complete but could not take the target's place, so it is removed rather
        // than left beside it.
        ZVSystemDeleteFile(t_temporary.Get());
        return false;
    }
    return true;
}
} // namespace

// Disk access, the stack, the container and both files are checked before a control exists, so
// those exits have nothing to clean up. Once the control is attached, a failed decode has to take
// it out again.
void ZVInterfaceExecImportImage(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef p_mask,
                                ZVObject *p_container)
{
    if (!x_context.CheckDiskAccess())
        return;
    // A given container decides which stack must be modifiable; it need not be the default stack.
    ZVStack *t_stack =
        ZVStackFromObject(p_container != nullptr ? p_container->GetStack().Get() : ZVEngineGetDefaultStack());
    if (t_stack == nullptr || t_stack->GetCantModify())
    {
        x_context.Throw(kZVExecErrorImportCantModify);
        return;
    }
    ZVObject *t_owner = p_container;
    // This comes after the stack test, so a wrong container in a locked stack reports 264, not
    // 131.
    if (t_owner != nullptr && ZVCardCast(t_owner) == nullptr && ZVGroupCast(t_owner) == nullptr)
    {
        x_context.Throw(kZVExecErrorContainer);
        return;
    }
    // A stack without a current card leaves this null; no control is then made and the import ends
    // in error 263.
    if (t_owner == nullptr)
        t_owner = t_stack->GetCurrentCard();
    ZVAutoRelease<ZVDataRef> t_data, t_mask;
    // An empty mask path counts as no mask. ReadWholeFile has already thrown 262 when this
    // returns.
    if (!ReadWholeFile(x_context, p_path, t_data.Out()) ||
        (p_mask != nullptr && !ZVStringIsEmpty(p_mask) && !ReadWholeFile(x_context, p_mask, t_mask.Out())))
        return;
    ZVControl *t_control = t_owner != nullptr ? ZVTemplateCopyControl(kZVChunkTypeImage) : nullptr;
    ZVImage *t_image = t_control != nullptr ? ZVImageCast(t_control) : nullptr;
    if (t_image == nullptr)
    {
        // The control is non-null here when the template copy is not an image. It has no owner
        // yet, so a plain delete is enough, and deleting null does nothing.
        delete t_control;
        x_context.Throw(kZVExecErrorImportFailed);
        return;
    }
    t_control->SetOwner(t_owner);
    t_control->Attach(1, false);
    const uint8_t *t_mask_bytes = t_mask.Get() != nullptr ? ZVDataGetBytePtr(t_mask.Get()) : nullptr;
    uint32_t t_mask_length = t_mask.Get() != nullptr ? ZVDataGetLength(t_mask.Get()) : 0;
    if (t_image->Import(p_path, ZVDataGetBytePtr(t_data.Get()), ZVDataGetLength(t_data.Get()), t_mask_bytes,
                        t_mask_length) != kZVIOStatusNormal)
    {
        // The control already belongs to its owner here, so it leaves through these three calls
        // instead of the plain delete used before it was attached.
        t_control->Delete();
        t_control->RemoveReferences();
        t_control->ScheduleDelete(false);
        x_context.Throw(kZVExecErrorImportFailed);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_id;
    // When the long id cannot be built, the image stays and no error is thrown; "it" is simply not
    // set.
    if (t_control->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}

// The encoded bytes are delivered either to files or through r_data. A caller that passes a null
// p_path must supply r_data, which is written through; with a path it is left alone.
void ZVInterfaceExecExportImage(ZVExecContext &x_context, ZVObject *p_image, uint32_t p_format,
                                const ZVImagePaletteSettings *p_palette,
                                const ZVImageMetadata *p_metadata, ZVStringRef p_path, ZVStringRef p_mask_path,
                                ZVDataRef *r_data)
{
    if (p_image == nullptr)
        p_image = DefaultImage();
    if (p_image == nullptr)
    {
        x_context.Throw(kZVExecErrorExportNoImage);
        return;
    }
    ZVImage *t_image = ZVImageCast(p_image);
    if (t_image == nullptr)
    {
        x_context.Throw(kZVExecErrorExportNotImage);
        return;
    }
    const ZVRectangle &t_rect = t_image->GetRect();
    std::vector<uint8_t> t_bytes, t_mask;
    // A mask belongs to file export only: with a null p_path the mask path is ignored.
    const bool t_want_mask = p_path != nullptr && p_mask_path != nullptr && !ZVStringIsEmpty(p_mask_path);
    // An image of no width or height exports no data, and so does one that holds no pixels at all (its
    // picture is zero by zero, whatever its rectangle).
    if (t_rect.width != 0 && t_rect.height != 0 && t_image->GetRep() != nullptr)
    {
        ZVImageBitmap *t_bitmap = nullptr;
        // The copy has the size of the rectangle, not of the stored picture: a 400 by 300 picture
        // shown at 200 by 150 is exported at 200 by 150.
        if (!t_image->CopyBitmapAtSize(t_rect.width, t_rect.height, t_bitmap))
        {
            x_context.Throw(kZVExecErrorExportEncoding);
            return;
        }
        // The flag means "do not dither", so it is negated for the encoder's dither argument.
        bool t_ok = ZVImageExport(t_bitmap, p_format, p_palette, !t_image->GetFlag(kZVImageFlagDontDither), p_metadata,
                                  ZVImageGetJPEGQuality(), t_bytes, t_want_mask ? &t_mask : nullptr);
        // Destroyed before the result is tested, so the error return below has no bitmap left to
        // free.
        ZVImageBitmapDestroy(t_bitmap);
        if (!t_ok)
        {
            x_context.Throw(kZVExecErrorExportEncoding);
            return;
        }
    }
    // An image without pixels arrives here with t_bytes empty and yields empty data or a
    // zero-length file, not an error.
    if (p_path == nullptr)
    {
        if (!ZVDataCreateWithBytes(t_bytes.data(), uint32_t(t_bytes.size()), *r_data))
            x_context.Throw(kZVExecErrorExportEncoding);
        return;
    }
    // The mask is written only after the image file is in place, so error 189 can come with the
    // new image already written.
    if (!ReplaceFile(p_path, t_bytes) || (t_want_mask && !ReplaceFile(p_mask_path, t_mask)))
        x_context.Throw(kZVExecErrorExportNotOpened);
}

void ZVInterfaceExecFlipImage(ZVExecContext &x_context, ZVObject *p_image, bool p_horizontal)
{
    ZVImage *t_image = ZVImageCast(p_image);
    // One error number covers both an object that is not an image and a flip that reports failure;
    // rotate and crop below follow the same pattern.
    if (t_image == nullptr || !t_image->Flip(p_horizontal))
        x_context.Throw(kZVExecErrorFlipNotImage);
}

void ZVInterfaceExecRotateImage(ZVExecContext &x_context, ZVObject *p_image, int32_t p_angle)
{
    ZVImage *t_image = ZVImageCast(p_image);
    if (t_image == nullptr || !t_image->RotateContent(p_angle))
        x_context.Throw(kZVExecErrorRotateNotImage);
}

void ZVInterfaceExecFlipSelection(ZVExecContext &x_context, bool p_horizontal)
{
    ZVImage *t_image = ZVImageCast(ZVPaintGetSelectedImage());
    if (t_image == nullptr || !t_image->FlipSelection(p_horizontal))
        x_context.Throw(kZVExecErrorFlipNoImage);
}

void ZVInterfaceExecRotateSelection(ZVExecContext &x_context, int32_t p_angle)
{
    ZVImage *t_image = ZVImageCast(ZVPaintGetSelectedImage());
    // Shares 514 with the whole-image rotate, whereas the flip of a selection has its own number,
    // 210.
    if (t_image == nullptr || !t_image->RotateSelection(p_angle))
        x_context.Throw(kZVExecErrorRotateNotImage);
}

void ZVInterfaceExecCrop(ZVExecContext &x_context, ZVObject *p_image, const ZVRectangle &p_rect)
{
    ZVImage *t_image = ZVImageCast(p_image);
    if (t_image == nullptr || !t_image->Crop(p_rect))
        x_context.Throw(kZVExecErrorCropNotImage);
}

// ---- prepare image, prepare image file.

namespace
{

// Decodes the first frame: the representation keeps its frames (within the image cache's budget) once made.
void DecodeFirstFrame(ZVImageRep *p_rep)
{
    ZVImageBitmap *t_bitmap = nullptr;
    // The lock is taken only for the decoding it causes; nothing reads the pixels. Only a
    // successful lock is paired with an unlock.
    if (p_rep->LockBitmapFrame(0, 1.0f, t_bitmap))
        p_rep->UnlockBitmapFrame(0, t_bitmap);
}

// The representations of prepared files, held until shut-down: without a holder a representation goes as
// soon as the command that made it ends. Never destroyed with the statics, which may outlive the values a
// representation refers to.
std::vector<ZVImageRep *> &Prepared()
{
    static std::vector<ZVImageRep *> *s_prepared = new std::vector<ZVImageRep *>();
    return *s_prepared;
}

} // namespace

void ZVMultimediaExecPrepareImage(ZVExecContext &, ZVObject *p_image)
{
    ZVImage *t_image = ZVImageCast(p_image);
    if (t_image != nullptr && t_image->GetRep() != nullptr)
        DecodeFirstFrame(t_image->GetRep());
}

void ZVMultimediaExecPrepareImageFile(ZVExecContext &, ZVStringRef p_path)
{
    ZVImageRep *t_rep = nullptr;
    if (!ZVImageRepGetForFile(p_path, ZVEngineGetDefaultStack(), t_rep) || t_rep == nullptr)
        return;
    DecodeFirstFrame(t_rep);
    std::vector<ZVImageRep *> &t_reps = Prepared();
    // The search compares pointers. A representation already in the list has its reference there,
    // so the one just obtained is given back; otherwise preparing a file twice would leave one
    // reference too many at shut-down.
    if (std::find(t_reps.begin(), t_reps.end(), t_rep) != t_reps.end())
    {
        t_rep->Release();
        return;
    }
    // The reference obtained above passes to the list, so it is not released here.
    t_reps.push_back(t_rep);
}

void ZVMultimediaReleasePreparedImages()
{
    for (ZVImageRep *t_rep : Prepared())
        t_rep->Release();
    // Emptied so that a second call cannot release the same representations again.
    Prepared().clear();
}

bool ZVInterfaceEvalExportPalette(ZVExecContext &x_context, uint32_t p_kind, ZVExpression *p_expression,
                                  ZVImagePaletteSettings &r_palette)
{
    // For the standard kind, and for the optimized kind without an expression, only the kind is
    // set; the count stays as the caller left it.
    r_palette.kind = ZVImagePaletteKind(p_kind);
    if (p_kind == kZVImagePaletteOptimized && p_expression != nullptr)
    {
        int32_t t_count;
        if (!x_context.EvalExprAsInt(p_expression, kZVExecErrorExportPaletteSize, t_count))
            return false;
        // Tested while still signed, since -1 would become 4294967295 in the cast below. 1 and 256
        // pass; 0 and 257 give error 706.
        if (t_count < 1 || t_count > 256)
        {
            x_context.Throw(kZVExecErrorExportPaletteSize);
            return false;
        }
        r_palette.count = uint32_t(t_count);
    }
    else if (p_kind == kZVImagePaletteCustom)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.EvalExprAsString(p_expression, kZVExecErrorExportPalette, t_text.Out()))
            return false;
        if (!ZVImageParsePalette(t_text.Get(), r_palette.colors, r_palette.count))
        {
            x_context.Throw(kZVExecErrorExportPalette);
            return false;
        }
    }
    return true;
}
