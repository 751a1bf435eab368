#include "engine/exec/exec_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/objects/stack_list.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"

namespace
{

bool AppendCString(ZVStringRef x_text, const char *p_text)
{
    return ZVStringAppendNativeChars(x_text, reinterpret_cast<const char_t *>(p_text), uint32_t(std::strlen(p_text)));
}

const char *const kZVDialogKindWords[] = {
    "plain",  "clear",       "color",    "effect",  "error",   "file",   "folder", "information",
    "password", "printer", "program", "question", "record", "titled", "warning",
};

// The arguments of a request, each after a character of code 0; an absent one leaves only that character.
// With p_cut each argument ends at its own first character of code 0.
bool BuildRequest(const char *p_verb, uint32_t p_kind, const ZVStringRef *p_arguments, uint32_t p_count,
                  bool p_cut, ZVStringRef &r_request)
{
    ZVAutoRelease<ZVStringRef> t_text;
    const char *t_kind = p_kind <= kZVDialogKindLast ? kZVDialogKindWords[p_kind] : "plain";
    if (!ZVStringCreateMutable(0, t_text.Out()) || !AppendCString(t_text.Get(), p_verb) ||
        !ZVStringAppendNativeChar(t_text.Get(), ' ') || !AppendCString(t_text.Get(), t_kind))
        return false;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (!ZVStringAppendNativeChar(t_text.Get(), 0))
            return false;
        ZVStringRef t_argument = p_arguments[i];
        if (t_argument == nullptr)
            continue;
        uint32_t t_zero;
        if (p_cut && ZVStringFirstIndexOfChar(t_argument, 0, 0, kZVStringOptionExact, t_zero))
        {
            ZVAutoRelease<ZVStringRef> t_part;
            if (!ZVStringCopySubstring(t_argument, ZVRangeMake(0, t_zero), t_part.Out()) ||
                !ZVStringAppend(t_text.Get(), t_part.Get()))
                return false;
        }
        else if (!ZVStringAppend(t_text.Get(), t_argument))
            return false;
    }
    return ZVStringCopy(t_text.Get(), r_request);
}

ZVStack *FindDialogStack(ZVExecContext &x_context, const char *p_name)
{
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(p_name), uint32_t(std::strlen(p_name)),
                                     t_name.Out()))
        return nullptr;
    ZVObject *t_object = x_context.GetObject();
    ZVStack *t_stack = t_object != nullptr ? ZVStackFromObject(t_object->GetStack().Get()) : nullptr;
    ZVStack *t_found = t_stack != nullptr ? ZVStackFindStackByNameFrom(t_stack, t_name.Get()) : nullptr;
    if (t_found == nullptr && g_dispatcher != nullptr)
        t_found = g_dispatcher->FindStackByName(t_name.Get());
    return t_found;
}

// Runs a dialog stack modally with the request in the dialog data; false when it could not run (the
// statement then ends in the error state without a number).
bool RunScriptedDialog(ZVExecContext &x_context, ZVStack *p_dialog, ZVStringRef p_request, bool p_sheet,
                       ZVStringRef &r_answer)
{
    ZVVariable *t_data = ZVEngineGetDialogDataVariable();
    if (t_data == nullptr || !t_data->SetValue(p_request))
        return false;
    bool t_tracing = g_debug.tracing;
    g_debug.tracing = false;
    ZVStack *t_parent = ZVStackFromObject(ZVEngineGetDefaultStack());
    if ((t_parent == nullptr || !t_parent->IsOpen()) && ZVEngineGetTopStack() != nullptr)
        t_parent = ZVStackFromObject(ZVEngineGetTopStack());
    bool t_pushed = ZVDebugContextStackPush(&x_context);
    ZVObjectHandle t_dialog = p_dialog->GetHandle();
    ZVRectangle t_rect = p_dialog->GetRect();
    uint32_t t_done = p_dialog->OpenInMode(t_rect, p_sheet && t_parent != nullptr ? kZVWindowModeSheet
                                                                                    : kZVWindowModeModal,
                                           t_parent, 0, 0);
    if (t_pushed)
        ZVDebugContextStackPop();
    g_debug.tracing = t_tracing;
    if (t_done != 1)
        return false;
    ZVAutoRelease<ZVValueRef> t_value;
    if (!t_data->CopyValueRef(t_value.Out()))
        return false;
    return x_context.ConvertToString(t_value.Get(), r_answer);
}

// One line of standard input without its line end; false at the end of input.
bool ReadConsoleLine(ZVStringRef &r_line)
{
    std::string t_line;
    int t_char;
    bool t_any = false;
    std::fflush(stdout);
    while ((t_char = std::fgetc(stdin)) != EOF)
    {
        t_any = true;
        if (t_char == '\n')
            break;
        t_line.push_back(char(t_char));
    }
    if (!t_any)
        return false;
    if (!t_line.empty() && t_line.back() == '\r')
        t_line.pop_back();
    return ZVStringCreateWithCString(t_line.c_str(), r_line);
}

void WriteConsole(ZVStringRef p_text)
{
    const char *t_text = p_text != nullptr ? ZVStringGetCString(p_text) : nullptr;
    if (t_text != nullptr)
        std::fputs(t_text, stdout);
}

// The console's stand-in for the dialog stacks: the prompt, then the buttons in brackets, on one line.
bool AskConsole(ZVStringRef p_title, ZVStringRef p_prompt, const ZVStringRef *p_buttons, uint32_t p_count,
                ZVStringRef p_default, ZVStringRef &r_line)
{
    if (p_title != nullptr && !ZVStringIsEmpty(p_title))
    {
        WriteConsole(p_title);
        std::fputc('\n', stdout);
    }
    WriteConsole(p_prompt);
    if (p_count > 0)
    {
        std::fputs(" [", stdout);
        for (uint32_t i = 0; i < p_count; i++)
        {
            if (i > 0)
                std::fputc('/', stdout);
            WriteConsole(p_buttons[i]);
        }
        std::fputc(']', stdout);
    }
    if (p_default != nullptr && !ZVStringIsEmpty(p_default))
    {
        std::fputs(" (", stdout);
        WriteConsole(p_default);
        std::fputc(')', stdout);
    }
    std::fputc('\n', stdout);
    return ReadConsoleLine(r_line);
}

void SetCancelled(ZVExecContext &x_context)
{
    x_context.SetItToEmpty();
    x_context.SetResultNativeString("Cancel");
}

void SetChosen(ZVExecContext &x_context, ZVStringRef p_answer)
{
    x_context.SetIt(p_answer);
    x_context.SetResultNativeString("");
}

} // namespace

bool ZVDialogsMatchConsoleReply(ZVStringRef p_line, const ZVStringRef *p_buttons, uint32_t p_button_count,
                                ZVStringRef &r_answer)
{
    r_answer = nullptr;
    if (p_button_count == 0)
    {
        r_answer = ZVValueRetain(p_line);
        return true;
    }
    if (ZVStringIsEmpty(p_line))
    {
        r_answer = ZVValueRetain(p_buttons[0]);
        return true;
    }
    for (uint32_t i = 0; i < p_button_count; i++)
        if (p_buttons[i] != nullptr && ZVStringIsEqualTo(p_line, p_buttons[i], kZVStringOptionCaseless))
        {
            r_answer = ZVValueRetain(p_buttons[i]);
            return true;
        }
    const char *t_text = ZVStringGetCString(p_line);
    char *t_end = nullptr;
    long t_number = t_text != nullptr ? std::strtol(t_text, &t_end, 10) : 0;
    if (t_text != nullptr && t_end != t_text && *t_end == 0 && t_number >= 1 && t_number <= long(p_button_count))
    {
        r_answer = ZVValueRetain(p_buttons[t_number - 1]);
        return true;
    }
    return false;
}

void ZVDialogsExecAnswerNotify(ZVExecContext &x_context, uint32_t p_kind, ZVStringRef p_prompt,
                               const ZVStringRef *p_buttons, uint32_t p_button_count, ZVStringRef p_title,
                               bool p_sheet)
{
    ZVStack *t_dialog = FindDialogStack(x_context, "Answer Dialog");
    ZVAutoRelease<ZVStringRef> t_answer;
    if (t_dialog == nullptr)
    {
        if (!ZVEngineHasNoUserInterface())
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        // A reply that names no button is asked again; the end of input cancels.
        for (;;)
        {
            ZVAutoRelease<ZVStringRef> t_line;
            if (!AskConsole(p_title, p_prompt, p_buttons, p_button_count, nullptr, t_line.Out()))
            {
                SetCancelled(x_context);
                return;
            }
            if (ZVDialogsMatchConsoleReply(t_line.Get(), p_buttons, p_button_count, t_answer.Out()))
                break;
        }
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_buttons, t_request;
        if (!ZVStringCreateMutable(0, t_buttons.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        for (uint32_t i = 0; i < p_button_count; i++)
            if ((i > 0 && !ZVStringAppendNativeChar(t_buttons.Get(), '\n')) ||
                (p_buttons[i] != nullptr && !ZVStringAppend(t_buttons.Get(), p_buttons[i])))
            {
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
        ZVAutoRelease<ZVStringRef> t_direction;
        ZVStringCreateWithCString("false", t_direction.Out());
        ZVStringRef t_arguments[] = {p_title, p_prompt, t_buttons.Get(), t_direction.Get()};
        if (!BuildRequest("answer", p_kind, t_arguments, 4, false, t_request.Out()) ||
            !RunScriptedDialog(x_context, t_dialog, t_request.Get(), p_sheet, t_answer.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
    }
    if (t_answer.Get() == nullptr || ZVStringIsEmpty(t_answer.Get()))
        SetCancelled(x_context);
    else
        SetChosen(x_context, t_answer.Get());
}

void ZVDialogsExecAskQuestion(ZVExecContext &x_context, uint32_t p_kind, ZVStringRef p_prompt,
                              ZVStringRef p_default, bool p_hint, ZVStringRef p_title, bool p_sheet)
{
    (void)p_hint;
    ZVStack *t_dialog = FindDialogStack(x_context, "Ask Dialog");
    ZVAutoRelease<ZVStringRef> t_answer;
    if (t_dialog == nullptr)
    {
        if (!ZVEngineHasNoUserInterface())
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        ZVAutoRelease<ZVStringRef> t_line;
        if (!AskConsole(p_title, p_prompt, nullptr, 0, p_kind == kZVDialogKindPassword ? nullptr : p_default,
                        t_line.Out()))
        {
            SetCancelled(x_context);
            return;
        }
        // An empty reply takes the default answer.
        if (ZVStringIsEmpty(t_line.Get()) && p_default != nullptr)
            t_answer.Out() = ZVValueRetain(p_default);
        else
            t_answer.Out() = t_line.Take();
        SetChosen(x_context, t_answer.Get());
        return;
    }
    ZVAutoRelease<ZVStringRef> t_request;
    ZVAutoRelease<ZVStringRef> t_direction;
    ZVStringCreateWithCString("false", t_direction.Out());
    ZVStringRef t_arguments[] = {p_title, p_prompt, p_default, t_direction.Get()};
    uint32_t t_count = p_kind == kZVDialogKindPassword || p_kind == kZVDialogKindClear ? 3 : 4;
    if (!BuildRequest("ask", p_kind, t_arguments, t_count, true, t_request.Out()) ||
        !RunScriptedDialog(x_context, t_dialog, t_request.Get(), p_sheet, t_answer.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The dialog cancels by answering exactly one character of code 0.
    if (ZVStringGetLength(t_answer.Get()) == 1 && ZVStringGetCharAtIndex(t_answer.Get(), 0) == 0)
        SetCancelled(x_context);
    else
        SetChosen(x_context, t_answer.Get());
}
