// Visual effects: the frame renderers that animate from the picture before a change (the start image) to
// the picture after it (the end image) over a rectangle of the window's picture, and the words their
// requests are made of.
//
// A frame is painted from scratch at each elapsed time, so a frame at any fraction of the effect can be
// drawn on its own; the last frame (elapsed = duration) shows the end image wherever the kind has a
// renderer.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

class ZVImageBitmap;

// The numbers of the effect words that the renderers and the player read.
enum : uint32_t
{
    kZVVisualEffectWordClose = 3,
    kZVVisualEffectWordOpen = 4,
    kZVVisualEffectWordIn = 5,
    kZVVisualEffectWordOut = 6,
    kZVVisualEffectWordDown = 7,
    kZVVisualEffectWordLeft = 8,
    kZVVisualEffectWordRight = 9,
    kZVVisualEffectWordUp = 10,
    kZVVisualEffectWordBottom = 11,
    kZVVisualEffectWordCenter = 12,
    kZVVisualEffectWordTop = 13,
    kZVVisualEffectBarnDoor = 14,
    kZVVisualEffectCheckerboard = 16,
    kZVVisualEffectDissolve = 17,
    kZVVisualEffectIris = 18,
    kZVVisualEffectPlain = 19,
    kZVVisualEffectPush = 20,
    kZVVisualEffectReveal = 21,
    kZVVisualEffectScroll = 22,
    kZVVisualEffectShrink = 23,
    kZVVisualEffectStretch = 24,
    kZVVisualEffectVenetianBlinds = 25,
    kZVVisualEffectWipe = 27,
    kZVVisualEffectZoom = 28,
    kZVVisualEffectWordVery = 29,
    kZVVisualEffectSpeedVerySlow = 30,
    kZVVisualEffectSpeedNormal = 32,
    kZVVisualEffectSpeedVeryFast = 34,
    kZVVisualEffectToBlack = 37,
    kZVVisualEffectToCard = 38,
    kZVVisualEffectToGray = 39,
    kZVVisualEffectToInverse = 40,
    kZVVisualEffectToWhite = 41,
};

// What one frame is drawn from. The images are the size of the rectangle; the rectangle is in the
// destination's pixels.
struct ZVVisualEffectFrame
{
    const ZVImageBitmap *start;
    // Null for a kind that has no end image ("plain").
    const ZVImageBitmap *end;
    uint32_t effect;
    uint32_t direction;
    ZVRectangle rect;
    uint32_t elapsed;
    uint32_t duration;
};

// The effect's length in milliseconds at the effect rate (milliseconds for "very slow"): the rate divided
// by the speed's step above "very", at least 1, doubled for a dissolve. No speed is normal; a bare "very"
// counts as very slow.
uint32_t ZVVisualEffectDuration(uint32_t p_effect, uint32_t p_speed, uint32_t p_effect_rate);

// Paints the start image over the frame's rectangle.
void ZVVisualEffectDrawStart(ZVImageBitmap *x_destination, const ZVVisualEffectFrame &p_frame);

// Paints the frame of the kind at its elapsed time into the destination, inside the rectangle only.
// False when the kind has no renderer ("plain", "curl", "flip" and unknown kinds): nothing is painted.
bool ZVVisualEffectDrawFrame(ZVImageBitmap *x_destination, const ZVVisualEffectFrame &p_frame);
