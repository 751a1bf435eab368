// Stand-ins for the image editing code's magnify mode, which this build does not hold: no image is ever
// magnified, so nothing handles the magnifier's mouse and nothing is drawn.
#include "engine/controls/magnifier.h"

__attribute__((weak)) bool ZVImageMagnifyMouseMove(ZVObject *, int32_t, int32_t) { return false; }
__attribute__((weak)) bool ZVImageMagnifyMouseDown(ZVObject *, uint32_t) { return false; }
__attribute__((weak)) bool ZVImageMagnifyMouseUp(ZVObject *, uint32_t) { return false; }
__attribute__((weak)) bool ZVImageMagnifyDoubleDown(ZVObject *, uint32_t) { return false; }
__attribute__((weak)) bool ZVImageMagnifyDoubleUp(ZVObject *, uint32_t) { return false; }
__attribute__((weak)) void ZVImageMagnifyDraw(ZVObject *, ZVContext *, const ZVRectangle &) {}
__attribute__((weak)) void ZVImageEndMagnify(ZVObject *) {}
