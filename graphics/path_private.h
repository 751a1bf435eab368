// The path record and its renderer bridge. Private to graphics/.
#pragma once

#include <cairo.h>

#include <vector>

#include "graphics/path.h"

struct ZVGPath
{
    // One instruction per segment (kZVGPathInstruction...), and their points in order.
    std::vector<uint8_t> verbs;
    std::vector<ZVGPoint> points;
    bool valid;
    bool is_mutable;
    int32_t references;
};

// Emits the path into the renderer's current path under its current matrix; quadratics become the cubics
// they are exactly.
void ZVGPathToCairo(ZVGPathRef p_path, cairo_t *p_cr);
