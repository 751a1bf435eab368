/*
 * Parses the answer and ask commands into owned expression nodes and later evaluates them into
 * text for the dialog functions. Parsing picks a kind number first, and that number decides which
 * clauses may follow; a shared tail then reads the title and the sheet flag. Execution evaluates
 * the title before the other operands and stops at the first one that fails, so no dialog opens
 * with part of its operands. The file and folder forms of both commands share one execution path,
 * told apart by the kind and by the flag that ask sets while parsing.
 */
#include "engine/commands/dialog_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_dialogs.h"
#include "engine/exec/exec_printing.h"
#include "engine/exec/exec_strings.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/script_point.h"
#include "foundation/string_compare.h"

namespace
{

// Adds the caller's error code at the point where parsing stopped, so one helper serves the
// prompt, default, title and button operands. With p_single set, a single factor is read and a
// following "or" or "and" stays in the script for the caller.
ZVParseStatus ParseExpression(ZVScriptPoint &x_point, uint16_t p_error, bool p_single, ZVExpression *&r_expression)
{
    if (ZVScriptPointParseExpression(x_point, p_single, false, r_expression) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// The kind word of token table 2 at the point; the point is as before when there is none.
bool TakeKind(ZVScriptPoint &x_point, uint32_t &r_kind)
{
    // All reading is done on a copy, and x_point moves only once the word is known to be a kind.
    // On failure r_kind is not written either, so the caller's preset value stands.
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    const ZVTokenEntry *t_row = nullptr;
    if (t_try.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier ||
        t_try.Lookup(kZVTokenTableDialogKinds, t_row) != kZVParseStatusNormal || t_row == nullptr)
        return false;
    r_kind = t_row->id;
    x_point.Assign(t_try);
    return true;
}

// "with" that is not followed by the word (left for the next clause).
bool TakeWithUnless(ZVScriptPoint &x_point, const char *p_first, const char *p_second)
{
    // Two copies are needed: t_try steps over "with", and t_next looks one word further without
    // moving t_try. For `with "/docs"` the point ends after "with" and the caller reads the
    // default; for `with filter f` the point does not move and ParseFileFilter finds the whole
    // clause.
    ZVScriptPoint t_try(x_point);
    if (!ZVCommandTakeWord(t_try, "with"))
        return false;
    ZVScriptPoint t_next(t_try);
    if (ZVCommandTakeWord(t_next, p_first) || (p_second != nullptr && ZVCommandTakeWord(t_next, p_second)))
        return false;
    x_point.Assign(t_try);
    return true;
}

// with filter f | with type t {or type(s) t} | of type f
ZVParseStatus ParseFileFilter(ZVScriptPoint &x_point, uint16_t p_error, ZVExpression *&r_filter,
                              std::vector<ZVExpression *> &r_types)
{
    // Each clause is tried on a copy that is assigned back only after its second word matches. A
    // "with" or "of" followed by something else therefore leaves the point unmoved and returns
    // normal, with no filter and no types.
    ZVScriptPoint t_try(x_point);
    if (ZVCommandTakeWord(t_try, "with"))
    {
        if (ZVCommandTakeWord(t_try, "filter"))
        {
            x_point.Assign(t_try);
            return ParseExpression(x_point, p_error, false, r_filter);
        }
        if (ZVCommandTakeWord(t_try, "type"))
        {
            x_point.Assign(t_try);
            for (;;)
            {
                ZVExpression *t_type = nullptr;
                // Read as a single factor, because a full expression would take the "or" between
                // two types as an operator. `with type "a" or type "b"` goes round twice and
                // leaves two entries in r_types.
                if (ParseExpression(x_point, p_error, true, t_type) != kZVParseStatusNormal)
                    return kZVParseStatusError;
                // The list belongs to the statement, so types collected before a later parse error
                // are still freed by its destructor.
                r_types.push_back(t_type);
                ZVScriptPoint t_more(x_point);
                // "or" counts only when "type" or "types" follows. Otherwise x_point stays in
                // front of the "or" and the list ends.
                if (!ZVCommandTakeWord(t_more, "or") ||
                    !(ZVCommandTakeWord(t_more, "type") || ZVCommandTakeWord(t_more, "types")))
                    break;
                x_point.Assign(t_more);
            }
        }
        return kZVParseStatusNormal;
    }
    ZVScriptPoint t_of(x_point);
    if (ZVCommandTakeWord(t_of, "of") && ZVCommandTakeWord(t_of, "type"))
    {
        x_point.Assign(t_of);
        return ParseExpression(x_point, p_error, false, r_filter);
    }
    return kZVParseStatusNormal;
}

// Success with a null text means the clause was not written; false means that evaluation failed.
// Callers must test the return value and not the text, since null is a normal outcome here.
bool EvalOptionalText(ZVExecContext &x_context, ZVExpression *p_expression, uint32_t p_error, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (p_expression == nullptr)
        return true;
    return x_context.EvalExprAsString(p_expression, p_error, r_text);
}

} // namespace

// The statement owns every expression it parsed. The pointers start as null, so a statement whose
// parse stopped half way is destroyed in the same way as a complete one.
ZVDialogStatement::~ZVDialogStatement()
{
    delete m_title;
    delete m_prompt;
    delete m_default;
    delete m_filter;
    for (ZVExpression *t_expression : m_list)
        delete t_expression;
}

ZVParseStatus ZVDialogStatement::ParseTail(ZVScriptPoint &x_point)
{
    // The order is fixed: "titled" is looked for once, before "as". Both clauses are optional, but
    // an "as" must be followed by "sheet" or the parse fails.
    if (ZVCommandTakeWord(x_point, "titled") &&
        ParseExpression(x_point, kZVParseErrorDialogTitle, false, m_title) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (ZVCommandTakeWord(x_point, "as"))
    {
        if (!ZVCommandTakeWord(x_point, "sheet"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorAnswerOperand, x_point);
            return kZVParseStatusError;
        }
        m_sheet = true;
    }
    return kZVParseStatusNormal;
}

// The title arrives already evaluated and stays owned by the caller. Prompt, path and filter are
// released automatically on every return, while the type texts are raw references that must be
// released by hand at the end.
void ZVDialogStatement::ExecFileForm(ZVExecContext &x_context, ZVStringRef p_title)
{
    ZVAutoRelease<ZVStringRef> t_prompt, t_path, t_filter;
    if (!EvalOptionalText(x_context, m_prompt, kZVExecErrorAskText, t_prompt.Out()) ||
        !EvalOptionalText(x_context, m_default, kZVExecErrorAskText, t_path.Out()) ||
        !EvalOptionalText(x_context, m_filter, kZVExecErrorAskText, t_filter.Out()))
        return;
    // A default with a folder in it is made absolute; a bare name stays as written.
    uint32_t t_slash;
    // Only the presence of a slash matters; the index is not used afterwards. "docs/a.txt" is
    // resolved, while "a.txt" goes to the dialog as it is.
    if (t_path.Get() != nullptr && ZVStringFirstIndexOfChar(t_path.Get(), '/', 0, kZVStringOptionExact, t_slash))
    {
        ZVAutoRelease<ZVStringRef> t_resolved;
        if (!ZVSystemResolvePath(t_path.Get(), t_resolved.Out()))
        {
            x_context.Throw(kZVExecErrorOutOfMemory);
            return;
        }
        // Take hands the resolved text over to t_path, so it has one owner and outlives this
        // block.
        t_path.Reset(t_resolved.Take());
    }
    std::vector<ZVStringRef> t_types;
    bool t_ok = true;
    for (ZVExpression *t_expression : m_list)
    {
        ZVStringRef t_text = nullptr;
        if (!x_context.EvalExprAsString(t_expression, kZVExecErrorAskText, t_text))
        {
            // Leaves the loop instead of returning, so that the texts gathered so far still reach
            // the release loop below.
            t_ok = false;
            break;
        }
        t_types.push_back(t_text);
    }
    // A null list tells the dialog functions that no type clause was given; the count passed with
    // it is then 0.
    const ZVStringRef *t_list = m_list.empty() ? nullptr : t_types.data();
    // The folder kinds are tested before the verb, which is sound because ask turns those kinds
    // back into a question while parsing. Filter and types are not passed on here, as the folder
    // syntax has neither.
    if (t_ok && (m_kind == kZVAnswerKindFolder || m_kind == kZVAnswerKindFolders))
        ZVDialogsExecAnswerFolder(x_context, m_kind == kZVAnswerKindFolders, t_prompt.Get(), t_path.Get(), p_title,
                                  m_sheet);
    else if (t_ok && m_verb_is_ask)
        ZVDialogsExecAskFile(x_context, t_prompt.Get(), t_path.Get(), t_filter.Get(), t_list,
                             uint32_t(t_types.size()), p_title, m_sheet);
    else if (t_ok)
        ZVDialogsExecAnswerFile(x_context, m_kind == kZVAnswerKindFiles, t_prompt.Get(), t_path.Get(),
                                t_filter.Get(), t_list, uint32_t(t_types.size()), p_title, m_sheet);
    // Runs whether or not a dialog was shown, since each text in the vector holds a reference that
    // was made above.
    for (ZVStringRef t_type : t_types)
        ZVValueRelease(t_type);
}

bool ZVDialogStatement::EvalTitle(ZVExecContext &x_context, ZVStringRef &r_title)
{
    return EvalOptionalText(x_context, m_title, kZVExecErrorDialogTitle, r_title);
}

// The kind chosen at the start selects the clauses that are allowed. Without a kind word it stays
// 0 and the default case reads the plain prompt with its buttons.
ZVParseStatus ZVAnswer::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    m_kind = 0;
    // "page" is handled before the kind table because it is half of a two-word kind: it must be
    // followed by "setup", and it is never read as the start of a prompt.
    if (ZVCommandTakeWord(x_point, "page"))
    {
        if (!ZVCommandTakeWord(x_point, "setup"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorAnswerPageSetup, x_point);
            return kZVParseStatusError;
        }
        m_kind = kZVAnswerKindPageSetup;
    }
    else
        TakeKind(x_point, m_kind);
    switch (m_kind)
    {
    case kZVAnswerKindColor:
        // This form has no prompt. The m_prompt slot holds the starting colour instead, and Exec
        // evaluates it as a colour rather than as text.
        if (ZVCommandTakeWord(x_point, "with") &&
            ParseExpression(x_point, kZVParseErrorAnswerOperand, false, m_prompt) != kZVParseStatusNormal)
            return kZVParseStatusError;
        break;
    case kZVAnswerKindEffect:
    case kZVAnswerKindPrinter:
    case kZVAnswerKindRecord:
    case kZVAnswerKindPageSetup:
        break;
    case kZVAnswerKindFile:
    case kZVAnswerKindFiles:
        if (ParseExpression(x_point, kZVParseErrorAnswerOperand, false, m_prompt) != kZVParseStatusNormal)
            return kZVParseStatusError;
        // The default path and the filter clause both begin with "with", so the default is taken
        // only when neither "filter" nor "type" comes next. In `answer file "Open" with "/docs"
        // with type "a"` the first "with" gives the default and the second gives the type.
        if (TakeWithUnless(x_point, "filter", "type") &&
            ParseExpression(x_point, kZVParseErrorAnswerOperand, false, m_default) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (ParseFileFilter(x_point, kZVParseErrorAnswerOperand, m_filter, m_list) != kZVParseStatusNormal)
            return kZVParseStatusError;
        break;
    case kZVAnswerKindFolder:
    case kZVAnswerKindFolders:
        if (ParseExpression(x_point, kZVParseErrorAnswerOperand, false, m_prompt) != kZVParseStatusNormal)
            return kZVParseStatusError;
        // A plain "with" is enough here, because folders have no filter or type clause to confuse
        // it with.
        if (ZVCommandTakeWord(x_point, "with") &&
            ParseExpression(x_point, kZVParseErrorAnswerOperand, false, m_default) != kZVParseStatusNormal)
            return kZVParseStatusError;
        break;
    default:
        if (ParseExpression(x_point, kZVParseErrorAnswerOperand, false, m_prompt) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (ZVCommandTakeWord(x_point, "with"))
            for (;;)
            {
                // Single factors: "or" and "and" separate the buttons rather than join them.
                ZVExpression *t_button = nullptr;
                if (ParseExpression(x_point, kZVParseErrorAnswerOperand, true, t_button) != kZVParseStatusNormal)
                    return kZVParseStatusError;
                m_list.push_back(t_button);
                // Either word continues the list, so `with "Yes" or "No" and "Cancel"` gives three
                // buttons in the order written.
                if (!ZVCommandTakeWord(x_point, "or") && !ZVCommandTakeWord(x_point, "and"))
                    break;
            }
        break;
    }
    return ParseTail(x_point);
}

// The position is set first so that errors raised while evaluating point at this statement. The
// title is evaluated for every kind, even those that do not use it, so a failing title stops them
// all.
void ZVAnswer::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_title;
    if (!EvalTitle(x_context, t_title.Out()))
        return;
    switch (m_kind)
    {
    case kZVAnswerKindRecord:
        x_context.SetResultNativeString("");
        return;
    case kZVAnswerKindColor:
    {
        ZVColor t_initial;
        // The address of t_initial is passed only when a colour was written; null tells the
        // chooser that there is no starting colour.
        if (m_prompt != nullptr && !x_context.EvalExprAsColor(m_prompt, kZVExecErrorAskText, t_initial))
            return;
        ZVDialogsExecAnswerColor(x_context, m_prompt != nullptr ? &t_initial : nullptr, t_title.Get(), m_sheet);
        return;
    }
    case kZVAnswerKindFile:
    case kZVAnswerKindFiles:
    case kZVAnswerKindFolder:
    case kZVAnswerKindFolders:
        ExecFileForm(x_context, t_title.Get());
        return;
    case kZVAnswerKindEffect:
        // There is no visual effect chooser: nothing is chosen.
        x_context.ClearResult();
        // Both the result and "it" are emptied, so a script cannot mistake a value left by an
        // earlier command for a choice made here.
        x_context.SetItToEmpty();
        return;
    case kZVAnswerKindPrinter:
        ZVPrintingExecAnswerPrinter(x_context, m_sheet);
        return;
    case kZVAnswerKindPageSetup:
        ZVPrintingExecAnswerPageSetup(x_context, m_sheet);
        return;
    default:
        break;
    }
    ZVAutoRelease<ZVStringRef> t_prompt;
    // Reached by the kinds without a case of their own, whose number is handed on to the notify
    // dialog as m_kind.
    if (!EvalOptionalText(x_context, m_prompt, kZVExecErrorAnswerText, t_prompt.Out()))
        return;
    std::vector<ZVStringRef> t_buttons;
    bool t_ok = true;
    for (ZVExpression *t_expression : m_list)
    {
        ZVStringRef t_text = nullptr;
        if (!x_context.EvalExprAsString(t_expression, kZVExecErrorAnswerText, t_text))
        {
            // As in the file form, the loop is left without returning so that the earlier button
            // texts are released. The dialog is skipped because t_ok is false.
            t_ok = false;
            break;
        }
        t_buttons.push_back(t_text);
    }
    if (t_ok)
        ZVDialogsExecAnswerNotify(x_context, m_kind, t_prompt.Get(), t_buttons.data(), uint32_t(t_buttons.size()),
                                  t_title.Get(), m_sheet);
    for (ZVStringRef t_button : t_buttons)
        ZVValueRelease(t_button);
}

ZVParseStatus ZVAsk::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // Must be set before execution, since ExecFileForm reads it to choose between the ask and the
    // answer file dialogs.
    m_verb_is_ask = true;
    uint32_t t_kind = kZVAnswerKindQuestion;
    // Remembers the place before the kind word, because TakeKind moves the point for every word in
    // the table, including kinds that ask does not accept.
    ZVScriptPoint t_before(x_point);
    if (TakeKind(x_point, t_kind))
    {
        switch (t_kind)
        {
        case kZVAnswerKindFile:
        case kZVAnswerKindPassword:
        case 0:  // plain
        case 4:  // error
        case 7:  // information
        case kZVAnswerKindQuestion:
        case 14: // warning
            break;
        default:
            // A kind word that ask has no form for is given back and read as part of the question.
            // After `ask color`, for example, "color" begins the prompt expression and the kind is
            // question.
            x_point.Assign(t_before);
            t_kind = kZVAnswerKindQuestion;
            break;
        }
    }
    m_kind = t_kind;
    if (m_kind == kZVAnswerKindFile)
    {
        if (ParseExpression(x_point, kZVParseErrorAskOperand, false, m_prompt) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (TakeWithUnless(x_point, "filter", "type") &&
            ParseExpression(x_point, kZVParseErrorAskDefault, false, m_default) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (ParseFileFilter(x_point, kZVParseErrorAskDefault, m_filter, m_list) != kZVParseStatusNormal)
            return kZVParseStatusError;
        return ParseTail(x_point);
    }
    // "clear" is recognised only after "password" and changes the kind from 8 to 1, so the dialog
    // function learns of it through the kind number alone.
    if (m_kind == kZVAnswerKindPassword && ZVCommandTakeWord(x_point, "clear"))
        m_kind = 1;
    if (ParseExpression(x_point, kZVParseErrorAskOperand, false, m_prompt) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (ZVCommandTakeWord(x_point, "with"))
    {
        // "hint" is optional and only sets a flag; the expression after it goes into m_default
        // either way.
        m_hint = ZVCommandTakeWord(x_point, "hint");
        if (ParseExpression(x_point, kZVParseErrorAskDefault, false, m_default) != kZVParseStatusNormal)
            return kZVParseStatusError;
    }
    return ParseTail(x_point);
}

// The file form goes through the shared path, which evaluates prompt, default and filter itself.
// The other kinds evaluate title, prompt and default here, in that order, and absent ones are
// passed on as null.
void ZVAsk::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_title, t_prompt, t_default;
    if (m_kind == kZVAnswerKindFile)
    {
        if (EvalTitle(x_context, t_title.Out()))
            ExecFileForm(x_context, t_title.Get());
        return;
    }
    if (!EvalTitle(x_context, t_title.Out()) ||
        !EvalOptionalText(x_context, m_prompt, kZVExecErrorAskText, t_prompt.Out()) ||
        !EvalOptionalText(x_context, m_default, kZVExecErrorAskText, t_default.Out()))
        return;
    ZVDialogsExecAskQuestion(x_context, m_kind, t_prompt.Get(), t_default.Get(), m_hint, t_title.Get(), m_sheet);
}
