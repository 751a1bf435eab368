// The engine module's log: module code writes lines, and scripts hear of them as one "logChanged" message
// to the current card of the default stack, sent from the event queue once the writers are done. Lines
// written before the queue runs arrive together, joined by line feeds.
#include "engine/exec/engine_module.h"

#include <new>

#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/stack.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

ZVStringRef s_log = nullptr;
bool s_flush_scheduled = false;

void Flush()
{
    ZVStringRef t_text = s_log;
    s_log = nullptr;
    s_flush_scheduled = false;
    if (t_text == nullptr)
        return;
    if (ZVObject *t_card = ZVStackGetCurrentCard(ZVEngineGetDefaultStack()))
        t_card->MessageWithValue(ZVNAME("logChanged"), t_text);
    ZVValueRelease(t_text);
}

class LogFlush : public ZVEngineEventObject
{
  public:
    void Destroy() override { delete this; }
    void Run() override { Flush(); }
};

// Describes the value as the log writes it: no value is "null".
bool Describe(ZVValueRef p_value, ZVStringRef &r_text)
{
    return ZVValueCopyDescription(p_value != nullptr ? p_value : kZVNull, r_text);
}

void Append(ZVStringRef p_line)
{
    ZVStringRef t_joined = nullptr;
    bool t_made = s_log == nullptr || ZVStringGetLength(s_log) == 0
                      ? (t_joined = static_cast<ZVStringRef>(ZVValueRetain(p_line))) != nullptr
                      : ZVStringFormat(t_joined, "%@\n%@", s_log, p_line);
    if (!t_made)
    {
        // Logging raises no error of its own: a line that cannot be kept is lost.
        ZVErrorReset();
        return;
    }
    ZVValueRelease(s_log);
    s_log = t_joined;
    if (s_flush_scheduled)
        return;
    LogFlush *t_flush = new (std::nothrow) LogFlush;
    if (t_flush != nullptr && ZVEventQueuePostObject(t_flush))
        s_flush_scheduled = true;
    else
        delete t_flush;
}

} // namespace

void ZVEngineExecLog(ZVValueRef p_value)
{
    ZVStringRef t_text = nullptr;
    if (!Describe(p_value, t_text))
    {
        ZVErrorReset();
        return;
    }
    Append(t_text);
    ZVValueRelease(t_text);
}

void ZVEngineExecLogWithValues(ZVStringRef p_format, ZVProperListRef p_values)
{
    // Each "%@" takes the description of the next value; past the last one it is "<overflow>".
    ZVStringRef t_text = static_cast<ZVStringRef>(ZVValueRetain(kZVEmptyString));
    uint32_t t_length = ZVStringGetLength(p_format);
    uint32_t t_next = 0;
    uint32_t t_count = p_values != nullptr ? ZVProperListGetLength(p_values) : 0;
    uint32_t t_run = 0;
    bool t_ok = true;
    auto t_add = [&](ZVStringRef p_piece) {
        ZVStringRef t_joined = nullptr;
        t_ok = t_ok && ZVStringFormat(t_joined, "%@%@", t_text, p_piece);
        if (t_ok)
        {
            ZVValueRelease(t_text);
            t_text = t_joined;
        }
    };
    for (uint32_t i = 0; t_ok && i < t_length; i++)
    {
        if (i + 1 < t_length && ZVStringGetCharAtIndex(p_format, i) == '%' &&
            ZVStringGetCharAtIndex(p_format, i + 1) == '@')
        {
            ZVStringRef t_before = nullptr;
            t_ok = ZVStringCopySubstring(p_format, ZVRangeMake(t_run, i - t_run), t_before);
            if (t_ok)
                t_add(t_before);
            ZVValueRelease(t_before);
            ZVStringRef t_value = nullptr;
            if (t_next >= t_count)
                t_value = static_cast<ZVStringRef>(ZVValueRetain(ZVSTR("<overflow>")));
            else if (!Describe(ZVProperListFetchElementAtIndex(p_values, t_next), t_value))
            {
                ZVErrorReset();
                t_value = static_cast<ZVStringRef>(ZVValueRetain(ZVSTR("<unknown>")));
            }
            t_next++;
            t_add(t_value);
            ZVValueRelease(t_value);
            i++;
            t_run = i + 1;
        }
    }
    if (t_ok && t_run < t_length)
    {
        ZVStringRef t_rest = nullptr;
        t_ok = ZVStringCopySubstring(p_format, ZVRangeMake(t_run, t_length - t_run), t_rest);
        if (t_ok)
            t_add(t_rest);
        ZVValueRelease(t_rest);
    }
    if (t_ok)
        Append(t_text);
    else
        ZVErrorReset();
    ZVValueRelease(t_text);
}
