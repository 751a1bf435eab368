// The report of an execution error at the end of a message: the "errorDialog" message posted to the object
// that shows it, or, without a user interface, one line on standard error.
#include <cstdio>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/script/error_list.h"
#include "engine/script/message_path.h"
#include "engine/runtime/screen.h"

static FILE *s_error_stream = nullptr;

void ZVMessagePathSetErrorStream(FILE *p_stream)
{
    s_error_stream = p_stream;
}

static FILE *ZVErrorStream()
{
    return s_error_stream != nullptr ? s_error_stream : stderr;
}

// A string's text for a console line; "" for none.
static const char *ZVTextOrEmpty(ZVStringRef p_text)
{
    const char *t_text = p_text != nullptr ? ZVStringGetCString(p_text) : nullptr;
    return t_text != nullptr ? t_text : "";
}

void ZVMessagePathWriteExecutionError(ZVObject *p_object)
{
    uint32_t t_line, t_column;
    g_exec_errors.GetFirstPosition(t_line, t_column);
    ZVAutoRelease<ZVStringRef> t_name;
    if (p_object == nullptr || !p_object->GetNames(kZVObjectNameFormName, t_name.Out()))
        t_name.Reset();
    std::fprintf(ZVErrorStream(), "%s: Script execution error at line %d, column %d in %s\n",
                 ZVTextOrEmpty(g_engine.command_name), t_line, t_column, ZVTextOrEmpty(t_name.Get()));
    std::fflush(ZVErrorStream());
}

void ZVMessagePathWriteParseError(ZVStringRef p_file_name)
{
    uint32_t t_line, t_column;
    g_parse_errors.GetFirstPosition(t_line, t_column);
    std::fprintf(ZVErrorStream(), "%s: Script parsing error at line %d, column %d\n", ZVTextOrEmpty(p_file_name),
                 t_line, t_column);
    std::fflush(ZVErrorStream());
}

void ZVObjectSendErrorDialog(ZVObject *p_object)
{
    ZVAutoRelease<ZVStringRef> t_parse_text;
    if (!g_parse_errors.IsEmpty())
    {
        // The parse errors are told which object they belong to before they travel as text.
        ZVObject *t_owner = g_exec_errors.GetErrorObject();
        if (t_owner == nullptr)
            t_owner = p_object;
        ZVAutoRelease<ZVStringRef> t_id;
        if (t_owner->GetNames(kZVObjectNameFormLongId, t_id.Out()))
            g_parse_errors.AddWithValue(kZVParseErrorInObject, 0, 0, t_id.Get());
        else
            g_parse_errors.Add(kZVParseErrorInObject, 0, 0);
        if (!g_parse_errors.CopyAsString(t_parse_text.Out()))
            t_parse_text.Reset();
        g_parse_errors.Clear();
    }

    if (g_exec_errors.GetErrorObject() == nullptr)
        g_exec_errors.SetErrorObject(p_object);
    ZVAutoRelease<ZVStringRef> t_exec_text;
    if (!g_exec_errors.CopyAsString(t_exec_text.Out()))
        t_exec_text.Reset();

    // Posted, not sent: the dialog's handler runs from the event loop, after the failing message returned.
    // While error dialogs are locked only an object that asked for them gets one.
    ZVObject *t_receiver = ZVEngineGetErrorDialogReceiver();
    if (t_receiver == nullptr && !g_engine.lock_error_dialogs)
        t_receiver = g_exec_errors.GetErrorObject();
    if (t_receiver != nullptr && g_engine.screen != nullptr)
        g_engine.screen->AddPendingMessageWithArgs(
            t_receiver, ZVNAME("errorDialog"),
            t_exec_text.Get() != nullptr ? static_cast<ZVValueRef>(t_exec_text.Get()) : kZVEmptyString,
            t_parse_text.Get() != nullptr ? static_cast<ZVValueRef>(t_parse_text.Get()) : kZVEmptyString);

    // Clearing the list also forgets the error object.
    g_exec_errors.Clear();
}

void ZVObject::SendErrorDialog()
{
    ZVObjectSendErrorDialog(this);
}
