// Renderer bridges: matrices, blend modes and filters.
#include "graphics/cairo_bridge.h"
#include "graphics/shared_libraries.h"

// Converts transforms, blend modes and filter qualities to cairo's types, and sorts cairo's
// operators by whether a draw must be bounded. The functions keep no state, and only this one
// calls through g_cairo; the rest are field copies, a table and switches.
cairo_matrix_t ZVGAffineTransformToCairoMatrix(const ZVGAffineTransform &p_transform)
{
    cairo_matrix_t t_matrix;
    // cairo takes xx, yx, xy, yy, x0, y0, so b goes to yx and c to xy: x' = a*x + c*y + tx.
    // Swapping the two would transpose the linear part, turning rotations the other way.
    g_cairo.cairo_matrix_init(&t_matrix, p_transform.a, p_transform.b, p_transform.c, p_transform.d, p_transform.tx,
                              p_transform.ty);
    return t_matrix;
}

ZVGAffineTransform ZVGAffineTransformFromCairoMatrix(const cairo_matrix_t &p_matrix)
{
    // Narrows cairo's doubles to float. Values that came from a ZVGAffineTransform return exactly,
    // but a matrix computed in cairo may be rounded.
    return {float(p_matrix.xx), float(p_matrix.yx), float(p_matrix.xy), float(p_matrix.yy), float(p_matrix.x0),
            float(p_matrix.y0)};
}

cairo_operator_t ZVGBlendModeToCairoOperator(ZVGBlendMode p_mode)
{
    // Indexed by blend mode 0-27; 1 and every value outside the table draw source-over.
    static const cairo_operator_t s_operators[28] = {
        CAIRO_OPERATOR_CLEAR,       CAIRO_OPERATOR_OVER,           CAIRO_OPERATOR_OVER,
        CAIRO_OPERATOR_IN,          CAIRO_OPERATOR_OUT,            CAIRO_OPERATOR_ATOP,
        CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_DEST_IN,        CAIRO_OPERATOR_DEST_OUT,
        CAIRO_OPERATOR_DEST_ATOP,   CAIRO_OPERATOR_XOR,            CAIRO_OPERATOR_ADD,
        CAIRO_OPERATOR_ADD,         CAIRO_OPERATOR_MULTIPLY,       CAIRO_OPERATOR_SCREEN,
        CAIRO_OPERATOR_OVERLAY,     CAIRO_OPERATOR_DARKEN,         CAIRO_OPERATOR_LIGHTEN,
        CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_SOFT_LIGHT,
        CAIRO_OPERATOR_HARD_LIGHT,  CAIRO_OPERATOR_DIFFERENCE,     CAIRO_OPERATOR_EXCLUSION,
        CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
        CAIRO_OPERATOR_HSL_LUMINOSITY,
    };
    // Must precede the indexing, and tests both ends. The table can't become a cast with an
    // offset: modes 11 and 12 share ADD, and soft light (20) comes before hard light (21), the
    // reverse of cairo's enum.
    if (p_mode < 0 || p_mode > 27)
        return CAIRO_OPERATOR_OVER;
    return s_operators[p_mode];
}

cairo_filter_t ZVGImageFilterToCairoFilter(ZVGImageFilter p_filter)
{
    switch (p_filter)
    {
    case 1:
        return CAIRO_FILTER_BILINEAR;
    case 2:
        return CAIRO_FILTER_GOOD;
    case 3:
        return CAIRO_FILTER_BEST;
    // Takes 0 and any value outside 1-3.
    default:
        return CAIRO_FILTER_NEAREST;
    }
}

bool ZVGCairoOperatorIsUnbounded(cairo_operator_t p_operator)
{
    switch (p_operator)
    {
    case CAIRO_OPERATOR_CLEAR:
    case CAIRO_OPERATOR_SOURCE:
    case CAIRO_OPERATOR_IN:
    case CAIRO_OPERATOR_OUT:
    case CAIRO_OPERATOR_DEST_IN:
    // DEST_ATOP and DEST_IN scale the result by the source's alpha, so where the source is empty
    // the destination is wiped, not kept.
    case CAIRO_OPERATOR_DEST_ATOP:
        return true;
    // An operator not listed above counts as bounded, so a new entry in the blend table may need a
    // case here.
    default:
        return false;
    }
}
