// What runs ask of the image control for inline images. The image class answers these; until it does,
// the weak stand-ins in text_run_hooks.cpp find no image, so an image run measures and draws as text.
#pragma once

#include "foundation/value.h"

class ZVObject;

// The image control a run's imageSource names for the field (a whole number is an image id, anything else
// an image name in the field's stack), opened for field text and recording the field as a referrer. Null
// when none is found.
ZVObject *ZVBlockResolveImageSource(ZVObject *p_field, ZVStringRef p_source);
// Closes an image opened by ZVBlockResolveImageSource.
void ZVBlockCloseImage(ZVObject *p_image);
