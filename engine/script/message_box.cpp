#include "engine/script/message_box.h"

#include <cstdio>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/script/exec_context.h"
#include "engine/script/script_handler.h"
#include "engine/script/variable.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "platform/system_interface.h"

namespace
{

ZVExecContext *s_contexts[kZVMessageBoxContextLimit];
uint32_t s_context_count = 0;

// Restores lockMessages and drops the list entry when the send is over, whichever way it ends.
class MessageScope
{
  public:
    MessageScope(ZVExecContext *p_context) : m_lock_messages(g_engine.lock_messages)
    {
        g_engine.lock_messages = false;
        if (p_context != nullptr && s_context_count < kZVMessageBoxContextLimit)
        {
            s_contexts[s_context_count++] = p_context;
            m_listed = true;
        }
    }
    ~MessageScope()
    {
        if (m_listed)
            s_context_count--;
        g_engine.lock_messages = m_lock_messages;
    }
    MessageScope(const MessageScope &) = delete;
    MessageScope &operator=(const MessageScope &) = delete;

  private:
    bool m_lock_messages;
    bool m_listed = false;
};

// Console mode writes to standard output, one line feed at the end; with a user interface the text goes
// to the host's debug channel.
void WriteText(ZVStringRef p_text)
{
    if (!ZVEngineHasNoUserInterface())
    {
        if (ZVSystemInterface *t_system = ZVSystemGetInterface())
            t_system->Debug(p_text);
        return;
    }
    char *t_bytes;
    uint32_t t_count;
    if (!ZVStringConvertToUTF8(p_text, t_bytes, t_count))
        return;
    fwrite(t_bytes, 1, t_count, stdout);
    if (t_count == 0 || t_bytes[t_count - 1] != '\n')
        fputc('\n', stdout);
    fflush(stdout);
    ZVMemoryDeallocate(t_bytes);
}

} // namespace

uint32_t ZVMessageBoxGetContextCount()
{
    return s_context_count;
}

ZVExecContext *ZVMessageBoxGetContext(uint32_t p_index)
{
    return p_index < s_context_count ? s_contexts[p_index] : nullptr;
}

void ZVMessageVariableChanged(ZVExecContext &x_context, ZVStringRef p_text)
{
    ZVObject *t_target = x_context.GetObject();
    if (t_target == nullptr)
        t_target = ZVEngineGetDefaultStack();
    if (t_target != nullptr)
    {
        ZVScriptHandler *t_handler = x_context.GetHandler();
        ZVAutoRelease<ZVNumberRef> t_line;
        ZVExecStatus t_status = kZVExecStatusNotHandled;
        if (ZVNumberCreateWithUnsignedInteger(x_context.GetLine(), t_line.Out()))
        {
            MessageScope t_scope(x_context.GetObject() != nullptr ? &x_context : nullptr);
            t_status = t_target->MessageWithTwoValues(
                ZVNAME("msgchanged"),
                t_handler != nullptr ? ZVValueRef(ZVNameGetString(t_handler->GetName())) : ZVValueRef(kZVEmptyString),
                t_line.Get());
        }
        // A send that failed (the recursion check refused it, or its handler failed) neither showed the
        // text nor may pass for done: the assignment fails with the send's error lines.
        if (t_status == kZVExecStatusError)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        if (t_status != kZVExecStatusPass && t_status != kZVExecStatusNotHandled)
            return;
    }
    WriteText(p_text);
}
