// The rows of the object table and the accessors of identity and names, layer and number, script and
// behavior, appearance flags, geometry, custom property sets, theme and the script-inspection properties.
// The colour, pattern and font accessors live with their rules in object_properties_appearance.cpp, the
// properties array in object_properties_array.cpp.
#include <functional>

#include "engine/objects/object_properties.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties_private.h"
#include "engine/objects/property_id.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/stack_services.h"
#include "engine/objects/used_stack_services.h"
#include "engine/runtime/mode_services.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/global_properties.h"
#include "engine/script/token.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

// ---- Accessor helpers.

static ZVObject *Self(void *p_target)
{
    // The accessors get their target as an untyped pointer, and this cast is unchecked: the rows
    // that use Self, PartOf or IndexOf must be called with a ZVObjectPropertyTarget.
    return static_cast<ZVObjectPropertyTarget *>(p_target)->object;
}

// The id of the card the object was reached by; 0 says that none was named, and CardOfPart then
// looks for one itself.
static uint32_t PartOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->part;
}

// Null for a row without an index. FindSetOf relies on that to tell the current property set from
// one that is named.
static ZVNameRef IndexOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->index;
}

// Marks the context as failed without naming an error number, unlike the Throw calls for errors
// that a script can cause.
static void OutOfMemory(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
}

// A new string made by a text form, or status error.
static void GiveNames(ZVExecContext &x_context, bool p_made, ZVStringRef &x_text)
{
    // On failure the text is set to null, so the caller does not pick up whatever the failed call
    // left in it.
    if (!p_made)
    {
        x_text = nullptr;
        OutOfMemory(x_context);
    }
}

// The card that qualifies an object reference: the card of that id in the object's stack; without a part,
// the card the object lies on (or its stack's current card).
static ZVObject *CardOfPart(ZVObject *p_object, uint32_t p_part)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    // A part that matches no card of the stack gives null. There is no fallback to the current
    // card here, so the callers must handle null even for an object that lies on a card.
    if (p_part != 0)
        return t_stack.IsValid() ? g_zv_stack_object_services->stack_find_card_by_id(t_stack.Get(), p_part) : nullptr;
    // The walk starts at the owner, so a card asked about itself is not its own answer. For a
    // button in a group on a card it goes from the group to the card and stops there.
    for (ZVObject *t_owner = p_object->GetOwner(); t_owner != nullptr; t_owner = t_owner->GetOwner())
        if (t_owner->GetType() == kZVChunkTypeCard)
            return t_owner;
    // Reached when no owner is a card. An object that has no stack either gives null.
    return t_stack.IsValid() ? g_zv_stack_object_services->stack_get_current_card(t_stack.Get()) : nullptr;
}

// Whether the object's stack lets its scripts be read and written; error 564 when not.
static bool CheckScriptAccess(ZVExecContext &x_context, ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    // An object without a stack has nothing that locks it, so it passes.
    if (t_stack.IsValid() && !g_zv_stack_object_services->stack_is_unlocked(t_stack.Get()))
    {
        x_context.Throw(kZVExecErrorScriptAccess);
        return false;
    }
    return true;
}

// ---- Identity and names.

static void GetId(ZVExecContext &, void *p_target, uint32_t &r_id)
{
    r_id = Self(p_target)->GetId();
}

// The id rows call this member and not the free function, so that a class can refine how its id is
// set; the free function holds the common behavior.
void ZVObject::SetId(ZVExecContext &x_context, uint32_t p_id)
{
    ZVObjectSetId(this, x_context, p_id);
}

// Runs in a fixed order: the checks, the records kept by id in the stack or card, the id cache,
// the field itself, and last the message. The steps in the middle need the old id and the new one,
// so the field must not be written earlier.
void ZVObjectSetId(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_id)
{
    uint32_t t_old = p_object->GetId();
    // The same id, an id of 0 and an object without a live owner are passed over quietly: no error
    // is thrown and no message is sent.
    if (p_id == t_old || p_id == 0 || !p_object->GetOwnerHandle().IsValid())
        return;
    ZVObjectHandle t_stack_handle = p_object->GetStack();
    ZVObject *t_stack = t_stack_handle.Get();
    if (t_stack != nullptr && g_zv_stack_object_services->stack_is_editing_group(t_stack))
    {
        x_context.Throw(kZVExecErrorIdWhileEditingGroup);
        return;
    }
    // A stack that is its own stack skips this whole block. For other objects, with the stack's id
    // at 1010, a new id of 1020 is accepted at once and lifts the stack to 1020, while 1005 is
    // first looked up among the controls and then the cards.
    if (t_stack != nullptr && t_stack != p_object)
    {
        // The stack's id is the highest one handed out: a larger id cannot be in use yet.
        if (p_id > t_stack->GetId())
            t_stack->*ZVObjectFields::id = p_id;
        else if (g_zv_stack_object_services->stack_find_control_by_id(t_stack, kZVChunkTypeControl, p_id, true) !=
                     nullptr ||
                 g_zv_stack_object_services->stack_find_card_by_id(t_stack, p_id) != nullptr)
        {
            // Thrown before the object or its card's records are touched, so a refused id leaves
            // the object as it was.
            x_context.ThrowWithNumber(kZVExecErrorDuplicateId, p_id);
            return;
        }
        // The service is given both ids, the stack's for a card and the owning card's for a
        // control that lies directly on it. A control inside a group has the group as owner and
        // takes neither branch.
        if (p_object->GetType() == kZVChunkTypeCard)
            g_zv_stack_services->change_card_id(t_stack, t_old, p_id);
        else if (p_object->GetType() >= kZVChunkTypeGroup && p_object->GetOwner() != nullptr &&
                 p_object->GetOwner()->GetType() == kZVChunkTypeCard)
            g_zv_stack_object_services->card_replace_control_id(p_object->GetOwner(), t_old, p_id);
        // Must happen while the object still has its old id: the cache finds the slot by hashing
        // the present id and would start from the wrong place after the change. The object is left
        // uncached until a later lookup adds it again.
        if ((p_object->GetListenerFlags() & kZVObjectListenerFlagInIdCache) != 0)
            ZVStackUncacheObjectId(t_stack, p_object);
    }
    // From here on the new id stands. If one of the numbers for the message cannot be made, the
    // call ends with an error status and the message is not sent, but the id is not put back.
    p_object->*ZVObjectFields::id = p_id;
    ZVAutoRelease<ZVNumberRef> t_old_number, t_new_number;
    if (!ZVNumberCreateWithUnsignedInteger(t_old, t_old_number.Out()) ||
        !ZVNumberCreateWithUnsignedInteger(p_id, t_new_number.Out()))
    {
        OutOfMemory(x_context);
        return;
    }
    // Sent last, so that a handler which asks the object for its id gets the new one. The old id
    // is the first value, the new id the second.
    p_object->MessageWithTwoValues(ZVNAME("idChanged"), t_old_number.Get(), t_new_number.Get());
}

// The name and id forms of the object itself; the long forms are relative to the part's card.
template <uint32_t kForm> static void GetNameForm(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // The form is a template argument, so each row gets its own getter. Only the two long forms
    // look up a card; for the others the part makes no difference.
    ZVObject *t_object = Self(p_target);
    bool t_made;
    if (kForm == kZVObjectNameFormLongId || kForm == kZVObjectNameFormLongName)
        t_made = t_object->Names(kForm, CardOfPart(t_object, PartOf(p_target)), r_text);
    else
        t_made = t_object->GetNames(kForm, r_text);
    GiveNames(x_context, t_made, r_text);
}

// The name row calls this member, which leaves a class free to refine it; the base goes straight
// to the free function.
void ZVObject::SetNameProp(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVObjectSetNameProp(this, x_context, p_name);
}

// Turns the text into a name first and compares names afterwards, so the test for a change sees
// the text as it will be stored. With the object already named "a_b", setting "a", a line feed and
// "b" changes nothing and sends no message.
void ZVObjectSetNameProp(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_name)
{
    // A name is one line: line feeds become "_".
    ZVAutoRelease<ZVStringRef> t_text;
    // Held as a plain reference until ZVNameCreate has succeeded; the failure path returns without
    // touching it, so it needs no starting value.
    ZVNameRef t_name;
    if (!ZVStringMutableCopy(p_name, t_text.Out()) ||
        !ZVStringFindAndReplaceChar(t_text, '\n', '_', kZVStringOptionExact) ||
        !ZVNameCreate(t_text, t_name))
    {
        OutOfMemory(x_context);
        return;
    }
    // From here the new name is released on each way out, including the early return for an
    // unchanged name.
    ZVAutoRelease<ZVNameRef> t_new(t_name);
    // Names are uniqued: the same text gives the same pointer.
    if (t_name == p_object->GetName())
        return;
    // Retained before SetName, which replaces the object's own reference: the old name is still
    // needed for the message.
    ZVAutoRelease<ZVNameRef> t_old(ZVValueRetain(p_object->GetName()));
    p_object->SetName(t_name);
    // Sent after the change, so a handler that reads the name sees the new one. An object that had
    // no name reports the empty name as its old one, not null.
    p_object->MessageWithTwoValues(ZVNAME("nameChanged"), t_old.Get() != nullptr ? t_old.Get() : kZVEmptyName,
                                   t_name);
    ZVObjectRedraw(p_object);
}

static void GetAltId(ZVExecContext &, void *p_target, uint32_t &r_id)
{
    r_id = Self(p_target)->GetAltId();
}

static void SetAltId(ZVExecContext &, void *p_target, uint32_t p_id)
{
    // The field has 16 bits while the row takes a 32-bit number: the low 16 bits are kept, so
    // 65537 is stored as 1.
    Self(p_target)->*ZVObjectFields::alt_id = uint16_t(p_id);
}

// ---- Layer and number.

static void GetLayer(ZVExecContext &x_context, void *p_target, void *r_native)
{
    // The row is of a custom type, whose value is passed untyped. GetLayer and SetLayer both read
    // it as uint32_t, and they must go on agreeing with each other and with the type information
    // named in the row.
    uint32_t &r_layer = *static_cast<uint32_t *>(r_native);
    ZVObject *t_object = Self(p_target);
    // Stays the answer for an object without a live owner, which has no layer; that case is not an
    // error.
    r_layer = 0;
    if (!t_object->GetOwnerHandle().IsValid())
        return;
    ZVObject *t_card = CardOfPart(t_object, PartOf(p_target));
    if (t_card == nullptr)
    {
        x_context.Throw(kZVExecErrorNoCardForLayer);
        return;
    }
    // Counted among controls of every kind, while GetNumber below counts among objects of the
    // object's own type. A field that is the third control but the first field of its card has
    // layer 3 and number 1.
    g_zv_stack_object_services->card_count_objects(t_card, kZVChunkTypeControl, 0, t_object, r_layer, true);
}

static void SetLayer(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObject *t_object = Self(p_target);
    // Resolved exactly as in GetLayer, so reading and setting the layer through the same part work
    // on the same card.
    ZVObject *t_card = CardOfPart(t_object, PartOf(p_target));
    if (t_card == nullptr)
    {
        x_context.Throw(kZVExecErrorNoCardForLayer);
        return;
    }
    // The answer is compared with 1 and not merely tested as true: any other value is reported as
    // a failed move.
    if (g_zv_stack_object_services->card_relayer(t_card, t_object, *static_cast<uint32_t *>(p_native)) != 1)
        x_context.Throw(kZVExecErrorRelayerFailed);
}

static void GetNumber(ZVExecContext &, void *p_target, uint32_t &r_number)
{
    ZVObject *t_object = Self(p_target);
    // Left at 0 when no card can be found. Unlike GetLayer, this getter throws no error for that.
    r_number = 0;
    ZVObject *t_card = CardOfPart(t_object, PartOf(p_target));
    if (t_card == nullptr)
        return;
    // With hcAddressing card and background controls are numbered apart.
    uint32_t t_layer_kind = 0;
    // The handle is kept for the whole test, and the object is asked from it at the point of use.
    ZVObjectHandle t_stack = t_object->GetStack();
    // A layer kind of 0 leaves the count undivided. With the stack's addressing mode on, a control
    // owned by a card is counted among card controls, and one whose owner is a group, or that has
    // no owner, among background controls.
    if (t_object->GetType() >= kZVChunkTypeGroup && t_stack.IsValid() &&
        g_zv_stack_object_services->stack_get_hc_addressing(t_stack.Get()))
        t_layer_kind = t_object->GetOwner() != nullptr && t_object->GetOwner()->GetType() == kZVChunkTypeCard
                           ? kZVChunkTypeCard
                           : kZVChunkTypeBackground;
    // The object's own type chooses what is counted: a button is numbered among buttons. The layer
    // kind worked out above narrows that further.
    g_zv_stack_object_services->card_count_objects(t_card, t_object->GetType(), t_layer_kind, t_object, r_number, true);
}

// ---- Script.

static void GetScript(ZVExecContext &x_context, void *p_target, ZVStringRef &r_script)
{
    ZVObject *t_object = Self(p_target);
    // Stays null when access is refused, so the caller gets the error and no text.
    r_script = nullptr;
    if (!CheckScriptAccess(x_context, t_object))
        return;
    ZVObjectHandle t_stack = t_object->GetStack();
    // The script may be held in a secured form; it is opened here for the read and secured again
    // below. No return may be put between the two calls, or the script would be left open.
    if (t_stack.IsValid())
        g_zv_stack_object_services->stack_unsecure_script(t_stack.Get(), t_object);
    // Retained while the script is open, since the getter hands its caller a reference of its own.
    // An object without a script gives the empty string, not null.
    r_script = ZVValueRetain(t_object->GetScript() != nullptr ? t_object->GetScript() : kZVEmptyString);
    if (t_stack.IsValid())
        g_zv_stack_object_services->stack_secure_script(t_stack.Get(), t_object);
}

// Stores the text in a normal form, drops what was parsed from the old one, and reports parse
// errors through the result. A script with errors is still stored, so that it can be read back and
// corrected; only a locked stack, a running script or lack of memory stops the change.
static void SetScript(ZVExecContext &x_context, void *p_target, ZVStringRef p_script)
{
    ZVObject *t_object = Self(p_target);
    if (!CheckScriptAccess(x_context, t_object))
        return;
    // The running handlers belong to the handler list that a new script would free.
    if (t_object->GetBusyCount() != 0)
    {
        x_context.Throw(kZVExecErrorScriptWhileRunning);
        return;
    }
    // An empty script takes a shorter way: it gets no final line feed, is not compared with the
    // old text and is not parsed. The result is left as it was.
    if (ZVStringIsEmpty(p_script))
    {
        // Goes together with the flags cleared below: both describe the old script, and an empty
        // one has no handlers.
        ZVObjectFields::DestroyHandlers(t_object);
        t_object->SetScriptText(kZVEmptyString);
        t_object->*ZVObjectFields::handler_flags = 0;
        return;
    }

    ZVAutoRelease<ZVStringRef> t_text;
    uint32_t t_length = ZVStringGetLength(p_script);
    // A script that is not empty is stored with a line feed at its end: "on go" becomes "on go"
    // and a line feed. The index is in range because the empty text has returned above.
    if (ZVStringGetCharAtIndex(p_script, t_length - 1) != '\n')
    {
        ZVAutoRelease<ZVStringRef> t_mutable;
        // Edited in a mutable copy and then copied once more, so that what the object keeps is not
        // the string that was being changed.
        if (!ZVStringMutableCopy(p_script, t_mutable.Out()) || !ZVStringAppendChar(t_mutable, '\n') ||
            !ZVStringCopy(t_mutable, t_text.Out()))
        {
            OutOfMemory(x_context);
            return;
        }
    }
    else if (!ZVStringCopy(p_script, t_text.Out()))
    {
        OutOfMemory(x_context);
        return;
    }

    ZVStringRef t_current = t_object->GetScript();
    // Compared after the line feed was added, so setting the same text without its last line feed
    // counts as no change. Then the parsed handlers are kept and nothing is parsed again.
    bool t_changed = t_current == nullptr || !ZVStringIsEqualTo(t_text, t_current, kZVStringOptionExact);
    if (t_changed)
    {
        // The old text stays alive until the new one is in place.
        ZVAutoRelease<ZVStringRef> t_old(ZVValueRetain(t_current));
        t_object->SetScriptText(t_text);
        // The text just stored is plain, so the mark of a secured script must go before the stack
        // is asked to secure it again; otherwise the plain text would be taken for a secured one.
        t_object->*ZVObjectFields::object_flags &= uint8_t(~kZVObjectObjectFlagSecuredScript);
        ZVObjectHandle t_stack = t_object->GetStack();
        // An object without a stack keeps its script as plain text.
        if (t_stack.IsValid())
            g_zv_stack_object_services->stack_secure_script(t_stack.Get(), t_object);
        // Handlers of the old text must not answer for the new one: the list is parsed again when needed.
        ZVObjectFields::DestroyHandlers(t_object);
        // The flags hold findings about the old text, such as a failed parse, which
        // GetScriptStatus would otherwise go on reporting.
        t_object->*ZVObjectFields::handler_flags = 0;
        // Whether to parse at once depends on the mode and on the object's id. When it is not done
        // here, errors in the new script show up only at the later parse.
        if (ZVModeParsesScriptOnSet(t_object->GetId()))
            t_object->ParseScript(false, true);
    }

    // The list of parse errors is shared by the whole engine and is looked at here whether or not
    // the text changed. With no errors the result is cleared, so a script can test the result
    // after setting another script.
    if (g_parse_errors.IsEmpty())
    {
        x_context.ClearResult();
        return;
    }
    ZVAutoRelease<ZVStringRef> t_errors;
    if (!g_parse_errors.CopyAsString(t_errors.Out()))
    {
        OutOfMemory(x_context);
        return;
    }
    // Errors in the script go to the result and leave the status alone: the property was set, and
    // the script that set it runs on.
    x_context.SetResult(t_errors.Get());
    // Emptied once it has been copied, so that the next script set does not report these errors as
    // its own.
    g_parse_errors.Clear();
}

// ---- Behavior.

static void GetBehavior(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // Null stands for no behavior; the row's type is an optional string, so this is a proper
    // answer and not a failure.
    r_text = nullptr;
    ZVObject *t_behavior = Self(p_target)->GetParentScriptObject();
    if (t_behavior == nullptr)
        return;
    ZVObjectHandle t_stack = t_behavior->GetStack();
    // Borrowed from the stack's name, which is only needed until the text is formatted. A behavior
    // without a stack is written with an empty stack name.
    ZVStringRef t_stack_name = t_stack.IsValid() ? ZVNameGetString(t_stack.Get()->GetName()) : kZVEmptyString;
    // Gives, for example, button id 1005 of stack "Library", or stack "Library" for a stack.
    // Whatever is not a stack is written as a button, which holds because SetBehavior accepts
    // buttons and stacks only.
    bool t_made = t_behavior->GetType() == kZVChunkTypeStack
                      ? ZVStringFormat(r_text, "stack \"%@\"", t_stack_name)
                      : ZVStringFormat(r_text, "button id %d of stack \"%@\"", int32_t(t_behavior->GetId()),
                                       t_stack_name);
    GiveNames(x_context, t_made, r_text);
}

// The new use is acquired before the old one is released, and all checks come before both, so a
// refused or failed change leaves the object with the behavior it had.
static void SetBehavior(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVObject *t_object = Self(p_target);
    ZVObject *t_current = t_object->GetParentScriptObject();
    // A reference to the object's own field: assigning to it below changes the object.
    ZVParentScriptUse *&x_use = t_object->*ZVObjectFields::parent_script;
    if (ZVStringIsEmpty(p_text))
    {
        // Handlers of the behavior are still running, so the use that leads to them may not be
        // taken away yet. The same test guards the replacement further down.
        if (t_current != nullptr && t_current->GetBusyCount() != 0)
        {
            x_context.Throw(kZVExecErrorBehaviorBusy);
            return;
        }
        if (x_use != nullptr)
            ZVParentScriptUseRelease(x_use);
        // Set to null right after the release, so that the object does not keep a pointer to a use
        // it no longer holds.
        x_use = nullptr;
        return;
    }

    ZVObject *t_new = nullptr;
    uint32_t t_part = 0;
    {
        // The text comes from a script and may name nothing. Errors met while resolving it are
        // kept quiet, the object becomes null, and the status is put back to normal so that only
        // the checks below decide what is reported.
        ZVErrorSuppression t_quiet;
        if (!ZVInterfaceResolveObjectText(x_context, p_text, t_new, t_part))
            t_new = nullptr;
        x_context.SetStatus(kZVExecStatusNormal);
    }
    // Setting the behavior the object already has is no change, and is accepted even while that
    // behavior is running.
    if (t_new == t_current)
        return;
    if (t_current != nullptr && t_current->GetBusyCount() != 0)
    {
        x_context.Throw(kZVExecErrorBehaviorBusy);
        return;
    }
    // Other kinds of object are refused here, which GetBehavior counts on when it writes the
    // reference.
    if (t_new == nullptr || (t_new->GetType() != kZVChunkTypeButton && t_new->GetType() != kZVChunkTypeStack))
    {
        x_context.Throw(kZVExecErrorBadBehavior);
        return;
    }
    // A behavior chain that comes back to the object would never end.
    uint32_t t_steps = 0;
    // If B is the behavior of A, setting the behavior of B to A starts at A, reaches B and is
    // refused. An object set as its own behavior is caught at the first step. The limit of 1024
    // steps ends the walk on a ring that does not contain the object.
    for (ZVObject *t_link = t_new; t_link != nullptr && t_steps < 1024; t_link = t_link->GetParentScriptObject())
    {
        if (t_link == t_object)
        {
            x_context.Throw(kZVExecErrorBehaviorCycle);
            return;
        }
        // An object that is its own behavior would repeat itself until the limit; it ends the walk
        // here.
        if (t_link->GetParentScriptObject() == t_link)
            break;
        t_steps += 1;
    }

    ZVObjectHandle t_stack = t_new->GetStack();
    ZVNameRef t_stack_name = t_stack.IsValid() ? t_stack.Get()->GetName() : kZVEmptyName;
    // A behavior is recorded by id and stack name, not by pointer. The id 0, which ZVObjectSetId
    // refuses to give to an object, says that the stack itself is meant.
    uint32_t t_id = t_new->GetType() == kZVChunkTypeStack ? 0 : t_new->GetId();
    ZVParentScriptUse *t_use;
    // On failure the old use has not been touched yet, so the object keeps its behavior.
    if (!ZVParentScriptAcquire(t_object, t_id, t_stack_name, t_use))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVParentScriptUseInherit(t_use, t_new);
    // Released only now that the new use is ready to take its place.
    if (x_use != nullptr)
        ZVParentScriptUseRelease(x_use);
    x_use = t_use;
    // The object may be a behavior for others. They inherit through it, so a change of its own
    // behavior has to be passed on to them.
    if ((t_object->GetObjectFlags() & kZVObjectObjectFlagParentScript) != 0)
        ZVParentScriptReinherit(t_object);
}

// ---- Appearance flags.

template <uint32_t kFlag> static void GetFlagAccessor(ZVExecContext &, void *p_target, bool &r_flag)
{
    // One getter serves the rows whose value is a plain flag; the flag is a template argument
    // because a row stores a function without further data.
    r_flag = Self(p_target)->GetFlag(kFlag);
}

// Sets the flag and redraws the object when it changed.
static void ChangeFlagAndRedraw(ZVObject *p_object, uint32_t p_flag, bool p_on)
{
    // ChangeFlag tells whether the flag was different before, so setting a value again costs no
    // redraw.
    if (p_object->ChangeFlag(p_flag, p_on))
        ZVObjectRedraw(p_object);
}

static void SetLockLocation(ZVExecContext &, void *p_target, bool p_flag)
{
    ChangeFlagAndRedraw(Self(p_target), kZVObjectFlagLockLocation, p_flag);
}

// A group's border narrows the part of the card its children's views may show in.
static void BorderChanged(ZVObject *p_object)
{
    // Passes the viewport worked out anew from the object, so the change to the border must
    // already be in place when this is called.
    p_object->ViewportGeometryChanged(p_object->GetNativeLayerViewport());
}

void ZVObjectSetShowBorder(ZVObject *p_object, ZVExecContext &, bool p_flag)
{
    // An unchanged flag ends the call: neither the drawing nor the viewport can differ then.
    if (!p_object->ChangeFlag(kZVObjectFlagShowBorder, p_flag))
        return;
    ZVObjectRedraw(p_object);
    // Comes after the flag is set, because the viewport is computed from the object as it now
    // stands.
    BorderChanged(p_object);
}

void ZVObjectSetOpaque(ZVObject *p_object, ZVExecContext &, bool p_flag)
{
    ChangeFlagAndRedraw(p_object, kZVObjectFlagOpaque, p_flag);
}

void ZVObjectSetThreeD(ZVObject *p_object, ZVExecContext &, bool p_flag)
{
    ChangeFlagAndRedraw(p_object, kZVObjectFlagThreeD, p_flag);
}

static void GetShowFocusBorder(ZVExecContext &, void *p_target, bool &r_flag)
{
    // The flag is stored the other way round, as the absence of the focus border, so getter and
    // setter both negate it. An object with the flag clear shows the border.
    r_flag = !Self(p_target)->GetExtraFlag(kZVObjectExtraFlagNoFocusBorder);
}

void ZVObjectSetShowFocusBorder(ZVObject *p_object, ZVExecContext &, bool p_flag)
{
    // The focus border lies outside the rectangle: the area grown by it is redrawn.
    int32_t t_border = p_object->GetFocusBorderWidth();
    // The width was read before the flag changes. When the border is switched off, say from a
    // width of 3, the area grown by 3 is redrawn and the old border disappears; when the width was
    // 0 before, the engine's general width is used to cover the border that may now show.
    if (p_object->ChangeExtraFlag(kZVObjectExtraFlagNoFocusBorder, !p_flag))
        ZVObjectRedrawGrown(p_object, t_border > 0 ? t_border : int32_t(g_engine.focus_border_width));
}

static void GetBorderWidth(ZVExecContext &, void *p_target, uint32_t &r_width)
{
    r_width = Self(p_target)->GetBorderWidth();
}

// Also serves the rows for pen width, pen height and line size, which are further names for the
// same field. The old width is not compared, so each call redraws the object and passes on the
// viewport, even for an equal width.
void ZVObjectSetBorderWidth(ZVObject *p_object, ZVExecContext &, uint32_t p_width)
{
    // Stored before the redraw and the viewport are worked out, since both depend on the width.
    p_object->*ZVObjectFields::border_width = uint8_t(p_width);
    ZVObjectRedraw(p_object);
    BorderChanged(p_object);
}

// Answers in the boolean form, even when the shadow was set by a number. The offset itself is read
// through its own row.
static void GetShadow(ZVExecContext &, void *p_target, void *r_native)
{
    *static_cast<ZVInterfaceShadow *>(r_native) =
        ZVInterfaceShadow{true, int16_t(Self(p_target)->GetFlag(kZVObjectFlagShadow) ? 1 : 0)};
}

void ZVObjectSetShadow(ZVObject *p_object, ZVExecContext &, const ZVInterfaceShadow &p_shadow)
{
    // The boolean form switches the shadow on or off and leaves the offset alone, so a shadow that
    // is hidden and shown again keeps its distance.
    if (p_shadow.is_boolean)
    {
        ChangeFlagAndRedraw(p_object, kZVObjectFlagShadow, p_shadow.value != 0);
        return;
    }
    // A number is the offset of a shadow that is shown.
    p_object->SetFlag(kZVObjectFlagShadow, true);
    // The two casts keep the sign of a small negative offset: -4 becomes 252 as an unsigned byte
    // and -4 again as a signed one. The field holds -128 to 127.
    p_object->*ZVObjectFields::shadow_offset = int8_t(uint8_t(p_shadow.value));
    ZVObjectRedraw(p_object);
}

static void GetShadowOffset(ZVExecContext &, void *p_target, int32_t &r_offset)
{
    r_offset = Self(p_target)->GetShadowOffset();
}

// Changes the distance only. Unlike a number given to ZVObjectSetShadow, it does not switch the
// shadow on.
static void SetShadowOffset(ZVExecContext &, void *p_target, int32_t p_offset)
{
    ZVObject *t_object = Self(p_target);
    t_object->*ZVObjectFields::shadow_offset = int8_t(uint8_t(p_offset));
    ZVObjectRedraw(t_object);
}

// The plain and the effective row share this getter; the template argument is passed on to
// IsVisible, which makes the distinction.
template <bool kEffective> static void GetVisible(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->IsVisible(kEffective);
}

// The exact opposite of GetVisible for the same argument, so the two properties cannot disagree.
template <bool kEffective> static void GetInvisible(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = !Self(p_target)->IsVisible(kEffective);
}

// Changes the flag, tells listeners and the object's class, and then redraws the area on the card.
// The redraw is done by area and not through ZVObjectRedraw, because a hidden object still has to
// be wiped from the place it took.
void ZVObjectSetVisible(ZVObject *p_object, ZVExecContext &, bool p_flag)
{
    // Read before the notifications below, which hand control to other code. Types from group
    // upward are controls, which lie on a card; an object that is not open has nothing on the
    // screen to repair.
    bool t_control = p_object->IsOpen() && p_object->GetType() >= kZVChunkTypeGroup;
    // The effective rectangle as it was before the change is the area that must be drawn again.
    ZVRectangle t_before = p_object->GetRectangle(true);
    // An unchanged flag ends the call before anybody is told, so listeners hear of real changes
    // only.
    if (!p_object->ChangeFlag(kZVObjectFlagVisible, p_flag))
        return;
    // The flag is already set, so a listener that reads the property gets the new value.
    p_object->SignalPropertyChanged(kZVPropertyIdVisible);
    p_object->VisibilityChanged(p_flag);
    if (t_control)
    {
        // The redraw for a selected object that follows passes a negative reduction, which widens
        // the rectangle to take in the handles.
        ZVRedrawInvalidateStackRect(p_object, t_before);
        // The selection handles stand out of the rectangle by up to their size: that area of the card
        // shows them or must stop showing them.
        if (p_object->GetState(kZVObjectStateSelected))
            ZVRedrawInvalidateStackRect(p_object, ZVU_reduce_rect(t_before, -int32_t(g_engine.selection_handle_size)));
    }
    // Done for any object whose flag changed, open or not: showing or hiding it can change which
    // object lies under the pointer.
    g_zv_input_services->refresh_mouse_state(p_object);
}

// Goes through ZVObjectSetVisible, so that hiding by either name gives the same notifications and
// redraws.
void ZVObjectSetInvisible(ZVObject *p_object, ZVExecContext &x_context, bool p_flag)
{
    ZVObjectSetVisible(p_object, x_context, !p_flag);
}

// The object stores the disabled flag; enabled is read as its opposite and has no flag of its own.
static void GetEnabled(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = !Self(p_target)->GetFlag(kZVObjectFlagDisabled);
}

// Handing over to ZVObjectSetDisabled keeps the release of the keyboard focus in one place.
void ZVObjectSetEnabled(ZVObject *p_object, ZVExecContext &x_context, bool p_flag)
{
    ZVObjectSetDisabled(p_object, x_context, !p_flag);
}

void ZVObjectSetDisabled(ZVObject *p_object, ZVExecContext &, bool p_flag)
{
    // Disabling an object that is disabled already returns here and leaves the focus alone.
    if (!p_object->ChangeFlag(kZVObjectFlagDisabled, p_flag))
        return;
    // A disabled object cannot keep the keyboard focus.
    if (p_flag && p_object->GetState(kZVObjectStateKeyFocused))
    {
        // No part is known to this setter, so 0 is passed: the card is taken from the object's
        // owners, or else it is the current card of its stack. The focus is given up through the
        // card, not by clearing the state on the object.
        ZVObject *t_card = CardOfPart(p_object, 0);
        if (t_card != nullptr)
            g_zv_stack_services->card_key_unfocus(t_card);
    }
    // Drawn after the focus is gone, so the object is not painted disabled and focused at once.
    ZVObjectRedraw(p_object);
}

static void GetSelected(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetState(kZVObjectStateSelected);
}

static void SetSelected(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVObject *t_object = Self(p_target);
    // Keeps the object from being added to the selected list a second time, or taken off when it
    // is not there.
    if (t_object->GetState(kZVObjectStateSelected) == p_flag)
        return;
    // The selected state is not written here. The change is left to the selected list, which is
    // asked, through the second argument, to notify as well.
    if (p_flag)
        ZVSelectedListAdd(t_object, true);
    else
        ZVSelectedListRemove(t_object, true);
}

static void SetTraversalOn(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVObject *t_object = Self(p_target);
    // When the flag was already as wanted, the focus is not examined either.
    if (!t_object->ChangeFlag(kZVObjectFlagTraversalOn, p_flag))
        return;
    // An object that can no longer be reached by traversal gives up the focus. Here its own state
    // is cleared directly, while ZVObjectSetDisabled goes through the card.
    if (!p_flag && t_object->GetState(kZVObjectStateKeyFocused))
        t_object->SetState(kZVObjectStateKeyFocused, false);
    ZVObjectRedraw(t_object);
}

static void GetInk(ZVExecContext &, void *p_target, int32_t &r_ink)
{
    r_ink = Self(p_target)->GetInk();
}

void ZVObjectSetInk(ZVObject *p_object, ZVExecContext &, int32_t p_ink)
{
    // Narrowed before the comparison, so that it is compared in the form in which it is stored.
    uint8_t t_ink = uint8_t(p_ink);
    if (p_object->GetInk() == t_ink)
        return;
    p_object->*ZVObjectFields::ink = t_ink;
    ZVObjectRedraw(p_object);
}

// Asks whether the object can be selected and turns the answer round. The effective form leaves it
// to IsSelectable to take more than the object's own flag into account.
template <bool kEffective> static void GetCantSelect(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = !Self(p_target)->IsSelectable(kEffective);
}

void ZVObjectSetCantSelect(ZVObject *p_object, ZVExecContext &, bool p_flag)
{
    // Set without asking whether it changed, so the object is redrawn after each call.
    p_object->SetExtraFlag(kZVObjectExtraFlagCantSelect, p_flag);
    ZVObjectRedraw(p_object);
}

// The object stores opacity from 0 to 100 and the property is its complement: an opacity of 70
// reads as a blend level of 30.
static void GetBlendLevel(ZVExecContext &, void *p_target, uint32_t &r_level)
{
    r_level = 100u - Self(p_target)->GetOpacity();
}

void ZVObjectSetBlendLevel(ZVObject *p_object, ZVExecContext &, uint32_t p_level)
{
    // Levels above 100 count as 100. Without the test, 100 - 150 would wrap in unsigned arithmetic
    // and store a meaningless opacity. A level of 30 gives 70.
    uint8_t t_opacity = p_level > 100 ? 0 : uint8_t(100 - p_level);
    // Compared as opacity, so a level of 150 on an object that is already fully transparent
    // changes nothing.
    if (p_object->GetOpacity() == t_opacity)
        return;
    p_object->*ZVObjectFields::opacity = t_opacity;
    ZVObjectRedraw(p_object);
}

// A row setter over an object setter (a free one or a member that subclasses refine): the row's target is
// the object. One template serves every value type.
template <typename T, auto kSet> static void SetThrough(ZVExecContext &x_context, void *p_target, T p_value)
{
    // std::invoke takes a free function and a pointer to a member alike: the object becomes the
    // first argument of the one and the receiver of the other. A virtual member given this way
    // still reaches the version of the object's class. T must be the type in which the row passes
    // its value.
    std::invoke(kSet, Self(p_target), x_context, p_value);
}

// Separate from SetThrough because the value of a custom type arrives as an untyped pointer and
// has to be cast before it is passed on.
static void SetShadowAccessor(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObjectSetShadow(Self(p_target), x_context, *static_cast<ZVInterfaceShadow *>(p_native));
}

// What the visible row calls. The invisible row calls ZVObjectSetInvisible and so reaches the free
// function without passing through this member.
void ZVObject::SetVisible(ZVExecContext &x_context, bool p_visible)
{
    ZVObjectSetVisible(this, x_context, p_visible);
}

// What the blend level row calls, so a class can add to it; the base does only the common work.
void ZVObject::SetBlendLevel(ZVExecContext &x_context, uint32_t p_level)
{
    ZVObjectSetBlendLevel(this, x_context, p_level);
}

// Empty on purpose: the row setters below call it after the common setter, and a class that has
// more to do when its appearance changes supplies its own.
void ZVObject::AppearanceSet(ZVExecContext &, uint32_t) {}

// The appearance setters of the rows: the object's setter, then the class's refinement.
template <uint32_t kIndex> static void SetPixelRow(ZVExecContext &x_context, void *p_target, uint32_t *p_pixel)
{
    // The common setter runs first, so the class's refinement sees the new value in place. The
    // refinement is called whatever status the setter left in the context.
    ZVObjectPropSetPixelAccessor<kIndex>(x_context, p_target, p_pixel);
    // The id is found by adding the index to the first of eight, so the pixel ids must stay
    // consecutive and in the order fore, back, hilite, border, top, bottom, shadow, focus. Index 2
    // thus reports the hilite pixel.
    Self(p_target)->AppearanceSet(x_context, kZVPropertyIdForePixel + kIndex);
}

template <uint32_t kIndex> static void SetColorRow(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObjectPropSetColorAccessor<kIndex>(x_context, p_target, p_native);
    // The color ids must keep the same order as the pixel ids. The brush and pen color rows use
    // indexes 1 and 0, so the class is told of the back or fore color and not of the name that the
    // script used.
    Self(p_target)->AppearanceSet(x_context, kZVPropertyIdForeColor + kIndex);
}

template <uint32_t kIndex> static void SetPatternRow(ZVExecContext &x_context, void *p_target, uint32_t *p_id)
{
    ZVObjectPropSetPatternAccessor<kIndex>(x_context, p_target, p_id);
    // Relies on the pattern ids being consecutive in the order of the colors, with the fore
    // pattern first.
    Self(p_target)->AppearanceSet(x_context, kZVPropertyIdForePattern + kIndex);
}

// The text properties have one row setter each, in place of a template, since their ids are not
// reached by adding an index.
static void SetTextHeightRow(ZVExecContext &x_context, void *p_target, uint32_t *p_value)
{
    ZVObjectPropSetTextHeightAccessor(x_context, p_target, p_value);
    Self(p_target)->AppearanceSet(x_context, kZVPropertyIdTextHeight);
}

static void SetTextSizeRow(ZVExecContext &x_context, void *p_target, uint32_t *p_value)
{
    // As with the colors, the size is stored before the class hears of it, so it can measure its
    // text with the new size.
    ZVObjectPropSetTextSizeAccessor(x_context, p_target, p_value);
    Self(p_target)->AppearanceSet(x_context, kZVPropertyIdTextSize);
}

// Used for the whole style. Setting one element of the style has a row of its own, whose setter
// does not come through here.
static void SetTextStyleRow(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObjectPropSetTextStyleAccessor(x_context, p_target, p_native);
    Self(p_target)->AppearanceSet(x_context, kZVPropertyIdTextStyle);
}

static void SetTextFontRow(ZVExecContext &x_context, void *p_target, ZVStringRef p_font)
{
    ZVObjectPropSetTextFontAccessor(x_context, p_target, p_font);
    // The class is told which property was set, not its value; it reads the font from the object
    // if it needs it.
    Self(p_target)->AppearanceSet(x_context, kZVPropertyIdTextFont);
}

// ---- Owner.

template <uint32_t kForm> static void GetOwnerForm(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVObject *t_object = Self(p_target);
    // Stays null for an object without an owner, which the optional string type of the owner rows
    // allows.
    r_text = nullptr;
    ZVObject *t_owner = t_object->GetOwner();
    if (t_owner == nullptr)
        return;
    // Only the long form needs a card. It is looked up from the object and its part, not from the
    // owner, so the owner is described relative to the card on which the object was reached.
    bool t_made = kForm == kZVObjectNameFormLongName
                      ? t_owner->Names(kForm, CardOfPart(t_object, PartOf(p_target)), r_text)
                      : t_owner->GetNames(kForm, r_text);
    GiveNames(x_context, t_made, r_text);
}

// ---- Geometry.

template <uint32_t kProperty, bool kEffective>
static void GetGeometryInteger(ZVExecContext &, void *p_target, int32_t &r_value)
{
    // The property is a template argument, so one function serves the rows for left, right, top
    // and bottom. The number written in a row must be the id of that same row, as 228 is in the
    // rows of kZVPropertyIdBottom: it alone tells the geometry code which edge is meant.
    ZVObjectGetGeometryInteger(Self(p_target), kProperty, kEffective, r_value);
}

template <uint32_t kProperty, bool kEffective>
static void SetGeometryInteger(ZVExecContext &, void *p_target, int32_t p_value)
{
    // Hands over the edge and the new value; how the rectangle follows from them is decided in
    // ZVObjectSetGeometryInteger, for the plain and the effective form alike.
    ZVObjectSetGeometryInteger(Self(p_target), kProperty, kEffective, p_value);
}

template <bool kEffective> static void GetWidth(ZVExecContext &, void *p_target, uint32_t &r_width)
{
    // Read from the rectangle directly and kept apart from GetGeometryInteger, because the width
    // and height rows pass unsigned values.
    r_width = Self(p_target)->GetRectangle(kEffective).width;
}

template <bool kEffective> static void GetHeight(ZVExecContext &, void *p_target, uint32_t &r_height)
{
    r_height = Self(p_target)->GetRectangle(kEffective).height;
}

template <bool kEffective> static void SetWidthAccessor(ZVExecContext &x_context, void *p_target, uint32_t p_width)
{
    // Goes through the free setter, so that code which sets the width without a row gets the same
    // result.
    ZVObjectSetWidth(Self(p_target), x_context, p_width, kEffective);
}

template <bool kEffective> static void SetHeightAccessor(ZVExecContext &x_context, void *p_target, uint32_t p_height)
{
    ZVObjectSetHeight(Self(p_target), x_context, p_height, kEffective);
}

void ZVObjectSetWidth(ZVObject *p_object, ZVExecContext &, uint32_t p_width, bool p_effective)
{
    // Joins the path of the edges, with the id of the width in place of an edge. A value from the
    // row has 16 bits at most, so the cast to a signed number keeps it unchanged.
    ZVObjectSetGeometryInteger(p_object, kZVPropertyIdWidth, p_effective, int32_t(p_width));
}

void ZVObjectSetHeight(ZVObject *p_object, ZVExecContext &, uint32_t p_height, bool p_effective)
{
    // The height takes the same way as the width, with the same limit on values that come from the
    // row.
    ZVObjectSetGeometryInteger(p_object, kZVPropertyIdHeight, p_effective, int32_t(p_height));
}

template <uint32_t kProperty, bool kEffective>
static void GetGeometryPoint(ZVExecContext &, void *p_target, ZVPoint &r_point)
{
    // The corners and the location are points, which the table passes by value; as with the edges,
    // the number in a row must match the id of the row.
    ZVObjectGetGeometryPoint(Self(p_target), kProperty, kEffective, r_point);
}

template <uint32_t kProperty, bool kEffective>
static void SetGeometryPoint(ZVExecContext &, void *p_target, ZVPoint p_point)
{
    // A point moves two coordinates in one call, so the object goes to its new place in one step
    // and not by way of a position in between.
    ZVObjectSetGeometryPoint(Self(p_target), kProperty, kEffective, p_point);
}

template <bool kEffective> static void GetRectangleAccessor(ZVExecContext &, void *p_target, ZVRectangle &r_rect)
{
    r_rect = Self(p_target)->GetRectangle(kEffective);
}

template <bool kEffective>
static void SetRectangleAccessor(ZVExecContext &x_context, void *p_target, ZVRectangle p_rect)
{
    // The plain and the effective row differ only in the flag passed on, which says whether the
    // rectangle given is the effective one.
    ZVObjectSetRectangleProp(Self(p_target), x_context, p_rect, kEffective);
}

void ZVObjectSetRectangleProp(ZVObject *p_object, ZVExecContext &, const ZVRectangle &p_rect, bool p_effective)
{
    // A whole rectangle needs no property id: position and size are both given, so it goes
    // straight to ZVObjectSetGeometry.
    ZVObjectSetGeometry(p_object, p_rect, p_effective);
}

// ---- Custom property sets.

static void GetCustomPropertySet(ZVExecContext &, void *p_target, ZVStringRef &r_name)
{
    // The string belongs to the name, so it is retained to give the caller a reference of its own.
    r_name = ZVValueRetain(ZVNameGetString(ZVObjectGetCurrentPropertySetName(Self(p_target))));
}

static void SetCustomPropertySet(ZVExecContext &x_context, void *p_target, ZVStringRef p_name)
{
    ZVAutoRelease<ZVNameRef> t_name;
    // The name is made first and the set is chosen only if that worked. Either failure ends in the
    // same error status, and the name is released on both ways out.
    if (!ZVNameCreate(p_name, t_name.Out()) || !ZVObjectSetCurrentPropertySet(Self(p_target), t_name))
        x_context.SetStatus(kZVExecStatusError);
}

static void GetCustomPropertySets(ZVExecContext &x_context, void *p_target, uint32_t &r_count,
                                  ZVStringRef *&r_names)
{
    // Cleared first, so that a failure leaves an empty list rather than values the caller had
    // there before.
    r_count = 0;
    r_names = nullptr;
    ZVAutoRelease<ZVStringRef> t_lines;
    // The names come as one text with a line feed between them and are split into the list the row
    // wants. Two sets "a" and "b" arrive as "a", a line feed and "b", and leave as two strings.
    if (!ZVObjectGetPropertySetNames(Self(p_target), t_lines.Out()) ||
        !ZVExecParseStringList(t_lines, '\n', r_count, r_names))
        x_context.SetStatus(kZVExecStatusError);
}

static void SetCustomPropertySets(ZVExecContext &x_context, void *p_target, uint32_t p_count, ZVStringRef *p_names)
{
    ZVAutoRelease<ZVStringRef> t_lines;
    // The way back of the getter: the list is joined with line feeds and given as one text. The
    // line feed is therefore the separator in both directions.
    if (!ZVExecFormatStringList(p_names, p_count, '\n', t_lines.Out()) ||
        !ZVObjectSetPropertySetNames(Self(p_target), t_lines))
        x_context.SetStatus(kZVExecStatusError);
}

// The set that the index names, or the current one for the plain rows.
static bool FindSetOf(void *p_target, bool p_create, ZVCustomPropertySet *&r_set)
{
    // A null index means the plain property, as in the customKeys of an object, and stands for the
    // current set. An index, as in the customKeys["prices"] of an object, names a set and leaves
    // the current one out of account.
    ZVNameRef t_index = IndexOf(p_target);
    ZVObject *t_object = Self(p_target);
    ZVNameRef t_name = t_index != nullptr ? t_index : kZVEmptyName;
    // Kept apart from the name, because an empty name may also be given as an index: then the name
    // is equally empty, but this is false and the set of that name is meant.
    bool t_current = t_index == nullptr;
    // With p_create a missing set is made, and false then means that this failed. Without it false
    // simply means that there is no such set. The callers treat the two differently.
    return p_create ? ZVObjectEnsureCustomPropertySet(t_object, t_name, t_current, r_set)
                    : ZVObjectFindCustomPropertySet(t_object, t_name, t_current, r_set);
}

static void GetCustomKeys(ZVExecContext &x_context, void *p_target, ZVStringRef &r_keys)
{
    ZVCustomPropertySet *t_set;
    // Reading does not create a set: one that is not there reads as having no keys.
    if (!FindSetOf(p_target, false, t_set))
    {
        r_keys = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!ZVCustomPropertySetGetKeys(t_set, r_keys))
        x_context.SetStatus(kZVExecStatusError);
}

static void SetCustomKeys(ZVExecContext &x_context, void *p_target, ZVStringRef p_keys)
{
    ZVCustomPropertySet *t_set;
    // Removing the keys of a set that does not exist has nothing to do, so the set is looked for
    // but not created.
    if (ZVStringIsEmpty(p_keys))
    {
        if (FindSetOf(p_target, false, t_set))
            ZVCustomPropertySetClear(t_set);
        return;
    }
    // Here the set is made when it is missing, since there are keys to put in it. The second call
    // is not reached when the set could not be made.
    if (!FindSetOf(p_target, true, t_set) || !ZVCustomPropertySetSetKeys(t_set, p_keys))
        x_context.SetStatus(kZVExecStatusError);
}

static void GetCustomProperties(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    ZVCustomPropertySet *t_set;
    ZVArrayRef t_array = nullptr;
    // A missing set gives the empty string, not an empty array, which the row's type allows as it
    // takes any value.
    if (!FindSetOf(p_target, false, t_set))
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!ZVCustomPropertySetCopyArray(t_set, t_array))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Passes the reference received from the copy on to the caller, so it is not retained again.
    r_value = t_array;
}

static void SetCustomProperties(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    ZVCustomPropertySet *t_set;
    // Decides which way to go before a set is looked up, so that a value which is not an array
    // does not bring an empty set into being.
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeArray)
    {
        // Anything but an array empties the set.
        if (FindSetOf(p_target, false, t_set))
            ZVCustomPropertySetClear(t_set);
        return;
    }
    // The cast is sound because the type code was tested above.
    if (!FindSetOf(p_target, true, t_set) || !ZVCustomPropertySetSetArray(t_set, static_cast<ZVArrayRef>(p_value)))
        x_context.SetStatus(kZVExecStatusError);
}

// ---- Theme.

static void GetTheme(ZVExecContext &, void *p_target, int32_t &r_theme)
{
    r_theme = int32_t(Self(p_target)->GetTheme());
}

static void GetEffectiveTheme(ZVExecContext &, void *p_target, int32_t &r_theme)
{
    // The plain getter gives the object's own setting; this one asks for the theme that applies to
    // the object in the end.
    r_theme = int32_t(ZVObjectGetEffectiveTheme(Self(p_target)));
}

static void SetThemeAccessor(ZVExecContext &x_context, void *p_target, int32_t p_theme)
{
    // A row setter of its own, so that other code can set the theme through the free function with
    // the object in hand.
    ZVObjectSetTheme(Self(p_target), x_context, p_theme);
}

// A new theme or theme class can change the font the theme gives.
static void ThemeChanged(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    // The font to inherit is the stack's. It is null when the object is the stack itself, which
    // has no parent font here, or when there is no stack.
    ZVFont *t_parent = t_stack.IsValid() && t_stack.Get() != p_object ? t_stack.Get()->GetFont() : nullptr;
    // The answer says whether a font changed, and only then is the object's layout worked out
    // again. The redraw that follows is needed either way, since a theme also changes how the
    // object is painted.
    if (ZVObjectRecomputeFonts(p_object, t_parent, false))
        p_object->Recompute();
    ZVObjectRedraw(p_object);
}

void ZVObjectSetTheme(ZVObject *p_object, ZVExecContext &, int32_t p_theme)
{
    // Stored before ThemeChanged, which works out the fonts from the theme the object has by then.
    p_object->*ZVObjectFields::theme = uint32_t(p_theme);
    ThemeChanged(p_object);
}

static void GetThemeClass(ZVExecContext &, void *p_target, int32_t &r_class)
{
    r_class = int32_t(Self(p_target)->GetThemeClass());
}

static void GetEffectiveThemeClass(ZVExecContext &, void *p_target, int32_t &r_class)
{
    // The effective class is the control type that the theme code works with, which need not be
    // the class set on the object.
    r_class = int32_t(ZVObjectGetThemeControlType(Self(p_target)));
}

static void SetThemeClass(ZVExecContext &, void *p_target, int32_t p_class)
{
    ZVObject *t_object = Self(p_target);
    // Treated like a change of theme, because the class too has a part in choosing the font.
    t_object->*ZVObjectFields::theme_class = uint32_t(p_class);
    ThemeChanged(t_object);
}

// ---- Script inspection.

static void GetScriptStatus(ZVExecContext &, void *p_target, int32_t &r_status)
{
    // The numbers are values of the enumeration named in the row. A failed parse is tested first
    // and gives 3; a script without a handler list has not been parsed yet and gives 1; an object
    // with a list, or with no script at all, gives 0.
    ZVObject *t_object = Self(p_target);
    if ((t_object->GetHandlerFlags() & kZVHandlerFlagParseFailed) != 0)
        r_status = 3;
    else if (t_object->GetHandlerList() == nullptr &&
             (t_object->GetFlag(kZVObjectFlagScript) || !ZVStringIsEmpty(t_object->GetScript())))
        r_status = 1;
    else
        r_status = 0;
}

// The objects of the message path of an object, in path order: front scripts, the object and its owners,
// back scripts, then the library stacks in use other than the object (the one started last first, as
// messages reach them). The callback answers false to stop.
template <typename F> static bool WalkMessagePath(ZVObject *p_object, F p_visit)
{
    // The ring is circular and its head is null when it is empty. The loop therefore ends either
    // at null or on coming back to the node it started from.
    ZVScriptRingNode *t_front = ZVU_script_ring_head(kZVScriptRingFront);
    for (ZVScriptRingNode *t_node = t_front; t_node != nullptr;)
    {
        // A node marked as removed is still linked in the ring, so the walk passes over its object
        // but goes on through it.
        if (!t_node->IsRemoved() && !p_visit(t_node->GetObject()))
            return false;
        t_node = t_node->NextNode();
        if (t_node == t_front)
            break;
    }
    // Begins with the object itself and climbs to the last owner, so a button is visited before
    // its group, and the group before the card.
    for (ZVObject *t_object = p_object; t_object != nullptr; t_object = t_object->GetOwner())
        if (!p_visit(t_object))
            return false;
    // The same circular walk as for the front scripts, placed after the owners because back
    // scripts come later on the path.
    ZVScriptRingNode *t_back = ZVU_script_ring_head(kZVScriptRingBack);
    for (ZVScriptRingNode *t_node = t_back; t_node != nullptr;)
    {
        if (!t_node->IsRemoved() && !p_visit(t_node->GetObject()))
            return false;
        t_node = t_node->NextNode();
        if (t_node == t_back)
            break;
    }
    // Counts down from the number of stacks so that the one started last comes first: with three
    // in use, the indexes are 2, 1 and 0. Testing i > 0 and using i - 1 keeps the unsigned counter
    // from passing below zero.
    for (uint32_t i = g_zv_used_stack_services->used_stack_count(); i > 0; i--)
    {
        ZVObject *t_stack = g_zv_used_stack_services->used_stack(i - 1);
        // The object has been visited at the start of its owners, so it is left out when it is
        // itself a library stack.
        if (t_stack != nullptr && t_stack != p_object && !p_visit(t_stack))
            return false;
    }
    // True means that the whole path was walked; false, that a callback stopped it, which the
    // callers here use for failure.
    return true;
}

// The same test as CheckScriptAccess but without the error: on a walk along the message path an
// object of a locked stack is left out, and the rest is still listed.
static bool StackAllowsScripts(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return !t_stack.IsValid() || g_zv_stack_object_services->stack_is_unlocked(t_stack.Get());
}

static void GiveLines(ZVExecContext &x_context, ZVStringRef p_text, uint32_t &r_count, ZVStringRef *&r_lines)
{
    // The count and the lines are filled by the parser; the callers have set both to empty before,
    // for the case that it fails.
    if (!ZVExecParseStringList(p_text, '\n', r_count, r_lines))
        x_context.SetStatus(kZVExecStatusError);
}

static void GetAvailableHandlers(ZVExecContext &x_context, void *p_target, uint32_t &r_count, ZVStringRef *&r_lines)
{
    r_count = 0;
    r_lines = nullptr;
    ZVObject *t_object = Self(p_target);
    // The listing is made from parsed handlers, so the script is parsed first if need be. The
    // answer is not used: a script that does not parse is no error of this property.
    t_object->ParseScript(false, false);
    ZVAutoRelease<ZVStringRef> t_listing;
    // The false here and the true in the effective form choose between two kinds of listing, one
    // for a single object and one for use along the path.
    if (!ZVScriptHandlerListGetListing(t_object, false, t_listing.Out()))
        return x_context.SetStatus(kZVExecStatusError);
    GiveLines(x_context, t_listing, r_count, r_lines);
}

static void GetEffectiveAvailableHandlers(ZVExecContext &x_context, void *p_target, uint32_t &r_count,
                                          ZVStringRef *&r_lines)
{
    r_count = 0;
    r_lines = nullptr;
    ZVAutoRelease<ZVStringRef> t_text;
    // Starts as an empty mutable text to which the walk appends; it is split into lines only once,
    // at the end.
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return x_context.SetStatus(kZVExecStatusError);
    // The callback answers true both when it has added an object and when it has passed one over.
    // It answers false only when something failed, and that ends the walk and the property with an
    // error.
    bool t_ok = WalkMessagePath(Self(p_target), [&](ZVObject *p_object) {
        if (!StackAllowsScripts(p_object))
            return true;
        // Each object on the path is parsed when it is reached, as its handlers may not have been
        // needed before.
        p_object->ParseScript(false, false);
        ZVAutoRelease<ZVStringRef> t_listing;
        if (!ZVScriptHandlerListGetListing(p_object, true, t_listing.Out()))
            return false;
        // Skipped here, so that an object without handlers does not leave an empty line in the
        // list.
        if (ZVStringIsEmpty(t_listing))
            return true;
        // The line feed goes in front of each listing but the first: listings "a" and "b" make
        // "a", a line feed and "b", with none left over at the end.
        return (ZVStringIsEmpty(t_text) || ZVStringAppendChar(t_text, '\n')) && ZVStringAppend(t_text, t_listing);
    });
    if (!t_ok)
        return x_context.SetStatus(kZVExecStatusError);
    GiveLines(x_context, t_text, r_count, r_lines);
}

// The key's first character picks the handler kind; what follows the first "," names the handler.
static void GetAvailableVariablesElement(ZVExecContext &x_context, void *p_target, ZVStringRef &r_names)
{
    // A key such as "F,total" asks for the variables of the handler total, of kind 2. Only the
    // first comma divides the key, so one in what follows stays part of the handler's name.
    ZVStringRef t_key = ZVNameGetString(IndexOf(p_target));
    ZVObject *t_object = Self(p_target);
    uint32_t t_comma;
    // A key without a comma names no handler, and an object without a handler list has none to
    // look in; both give the empty string and no error. The object is not parsed here.
    if (!ZVStringFirstIndexOfChar(t_key, ',', 0, kZVStringOptionExact, t_comma) ||
        t_object->GetHandlerList() == nullptr)
    {
        r_names = ZVValueRetain(kZVEmptyString);
        return;
    }
    uint32_t t_kind;
    // A comma was found, so the key has at least one character. The letters are compared as
    // capitals only: "f,total" falls through to kind 1, as does a key that starts with its comma.
    switch (ZVStringGetCharAtIndex(t_key, 0))
    {
    case 'A': t_kind = 6; break;
    case 'B': t_kind = 5; break;
    case 'F': t_kind = 2; break;
    case 'G': t_kind = 3; break;
    case 'S': t_kind = 4; break;
    default: t_kind = 1; break;
    }
    ZVAutoRelease<ZVStringRef> t_handler;
    // The range starts after the comma and is given the largest length, which takes the rest of
    // the key. With "F,total" the comma is at 1 and the copy starts at 2.
    if (!ZVStringCopySubstring(t_key, ZVRangeMake(t_comma + 1, UINT32_MAX), t_handler.Out()) ||
        !ZVScriptHandlerListGetVariables(t_object, t_kind, t_handler, r_names))
        x_context.SetStatus(kZVExecStatusError);
}

static void GetAvailableVariables(ZVExecContext &x_context, void *p_target, ZVStringRef &r_names)
{
    ZVObject *t_object = Self(p_target);
    // Without a handler list there are no variables to name. The getter does not parse the script
    // to find some, so the answer depends on whether it was parsed before.
    if (t_object->GetHandlerList() == nullptr)
    {
        r_names = ZVValueRetain(kZVEmptyString);
        return;
    }
    // Kind 0 with no handler: the script-local names and the globals of the handler list.
    if (!ZVScriptHandlerListGetVariables(t_object, 0, nullptr, r_names))
        x_context.SetStatus(kZVExecStatusError);
}

static void GetScriptDescription(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    ZVObject *t_object = Self(p_target);
    r_value = nullptr;
    // The description reveals the script's contents, so it is guarded like the script itself and
    // the value stays null when access is refused.
    if (!CheckScriptAccess(x_context, t_object))
        return;
    // Asked through the extension services, which write the description straight to the caller's
    // value; only a failure needs handling here.
    if (!g_zv_extension_services->describe_object_script(t_object, r_value))
        x_context.SetStatus(kZVExecStatusError);
}

static void GetEffectiveScriptDescription(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    // Stays null on each failing way out; a partly filled array is released and not given to the
    // caller.
    r_value = nullptr;
    ZVAutoRelease<ZVArrayRef> t_result;
    if (!ZVArrayCreateMutable(t_result.Out()))
        return x_context.SetStatus(kZVExecStatusError);
    // Raised before each entry is stored, so the entries are numbered from 1. Objects that are
    // left out do not use up a number, and the array has no gaps.
    int32_t t_index = 0;
    bool t_ok = WalkMessagePath(Self(p_target), [&](ZVObject *p_object) {
        // A locked stack's objects are passed over quietly, where the plain property throws an
        // error for its own object.
        if (!StackAllowsScripts(p_object))
            return true;
        ZVAutoRelease<ZVArrayRef> t_entry;
        ZVAutoRelease<ZVStringRef> t_id;
        ZVAutoRelease<ZVValueRef> t_description;
        // The parts of an entry are all made before the number is raised and anything is stored.
        // Whatever was made is released when the callback returns.
        if (!ZVArrayCreateMutable(t_entry.Out()) || !p_object->GetNames(kZVObjectNameFormLongId, t_id.Out()) ||
            !g_zv_extension_services->describe_object_script(p_object, t_description.Out()))
            return false;
        t_index += 1;
        // Each entry is an array with the object's long id and its description. It is filled first
        // and then stored under its number, and the first store that fails stops the walk.
        return ZVArrayStoreValue(t_entry, false, ZVNAME("object"), t_id.Get()) &&
               ZVArrayStoreValue(t_entry, false, ZVNAME("description"), t_description.Get()) &&
               ZVArrayStoreValueAtIndex(t_result, t_index, t_entry.Get());
    });
    if (!t_ok)
        return x_context.SetStatus(kZVExecStatusError);
    // Hands the reference over to the caller, so that it is not released when the function ends.
    r_value = t_result.Take();
}

static void GetBehaviorUses(ZVExecContext &, void *p_target, ZVArrayRef &r_array)
{
    r_array = nullptr;
    ZVObject *t_object = Self(p_target);
    // The flag says whether the object serves as a behavior, and without it the search for users
    // is spared. An object that is no behavior and a failed search both give null, and the status
    // is left alone.
    if ((t_object->GetObjectFlags() & kZVObjectObjectFlagParentScript) == 0 ||
        !ZVParentScriptGetReferrers(t_object, r_array))
        r_array = nullptr;
}

// ---- The properties array.

static void GetPropertiesAccessor(ZVExecContext &x_context, void *p_target, ZVArrayRef &r_array)
{
    r_array = nullptr;
    // The part is passed on because some properties in the array, such as the long names and the
    // layer, depend on the card the object is seen on.
    ZVObjectGetPropertiesArray(Self(p_target), x_context, PartOf(p_target), false, r_array);
}

static void GetEffectivePropertiesAccessor(ZVExecContext &x_context, void *p_target, ZVArrayRef &r_array)
{
    r_array = nullptr;
    // The true asks for effective values. This form has no setter in the table: the values to set
    // are given through the plain property.
    ZVObjectGetPropertiesArray(Self(p_target), x_context, PartOf(p_target), true, r_array);
}

static void SetPropertiesAccessor(ZVExecContext &x_context, void *p_target, ZVArrayRef p_array)
{
    // Takes the part as the getter does, so that an array read from an object on one card is
    // applied relative to a card chosen the same way.
    ZVObjectSetPropertiesArray(Self(p_target), x_context, PartOf(p_target), p_array);
}

// ---- The object table: sorted by id; a property with an effective form has its plain row first.

static const ZVPropertyInfo kZVObjectPropertyRows[] = {
    {kZVPropertyIdPenWidth, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetBorderWidth),
     ZVPropertyAccessorOf(SetThrough<uint32_t, ZVObjectSetBorderWidth>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdPenHeight, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetBorderWidth),
     ZVPropertyAccessorOf(SetThrough<uint32_t, ZVObjectSetBorderWidth>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdName, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetNameForm<kZVObjectNameFormName>),
     ZVPropertyAccessorOf(SetThrough<ZVStringRef, &ZVObject::SetNameProp>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShortName, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(GetNameForm<kZVObjectNameFormShortName>), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdAbbreviatedName, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(GetNameForm<kZVObjectNameFormAbbreviatedName>), nullptr, false, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdLongName, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(GetNameForm<kZVObjectNameFormLongName>), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdId, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetId),
     ZVPropertyAccessorOf(SetThrough<uint32_t, &ZVObject::SetId>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShortId, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetId),
     ZVPropertyAccessorOf(SetThrough<uint32_t, &ZVObject::SetId>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdAbbreviatedId, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(GetNameForm<kZVObjectNameFormAbbreviatedId>), nullptr, false, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdLongId, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(GetNameForm<kZVObjectNameFormLongId>), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdAltId, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetAltId),
     ZVPropertyAccessorOf(SetAltId), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdNumber, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetNumber), nullptr, false, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdShowBorder, false, kZVPropertyTypeBool, nullptr,
     ZVPropertyAccessorOf(GetFlagAccessor<kZVObjectFlagShowBorder>),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetShowBorder>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottom, false, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<228, false>),
     ZVPropertyAccessorOf(SetGeometryInteger<228, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottom, true, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<228, true>),
     ZVPropertyAccessorOf(SetGeometryInteger<228, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomLeft, false, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<229, false>),
     ZVPropertyAccessorOf(SetGeometryPoint<229, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomLeft, true, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<229, true>),
     ZVPropertyAccessorOf(SetGeometryPoint<229, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomRight, false, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<230, false>),
     ZVPropertyAccessorOf(SetGeometryPoint<230, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomRight, true, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<230, true>),
     ZVPropertyAccessorOf(SetGeometryPoint<230, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdForePixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<0>), ZVPropertyAccessorOf(SetPixelRow<0>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdForePixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<0>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBackPixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<1>), ZVPropertyAccessorOf(SetPixelRow<1>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBackPixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<1>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdHilitePixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<2>), ZVPropertyAccessorOf(SetPixelRow<2>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdHilitePixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<2>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBorderPixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<3>), ZVPropertyAccessorOf(SetPixelRow<3>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBorderPixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<3>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTopPixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<4>), ZVPropertyAccessorOf(SetPixelRow<4>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTopPixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<4>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomPixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<5>), ZVPropertyAccessorOf(SetPixelRow<5>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomPixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<5>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShadowPixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<6>), ZVPropertyAccessorOf(SetPixelRow<6>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdShadowPixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<6>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdFocusPixel, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPixel<7>), ZVPropertyAccessorOf(SetPixelRow<7>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdFocusPixel, true, kZVPropertyTypeUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePixel<7>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdForeColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<0>), ZVPropertyAccessorOf(SetColorRow<0>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdForeColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<0>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBackColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<1>), ZVPropertyAccessorOf(SetColorRow<1>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBackColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<1>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdHiliteColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<2>), ZVPropertyAccessorOf(SetColorRow<2>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdHiliteColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<2>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBorderColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<3>), ZVPropertyAccessorOf(SetColorRow<3>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBorderColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<3>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTopColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<4>), ZVPropertyAccessorOf(SetColorRow<4>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTopColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<4>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<5>), ZVPropertyAccessorOf(SetColorRow<5>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<5>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShadowColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<6>), ZVPropertyAccessorOf(SetColorRow<6>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdShadowColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<6>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdFocusColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<7>), ZVPropertyAccessorOf(SetColorRow<7>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdFocusColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<7>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdColors, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(ZVObjectPropGetColors<false>),
     ZVPropertyAccessorOf(ZVObjectPropSetColors), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdColors, true, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(ZVObjectPropGetColors<true>),
     nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdForePattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<0>), ZVPropertyAccessorOf(SetPatternRow<0>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdForePattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<0>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBackPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<1>), ZVPropertyAccessorOf(SetPatternRow<1>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBackPattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<1>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdHilitePattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<2>), ZVPropertyAccessorOf(SetPatternRow<2>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdHilitePattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<2>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBorderPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<3>), ZVPropertyAccessorOf(SetPatternRow<3>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBorderPattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<3>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTopPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<4>), ZVPropertyAccessorOf(SetPatternRow<4>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTopPattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<4>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<5>), ZVPropertyAccessorOf(SetPatternRow<5>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBottomPattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<5>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShadowPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<6>), ZVPropertyAccessorOf(SetPatternRow<6>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdShadowPattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<6>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdFocusPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetPattern<7>), ZVPropertyAccessorOf(SetPatternRow<7>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdFocusPattern, true, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectivePattern<7>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdPatterns, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(ZVObjectPropGetPatterns<false>),
     ZVPropertyAccessorOf(ZVObjectPropSetPatterns), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdPatterns, true, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(ZVObjectPropGetPatterns<true>),
     nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdHeight, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetHeight<false>),
     ZVPropertyAccessorOf(SetHeightAccessor<false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdHeight, true, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetHeight<true>),
     ZVPropertyAccessorOf(SetHeightAccessor<true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdLeft, false, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<258, false>),
     ZVPropertyAccessorOf(SetGeometryInteger<258, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdLeft, true, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<258, true>),
     ZVPropertyAccessorOf(SetGeometryInteger<258, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdLocation, false, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<259, false>),
     ZVPropertyAccessorOf(SetGeometryPoint<259, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdLocation, true, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<259, true>),
     ZVPropertyAccessorOf(SetGeometryPoint<259, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdLockLocation, false, kZVPropertyTypeBool, nullptr,
     ZVPropertyAccessorOf(GetFlagAccessor<kZVObjectFlagLockLocation>), ZVPropertyAccessorOf(SetLockLocation), false,
     false, kZVPropertyChunkKindObject},
    {kZVPropertyIdDisabled, false, kZVPropertyTypeBool, nullptr,
     ZVPropertyAccessorOf(GetFlagAccessor<kZVObjectFlagDisabled>),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetDisabled>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdEnabled, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetEnabled),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetEnabled>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdOpaque, false, kZVPropertyTypeBool, nullptr,
     ZVPropertyAccessorOf(GetFlagAccessor<kZVObjectFlagOpaque>),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetOpaque>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdRectangle, false, kZVPropertyTypeRectangle, nullptr,
     ZVPropertyAccessorOf(GetRectangleAccessor<false>), ZVPropertyAccessorOf(SetRectangleAccessor<false>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdRectangle, true, kZVPropertyTypeRectangle, nullptr, ZVPropertyAccessorOf(GetRectangleAccessor<true>),
     ZVPropertyAccessorOf(SetRectangleAccessor<true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdRight, false, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<265, false>),
     ZVPropertyAccessorOf(SetGeometryInteger<265, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdRight, true, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<265, true>),
     ZVPropertyAccessorOf(SetGeometryInteger<265, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShadow, false, kZVPropertyTypeCustom, &kZVInterfaceShadowTypeInfo, ZVPropertyAccessorOf(GetShadow),
     ZVPropertyAccessorOf(SetShadowAccessor), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShadowOffset, false, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetShadowOffset),
     ZVPropertyAccessorOf(SetShadowOffset), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdThreeD, false, kZVPropertyTypeBool, nullptr,
     ZVPropertyAccessorOf(GetFlagAccessor<kZVObjectFlagThreeD>),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetThreeD>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTop, false, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<269, false>),
     ZVPropertyAccessorOf(SetGeometryInteger<269, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTop, true, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetGeometryInteger<269, true>),
     ZVPropertyAccessorOf(SetGeometryInteger<269, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTopLeft, false, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<270, false>),
     ZVPropertyAccessorOf(SetGeometryPoint<270, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTopLeft, true, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<270, true>),
     ZVPropertyAccessorOf(SetGeometryPoint<270, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTopRight, false, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<271, false>),
     ZVPropertyAccessorOf(SetGeometryPoint<271, false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTopRight, true, kZVPropertyTypePoint, nullptr, ZVPropertyAccessorOf(GetGeometryPoint<271, true>),
     ZVPropertyAccessorOf(SetGeometryPoint<271, true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdInvisible, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetInvisible<false>),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetInvisible>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdInvisible, true, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetInvisible<true>), nullptr,
     true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdVisible, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetVisible<false>),
     ZVPropertyAccessorOf(SetThrough<bool, &ZVObject::SetVisible>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdVisible, true, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetVisible<true>), nullptr, true,
     false, kZVPropertyChunkKindObject},
    {kZVPropertyIdWidth, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetWidth<false>),
     ZVPropertyAccessorOf(SetWidthAccessor<false>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdWidth, true, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetWidth<true>),
     ZVPropertyAccessorOf(SetWidthAccessor<true>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBorderWidth, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetBorderWidth),
     ZVPropertyAccessorOf(SetThrough<uint32_t, ZVObjectSetBorderWidth>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdSelected, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetSelected),
     ZVPropertyAccessorOf(SetSelected), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBrushColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<1>), ZVPropertyAccessorOf(SetColorRow<1>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdBrushColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<1>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBrushPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetNoPattern), ZVPropertyAccessorOf(SetPatternRow<0>), false, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdFillBack, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVObjectPropGetNothing),
     ZVPropertyAccessorOf(ZVObjectPropSetNothing), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdFilled, false, kZVPropertyTypeBool, nullptr,
     ZVPropertyAccessorOf(GetFlagAccessor<kZVObjectFlagOpaque>),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetOpaque>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdLineSize, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetBorderWidth),
     ZVPropertyAccessorOf(SetThrough<uint32_t, ZVObjectSetBorderWidth>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdPenColor, false, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetColor<0>), ZVPropertyAccessorOf(SetColorRow<0>), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdPenColor, true, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveColor<0>), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdPenPattern, false, kZVPropertyTypeOptionalUInt32, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetNoPattern), ZVPropertyAccessorOf(SetPatternRow<0>), false, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdPenBack, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVObjectPropGetNothing),
     ZVPropertyAccessorOf(ZVObjectPropSetNothing), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdInk, false, kZVPropertyTypeEnum, &kZVInterfaceInkNamesTypeInfo, ZVPropertyAccessorOf(GetInk),
     ZVPropertyAccessorOf(SetThrough<int32_t, ZVObjectSetInk>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTextAlign, false, kZVPropertyTypeOptionalEnum, &kZVInterfaceTextAlignTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetTextAlign), ZVPropertyAccessorOf(ZVObjectPropSetTextAlign), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTextAlign, true, kZVPropertyTypeEnum, &kZVInterfaceTextAlignTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveTextAlign), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTextFont, false, kZVPropertyTypeOptionalString, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetTextFont), ZVPropertyAccessorOf(SetTextFontRow), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTextFont, true, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveTextFont), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTextHeight, false, kZVPropertyTypeOptionalUInt16, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetTextHeight), ZVPropertyAccessorOf(SetTextHeightRow), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTextHeight, true, kZVPropertyTypeUInt16, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveTextHeight), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTextSize, false, kZVPropertyTypeOptionalUInt16, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetTextSize), ZVPropertyAccessorOf(SetTextSizeRow), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTextSize, true, kZVPropertyTypeUInt16, nullptr,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveTextSize), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdCantSelect, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetCantSelect<false>),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetCantSelect>), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdCantSelect, true, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetCantSelect<true>), nullptr,
     true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdScript, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetScript),
     ZVPropertyAccessorOf(SetScript), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdOwner, false, kZVPropertyTypeOptionalString, nullptr,
     ZVPropertyAccessorOf(GetOwnerForm<kZVObjectNameFormName>), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShortOwner, false, kZVPropertyTypeOptionalString, nullptr,
     ZVPropertyAccessorOf(GetOwnerForm<kZVObjectNameFormShortName>), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdAbbreviatedOwner, false, kZVPropertyTypeOptionalString, nullptr,
     ZVPropertyAccessorOf(GetOwnerForm<kZVObjectNameFormAbbreviatedName>), nullptr, false, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdLongOwner, false, kZVPropertyTypeOptionalString, nullptr,
     ZVPropertyAccessorOf(GetOwnerForm<kZVObjectNameFormLongName>), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdCustomPropertySet, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetCustomPropertySet),
     ZVPropertyAccessorOf(SetCustomPropertySet), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdCustomPropertySets, false, kZVPropertyTypeLinesOfString, nullptr,
     ZVPropertyAccessorOf(GetCustomPropertySets), ZVPropertyAccessorOf(SetCustomPropertySets), false, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdProperties, false, kZVPropertyTypeArray, nullptr, ZVPropertyAccessorOf(GetPropertiesAccessor),
     ZVPropertyAccessorOf(SetPropertiesAccessor), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdProperties, true, kZVPropertyTypeArray, nullptr, ZVPropertyAccessorOf(GetEffectivePropertiesAccessor),
     nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdLayer, false, kZVPropertyTypeCustom, &kZVInterfaceLayerTypeInfo, ZVPropertyAccessorOf(GetLayer),
     ZVPropertyAccessorOf(SetLayer), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTraversalOn, false, kZVPropertyTypeBool, nullptr,
     ZVPropertyAccessorOf(GetFlagAccessor<kZVObjectFlagTraversalOn>), ZVPropertyAccessorOf(SetTraversalOn), false,
     false, kZVPropertyChunkKindObject},
    {kZVPropertyIdShowFocusBorder, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetShowFocusBorder),
     ZVPropertyAccessorOf(SetThrough<bool, ZVObjectSetShowFocusBorder>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBlendLevel, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetBlendLevel),
     ZVPropertyAccessorOf(SetThrough<uint32_t, &ZVObject::SetBlendLevel>), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdEncoding, false, kZVPropertyTypeEnum, &kZVInterfaceEncodingTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEncoding), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdAvailableHandlers, false, kZVPropertyTypeLinesOfString, nullptr,
     ZVPropertyAccessorOf(GetAvailableHandlers), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdAvailableHandlers, true, kZVPropertyTypeLinesOfString, nullptr,
     ZVPropertyAccessorOf(GetEffectiveAvailableHandlers), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBehavior, false, kZVPropertyTypeOptionalString, nullptr, ZVPropertyAccessorOf(GetBehavior),
     ZVPropertyAccessorOf(SetBehavior), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdCustomKeys, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetCustomKeys),
     ZVPropertyAccessorOf(SetCustomKeys), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdCustomKeys, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetCustomKeys),
     ZVPropertyAccessorOf(SetCustomKeys), false, true, kZVPropertyChunkKindObject},
    {kZVPropertyIdCustomProperties, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetCustomProperties),
     ZVPropertyAccessorOf(SetCustomProperties), false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdCustomProperties, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetCustomProperties),
     ZVPropertyAccessorOf(SetCustomProperties), false, true, kZVPropertyChunkKindObject},
    {kZVPropertyIdAvailableVariables, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(GetAvailableVariables), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdAvailableVariables, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorOf(GetAvailableVariablesElement), nullptr, false, true, kZVPropertyChunkKindObject},
    {kZVPropertyIdTextStyle, false, kZVPropertyTypeCustom, &kZVInterfaceTextStyleTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetTextStyle), ZVPropertyAccessorOf(SetTextStyleRow), true, false,
     kZVPropertyChunkKindObject},
    {kZVPropertyIdTextStyle, true, kZVPropertyTypeCustom, &kZVInterfaceTextStyleTypeInfo,
     ZVPropertyAccessorOf(ZVObjectPropGetEffectiveTextStyle), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTextStyle, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(ZVObjectPropGetTextStyleElement),
     ZVPropertyAccessorOf(ZVObjectPropSetTextStyleElement), false, true, kZVPropertyChunkKindObject},
    {kZVPropertyIdTheme, false, kZVPropertyTypeEnum, &kZVInterfaceThemeTypeInfo, ZVPropertyAccessorOf(GetTheme),
     ZVPropertyAccessorOf(SetThemeAccessor), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdTheme, true, kZVPropertyTypeEnum, &kZVInterfaceThemeTypeInfo, ZVPropertyAccessorOf(GetEffectiveTheme),
     nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdThemeClass, false, kZVPropertyTypeEnum, &kZVInterfaceControlTypeTypeInfo,
     ZVPropertyAccessorOf(GetThemeClass), ZVPropertyAccessorOf(SetThemeClass), true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdThemeClass, true, kZVPropertyTypeEnum, &kZVInterfaceControlTypeTypeInfo,
     ZVPropertyAccessorOf(GetEffectiveThemeClass), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdScriptStatus, false, kZVPropertyTypeEnum, &kZVInterfaceScriptStatusTypeInfo,
     ZVPropertyAccessorOf(GetScriptStatus), nullptr, false, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdScriptDescription, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetScriptDescription),
     nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdScriptDescription, true, kZVPropertyTypeAny, nullptr,
     ZVPropertyAccessorOf(GetEffectiveScriptDescription), nullptr, true, false, kZVPropertyChunkKindObject},
    {kZVPropertyIdBehaviorUses, false, kZVPropertyTypeArray, nullptr, ZVPropertyAccessorOf(GetBehaviorUses), nullptr,
     false, false, kZVPropertyChunkKindObject},
};

// The number of rows is taken from the array itself, so adding a row needs no other change here,
// but the row has to go where its id belongs in the order. A row whose setter is null is
// read-only. Some properties, such as the custom keys, have a second row for use with an index,
// set apart by the last flag before the chunk kind.
const ZVPropertyTable kZVObjectPropertyTable = {
    nullptr, uint32_t(sizeof(kZVObjectPropertyRows) / sizeof(kZVObjectPropertyRows[0])), kZVObjectPropertyRows};
