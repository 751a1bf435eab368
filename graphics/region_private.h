// The region record. Private to graphics/.
#pragma once

#include <pixman.h>

#include "graphics/region.h"

struct ZVGRegion
{
    pixman_region32_t region;
};
