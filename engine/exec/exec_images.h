// The bodies of the image commands: import of image files, export of images to files or data, and the
// whole-image flip, rotate and crop.
#pragma once

#include <cstdint>

#include "engine/media/image_export.h"
#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;

// Execution errors of import and export.
enum : uint32_t
{
    kZVExecErrorCropNotImage = 136,
    kZVExecErrorCropRectangle = 137,
    kZVExecErrorExportNotOpened = 189,
    kZVExecErrorExportEncoding = 190,
    kZVExecErrorExportNoImage = 191,
    kZVExecErrorExportNotImage = 192,
    kZVExecErrorFlipNoImage = 210,
    kZVExecErrorFlipNotImage = 211,
    kZVExecErrorImportBadPath = 261,
    kZVExecErrorImportNotOpened = 262,
    kZVExecErrorImportFailed = 263,
    kZVExecErrorImportCantModify = 264,
    kZVExecErrorRotateNotImage = 514,
    kZVExecErrorRotateAngle = 515,
    kZVExecErrorExportPalette = 705,
    kZVExecErrorExportPaletteSize = 706,
};

// A new image from the template in the container (a card or group; null: the default stack's current
// card) filled from the file and optional mask; it := its long id. Errors 262, 263, 264 and 131.
void ZVInterfaceExecImportImage(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef p_mask,
                                ZVObject *p_container);
// The image (null: the last image of the default stack's current card) at its rectangle's size, encoded in
// the format; to a file (with an optional mask file) when p_path is given, else into r_data.
void ZVInterfaceExecExportImage(ZVExecContext &x_context, ZVObject *p_image, uint32_t p_format,
                                const ZVImagePaletteSettings *p_palette,
                                const ZVImageMetadata *p_metadata, ZVStringRef p_path, ZVStringRef p_mask_path,
                                ZVDataRef *r_data);
void ZVInterfaceExecFlipImage(ZVExecContext &x_context, ZVObject *p_image, bool p_horizontal);
void ZVInterfaceExecRotateImage(ZVExecContext &x_context, ZVObject *p_image, int32_t p_angle);
// The selection of the image being painted on (its whole picture without a selection); 210 and 514 when
// no image is being painted on.
void ZVInterfaceExecFlipSelection(ZVExecContext &x_context, bool p_horizontal);
void ZVInterfaceExecRotateSelection(ZVExecContext &x_context, int32_t p_angle);
void ZVInterfaceExecCrop(ZVExecContext &x_context, ZVObject *p_image, const ZVRectangle &p_rect);

// The prepare bodies of images: the image's first frame is decoded now; a file's representation is
// decoded and kept, so that an image that names the file later finds it ready.
void ZVMultimediaExecPrepareImage(ZVExecContext &x_context, ZVObject *p_image);
void ZVMultimediaExecPrepareImageFile(ZVExecContext &x_context, ZVStringRef p_path);
// Lets the prepared files go (at shut-down).
void ZVMultimediaReleasePreparedImages();

// The palette clause of export: kind 1 standard, 2 optimized (with an optional colour count, 1 to 256; else
// 706), 3 the colours of a text (705 when it gives none or a bad one). False with the error thrown.
bool ZVInterfaceEvalExportPalette(ZVExecContext &x_context, uint32_t p_kind, class ZVExpression *p_expression,
                                  ZVImagePaletteSettings &r_palette);
