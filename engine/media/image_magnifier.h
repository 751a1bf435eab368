// The magnifier's view of the image being painted on (one at a time): the stack "Magnify", when there is
// one, shows a region of the image's card enlarged by a factor (8), and its magnifier control's mouse
// paints the image at the pixel under the pointer. Without that stack magnify mode is a state bit only.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

class ZVImage;
class ZVContext;
class ZVImageBitmap;
struct ZVPaintServices;

// Opens the view on the image, centred on the point (image coordinates) and kept inside the part of the
// image its card shows; the "Magnify" stack takes the view's size (at most 32 image pixels a side).
void ZVImageOpenMagnifier(ZVImage *p_image, ZVPoint p_point);
void ZVImageCloseMagnifier(ZVImage *p_image, bool p_close_window);
// The region shown (image coordinates) and the factor.
ZVRectangle ZVImageGetMagnifiedRegion();
int32_t ZVImageGetMagnification();
// A point of the magnifier control (card coordinates of the "Magnify" stack) as a card point of the image.
ZVPoint ZVImageMagnifierToCard(ZVImage *p_image, int32_t p_x, int32_t p_y);
// The view: the region of the card, each pixel repeated factor times across and down; null when there is
// nothing to show. The caller owns it.
ZVImageBitmap *ZVImageRenderMagnified(ZVImage *p_image);
// The striped frame around the region on the image, while it is magnified.
void ZVImageDrawMagnifierFrame(ZVImage *p_image, ZVContext *p_context);
// A press in the 8-pixel frame around the region (card point) starts dragging the region: true when it
// did. Each move then takes the region along, kept inside the image's visible part.
bool ZVImageMagnifierBeginFrameDrag(ZVImage *p_image, int32_t p_x, int32_t p_y);
void ZVImageMagnifierFrameDragTo(ZVImage *p_image, int32_t p_x, int32_t p_y);
// Asks the magnifier to redraw when it shows the image.
void ZVImageRedrawMagnified(ZVImage *p_image);
// The marching ants' phase (0 to 7): the dash phase of a selection's outline and the step of the
// magnifier's striped frame.
uint32_t ZVImageGetAntsPhase();
void ZVImageAdvanceAntsPhase();
// The magnifier's timer ("internal2", every movespeed milliseconds while the image is magnified): the
// frame's stripes move a step; a tool that does not paint closes the magnifier and its window.
void ZVImageMagnifierTimer(ZVImage *p_image);
// Puts the magnifier's entries into the paint services.
void ZVImageMagnifierInstallSeam(ZVPaintServices &x_services);
