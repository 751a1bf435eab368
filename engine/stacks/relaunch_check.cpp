// The start-up check of single-instance relaunch, and the running instance's side: a later start of the
// same installer hands over its arguments, which arrive here as the parameters of "relaunch" to the home
// stack.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "engine/objects/engine_globals.h"
#include "engine/runtime/mode_services.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "platform/relaunch.h"

#include <string>

namespace
{

// How long a start waits for each step of the hand-over (connecting, sending, the answer) before it
// starts on its own: long enough for a busy instance to reach its next wait, short enough that a hung
// one never holds a new start back for long.
constexpr uint32_t kZVRelaunchTimeoutMs = 3000;

// The answers a receiving instance gives: not taken, taken (its windows stay where they are), taken and
// to be brought forward.
constexpr uint8_t kZVRelaunchNotTaken = 0;
constexpr uint8_t kZVRelaunchBackground = 1;
constexpr uint8_t kZVRelaunchForeground = 2;

uint8_t ReceiveRelaunch(const char *p_arguments, uint32_t p_length, uint32_t)
{
    ZVStack *t_home = g_dispatcher != nullptr ? g_dispatcher->GetStacks() : nullptr;
    if (t_home == nullptr)
        return kZVRelaunchNotTaken;
    // One parameter per argument, in their order.
    ZVParameter *t_first = nullptr, *t_last = nullptr;
    bool t_ok = true;
    for (uint32_t t_at = 0; t_ok && t_at < p_length;)
    {
        uint32_t t_end = t_at;
        while (t_end < p_length && p_arguments[t_end] != '\0')
            t_end++;
        ZVAutoRelease<ZVStringRef> t_word;
        t_ok = ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_arguments + t_at), t_end - t_at,
                                       kZVStringEncodingUTF8, false, t_word.Out());
        if (t_ok)
        {
            ZVParameter *t_parameter = new ZVParameter;
            t_parameter->SetValueRef(t_word.Get());
            if (t_last == nullptr)
                t_first = t_parameter;
            else
                t_last->SetNext(t_parameter);
            t_last = t_parameter;
        }
        t_at = t_end + 1;
    }
    uint8_t t_answer = kZVRelaunchNotTaken;
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_ok && t_result != nullptr && t_result->SetValue(kZVEmptyString))
    {
        ZVExecStatus t_status = t_home->Message(kZVNameRelaunch, t_first);
        if (t_status == kZVExecStatusNormal)
        {
            ZVValueRef t_value = t_result->GetValueRef();
            bool t_background = t_value != nullptr && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString &&
                                ZVStringIsEqualToCString(static_cast<ZVStringRef>(t_value), "background",
                                                         kZVStringOptionCaseless);
            t_answer = t_background ? kZVRelaunchBackground : kZVRelaunchForeground;
        }
        t_result->SetValue(kZVEmptyString);
    }
    ZVParameterListDelete(t_first);
    return t_answer;
}

// The arguments after the program's name, each followed by a NUL; false when one cannot be converted.
bool ArgumentBytes(std::string &r_bytes, uint32_t &r_count)
{
    r_count = 0;
    ZVArrayRef t_arguments = g_engine.command_arguments;
    uint32_t t_count = t_arguments != nullptr ? ZVArrayGetCount(t_arguments) : 0;
    for (uint32_t i = 1; i <= t_count; i++)
    {
        ZVValueRef t_element = nullptr;
        if (!ZVArrayFetchValueAtIndex(t_arguments, int32_t(i), t_element) || t_element == nullptr ||
            ZVValueGetTypeCode(t_element) != kZVValueTypeCodeString)
            return false;
        char *t_utf8 = nullptr;
        if (!ZVStringConvertToUTF8String(static_cast<ZVStringRef>(t_element), t_utf8))
            return false;
        r_bytes.append(t_utf8);
        r_bytes.push_back('\0');
        ZVMemoryDeallocate(t_utf8);
        r_count += 1;
    }
    return true;
}

} // namespace

void ZVEngineRelaunchCheck()
{
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVModeGetRelaunchName(t_name.Out()) || t_name.Get() == nullptr)
        return;
    char *t_name_utf8 = nullptr;
    std::string t_arguments;
    uint32_t t_count = 0;
    if (!ZVStringConvertToUTF8String(t_name.Get(), t_name_utf8))
        return;
    bool t_forwarded = false;
    if (ArgumentBytes(t_arguments, t_count))
        ZVRelaunchForward(t_name_utf8, uint32_t(strlen(t_name_utf8)), t_arguments.data(),
                          uint32_t(t_arguments.size()), t_count, kZVRelaunchTimeoutMs, ReceiveRelaunch,
                          t_forwarded);
    ZVMemoryDeallocate(t_name_utf8);
    if (t_forwarded)
    {
        // The running instance has the arguments: this start ends here, as one that did its work.
        fflush(nullptr);
        _exit(0);
    }
}
