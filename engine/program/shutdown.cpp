#include "engine/program/shutdown.h"

#include "engine/exec/camera_controls.h"
#include "engine/exec/date_time.h"
#include "engine/exec/exec_dates.h"
#include "engine/exec/exec_files.h"
#include "engine/exec/exec_images.h"
#include "engine/exec/regex.h"
#include "engine/exec/sockets.h"
#include "engine/media/audio_clip.h"
#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/undo_list.h"
#include "engine/script/debugger.h"
#include "engine/stacks/dispatcher.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/main_loop.h"
#include "platform/open_processes.h"
#include "engine/program/program.h"
#include "engine/exec/printer.h"
#include "engine/program/subsystem_services.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"

int32_t ZVEngineShutdown()
{
    // Work the last step asked for, then no stack may stay open while the rest is taken apart.
    ZVEngineRunPendingActions(kZVPendingActionsAll);
    g_stack_list.CloseAll();

    // Extensions' run-loop actions get their last pass, then the extensions go.
    if (g_engine.screen != nullptr)
        g_engine.screen->RunRunloopActions();
    g_zv_subsystem_services->extension_finalize();

    // The selection and the undo steps refer to objects about to go; nobody is told.
    g_selected_list.Clear(false);
    g_undo_list.FreeAll();
    ZVAudioClipStopPlaying();
    ZVCameraControlsDeleteAll();

    // Child processes go before the objects that would hear of their end; the files scripts left open are
    // closed with them.
    ZVSystemKillAllProcesses();

    // What was copied stays on the system clipboard after the engine ends.
    g_zv_subsystem_services->clipboard_flush_all();

    ZVOpenFilesCloseAll();
    ZVOpenProcessesClear();
    ZVOpenSocketsCloseAll();

    // Every stack goes with the dispatcher, while the pools and the screen still stand.
    ZVDispatcherFinalize();
    g_zv_subsystem_services->image_free_paint_tools();
    ZVMultimediaReleasePreparedImages();

    // The mode's last word comes before the deferred deletions it may still add to.
    g_zv_mode_services->shutdown_hook();

    // Font files loaded by scripts are unloaded before the screen goes.
    g_zv_subsystem_services->font_finalize();

    // A PDF job left open is abandoned (no partial file stays), and the printers go.
    ZVPrintingFinalize();
    // The engine's values, objects, pools and the screen (which ends the notifications).
    ZVEngineFinalizeGlobals();
    g_zv_subsystem_services->clipboard_release_all();

    // What scripts left behind that refers to no object any more.
    ZVDebugClearBreakpoints(nullptr);
    ZVRegexCacheClear();
    ZVParentScriptFinalize();

    // Callbacks still queued are told they will never run.
    ZVEventQueueFlush();
    g_zv_subsystem_services->graphics_finalize();
    ZVSystemFinalize();
    ZVDateTimeFinalize();
    ZVDateEnglishFinalize();
    return ZVEngineGetExitCode();
}
