// The answer and ask dialogs. Each runs its scripted form: the request goes into the dialog-data variable,
// the dialog stack the project supplies ("Answer Dialog", "Ask Dialog") opens modally and leaves its
// answer there. An engine without a user interface whose project supplies no such stack asks on the
// console instead: the prompt goes to standard output and the reply is a line of standard input.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVExecContext;

// The kind words of the requests, by the dialog-kind token ids 0 to 14.
enum : uint32_t
{
    kZVDialogKindPlain = 0,
    kZVDialogKindClear = 1,
    kZVDialogKindColor = 2,
    kZVDialogKindPassword = 8,
    kZVDialogKindQuestion = 11,
    kZVDialogKindLast = 14,
};

// answer [kind] prompt [with buttons] [titled title]: it := the chosen button's text; empty is a cancel.
void ZVDialogsExecAnswerNotify(ZVExecContext &x_context, uint32_t p_kind, ZVStringRef p_prompt,
                               const ZVStringRef *p_buttons, uint32_t p_button_count, ZVStringRef p_title,
                               bool p_sheet);
// ask [kind] question [with default] [titled title], and ask password [clear].
void ZVDialogsExecAskQuestion(ZVExecContext &x_context, uint32_t p_kind, ZVStringRef p_prompt,
                              ZVStringRef p_default, bool p_hint, ZVStringRef p_title, bool p_sheet);

// The chooser forms. Each runs the project's "File Selector" (files and folders) or "Color Chooser" stack
// when there is one; without a user interface and without that stack the console asks: the prompt on
// standard output, the reply a path (several, one per line ended by an empty line, for answer files) or a
// colour on standard input. The end of input cancels (it empty, the result "Cancel"). The file and folder
// forms first need disk access (679).

// answer file(s) prompt [with path] [with filter f | with type t {or type t}]. With types (p_types not
// null) the result is the chosen type's description; else it is cleared.
void ZVDialogsExecAnswerFile(ZVExecContext &x_context, bool p_plural, ZVStringRef p_prompt, ZVStringRef p_path,
                             ZVStringRef p_filter, const ZVStringRef *p_types, uint32_t p_type_count,
                             ZVStringRef p_title, bool p_sheet);
// ask file prompt [with name] [with filter f | with type t {or type t}]: a path to save to, whose folder
// exists.
void ZVDialogsExecAskFile(ZVExecContext &x_context, ZVStringRef p_prompt, ZVStringRef p_path, ZVStringRef p_filter,
                          const ZVStringRef *p_types, uint32_t p_type_count, ZVStringRef p_title, bool p_sheet);
// answer folder prompt [with path]: an existing folder; answer folders: existing folders, one per line.
void ZVDialogsExecAnswerFolder(ZVExecContext &x_context, bool p_plural, ZVStringRef p_prompt, ZVStringRef p_path,
                               ZVStringRef p_title, bool p_sheet);
// answer color [with colour]: it := "r,g,b" of 8-bit channels; without an initial colour the pen colour is
// offered (the dialog stack gets an empty one).
void ZVDialogsExecAnswerColor(ZVExecContext &x_context, const ZVColor *p_initial, ZVStringRef p_title,
                              bool p_sheet);

// The description of the type a chosen path belongs to: the first type listing its extension (caselessly),
// a type without extensions matching any path; the first type when none does. Each entry is
// "description|ext,ext"; entries with no description are skipped; empty when none is left.
bool ZVDialogsChooseFileType(ZVStringRef p_path, const ZVStringRef *p_types, uint32_t p_type_count,
                             ZVStringRef &r_description);

// The console's answer for a prompt with buttons: a line naming a button (caselessly) or its number picks
// it, an empty line the first; no line at all (end of input) is a cancel (false). Without buttons any line
// is the answer. Exposed for the tests of the matching rule.
bool ZVDialogsMatchConsoleReply(ZVStringRef p_line, const ZVStringRef *p_buttons, uint32_t p_button_count,
                                ZVStringRef &r_answer);
