// The clipboards and the drag board. The system clipboard's typed data and the drag board are not in this
// build: the forms that read them fail with a line naming the form and what it needs. Objects that scripts
// copy or cut go to the engine's own store in their private form (object pickles), which paste reads back
// onto the default stack's current card.
#include "engine/controls/control.h"
#include "engine/exec/exec_arrange.h"
#include "engine/exec/exec_containers.h"
#include "engine/exec/exec_pasteboard.h"
#include "engine/script/global_properties.h"
#include "foundation/string_compare.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/object_pickle.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/value.h"

#include <cstring>
#include <vector>

namespace
{

// The engine's own clipboard store: one content at a time, as a clipboard holds it. Objects and private
// data are kept as data; text and file lists as text.
enum StoreKind : uint32_t
{
    kStoreEmpty = 0,
    kStoreText = 1,
    kStoreFiles = 8,
    kStorePrivate = 9,
    kStoreObjects = 10,
};
// The store lives with the interface settings, so that a fresh engine starts with an empty clipboard.
uint32_t &s_kind = g_interface_settings.clipboard_kind;
ZVDataRef &s_private_objects = g_interface_settings.clipboard_data;
ZVStringRef &s_text = g_interface_settings.clipboard_text;

void ClearStore()
{
    ZVValueRelease(s_private_objects);
    ZVValueRelease(s_text);
    s_private_objects = nullptr;
    s_text = nullptr;
    s_kind = kStoreEmpty;
}

void StoreObjects(ZVDataRef p_data)
{
    ClearStore();
    s_private_objects = p_data;
    s_kind = p_data != nullptr ? kStoreObjects : kStoreEmpty;
}

const char *const kZVClipboardTypeNames[] = {
    "",     "text", "unicode", "styles", "styledtext", "rtftext", "htmltext", "image", "files", "private",
    "objects", "rtf", "html", "png", "gif", "jpeg", "windows bitmap", "windows metafile",
    "windows enhanced metafile",
};

// Every object into one pickle; false (the store unchanged) when one cannot be written.
bool CopyToStore(ZVObject *const *p_objects, uint32_t p_count)
{
    ZVObjectPickle *t_pickle = nullptr;
    if (!ZVObjectPickleCreate(t_pickle) || t_pickle == nullptr)
        return false;
    bool t_ok = true;
    for (uint32_t i = 0; i < p_count && t_ok; i++)
    {
        ZVObject *t_owner = p_objects[i]->GetOwner();
        t_ok = ZVObjectPickleWrite(t_pickle, p_objects[i], t_owner != nullptr && t_owner->GetType() == kZVChunkTypeCard
                                                               ? t_owner
                                                               : nullptr);
    }
    ZVAutoRelease<ZVDataRef> t_data;
    if (!ZVObjectPickleFinish(t_pickle, t_data.Out()) || !t_ok)
        return false;
    StoreObjects(t_data.Take());
    return true;
}

ZVNameRef KeyOf(void *p_target)
{
    ZVGlobalPropertyTarget *t_target = static_cast<ZVGlobalPropertyTarget *>(p_target);
    return t_target != nullptr ? t_target->index : nullptr;
}

void GetData(ZVExecContext &x_context, uint32_t p_type, ZVValueRef &r_value)
{
    r_value = nullptr;
    bool t_available = false;
    if (s_kind == kStoreText && p_type == 1)
    {
        r_value = ZVValueRetain(s_text);
        t_available = true;
    }
    else if (s_kind == kStoreText && p_type == 2)
    {
        ZVDataRef t_data = nullptr;
        if (!ZVStringEncode(s_text, kZVStringEncodingUTF16, false, t_data))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        r_value = t_data;
        t_available = true;
    }
    else if (s_kind == kStoreFiles && (p_type == 1 || p_type == 8))
    {
        r_value = ZVValueRetain(s_text);
        t_available = true;
    }
    else if ((s_kind == kStorePrivate && p_type == 9) || (s_kind == kStoreObjects && p_type == 10))
    {
        r_value = ZVValueRetain(s_private_objects);
        t_available = true;
    }
    if (!t_available)
    {
        r_value = ZVValueRetain(kZVEmptyString);
        x_context.SetResultNativeString("format not available");
    }
}

void SetData(ZVExecContext &x_context, uint32_t p_type, ZVValueRef p_value)
{
    // The stored forms of other programs (11 to 18) and the styled-text and image forms cannot be made
    // here: refused before anything is cleared, so that a failed set never loses what the clipboard held.
    if (p_type >= 3 && p_type <= 7)
    {
        ZVFunctionNeedsSubsystem(x_context, "this clipboardData form", "the clipboard's styled text and image forms");
        return;
    }
    if (p_type >= 11)
    {
        ZVAutoRelease<ZVStringRef> t_hint;
        if (ZVStringCreateWithCString(kZVClipboardTypeNames[p_type], t_hint.Out()))
            x_context.Throw(kZVExecErrorClipboardFormat, t_hint.Get());
        else
            x_context.Throw(kZVExecErrorClipboardFormat);
        return;
    }
    ClearStore();
    if (p_type == 0 || p_value == nullptr || (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString &&
                                              ZVStringIsEmpty(static_cast<ZVStringRef>(p_value))))
        return;
    switch (p_type)
    {
    case 1:
    case 8:
    {
        ZVStringRef t_text = nullptr;
        if (!x_context.ConvertToString(p_value, t_text))
            return;
        s_text = t_text;
        s_kind = p_type == 1 ? kStoreText : kStoreFiles;
        return;
    }
    case 2:
    {
        ZVAutoRelease<ZVDataRef> t_data;
        ZVStringRef t_text = nullptr;
        if (!x_context.ConvertToData(p_value, t_data.Out()) ||
            !ZVStringDecode(t_data.Get(), kZVStringEncodingUTF16, false, t_text))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        s_text = t_text;
        s_kind = kStoreText;
        return;
    }
    default:
    {
        ZVDataRef t_data = nullptr;
        if (!x_context.ConvertToData(p_value, t_data))
            return;
        s_private_objects = t_data;
        s_kind = p_type == 9 ? kStorePrivate : kStoreObjects;
        return;
    }
    }
}

} // namespace

uint32_t ZVPasteboardTypeFromName(ZVStringRef p_name, bool p_text_forms)
{
    if (p_text_forms && ZVStringIsEqualToCString(p_name, "rtf", kZVStringOptionCaseless))
        return 5;
    if (p_text_forms && ZVStringIsEqualToCString(p_name, "html", kZVStringOptionCaseless))
        return 6;
    for (uint32_t i = 1; i < sizeof(kZVClipboardTypeNames) / sizeof(kZVClipboardTypeNames[0]); i++)
        if (ZVStringIsEqualToCString(p_name, kZVClipboardTypeNames[i], kZVStringOptionCaseless))
            return i;
    return 0;
}

void ZVPasteboardGetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    ZVNameRef t_key = KeyOf(p_target);
    GetData(x_context, t_key != nullptr ? ZVPasteboardTypeFromName(ZVNameGetString(t_key), true) : 1, r_value);
}

void ZVPasteboardSetClipboardDataKeyed(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    ZVNameRef t_key = KeyOf(p_target);
    SetData(x_context, t_key != nullptr ? ZVPasteboardTypeFromName(ZVNameGetString(t_key), true) : 1, p_value);
}

void ZVPasteboardGetClipboardDataWhole(ZVExecContext &x_context, void *, ZVValueRef &r_value)
{
    GetData(x_context, 1, r_value);
}

void ZVPasteboardSetClipboardDataWhole(ZVExecContext &x_context, void *, ZVValueRef p_value)
{
    SetData(x_context, 1, p_value);
}

void ZVPasteboardEvalClipboard(ZVExecContext &, ZVNameRef &r_kind)
{
    const char *t_kind = s_kind == kStoreObjects   ? "objects"
                         : s_kind == kStoreFiles   ? "files"
                         : s_kind == kStoreText    ? "text"
                         : s_kind == kStorePrivate ? "private"
                                                   : "empty";
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(t_kind), uint32_t(strlen(t_kind)), r_kind))
        r_kind = ZVValueRetain(kZVEmptyName);
}

void ZVPasteboardEvalDragDestination(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dragDestination", "the drag board");
}

void ZVPasteboardEvalDragSource(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dragSource", "the drag board");
}

void ZVPasteboardEvalDropChunk(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dropChunk", "the drag board");
}

void ZVPasteboardEvalDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalRawClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalRawDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalFullClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalFullDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the fullDragData", "the drag board");
}

void ZVPasteboardEvalIsAmongDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalIsAmongClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalIsAmongFullClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongFullClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongFullDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the fullDragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongFullDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the fullDragData", "the drag board");
}

// ---- copy, cut and paste.

// Without targets copy and cut take the selected objects; selected text needs the fields' selections.
static bool SelectedObjects(std::vector<ZVObject *> &r_objects)
{
    for (ZVObjectHandle t_handle = g_selected_list.First(); t_handle.IsValid(); t_handle = g_selected_list.Next())
    {
        if (!r_objects.empty() && r_objects.front() == t_handle.Get())
            break;
        r_objects.push_back(t_handle.Get());
    }
    return !r_objects.empty();
}

void ZVPasteboardExecCopy(ZVExecContext &x_context)
{
    std::vector<ZVObject *> t_objects;
    if (!SelectedObjects(t_objects))
    {
        x_context.SetResultNativeString("not supported");
        return;
    }
    ZVPasteboardExecCopyObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

void ZVPasteboardExecCut(ZVExecContext &x_context)
{
    std::vector<ZVObject *> t_objects;
    if (!SelectedObjects(t_objects))
    {
        x_context.SetResultNativeString("not supported");
        return;
    }
    ZVPasteboardExecCutObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

void ZVPasteboardExecCopyObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    if (!CopyToStore(p_objects, p_count))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVPasteboardExecCutObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    // The objects go only once their copy is safe in the store.
    if (!CopyToStore(p_objects, p_count))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVInterfaceExecDeleteObjects(x_context, p_objects, p_count);
}

void ZVPasteboardExecPaste(ZVExecContext &x_context)
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    if (s_kind != kStoreObjects || t_card == nullptr)
    {
        x_context.SetItToEmpty();
        x_context.SetResultNativeString("can't paste (empty clipboard or locked destination)");
        return;
    }
    ZVObjectPickleResult t_result;
    if (!ZVObjectPickleRead(s_private_objects, t_card, t_result))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Controls are placed on the current card, with new ids where theirs are taken.
    ZVObject *t_last = nullptr;
    for (uint32_t i = 0; i < t_result.count; i++)
    {
        ZVObject *t_object = t_result.objects[i];
        ZVControl *t_control =
            ZVChunkTypeIsControl(t_object->GetType()) ? static_cast<ZVControl *>(t_object) : nullptr;
        if (t_control == nullptr)
        {
            // Cards (and the other kinds) place themselves; what finds no owner is deleted.
            t_object->Paste();
            if (t_object->GetOwner() == nullptr)
                delete t_object;
            else
                t_last = t_object;
            continue;
        }
        t_control->SetOwner(t_card);
        // A copy whose id the stack already uses takes a new one on attaching: two objects must never share
        // an id.
        if (ZVStackFindObjectById(t_stack, t_control->GetType(), t_control->GetId()) != nullptr)
            t_control->SetId(0);
        t_control->Attach(1, false);
        t_last = t_control;
    }
    ZVObjectPickleResultFree(t_result);
    if (t_last == nullptr)
    {
        x_context.SetItToEmpty();
        return;
    }
    ZVAutoRelease<ZVStringRef> t_id;
    if (t_last->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}
