/*
 * Brings audio clips, video clips and PostScript files into the default stack. Each command gets
 * the stack from ModifiableDefaultStack, opens or reads the file, fills a new object that belongs
 * to nothing yet, and adds it only when that worked, so a failed import leaves the stack as it
 * was. The two clip commands share one template and differ only in the clip class and the append
 * method.
 */
#include "engine/exec/exec_import_media.h"

#include "engine/controls/eps.h"
#include "engine/exec/exec_images.h"
#include "engine/media/audio_clip.h"
#include "engine/media/video_clip.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/stream.h"

namespace
{
// The default stack when scripts may change it and read files; else the error is thrown and null.
ZVStack *ModifiableDefaultStack(ZVExecContext &x_context)
{
    // Asked first, so without disk access the state of the stack is not looked at.
    if (!x_context.CheckDiskAccess())
        return nullptr;
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr || t_stack->GetCantModify())
    {
        x_context.Throw(kZVExecErrorImportCantModify);
        return nullptr;
    }
    return t_stack;
}

// The clip reads the whole file through the handle; it joins the stack only when that worked.
template <typename Clip>
void ImportClip(ZVExecContext &x_context, ZVStringRef p_path, void (ZVStack::*p_append)(ZVObject *))
{
    ZVStack *t_stack = ModifiableDefaultStack(x_context);
    if (t_stack == nullptr)
        return;
    ZVSystemFileHandle *t_handle = ZVSystemOpenFile(p_path, kZVSystemOpenRead, false, false, 0);
    if (t_handle == nullptr)
    {
        x_context.Throw(kZVExecErrorImportNotOpened);
        return;
    }
    // Without memory this gives null instead of an exception, and the import ends in error 263
    // like an unreadable clip.
    Clip *t_clip = new (std::nothrow) Clip();
    bool t_ok = t_clip != nullptr && t_clip->Import(p_path, t_handle);
    // Closed before the result is tested, so both outcomes give the handle back.
    ZVSystemClose(t_handle);
    if (!t_ok)
    {
        delete t_clip;
        x_context.Throw(kZVExecErrorImportFailed);
        return;
    }
    (t_stack->*p_append)(t_clip);
}
} // namespace

void ZVInterfaceExecImportAudioClip(ZVExecContext &x_context, ZVStringRef p_path)
{
    ImportClip<ZVAudioClip>(x_context, p_path, &ZVStack::AppendAudioClip);
}

void ZVInterfaceExecImportVideoClip(ZVExecContext &x_context, ZVStringRef p_path)
{
    ImportClip<ZVVideoClip>(x_context, p_path, &ZVStack::AppendVideoClip);
}

void ZVInterfaceExecImportEps(ZVExecContext &x_context, ZVStringRef p_path)
{
    ZVStack *t_stack = ModifiableDefaultStack(x_context);
    if (t_stack == nullptr)
        return;
    ZVAutoRelease<ZVDataRef> t_data;
    if (!ZVSystemLoadBinaryFile(p_path, t_data.Out()))
    {
        x_context.Throw(kZVExecErrorImportNotOpened);
        return;
    }
    ZVObject *t_card = t_stack->GetCurrentCard();
    // Without a current card no control is made, which ends in error 263 below.
    ZVControl *t_control = t_card != nullptr ? ZVTemplateCopyControl(kZVChunkTypeEPS) : nullptr;
    ZVEPS *t_eps = t_control != nullptr ? ZVEPSCast(t_control) : nullptr;
    // Declared after t_data, so it is released first, while the bytes it was created over are
    // still held.
    ZVAutoRelease<ZVStreamRef> t_stream;
    if (t_eps == nullptr ||
        !ZVMemoryInputStreamCreate(ZVDataGetBytePtr(t_data.Get()), ZVDataGetLength(t_data.Get()), t_stream.Out()) ||
        !t_eps->ImportPostScript(p_path, t_stream.Get()))
    {
        // One exit for a missing control, a wrong type, a failed stream and bad PostScript. The
        // control is not attached yet, so a plain delete is enough.
        delete t_control;
        x_context.Throw(kZVExecErrorImportFailed);
        return;
    }
    t_control->SetOwner(t_card);
    t_control->Attach(1, false);
    ZVAutoRelease<ZVStringRef> t_id;
    if (t_control->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}
