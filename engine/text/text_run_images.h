// What runs ask of the image control for inline images, through the images seam: the text classes install
// the answers over the image controls of the field's stack; without them no image is found, so an image
// run measures and draws as text.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObject;

// The image control a run's imageSource names for the field (a whole number is an image id, anything else
// an image name in the field's stack), opened for field text and recording the field as a referrer. Null
// when none is found.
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
