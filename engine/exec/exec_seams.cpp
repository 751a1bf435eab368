/*
 * Fills three constant tables with exec-layer functions, for sorting, used stacks and navigation,
 * and hands each to its global service object through Install. The remaining services come from
 * modules that have an install function of their own, so here they are just called in turn.
 */
#include "engine/exec/exec_seams.h"

#include "engine/exec/camera_controls.h"
#include "engine/commands/canvas_services.h"
#include "engine/exec/widget_object.h"
#include "modules/builtin_table.h"

#include "engine/exec/exec_input.h"
#include "engine/exec/exec_interface.h"
#include "engine/exec/exec_pasteboard.h"
#include "engine/exec/extension_loader.h"
#include "engine/exec/exec_navigation.h"
#include "engine/exec/exec_object_clipboard.h"
#include "engine/exec/exec_sort.h"
#include "engine/exec/sockets.h"
#include "engine/objects/used_stack_services.h"
#include "engine/script/global_properties.h"
#include "engine/script/chunk.h"
#include "engine/stacks/sort_services.h"

// The initialisers are positional: an entry must stand where the struct has its field, and
// swapping two functions of the same type would still compile. Static storage keeps the table
// valid whether Install copies it or keeps its address.
static constexpr ZVSortServices kSortServices = {ZVStringsSortAddItem, ZVStringsSortItems,
                                                 ZVInterfaceExecSortContainer};

static constexpr ZVUsedStackServices kUsedStacks = {ZVEngineGetUsedStackCount, ZVEngineGetUsedStack};
static constexpr ZVNavigationServices kNavigationServices = {
    ZVInterfaceEvalDefaultStack,      ZVInterfaceEvalStackContext, ZVInterfaceEvalStackByChunk,
    ZVInterfaceEvalBackgroundByChunk, ZVInterfaceEvalCardByChunk,  ZVInterfaceEvalEngineObjectAsObject,
    ZVInterfaceCountChildren,
};

// No call here returns a result to test, so the sequence runs to its end.
void ZVExecInstallSeams()
{
    g_zv_sort_services.Install(kSortServices);
    g_zv_used_stack_services.Install(kUsedStacks);
    g_zv_navigation_services.Install(kNavigationServices);
    ZVExtensionInstallSeams();
    ZVCanvasInstallServices();
    ZVWidgetInstallServices();
    ZVScriptInstallHostShims();
    ZVSocketsInstallSeam();
    ZVInterfaceInstallTextFunctions();
    ZVInterfaceInstallInputServices();
    ZVPasteboardInstallDragBoard();
    ZVPasteboardInstallTextClipboard();
    ZVPasteboardInstallObjectClipboard();
    ZVCameraControlsRegister();
}
