// The object clipboard the stack's editing keys use: the selected objects go to the clipboard exactly as
// the copy and cut commands put them there, and the Paste key pastes as the paste command does, so keys
// and commands read each other's copies.
#include "engine/exec/exec_object_clipboard.h"

#include "engine/exec/clipboard.h"
#include "engine/exec/exec_arrange.h"
#include "engine/media/image.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_clipboard_services.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_list.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/stack.h"

namespace
{

constexpr uint32_t kPointerTool = 16;

// The image whose paint selection the keys act on, while it is being edited.
bool PaintingAnImage()
{
    ZVImage *t_image = ZVImageCast(ZVPaintGetSelectedImage());
    return t_image != nullptr && t_image->IsEditing();
}

bool CopySelectedObjects(bool p_cut)
{
    // Without selected objects (or a paint selection) the commands would take a field's selected text: the
    // keys leave that to the field, which has had its turn.
    if (g_selected_list.Count() == 0 && !PaintingAnImage())
        return false;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    if (p_cut)
        ZVPasteboardExecCut(t_context);
    else
        ZVPasteboardExecCopy(t_context);
    return !t_context.HasError();
}

bool Paste()
{
    // The key pastes into the stack in front, which scripts then find as the default stack.
    ZVStack *t_top = ZVStackFromObject(ZVEngineGetTopStack());
    if (t_top == nullptr)
        return false;
    ZVEngineSetDefaultStack(t_top);
    ZVClipboard &t_board = ZVClipboardGetSystem();
    // A picture floats over the image being painted on.
    if (PaintingAnImage() && ZVFieldRolesGetSelectedField() == nullptr && t_board.HasImage())
    {
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVPasteboardExecPaste(t_context);
        return !t_context.HasError();
    }
    bool t_objects = t_board.Has(kZVRawClipboardKindObjects);
    // Text goes to the field holding the text selection whatever the tool; objects only under the pointer.
    bool t_text = !t_objects && ZVFieldRolesGetSelectedField() != nullptr && t_board.HasTextOrConvertible();
    if (!t_text && (!t_objects || t_top->GetCurrentTool(t_top) != kPointerTool))
        return false;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVPasteboardExecPaste(t_context);
    return !t_context.HasError();
}

constexpr ZVObjectClipboardServices kObjectClipboard = {CopySelectedObjects, Paste};

} // namespace

void ZVPasteboardInstallObjectClipboard()
{
    g_zv_object_clipboard_services.Install(kObjectClipboard);
}
