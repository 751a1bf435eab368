// What the statements ask of the canvas module: the bounds of a path given as SVG path data. Until the
// module is loaded no text is valid path data.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

struct ZVCanvasServices
{
    // The bounds {x, y, width, height} of the path; false, with the reader's error pending, when the text
    // is not valid path data.
    bool (*path_bounds)(ZVStringRef p_instructions, double r_bounds[4]);
};

extern ZVSeam<ZVCanvasServices> g_zv_canvas_services;

// Puts the canvas module's path-data reader behind the seam.
void ZVCanvasInstallServices();
