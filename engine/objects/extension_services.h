// Extensions (the module runtime's loaded modules) and the native layers of their widgets. Without them
// nothing is loaded, no module handler runs, no object has a description, and a native layer shows nothing.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObject;
class ZVNativeLayer;
class ZVParameter;

struct ZVExtensionServices
{
    // Loads the built-in extensions at start-up; false when that failed (with none, nothing fails).
    bool (*initialize)();
    // The folder of the extension whose module handler is running; false when none runs.
    bool (*get_current_resource_path)(ZVStringRef &r_path);
    // The engine module's script description of an object (a read-only value); false when memory runs out.
    // Without the module runtime nothing is described: the description is null.
    bool (*describe_object_script)(ZVObject *p_object, ZVValueRef &r_description);
    // The native layer of a control for a platform view (null when memory runs out). Without a window
    // system the layer shows nothing and its paints answer false.
    ZVNativeLayer *(*native_layer_create)(ZVObject *p_owner, void *p_view);
    // Offers a message nothing else handled to the library extensions: 10 not handled, 1 handled, 0 error.
    uint32_t (*handle_message)(ZVNameRef p_message, ZVParameter *p_parameters);
    // Releases the loaded extensions at shut-down.
    void (*finalize)();
};

extern ZVSeam<ZVExtensionServices> g_zv_extension_services;
