// Fill patterns made from image controls, shared through one engine-wide list: every object that fills
// with the same image uses one pattern, counted by its uses, and the pattern goes with the last use.
#pragma once

#include <cstdint>

#include "engine/drawing/pattern.h"

class ZVImage;
class ZVObject;
class ZVImageRep;
class ZVImageBitmap;

// A pattern source over an image representation: its first frame as a library image.
ZVPatternImageSource *ZVImageRepPatternSourceCreate(ZVImageRep *p_rep);

// The image's pattern: over its representation with the filter of its resize quality (0, 2, 3), or, with
// no representation, over a cleared bitmap of its rectangle's size.
bool ZVImageCreatePattern(ZVImage *p_image, ZVPattern *&r_pattern);

// One entry of the shared list: what objects hold in their pattern slots.
class ZVImagePattern;

// The shared pattern of the image of the id (as the object sees it), one use taken; null when there is no
// such image or no pattern can be made.
ZVImagePattern *ZVImagePatternListAcquire(uint32_t p_image_id, ZVObject *p_object);
// Gives one use back; the entry and its pattern go with the last. An entry not in the list is left alone.
void ZVImagePatternListRelease(ZVImagePattern *p_entry);
// The entry's pattern (borrowed); null for an entry not in the list.
ZVPattern *ZVImagePatternGetPattern(ZVImagePattern *p_entry);
// One tile of the entry's pattern as it fills from the origin: premultiplied pixels of the pattern's size,
// a bitmap the caller owns. False for an entry not in the list or when memory runs out.
bool ZVImagePatternCreateTile(ZVImagePattern *p_entry, ZVImageBitmap *&r_tile);
// Removes every entry (releasing their patterns); the number of entries.
void ZVImagePatternListClear();
uint32_t ZVImagePatternListCount();

// Installs the list as the engine's pattern service.
void ZVImagePatternListInstallSeams();
