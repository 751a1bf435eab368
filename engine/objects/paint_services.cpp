/*
 * Supplies do-nothing handlers for the paint service table and builds the global seam from them,
 * so that a default call has no effect or answers false, meaning the event was not taken.
 */
#include "engine/objects/paint_services.h"

static void DefaultEndEditing(ZVObject *)
{
}

static void DefaultDropSelection(ZVObject *)
{
}

static bool DefaultMagnifyMouseMove(ZVObject *, int32_t, int32_t)
{
    return false;
}

static bool DefaultMagnifyMouseDown(ZVObject *, uint32_t)
{
    return false;
}

static bool DefaultMagnifyMouseUp(ZVObject *, uint32_t)
{
    return false;
}

static bool DefaultMagnifyDoubleDown(ZVObject *, uint32_t)
{
    return false;
}

static bool DefaultMagnifyDoubleUp(ZVObject *, uint32_t)
{
    return false;
}

static void DefaultMagnifyDraw(ZVObject *, ZVContext *, const ZVRectangle &)
{
}

static void DefaultEndMagnify(ZVObject *)
{
}

// Entries fill the struct by position and must follow its order; several share a signature, so a
// swapped pair would still compile.
static constexpr ZVPaintServices kDefaults = {
    DefaultEndEditing,
    DefaultDropSelection,
    DefaultMagnifyMouseMove,
    DefaultMagnifyMouseDown,
    DefaultMagnifyMouseUp,
    DefaultMagnifyDoubleDown,
    DefaultMagnifyDoubleUp,
    DefaultMagnifyDraw,
    DefaultEndMagnify,
};

constinit ZVSeam<ZVPaintServices> g_zv_paint_services("paint", kDefaults);
