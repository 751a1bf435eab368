// What the program's start, main loop and teardown need of subsystems that are not built yet (fonts,
// extensions, clipboards, paint tools, the graphics library, the debugger's trace target). The
// defaults answer as the missing subsystem does: nothing to start, release or close.
#pragma once

#include "engine/objects/seam.h"

class ZVObject;

struct ZVSubsystemServices
{
    // The font subsystem: its cache and the list of font files that scripts loaded are emptied at start-up;
    // the files are unloaded at shutdown.
    void (*font_initialize)();
    void (*font_finalize)();
    // Releases every loaded extension.
    void (*extension_finalize)();
    // Pushes the three clipboards' contents to their stores, so that the system clipboard keeps what was
    // copied; then, once nothing refers to them, drops them.
    void (*clipboard_flush_all)();
    void (*clipboard_release_all)();
    void (*image_free_paint_tools)();
    // Shuts the graphics library down.
    void (*graphics_finalize)();
    // The trace target of the debugger ("traceDone" goes to it once a traced run ended), or null; forgetting
    // it.
    ZVObject *(*debug_take_trace_target)();
};

extern ZVSeam<ZVSubsystemServices> g_zv_subsystem_services;
