// What runs ask for inline images, through the images seam: the text classes install the answers over the
// image controls of the field's stack and over files and URLs; without them no image is found, so an image
// run measures and draws as text.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObject;

// The image a run's imageSource names for the field: a whole number is an image id, else an image control's
// name in the field's stack (opened for field text, recording the field as a referrer); failing those, a
// picture read from an internet URL (through getURL) or a file ("file:" or "binfile:" allowed; a relative
// path is taken against the stack's folder, then the current folder), held by the run alone. Null when
// none is found or the bytes are no picture.
ZVObject *ZVBlockResolveImageSource(ZVObject *p_field, ZVStringRef p_source);
// Closes an image opened by ZVBlockResolveImageSource.
void ZVBlockCloseImage(ZVObject *p_image);

struct ZVTextImageServices
{
    ZVObject *(*resolve_image_source)(ZVObject *p_field, ZVStringRef p_source);
    void (*close_image)(ZVObject *p_image);
};

extern ZVSeam<ZVTextImageServices> g_zv_text_image_services;

// Installs the answers over the image controls (start-up).
void ZVTextImagesInstallSeam();
