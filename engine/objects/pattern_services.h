// The image patterns objects fill with. Without the pattern service no image becomes a pattern: none is
// acquired, so none is released, and no stack holds patterns.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"

class ZVObject;
class ZVImagePattern;

struct ZVImagePatternServices
{
    // The pattern of the image of the id as seen from the object, or null.
    ZVImagePattern *(*acquire)(uint32_t p_image_id, ZVObject *p_object);
    // Drops one use of a pattern.
    void (*release)(ZVImagePattern *p_pattern);
    // Whether the stack has been opened before (it keeps its patterns acquired).
    bool (*stack_has_open_patterns)(ZVObject *p_stack);
};

extern ZVSeam<ZVImagePatternServices> g_zv_pattern_services;
