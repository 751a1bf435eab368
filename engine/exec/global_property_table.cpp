// The global property table: the rows of the script core's settings and of the subsystems beside them, and
// the accessors of the core's rows.
#include "engine/exec/global_property_table.h"

#include "engine/exec/exec_dates.h"
#include "engine/exec/extension_loader.h"
#include "engine/exec/exec_folders.h"
#include "engine/exec/exec_math.h"
#include "engine/exec/exec_network.h"
#include "engine/exec/exec_put.h"
#include "engine/exec/exec_processes.h"
#include "engine/exec/exec_text.h"
#include "engine/exec/exec_pasteboard.h"
#include "engine/exec/global_setting_properties.h"
#include "engine/exec/printing_properties.h"
#include "engine/exec/interface_properties.h"
#include "engine/exec/library_mapping.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/redraw.h"
#include "engine/objects/object.h"
#include "engine/script/debugger.h"
#include "engine/media/audio_clip.h"
#include "engine/script/secure_mode.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/script/exec_context.h"
#include "engine/runtime/main_loop.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

namespace
{

// The least recursion limit, and the margin it keeps below the end of the stack.
constexpr uint32_t kZVRecursionLimitFloor = 65536;

// ---- The context's settings.

void GetCaseSensitive(ZVExecContext &x_context, void *, bool &r_value)
{
    // The unnamed void * is the slot for a target object that a row's accessors take. A global
    // property has no target, so these accessors leave it unnamed and work from the context or
    // from engine state alone.
    r_value = x_context.GetCaseSensitive();
}
// The value goes into the execution context, not into g_engine, so what the change reaches depends
// on the context the caller passes. The other settings in this group work the same way, in
// contrast to the locks further down, which are engine-wide.
void SetCaseSensitive(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetCaseSensitive(p_value);
}
// Kept separately from caseSensitive: each has its own accessor pair in the context, and neither
// setter here touches the other's value.
void GetFormSensitive(ZVExecContext &x_context, void *, bool &r_value)
{
    r_value = x_context.GetFormSensitive();
}
void SetFormSensitive(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetFormSensitive(p_value);
}
// The accessor carries an int32_t while the row's type is kZVPropertyTypeInt16. The narrowing to
// 16 bits happens outside this getter, so a change to the row's type also changes the range a
// script can use.
void GetCenturyCutoff(ZVExecContext &x_context, void *, int32_t &r_value)
{
    r_value = x_context.GetCutOff();
}
// The store has already limited the value to 16 bits; a negative cutoff keeps its bits, as the context's
// unsigned field always held them.
void SetCenturyCutoff(ZVExecContext &x_context, void *, int32_t p_value)
{
    // The conversion to uint16_t is modulo 65536 and so is defined for negative input too: 35 is
    // stored as 35, and -1 is stored as 65535.
    x_context.SetCutOff(uint16_t(p_value));
}

// Like the other plain bool settings of the context, this pair only passes the value through. It
// has no failure path and leaves the status alone.
void GetConvertOctals(ZVExecContext &x_context, void *, bool &r_value)
{
    r_value = x_context.GetConvertOctals();
}
void SetConvertOctals(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetConvertOctals(p_value);
}
void GetWholeMatches(ZVExecContext &x_context, void *, bool &r_value)
{
    r_value = x_context.GetWholeMatches();
}
// Takes effect by writing the context directly; nothing is cached in this layer, so
// GetWholeMatches on the same context reads the value straight back from there.
void SetWholeMatches(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetWholeMatches(p_value);
}
void GetUseSystemDate(ZVExecContext &x_context, void *, bool &r_value)
{
    r_value = x_context.GetUseSystemDate();
}
// Only the context is written. No engine-wide date state changes here, unlike the twelve-hour
// setting in row 44, whose accessors come from another part of the engine.
void SetUseSystemDate(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetUseSystemDate(p_value);
}
void GetUseUnicode(ZVExecContext &x_context, void *, bool &r_value)
{
    r_value = x_context.GetUseUnicode();
}
void SetUseUnicode(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetUseUnicode(p_value);
}

// Getters hand over a reference of their own; the setters of the context retain the new delimiter and
// release the old one, and do nothing when it is the same string.
void GetItemDelimiter(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // The retain pays for the reference the caller will release. Without it that release would
    // drop the context's own reference, and the context would be left pointing at a string that
    // may be gone.
    r_value = ZVValueRetain(x_context.GetItemDelimiter());
}
void SetItemDelimiter(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    // The text is handed on as given. Neither its length nor emptiness is checked in this
    // accessor, so any limit on a delimiter has to be kept before this call or inside the context.
    x_context.SetItemDelimiter(p_value);
}
// The column delimiter has its own field behind its own accessors. Setting itemDelimiter through
// SetItemDelimiter makes no call that would change this one, and the row in the table must name
// the matching pair.
void GetColumnDelimiter(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(x_context.GetColumnDelimiter());
}
void SetColumnDelimiter(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    x_context.SetColumnDelimiter(p_value);
}
void GetLineDelimiter(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // Same ownership as the item delimiter: the context keeps its reference and the caller gets
    // one more, which it must release exactly once.
    r_value = ZVValueRetain(x_context.GetLineDelimiter());
}
void SetLineDelimiter(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    x_context.SetLineDelimiter(p_value);
}
// The row delimiter is to the line delimiter what the column delimiter is to the item delimiter: a
// separate setting with its own accessors, not an alias of the other one.
void GetRowDelimiter(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(x_context.GetRowDelimiter());
}
void SetRowDelimiter(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    x_context.SetRowDelimiter(p_value);
}

// The format has three parts, so it travels as an untyped block instead of one of the table's
// scalar types. r_native must point to storage for a whole ZVEngineNumberFormat; the size for it
// is given by kZVEngineNumberFormatTypeInfo.
void GetNumberFormat(ZVExecContext &x_context, void *, void *r_native)
{
    // The cast is unchecked. It holds only as long as the numberFormat row names
    // kZVEngineNumberFormatTypeInfo, because that pairing is all that ties this void * to the
    // struct.
    ZVEngineNumberFormat &t_format = *static_cast<ZVEngineNumberFormat *>(r_native);
    t_format.width = x_context.GetNumberFormatWidth();
    t_format.trailing = x_context.GetNumberFormatTrailing();
    t_format.forced = x_context.GetNumberFormatForced();
}
// The reverse of GetNumberFormat. The struct it reads is the one NumberFormatParse fills from a
// script's text, so both must agree on the meaning of width, trailing and forced.
void SetNumberFormat(ZVExecContext &x_context, void *, void *p_native)
{
    const ZVEngineNumberFormat &t_format = *static_cast<const ZVEngineNumberFormat *>(p_native);
    // All three parts go in with one call, so the context is not left with the width of one format
    // and the trailing digits of another.
    x_context.SetNumberFormat(t_format.width, t_format.trailing, t_format.forced);
}

// Turns the text of a numberFormat into the native struct. The context is unnamed because this
// step reports nothing through it: no status is set here, whatever the text holds.
void NumberFormatParse(ZVExecContext &, ZVStringRef p_text, void *r_native)
{
    ZVEngineNumberFormat &t_format = *static_cast<ZVEngineNumberFormat *>(r_native);
    // The parts are written in place through references into r_native, so nothing is allocated
    // that NumberFormatFree would have to give back.
    ZVU_parse_number_format(p_text, t_format.width, t_format.trailing, t_format.forced);
}
// Builds the text that a script sees for a native format, undoing NumberFormatParse. On success
// r_text holds the new string. On failure the status is set to error, and a caller has to look at
// that status before it uses r_text.
void NumberFormatFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVEngineNumberFormat &t_format = *static_cast<const ZVEngineNumberFormat *>(p_native);
    // The text is composed from the three parts each time and not remembered from the last set, so
    // a script may read back a normalised spelling and not the exact text it gave.
    if (!ZVU_format_number_format(t_format.width, t_format.trailing, t_format.forced, r_text))
        x_context.SetStatus(kZVExecStatusError);
}
// Nothing needs releasing, because getting and parsing only fill in width, trailing and forced. A
// member that owned memory or a reference would have to be released here.
void NumberFormatFree(ZVExecContext &, void *) {}

// ---- Error texts, which the script core does not keep as properties.

void GetEmptyString(ZVExecContext &, void *, ZVStringRef &r_value)
{
    // The shared empty string is retained like any other value, since the caller releases what a
    // getter returns without asking which string it is. The two error-text rows that use this
    // getter have no setter.
    r_value = ZVValueRetain(kZVEmptyString);
}

// ---- Engine-wide settings.

// ---- The locks. Each is a plain engine flag but the screen's, whose lock count nests.

void GetLockCursor(ZVExecContext &, void *, bool &r_value)
{
    // Reads the flag in g_engine, so each context sees the same lock. There is one cursor lock for
    // the whole engine and not one for each script.
    r_value = g_engine.lock_cursor;
}
// A plain flag does not count its uses: after true, true, false the cursor is unlocked. This
// differs from the screen lock below, where the same three steps leave one lock standing.
void SetLockCursor(ZVExecContext &, void *, bool p_value)
{
    g_engine.lock_cursor = p_value;
}
// Reports only whether dialogs are locked. Which object hears of the errors is held elsewhere,
// through ZVEngineSetErrorDialogReceiver, and cannot be read through this property.
void GetLockErrorDialogs(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_error_dialogs;
}
void SetLockErrorDialogs(ZVExecContext &x_context, void *, bool p_value)
{
    // The object that locked them hears of the errors instead.
    g_engine.lock_error_dialogs = p_value;
    // This runs for either value, so the receiver follows the object of the context that set the
    // property last. A script that changes the lock therefore also changes where the errors are
    // reported.
    ZVEngineSetErrorDialogReceiver(x_context.GetObject());
}
void GetLockMenus(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_menus;
}
void SetLockMenus(ZVExecContext &, void *, bool p_value)
{
    // The flag must be written before the refresh. In the other order the menu bar would be
    // refreshed while g_engine still held the old lock state.
    g_engine.lock_menus = p_value;
    // The refresh runs on locking as well as on unlocking, and also when the value did not change,
    // so setting this property repeatedly has a cost that the plain flags do not have.
    ZVScreenRefreshMenuBar();
}
void GetLockMessages(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_messages;
}
// Changes the flag and nothing more: no message is sent or discarded at this point. Code that
// sends messages has to look at g_engine.lock_messages for itself.
void SetLockMessages(ZVExecContext &, void *, bool p_value)
{
    g_engine.lock_messages = p_value;
}
// The state of this lock is kept by the screen and reached through its two functions, so code that
// needs it must ask there and not look for a field in g_engine.
void GetLockMoves(ZVExecContext &, void *, bool &r_value)
{
    r_value = ZVScreenGetLockMoves();
}
void SetLockMoves(ZVExecContext &, void *, bool p_value)
{
    ZVScreenSetLockMoves(p_value);
}
void GetLockRecent(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_recent;
}
// A flag without nesting, like lockCursor. A handler that wants to leave the lock as it found it
// has to read the old value first and set that back.
void SetLockRecent(ZVExecContext &, void *, bool p_value)
{
    g_engine.lock_recent = p_value;
}
// Answers whether a lock is in force, not how many there are. After true, true, false it still
// gives true, since one of the two locks remains.
void GetLockScreen(ZVExecContext &, void *, bool &r_value)
{
    r_value = ZVRedrawIsScreenLocked();
}
// An assignment here is a step and not a state. A script that reads true, does some work and then
// sets true again has added a lock, and needs one more false to undo it. Each true must be matched
// by a false before the screen is free again.
void SetLockScreen(ZVExecContext &, void *, bool p_value)
{
    // True locks once more; false unlocks once, playing the visual effects that wait.
    if (p_value)
        ZVRedrawLockScreen();
    else
        ZVRedrawUnlockScreenWithEffects();
}


// Gives the size that was asked for, which can differ from the size the engine runs with. The
// effective form of the same property, served by GetEffectiveStackLimit, gives the latter.
void GetStackLimit(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = ZVEngineGetRequestedStackSize();
}
// Only the request is stored. The recursion limit is not recomputed here, and
// ZVEngineClampRecursionLimit measures against the size in use, so a new request does not by
// itself allow deeper recursion.
void SetStackLimit(ZVExecContext &, void *, uint32_t p_value)
{
    ZVEngineSetRequestedStackSize(p_value);
}
// Serves the row of stackLimit whose second field is true. That row has no setter: the size in use
// can be read but not assigned, while the plain form takes the request.
void GetEffectiveStackLimit(ZVExecContext &, void *, uint32_t &r_value)
{
    // This is the same figure from which ZVEngineClampRecursionLimit works out its ceiling, so a
    // script can use it to judge how high a recursionLimit can be accepted.
    r_value = ZVEngineGetStackSizeInUse();
}

// Gives the limit after clamping, so it may differ from the number a script set. For example,
// after a request of 1000 it gives 65536, if the stack has room and no more than 21845 bytes of it
// were used at the time.
void GetRecursionLimit(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_engine.recursion_limit;
}
// The clamp is applied once, when the value is set, and its result is stored. Later changes in
// stack use do not alter the stored limit, and an unsuitable request is adjusted without an error.
void SetRecursionLimit(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.recursion_limit = ZVEngineClampRecursionLimit(p_value);
}

// Secure mode is a one-way door: any value switches it on, so a script cannot argue its way back out.
void GetSecureMode(ZVExecContext &, void *, bool &r_value)
{
    // The comparison with the whole mask matters. In the security word a set bit forbids a
    // category, so a test for any set bit would report secure mode as soon as a single category
    // was closed. Only when all of them are forbidden is the answer true.
    r_value = (g_engine.security & kZVSecurityCategoriesAll) == kZVSecurityCategoriesAll;
}
void SetSecureMode(ZVExecContext &, void *, bool)
{
    // Two records are kept in step here: the secure_mode flag and the security word. GetSecureMode
    // reads only the word, so code that sets the flag alone would leave this property reading as
    // before.
    g_engine.secure_mode = true;
    // The word holds what is forbidden, so the full mask closes every category at once. After this
    // GetSecurityPermissions yields 0, an empty set.
    g_engine.security = kZVSecurityCategoriesAll;
}
// Lists the categories that exist, whatever their present state, which is why it reads the
// constant and not g_engine.security. A script can compare this list with securityPermissions to
// see what has been taken away.
void GetSecurityCategories(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = kZVSecurityCategoriesAll;
}
// The property speaks of what is allowed while the engine stores what is forbidden, so the word is
// inverted on the way out.
void GetSecurityPermissions(ZVExecContext &, void *, uint32_t &r_value)
{
    // The mask removes the high bits that the inversion turns on. With disk (bit 0) and process
    // (bit 2) forbidden the word is 5, and the result is the full mask without those two bits.
    // Without the mask, bits that have no tag in s_security_categories would be set as well.
    r_value = ~g_engine.security & kZVSecurityCategoriesAll;
}
// Permissions only ever shrink: a category left out is forbidden from now on, one named again stays as it
// was.
void SetSecurityPermissions(ZVExecContext &, void *, uint32_t p_value)
{
    // The OR is what makes this one-way, since it can set bits but not clear them. Suppose disk is
    // already forbidden (word 1) and a script asks for disk and network (value 3): the bits of all
    // other categories are added, network stays open, and disk stays forbidden although it was
    // named.
    g_engine.security |= ~p_value & kZVSecurityCategoriesAll;
}

void GetAddress(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // The address is asked for on each read and is not cached here, so each read can fail on its
    // own account.
    if (!ZVSystemGetAddress(r_value))
    {
        // Set to null so that a failed call does not pass on whatever it may have left in r_value.
        // The error status tells the caller that there is no value.
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// The engine-wide externals (the dispatcher's): the text set, and the packages (0), commands (1) and
// functions (2) of what it loaded. Secure mode without externals loads nothing and keeps no text.
void GetEngineExternals(ZVExecContext &, void *, ZVStringRef &r_value)
{
    // Having no dispatcher and having a dispatcher without externals both end up as null here, and
    // the next line turns both into the empty string. Reading this property therefore does not
    // fail.
    ZVStringRef t_text = g_dispatcher != nullptr ? g_dispatcher->GetExternals() : nullptr;
    // Whichever string is chosen, the dispatcher's or the shared empty one, it is retained, so the
    // caller can release the result in the same way in both cases.
    r_value = static_cast<ZVStringRef>(ZVValueRetain(t_text != nullptr ? t_text : kZVEmptyString));
}

void SetEngineExternals(ZVExecContext &, void *, ZVStringRef p_value)
{
    // Without a dispatcher there is nothing to hold the text. The assignment is dropped and the
    // status left alone, so the script is not told, just as the getter answers with the empty
    // string in that state.
    if (g_dispatcher == nullptr)
        return;
    // The permission is asked for at each assignment, so externals set before the category was
    // closed are not looked at until the next one. The dispatcher is called either way; when
    // loading is not allowed it gets null in place of the text.
    g_dispatcher->SetExternals(ZVSecureModeCanLoadExternal() ? p_value : nullptr);
}

// The kind of listing is a template argument because a row stores a plain function:
// GetEngineExternalListing<0>, <1> and <2> are three functions with three addresses, one for each
// of the rows 339 to 341. All three rows are read-only.
template <uint32_t What> void GetEngineExternalListing(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    r_value = nullptr;
    // A missing dispatcher counts as a failure here, unlike in GetEngineExternals, which answers
    // with an empty string. The null test must come first, since the call on the right goes
    // through the pointer.
    if (g_dispatcher == nullptr || !g_dispatcher->DescribeExternals(What, r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// The library stacks' short names, the one started last first.
void GetStacksInUse(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    // Cleared before anything can fail, so that each early return below leaves null together with
    // the error status and not an undefined reference.
    r_value = nullptr;
    // Owns the buffer in which the list is built and releases it on each way out, including the
    // early returns from inside the loop.
    ZVAutoRelease<ZVStringRef> t_lines;
    if (!ZVStringCreateMutable(0, t_lines.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Tracks whether a name has been written yet, which the loop counter cannot tell, because
    // entries may be skipped.
    bool t_first = true;
    // Counts down from the number of stacks to 1 and uses i - 1 as the index, because an unsigned
    // counter tested with i >= 0 would not stop. With stacks A, B and C started in that order the
    // result is C, B, A on three lines. With none in use the body does not run and the result is
    // an empty string.
    for (uint32_t i = ZVEngineGetUsedStackCount(); i > 0; i--)
    {
        ZVObject *t_stack = ZVEngineGetUsedStack(i - 1);
        // An entry without a stack is passed over before any separator is written. If B of A, B, C
        // were missing, the list would be C and A on two lines, with no blank line between them.
        if (t_stack == nullptr)
            continue;
        // Declared inside the loop so that each name is released before the next is fetched.
        // Outside it, one holder would have to be emptied by hand on each round.
        ZVAutoRelease<ZVStringRef> t_name;
        // The three steps depend on their order, which || guarantees: first the name is fetched,
        // then the separator goes in, then the name. The first failure stops the rest. Putting the
        // separator before each name but the first leaves no line end after the last one.
        if (!t_stack->GetNames(kZVObjectNameFormShortName, t_name.Out()) ||
            (!t_first && !ZVStringAppendNativeChar(t_lines, '\n')) || !ZVStringAppend(t_lines, t_name))
        {
            // One failure gives up the whole list. Since r_value is still null, the script gets an
            // error and not a shortened list that looks complete.
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        // Cleared only after a name has really been added, so skipped entries at the start do not
        // cause a leading line end.
        t_first = false;
    }
    // The caller gets a string of its own and not the growing buffer, which t_lines releases when
    // the function returns.
    if (!ZVStringCopy(t_lines, r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// traceStack names a stack: from the default stack (its family first); with none, among the open main
// stacks. An unknown name is an error and keeps the stack traced before.
void SetTraceStack(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    // An empty name is a valid value and not an error: it ends the restriction to one stack. It
    // has to be handled before the lookup, where an empty name would count as a name to find.
    if (ZVStringIsEmpty(p_value))
    {
        g_debug.trace_stack.Release();
        return;
    }
    // The default stack is where a relative name is looked up from, so the same name can lead to
    // different stacks when the defaultStack changes. The lookup happens now; what is kept is the
    // stack itself and not its name.
    ZVStack *t_default = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVStack *t_stack = nullptr;
    // The choice depends only on whether a default stack exists. If there is one and its search
    // finds nothing, the dispatcher is not asked as a second try, and the name counts as unknown.
    if (t_default != nullptr)
        t_stack = ZVStackFindStackByString(t_default, p_value);
    else if (g_dispatcher != nullptr)
    {
        // The dispatcher searches by name object and not by string, so one is made for the search
        // alone and released at the end of this block.
        ZVAutoRelease<ZVNameRef> t_name;
        // If the name object cannot be made, t_stack stays null and the function ends in the same
        // error as for a stack that does not exist.
        if (ZVNameCreate(p_value, t_name.Out()))
            t_stack = g_dispatcher->FindStackByName(t_name.Get());
    }
    // Catches each way of ending without a stack: no match, no name object, or neither a default
    // stack nor a dispatcher to ask.
    if (t_stack == nullptr)
    {
        // The text the script gave goes along with the error so that the report can show it. The
        // return that follows is needed, because execution would otherwise go on to overwrite
        // trace_stack with null.
        x_context.Throw(kZVExecErrorDebugNoTraceStack, p_value);
        return;
    }
    // Reached only with a stack that was found. The cast makes the assignment go through the
    // object type in which trace_stack holds its target, the same holder that the empty name
    // clears above.
    g_debug.trace_stack = static_cast<ZVObject *>(t_stack);
}

// The debugger's bodies take no target; these give them the shape of a row's accessors.
template <typename T, void (*F)(ZVExecContext &, T &)> void DebugGet(ZVExecContext &x_context, void *, T &r_value)
{
    // F is fixed at compile time, so each instance is an ordinary function with its own address,
    // as a row needs. For a string, the body's result passes straight through, including the
    // reference it hands to the caller.
    F(x_context, r_value);
}
// The counterpart for setters differs only in taking T by value. traceStack uses DebugGet but not
// this one, because its setter must first turn a name into a stack, which SetTraceStack does.
template <typename T, void (*F)(ZVExecContext &, T)> void DebugSet(ZVExecContext &x_context, void *, T p_value)
{
    // A string is passed on without a retain, so p_value still belongs to the caller, and a body
    // that wants to keep it must take its own reference.
    F(x_context, p_value);
}

// Tags and bits of the security word, in bit order.
const ZVExecSetTypeElement s_security_categories[] = {
    {"disk", 0},     {"network", 1},     {"process", 2},   {"registryRead", 3},
    {"registryWrite", 4}, {"printing", 5}, {"privacy", 6}, {"applescript", 7},
    {"doalternate", 8}, {"external", 9}, {"extension", 10},
};

} // namespace

// Describes the custom type of the numberFormat row. The size is that of the struct to which the
// parse and format functions and the row's two accessors cast their void *, so these must all
// change together if the struct is replaced.
const ZVExecCustomTypeInfo kZVEngineNumberFormatTypeInfo = {
    "Engine.NumberFormat", sizeof(ZVEngineNumberFormat), NumberFormatParse, NumberFormatFormat, NumberFormatFree,
};

// Turns the security word into a list of tags and back. The count is taken from the array, so a
// new category needs only its line there, but its bit must also lie within
// kZVSecurityCategoriesAll, or the masks in the permission accessors will drop it. The rows for
// securityPermissions and securityCategories share this description, so both use the same tags.
const ZVExecSetTypeInfo kZVEngineSecurityCategoriesTypeInfo = {
    "Engine.SecurityCategories",
    sizeof(s_security_categories) / sizeof(s_security_categories[0]),
    s_security_categories,
};

// Builds an ordinary row, such as {21, false, kZVPropertyTypeOptionalUInt32, nullptr, getter,
// setter, false, false, 0} for id 21. Rows that need other flags are written out in full: the
// second field is true for an effective form, the seventh is true in both stackLimit rows, and the
// eighth is true for rows read with a key. The type must fit the value parameter of the accessors,
// as with bool & for kZVPropertyTypeBool, since rows with many accessor signatures share one
// struct.
#define ZV_ROW(id, type, info, getter, setter)                                                                  \
    {                                                                                                          \
        id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, 0                           \
    }
// The setter is wrapped here and not inside ZV_ROW, so that a row can pass a bare nullptr when the
// property has no setter. An accessor with two template arguments needs its own parentheses, as in
// (DebugGet<bool, F>): the preprocessor does not see angle brackets as grouping and would split
// the argument at the comma.
#define ZV_SETTER(f) ZVPropertyAccessorOf(f)

// Sorted by id. The two rows of stackLimit serve its plain and its effective form.
static const ZVPropertyInfo s_global_rows[] = {
    ZV_ROW(kZVGlobalPropertyCaseSensitive, kZVPropertyTypeBool, nullptr, GetCaseSensitive,
           ZV_SETTER(SetCaseSensitive)),
    ZV_ROW(kZVGlobalPropertyFormSensitive, kZVPropertyTypeBool, nullptr, GetFormSensitive,
           ZV_SETTER(SetFormSensitive)),
    ZV_ROW(kZVGlobalPropertyCenturyCutoff, kZVPropertyTypeInt16, nullptr, GetCenturyCutoff,
           ZV_SETTER(SetCenturyCutoff)),
    ZV_ROW(kZVGlobalPropertyConvertOctals, kZVPropertyTypeBool, nullptr, GetConvertOctals,
           ZV_SETTER(SetConvertOctals)),
    ZV_ROW(kZVGlobalPropertyItemDelimiter, kZVPropertyTypeString, nullptr, GetItemDelimiter,
           ZV_SETTER(SetItemDelimiter)),
    ZV_ROW(kZVGlobalPropertyColumnDelimiter, kZVPropertyTypeString, nullptr, GetColumnDelimiter,
           ZV_SETTER(SetColumnDelimiter)),
    ZV_ROW(kZVGlobalPropertyLineDelimiter, kZVPropertyTypeString, nullptr, GetLineDelimiter,
           ZV_SETTER(SetLineDelimiter)),
    ZV_ROW(kZVGlobalPropertyRowDelimiter, kZVPropertyTypeString, nullptr, GetRowDelimiter,
           ZV_SETTER(SetRowDelimiter)),
    ZV_ROW(kZVGlobalPropertyNumberFormat, kZVPropertyTypeCustom, &kZVEngineNumberFormatTypeInfo, GetNumberFormat,
           ZV_SETTER(SetNumberFormat)),
    ZV_ROW(kZVGlobalPropertyWholeMatches, kZVPropertyTypeBool, nullptr, GetWholeMatches,
           ZV_SETTER(SetWholeMatches)),
    ZV_ROW(kZVGlobalPropertyUseSystemDate, kZVPropertyTypeBool, nullptr, GetUseSystemDate,
           ZV_SETTER(SetUseSystemDate)),
    ZV_ROW(kZVGlobalPropertyUseUnicode, kZVPropertyTypeBool, nullptr, GetUseUnicode, ZV_SETTER(SetUseUnicode)),
    ZV_ROW(21, kZVPropertyTypeOptionalUInt32, nullptr, ZVInterfaceGetCursor, ZV_SETTER(ZVInterfaceSetCursor)),
    ZV_ROW(22, kZVPropertyTypeUInt32, nullptr, ZVInterfaceGetDefaultCursor, ZV_SETTER(ZVInterfaceSetDefaultCursor)),
    ZV_ROW(23, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetSettingUnsigned<uint16_t, &ZVInterfaceSettings::drag_speed>), ZV_SETTER((ZVInterfaceSetSettingUnsigned<uint16_t, &ZVInterfaceSettings::drag_speed>))),
    ZV_ROW(24, kZVPropertyTypeUInt32, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::move_speed>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::move_speed>))),
    ZV_ROW(25, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEditBackground, ZV_SETTER(ZVInterfaceSetEditBackground)),
    ZV_ROW(26, kZVPropertyTypeString, nullptr, ZVInterfaceGetDefaultStack, ZV_SETTER(ZVInterfaceSetDefaultStack)),
    ZV_ROW(27, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(28, kZVPropertyTypeBool, nullptr, (ZVInterfaceGetSettingBool<&ZVInterfaceSettings::lock_colormap>), ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::lock_colormap>)),
    ZV_ROW(29, kZVPropertyTypeBool, nullptr, GetLockCursor, ZV_SETTER(SetLockCursor)),
    ZV_ROW(30, kZVPropertyTypeBool, nullptr, GetLockErrorDialogs, ZV_SETTER(SetLockErrorDialogs)),
    ZV_ROW(31, kZVPropertyTypeBool, nullptr, GetLockMenus, ZV_SETTER(SetLockMenus)),
    ZV_ROW(32, kZVPropertyTypeBool, nullptr, GetLockMessages, ZV_SETTER(SetLockMessages)),
    ZV_ROW(33, kZVPropertyTypeBool, nullptr, GetLockMoves, ZV_SETTER(SetLockMoves)),
    ZV_ROW(34, kZVPropertyTypeBool, nullptr, GetLockRecent, ZV_SETTER(SetLockRecent)),
    ZV_ROW(35, kZVPropertyTypeBool, nullptr, GetLockScreen, ZV_SETTER(SetLockScreen)),
    ZV_ROW(37, kZVPropertyTypeInt32, nullptr, ZVInterfaceGetBeepLoudness, ZV_SETTER(ZVInterfaceSetBeepLoudness)),
    ZV_ROW(38, kZVPropertyTypeInt32, nullptr, ZVInterfaceGetBeepPitch, ZV_SETTER(ZVInterfaceSetBeepPitch)),
    ZV_ROW(39, kZVPropertyTypeInt32, nullptr, ZVInterfaceGetBeepDuration, ZV_SETTER(ZVInterfaceSetBeepDuration)),
    ZV_ROW(40, kZVPropertyTypeString, nullptr, ZVInterfaceGetBeepSound, ZV_SETTER(ZVInterfaceSetBeepSound)),
    ZV_ROW(41, kZVPropertyTypeUInt32, nullptr, ZVMultimediaGetPlayLoudness, ZV_SETTER(ZVMultimediaSetPlayLoudness)),
    ZV_ROW(42, kZVPropertyTypeEnum, &kZVAudioClipPlayDestinationTypeInfo, ZVMultimediaGetPlayDestination, ZV_SETTER(ZVMultimediaSetPlayDestination)),
    ZV_ROW(43, kZVPropertyTypeString, nullptr, ZVFilesGetDefaultFolder, ZV_SETTER(ZVFilesSetDefaultFolder)),
    ZV_ROW(44, kZVPropertyTypeBool, nullptr, ZVEngineGetTwelveHourTime, ZV_SETTER(ZVEngineSetTwelveHourTime)),
    ZV_ROW(45, kZVPropertyTypeBool, nullptr, (ZVInterfaceGetSettingBool<&ZVInterfaceSettings::private_colors>), ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::private_colors>)),
    ZV_ROW(46, kZVPropertyTypeUInt32, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::idle_rate>), ZV_SETTER((ZVInterfaceSetEngineUnsignedAtLeast1<uint32_t, &ZVEngineGlobals::idle_rate>))),
    ZV_ROW(47, kZVPropertyTypeUInt32, nullptr, ZVInterfaceGetIdleTicks, ZV_SETTER(ZVInterfaceSetIdleTicks)),
    ZV_ROW(49, kZVPropertyTypeUInt32, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::blink_rate>), ZV_SETTER((ZVInterfaceSetEngineUnsignedAtLeast1<uint32_t, &ZVEngineGlobals::blink_rate>))),
    ZV_ROW(kZVGlobalPropertyRecursionLimit, kZVPropertyTypeUInt32, nullptr, GetRecursionLimit,
           ZV_SETTER(SetRecursionLimit)),
    ZV_ROW(51, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::repeat_rate>), ZV_SETTER((ZVInterfaceSetEngineUnsignedAtLeast1<uint32_t, &ZVEngineGlobals::repeat_rate>))),
    ZV_ROW(52, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::repeat_delay>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::repeat_delay>))),
    ZV_ROW(53, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::typing_rate>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::typing_rate>))),
    ZV_ROW(54, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::sync_rate>), ZV_SETTER((ZVInterfaceSetEngineUnsignedAtLeast1<uint32_t, &ZVEngineGlobals::sync_rate>))),
    ZV_ROW(55, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::effect_rate>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::effect_rate>))),
    ZV_ROW(56, kZVPropertyTypeBool, nullptr, ZVInterfaceGetSettingBool<&ZVInterfaceSettings::dont_use_ns>, ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::dont_use_ns>)),
    ZV_ROW(57, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::dont_use_qt>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::dont_use_qt>)),
    ZV_ROW(58, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::dont_use_qt_effects>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::dont_use_qt_effects>)),
    ZV_ROW(59, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::double_click_interval>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::double_click_interval>))),
    ZV_ROW(60, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint16_t, &ZVEngineGlobals::double_click_delta>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint16_t, &ZVEngineGlobals::double_click_delta>))),
    ZV_ROW(61, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::long_window_titles>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::long_window_titles>)),
    ZV_ROW(62, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::blind_typing>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::blind_typing>)),
    ZV_ROW(63, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::power_keys>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::power_keys>)),
    ZV_ROW(64, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::navigation_arrows>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::navigation_arrows>)),
    ZV_ROW(65, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::text_arrows>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::text_arrows>)),
    ZV_ROW(66, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::extend_key>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::extend_key>))),
    ZV_ROW(67, kZVPropertyTypeString, nullptr, ZVInterfaceGetColorMap, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(68, kZVPropertyTypeBool, nullptr, ZVInterfaceGetSettingBool<&ZVInterfaceSettings::screen_no_pixmaps>, ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::screen_no_pixmaps>)),
    ZV_ROW(69, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::pointer_focus>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::pointer_focus>)),
    ZV_ROW(70, kZVPropertyTypeBool, nullptr, ZVInterfaceGetSettingBool<&ZVInterfaceSettings::low_resolution_timers>, ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::low_resolution_timers>)),
    ZV_ROW(71, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::raise_menus>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::raise_menus>)),
    ZV_ROW(72, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::activate_palettes>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::activate_palettes>)),
    ZV_ROW(73, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::hide_palettes>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::hide_palettes>)),
    ZV_ROW(74, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::raise_palettes>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::raise_palettes>)),
    ZV_ROW(75, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::proportional_thumbs>, ZV_SETTER(ZVInterfaceSetEngineBoolRedraw<&ZVEngineGlobals::proportional_thumbs>)),
    ZV_ROW(76, kZVPropertyTypeBool, nullptr, ZVInterfaceGetSettingBool<&ZVInterfaceSettings::screen_shared_memory>, ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::screen_shared_memory>)),
    ZV_ROW(77, kZVPropertyTypeBool, nullptr, ZVInterfaceGetSettingBool<&ZVInterfaceSettings::screen_vc_shared_memory>, ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::screen_vc_shared_memory>)),
    ZV_ROW(78, kZVPropertyTypeString, nullptr, ZVMultimediaGetVideoClipPlayer, ZV_SETTER(ZVMultimediaSetVideoClipPlayer)),
    ZV_ROW(79, kZVPropertyTypeBool, nullptr, (DebugGet<bool, ZVDebuggingGetTraceAbort>),
           ZV_SETTER((DebugSet<bool, ZVDebuggingSetTraceAbort>))),
    ZV_ROW(80, kZVPropertyTypeInt32, nullptr, (DebugGet<int32_t, ZVDebuggingGetTraceDelay>),
           ZV_SETTER((DebugSet<int32_t, ZVDebuggingSetTraceDelay>))),
    ZV_ROW(81, kZVPropertyTypeBool, nullptr, (DebugGet<bool, ZVDebuggingGetTraceReturn>),
           ZV_SETTER((DebugSet<bool, ZVDebuggingSetTraceReturn>))),
    ZV_ROW(82, kZVPropertyTypeString, nullptr, (DebugGet<ZVStringRef, ZVDebuggingGetTraceStack>),
           ZV_SETTER(SetTraceStack)),
    ZV_ROW(83, kZVPropertyTypeUInt32, nullptr, (DebugGet<uint32_t, ZVDebuggingGetTraceUntil>),
           ZV_SETTER((DebugSet<uint32_t, ZVDebuggingSetTraceUntil>))),
    ZV_ROW(84, kZVPropertyTypeString, nullptr, ZVFilesGetShellCommand, ZV_SETTER(ZVFilesSetShellCommand)),
    ZV_ROW(85, kZVPropertyTypeString, nullptr, ZVPrintingGetAvailablePrinters, nullptr),
    ZV_ROW(86, kZVPropertyTypeString, nullptr, ZVPrintingGetCommand, ZV_SETTER(ZVPrintingSetCommand)),
    ZV_ROW(87, kZVPropertyTypeString, nullptr, ZVPrintingGetFontTable, ZV_SETTER(ZVPrintingSetFontTable)),
    ZV_ROW(88, kZVPropertyTypeBool, nullptr, ZVPrintingGetCardBorders, ZV_SETTER(ZVPrintingSetCardBorders)),
    ZV_ROW(89, kZVPropertyTypePoint32, nullptr, ZVPrintingGetGutters, ZV_SETTER(ZVPrintingSetGutters)),
    ZV_ROW(90, kZVPropertyTypeInt16X4, nullptr, ZVPrintingGetMargins, ZV_SETTER(ZVPrintingSetMargins)),
    ZV_ROW(91, kZVPropertyTypeBool, nullptr, ZVPrintingGetRotated, ZV_SETTER(ZVPrintingSetRotated)),
    ZV_ROW(92, kZVPropertyTypeBool, nullptr, ZVPrintingGetRowsFirst, ZV_SETTER(ZVPrintingSetRowsFirst)),
    ZV_ROW(93, kZVPropertyTypeDouble, nullptr, ZVPrintingGetScale, ZV_SETTER(ZVPrintingSetScale)),
    ZV_ROW(94, kZVPropertyTypeString, nullptr, ZVPrintingGetPrinterName, ZV_SETTER(ZVPrintingSetPrinterName)),
    ZV_ROW(95, kZVPropertyTypeBinaryString, nullptr, ZVPrintingGetPrinterSettings, ZV_SETTER(ZVPrintingSetPrinterSettings)),
    ZV_ROW(96, kZVPropertyTypeCustom, &kZVPrintingOutputTypeInfo, ZVPrintingGetOutput, ZV_SETTER(ZVPrintingSetOutput)),
    ZV_ROW(97, kZVPropertyTypeSet, &kZVPrintingPrinterFeaturesTypeInfo, ZVPrintingGetPrinterFeatures, nullptr),
    ZV_ROW(98, kZVPropertyTypeRectangle, nullptr, ZVPrintingGetPrintRect, nullptr),
    ZV_ROW(99, kZVPropertyTypePoint32, nullptr, ZVPrintingGetPaperSize, ZV_SETTER(ZVPrintingSetPaperSize)),
    ZV_ROW(100, kZVPropertyTypeEnum, &kZVPrintingOrientationTypeInfo, ZVPrintingGetOrientation, ZV_SETTER(ZVPrintingSetOrientation)),
    ZV_ROW(101, kZVPropertyTypeDouble, nullptr, ZVPrintingGetPaperScale, ZV_SETTER(ZVPrintingSetPaperScale)),
    ZV_ROW(102, kZVPropertyTypeRectangle32, nullptr, ZVPrintingGetPaperRect, nullptr),
    ZV_ROW(103, kZVPropertyTypeString, nullptr, ZVPrintingGetTitle, ZV_SETTER(ZVPrintingSetTitle)),
    ZV_ROW(104, kZVPropertyTypeBool, nullptr, ZVPrintingGetColors, ZV_SETTER(ZVPrintingSetColors)),
    ZV_ROW(105, kZVPropertyTypeUInt32, nullptr, ZVPrintingGetCopies, ZV_SETTER(ZVPrintingSetCopies)),
    ZV_ROW(106, kZVPropertyTypeBool, nullptr, ZVPrintingGetCollate, ZV_SETTER(ZVPrintingSetCollate)),
    ZV_ROW(107, kZVPropertyTypeEnum, &kZVPrintingDuplexTypeInfo, ZVPrintingGetDuplex, ZV_SETTER(ZVPrintingSetDuplex)),
    ZV_ROW(108, kZVPropertyTypeCustom, &kZVPrintingPageRangeTypeInfo, ZVPrintingGetRanges, ZV_SETTER(ZVPrintingSetRanges)),
    ZV_ROW(109, kZVPropertyTypeOptionalUInt32, nullptr, ZVPrintingGetPageNumber, nullptr),
    ZV_ROW(110, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(111, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(112, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(113, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(114, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(115, kZVPropertyTypeAny, nullptr, ZVInterfaceGetDialogData, ZV_SETTER(ZVInterfaceSetDialogData)),
    ZV_ROW(116, kZVPropertyTypeBool, nullptr, ZVPasteboardGetAcceptDrop, ZV_SETTER(ZVPasteboardSetAcceptDrop)),
    ZV_ROW(117, kZVPropertyTypeSet, &kZVPasteboardAllowableDragActionsTypeInfo, ZVPasteboardGetAllowableDragActions,
           ZV_SETTER(ZVPasteboardSetAllowableDragActions)),
    ZV_ROW(118, kZVPropertyTypeAny, nullptr, ZVPasteboardGetDragDataWhole, ZV_SETTER(ZVPasteboardSetDragDataWhole)),
    {118, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVPasteboardGetDragDataKeyed),
     ZVPropertyAccessorOf(ZVPasteboardSetDragDataKeyed), false, true, 0},
    ZV_ROW(119, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint16_t, &ZVEngineGlobals::drag_delta>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint16_t, &ZVEngineGlobals::drag_delta>))),
    ZV_ROW(120, kZVPropertyTypeEnum, &kZVPasteboardDragActionTypeInfo, ZVPasteboardGetDragAction,
           ZV_SETTER(ZVPasteboardSetDragAction)),
    ZV_ROW(121, kZVPropertyTypeUInt32, nullptr, ZVPasteboardGetDragImage, ZV_SETTER(ZVPasteboardSetDragImage)),
    ZV_ROW(122, kZVPropertyTypeOptionalPoint, nullptr, ZVPasteboardGetDragImageOffset,
           ZV_SETTER(ZVPasteboardSetDragImageOffset)),
    ZV_ROW(123, kZVPropertyTypeAny, nullptr, ZVPasteboardGetClipboardDataWhole,
           ZV_SETTER(ZVPasteboardSetClipboardDataWhole)),
    {123, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVPasteboardGetClipboardDataKeyed),
     ZVPropertyAccessorOf(ZVPasteboardSetClipboardDataKeyed), false, true, 0},
    ZV_ROW(124, kZVPropertyTypeString, nullptr, ZVInterfaceGetHcImportStat, ZV_SETTER(ZVInterfaceSetHcImportStat)),
    ZV_ROW(125, kZVPropertyTypeString, nullptr, ZVInterfaceGetScriptTextFont, ZV_SETTER(ZVInterfaceSetScriptTextFont)),
    ZV_ROW(126, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetSettingUnsigned<uint16_t, &ZVInterfaceSettings::script_text_size>), ZV_SETTER((ZVInterfaceSetSettingUnsigned<uint16_t, &ZVInterfaceSettings::script_text_size>))),
    ZV_ROW(127, kZVPropertyTypeEnum, &kZVInterfaceLookAndFeelTypeInfo, ZVInterfaceGetLookAndFeel, ZV_SETTER(ZVInterfaceSetLookAndFeel)),
    ZV_ROW(128, kZVPropertyTypePoint, nullptr, ZVInterfaceGetScreenMouseLoc, ZV_SETTER(ZVInterfaceSetScreenMouseLoc)),
    ZV_ROW(129, kZVPropertyTypeDouble, nullptr, ZVInterfaceGetEngineDouble<&ZVEngineGlobals::screen_gamma>, ZV_SETTER(ZVInterfaceSetEngineDouble<&ZVEngineGlobals::screen_gamma>)),
    ZV_ROW(130, kZVPropertyTypeUInt32, nullptr, ZVFilesGetUmask, ZV_SETTER(ZVFilesSetUmask)),
    ZV_ROW(131, kZVPropertyTypeString, nullptr, ZVInterfaceGetBufferMode, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(132, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::buffer_hidden_images>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::buffer_hidden_images>)),
    ZV_ROW(133, kZVPropertyTypeString, nullptr, ZVInterfaceGetBackdrop, ZV_SETTER(ZVInterfaceSetBackdrop)),
    ZV_ROW(134, kZVPropertyTypeBool, nullptr, ZVInterfaceGetFalse, ZV_SETTER(ZVInterfaceIgnoreBool)),
    ZV_ROW(kZVGlobalPropertyAllowInterrupts, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::allow_interrupts>,
           ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::allow_interrupts>)),
    ZV_ROW(kZVGlobalPropertyExplicitVariables, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::explicit_variables>,
           ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::explicit_variables>)),
    ZV_ROW(kZVGlobalPropertyPreserveVariables, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::preserve_variables>,
           ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::preserve_variables>)),
    ZV_ROW(138, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::system_file_selector>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::system_file_selector>)),
    ZV_ROW(139, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::system_color_selector>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::system_color_selector>)),
    ZV_ROW(140, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::system_print_selector>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::system_print_selector>)),
    ZV_ROW(141, kZVPropertyTypeString, nullptr, ZVFilesGetFileType, ZV_SETTER(ZVFilesSetFileType)),
    ZV_ROW(142, kZVPropertyTypeString, nullptr, ZVInterfaceGetStackFileType, ZV_SETTER(ZVInterfaceSetStackFileType)),
    ZV_ROW(143, kZVPropertyTypeCustom, &kZVInterfaceStackFileVersionTypeInfo, ZVInterfaceGetStackFileVersion, ZV_SETTER(ZVInterfaceSetStackFileVersion)),
    ZV_ROW(kZVGlobalPropertySecureMode, kZVPropertyTypeBool, nullptr, GetSecureMode, ZV_SETTER(SetSecureMode)),
    ZV_ROW(146, kZVPropertyTypeString, nullptr, ZVFilesGetSerialControlString,
           ZV_SETTER(ZVFilesSetSerialControlString)),
    ZV_ROW(147, kZVPropertyTypeString, nullptr, ZVInterfaceGetTool, ZV_SETTER(ZVInterfaceSetTool)),
    ZV_ROW(148, kZVPropertyTypeBool, nullptr, ZVInterfaceGetTrue, ZV_SETTER(ZVInterfaceIgnoreBool)),
    ZV_ROW(149, kZVPropertyTypeBool, nullptr, (ZVInterfaceGetSettingBool<&ZVInterfaceSettings::edit_scripts>), ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::edit_scripts>)),
    ZV_ROW(150, kZVPropertyTypeBool, nullptr, (ZVInterfaceGetSettingBool<&ZVInterfaceSettings::color_world>), ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::color_world>)),
    ZV_ROW(151, kZVPropertyTypeUInt16, nullptr, ZVInterfaceGetLineSize, ZV_SETTER(ZVInterfaceSetLineSize)),
    ZV_ROW(152, kZVPropertyTypeUInt16, nullptr, ZVInterfaceGetLineSize, ZV_SETTER(ZVInterfaceSetLineSize)),
    ZV_ROW(153, kZVPropertyTypeBool, nullptr, (ZVInterfaceGetSettingBool<&ZVInterfaceSettings::allow_key_in_field>), ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::allow_key_in_field>)),
    ZV_ROW(154, kZVPropertyTypeBool, nullptr, (ZVInterfaceGetSettingBool<&ZVInterfaceSettings::remap_color>), ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::remap_color>)),
    ZV_ROW(155, kZVPropertyTypeBool, nullptr, ZVFilesGetHideConsoleWindows, ZV_SETTER(ZVFilesSetHideConsoleWindows)),
    ZV_ROW(156, kZVPropertyTypeString, nullptr, ZVNetworkGetFtpProxy, ZV_SETTER(ZVNetworkSetFtpProxy)),
    ZV_ROW(157, kZVPropertyTypeString, nullptr, ZVNetworkGetHttpHeaders, ZV_SETTER(ZVNetworkSetHttpHeaders)),
    ZV_ROW(158, kZVPropertyTypeString, nullptr, ZVNetworkGetHttpProxy, ZV_SETTER(ZVNetworkSetHttpProxy)),
    ZV_ROW(159, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::show_invisibles>, ZV_SETTER(ZVInterfaceSetEngineBoolRedraw<&ZVEngineGlobals::show_invisibles>)),
    ZV_ROW(160, kZVPropertyTypeUInt32, nullptr, ZVNetworkGetSocketTimeoutInterval,
           ZV_SETTER(ZVNetworkSetSocketTimeoutInterval)),
    ZV_ROW(161, kZVPropertyTypeInt32, nullptr, ZVEngineGetRandomSeed, ZV_SETTER(ZVEngineSetRandomSeed)),
    ZV_ROW(162, kZVPropertyTypeString, nullptr, ZVInterfaceGetDefaultMenubar, ZV_SETTER(ZVInterfaceSetDefaultMenubar)),
    ZV_ROW(163, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorAccent>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorAccent>)),
    ZV_ROW(164, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::jpeg_quality>), ZV_SETTER(ZVInterfaceSetJpegQuality)),
    ZV_ROW(165, kZVPropertyTypeString, nullptr, ZVInterfaceGetLzwKey, ZV_SETTER(ZVInterfaceSetLzwKey)),
    ZV_ROW(166, kZVPropertyTypeEnum, &kZVInterfacePaintCompressionTypeInfo, ZVInterfaceGetPaintCompression, ZV_SETTER(ZVInterfaceSetPaintCompression)),
    ZV_ROW(167, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::emacs_key_bindings>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::emacs_key_bindings>)),
    ZV_ROW(168, kZVPropertyTypeUInt32, nullptr, ZVMultimediaGetSoundChannel, ZV_SETTER(ZVMultimediaSetSoundChannel)),
    ZV_ROW(169, kZVPropertyTypeBool, nullptr, ZVInterfaceGetSettingBool<&ZVInterfaceSettings::relayer_grouped_controls>, ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::relayer_grouped_controls>)),
    ZV_ROW(170, kZVPropertyTypeBool, nullptr, ZVInterfaceGetSettingBool<&ZVInterfaceSettings::select_grouped_controls>, ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::select_grouped_controls>)),
    ZV_ROW(171, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorSelectionHandle>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorSelectionHandle>)),
    ZV_ROW(172, kZVPropertyTypeEnum, &kZVInterfaceSelectionModeTypeInfo, ZVInterfaceGetSelectionMode, ZV_SETTER(ZVInterfaceSetSelectionMode)),
    ZV_ROW(173, kZVPropertyTypeRectangle, nullptr, ZVInterfaceGetWindowBoundingRect, ZV_SETTER(ZVInterfaceSetWindowBoundingRect)),
    ZV_ROW(174, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorLink>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorLink>)),
    ZV_ROW(175, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorLinkHilite>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorLinkHilite>)),
    ZV_ROW(176, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorLinkVisited>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorLinkVisited>)),
    ZV_ROW(177, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::underline_links>, ZV_SETTER(ZVInterfaceSetEngineBoolRedraw<&ZVEngineGlobals::underline_links>)),
    ZV_ROW(178, kZVPropertyTypeBool, nullptr, ZVInterfaceGetFalse, ZV_SETTER(ZVInterfaceIgnoreBool)),
    ZV_ROW(179, kZVPropertyTypeDouble, nullptr, ZVMultimediaGetRecordRate, ZV_SETTER(ZVMultimediaSetRecordRate)),
    ZV_ROW(180, kZVPropertyTypeUInt16, nullptr, ZVMultimediaGetRecordChannels, ZV_SETTER(ZVMultimediaSetRecordChannels)),
    ZV_ROW(181, kZVPropertyTypeUInt16, nullptr, ZVMultimediaGetRecordSampleSize, ZV_SETTER(ZVMultimediaSetRecordSampleSize)),
    ZV_ROW(182, kZVPropertyTypeString, nullptr, ZVMultimediaGetRecordCompression, ZV_SETTER(ZVMultimediaSetRecordCompression)),
    ZV_ROW(183, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(184, kZVPropertyTypeString, nullptr, ZVMultimediaGetRecordInput, ZV_SETTER(ZVMultimediaSetRecordInput)),
    ZV_ROW(185, kZVPropertyTypeString, nullptr, (DebugGet<ZVStringRef, ZVDebuggingGetBreakpoints>),
           ZV_SETTER((DebugSet<ZVStringRef, ZVDebuggingSetBreakpoints>))),
    ZV_ROW(186, kZVPropertyTypeString, nullptr, (DebugGet<ZVStringRef, ZVDebuggingGetDebugContext>),
           ZV_SETTER((DebugSet<ZVStringRef, ZVDebuggingSetDebugContext>))),
    ZV_ROW(187, kZVPropertyTypeString, nullptr, (DebugGet<ZVStringRef, ZVDebuggingGetExecutionContexts>),
           nullptr),
    ZV_ROW(188, kZVPropertyTypeBool, nullptr, (DebugGet<bool, ZVDebuggingGetMessageMessages>),
           ZV_SETTER((DebugSet<bool, ZVDebuggingSetMessageMessages>))),
    ZV_ROW(189, kZVPropertyTypeString, nullptr, (DebugGet<ZVStringRef, ZVDebuggingGetWatchedVariables>),
           ZV_SETTER((DebugSet<ZVStringRef, ZVDebuggingSetWatchedVariables>))),
    ZV_ROW(190, kZVPropertyTypeString, nullptr, (DebugGet<ZVStringRef, ZVDebuggingGetLogMessage>),
           ZV_SETTER((DebugSet<ZVStringRef, ZVDebuggingSetLogMessage>))),
    ZV_ROW(191, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::allow_inline_input>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::allow_inline_input>)),
    ZV_ROW(192, kZVPropertyTypeString, nullptr, ZVSecurityGetSslCertificates, ZV_SETTER(ZVSecuritySetSslCertificates)),
    ZV_ROW(193, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::hide_backdrop>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::hide_backdrop>)),
    ZV_ROW(194, kZVPropertyTypeUInt32, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::qt_idle_rate>), ZV_SETTER((ZVInterfaceSetEngineUnsignedAtLeast1<uint32_t, &ZVEngineGlobals::qt_idle_rate>))),
    ZV_ROW(195, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::raise_windows>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::raise_windows>)),
    ZV_ROW(196, kZVPropertyTypeEnum, &kZVInterfaceProcessTypeTypeInfo, ZVInterfaceGetProcessType, ZV_SETTER(ZVInterfaceSetProcessType)),
    ZV_ROW(197, kZVPropertyTypeEnum, &kZVServerErrorModeTypeInfo, ZVServerGetErrorMode, ZV_SETTER(ZVServerSetEnum)),
    ZV_ROW(198, kZVPropertyTypeString, nullptr, ZVInterfaceGetIconMenu, ZV_SETTER(ZVInterfaceSetIconMenu)),
    ZV_ROW(199, kZVPropertyTypeUInt32, nullptr, (ZVInterfaceGetSettingUnsigned<uint32_t, &ZVInterfaceSettings::status_icon>),
           ZV_SETTER(ZVInterfaceSetStatusIcon)),
    ZV_ROW(200, kZVPropertyTypeString, nullptr, ZVInterfaceGetStatusIconMenu, ZV_SETTER(ZVInterfaceSetStatusIconMenu)),
    ZV_ROW(201, kZVPropertyTypeString, nullptr, ZVInterfaceGetStatusIconToolTip, ZV_SETTER(ZVInterfaceSetStatusIconToolTip)),
    ZV_ROW(202, kZVPropertyTypeEnum, &kZVServerOutputTextEncodingTypeInfo, ZVServerGetOutputTextEncoding,
           ZV_SETTER(ZVServerSetEnum)),
    ZV_ROW(203, kZVPropertyTypeEnum, &kZVServerOutputLineEndingsTypeInfo, ZVServerGetOutputLineEndings,
           ZV_SETTER(ZVServerSetEnum)),
    ZV_ROW(204, kZVPropertyTypeString, nullptr, ZVServerGetEmptyString, ZV_SETTER(ZVServerSetString)),
    ZV_ROW(205, kZVPropertyTypeUInt32, nullptr, ZVServerGetSessionLifetime, ZV_SETTER(ZVServerSetSessionLifetime)),
    ZV_ROW(206, kZVPropertyTypeString, nullptr, ZVServerGetEmptyString, ZV_SETTER(ZVServerSetString)),
    ZV_ROW(207, kZVPropertyTypeString, nullptr, ZVServerGetEmptyString, ZV_SETTER(ZVServerSetString)),
    ZV_ROW(kZVGlobalPropertyScriptExecutionErrors, kZVPropertyTypeString, nullptr, GetEmptyString, nullptr),
    ZV_ROW(kZVGlobalPropertyScriptParsingErrors, kZVPropertyTypeString, nullptr, GetEmptyString, nullptr),
    ZV_ROW(210, kZVPropertyTypeString, nullptr, ZVNetworkGetDefaultNetworkInterface,
           ZV_SETTER(ZVNetworkSetDefaultNetworkInterface)),
    ZV_ROW(211, kZVPropertyTypeUInt32, nullptr, (ZVInterfaceGetSettingUnsigned<uint32_t, &ZVInterfaceSettings::image_cache_limit>), ZV_SETTER((ZVInterfaceSetSettingUnsigned<uint32_t, &ZVInterfaceSettings::image_cache_limit>))),
    ZV_ROW(212, kZVPropertyTypeUInt32, nullptr, ZVInterfaceGetImageCacheUsage, nullptr),
    ZV_ROW(kZVGlobalPropertyAddress, kZVPropertyTypeString, nullptr, GetAddress, nullptr),
    ZV_ROW(kZVGlobalPropertyStacksInUse, kZVPropertyTypeString, nullptr, GetStacksInUse, nullptr),
    ZV_ROW(215, kZVPropertyTypeString, nullptr, ZVNetworkGetNetworkInterfaces, nullptr),
    ZV_ROW(216, kZVPropertyTypeString, nullptr, ZVEngineGetFontFilesInUse, nullptr),
    ZV_ROW(241, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorHilite>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorHilite>)),
    ZV_ROW(277, kZVPropertyTypeUInt32, nullptr, ZVInterfaceGetBrush, ZV_SETTER(ZVInterfaceSetBrush)),
    ZV_ROW(278, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorBrush>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorBrush>)),
    ZV_ROW(279, kZVPropertyTypeOptionalUInt32, nullptr, ZVInterfaceGetBrushPattern, ZV_SETTER(ZVInterfaceSetBrushPattern)),
    ZV_ROW(280, kZVPropertyTypeAny, nullptr, ZVInterfaceGetEmptyValue, ZV_SETTER(ZVInterfaceIgnoreValue)),
    ZV_ROW(281, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::centered>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::centered>)),
    ZV_ROW(282, kZVPropertyTypeUInt32, nullptr, ZVInterfaceGetEraser, ZV_SETTER(ZVInterfaceSetEraser)),
    ZV_ROW(283, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::filled>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::filled>)),
    ZV_ROW(284, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::grid>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::grid>)),
    ZV_ROW(285, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint16_t, &ZVEngineGlobals::grid_size>), ZV_SETTER(ZVInterfaceSetGridSize)),
    ZV_ROW(286, kZVPropertyTypeUInt16, nullptr, ZVInterfaceGetLineSize, ZV_SETTER(ZVInterfaceSetLineSize)),
    ZV_ROW(287, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::multiple>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::multiple>)),
    ZV_ROW(288, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint16_t, &ZVEngineGlobals::multi_space>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint16_t, &ZVEngineGlobals::multi_space>))),
    ZV_ROW(289, kZVPropertyTypeCustom, &kZVInterfaceNamedColorTypeInfo, ZVInterfaceGetNamedColor<kZVInterfaceColorPen>, ZV_SETTER(ZVInterfaceSetNamedColor<kZVInterfaceColorPen>)),
    ZV_ROW(290, kZVPropertyTypeOptionalUInt32, nullptr, ZVInterfaceGetPenPattern, ZV_SETTER(ZVInterfaceSetPenPattern)),
    ZV_ROW(291, kZVPropertyTypeAny, nullptr, ZVInterfaceGetEmptyValue, ZV_SETTER(ZVInterfaceIgnoreValue)),
    ZV_ROW(293, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::poly_sides>), ZV_SETTER(ZVInterfaceSetPolySides)),
    ZV_ROW(294, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::slices>), ZV_SETTER(ZVInterfaceSetSlices)),
    ZV_ROW(295, kZVPropertyTypeUInt32, nullptr, ZVInterfaceGetSpray, ZV_SETTER(ZVInterfaceSetSpray)),
    ZV_ROW(296, kZVPropertyTypeBool, nullptr, ZVInterfaceGetEngineBool<&ZVEngineGlobals::round_ends>, ZV_SETTER(ZVInterfaceSetEngineBool<&ZVEngineGlobals::round_ends>)),
    ZV_ROW(297, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, nullptr),
    ZV_ROW(298, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(299, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(300, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(312, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::user_level>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::user_level>))),
    ZV_ROW(318, kZVPropertyTypeBool, nullptr, ZVInterfaceGetUserModify, ZV_SETTER(ZVInterfaceSetUserModify)),
    ZV_ROW(330, kZVPropertyTypeString, nullptr, ZVInterfaceGetRecentCards, nullptr),
    ZV_ROW(331, kZVPropertyTypeString, nullptr, ZVInterfaceGetRecentNames, nullptr),
    ZV_ROW(338, kZVPropertyTypeString, nullptr, GetEngineExternals, ZV_SETTER(SetEngineExternals)),
    ZV_ROW(339, kZVPropertyTypeString, nullptr, GetEngineExternalListing<0>, nullptr),
    ZV_ROW(340, kZVPropertyTypeString, nullptr, GetEngineExternalListing<1>, nullptr),
    ZV_ROW(341, kZVPropertyTypeString, nullptr, GetEngineExternalListing<2>, nullptr),
    ZV_ROW(368, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::tooltip_delay>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::tooltip_delay>))),
    ZV_ROW(369, kZVPropertyTypeString, nullptr, ZVInterfaceGetMenuBar, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(474, kZVPropertyTypeUInt32, nullptr, (ZVInterfaceGetSettingUnsigned<uint32_t, &ZVInterfaceSettings::icon>),
           ZV_SETTER((ZVInterfaceSetSettingUnsigned<uint32_t, &ZVInterfaceSettings::icon>))),
    ZV_ROW(525, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::start_angle>), ZV_SETTER(ZVInterfaceSetStartAngle)),
    ZV_ROW(526, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::arc_angle>), ZV_SETTER(ZVInterfaceSetArcAngle)),
    ZV_ROW(527, kZVPropertyTypeUInt16, nullptr, (ZVInterfaceGetEngineUnsigned<uint32_t, &ZVEngineGlobals::round_radius>), ZV_SETTER((ZVInterfaceSetEngineUnsigned<uint32_t, &ZVEngineGlobals::round_radius>))),
    ZV_ROW(533, kZVPropertyTypeItemsOfInteger, nullptr, ZVInterfaceGetDashes, ZV_SETTER(ZVInterfaceSetDashes)),
    ZV_ROW(588, kZVPropertyTypeBool, nullptr, (ZVInterfaceGetSettingBool<&ZVInterfaceSettings::allow_field_redraw>), ZV_SETTER(ZVInterfaceSetSettingBool<&ZVInterfaceSettings::allow_field_redraw>)),
    ZV_ROW(618, kZVPropertyTypeInt32, nullptr, (ZVInterfaceGetSettingSigned<int32_t, &ZVInterfaceSettings::sov_runtime_behaviour>), ZV_SETTER((ZVInterfaceSetSettingSigned<int32_t, &ZVInterfaceSettings::sov_runtime_behaviour>))),
    ZV_ROW(619, kZVPropertyTypeString, nullptr, ZVNetworkGetUrlResponse, nullptr),
    ZV_ROW(kZVGlobalPropertySecurityPermissions, kZVPropertyTypeSet, &kZVEngineSecurityCategoriesTypeInfo,
           GetSecurityPermissions, ZV_SETTER(SetSecurityPermissions)),
    ZV_ROW(kZVGlobalPropertySecurityCategories, kZVPropertyTypeSet, &kZVEngineSecurityCategoriesTypeInfo,
           GetSecurityCategories, nullptr),
    {kZVGlobalPropertyStackLimit, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetStackLimit),
     ZVPropertyAccessorOf(SetStackLimit), true, false, 0},
    {kZVGlobalPropertyStackLimit, true, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetEffectiveStackLimit),
     nullptr, true, false, 0},
    ZV_ROW(625, kZVPropertyTypeString, nullptr, ZVFilesGetEngineFolderProperty, nullptr),
    ZV_ROW(626, kZVPropertyTypeString, nullptr, ZVFilesGetTemporaryFolderProperty, nullptr),
    ZV_ROW(627, kZVPropertyTypeString, nullptr, ZVFilesGetDocumentsFolderProperty, nullptr),
    ZV_ROW(628, kZVPropertyTypeString, nullptr, ZVFilesGetDesktopFolderProperty, nullptr),
    ZV_ROW(629, kZVPropertyTypeString, nullptr, ZVFilesGetHomeFolderProperty, nullptr),
    ZV_ROW(633, kZVPropertyTypeBool, nullptr, ZVNetworkGetAllowDatagramBroadcasts,
           ZV_SETTER(ZVNetworkSetAllowDatagramBroadcasts)),
    ZV_ROW(638, kZVPropertyTypeString, nullptr, ZVInterfaceGetColorDialogColors,
           ZV_SETTER(ZVInterfaceSetColorDialogColors)),
    ZV_ROW(639, kZVPropertyTypeDouble, nullptr, ZVInterfaceGetPixelScale, ZV_SETTER(ZVInterfaceSetPixelScale)),
    ZV_ROW(640, kZVPropertyTypeDouble, nullptr, ZVInterfaceGetSystemPixelScale, nullptr),
    ZV_ROW(641, kZVPropertyTypeBool, nullptr, ZVInterfaceGetUsePixelScaling, ZV_SETTER(ZVInterfaceSetUsePixelScaling)),
    ZV_ROW(642, kZVPropertyTypeDouble, nullptr, ZVInterfaceGetScreenPixelScale, nullptr),
    ZV_ROW(643, kZVPropertyTypeString, nullptr, ZVInterfaceGetScreenPixelScales, nullptr),
    ZV_ROW(661, kZVPropertyTypeString, nullptr, ZVInterfaceGetEmptyText, ZV_SETTER(ZVInterfaceIgnoreString)),
    ZV_ROW(735, kZVPropertyTypeString, nullptr, ZVExtensionGetLoadedExtensions, nullptr),
    ZV_ROW(736, kZVPropertyTypeAny, nullptr, ZVPasteboardGetRawClipboardDataWhole, ZV_SETTER(ZVPasteboardSetRawClipboardDataWhole)),
    {736, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVPasteboardGetRawClipboardDataKeyed),
     ZVPropertyAccessorOf(ZVPasteboardSetRawClipboardDataKeyed), false, true, 0},
    ZV_ROW(737, kZVPropertyTypeAny, nullptr, ZVPasteboardGetRawDragDataWhole, ZV_SETTER(ZVPasteboardSetRawDragDataWhole)),
    {737, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVPasteboardGetRawDragDataKeyed),
     ZVPropertyAccessorOf(ZVPasteboardSetRawDragDataKeyed), false, true, 0},
    ZV_ROW(738, kZVPropertyTypeAny, nullptr, ZVPasteboardGetFullClipboardDataWhole, ZV_SETTER(ZVPasteboardSetFullClipboardDataWhole)),
    {738, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVPasteboardGetFullClipboardDataKeyed),
     ZVPropertyAccessorOf(ZVPasteboardSetFullClipboardDataKeyed), false, true, 0},
    ZV_ROW(739, kZVPropertyTypeAny, nullptr, ZVPasteboardGetFullDragDataWhole, ZV_SETTER(ZVPasteboardSetFullDragDataWhole)),
    {739, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(ZVPasteboardGetFullDragDataKeyed),
     ZVPropertyAccessorOf(ZVPasteboardSetFullDragDataKeyed), false, true, 0},
    {746, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(ZVEngineGetSovLibraryMapping),
     ZVPropertyAccessorOf(ZVEngineSetSovLibraryMapping), false, true, 0},
    ZV_ROW(748, kZVPropertyTypeEnum, &kZVInterfaceSystemAppearanceTypeInfo, ZVInterfaceGetSystemAppearance, nullptr),
};

#undef ZV_ROW
#undef ZV_SETTER

// The count comes from the array itself, so a row can be added or removed without touching this.
// Some ids share their accessors: 151, 152 and 286 all use ZVInterfaceGetLineSize and
// ZVInterfaceSetLineSize, so a change to that pair reaches all three properties.
const ZVPropertyTable kZVGlobalPropertyTable = {
    nullptr,
    sizeof(s_global_rows) / sizeof(s_global_rows[0]),
    s_global_rows,
};

// A second table with the same layout and a count of 0. As it has no rows, the second search in
// ZVGlobalPropertyTableFind adds nothing to the result as things stand.
const ZVPropertyTable kZVExtraGlobalPropertyTable = {nullptr, 0, nullptr};

// Finds the row for an id. The id alone is not enough: stackLimit has a plain and an effective
// row, and ids such as 118, 123 and 736 to 739 have one row for the whole value and one for access
// by key. p_effective and p_array choose between them.
const ZVPropertyInfo *ZVGlobalPropertyTableFind(uint32_t p_property, bool p_effective, bool p_array)
{
    // Globals are searched as object properties and not as properties of a text chunk, which is
    // why the last argument is the same fixed kind in both searches.
    const ZVPropertyInfo *t_row =
        ZVPropertyTableFind(&kZVGlobalPropertyTable, p_property, p_effective, p_array, kZVPropertyChunkKindObject);
    // Asked only after a miss, so if both tables held a row for the same id and form, the one in
    // the main table would win.
    if (t_row == nullptr)
        t_row = ZVPropertyTableFind(&kZVExtraGlobalPropertyTable, p_property, p_effective, p_array,
                                    kZVPropertyChunkKindObject);
    // Null when neither table has a matching row, so a caller has to test the result before it
    // reads the accessors.
    return t_row;
}

// Fits a requested limit between a floor that depends on the current stack use and a ceiling that
// depends on the stack's size. It only computes: storing the result is left to the caller, as
// SetRecursionLimit does.
uint32_t ZVEngineClampRecursionLimit(uint32_t p_requested)
{
    // Measured at the moment of the call, so the same request can give different results when made
    // from a shallow and from a deeply nested handler.
    uint64_t t_used = ZVRecursionGetStackUsed();
    // Three times the present use leaves room for at least twice as much again below the limit.
    // With 40000 bytes in use the floor is 120000. The sum is done in 64 bits, so tripling a large
    // 32-bit figure does not wrap.
    uint64_t t_floor = 3 * t_used;
    // With little stack in use, tripling gives a very small number: 10000 bytes would give only
    // 30000. The constant takes over there and raises the floor to 65536.
    if (t_floor < kZVRecursionLimitFloor)
        t_floor = kZVRecursionLimitFloor;
    // Raises the request to the floor if it is lower and otherwise keeps it. With a floor of
    // 65536, a request of 1000 becomes 65536, while a request of 500000 passes unchanged.
    uint64_t t_limit = p_requested < t_floor ? t_floor : p_requested;
    // The size in use counts here, not the size requested through stackLimit, because only the
    // stack that really exists can be filled. For 8388608 bytes the ceiling is 8388608 - 65536 =
    // 8323072.
    uint64_t t_size = ZVEngineGetStackSizeInUse();
    // A stack smaller than the margin leaves no room at all; the limit then falls to 0 rather than wrapping.
    uint64_t t_ceiling = t_size > kZVRecursionLimitFloor ? t_size - kZVRecursionLimitFloor : 0;
    // Applied last so that the ceiling wins where the two bounds conflict. With a stack of 100000
    // bytes the ceiling is 34464, below the least floor of 65536, and the result is 34464.
    // Exchanging the two steps would allow a limit closer to the end of the stack than the margin.
    if (t_limit > t_ceiling)
        t_limit = t_ceiling;
    // By now the limit is no higher than the ceiling, which is no higher than the stack size, so
    // it fits in 32 bits whenever that size does. GetEffectiveStackLimit hands out the same size
    // as a uint32_t.
    return uint32_t(t_limit);
}
