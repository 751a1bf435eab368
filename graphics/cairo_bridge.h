// The bridges between the library's values and the renderer under it (cairo over pixman). Private to
// graphics/: the public headers name only the library's own types.
#pragma once

#include <cairo.h>

#include "graphics/geometry.h"
#include "graphics/paint.h"

cairo_matrix_t ZVGAffineTransformToCairoMatrix(const ZVGAffineTransform &p_transform);
ZVGAffineTransform ZVGAffineTransformFromCairoMatrix(const cairo_matrix_t &p_matrix);
cairo_operator_t ZVGBlendModeToCairoOperator(ZVGBlendMode p_mode);
// Filter quality 0-3 as cairo's filters.
cairo_filter_t ZVGImageFilterToCairoFilter(ZVGImageFilter p_filter);
// The operators that cairo applies outside the drawn shape too (it clears what the source does not cover
// under them); the library bounds such draws to the shape's coverage, as a painter's draw is.
bool ZVGCairoOperatorIsUnbounded(cairo_operator_t p_operator);
