/*
 * Keeps the engine's top-level stacks in three rings (main, menu and transient) and loads, saves,
 * finds and destroys stacks through them. A load resolves a path along the search path, tries one
 * file format after another on the same open handle, and ends in AddLoadedStack, which settles
 * name clashes before the stack joins the main ring. A save writes a temporary file beside the
 * target and then moves it over the target. The dispatcher also answers messages at the end of the
 * message path and supplies default property values that objects fall back on. Errors are reported
 * twice: as a returned status and as text in the script result, which is cleared at the start of a
 * read or a binary save. The free functions near the end forward to the one instance in
 * g_dispatcher and give a neutral answer while it is null.
 */
#include "engine/stacks/dispatcher.h"

#include <new>

#include "engine/objects/extension_services.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/external_services.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/importer_services.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/property_table.h"
#include "engine/objects/property_id.h"
#include "engine/objects/stack_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/exec_value.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/recursion.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/script_only_stack.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/command_line.h"
#include "engine/runtime/screen.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"
#include "engine/runtime/mode_services.h"
#include "engine/script/used_stacks.h"
#include "platform/system_interface.h"

// These texts are put in the script result when a load or save fails, so a script can read them;
// changing the wording changes what scripts see.
const char *const kZVDispatcherErrorScriptOnlyLoad = "failed to load script only stack";
const char *const kZVDispatcherErrorNotAStack = "file is not a stack";
const char *const kZVDispatcherErrorNoFileName = "stack does not have a filename";
const char *const kZVDispatcherErrorNoPermission = "can't open stack file, no permission";
const char *const kZVDispatcherErrorBackup = "can't open stack backup file";
const char *const kZVDispatcherErrorOpen = "can't open stack file";
const char *const kZVDispatcherErrorWrite = "Error writing stack (disk full?)";

// The single instance, made by ZVDispatcherInitialize and deleted by ZVDispatcherFinalize. It is
// null outside that span, which is why the free forms test it first.
ZVDispatcher *g_dispatcher = nullptr;

namespace
{

// ---- The script result, set outside any execution context.

void SetResultText(const char *p_text)
{
    // Without a result variable there is nowhere to report, so the text is dropped; if the string
    // cannot be made, the old result stays.
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr)
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (ZVStringCreateWithCString(p_text, t_text.Out()))
        t_result->SetValue(t_text.Get());
}

void SetResultValue(ZVValueRef p_value)
{
    // A null value is stored as the empty string, so a caller may pass an optional message
    // straight through.
    if (ZVVariable *t_result = ZVExecGetResultVariable())
        t_result->SetValue(p_value != nullptr ? p_value : kZVEmptyString);
}

void ClearResult()
{
    SetResultValue(kZVEmptyString);
}

// Tells whether a message may still be written without hiding an earlier one. A missing variable,
// a null value and an empty string all count as empty; a value of another type, such as a number
// or an array, does not.
bool ResultIsEmpty()
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr)
        return true;
    ZVValueRef t_value = t_result->GetValueRef();
    if (t_value == nullptr || t_value == kZVNull)
        return true;
    return ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString && ZVStringIsEmpty((ZVStringRef)t_value);
}

// ---- Stack rings. The main, menu and transient stacks hang in rings through the objects' own list node,
// so a stack is in at most one of them (substacks hang in their main stack's ring).

ZVStack *NextStack(ZVStack *p_stack)
{
    // The list node is cast down to an object and then to a stack without a check, which holds
    // only because nothing but stacks is ever hung in these rings.
    return static_cast<ZVStack *>(static_cast<ZVObject *>(p_stack->Next()));
}

// Walks once round from the head, so the cost grows with the ring. Pointers alone are compared;
// p_stack is never read, so the test does not depend on what kind of object it is. An empty ring
// or a null stack gives false.
bool RingContains(ZVStack *p_head, const ZVObject *p_stack)
{
    if (p_head == nullptr || p_stack == nullptr)
        return false;
    ZVStack *t_stack = p_head;
    do
    {
        if (t_stack == p_stack)
            return true;
        t_stack = NextStack(t_stack);
    } while (t_stack != p_head);
    return false;
}

void RingAppend(ZVStack *&x_head, ZVStack *p_stack)
{
    // AppendTo works on a list node reference and may change it, as it must when the ring was
    // empty, so the head goes through a local node pointer and is cast back afterwards.
    ZVListNode *t_head = x_head;
    p_stack->AppendTo(t_head);
    x_head = static_cast<ZVStack *>(static_cast<ZVObject *>(t_head));
}

void RingRemove(ZVStack *&x_head, ZVStack *p_stack)
{
    // All rings share one node per object. Unlinking a stack with the head of a ring it is not in
    // would damage the ring it really hangs in, so membership is tested first. This also makes
    // removal of a stack that is not there a harmless no-op.
    if (!RingContains(x_head, p_stack))
        return;
    // Taking out the head moves the head on to another stack, and taking out the last stack leaves
    // null, the mark of an empty ring everywhere in this code.
    ZVListNode *t_head = x_head;
    p_stack->RemoveFrom(t_head);
    x_head = t_head != nullptr ? static_cast<ZVStack *>(static_cast<ZVObject *>(t_head)) : nullptr;
}

// Deletes every stack of a ring, head first. A stack's destructor may unlink itself from the ring through
// the dispatcher, so each one is taken out before it goes.
void RingDeleteAll(ZVStack *&x_head)
{
    while (x_head != nullptr)
    {
        ZVStack *t_stack = x_head;
        RingRemove(x_head, t_stack);
        delete t_stack;
    }
}

bool HasFolder(ZVStringRef p_path)
{
    // The second argument of ZVSystemExists chooses the kind: false asks for a folder, true for a
    // plain file.
    return p_path != nullptr && ZVSystemExists(p_path, false);
}

// Opens the candidate for reading: a plain file only, so that a folder of the same name does not stop the
// search.
ZVSystemFileHandle *OpenCandidate(ZVStringRef p_path)
{
    if (p_path == nullptr || ZVStringIsEmpty(p_path) || !ZVSystemExists(p_path, true))
        return nullptr;
    return ZVSystemOpenFile(p_path, kZVSystemOpenRead, false, false, 0);
}

// Tries p_folder + "/" + p_leaf; true (handle open, path kept) when the file opens.
bool TryFolder(ZVStringRef p_folder, ZVStringRef p_leaf, ZVSystemFileHandle *&r_handle, ZVStringRef &r_path)
{
    // An unset or empty folder is skipped; joining it would give "/leaf" and search the root
    // folder by accident.
    if (p_folder == nullptr || ZVStringIsEmpty(p_folder))
        return false;
    ZVAutoRelease<ZVStringRef> t_path;
    if (!ZVStringFormat(t_path.Out(), "%@/%@", p_folder, p_leaf))
        return false;
    ZVSystemFileHandle *t_handle = OpenCandidate(t_path.Get());
    if (t_handle == nullptr)
        return false;
    // The outputs are written only once the file is open, so a failed try leaves the caller's
    // handle and path as they were and the next folder can be tried. On success the caller owns
    // both.
    r_handle = t_handle;
    r_path = t_path.Take();
    return true;
}

// Each folder of a list split at any of the separators.
bool TryFolderList(ZVStringRef p_list, const char *p_separators, ZVStringRef p_leaf, ZVSystemFileHandle *&r_handle,
                   ZVStringRef &r_path)
{
    if (p_list == nullptr)
        return false;
    uint32_t t_length = ZVStringGetLength(p_list);
    uint32_t t_start = 0;
    // The index runs one past the last character so that the end of the list closes the final
    // folder like a separator. With "/a;;/b" split at ";", index 2 yields "/a", index 3 yields
    // nothing because the start is already 3, and index 6, the length, yields "/b".
    for (uint32_t i = 0; i <= t_length; i++)
    {
        bool t_split = i == t_length;
        if (!t_split)
        {
            unichar_t t_char = ZVStringGetCharAtIndex(p_list, i);
            for (const char *s = p_separators; *s != '\0'; s++)
                if (t_char == unichar_t(*s))
                    t_split = true;
        }
        if (!t_split)
            continue;
        // Empty entries, from doubled, leading or trailing separators, are passed over.
        if (i > t_start)
        {
            ZVAutoRelease<ZVStringRef> t_folder;
            if (ZVStringCopySubstring(p_list, ZVRangeMake(t_start, i - t_start), t_folder.Out()) &&
                TryFolder(t_folder.Get(), p_leaf, r_handle, r_path))
                return true;
        }
        t_start = i + 1;
    }
    return false;
}

bool GetEnvironment(const char *p_name, ZVStringRef &r_value)
{
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringCreateWithCString(p_name, t_name.Out()))
        return false;
    // Success requires a value that is really there, so callers may use r_value without a null
    // test; it can still be an empty string.
    return ZVSystemGetEnv(t_name.Get(), r_value) && r_value != nullptr;
}

// The standard colour defaults as 0xRRGGBB from the high bytes of the 16-bit channels.
uint32_t PixelOf(const ZVColor &p_color)
{
    // Only the high byte of a channel survives: red 0x1234, green 0xffff and blue 0x0000 give
    // 0x12FF00.
    return (uint32_t(p_color.red >> 8) << 16) | (uint32_t(p_color.green >> 8) << 8) | uint32_t(p_color.blue >> 8);
}

// The root colour of an index: fore, border, top, bottom, shadow and focus black; back and hilite white.
bool RootColorIsWhite(uint32_t p_index)
{
    return p_index == kZVObjectColorBack || p_index == kZVObjectColorHilite;
}

} // namespace

// ---- The binary stack file.

ZVIOStatus ZVDispatcher::LoadBinaryStack(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle,
                                         ZVStack *p_parent, ZVStack *&r_stack, ZVStringRef &r_error)
{
    // A normal status with a null r_stack means that the data is not in the binary format, while
    // an error status means that it could not be read. ReadFile relies on this difference to
    // decide whether to try the next format.
    return ZVStackFileLoadBinaryStackFromHandle(p_path, p_name, p_handle, p_parent, r_stack, r_error);
}

ZVIOStatus ZVDispatcher::WriteBinaryStackBody(ZVSystemFileHandle *p_handle, ZVStack *p_stack, uint32_t p_version)
{
    ZVAutoRelease<ZVStringRef> t_message;
    ZVIOStatus t_status = ZVStackFileWriteBinaryStackToHandle(p_handle, p_stack, p_version, t_message.Out());
    // The writer's own message is passed on only while the result is empty, so a more specific
    // text set during the write is kept.
    if (t_status != kZVIOStatusNormal && t_message.Get() != nullptr && ResultIsEmpty())
        SetResultValue(t_message.Get());
    return t_status;
}

// ---- The object.

ZVDispatcher::ZVDispatcher()
{
    SetNameFromCString("dispatch");
}

ZVDispatcher::~ZVDispatcher()
{
    // Substacks and transient stacks may refer to main stacks while they go, so the main stacks go last.
    // Nothing runs scripts any more: stacks still open close without messages.
    bool t_old_lock = g_engine.lock_messages;
    g_engine.lock_messages = true;
    RingDeleteAll(m_transient_stacks);
    RingDeleteAll(m_menu_stacks);
    RingDeleteAll(m_stacks);
    g_engine.lock_messages = t_old_lock;
    // The strings, the library mapping and the externals go after the rings, so they still exist
    // while the stacks' destructors run.
    ZVValueRelease(m_start_folder);
    ZVValueRelease(m_engine_folder);
    ZVValueRelease(m_library_mapping);
    if (m_externals_handlers != nullptr)
        g_zv_external_services->destroy(m_externals_handlers);
    m_externals_handlers = nullptr;
    ZVValueRelease(m_externals);
    // The handles are emptied before the array goes; none of the queued stacks is deleted from
    // here, as the rings above have already deleted their own.
    for (uint32_t i = 0; i < m_to_destroy_count; i++)
        m_to_destroy[i].Set(nullptr);
    delete[] m_to_destroy;
}

void ZVDispatcher::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    ZVObject::Timer(p_name, p_parameters);
}

bool ZVDispatcher::CanImportForeignStacks(bool p_flag)
{
    // Any one of the three is enough: the caller's flag, an engine without a user interface, or
    // the dispatcher's own import flag.
    return p_flag || ZVEngineHasNoUserInterface() || GetFlag(kZVDispatcherFlagImportForeign);
}

// Asks each stack of the main ring in turn; the menu and transient rings are not visited. The
// answer is true even when no stack is loaded.
bool ZVDispatcher::RecomputeFonts()
{
    if (m_stacks != nullptr)
    {
        ZVStack *t_stack = m_stacks;
        do
        {
            t_stack->Recompute();
            t_stack = NextStack(t_stack);
        } while (t_stack != m_stacks);
    }
    return true;
}

// The last stop of property inheritance: fixed values for text, colour, pixel and pattern
// properties. False means that the property has no default here, or that a string could not be
// made, and r_value is then left alone.
bool ZVDispatcher::GetDefaultProperty(uint32_t p_property, ZVExecValue &r_value)
{
    switch (p_property)
    {
    case kZVPropertyIdTextFont:
    {
        ZVAutoRelease<ZVStringRef> t_font;
        if (!ZVStringCreateWithCString("Helvetica", t_font.Out()))
            return false;
        r_value = ZVExecValueMakeString(t_font.Get());
        return true;
    }
    case kZVPropertyIdTextSize:
        r_value = ZVExecValueMakeUInt(14);
        return true;
    case kZVPropertyIdTextStyle:
        r_value = ZVExecValueMakeUInt(85);
        return true;
    case kZVPropertyIdTextHeight:
        r_value = ZVExecValueMakeUInt(18);
        return true;
    case kZVPropertyIdTextAlign:
        r_value = ZVExecValueMakeUInt(0);
        return true;
    default:
        break;
    }
    // The colour properties are handled as one run of ids. Subtracting the first id gives the
    // colour index, so the ids must stay in the same order as the kZVObjectColor indexes.
    if (p_property >= kZVPropertyIdForeColor && p_property <= kZVPropertyIdFocusColor)
    {
        ZVAutoRelease<ZVStringRef> t_name;
        if (!ZVStringCreateWithCString(RootColorIsWhite(p_property - kZVPropertyIdForeColor) ? "white" : "black",
                                       t_name.Out()))
            return false;
        r_value = ZVExecValueMakeString(t_name.Get());
        return true;
    }
    if (p_property >= kZVPropertyIdForePixel && p_property <= kZVPropertyIdFocusPixel)
    {
        // As with the colour names, the distance from the first pixel id is the colour index, so
        // both runs must keep the same order.
        uint32_t t_index = p_property - kZVPropertyIdForePixel;
        ZVColor t_black{0, 0, 0};
        ZVColor t_white{0xffff, 0xffff, 0xffff};
        uint32_t t_pixel = PixelOf(t_black);
        if (t_index == kZVObjectColorBack)
            t_pixel = 0xC0C0C0;
        else if (t_index == kZVObjectColorTop)
            t_pixel = PixelOf(t_white);
        r_value = ZVExecValueMakeUInt(t_pixel);
        return true;
    }
    // Eight pattern ids in a row, starting at the fore pattern, all answer 0.
    if (p_property >= kZVPropertyIdForePattern && p_property < kZVPropertyIdForePattern + 8)
    {
        r_value = ZVExecValueMakeUInt(0);
        return true;
    }
    return false;
}

// ---- Lists.

bool ZVDispatcher::IsMainStack(const ZVObject *p_stack) const
{
    return RingContains(m_stacks, p_stack);
}

void ZVDispatcher::AppendMainStack(ZVStack *p_stack)
{
    // Null and a stack already in the ring are ignored, so appending twice does no harm, and the
    // stack list is marked as changed only when the ring really changed.
    if (p_stack == nullptr || IsMainStack(p_stack))
        return;
    RingAppend(m_stacks, p_stack);
    g_stack_list.SetChanged(true);
}

void ZVDispatcher::RemoveMainStack(ZVStack *p_stack)
{
    // A stack that is in no ring, or in the menu or transient ring, is left alone and does not
    // mark the stack list as changed. AddLoadedStack and DestroyStack count on this and call it
    // without asking first.
    if (!IsMainStack(p_stack))
        return;
    RingRemove(m_stacks, p_stack);
    g_stack_list.SetChanged(true);
}

void ZVDispatcher::AppendMenuStack(ZVStack *p_stack)
{
    // Unlike the main ring, the menu and transient rings do not mark the stack list as changed.
    if (p_stack != nullptr && !RingContains(m_menu_stacks, p_stack))
        RingAppend(m_menu_stacks, p_stack);
}

void ZVDispatcher::RemoveMenuStack(ZVStack *p_stack)
{
    RingRemove(m_menu_stacks, p_stack);
}

void ZVDispatcher::AppendTransientStack(ZVStack *p_stack)
{
    if (p_stack != nullptr && !RingContains(m_transient_stacks, p_stack))
        RingAppend(m_transient_stacks, p_stack);
}

void ZVDispatcher::RemoveTransientStack(ZVStack *p_stack)
{
    RingRemove(m_transient_stacks, p_stack);
}

bool ZVDispatcher::IsTransientStack(const ZVObject *p_stack) const
{
    return RingContains(m_transient_stacks, p_stack);
}

// Joins the short names of the main stacks with line feeds, in ring order and without one at the
// end: two stacks give "A\nB". With no stacks the result is an empty string. The text is built
// apart, so on failure r_names is not touched. The caller releases it.
bool ZVDispatcher::GetMainStackNames(ZVStringRef &r_names)
{
    ZVAutoRelease<ZVStringRef> t_names;
    if (!ZVStringCreateMutable(0, t_names.Out()))
        return false;
    if (m_stacks != nullptr)
    {
        ZVStack *t_stack = m_stacks;
        do
        {
            // The separator goes before every name but the head's, which is what keeps the end of
            // the list free of one.
            if (t_stack != m_stacks && !ZVStringAppendNativeChar(t_names.Get(), '\n'))
                return false;
            ZVAutoRelease<ZVStringRef> t_name;
            if (!t_stack->GetNames(kZVObjectNameFormShortName, t_name.Out()) ||
                !ZVStringAppend(t_names.Get(), t_name.Get()))
                return false;
            t_stack = NextStack(t_stack);
        } while (t_stack != m_stacks);
    }
    r_names = t_names.Take();
    return true;
}

// Closes and deletes a stack after taking it out of everything here that could still point to it.
// p_stack is invalid on return. Messages stay locked throughout, so closing the stack sends none
// to scripts.
void ZVDispatcher::DestroyStack(ZVStack *p_stack, bool p_substacks)
{
    if (p_stack == nullptr)
        return;
    bool t_old_lock = g_engine.lock_messages;
    g_engine.lock_messages = true;

    // Each pass takes the current head of the substack ring afresh, because removing it changes
    // the head. A substack is closed and unlinked before it is deleted.
    if (p_substacks)
        while (ZVStack *t_substack = p_stack->GetSubstacks())
        {
            while (t_substack->IsOpen())
                t_substack->Close();
            p_stack->RemoveSubstack(t_substack);
            delete t_substack;
        }
    // Closing is repeated until the stack says that it is no longer open, since one call need not
    // be enough.
    while (p_stack->IsOpen())
        p_stack->Close();

    // The default stack must not be left pointing at a deleted one. If A is both the default and
    // the head of the ring A, B, the default becomes null here, and once A has gone the test after
    // the delete sets it to B.
    if (ZVEngineGetDefaultStack() == p_stack)
        ZVEngineSetDefaultStack(m_stacks != p_stack ? m_stacks : nullptr);
    if (m_active_popup.Get() == p_stack)
        m_active_popup.Set(nullptr);
    if (m_requested_default.Get() == p_stack)
        m_requested_default.Set(nullptr);

    // A stack is in at most one ring, but which one is not known here; the removals that do not
    // apply do nothing.
    RemoveMainStack(p_stack);
    RemoveMenuStack(p_stack);
    RemoveTransientStack(p_stack);
    g_stack_list.Remove(p_stack);
    delete p_stack;
    // By now the head is a surviving stack, so the engine is left without a default only when no
    // main stack remains.
    if (ZVEngineGetDefaultStack() == nullptr && m_stacks != nullptr)
        ZVEngineSetDefaultStack(m_stacks);

    g_engine.lock_messages = t_old_lock;
}

void ZVDispatcher::SetActivePopup(ZVStack *p_stack)
{
    // The popup is held through an object handle, not a bare pointer, so GetActivePopup does not
    // hand out a popup that has since been deleted.
    m_active_popup.Set(p_stack);
}

void ZVDispatcher::ClearActivePopup()
{
    m_active_popup.Set(nullptr);
}

ZVStack *ZVDispatcher::GetActivePopup() const
{
    return ZVStackFromObject(m_active_popup.Get());
}

void ZVDispatcher::ClearCursors()
{
    if (m_stacks == nullptr)
        return;
    ZVStack *t_stack = m_stacks;
    do
    {
        t_stack->ResetCursorIfStandard();
        t_stack->ResetCursor(true);
        t_stack = NextStack(t_stack);
    } while (t_stack != m_stacks);
}

void ZVDispatcher::SetFolders(ZVStringRef p_start_folder, ZVStringRef p_engine_folder)
{
    ZVValueAssign((ZVValueRef &)m_start_folder, p_start_folder);
    ZVValueAssign((ZVValueRef &)m_engine_folder, p_engine_folder);
}

bool ZVDispatcher::SetLibraryMapping(ZVStringRef p_name, ZVStringRef p_path)
{
    // The mapping array is made on first use; LookUpLibraryMapping treats its absence as no
    // mapping.
    if (m_library_mapping == nullptr && !ZVArrayCreateMutable(m_library_mapping))
        return false;
    ZVAutoRelease<ZVNameRef> t_key;
    if (!ZVNameCreate(p_name, t_key.Out()))
        return false;
    return ZVArrayStoreValue(m_library_mapping, false, t_key.Get(), p_path);
}

bool ZVDispatcher::LookUpLibraryMapping(ZVStringRef p_name, ZVStringRef &r_path)
{
    if (m_library_mapping == nullptr)
        return false;
    ZVAutoRelease<ZVNameRef> t_key;
    if (!ZVNameCreate(p_name, t_key.Out()))
        return false;
    ZVValueRef t_value = nullptr;
    // A missing entry, a value that is not a string and an empty path all count as no mapping, so
    // a true answer always comes with a usable path.
    if (!ZVArrayFetchValue(m_library_mapping, false, t_key.Get(), t_value) || t_value == nullptr ||
        ZVValueGetTypeCode(t_value) != kZVValueTypeCodeString || ZVStringIsEmpty((ZVStringRef)t_value))
        return false;
    // The array keeps its own reference, so the path is retained for the caller, who must release
    // it.
    r_path = (ZVStringRef)ZVValueRetain(t_value);
    return true;
}

// ---- Message path tail.

ZVExecStatus ZVDispatcher::Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *)
{
    // Tested before any handler runs. A script that keeps calling itself through the message path
    // stops here with a script error instead of using up the native stack.
    if (ZVRecursionIsTooDeep())
    {
        g_exec_errors.Add(kZVExecErrorRecursionLimit, 0, 0);
        ZVEngineSetErrorObject(m_stacks);
        return kZVExecStatusError;
    }

    ZVExecStatus t_status = kZVExecStatusNotHandled;
    // t_status is overwritten at each stop, so a pass has to be remembered apart. If a library
    // passes the message and a back script then does not handle it, t_status ends as not handled,
    // yet the answer is still pass.
    bool t_passed = false;

    // Library stacks in use, the last started first.
    for (uint32_t i = ZVEngineGetUsedStackCount(); i > 0; i--)
    {
        ZVObject *t_library = ZVEngineGetUsedStack(i - 1);
        if (t_library == nullptr)
            continue;
        t_status = ZVObjectHandleSelf(t_library, p_kind, p_name, p_parameters);
        if (t_status == kZVExecStatusPass)
            t_passed = true;
        else if (t_status != kZVExecStatusNotHandled)
            return t_status;
    }

    // Back scripts, newest first.
    if (ZVScriptRingNode *t_head = ZVU_script_ring_head(kZVScriptRingBack))
    {
        ZVScriptRingNode *t_node = t_head;
        do
        {
            // The next node is read before the script runs, as the script may remove its own node
            // from the ring.
            ZVScriptRingNode *t_next = t_node->NextNode();
            if (!t_node->IsRemoved() && t_node->GetObject() != nullptr)
            {
                t_status = ZVObjectHandleSelf(t_node->GetObject(), p_kind, p_name, p_parameters);
                if (t_status == kZVExecStatusPass)
                    t_passed = true;
                else if (t_status != kZVExecStatusNotHandled)
                    return t_status;
            }
            // Besides coming round to the head, the walk stops when a script has emptied the ring.
            t_node = t_next;
        } while (t_node != t_head && ZVU_script_ring_head(kZVScriptRingBack) != nullptr);
    }

    // The engine-wide externals; a message whose target they deleted was handled.
    if ((t_status == kZVExecStatusNotHandled || t_status == kZVExecStatusPass) && m_externals_handlers != nullptr)
    {
        // The handle shows whether the target was deleted while the external ran. Without a target
        // beforehand that test means nothing, so t_had_target is recorded first.
        ZVObjectHandle t_target(ZVEngineGetTargetObject());
        bool t_had_target = t_target.IsValid();
        ZVExecStatus t_external = g_zv_external_services->handle(m_externals_handlers, this, p_kind, p_name, p_parameters);
        if (t_had_target && !t_target.IsValid())
            return kZVExecStatusNormal;
        if (t_external == kZVExecStatusPass)
            t_passed = true;
        else if (t_external != kZVExecStatusNotHandled)
            return t_external;
    }

    // Library extensions answer what no script did.
    if (t_status == kZVExecStatusNotHandled || t_status == kZVExecStatusPass)
    {
        // Any answer but not handled is final here, a pass included, and skips the report below.
        uint32_t t_answer = g_zv_extension_services->handle_message(p_name, p_parameters);
        if (t_answer != kZVExecStatusNotHandled)
            return ZVExecStatus(t_answer);
    }

    if (ZVEngineGetMessageMessages() && t_status != kZVExecStatusPass && !t_passed)
    {
        if (ZVObject *t_target = ZVEngineGetTargetObject())
        {
            ZVAutoRelease<ZVStringRef> t_kind;
            if (ZVStringCreateWithCString(ZVScriptHandlerKindName(p_kind), t_kind.Out()))
            {
                // Reporting is switched off while the report itself is sent. Otherwise a
                // messageNotHandled that no script handles would come back to this point and send
                // another one without end.
                ZVEngineSetMessageMessages(false);
                t_target->MessageWithTwoValues(ZVNAME("messageNotHandled"), t_kind.Get(), p_name);
                ZVEngineSetMessageMessages(true);
            }
        }
    }

    return t_passed ? kZVExecStatusPass : t_status;
}

// ---- The engine-wide externals.

void ZVDispatcher::SetExternals(ZVStringRef p_externals)
{
    // The old handlers go before the text they were made from is replaced, and the pointer is
    // cleared so that every early return leaves no stale list.
    if (m_externals_handlers != nullptr)
        g_zv_external_services->destroy(m_externals_handlers);
    m_externals_handlers = nullptr;
    ZVStringRef t_old = m_externals;
    // The new string is retained before the old one is released, so setting the same string again
    // does not free it in between.
    m_externals = p_externals != nullptr ? static_cast<ZVStringRef>(ZVValueRetain(p_externals)) : nullptr;
    ZVValueRelease(t_old);
    if (m_externals == nullptr || ZVStringGetLength(m_externals) == 0)
        return;
    void *t_list = nullptr;
    // If the list cannot be made, the text is kept but no handlers are set, and Handle then skips
    // the externals.
    if (g_zv_external_services->create_list(m_externals, t_list))
        m_externals_handlers = t_list;
}

bool ZVDispatcher::DescribeExternals(uint32_t p_what, ZVStringRef &r_text)
{
    // No externals is a normal state and is described by an empty string, not by a failure. The
    // string is retained because the caller releases r_text on either path.
    if (m_externals_handlers == nullptr)
    {
        r_text = static_cast<ZVStringRef>(ZVValueRetain(kZVEmptyString));
        return true;
    }
    return g_zv_external_services->describe(m_externals_handlers, ZVExternalListing(p_what), r_text);
}

// ---- Loading.

bool ZVDispatcher::OpenOnSearchPath(ZVStringRef p_path, ZVSystemFileHandle *&r_handle, ZVStringRef &r_resolved)
{
    // As given, resolved to a full path.
    if (ZVSystemFileHandle *t_handle = OpenCandidate(p_path))
    {
        // The path becomes the stack's file name later, so a file whose full path cannot be found
        // is closed again and the search goes on.
        ZVAutoRelease<ZVStringRef> t_full;
        if (ZVSystemResolvePath(p_path, t_full.Out()) && t_full.Get() != nullptr)
        {
            r_handle = t_handle;
            r_resolved = t_full.Take();
            return true;
        }
        ZVSystemClose(t_handle);
    }

    // The last component of the path along the search path.
    ZVAutoRelease<ZVStringRef> t_leaf;
    {
        // Scans back to the last slash. For "/a/b.zv" it is at index 2, so the start is 3 and the
        // leaf is "b.zv". Without a slash the start stays 0 and the whole path is the leaf; a path
        // that ends in a slash gives an empty leaf, and the search fails.
        uint32_t t_length = ZVStringGetLength(p_path);
        uint32_t t_start = 0;
        for (uint32_t i = t_length; i > 0; i--)
            if (ZVStringGetCharAtIndex(p_path, i - 1) == '/')
            {
                t_start = i;
                break;
            }
        if (!ZVStringCopySubstring(p_path, ZVRangeMake(t_start, t_length - t_start), t_leaf.Out()))
            return false;
    }
    if (ZVStringIsEmpty(t_leaf.Get()))
        return false;

    // A bare leaf is looked for in the current folder, and the path handed back is then the leaf
    // itself, not a full path.
    if (ZVSystemFileHandle *t_handle = OpenCandidate(t_leaf.Get()))
    {
        r_handle = t_handle;
        r_resolved = (ZVStringRef)ZVValueRetain(t_leaf.Get());
        return true;
    }
    // The start folder is preferred to the engine folder, and both come before the environment's
    // lists.
    if (m_engine_folder != nullptr &&
        (TryFolder(m_start_folder, t_leaf.Get(), r_handle, r_resolved) ||
         TryFolder(m_engine_folder, t_leaf.Get(), r_handle, r_resolved)))
        return true;

    ZVAutoRelease<ZVStringRef> t_list;
    if (GetEnvironment("ZVPATH", t_list.Out()) && TryFolderList(t_list.Get(), ";", t_leaf.Get(), r_handle, r_resolved))
        return true;
    // The host separates PATH at colons; semicolons are taken too, as the engine's own variable uses them.
    if (GetEnvironment("PATH", t_list.Out()) && TryFolderList(t_list.Get(), ":;", t_leaf.Get(), r_handle, r_resolved))
        return true;

    ZVAutoRelease<ZVStringRef> t_home;
    if (GetEnvironment("HOME", t_home.Out()) && !ZVStringIsEmpty(t_home.Get()))
    {
        uint32_t t_length = ZVStringGetLength(t_home.Get());
        // A slash at the end is cut so that the forms below do not double it: "/home/x/" becomes
        // "/home/x". A home of "/" alone is kept, since cutting it would leave nothing.
        if (t_length > 1 && ZVStringGetCharAtIndex(t_home.Get(), t_length - 1) == '/')
        {
            ZVAutoRelease<ZVStringRef> t_trimmed;
            if (!ZVStringCopySubstring(t_home.Get(), ZVRangeMake(0, t_length - 1), t_trimmed.Out()))
                return false;
            t_home.Reset(t_trimmed.Take());
        }
        // Each form takes the home folder and then the leaf. They are tried in this order, so a
        // file directly in the home folder wins over one in its subfolders.
        static const char *const kHomeForms[] = {"%@/%@", "%@/stacks/%@", "%@/components/%@"};
        for (const char *t_form : kHomeForms)
        {
            ZVAutoRelease<ZVStringRef> t_path;
            if (!ZVStringFormat(t_path.Out(), t_form, t_home.Get(), t_leaf.Get()))
                return false;
            if (ZVSystemFileHandle *t_handle = OpenCandidate(t_path.Get()))
            {
                r_handle = t_handle;
                r_resolved = t_path.Take();
                return true;
            }
        }
    }
    return false;
}

// Finds, reads and closes one file. On failure the status is an error, and the reason, when one is
// known, is in the script result. A normal status may still come with a null r_stack, so callers
// test both.
ZVIOStatus ZVDispatcher::LoadStackFile(ZVStringRef p_path, ZVStack *&r_stack)
{
    r_stack = nullptr;
    if (p_path == nullptr || ZVStringIsEmpty(p_path))
        return kZVIOStatusError;
    ZVSystemFileHandle *t_handle = nullptr;
    ZVAutoRelease<ZVStringRef> t_resolved;
    if (!OpenOnSearchPath(p_path, t_handle, t_resolved.Out()))
        return kZVIOStatusError;
    // The resolved path is passed as the place the stack came from, and the path as asked for as
    // its name. The handle stays owned here and is closed whatever the outcome.
    ZVIOStatus t_status = ReadFile(t_resolved.Get(), p_path, t_handle, r_stack);
    ZVLogicalFontTableClear();
    ZVSystemClose(t_handle);
    return t_status;
}

// Tries the formats in turn: binary, script only, then either a plain script, when no main stack
// exists yet, or a foreign stack for the importer. A reader that does not recognise the data
// reports a normal status and no stack, which moves on to the next; a reader that fails ends the
// attempt. The handle is expected at the start of the data.
ZVIOStatus ZVDispatcher::ReadFile(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle,
                                  ZVStack *&r_stack)
{
    r_stack = nullptr;
    ClearResult();

    ZVStack *t_stack = nullptr;
    ZVAutoRelease<ZVStringRef> t_error;
    ZVIOStatus t_status = LoadBinaryStack(p_path, p_name, p_handle, nullptr, t_stack, t_error.Out());
    if (t_status != kZVIOStatusNormal)
    {
        if (t_error.Get() != nullptr)
            SetResultValue(t_error.Get());
        else
            SetResultText(kZVDispatcherErrorNotAStack);
        return kZVIOStatusError;
    }
    if (t_stack != nullptr)
    {
        t_status = AddLoadedStack(p_path, t_stack);
        // Copied only after AddLoadedStack, which may have deleted the new stack and put an open
        // one, or null, in its place.
        r_stack = t_stack;
        return t_status;
    }

    // The reader before has moved the file position, so each further format starts again from the
    // beginning.
    if (ZVSystemSeekSet(p_handle, 0) != kZVIOStatusNormal)
        return kZVIOStatusError;
    uint64_t t_size = ZVSystemFileSize(p_handle);
    // The reader takes a 32-bit size; a larger file is refused here, as the cast below would cut
    // its size short.
    if (t_size > UINT32_MAX)
    {
        SetResultText(kZVDispatcherErrorScriptOnlyLoad);
        return kZVIOStatusError;
    }
    if (ZVScriptOnlyStackRead(p_path, p_handle, uint32_t(t_size), nullptr, t_stack) != kZVIOStatusNormal)
    {
        SetResultText(kZVDispatcherErrorScriptOnlyLoad);
        return kZVIOStatusError;
    }
    if (t_stack != nullptr)
    {
        t_status = AddLoadedStack(p_path, t_stack);
        r_stack = t_stack;
        return t_status;
    }

    if (ZVSystemSeekSet(p_handle, 0) != kZVIOStatusNormal)
        return kZVIOStatusError;
    // Only the first file of a session can be a plain script. Once a main stack exists, an unknown
    // file goes to the importer instead.
    if (m_stacks == nullptr)
        return ReadPlainScript(p_handle, r_stack);

    if (!CanImportForeignStacks(true) ||
        g_zv_importer_services->import_stack(p_name, p_handle, t_stack) != kZVIOStatusNormal || t_stack == nullptr)
    {
        SetResultText(kZVDispatcherErrorNotAStack);
        return kZVIOStatusError;
    }
    t_status = AddLoadedStack(p_path, t_stack);
    r_stack = t_stack;
    return t_status;
}

// The engine was started on a text file that is no stack: it runs without windows as the script of one
// stack, "sovScript".
ZVIOStatus ZVDispatcher::ReadPlainScript(ZVSystemFileHandle *p_handle, ZVStack *&r_stack)
{
    // This host's screen is the plain base already (no platform screen exists); one is made when none is.
    ZVEngineSetNoUserInterface(true);
    if (g_engine.screen == nullptr)
        g_engine.screen = new (std::nothrow) ZVScreen();

    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack) || t_stack == nullptr)
        return kZVIOStatusError;
    t_stack->SetOwner(this);
    t_stack->SetNameFromCString("sovScript");
    // From here the ring owns the stack, so the error returns below do not delete it. It is
    // already the default stack while its script is parsed.
    AppendMainStack(t_stack);
    ZVEngineSetDefaultStack(t_stack);
    r_stack = t_stack;

    uint64_t t_size = ZVSystemFileSize(p_handle);
    // The limit leaves room for the added line feed: the largest size let through, UINT32_MAX - 1,
    // plus one still fits in 32 bits.
    if (t_size >= UINT32_MAX)
        return kZVIOStatusError;
    byte_t *t_bytes = nullptr;
    if (!ZVMemoryAllocate(size_t(t_size) + 1, t_bytes))
        return kZVIOStatusError;
    if (t_size != 0 && ZVSystemRead(t_bytes, size_t(t_size), p_handle) != kZVIOStatusNormal)
    {
        ZVMemoryDeallocate(t_bytes);
        return kZVIOStatusError;
    }
    // The script always ends in a line feed, even when its last line has none. For an empty file
    // the buffer is that one byte, and the read is skipped.
    t_bytes[t_size] = '\n';
    uint32_t t_length = 0;
    // The script stops at the first zero byte. For the five bytes "ab", zero, "cd" the length is
    // 2; with no zero byte the scan runs through the added line feed and stops at the buffer's
    // end.
    while (t_length < uint32_t(t_size) + 1 && t_bytes[t_length] != 0)
        t_length++;
    ZVAutoRelease<ZVStringRef> t_script;
    bool t_made = ZVStringCreateWithBytes(t_bytes, t_length, kZVStringEncodingNative, false, t_script.Out());
    ZVMemoryDeallocate(t_bytes);
    if (!t_made || !t_stack->ReportScriptParse(t_script.Get()))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVDispatcher::ReadStackFromHandle(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle,
                                             ZVStack *&r_stack)
{
    // Null strings become empty ones, since ReadFile passes both on to the format readers. Unlike
    // LoadStackFile, the handle is not closed here and stays with the caller.
    ZVIOStatus t_status = ReadFile(p_path != nullptr ? p_path : kZVEmptyString,
                                   p_name != nullptr ? p_name : kZVEmptyString, p_handle, r_stack);
    ZVLogicalFontTableClear();
    return t_status;
}

// Puts a freshly read stack in the main ring, unless an open main stack already has its name,
// ignoring case. In that case the new stack is deleted and x_stack changes, so the caller must not
// use its old pointer. The status is normal on every path, even when x_stack ends as null.
ZVIOStatus ZVDispatcher::AddLoadedStack(ZVStringRef p_path, ZVStack *&x_stack)
{
    ZVStack *t_new = x_stack;
    ZVStack *t_open = nullptr;
    // A stack without a name cannot clash, so the search is left out and it joins the ring
    // directly.
    if (m_stacks != nullptr && t_new->GetName() != nullptr && !ZVNameIsEmpty(t_new->GetName()))
    {
        ZVStack *t_stack = m_stacks;
        do
        {
            if (t_stack != t_new && ZVNameIsEqualToCaseless(t_stack->GetName(), t_new->GetName()))
            {
                t_open = t_stack;
                break;
            }
            t_stack = NextStack(t_stack);
        } while (t_stack != m_stacks);
    }

    if (t_open != nullptr)
    {
        // The name is retained first because it belongs to the stack that is about to be deleted,
        // and it is still needed for the message and the second search.
        ZVAutoRelease<ZVNameRef> t_name(ZVValueRetain(t_new->GetName()));
        RemoveMainStack(t_new);
        delete t_new;
        x_stack = nullptr;

        ZVStringRef t_file = t_open->GetFileName();
        // The same file was loaded again: the open stack, with any unsaved changes, is handed back
        // in place of the new copy.
        if (t_file != nullptr && p_path != nullptr && ZVStringIsEqualTo(t_file, p_path, kZVStringOptionCaseless))
        {
            x_stack = t_open;
            return kZVIOStatusNormal;
        }

        // Another file holds a stack of the same name: the script decides.
        ZVObject *t_top = ZVEngineGetTopStack();
        if (t_top == nullptr)
            t_top = ZVEngineGetDefaultStack();
        ZVStack *t_top_stack = ZVStackFromObject(t_top);
        if (t_top_stack != nullptr && t_top_stack->GetCurrentCard() != nullptr)
            t_top_stack->GetCurrentCard()->MessageWithTwoValues(ZVNAME("reloadStack"), t_name.Get(),
                                                                 p_path != nullptr ? (ZVValueRef)p_path
                                                                                   : (ZVValueRef)kZVEmptyString);
        // The script may have closed, replaced or loaded stacks while it handled the message, so
        // t_open can no longer be used. The ring is searched again by name, and if nothing is
        // found the caller gets null.
        x_stack = nullptr;
        if (m_stacks != nullptr)
        {
            ZVStack *t_stack = m_stacks;
            do
            {
                if (ZVNameIsEqualToCaseless(t_stack->GetName(), t_name.Get()))
                {
                    x_stack = t_stack;
                    break;
                }
                t_stack = NextStack(t_stack);
            } while (t_stack != m_stacks);
        }
        return kZVIOStatusNormal;
    }

    // The stack joins the ring before it is resolved, so that lookups made meanwhile can find it.
    // The first stack loaded also becomes the default.
    AppendMainStack(t_new);
    t_new->ResolveAfterLoad(false);
    if (ZVEngineGetDefaultStack() == nullptr)
        ZVEngineSetDefaultStack(t_new);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVDispatcher::LoadCapsuleStack(ZVSystemFileHandle *p_handle, ZVStack *&r_stack)
{
    r_stack = nullptr;
    // The stack's file name is the engine's own path: the capsule lives inside the program.
    ZVStringRef t_engine_path = ZVEngineGetPath() != nullptr ? ZVEngineGetPath() : kZVEmptyString;
    ZVStack *t_stack = nullptr;
    ZVAutoRelease<ZVStringRef> t_error;
    // Here a normal status without a stack is a failure too, as no other format is tried after it.
    if (LoadBinaryStack(t_engine_path, kZVEmptyString, p_handle, nullptr, t_stack, t_error.Out()) !=
            kZVIOStatusNormal ||
        t_stack == nullptr)
        return kZVIOStatusError;
    t_stack->SetOwner(this);
    // Appended directly, without the name check of AddLoadedStack: no reloadStack message is sent
    // and the default stack is not changed.
    RingAppend(m_stacks, t_stack);
    g_stack_list.SetChanged(true);
    r_stack = t_stack;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVDispatcher::LoadCapsuleScriptOnlyStack(ZVSystemFileHandle *p_handle, uint32_t p_size, ZVStack *&r_stack)
{
    r_stack = nullptr;
    // The stack's file name is the engine's own path: the capsule lives inside the program.
    ZVStringRef t_engine_path = ZVEngineGetPath() != nullptr ? ZVEngineGetPath() : kZVEmptyString;
    ZVStack *t_stack = nullptr;
    // Takes p_size from the caller and does not ask the file system, because the capsule is only a
    // part of the file behind the handle.
    if (ZVScriptOnlyStackRead(t_engine_path, p_handle, p_size, nullptr, t_stack) != kZVIOStatusNormal ||
        t_stack == nullptr)
        return kZVIOStatusError;
    t_stack->SetOwner(this);
    RingAppend(m_stacks, t_stack);
    g_stack_list.SetChanged(true);
    r_stack = t_stack;
    return kZVIOStatusNormal;
}

void ZVDispatcher::ResolveAllParentScripts()
{
    // Resolution is lazy and cheap for an object without a behavior, so every stack is asked.
    auto t_resolve = [](ZVStack *p_stack, void *) -> bool {
        // The callback always returns true, so the walk does not stop early. It covers the main
        // stacks and their substacks, not the menu and transient rings.
        ZVParentScriptResolveObject(p_stack);
        return true;
    };
    ForEachStack(t_resolve, nullptr);
}

// ---- Saving.

ZVIOStatus ZVDispatcher::SaveStack(ZVStack *p_stack, ZVStringRef p_path, int32_t p_version)
{
    if (p_stack == nullptr)
        return kZVIOStatusError;
    // A script-only stack has no binary format version, so p_version is ignored for it.
    if (p_stack->IsScriptOnly())
        return SaveScriptOnlyStack(p_stack, p_path);

    // A negative version means that the caller asked for none and is passed on as UINT32_MAX; the
    // version actually written is chosen from that and the stack.
    uint32_t t_version = ZVStackFileSelectSaveVersion(p_stack, p_version < 0 ? UINT32_MAX : uint32_t(p_version));
    ZVIOStatus t_status = SaveBinaryStack(p_stack, p_path, int32_t(t_version));
    ZVLogicalFontTableClear();
    return t_status;
}

// The common end of a save that fails once its temporary file exists: the file is removed, and the
// error status is returned so that a caller can return the call itself. The target is not touched.
ZVIOStatus ZVDispatcher::SaveAbandon(ZVSystemFileHandle *&x_handle, ZVStringRef p_temporary)
{
    ZVSystemClose(x_handle);
    ZVSystemDeleteFile(p_temporary);
    return kZVIOStatusError;
}

ZVStringRef ZVDispatcher::SaveTargetPath(ZVStack *p_stack, ZVStringRef p_path)
{
    // A path given by the caller wins over the stack's own file name. The string returned is
    // borrowed, not retained, and null means that the reason is already in the script result.
    ZVStringRef t_path = p_path != nullptr && !ZVStringIsEmpty(p_path) ? p_path : p_stack->GetFileName();
    if (t_path == nullptr || ZVStringIsEmpty(t_path))
    {
        SetResultText(kZVDispatcherErrorNoFileName);
        return nullptr;
    }
    return t_path;
}

ZVIOStatus ZVDispatcher::SaveBinaryStack(ZVStack *p_stack, ZVStringRef p_path, int32_t p_version)
{
    ClearResult();
    if (ZVModeCheckSaveTarget(p_stack, p_path) != kZVIOStatusNormal)
        return kZVIOStatusError;

    ZVStringRef t_path = SaveTargetPath(p_stack, p_path);
    if (t_path == nullptr)
        return kZVIOStatusError;
    // Retained because it may be the stack's own file name, which SetFileName replaces at the end
    // of the save.
    ZVAutoRelease<ZVStringRef> t_target(ZVValueRetain(t_path));
    if (HasFolder(t_target.Get()) || (ZVSystemExists(t_target.Get(), true) && ZVSystemIsUnwritable(t_target.Get())))
    {
        SetResultText(kZVDispatcherErrorNoPermission);
        return kZVIOStatusError;
    }

    // The stack is written beside the target ("<path>~tmp") and takes the target's name only once it is
    // whole, so that a save that stops part way (a failed write, the process killed) leaves the previous
    // file under its name. The previous file gets a second name, the "~" backup, before the new one is
    // moved over it in one step: at every moment the path names a whole stack, the old or the new.
    ZVAutoRelease<ZVStringRef> t_backup, t_temporary;
    // For "/d/a.zv" the backup is "/d/a.zv~" and the temporary file "/d/a.zv~tmp". Both lie in the
    // target's folder, and so normally on the same disk, which a rename in one step needs.
    if (!ZVStringFormat(t_backup.Out(), "%@~", t_target.Get()) ||
        !ZVStringFormat(t_temporary.Out(), "%@~tmp", t_target.Get()))
        return kZVIOStatusError;

    // Files are created with the stack-file type while the stack is written.
    ZVStringRef t_old_type = g_engine.text_file_type;
    if (g_engine.stack_file_type != nullptr)
        g_engine.text_file_type = g_engine.stack_file_type;
    ZVSystemFileHandle *t_handle = nullptr;
    // A folder with the temporary name cannot be replaced, so the handle stays null and the save
    // ends with the open error. A file left there by an interrupted save is deleted first.
    if (!ZVSystemExists(t_temporary.Get(), false))
    {
        ZVSystemDeleteFile(t_temporary.Get());
        t_handle = ZVSystemOpenFile(t_temporary.Get(), kZVSystemOpenWrite, false, false, 0);
    }
    // Restored before the handle is tested, so that the early return does not leave the global
    // file type changed.
    g_engine.text_file_type = t_old_type;
    if (t_handle == nullptr)
    {
        SetResultText(kZVDispatcherErrorOpen);
        return kZVIOStatusError;
    }

    // The bytes reach the disk before the new file takes the target's name: otherwise a crash soon after
    // the save could leave the name on a file the kernel never wrote.
    if (WriteBinaryStackBody(t_handle, p_stack, uint32_t(p_version)) != kZVIOStatusNormal ||
        ZVSystemSync(t_handle) != kZVIOStatusNormal || !t_handle->Flush())
    {
        // The general text is only a fallback; a message already set by WriteBinaryStackBody
        // stays.
        if (ResultIsEmpty())
            SetResultText(kZVDispatcherErrorWrite);
        return SaveAbandon(t_handle, t_temporary.Get());
    }
    ZVSystemClose(t_handle);

    // An older backup is cleared out first so that the name is free. On a first save there is no
    // previous file, so no backup is made.
    ZVSystemDeleteFile(t_backup.Get());
    if (ZVSystemExists(t_target.Get(), true) && !ZVSystemBackupFile(t_target.Get(), t_backup.Get()))
    {
        SetResultText(kZVDispatcherErrorBackup);
        return SaveAbandon(t_handle, t_temporary.Get());
    }
    if (!ZVSystemReplaceFile(t_temporary.Get(), t_target.Get()))
    {
        // The path still holds the previous file; its second name goes.
        SetResultText(kZVDispatcherErrorWrite);
        SaveAbandon(t_handle, t_temporary.Get());
        ZVSystemDeleteFile(t_backup.Get());
        return kZVIOStatusError;
    }

    // 0777 less the creation mask; an execute bit goes wherever the mask removes the matching read bit.
    uint32_t t_mask = ZVSystemGetUmask();
    // A mask of 022 gives 0755. A mask of 026 first gives 0751; it removes the read bit for
    // others, so their execute bit goes as well and the result is 0750. The shifts 0, 3 and 6
    // stand for others, group and owner.
    uint32_t t_bits = 0777 & ~t_mask;
    for (uint32_t t_shift = 0; t_shift <= 6; t_shift += 3)
        if ((t_mask & (04u << t_shift)) != 0)
            t_bits &= ~(01u << t_shift);
    ZVSystemChangePermissions(t_target.Get(), t_bits);

    // The stack takes the new file name only once the file is in place, so after a failed save it
    // still names its previous file.
    p_stack->SetFileName(t_target.Get());
    // The previous file's last name: its name goes now, its blocks (which the disk may take a while to
    // free) after the save has returned.
    ZVSystemDeleteFileFreeingLater(t_backup.Get());
    return kZVIOStatusNormal;
}

// ---- Lookups across the main stacks.

ZVStack *ZVDispatcher::FindStackByName(ZVNameRef p_name)
{
    if (p_name == nullptr || ZVNameIsEmpty(p_name))
        return nullptr;
    if (m_stacks != nullptr)
    {
        ZVStack *t_stack = m_stacks;
        do
        {
            if (ZVStack *t_found = ZVStackFindSubstackByName(t_stack, p_name))
                return t_found;
            t_stack = NextStack(t_stack);
        } while (t_stack != m_stacks);

        t_stack = m_stacks;
        do
        {
            // Loading from stack files may change the main ring, so the next stack is read
            // beforehand and an emptied ring ends the walk.
            ZVStack *t_next = NextStack(t_stack);
            if (ZVStack *t_found = ZVStackLoadFromStackFiles(t_stack, p_name))
                return t_found;
            t_stack = t_next;
        } while (t_stack != m_stacks && m_stacks != nullptr);
    }

    // Loading from disk is a side effect of naming a stack: never in secure mode without disk access.
    if ((g_engine.security & kZVSecurityCategoryDisk) != 0)
        return nullptr;

    ZVStack *t_loaded = nullptr;
    // The name itself is first tried as a path, which also searches for its last component along
    // the search path. The stack is tested besides the status because a normal load may yield
    // none.
    if (LoadStackFile(ZVNameGetString(p_name), t_loaded) == kZVIOStatusNormal && t_loaded != nullptr)
        return t_loaded;

    ZVAutoRelease<ZVStringRef> t_base;
    if (!ZVStackLookupFileBaseName(p_name, t_base.Out()))
        return nullptr;
    // The first form that loads wins: for a base name of "tools", "tools.zv" is tried before
    // "tools.sov".
    static const char *const kForms[] = {"%@.zv", "%@.sov"};
    for (const char *t_form : kForms)
    {
        ZVAutoRelease<ZVStringRef> t_file;
        if (!ZVStringFormat(t_file.Out(), t_form, t_base.Get()))
            return nullptr;
        if (LoadStackFile(t_file.Get(), t_loaded) == kZVIOStatusNormal && t_loaded != nullptr)
            return t_loaded;
    }
    return nullptr;
}

ZVStack *ZVDispatcher::FindStackById(uint32_t p_id)
{
    if (m_stacks == nullptr)
        return nullptr;
    ZVStack *t_stack = m_stacks;
    do
    {
        if (ZVStack *t_found = ZVStackFindSubstackById(t_stack, p_id))
            return t_found;
        t_stack = NextStack(t_stack);
    } while (t_stack != m_stacks);
    return nullptr;
}

ZVStack *ZVDispatcher::FindStackByWindow(void *p_window)
{
    if (p_window == nullptr)
        return nullptr;
    // All three rings are searched, unlike in the lookups by id and name, since menu and transient
    // stacks have windows too. Main stacks come first.
    ZVStack *t_rings[] = {m_stacks, m_menu_stacks, m_transient_stacks};
    for (ZVStack *t_head : t_rings)
    {
        if (t_head == nullptr)
            continue;
        ZVStack *t_stack = t_head;
        do
        {
            if (ZVStack *t_found = ZVStackFindStackByWindowInFamily(t_stack, p_window))
                return t_found;
            t_stack = NextStack(t_stack);
        } while (t_stack != t_head);
    }
    return nullptr;
}

ZVStack *ZVDispatcher::FindStackByWindowId(uintptr_t p_window_id)
{
    // Platform window ids are the window records themselves on this host.
    return FindStackByWindow(reinterpret_cast<void *>(p_window_id));
}

// Asks each main stack's family in ring order and returns the first match, so where two families
// hold the same id, the earlier main stack wins.
ZVObject *ZVDispatcher::FindObjectById(uint32_t p_type, uint32_t p_id)
{
    if (m_stacks == nullptr)
        return nullptr;
    ZVStack *t_stack = m_stacks;
    do
    {
        if (ZVObject *t_found = ZVStackFindObjectByIdInFamily(t_stack, p_type, p_id))
            return t_found;
        t_stack = NextStack(t_stack);
    } while (t_stack != m_stacks);
    return nullptr;
}

ZVObject *ZVDispatcher::FindObjectByName(uint32_t p_type, ZVNameRef p_name)
{
    if (m_stacks == nullptr)
        return nullptr;
    ZVStack *t_stack = m_stacks;
    do
    {
        if (ZVObject *t_found = ZVStackFindObjectByNameInFamily(t_stack, p_type, p_name))
            return t_found;
        t_stack = NextStack(t_stack);
    } while (t_stack != m_stacks);
    // Images fetched by URL are not built here: no network image list exists in this build.
    return nullptr;
}

// Calls p_function for each main stack, followed by its substacks, until it returns false. The
// result is false only when the callback stopped the walk. The callback must not delete the main
// stack it is given, as that stack's substacks are read after the call, nor a ring's head, by
// which the loops know their end.
bool ZVDispatcher::ForEachStack(ZVDispatcherStackCallback p_function, void *p_context)
{
    if (m_stacks == nullptr)
        return true;
    ZVStack *t_stack = m_stacks;
    do
    {
        ZVStack *t_next = NextStack(t_stack);
        if (!p_function(t_stack, p_context))
            return false;
        if (ZVStack *t_head = t_stack->GetSubstacks())
        {
            ZVStack *t_sub = t_head;
            do
            {
                ZVStack *t_sub_next = NextStack(t_sub);
                if (!p_function(t_sub, p_context))
                    return false;
                t_sub = t_sub_next;
            } while (t_sub != t_head);
        }
        t_stack = t_next;
    } while (t_stack != m_stacks);
    return true;
}

// Visits substacks alone, not the main stacks, and only those whose owner is the main stack they
// hang under; others are passed over without stopping the walk.
bool ZVDispatcher::ForEachFamilySubstack(ZVDispatcherStackCallback p_function, void *p_context)
{
    if (m_stacks == nullptr)
        return true;
    ZVStack *t_stack = m_stacks;
    do
    {
        if (ZVStack *t_head = t_stack->GetSubstacks())
        {
            ZVStack *t_sub = t_head;
            do
            {
                ZVStack *t_sub_next = NextStack(t_sub);
                if (t_sub->GetOwner() == t_stack && !p_function(t_sub, p_context))
                    return false;
                t_sub = t_sub_next;
            } while (t_sub != t_head);
        }
        t_stack = NextStack(t_stack);
    } while (t_stack != m_stacks);
    return true;
}

// ---- Stacks waiting to be destroyed.

bool ZVDispatcher::QueueStackToDestroy(ZVStack *p_stack)
{
    for (uint32_t i = 0; i < m_to_destroy_count; i++)
        if (m_to_destroy[i].Get() == p_stack)
            return true;
    // The array is replaced by one a single slot longer, and the old one is freed only after its
    // handles have been copied.
    ZVObjectHandle *t_grown = new (std::nothrow) ZVObjectHandle[m_to_destroy_count + 1];
    if (t_grown == nullptr)
        return false;
    for (uint32_t i = 0; i < m_to_destroy_count; i++)
        t_grown[i].Set(m_to_destroy[i].Get());
    t_grown[m_to_destroy_count].Set(p_stack);
    delete[] m_to_destroy;
    m_to_destroy = t_grown;
    m_to_destroy_count += 1;
    return true;
}

// Closes the gaps in place and keeps the order. Taking B out of A, B, C copies C to slot 1, clears
// slot 2 and leaves a count of 2. A stack that is not queued changes nothing.
void ZVDispatcher::UnqueueStackToDestroy(ZVStack *p_stack)
{
    uint32_t t_kept = 0;
    for (uint32_t i = 0; i < m_to_destroy_count; i++)
        if (m_to_destroy[i].Get() != p_stack)
        {
            if (t_kept != i)
                m_to_destroy[t_kept].Set(m_to_destroy[i].Get());
            t_kept += 1;
        }
    for (uint32_t i = t_kept; i < m_to_destroy_count; i++)
        m_to_destroy[i].Set(nullptr);
    m_to_destroy_count = t_kept;
}

bool ZVDispatcher::HasStacksToDestroy() const
{
    return m_to_destroy_count != 0;
}

void ZVDispatcher::DestroyPendingStacks()
{
    while (m_to_destroy_count != 0)
    {
        // The entry is taken off and its handle cleared before the stack is destroyed, so the
        // queue is consistent if destroying it reaches the queue again. The last one queued goes
        // first.
        m_to_destroy_count -= 1;
        // The handle yields null when the stack was deleted by other means in the meantime; the
        // entry is then simply dropped.
        ZVStack *t_stack = ZVStackFromObject(m_to_destroy[m_to_destroy_count].Get());
        m_to_destroy[m_to_destroy_count].Set(nullptr);
        // Reopened or busy since it was queued: it stays.
        if (t_stack != nullptr && !t_stack->IsOpen() && t_stack->GetBusyCount() == 0 && t_stack != m_stacks)
            DestroyStack(t_stack, true);
    }
}

void ZVDispatcher::RequestDefaultStack(ZVStack *p_stack)
{
    // Only noted here and carried out by ApplyRequestedDefaultStack. A later request replaces an
    // earlier one, and DestroyStack withdraws a request for the stack it deletes.
    m_requested_default.Set(p_stack);
}

void ZVDispatcher::ApplyRequestedDefaultStack()
{
    // With no request, or when the requested stack has gone, the present default stays.
    if (ZVObject *t_stack = m_requested_default.Get())
    {
        ZVEngineSetDefaultStack(t_stack);
        m_requested_default.Set(nullptr);
    }
}

// ---- Life.

bool ZVDispatcherInitialize()
{
    // A second call keeps the existing dispatcher and its stacks. False means that there was no
    // memory for it.
    if (g_dispatcher != nullptr)
        return true;
    g_dispatcher = new (std::nothrow) ZVDispatcher();
    return g_dispatcher != nullptr;
}

void ZVDispatcherFinalize()
{
    ZVDispatcher *t_dispatcher = g_dispatcher;
    if (t_dispatcher == nullptr)
        return;
    // The global is cleared only after the delete, because stacks that go with the dispatcher may
    // still reach it through g_dispatcher to unlink themselves.
    delete t_dispatcher;
    g_dispatcher = nullptr;
}

// ---- Free forms.

// The root colours that objects inherit when no owner sets one: black text and marks on white, the
// engine's hilite colour (the plain screen has no look and feel to ask).
bool ZVDispatcherGetDefaultColor(uint32_t p_index, ZVColor &r_color)
{
    // Fore and bottom are black, hilite follows the engine's setting, and every other index gets
    // white. The answer is true for any index, so callers always receive a colour.
    switch (p_index)
    {
    case kZVObjectColorFore:
    case kZVObjectColorBottom:
        r_color = ZVColor{0, 0, 0};
        break;
    case kZVObjectColorHilite:
        r_color = g_engine.hilite_color;
        break;
    default:
        r_color = ZVColor{0xffff, 0xffff, 0xffff};
        break;
    }
    return true;
}

ZVTextStyle ZVDispatcherGetDefaultTextStyle()
{
    return kZVTextStylePlain;
}

ZVObject *ZVDispatcherGetHomeStack()
{
    return g_dispatcher != nullptr ? g_dispatcher->GetHomeStack() : nullptr;
}

bool ZVDispatcherIsTransientStack(ZVObject *p_stack)
{
    return g_dispatcher != nullptr && g_dispatcher->IsTransientStack(p_stack);
}

ZVObject *ZVDispatcherGetPopup()
{
    return g_dispatcher != nullptr ? g_dispatcher->GetActivePopup() : nullptr;
}

bool ZVDispatcherHasIconifiedStack()
{
    if (g_dispatcher == nullptr)
        return false;
    // The callback is turned round: it returns false at the first iconified stack, which stops the
    // walk. ForEachStack returning false therefore means that one was found, and with no stacks
    // loaded the answer is no.
    auto t_iconified = [](ZVStack *p_stack, void *) -> bool { return !p_stack->IsIconified(); };
    return !g_dispatcher->ForEachStack(t_iconified, nullptr);
}

bool ZVDispatcherHasStacksToDestroy()
{
    return g_dispatcher != nullptr && g_dispatcher->HasStacksToDestroy();
}

void ZVDispatcherDestroyPendingStacks()
{
    if (g_dispatcher != nullptr)
        g_dispatcher->DestroyPendingStacks();
}

void ZVDispatcherApplyRequestedDefaultStack()
{
    if (g_dispatcher != nullptr)
        g_dispatcher->ApplyRequestedDefaultStack();
}

bool ZVDispatcherHasMainStacks()
{
    return g_dispatcher != nullptr && g_dispatcher->GetStacks() != nullptr;
}

// Sends startUp to the current card of the top stack or, failing that, of the default stack. With
// neither, nothing is sent.
void ZVEngineStartUpMessage(bool p_check_first)
{
    if (p_check_first)
        ZVEngineRelaunchCheck();
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetTopStack());
    if (t_stack == nullptr)
        t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr)
        return;
    ZVCard *t_card = t_stack->GetCurrentCard();
    if (t_card == nullptr)
    {
        // The message needs a card to go to, so a stack without a current one is asked to provide
        // it; if there is still none, the message is not sent.
        t_stack->EnsureCard();
        t_card = t_stack->GetCurrentCard();
    }
    if (t_card == nullptr)
        return;
    // The state is set only around the message, so other code can tell that the stack is in the
    // middle of starting up. Message must come between the two calls.
    t_stack->SetState(kZVStackStateStartingUp, true);
    t_card->Message(ZVNAME("startUp"));
    t_stack->SetState(kZVStackStateStartingUp, false);
}
