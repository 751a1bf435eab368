// The 2D graphics library: geometry, paints, paths, images and regions, drawing contexts with layers and
// effects, and the pixel combiners. Over the foundation only; cairo and pixman render.
#pragma once

#include "graphics/context.h"
#include "graphics/dashes.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/layer_effects.h"
#include "graphics/paint.h"
#include "graphics/path.h"
#include "graphics/pixel_combiner.h"
#include "graphics/raster.h"
#include "graphics/region.h"

// Library lifetime: starts the text services and the text-measure cache and makes the default paint (opaque
// black, the initial fill of every context); finalising gives them back. Called once at start-up and once at
// shutdown, on the main thread.
bool ZVGraphicsInitialize();
void ZVGraphicsFinalize();
// Gives back memory that can be rebuilt: empties the text-measure cache (widths are measured again on use).
void ZVGraphicsCompact();
