#include "engine/commands/canvas_services.h"

static bool DefaultPathBounds(ZVStringRef, double r_bounds[4])
{
    r_bounds[0] = r_bounds[1] = r_bounds[2] = r_bounds[3] = 0;
    return false;
}

static constexpr ZVCanvasServices kDefaults = {DefaultPathBounds};
constinit ZVSeam<ZVCanvasServices> g_zv_canvas_services("canvas", kDefaults);
