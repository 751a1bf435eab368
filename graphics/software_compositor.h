// The software compositor of the tile cache: tiles are plain blocks of premultiplied 32-bit pixels in
// memory, drawn into the pixels that the surface lends for the painted area with a pixel combiner chosen
// by the ink (source-over outside sprite groups) at an opacity.
#pragma once

#include "graphics/tile_cache.h"

// Fills the callback table and makes its context; false (the table left empty) when memory runs out.
bool ZVSoftwareCompositorCreate(ZVTileCache *p_cache, ZVTileCacheCompositor *x_table);
