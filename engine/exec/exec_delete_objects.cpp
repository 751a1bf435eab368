// The object forms of delete: the selection, or objects named by the script.

#include "engine/exec/exec_containers.h"

#include "engine/media/image.h"
#include "engine/media/image_mutable_rep.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/stacks/object_templates.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/stack.h"

namespace
{

constexpr uint32_t kZVExecErrorDeleteRefused = 76;

} // namespace

void ZVInterfaceExecDeleteSelection(ZVExecContext &x_context)
{
    // While an image is painted on, its selected pixels go; else the selected objects.
    ZVImage *t_image = ZVImageCast(ZVPaintGetSelectedImage());
    if (t_image != nullptr && t_image->IsEditing())
    {
        t_image->DeleteSelection();
        return;
    }
    if (!g_selected_list.Delete() && !g_exec_errors.IsEmpty())
        x_context.SetStatus(kZVExecStatusError);
}

void ZVInterfaceExecDeleteObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVObject *t_object = p_objects[i];
        // A stack's own delete sends its messages and hands it to the deletion pools; the others are
        // scheduled here once they have let go of their owner. Either way the object lives on until the
        // pools drain, so a handler that is running in it can finish.
        bool t_stack = t_object->GetType() == kZVChunkTypeStack && ZVStackFromObject(t_object) != nullptr;
        // A template stays the engine's until a reset replaces it.
        if (ZVObjectIsEngineTemplate(t_object) || !t_object->Delete())
        {
            x_context.Throw(kZVExecErrorDeleteRefused);
            return;
        }
        if (t_stack)
        {
            g_stack_list.Remove(t_object);
            continue;
        }
        // A card lets go of its references in its own delete; a control is detached here.
        if (t_object->GetType() != kZVChunkTypeCard)
            t_object->RemoveReferences();
        t_object->ScheduleDelete(false);
    }
}
