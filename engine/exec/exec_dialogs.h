// The answer and ask dialogs. Each runs its scripted form: the request goes into the dialog-data variable,
// the dialog stack the project supplies ("Answer Dialog", "Ask Dialog") opens modally and leaves its
// answer there. An engine without a user interface whose project supplies no such stack asks on the
// console instead: the prompt goes to standard output and the reply is a line of standard input.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

// The kind words of the requests, by the dialog-kind token ids 0 to 14.
enum : uint32_t
{
    kZVDialogKindPlain = 0,
    kZVDialogKindClear = 1,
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

// The console's answer for a prompt with buttons: a line naming a button (caselessly) or its number picks
// it, an empty line the first; no line at all (end of input) is a cancel (false). Without buttons any line
// is the answer. Exposed for the tests of the matching rule.
bool ZVDialogsMatchConsoleReply(ZVStringRef p_line, const ZVStringRef *p_buttons, uint32_t p_button_count,
                                ZVStringRef &r_answer);
