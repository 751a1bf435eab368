/*
 * Puts a question, a file or folder choice or a colour choice to the user and leaves the reply in
 * the script's "it", with the result empty or "Cancel". A command first looks for its scripted
 * dialog stack; if there is one, the arguments are packed into one request string, passed through
 * the dialog data variable to a modal run of that stack, and the answer is read back from the same
 * variable. Without the stack, an engine that has no user interface asks on standard input and
 * output. With a user interface, the file, folder and colour forms use the screen's choosers,
 * while the plain answer and ask forms end in the error state.
 */
#include "engine/exec/exec_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/stack_list.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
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

// Appends up to the terminating zero, so a character of code 0 can't be added this way;
// BuildRequestWithWord appends its separators one at a time for that reason.
bool AppendCString(ZVStringRef x_text, const char *p_text)
{
    return ZVStringAppendNativeChars(x_text, reinterpret_cast<const char_t *>(p_text), uint32_t(std::strlen(p_text)));
}

// Indexed directly by the dialog kind in BuildRequest, so the order must follow the values of the
// kind constants, and kZVDialogKindLast must stay within these words. A kind added in one place
// only would send the wrong word or read past the table.
const char *const kZVDialogKindWords[] = {
    "plain",  "clear",       "color",    "effect",  "error",   "file",   "folder", "information",
    "password", "printer", "program", "question", "record", "titled", "warning",
};

// The arguments of a request, each after a character of code 0; an absent one leaves only that character.
// With p_cut each argument ends at its own first character of code 0.
bool BuildRequestWithWord(const char *p_verb, const char *t_kind, const ZVStringRef *p_arguments, uint32_t p_count,
                          bool p_cut, ZVStringRef &r_request)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()) || !AppendCString(t_text.Get(), p_verb) ||
        !ZVStringAppendNativeChar(t_text.Get(), ' ') || !AppendCString(t_text.Get(), t_kind))
        return false;
    // The separator goes in before the argument is looked at, so an absent one still holds its
    // place and the later ones keep their positions. With 0 standing for the separator, "ask",
    // "plain" and the arguments T, P, null, false give: ask plain 0 T 0 P 0 0 false.
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (!ZVStringAppendNativeChar(t_text.Get(), 0))
            return false;
        ZVStringRef t_argument = p_arguments[i];
        if (t_argument == nullptr)
            continue;
        uint32_t t_zero;
        // A character of code 0 inside an argument would read as a separator and shift all that
        // follow it. With the cut, an argument of "ab", code 0, "cd" contributes only "ab";
        // without it the argument goes in whole.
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

bool BuildRequest(const char *p_verb, uint32_t p_kind, const ZVStringRef *p_arguments, uint32_t p_count,
                  bool p_cut, ZVStringRef &r_request)
{
    // A kind above the last one falls back to "plain" instead of indexing past the table.
    return BuildRequestWithWord(p_verb, p_kind <= kZVDialogKindLast ? kZVDialogKindWords[p_kind] : "plain",
                                p_arguments, p_count, p_cut, r_request);
}

// Looks first from the stack of the object whose script is running, then through the dispatcher,
// so a dialog stack reachable from the script's own stack wins over one of the same name
// elsewhere. Null also covers a name that could not be made; the callers take null as "no scripted
// dialog" and go on to their other ways of asking.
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
    // One variable carries the request in and the answer out. Whatever it holds when the dialog
    // closes is taken as the answer, so nothing may write to it between the modal run and the
    // CopyValueRef below.
    ZVVariable *t_data = ZVEngineGetDialogDataVariable();
    if (t_data == nullptr || !t_data->SetValue(p_request))
        return false;
    // Tracing is off while the dialog's own scripts run and is put back before the outcome is
    // tested, so the failing returns further down leave the debugger as it was too.
    bool t_tracing = g_debug.tracing;
    g_debug.tracing = false;
    // The default stack is the parent while it is open; otherwise the top stack is taken if there
    // is one. A sheet needs a parent to hang on, so with none at all the dialog opens modal even
    // when a sheet was asked for.
    ZVStack *t_parent = ZVStackFromObject(ZVEngineGetDefaultStack());
    if ((t_parent == nullptr || !t_parent->IsOpen()) && ZVEngineGetTopStack() != nullptr)
        t_parent = ZVStackFromObject(ZVEngineGetTopStack());
    bool t_pushed = ZVDebugContextStackPush(&x_context);
    ZVObjectHandle t_dialog = p_dialog->GetHandle();
    ZVRectangle t_rect = p_dialog->GetRect();
    uint32_t t_done = p_dialog->OpenInMode(t_rect, p_sheet && t_parent != nullptr ? kZVWindowModeSheet
                                                                                    : kZVWindowModeModal,
                                           t_parent, 0, 0);
    // Popped only when the push succeeded; an unmatched pop would take off an entry that belongs
    // to another context.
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
    // An int, not a char: fgetc returns EOF outside the range of byte values, and a char could not
    // tell it from a real byte.
    int t_char;
    // Tells an empty line from the end of input. A lone line feed gives true with an empty string;
    // no byte at all gives false; a last line "abc" without its line feed is still returned as
    // "abc".
    bool t_any = false;
    // The question may still be in the output buffer, and the user has to see it before the read
    // blocks.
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
    // Lines that end in carriage return and line feed lose both: the loop stops at the line feed
    // and this drops the other, so "yes" compares equal to a button Yes.
    if (!t_line.empty() && t_line.back() == '\r')
        t_line.pop_back();
    return ZVStringCreateWithCString(t_line.c_str(), r_line);
}

// Null writes nothing, so callers can pass an absent prompt or button without testing it first.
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
    // The answer form passes buttons and no default, the ask form a default and no buttons. The
    // prompt Save? with Yes and No prints "Save? [Yes/No]", and the prompt Name with the default
    // untitled prints "Name (untitled)".
    if (p_default != nullptr && !ZVStringIsEmpty(p_default))
    {
        std::fputs(" (", stdout);
        WriteConsole(p_default);
        std::fputc(')', stdout);
    }
    std::fputc('\n', stdout);
    return ReadConsoleLine(r_line);
}

// The state a script tests after a cancel: "it" is empty and the result is "Cancel". An empty "it"
// alone does not mean a cancel, because an ask may be answered with empty text.
void SetCancelled(ZVExecContext &x_context)
{
    x_context.SetItToEmpty();
    x_context.SetResultNativeString("Cancel");
}

// Clears the result as well, so a "Cancel" left by an earlier dialog is not read as the outcome of
// this one. The file forms put the chosen type's description in the result, and must do so after
// this call or it would be wiped.
void SetChosen(ZVExecContext &x_context, ZVStringRef p_answer)
{
    x_context.SetIt(p_answer);
    x_context.SetResultNativeString("");
}

} // namespace

// Turns a typed line into the text of a button, trying in order: no buttons (the line itself is
// the answer), an empty line (the first button), the button's text in any case, then its number
// from 1. With Cancel and OK, "ok" and "2" both give OK, while "3" gives false and a null answer.
// Text goes before numbers, so with buttons labelled 2 and 1 the reply "1" picks the second. The
// answer is retained for the caller.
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
    // The number must be the whole line: for "2x" strtol stops at the x, so *t_end is not 0 and
    // the reply is refused. A number too large for a long is clamped by strtol and then fails the
    // upper bound.
    if (t_text != nullptr && t_end != t_text && *t_end == 0 && t_number >= 1 && t_number <= long(p_button_count))
    {
        r_answer = ZVValueRetain(p_buttons[t_number - 1]);
        return true;
    }
    return false;
}

// Gets the answer from the "Answer Dialog" stack or from the console, and both ways meet at the
// test at the end. There is no windowed chooser for this form, so without the stack an engine with
// a user interface only sets the error status.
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
        // The buttons travel as one argument, joined by line feeds: Yes and No become "Yes", line
        // feed, "No". A null button still gets its line, so the ones after it keep their
        // positions.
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
    // An empty answer counts as a cancel here, whether it came from the stack or the console. So
    // on the console, an answer without buttons that gets an empty line is a cancel, while with
    // buttons the empty line has already become the first button's text.
    if (t_answer.Get() == nullptr || ZVStringIsEmpty(t_answer.Get()))
        SetCancelled(x_context);
    else
        SetChosen(x_context, t_answer.Get());
}

// Unlike the answer form, empty text is a valid reply: a cancel is the end of input on the
// console, or a single character of code 0 from the dialog stack. That is why the request is built
// with the cut, which keeps characters of code 0 in the script's arguments from being read as
// separators.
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
        // The default of a password is not printed with the prompt, though an empty reply still
        // takes it below.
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
        // With neither a reply nor a default, this sets "it" to empty with an empty result, which
        // is an answer and not a cancel.
        SetChosen(x_context, t_answer.Get());
        return;
    }
    ZVAutoRelease<ZVStringRef> t_request;
    ZVAutoRelease<ZVStringRef> t_direction;
    ZVStringCreateWithCString("false", t_direction.Out());
    ZVStringRef t_arguments[] = {p_title, p_prompt, p_default, t_direction.Get()};
    // The password and clear kinds send the title, prompt and default only; the other kinds add
    // the fourth argument. The request has no separator for the argument left out, so the dialog
    // sees a shorter request and not an empty item.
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

// ---- The chooser forms.

namespace
{

// Null and a string without C text both become an empty std::string, which lets the console code
// below test for emptiness alone.
std::string NativeText(ZVStringRef p_text)
{
    const char *t_text = p_text != nullptr ? ZVStringGetCString(p_text) : nullptr;
    return t_text != nullptr ? std::string(t_text) : std::string();
}

// Works byte by byte on its own copy. The cast matters: tolower is undefined for negative values,
// which a plain char can hold for bytes above 127.
std::string Lowered(std::string p_text)
{
    for (char &c : p_text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return p_text;
}

// One entry of a types list: the description and its extensions (none: any file).
struct FileType
{
    std::string description;
    std::vector<std::string> extensions;
};

// Every type argument split at its line feeds, each line at "|" into a description and a comma-separated
// extension list; lines without a description are skipped.
std::vector<FileType> ParseFileTypes(const ZVStringRef *p_types, uint32_t p_count)
{
    std::vector<FileType> t_types;
    for (uint32_t i = 0; i < p_count; i++)
    {
        std::string t_argument = NativeText(p_types[i]);
        size_t t_start = 0;
        // The bound is "<=" so that the piece after the last line feed is visited too; the step to
        // t_end + 1 then passes the size and ends the loop. An empty argument or a trailing line
        // feed yields one empty line, which the description test skips. The extension loop below
        // ends the same way.
        while (t_start <= t_argument.size())
        {
            size_t t_end = t_argument.find('\n', t_start);
            if (t_end == std::string::npos)
                t_end = t_argument.size();
            std::string t_line = t_argument.substr(t_start, t_end - t_start);
            t_start = t_end + 1;
            size_t t_bar = t_line.find('|');
            FileType t_type;
            // Without a "|" t_bar is npos and the whole line becomes the description, with no
            // extensions.
            t_type.description = t_line.substr(0, t_bar);
            if (t_type.description.empty())
                continue;
            if (t_bar != std::string::npos)
            {
                std::string t_list = t_line.substr(t_bar + 1);
                // The extension list ends at a second "|": for "Text|txt|more" only "txt" is read.
                t_list = t_list.substr(0, t_list.find('|'));
                size_t t_from = 0;
                while (t_from <= t_list.size())
                {
                    size_t t_comma = t_list.find(',', t_from);
                    if (t_comma == std::string::npos)
                        t_comma = t_list.size();
                    std::string t_extension = t_list.substr(t_from, t_comma - t_from);
                    // "*" is dropped instead of stored, so "All files|*" ends with no extensions
                    // and therefore fits any file. In a mixed list it has no effect:
                    // "Images|png,*" fits png only. The rest are stored in lower case because
                    // ZVDialogsChooseFileType compares them with a lowered extension.
                    if (!t_extension.empty() && t_extension != "*")
                        t_type.extensions.push_back(Lowered(t_extension));
                    t_from = t_comma + 1;
                }
            }
            t_types.push_back(t_type);
        }
    }
    return t_types;
}

bool WriteLine(const std::string &p_text)
{
    return std::fputs(p_text.c_str(), stdout) >= 0 && std::fputc('\n', stdout) != EOF;
}

// The console's question: the title on a line of its own, then the prompt with what it offers.
void WriteQuestion(ZVStringRef p_title, const std::string &p_question)
{
    if (p_title != nullptr && !ZVStringIsEmpty(p_title))
        WriteLine(NativeText(p_title));
    WriteLine(p_question);
}

// The reply as a resolved path (a relative one from the base folder when there is one, else from the
// current folder), or false when it cannot be made one.
bool ResolveReply(const std::string &p_reply, const std::string &p_base, ZVStringRef &r_path)
{
    // With the base "/work" the reply "a.txt" becomes "/work/a.txt", while "/tmp/a.txt" stays as
    // typed. Without a base a relative reply goes to ZVSystemResolvePath as it is.
    std::string t_path = p_reply[0] == '/' || p_base.empty() ? p_reply : p_base + "/" + p_reply;
    ZVAutoRelease<ZVStringRef> t_reply;
    return ZVStringCreateWithCString(t_path.c_str(), t_reply.Out()) && ZVSystemResolvePath(t_reply.Get(), r_path);
}

// RunFileDialog uses the value as an index into its table of screen chooser kinds, so the order
// here and the order there must change together.
enum class FileForm
{
    kOpen,
    kOpenSeveral,
    kFolder,
    kFolderSeveral,
    kSave,
};

bool IsFolderForm(FileForm p_form)
{
    return p_form == FileForm::kFolder || p_form == FileForm::kFolderSeveral;
}

bool IsSeveralForm(FileForm p_form)
{
    return p_form == FileForm::kOpenSeveral || p_form == FileForm::kFolderSeveral;
}

// Whether the resolved path of a reply names what the form chooses; else the line that says why not, in the
// words of the reply.
bool CheckChosenPath(FileForm p_form, ZVStringRef p_path, const std::string &p_reply, std::string &r_complaint)
{
    switch (p_form)
    {
    case FileForm::kOpen:
    case FileForm::kOpenSeveral:
        // The flag selects what must be there: true asks for a file, false for a folder. A folder
        // typed where a file is wanted is therefore refused, and the other way round.
        if (ZVSystemExists(p_path, true))
            return true;
        r_complaint = "no such file: " + p_reply;
        return false;
    case FileForm::kFolder:
    case FileForm::kFolderSeveral:
        if (ZVSystemExists(p_path, false))
            return true;
        r_complaint = "no such folder: " + p_reply;
        return false;
    case FileForm::kSave:
    {
        // A file may be new, but its folder must be there.
        std::string t_path = NativeText(p_path);
        size_t t_slash = t_path.rfind('/');
        // A name must follow the last slash, and the path must not be a folder that is already
        // there, since neither can be saved to as a file.
        if (t_slash == std::string::npos || t_slash + 1 >= t_path.size() || ZVSystemExists(p_path, false))
        {
            r_complaint = "not a file name: " + p_reply;
            return false;
        }
        // For "/a.txt" the last slash is at 0 and cutting there would leave an empty folder name,
        // so the root is named outright; "/work/a.txt" gives "/work".
        std::string t_folder = t_slash == 0 ? "/" : t_path.substr(0, t_slash);
        ZVAutoRelease<ZVStringRef> t_parent;
        if (ZVStringCreateWithCString(t_folder.c_str(), t_parent.Out()) && ZVSystemExists(t_parent.Get(), false))
            return true;
        r_complaint = "no folder for: " + p_reply;
        return false;
    }
    }
    // The five forms all return inside the switch; this is reached only with a value outside the
    // enumeration.
    return false;
}

// Asks until the reply names what the form chooses: an empty reply takes the offered path; a reply that
// does not fit is said so and asked again. Where a file is chosen an offered folder is where the choice
// starts, as a dialog opens there: relative replies are taken from it. False at the end of input (a
// cancel); the paths one per line.
bool AskConsoleForPaths(FileForm p_form, ZVStringRef p_title, const std::string &p_question, ZVStringRef p_offered,
                        std::string &r_paths)
{
    // An offered folder becomes the base for relative replies and is then no longer an offer,
    // because an empty reply would otherwise choose the folder where a file is wanted. In the
    // folder forms it stays the offer.
    std::string t_base;
    if (!IsFolderForm(p_form) && p_offered != nullptr && !ZVStringIsEmpty(p_offered) &&
        ZVSystemExists(p_offered, false))
    {
        t_base = NativeText(p_offered);
        p_offered = nullptr;
    }
    for (;;)
    {
        WriteQuestion(p_title, p_question);
        // Starts empty in each round, so after one bad path the whole list has to be typed again.
        std::vector<std::string> t_replies;
        bool t_ended = false;
        for (;;)
        {
            ZVAutoRelease<ZVStringRef> t_line;
            if (!ReadConsoleLine(t_line.Out()))
            {
                t_ended = true;
                break;
            }
            std::string t_reply = NativeText(t_line.Get());
            // An empty line ends a list of several, and in the single forms stands for taking the
            // offer. It is never stored, so ResolveReply gets no empty reply from here.
            if (t_reply.empty())
                break;
            t_replies.push_back(t_reply);
            if (!IsSeveralForm(p_form))
                break;
        }
        // Several paths may end with the input itself; one path needs its line.
        if (t_ended && (t_replies.empty() || !IsSeveralForm(p_form)))
            return false;
        if (t_replies.empty() && p_offered != nullptr && !ZVStringIsEmpty(p_offered))
            t_replies.push_back(NativeText(p_offered));
        // Nothing typed and nothing offered asks again; an empty line does not cancel, only the
        // end of input does.
        if (t_replies.empty())
            continue;
        std::string t_paths;
        bool t_all = true;
        // Goes on after a bad reply so that the complaints about all of them appear in one round.
        // The paths reach r_paths only when every reply fits, so the caller never gets part of a
        // list.
        for (const std::string &t_reply : t_replies)
        {
            ZVAutoRelease<ZVStringRef> t_path;
            std::string t_complaint;
            if (!ResolveReply(t_reply, t_base, t_path.Out()))
                t_complaint = "not a path: " + t_reply;
            else if (CheckChosenPath(p_form, t_path.Get(), t_reply, t_complaint))
            {
                t_paths += (t_paths.empty() ? "" : "\n") + NativeText(t_path.Get());
                continue;
            }
            WriteLine(t_complaint);
            t_all = false;
        }
        if (t_all)
        {
            r_paths = t_paths;
            return true;
        }
    }
}

std::string OfferedSuffix(ZVStringRef p_offered)
{
    return p_offered != nullptr && !ZVStringIsEmpty(p_offered) ? " (" + NativeText(p_offered) + ")" : "";
}

// "prompt [Text: txt, text / All files]" for a types list, "prompt [filter]" for a filter.
std::string FileQuestion(FileForm p_form, ZVStringRef p_prompt, ZVStringRef p_filter,
                         const std::vector<FileType> &p_types, ZVStringRef p_offered)
{
    // A types list takes the place of the filter in the square brackets, and the offered path and
    // the hint for several follow. The prompt Open with the type Text|txt, the offer /work and the
    // several form gives "Open [Text: txt] (/work) (one per line, then an empty line)".
    std::string t_question = NativeText(p_prompt);
    std::string t_offer;
    if (!p_types.empty())
        for (const FileType &t_type : p_types)
        {
            t_offer += (t_offer.empty() ? "" : " / ") + t_type.description;
            for (size_t i = 0; i < t_type.extensions.size(); i++)
                t_offer += (i == 0 ? ": " : ", ") + t_type.extensions[i];
        }
    else if (p_filter != nullptr)
        t_offer = NativeText(p_filter);
    if (!t_offer.empty())
        t_question += " [" + t_offer + "]";
    t_question += OfferedSuffix(p_offered);
    if (IsSeveralForm(p_form))
        t_question += " (one per line, then an empty line)";
    return t_question;
}

// Request arguments joined by line feeds (the types of the scripted file forms).
bool JoinLines(const ZVStringRef *p_items, uint32_t p_count, ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint32_t i = 0; i < p_count; i++)
        if ((i > 0 && !ZVStringAppendNativeChar(t_text.Get(), '\n')) ||
            (p_items[i] != nullptr && !ZVStringAppend(t_text.Get(), p_items[i])))
            return false;
    return ZVStringCopy(t_text.Get(), r_text);
}

// False means the string could not be made; "it" and the result are then untouched and the caller
// sets the error status.
bool SetChosenText(ZVExecContext &x_context, const std::string &p_answer)
{
    ZVAutoRelease<ZVStringRef> t_answer;
    if (!ZVStringCreateWithCString(p_answer.c_str(), t_answer.Out()))
        return false;
    SetChosen(x_context, t_answer.Get());
    return true;
}

// The file and folder forms, scripted or on the console.
void RunFileDialog(ZVExecContext &x_context, FileForm p_form, ZVStringRef p_prompt, ZVStringRef p_path,
                   ZVStringRef p_filter, const ZVStringRef *p_types, uint32_t p_type_count, ZVStringRef p_title,
                   bool p_sheet)
{
    // Comes before any dialog is looked up or shown: without disk access nothing is asked, and
    // "it" and the result are not set here.
    if (!x_context.CheckDiskAccess())
        return;
    const char *t_verb = p_form == FileForm::kSave ? "ask" : "answer";
    ZVStack *t_dialog = FindDialogStack(x_context, "File Selector");
    if (t_dialog != nullptr)
    {
        const char *t_kind = p_form == FileForm::kFolder          ? "folder"
                             : p_form == FileForm::kFolderSeveral ? "folders"
                             : p_form == FileForm::kOpenSeveral   ? "files"
                                                                  : "file";
        ZVAutoRelease<ZVStringRef> t_types, t_answer;
        if (p_types != nullptr && !JoinLines(p_types, p_type_count, t_types.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        // The positions are fixed: prompt, path, filter, title, types. When types are given the
        // filter's place is left empty instead of removed, so the title stays fourth. The folder
        // forms send only the first four, as they have no types.
        ZVStringRef t_arguments[] = {p_prompt, p_path, p_types != nullptr ? nullptr : p_filter, p_title,
                                     t_types.Get()};
        uint32_t t_count = IsFolderForm(p_form) ? 4 : 5;
        ZVAutoRelease<ZVStringRef> t_built;
        if (!BuildRequestWithWord(t_verb, t_kind, t_arguments, t_count, p_form == FileForm::kSave,
                                  t_built.Out()) ||
            !RunScriptedDialog(x_context, t_dialog, t_built.Get(), p_sheet, t_answer.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        // Empty is a cancel for all the forms. The save form also accepts a single character of
        // code 0, the same sign the ask dialog uses.
        bool t_cancel = ZVStringIsEmpty(t_answer.Get()) ||
                        (p_form == FileForm::kSave && ZVStringGetLength(t_answer.Get()) == 1 &&
                         ZVStringGetCharAtIndex(t_answer.Get(), 0) == 0);
        if (t_cancel)
            SetCancelled(x_context);
        else
            SetChosen(x_context, t_answer.Get());
        return;
    }
    if (!ZVEngineHasNoUserInterface())
    {
        static const ZVScreenChooserKind kKinds[] = {kZVScreenChooseFile, kZVScreenChooseFiles, kZVScreenChooseFolder,
                                                     kZVScreenChooseFolders, kZVScreenChooseSaveFile};
        ZVAutoRelease<ZVStringRef> t_paths;
        ZVScreenChooserOutcome t_outcome =
            g_engine.screen->ChooseFiles(kKinds[uint32_t(p_form)], p_title, p_prompt, p_path, t_paths.Out());
        if (t_outcome == kZVScreenChooserCancelled)
        {
            SetCancelled(x_context);
            return;
        }
        if (t_outcome == kZVScreenChooserChosen)
        {
            SetChosen(x_context, t_paths.Get());
            if (p_types != nullptr)
            {
                ZVAutoRelease<ZVStringRef> t_description;
                if (ZVDialogsChooseFileType(t_paths.Get(), p_types, p_type_count, t_description.Out()))
                    x_context.SetResult(t_description.Get());
            }
            return;
        }
        // An outcome that is neither chosen nor cancelled is reported under the command's own
        // words; the single and several file forms share "answer file".
        ZVFunctionNeedsSubsystem(x_context,
                                 p_form == FileForm::kFolder          ? "answer folder"
                                 : p_form == FileForm::kFolderSeveral ? "answer folders"
                                 : p_form == FileForm::kSave          ? "ask file"
                                                                      : "answer file",
                                 "the choosers of the windowed screen");
        return;
    }
    std::vector<FileType> t_types = ParseFileTypes(p_types, p_types != nullptr ? p_type_count : 0);
    std::string t_paths;
    if (!AskConsoleForPaths(p_form, p_title, FileQuestion(p_form, p_prompt, p_filter, t_types, p_path), p_path,
                            t_paths))
    {
        SetCancelled(x_context);
        return;
    }
    if (!SetChosenText(x_context, t_paths))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The typed forms report the chosen type, as a dialog's type menu does.
    if (p_types != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_first, t_description;
        // With several paths the first decides the type: "/w/a.txt", line feed, "/w/b.png" is
        // judged by "/w/a.txt". If no description can be made, the result stays empty as SetChosen
        // left it.
        std::string t_first_path = t_paths.substr(0, t_paths.find('\n'));
        if (ZVStringCreateWithCString(t_first_path.c_str(), t_first.Out()) &&
            ZVDialogsChooseFileType(t_first.Get(), p_types, p_type_count, t_description.Out()))
            x_context.SetResult(t_description.Get());
    }
}

} // namespace

// Gives the description of the first type that fits the path's extension, in the order of the
// list. With Text|txt and All files|*, "/w/a.TXT" gives Text and "/w/a.png" gives All files; put
// first, All files would win for both. When none fits, the first type is reported, and an empty
// list gives an empty description.
bool ZVDialogsChooseFileType(ZVStringRef p_path, const ZVStringRef *p_types, uint32_t p_type_count,
                             ZVStringRef &r_description)
{
    std::vector<FileType> t_types = ParseFileTypes(p_types, p_type_count);
    std::string t_path = NativeText(p_path);
    size_t t_slash = t_path.rfind('/');
    // The folders are cut off before the dot is looked for; otherwise "/a.b/readme" would seem to
    // have the extension "b/readme".
    std::string t_name = t_slash == std::string::npos ? t_path : t_path.substr(t_slash + 1);
    size_t t_dot = t_name.rfind('.');
    // A name without a dot has an empty extension. ParseFileTypes stores no empty ones, so only a
    // type without extensions can fit it.
    std::string t_extension = t_dot == std::string::npos ? "" : Lowered(t_name.substr(t_dot + 1));
    const FileType *t_chosen = nullptr;
    for (const FileType &t_type : t_types)
    {
        bool t_fits = t_type.extensions.empty();
        for (const std::string &t_listed : t_type.extensions)
            t_fits = t_fits || t_listed == t_extension;
        if (t_fits)
        {
            t_chosen = &t_type;
            break;
        }
    }
    if (t_chosen == nullptr && !t_types.empty())
        t_chosen = &t_types[0];
    return ZVStringCreateWithCString(t_chosen != nullptr ? t_chosen->description.c_str() : "", r_description);
}

void ZVDialogsExecAnswerFile(ZVExecContext &x_context, bool p_plural, ZVStringRef p_prompt, ZVStringRef p_path,
                             ZVStringRef p_filter, const ZVStringRef *p_types, uint32_t p_type_count,
                             ZVStringRef p_title, bool p_sheet)
{
    RunFileDialog(x_context, p_plural ? FileForm::kOpenSeveral : FileForm::kOpen, p_prompt, p_path, p_filter,
                  p_types, p_type_count, p_title, p_sheet);
}

void ZVDialogsExecAskFile(ZVExecContext &x_context, ZVStringRef p_prompt, ZVStringRef p_path, ZVStringRef p_filter,
                          const ZVStringRef *p_types, uint32_t p_type_count, ZVStringRef p_title, bool p_sheet)
{
    RunFileDialog(x_context, FileForm::kSave, p_prompt, p_path, p_filter, p_types, p_type_count, p_title, p_sheet);
}

void ZVDialogsExecAnswerFolder(ZVExecContext &x_context, bool p_plural, ZVStringRef p_prompt, ZVStringRef p_path,
                               ZVStringRef p_title, bool p_sheet)
{
    RunFileDialog(x_context, p_plural ? FileForm::kFolderSeveral : FileForm::kFolder, p_prompt, p_path, nullptr,
                  nullptr, 0, p_title, p_sheet);
}

void ZVDialogsExecAnswerColor(ZVExecContext &x_context, const ZVColor *p_initial, ZVStringRef p_title,
                              bool p_sheet)
{
    // Keeps the high byte of each channel, which turns 16-bit values into 0 to 255: 65535 gives
    // 255 and 32768 gives 128. The three ways of asking share it for the colour they offer or
    // return, except that a scripted dialog's answer is passed on as the dialog gave it.
    auto t_format = [](const ZVColor &p_color) {
        return std::to_string(p_color.red >> 8) + "," + std::to_string(p_color.green >> 8) + "," +
               std::to_string(p_color.blue >> 8);
    };
    ZVStack *t_dialog = FindDialogStack(x_context, "Color Chooser");
    if (t_dialog != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_initial, t_request, t_answer;
        // Without an initial colour the scripted dialog gets an empty first argument; the pen
        // colour stands in only for the screen's chooser and the console.
        if (!ZVStringCreateWithCString(p_initial != nullptr ? t_format(*p_initial).c_str() : "", t_initial.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        ZVStringRef t_arguments[] = {t_initial.Get(), p_title};
        if (!BuildRequest("answer", kZVDialogKindColor, t_arguments, 2, false, t_request.Out()) ||
            !RunScriptedDialog(x_context, t_dialog, t_request.Get(), p_sheet, t_answer.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        if (ZVStringIsEmpty(t_answer.Get()))
            SetCancelled(x_context);
        else
            SetChosen(x_context, t_answer.Get());
        return;
    }
    if (!ZVEngineHasNoUserInterface())
    {
        ZVColor t_chosen = p_initial != nullptr ? *p_initial : g_engine.pen_color;
        // t_chosen goes in as the colour to start from and also receives the choice; it is read
        // again only when the outcome is "chosen".
        ZVScreenChooserOutcome t_outcome = g_engine.screen->ChooseColor(p_title, t_chosen, t_chosen);
        if (t_outcome == kZVScreenChooserCancelled)
            SetCancelled(x_context);
        else if (t_outcome == kZVScreenChooserChosen)
        {
            if (!SetChosenText(x_context, t_format(t_chosen)))
                x_context.SetStatus(kZVExecStatusError);
        }
        else
            ZVFunctionNeedsSubsystem(x_context, "answer color", "the choosers of the windowed screen");
        return;
    }
    ZVColor t_offered = p_initial != nullptr ? *p_initial : g_engine.pen_color;
    for (;;)
    {
        WriteQuestion(p_title, "Color (" + t_format(t_offered) + ")");
        ZVAutoRelease<ZVStringRef> t_line;
        if (!ReadConsoleLine(t_line.Out()))
        {
            SetCancelled(x_context);
            return;
        }
        // Set afresh from the offer in each round, so an empty reply returns the offered colour
        // and a refused reply can't alter what the next question offers.
        ZVColor t_color = t_offered;
        if (ZVStringIsEmpty(t_line.Get()) || ZVScreen::ParseColor(t_line.Get(), t_color))
        {
            if (!SetChosenText(x_context, t_format(t_color)))
                x_context.SetStatus(kZVExecStatusError);
            return;
        }
        WriteLine("not a color: " + NativeText(t_line.Get()));
    }
}
