/*
 * Answers path-bounds questions through a replaceable table of functions. The default entry
 * refuses every text; ZVCanvasInstallServices swaps in one that makes sure the canvas module is
 * usable, reads the path and measures it.
 */
#include "engine/commands/canvas_services.h"

#include "engine/exec/extension_loader.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "graphics/path.h"
#include "modules/canvas/canvas.h"
#include "modules/script.h"

static bool DefaultPathBounds(ZVStringRef, double r_bounds[4])
{
    // The bounds are set even on refusal, so the caller never reads uninitialised numbers.
    r_bounds[0] = r_bounds[1] = r_bounds[2] = r_bounds[3] = 0;
    return false;
}

static constexpr ZVCanvasServices kDefaults = {DefaultPathBounds};
// Initialised at compile time, so the defaults are in place before any dynamic initialiser runs.
constinit ZVSeam<ZVCanvasServices> g_zv_canvas_services("canvas", kDefaults);

// The canvas module's reader, once the runtime has started the module (its error types live with it).
static bool ModulePathBounds(ZVStringRef p_instructions, double r_bounds[4])
{
    ZVScriptModuleRef t_module = nullptr;
    // The order matters: the extensions must be started before the module is looked up, and it
    // must be found before it can be made usable.
    if (!ZVExtensionEnsureStarted() || !ZVScriptLookupModule(ZVNAME("com.quorvane.canvas"), t_module) ||
        !ZVScriptEnsureModuleIsUsable(t_module))
        return DefaultPathBounds(p_instructions, r_bounds);
    ZVGPathRef t_path = nullptr;
    if (!ZVCanvasPathReadSVG(p_instructions, t_path))
        return DefaultPathBounds(p_instructions, r_bounds);
    ZVGRectangle t_box = {0, 0, 0, 0};
    // A path without a bounding box is still valid: the answer is true with zero bounds.
    if (!ZVGPathGetBoundingBox(t_path, t_box))
        t_box = {0, 0, 0, 0};
    ZVGPathRelease(t_path);
    r_bounds[0] = t_box.x;
    r_bounds[1] = t_box.y;
    r_bounds[2] = t_box.width;
    r_bounds[3] = t_box.height;
    return true;
}

static constexpr ZVCanvasServices kModuleServices = {ModulePathBounds};

void ZVCanvasInstallServices()
{
    g_zv_canvas_services.Install(kModuleServices);
}
