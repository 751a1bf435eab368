// Playing the queued visual effects of a stack. The stack's picture is kept off-screen while an effect
// plays: each frame is painted into it in turn over the effect's duration on the engine clock, the waits
// between frames run the event loop (so pending messages and scripts run mid-effect), and a snapshot of the
// card taken meanwhile shows the frame on display.
#pragma once

#include "engine/objects/geometry.h"

class ZVObject;
class ZVImageBitmap;

// Keeps the picture of the stack's current card as the start of the next effect, over the rectangle (card
// coordinates) or the whole card. Only the first call before the effects are played counts, so that a
// lock for an effect keeps what the screen showed when it was taken.
void ZVStackSnapshotForEffects(ZVObject *p_stack, const ZVRectangle *p_rect);
// Whether the stack keeps a start picture for effects.
bool ZVStackHasEffectSnapshot(ZVObject *p_stack);

// Plays and empties the whole queue over the stack's current card. Without a start picture (or a current
// card) the queue is dropped without drawing. True when a wait was aborted.
bool ZVStackPlayVisualEffects(ZVObject *p_stack);

// While an effect of the stack plays: a copy of the area (card coordinates, the whole card without one) of
// the frame on display, which the caller destroys. Null otherwise.
ZVImageBitmap *ZVStackCopyEffectFrame(ZVObject *p_stack, const ZVRectangle *p_area);

