// The global property table: the rows of the script core's settings and of the subsystems beside them, and
// the accessors of the core's rows.
#include "engine/exec/global_property_table.h"

#include "engine/exec/exec_dates.h"
#include "engine/exec/exec_folders.h"
#include "engine/exec/exec_math.h"
#include "engine/exec/exec_put.h"
#include "engine/exec/exec_processes.h"
#include "engine/exec/exec_text.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/redraw.h"
#include "engine/objects/object.h"
#include "engine/script/debugger.h"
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
    r_value = x_context.GetCaseSensitive();
}
void SetCaseSensitive(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetCaseSensitive(p_value);
}
void GetFormSensitive(ZVExecContext &x_context, void *, bool &r_value)
{
    r_value = x_context.GetFormSensitive();
}
void SetFormSensitive(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetFormSensitive(p_value);
}
void GetCenturyCutoff(ZVExecContext &x_context, void *, int32_t &r_value)
{
    r_value = x_context.GetCutOff();
}
// The store has already limited the value to 16 bits; a negative cutoff keeps its bits, as the context's
// unsigned field always held them.
void SetCenturyCutoff(ZVExecContext &x_context, void *, int32_t p_value)
{
    x_context.SetCutOff(uint16_t(p_value));
}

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
void SetWholeMatches(ZVExecContext &x_context, void *, bool p_value)
{
    x_context.SetWholeMatches(p_value);
}
void GetUseSystemDate(ZVExecContext &x_context, void *, bool &r_value)
{
    r_value = x_context.GetUseSystemDate();
}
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
    r_value = ZVValueRetain(x_context.GetItemDelimiter());
}
void SetItemDelimiter(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    x_context.SetItemDelimiter(p_value);
}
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
    r_value = ZVValueRetain(x_context.GetLineDelimiter());
}
void SetLineDelimiter(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    x_context.SetLineDelimiter(p_value);
}
void GetRowDelimiter(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(x_context.GetRowDelimiter());
}
void SetRowDelimiter(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    x_context.SetRowDelimiter(p_value);
}

void GetNumberFormat(ZVExecContext &x_context, void *, void *r_native)
{
    ZVEngineNumberFormat &t_format = *static_cast<ZVEngineNumberFormat *>(r_native);
    t_format.width = x_context.GetNumberFormatWidth();
    t_format.trailing = x_context.GetNumberFormatTrailing();
    t_format.forced = x_context.GetNumberFormatForced();
}
void SetNumberFormat(ZVExecContext &x_context, void *, void *p_native)
{
    const ZVEngineNumberFormat &t_format = *static_cast<const ZVEngineNumberFormat *>(p_native);
    x_context.SetNumberFormat(t_format.width, t_format.trailing, t_format.forced);
}

void NumberFormatParse(ZVExecContext &, ZVStringRef p_text, void *r_native)
{
    ZVEngineNumberFormat &t_format = *static_cast<ZVEngineNumberFormat *>(r_native);
    ZVU_parse_number_format(p_text, t_format.width, t_format.trailing, t_format.forced);
}
void NumberFormatFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVEngineNumberFormat &t_format = *static_cast<const ZVEngineNumberFormat *>(p_native);
    if (!ZVU_format_number_format(t_format.width, t_format.trailing, t_format.forced, r_text))
        x_context.SetStatus(kZVExecStatusError);
}
void NumberFormatFree(ZVExecContext &, void *) {}

// ---- Error texts, which the script core does not keep as properties.

void GetEmptyString(ZVExecContext &, void *, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(kZVEmptyString);
}

// ---- Engine-wide settings.

// ---- The locks. Each is a plain engine flag but the screen's, whose lock count nests.

void GetLockCursor(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_cursor;
}
void SetLockCursor(ZVExecContext &, void *, bool p_value)
{
    g_engine.lock_cursor = p_value;
}
void GetLockErrorDialogs(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_error_dialogs;
}
void SetLockErrorDialogs(ZVExecContext &x_context, void *, bool p_value)
{
    // The object that locked them hears of the errors instead.
    g_engine.lock_error_dialogs = p_value;
    ZVEngineSetErrorDialogReceiver(x_context.GetObject());
}
void GetLockMenus(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_menus;
}
void SetLockMenus(ZVExecContext &, void *, bool p_value)
{
    g_engine.lock_menus = p_value;
    ZVScreenRefreshMenuBar();
}
void GetLockMessages(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.lock_messages;
}
void SetLockMessages(ZVExecContext &, void *, bool p_value)
{
    g_engine.lock_messages = p_value;
}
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
void SetLockRecent(ZVExecContext &, void *, bool p_value)
{
    g_engine.lock_recent = p_value;
}
void GetLockScreen(ZVExecContext &, void *, bool &r_value)
{
    r_value = ZVRedrawIsScreenLocked();
}
void SetLockScreen(ZVExecContext &, void *, bool p_value)
{
    // True locks once more; false unlocks once, playing the visual effects that wait.
    if (p_value)
        ZVRedrawLockScreen();
    else
        ZVRedrawUnlockScreenWithEffects();
}

void GetAllowInterrupts(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.allow_interrupts;
}
void SetAllowInterrupts(ZVExecContext &, void *, bool p_value)
{
    g_engine.allow_interrupts = p_value;
}
void GetExplicitVariables(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.explicit_variables;
}
void SetExplicitVariables(ZVExecContext &, void *, bool p_value)
{
    g_engine.explicit_variables = p_value;
}
void GetPreserveVariables(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.preserve_variables;
}
void SetPreserveVariables(ZVExecContext &, void *, bool p_value)
{
    g_engine.preserve_variables = p_value;
}

void GetStackLimit(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = ZVEngineGetRequestedStackSize();
}
void SetStackLimit(ZVExecContext &, void *, uint32_t p_value)
{
    ZVEngineSetRequestedStackSize(p_value);
}
void GetEffectiveStackLimit(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = ZVEngineGetStackSizeInUse();
}

void GetRecursionLimit(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_engine.recursion_limit;
}
void SetRecursionLimit(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.recursion_limit = ZVEngineClampRecursionLimit(p_value);
}

// Secure mode is a one-way door: any value switches it on, so a script cannot argue its way back out.
void GetSecureMode(ZVExecContext &, void *, bool &r_value)
{
    r_value = (g_engine.security & kZVSecurityCategoriesAll) == kZVSecurityCategoriesAll;
}
void SetSecureMode(ZVExecContext &, void *, bool)
{
    g_engine.secure_mode = true;
    g_engine.security = kZVSecurityCategoriesAll;
}
void GetSecurityCategories(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = kZVSecurityCategoriesAll;
}
void GetSecurityPermissions(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = ~g_engine.security & kZVSecurityCategoriesAll;
}
// Permissions only ever shrink: a category left out is forbidden from now on, one named again stays as it
// was.
void SetSecurityPermissions(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.security |= ~p_value & kZVSecurityCategoriesAll;
}

void GetAddress(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    if (!ZVSystemGetAddress(r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// The library stacks' short names, the one started last first.
void GetStacksInUse(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    r_value = nullptr;
    ZVAutoRelease<ZVStringRef> t_lines;
    if (!ZVStringCreateMutable(0, t_lines.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    bool t_first = true;
    for (uint32_t i = ZVEngineGetUsedStackCount(); i > 0; i--)
    {
        ZVObject *t_stack = ZVEngineGetUsedStack(i - 1);
        if (t_stack == nullptr)
            continue;
        ZVAutoRelease<ZVStringRef> t_name;
        if (!t_stack->GetNames(kZVObjectNameFormShortName, t_name.Out()) ||
            (!t_first && !ZVStringAppendNativeChar(t_lines, '\n')) || !ZVStringAppend(t_lines, t_name))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        t_first = false;
    }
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
    if (ZVStringIsEmpty(p_value))
    {
        g_debug.trace_stack.Release();
        return;
    }
    ZVStack *t_default = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVStack *t_stack = nullptr;
    if (t_default != nullptr)
        t_stack = ZVStackFindStackByString(t_default, p_value);
    else if (g_dispatcher != nullptr)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVNameCreate(p_value, t_name.Out()))
            t_stack = g_dispatcher->FindStackByName(t_name.Get());
    }
    if (t_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorDebugNoTraceStack, p_value);
        return;
    }
    g_debug.trace_stack = static_cast<ZVObject *>(t_stack);
}

// The debugger's bodies take no target; these give them the shape of a row's accessors.
template <typename T, void (*F)(ZVExecContext &, T &)> void DebugGet(ZVExecContext &x_context, void *, T &r_value)
{
    F(x_context, r_value);
}
template <typename T, void (*F)(ZVExecContext &, T)> void DebugSet(ZVExecContext &x_context, void *, T p_value)
{
    F(x_context, p_value);
}

// Tags and bits of the security word, in bit order.
const ZVExecSetTypeElement s_security_categories[] = {
    {"disk", 0},     {"network", 1},     {"process", 2},   {"registryRead", 3},
    {"registryWrite", 4}, {"printing", 5}, {"privacy", 6}, {"applescript", 7},
    {"doalternate", 8}, {"external", 9}, {"extension", 10},
};

} // namespace

const ZVExecCustomTypeInfo kZVEngineNumberFormatTypeInfo = {
    "Engine.NumberFormat", sizeof(ZVEngineNumberFormat), NumberFormatParse, NumberFormatFormat, NumberFormatFree,
};

const ZVExecSetTypeInfo kZVEngineSecurityCategoriesTypeInfo = {
    "Engine.SecurityCategories",
    sizeof(s_security_categories) / sizeof(s_security_categories[0]),
    s_security_categories,
};

#define ZV_ROW(id, type, info, getter, setter)                                                                  \
    {                                                                                                          \
        id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, 0                           \
    }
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
    ZV_ROW(29, kZVPropertyTypeBool, nullptr, GetLockCursor, ZV_SETTER(SetLockCursor)),
    ZV_ROW(30, kZVPropertyTypeBool, nullptr, GetLockErrorDialogs, ZV_SETTER(SetLockErrorDialogs)),
    ZV_ROW(31, kZVPropertyTypeBool, nullptr, GetLockMenus, ZV_SETTER(SetLockMenus)),
    ZV_ROW(32, kZVPropertyTypeBool, nullptr, GetLockMessages, ZV_SETTER(SetLockMessages)),
    ZV_ROW(33, kZVPropertyTypeBool, nullptr, GetLockMoves, ZV_SETTER(SetLockMoves)),
    ZV_ROW(34, kZVPropertyTypeBool, nullptr, GetLockRecent, ZV_SETTER(SetLockRecent)),
    ZV_ROW(35, kZVPropertyTypeBool, nullptr, GetLockScreen, ZV_SETTER(SetLockScreen)),
    ZV_ROW(43, kZVPropertyTypeString, nullptr, ZVFilesGetDefaultFolder, ZV_SETTER(ZVFilesSetDefaultFolder)),
    ZV_ROW(44, kZVPropertyTypeBool, nullptr, ZVEngineGetTwelveHourTime, ZV_SETTER(ZVEngineSetTwelveHourTime)),
    ZV_ROW(kZVGlobalPropertyRecursionLimit, kZVPropertyTypeUInt32, nullptr, GetRecursionLimit,
           ZV_SETTER(SetRecursionLimit)),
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
    ZV_ROW(130, kZVPropertyTypeUInt32, nullptr, ZVFilesGetUmask, ZV_SETTER(ZVFilesSetUmask)),
    ZV_ROW(kZVGlobalPropertyAllowInterrupts, kZVPropertyTypeBool, nullptr, GetAllowInterrupts,
           ZV_SETTER(SetAllowInterrupts)),
    ZV_ROW(kZVGlobalPropertyExplicitVariables, kZVPropertyTypeBool, nullptr, GetExplicitVariables,
           ZV_SETTER(SetExplicitVariables)),
    ZV_ROW(kZVGlobalPropertyPreserveVariables, kZVPropertyTypeBool, nullptr, GetPreserveVariables,
           ZV_SETTER(SetPreserveVariables)),
    ZV_ROW(141, kZVPropertyTypeString, nullptr, ZVFilesGetFileType, ZV_SETTER(ZVFilesSetFileType)),
    ZV_ROW(kZVGlobalPropertySecureMode, kZVPropertyTypeBool, nullptr, GetSecureMode, ZV_SETTER(SetSecureMode)),
    ZV_ROW(146, kZVPropertyTypeString, nullptr, ZVFilesGetSerialControlString,
           ZV_SETTER(ZVFilesSetSerialControlString)),
    ZV_ROW(155, kZVPropertyTypeBool, nullptr, ZVFilesGetHideConsoleWindows, ZV_SETTER(ZVFilesSetHideConsoleWindows)),
    ZV_ROW(161, kZVPropertyTypeInt32, nullptr, ZVEngineGetRandomSeed, ZV_SETTER(ZVEngineSetRandomSeed)),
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
    ZV_ROW(197, kZVPropertyTypeEnum, &kZVServerErrorModeTypeInfo, ZVServerGetErrorMode, ZV_SETTER(ZVServerSetEnum)),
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
    ZV_ROW(kZVGlobalPropertyAddress, kZVPropertyTypeString, nullptr, GetAddress, nullptr),
    ZV_ROW(kZVGlobalPropertyStacksInUse, kZVPropertyTypeString, nullptr, GetStacksInUse, nullptr),
    ZV_ROW(216, kZVPropertyTypeString, nullptr, ZVEngineGetFontFilesInUse, nullptr),
    ZV_ROW(kZVGlobalPropertySecurityPermissions, kZVPropertyTypeSet, &kZVEngineSecurityCategoriesTypeInfo,
           GetSecurityPermissions, ZV_SETTER(SetSecurityPermissions)),
    ZV_ROW(kZVGlobalPropertySecurityCategories, kZVPropertyTypeSet, &kZVEngineSecurityCategoriesTypeInfo,
           GetSecurityCategories, nullptr),
    {kZVGlobalPropertyStackLimit, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetStackLimit),
     ZVPropertyAccessorOf(SetStackLimit), true, false, 0},
    {kZVGlobalPropertyStackLimit, true, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetEffectiveStackLimit),
     nullptr, true, false, 0},
};

#undef ZV_ROW
#undef ZV_SETTER

const ZVPropertyTable kZVGlobalPropertyTable = {
    nullptr,
    sizeof(s_global_rows) / sizeof(s_global_rows[0]),
    s_global_rows,
};

const ZVPropertyTable kZVExtraGlobalPropertyTable = {nullptr, 0, nullptr};

const ZVPropertyInfo *ZVGlobalPropertyTableFind(uint32_t p_property, bool p_effective, bool p_array)
{
    const ZVPropertyInfo *t_row =
        ZVPropertyTableFind(&kZVGlobalPropertyTable, p_property, p_effective, p_array, kZVPropertyChunkKindObject);
    if (t_row == nullptr)
        t_row = ZVPropertyTableFind(&kZVExtraGlobalPropertyTable, p_property, p_effective, p_array,
                                    kZVPropertyChunkKindObject);
    return t_row;
}

uint32_t ZVEngineClampRecursionLimit(uint32_t p_requested)
{
    uint64_t t_used = ZVRecursionGetStackUsed();
    uint64_t t_floor = 3 * t_used;
    if (t_floor < kZVRecursionLimitFloor)
        t_floor = kZVRecursionLimitFloor;
    uint64_t t_limit = p_requested < t_floor ? t_floor : p_requested;
    uint64_t t_size = ZVEngineGetStackSizeInUse();
    // A stack smaller than the margin leaves no room at all; the limit then falls to 0 rather than wrapping.
    uint64_t t_ceiling = t_size > kZVRecursionLimitFloor ? t_size - kZVRecursionLimitFloor : 0;
    if (t_limit > t_ceiling)
        t_limit = t_ceiling;
    return uint32_t(t_limit);
}
