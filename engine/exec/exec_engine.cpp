/*
 * Answers the script functions that ask about the engine, its vocabulary, the variables and
 * handler in scope, the objects of the message, the command line and the type of a value. Each
 * body reads state kept elsewhere (the execution context, the token tables, g_engine, the script
 * rings, the system layer) and hands the caller a value or a retained reference. Lists are
 * gathered in a mutable list and turned into text at the end, with one success flag carried
 * through the loop. A failed build goes through a shared helper that leaves empty text and an
 * error status, while something that merely does not exist, such as a handler outside a call,
 * gives empty text and no error.
 */
#include "engine/exec/exec_engine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/script/secure_mode.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/script/variable.h"
#include "engine/stacks/name_constants.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// A failed build of a text result: the status says so and the result stays empty.
void Fail(ZVExecContext &x_context, ZVStringRef &r_result)
{
    // Whatever the result holds is released first, so by this point it has to be null or a
    // reference the body owns.
    ZVValueRelease(r_result);
    r_result = ZVValueRetain(kZVEmptyString);
    x_context.SetStatus(kZVExecStatusError);
}

// The keywords of one token table whose class is the given one, one per line in table order.
void ListKeywords(ZVExecContext &x_context, uint32_t p_table, ZVTokenClass p_class, ZVStringRef &r_list)
{
    // The flag t_ok stops the loop at the first failed append, and the list is turned into text
    // only when all appends worked. An empty table or a class without entries gives an empty list,
    // not an error.
    ZVAutoRelease<ZVListRef> t_list;
    bool t_ok = ZVListCreateMutable('\n', t_list.Out());
    const ZVTokenEntry *t_entries = kZVTokenTables[p_table];
    for (uint32_t i = 0; t_ok && i < kZVTokenTableSizes[p_table]; i++)
        if (t_entries[i].token_class == p_class)
            t_ok = ZVListAppendFormat(t_list.Get(), "%s", t_entries[i].keyword);
    if (!t_ok || !ZVListCopyAsString(t_list.Get(), r_list))
        Fail(x_context, r_list);
}

// A system-layer text, or empty when the layer cannot tell.
void SystemText(ZVExecContext &x_context, bool (*p_query)(ZVStringRef &), ZVStringRef &r_text)
{
    // Set to null first, so that the release below never meets a stale pointer when the query
    // fails without writing it. No error status is set: an unknown processor or version is an
    // ordinary answer here.
    r_text = nullptr;
    if (!p_query(r_text) || r_text == nullptr)
    {
        ZVValueRelease(r_text);
        r_text = ZVValueRetain(kZVEmptyString);
    }
    (void)x_context;
}

// The object's text when it is a field or a button (those keep text), else its name.
void TextOrName(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, bool p_buttons, ZVStringRef &r_text)
{
    // The caller decides whether buttons count as holders of text: me says yes, the target's
    // contents say no, so a button there answers its name.
    ZVChunkType t_type = p_object->GetType();
    bool t_has_text = t_type == kZVChunkTypeField || (p_buttons && t_type == kZVChunkTypeButton);
    constexpr uint32_t kPropertyText = 572;
    if (!ZVObjectGetStringProp(p_object, x_context, p_part, t_has_text ? kPropertyText : kZVPropertyIdName, false,
                               r_text))
        Fail(x_context, r_text);
}

void ScriptRingIds(ZVExecContext &x_context, ZVScriptRing p_ring, ZVStringRef &r_list)
{
    // Walks the ring once from its head and lists the long ids of the objects, one per line.
    ZVAutoRelease<ZVListRef> t_list;
    bool t_ok = ZVListCreateMutable('\n', t_list.Out());
    ZVScriptRingNode *t_head = ZVU_script_ring_head(p_ring);
    ZVScriptRingNode *t_node = t_head;
    while (t_ok && t_node != nullptr)
    {
        // Nodes marked as removed can still be linked in the ring, so they are passed over here,
        // as are nodes without an object.
        if (!t_node->IsRemoved() && t_node->GetObject() != nullptr)
        {
            ZVAutoRelease<ZVStringRef> t_id;
            t_ok = t_node->GetObject()->GetNames(kZVObjectNameFormLongId, t_id.Out()) &&
                   ZVListAppend(t_list.Get(), t_id.Get());
        }
        // The ring closes on itself, so the test against the head comes after the step: for A, B,
        // C the walk appends three ids, steps back to A and stops. Testing before the first node
        // was handled would end the walk at once. An empty ring has a null head and never enters
        // the loop.
        t_node = t_node->NextNode();
        if (t_node == t_head)
            break;
    }
    if (!t_ok || !ZVListCopyAsString(t_list.Get(), r_list))
        Fail(x_context, r_list);
}

} // namespace

// ---- Identity.

void ZVEngineEvalVersion(ZVExecContext &, ZVNameRef &r_version)
{
    // One constant for every use of the version: the derived stack password hashes the same text.
    r_version = ZVValueRetain(kZVNameVersion != nullptr ? kZVNameVersion : kZVEmptyName);
}

void ZVEngineEvalBuildNumber(ZVExecContext &, int32_t &r_number)
{
    r_number = kZVEngineBuildNumber;
}

void ZVEngineEvalPlatform(ZVExecContext &, ZVNameRef &r_platform)
{
    // The fallback to the empty name covers a call made while the name constant is not set.
    r_platform = ZVValueRetain(kZVNameWin32 != nullptr ? kZVNameWin32 : kZVEmptyName);
}

void ZVEngineEvalEnvironment(ZVExecContext &x_context, ZVNameRef &r_environment)
{
    // The name is made from the mode's zero-terminated text. On failure the answer is the empty
    // name, so the caller gets a valid reference along with the error status.
    r_environment = nullptr;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVModeGetEnvironment()),
                                     uint32_t(strlen(ZVModeGetEnvironment())), r_environment))
    {
        r_environment = ZVValueRetain(kZVEmptyName);
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVEngineEvalMachine(ZVExecContext &x_context, ZVStringRef &r_machine)
{
    // The two words cross over: the machine is the system layer's processor, and the processor
    // below is its architecture.
    SystemText(x_context, ZVSystemGetProcessor, r_machine);
}

void ZVEngineEvalProcessor(ZVExecContext &x_context, ZVStringRef &r_processor)
{
    SystemText(x_context, ZVSystemGetArchitecture, r_processor);
}

void ZVEngineEvalSystemVersion(ZVExecContext &x_context, ZVStringRef &r_version)
{
    SystemText(x_context, ZVSystemGetVersion, r_version);
}

void ZVEngineEvalSysError(ZVExecContext &, uint32_t &r_error)
{
    r_error = ZVSystemGetSystemError();
}

void ZVEngineEvalAlternateLanguages(ZVExecContext &x_context, ZVStringRef &r_languages)
{
    r_languages = nullptr;
    ZVAutoRelease<ZVListRef> t_list;
    // Secure mode is asked first, so a refusal keeps the system from being queried at all. A
    // refusal, a failed query and a missing list look alike to the script: empty text and no
    // error.
    if (!ZVSecureModeCanDoAlternateLanguage() || !ZVSystemGetAlternateLanguages(t_list.Out()) ||
        t_list.Get() == nullptr)
    {
        r_languages = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!ZVListCopyAsString(t_list.Get(), r_languages))
        Fail(x_context, r_languages);
}

// ---- Vocabulary.

void ZVEngineEvalCommandNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    ListKeywords(x_context, kZVTokenTableCommands, kZVTokenClassCommand, r_names);
}

void ZVEngineEvalFunctionNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    // Functions and properties share the factors table; the token class alone tells them apart,
    // here and in the property list below.
    ListKeywords(x_context, kZVTokenTableFactors, kZVTokenClassFunction, r_names);
}

void ZVEngineEvalPropertyNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    ListKeywords(x_context, kZVTokenTableFactors, kZVTokenClassProperty, r_names);
}

void ZVEngineEvalConstantNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    ZVAutoRelease<ZVListRef> t_list;
    bool t_ok = ZVListCreateMutable('\n', t_list.Out());
    // The constants have a table of their own without classes, so each entry is listed.
    for (uint32_t i = 0; t_ok && i < kZVConstantCount; i++)
        t_ok = ZVListAppendFormat(t_list.Get(), "%s", kZVConstants[i].name);
    if (!t_ok || !ZVListCopyAsString(t_list.Get(), r_names))
        Fail(x_context, r_names);
}

// ---- Variables.

void ZVEngineEvalGlobalNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    ZVAutoRelease<ZVListRef> t_list;
    // Global names are joined by commas, unlike the vocabulary lists, which go one per line.
    bool t_ok = ZVListCreateMutable(',', t_list.Out());
    for (ZVVariable *t_global = ZVVariableGetFirstGlobal(); t_ok && t_global != nullptr;
         t_global = t_global->GetNext())
        if (!t_global->IsUnset())
            t_ok = ZVListAppend(t_list.Get(), ZVNameGetString(t_global->GetName()));
    if (!t_ok || !ZVListCopyAsString(t_list.Get(), r_names))
        Fail(x_context, r_names);
}

void ZVEngineEvalLocalNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    // The narrowest scope wins: a running handler answers with its own variables, code outside a
    // handler with the script's locals, and a context with neither with empty text.
    r_names = nullptr;
    bool t_ok;
    if (x_context.GetHandler() != nullptr)
        t_ok = x_context.GetHandler()->GetVariableNames(false, r_names);
    else if (x_context.GetHandlerList() != nullptr)
        t_ok = x_context.GetHandlerList()->GetScriptLocalNames(r_names);
    else
        t_ok = (r_names = ZVValueRetain(kZVEmptyString)) != nullptr;
    if (!t_ok)
        Fail(x_context, r_names);
}

void ZVEngineEvalVariableNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    // Takes the same three cases as the local names, but asks the handler with the flag set and
    // adds the script's globals to its locals.
    r_names = nullptr;
    bool t_ok;
    if (x_context.GetHandler() != nullptr)
        t_ok = x_context.GetHandler()->GetVariableNames(true, r_names);
    else if (x_context.GetHandlerList() != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_locals, t_globals;
        // The locals come first, then a line feed, then the globals. The line feed is there even
        // when one side is empty: no locals and the global text "b" give an empty first line and
        // then "b".
        t_ok = x_context.GetHandlerList()->GetScriptLocalNames(t_locals.Out()) &&
               x_context.GetHandlerList()->GetGlobalNames(t_globals.Out()) &&
               ZVStringFormat(r_names, "%@\n%@", t_locals.Get(), t_globals.Get());
    }
    else
        t_ok = (r_names = ZVValueRetain(kZVEmptyString)) != nullptr;
    if (!t_ok)
        Fail(x_context, r_names);
}

// ---- The running handler.

void ZVEngineEvalParam(ZVExecContext &x_context, int32_t p_index, ZVValueRef &r_value)
{
    r_value = nullptr;
    ZVScriptHandler *t_handler = x_context.GetHandler();
    // Only a negative index or a missing handler is answered here, with empty text; index 0 and
    // one past the last parameter are left to the handler to judge. The test must come before the
    // cast, which would turn -1 into 4294967295.
    if (t_handler == nullptr || p_index < 0)
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!t_handler->GetParameterValue(x_context, uint32_t(p_index), r_value))
    {
        // On an error the value is null, not empty text, so the caller has to look at the status
        // before using it.
        ZVValueRelease(r_value);
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVEngineEvalParamCount(ZVExecContext &x_context, int32_t &r_count)
{
    ZVScriptHandler *t_handler = x_context.GetHandler();
    r_count = t_handler != nullptr ? int32_t(t_handler->GetParameterCount()) : 0;
}

void ZVEngineEvalParams(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVScriptHandler *t_handler = x_context.GetHandler();
    if (t_handler == nullptr)
    {
        r_text = ZVValueRetain(kZVEmptyString);
        return;
    }
    // Rebuilds the call as text. A function foo with the values 1 and b reads foo("1","b"); any
    // other kind of handler reads foo "1","b".
    bool t_function = t_handler->GetKind() == kZVScriptHandlerKindFunction;
    ZVAutoRelease<ZVStringRef> t_text;
    // Works on a mutable copy, because the string belongs to the handler's name and must not be
    // appended to.
    bool t_ok = ZVStringMutableCopy(ZVNameGetString(t_handler->GetName()), t_text.Out()) &&
                ZVStringAppendNativeChar(t_text.Get(), t_function ? '(' : ' ');
    // Parameters are counted from 1 here, and the first one is written without a leading comma.
    // Values that cannot be converted to text make the whole answer fail.
    for (uint32_t i = 1; t_ok && i <= t_handler->GetParameterCount(); i++)
    {
        ZVAutoRelease<ZVValueRef> t_value;
        ZVAutoRelease<ZVStringRef> t_string;
        t_ok = t_handler->GetParameterValue(x_context, i, t_value.Out()) &&
               x_context.ConvertToString(t_value.Get(), t_string.Out()) &&
               ZVStringAppendFormat(t_text.Get(), i == 1 ? "\"%@\"" : ",\"%@\"", t_string.Get());
    }
    if (t_ok && t_function)
        t_ok = ZVStringAppendNativeChar(t_text.Get(), ')');
    // The text is copied out of the mutable working string, which is released on return.
    if (!t_ok || !ZVStringCopy(t_text.Get(), r_text))
        Fail(x_context, r_text);
}

// ---- Objects of the message.

void ZVEngineEvalMe(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVObject *t_object = x_context.GetObject();
    if (t_object == nullptr)
    {
        r_text = ZVValueRetain(kZVEmptyString);
        return;
    }
    // The part is passed on, so text that differs between the parts of one object is read from the
    // part that is running the script.
    TextOrName(x_context, t_object, x_context.GetPart(), true, r_text);
}

void ZVEngineEvalTarget(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVObject *t_target = ZVEngineGetTargetObject();
    if (t_target == nullptr)
    {
        r_text = ZVValueRetain(kZVEmptyString);
        return;
    }
    // Asks for the name whatever the object is; the text of a field is what the target's contents
    // are for.
    if (!ZVObjectGetStringProp(t_target, x_context, 0, kZVPropertyIdName, false, r_text))
        Fail(x_context, r_text);
}

void ZVEngineEvalTargetContents(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVObject *t_target = ZVEngineGetTargetObject();
    if (t_target == nullptr)
    {
        r_text = ZVValueRetain(kZVEmptyString);
        return;
    }
    TextOrName(x_context, t_target, 0, false, r_text);
}

void ZVEngineEvalOwner(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, ZVStringRef &r_owner)
{
    r_owner = nullptr;
    if (!ZVObjectGetStringProp(p_object, x_context, p_part, kZVPropertyIdOwner, false, r_owner))
    {
        // Failure leaves a null owner rather than empty text, so only the error status tells the
        // caller what happened.
        ZVValueRelease(r_owner);
        r_owner = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVEngineEvalFrontScripts(ZVExecContext &x_context, ZVStringRef &r_list)
{
    ScriptRingIds(x_context, kZVScriptRingFront, r_list);
}

void ZVEngineEvalBackScripts(ZVExecContext &x_context, ZVStringRef &r_list)
{
    ScriptRingIds(x_context, kZVScriptRingBack, r_list);
}

void ZVEngineEvalInterrupt(ZVExecContext &, bool &r_interrupted)
{
    r_interrupted = ZVEngineGetInterrupt();
}

// ---- The command line.

void ZVEngineEvalCommandName(ZVExecContext &, ZVStringRef &r_name)
{
    // Retained for the caller, who releases it; the empty string stands in when no command name
    // was recorded.
    r_name = ZVValueRetain(g_engine.command_name != nullptr ? g_engine.command_name : kZVEmptyString);
}

void ZVEngineEvalCommandArguments(ZVExecContext &, ZVArrayRef &r_arguments)
{
    r_arguments = ZVValueRetain(g_engine.command_arguments != nullptr ? g_engine.command_arguments : kZVEmptyArray);
}

void ZVEngineEvalCommandArgumentAtIndex(ZVExecContext &x_context, uint32_t p_index, ZVStringRef &r_argument)
{
    r_argument = nullptr;
    // Arguments count from 1. Index 0 is an error, while an index past the last argument is
    // answered with empty text.
    if (p_index == 0)
    {
        x_context.Throw(kZVExecErrorCommandArgumentIndex);
        return;
    }
    ZVValueRef t_element = nullptr;
    // The range is checked before the cast to a signed index: 2147483648 would otherwise become a
    // negative one. The order matters too, as the fetch needs an array to look in.
    if (g_engine.command_arguments == nullptr ||
        p_index > uint32_t(INT32_MAX) ||
        !ZVArrayFetchValueAtIndex(g_engine.command_arguments, int32_t(p_index), t_element) || t_element == nullptr)
    {
        r_argument = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!x_context.ConvertToString(t_element, r_argument))
    {
        r_argument = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

// ---- Memory.

void ZVEngineEvalHasMemory(ZVExecContext &, uint32_t p_bytes, bool &r_result)
{
    // Asking is the only honest test: the block is taken and given back at once.
    void *t_block = malloc(p_bytes == 0 ? 1 : size_t(p_bytes));
    // Zero bytes were asked for as one, because malloc(0) may itself answer null and would then
    // read as a lack of memory. The block is never written to, so this tells whether it can be
    // allocated, not whether its pages are in use.
    r_result = t_block != nullptr;
    free(t_block);
}

void ZVEngineEvalHeapSpace(ZVExecContext &, int32_t &r_space)
{
    // A fixed figure, the same for the heap and the stack, so scripts that compare it with a need
    // of their own get a steady answer.
    r_space = kZVEngineReportedSpace;
}

void ZVEngineEvalStackSpace(ZVExecContext &, int32_t &r_space)
{
    r_space = kZVEngineReportedSpace;
}

// ---- Strict type tests: the value's own type, never its text.

static bool IsIntegralNumber(ZVValueRef p_value)
{
    // The type code has to be tested first: the cast to ZVNumberRef holds only for a number, and
    // && keeps the second test from running on anything else.
    return ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNumber && ZVNumberIsInteger(ZVNumberRef(p_value));
}

// Defines a test and its exact opposite from one condition, so the two cannot drift apart. TEST is
// expanded inside both bodies, which is why the conditions below can use p_value, the name of the
// parameter there.
#define ZV_STRICT_TEST(NAME, NOT_NAME, TEST)                                                                 \
    void NAME(ZVExecContext &, ZVValueRef p_value, bool &r_result) { r_result = (TEST); }                    \
    void NOT_NAME(ZVExecContext &, ZVValueRef p_value, bool &r_result) { r_result = !(TEST); }
// Nothing means the null type alone; an empty string is a string. A number is either an integer or
// a real, never both, and names count as strings because a name is text to a script. Binary data
// is not a string here.
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyNothing, ZVEngineEvalIsNotStrictlyNothing,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNull)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyABoolean, ZVEngineEvalIsNotStrictlyABoolean,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeBoolean)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAnInteger, ZVEngineEvalIsNotStrictlyAnInteger, IsIntegralNumber(p_value))
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAReal, ZVEngineEvalIsNotStrictlyAReal,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNumber && !IsIntegralNumber(p_value))
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAString, ZVEngineEvalIsNotStrictlyAString,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString ||
                   ZVValueGetTypeCode(p_value) == kZVValueTypeCodeName)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyABinaryString, ZVEngineEvalIsNotStrictlyABinaryString,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeData)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAnArray, ZVEngineEvalIsNotStrictlyAnArray,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
#undef ZV_STRICT_TEST
