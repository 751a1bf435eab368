// The camera previews shown on cards: each camera control's preview belongs to the stack that was the
// default stack when it was made, and is drawn over that stack's card at the camera's rectangle while the
// camera is visible (after the controls, as a window over the card would be). A new frame redraws it.
#pragma once

#include "engine/objects/geometry.h"

class ZVCard;
class ZVContext;
class ZVObject;
class ZVPlatformCamera;

void ZVCameraPreviewAdd(ZVPlatformCamera *p_camera, ZVObject *p_stack);
void ZVCameraPreviewRemove(ZVPlatformCamera *p_camera);
// The engine thread hears that the camera has a new frame: its area of its stack is redrawn.
void ZVCameraPreviewFrameArrived(ZVPlatformCamera *p_camera);
// Draws the previews of the card's stack that meet the dirty rectangle.
void ZVCameraPreviewsDraw(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty);
