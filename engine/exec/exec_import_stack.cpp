/*
 * Converts a file into a stack, hands it to the dispatcher as a loaded stack and opens it. The
 * file handle is needed only for the conversion and is closed right after it, whatever the status.
 */
#include "engine/exec/exec_import_stack.h"

#include "engine/exec/exec_images.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/hypercard_importer.h"
#include "engine/stacks/stack.h"

void ZVInterfaceExecImportHyperCardStack(ZVExecContext &x_context, ZVStringRef p_path)
{
    if (!x_context.CheckDiskAccess())
        return;
    ZVSystemFileHandle *t_handle = ZVSystemOpenFile(p_path, kZVSystemOpenRead, false, false, 0);
    if (t_handle == nullptr)
    {
        x_context.Throw(kZVExecErrorImportNotOpened);
        return;
    }
    ZVStack *t_stack = nullptr;
    ZVIOStatus t_status = ZVHyperCardImport(p_path, t_handle, t_stack);
    ZVSystemClose(t_handle);
    // Without a dispatcher nothing can take the converted stack, so it is deleted. Setting the
    // pointer to null makes the next test stop before it reaches g_dispatcher, and the import ends
    // in error 263.
    if (t_status == kZVIOStatusNormal && t_stack != nullptr && g_dispatcher == nullptr)
    {
        delete t_stack;
        t_stack = nullptr;
    }
    if (t_stack == nullptr || g_dispatcher->AddLoadedStack(p_path, t_stack) != kZVIOStatusNormal || t_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorImportFailed);
        return;
    }
    t_stack->Open();
}
