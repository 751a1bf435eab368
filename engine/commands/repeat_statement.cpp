/*
 * Turns a repeat header into a form tag plus the expressions that form needs, then runs the loop
 * by handing those fields to the exec function for the form. Parse lets ParseForm take the header
 * line, with ParseFor and ParseWith covering the longer forms, moves to the next line, and
 * ParseBody collects statements up to the closing words. The helpers share the script point's
 * current token, so a word test or table lookup applies to whatever the last Next fetched. Exec
 * reads only what parsing stored, so a statement has to be parsed successfully before it is run.
 */
#include "engine/commands/repeat_statement.h"

#include <cstdio>

#include "engine/commands/block_parse.h"
#include "engine/exec/control_structures.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/token_ids.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/name.h"

namespace
{

// The count form without "times"/"for": a first word that is no form word.
constexpr ZVRepeatForm kZVRepeatFormCount = ZVRepeatForm(0);

// The error numbers the block parser is to use for a repeat body. They are matched by position,
// and kZVParseErrorRepeatBodyEnd fills two of the places.
const ZVBlockParseErrors kRepeatErrors = {
    kZVParseErrorRepeatStatement, kZVParseErrorRepeatBodyEnd, kZVParseErrorRepeatNotStatement,
    kZVParseErrorRepeatWrongEnd, kZVParseErrorRepeatBodyEnd,
};

// Records the error at the script point's present position, so call it before moving on to another
// token. The returned status lets a caller report and leave in one statement.
ZVParseStatus Fail(ZVScriptPoint &x_point, uint16_t p_error)
{
    g_parse_errors.AddAtPoint(p_error, x_point);
    return kZVParseStatusError;
}

// The type test comes first, so a token of another type with the same text is not taken for the
// keyword.
bool IsWord(ZVScriptPoint &x_point, ZVTokenType p_type, const char *p_word)
{
    return p_type == kZVTokenTypeIdentifier && x_point.TokenIs(p_word);
}

// The line must end here.
bool AtLineEnd(ZVScriptPoint &x_point)
{
    // This takes a token to find out. One that is found is not put back, so a caller that gets
    // false has to fail the parse, as the callers here do.
    ZVTokenType t_type;
    return x_point.Next(t_type) != kZVParseStatusNormal;
}

} // namespace

// The pointers start null so that the destructor can run after a parse that stopped part way. The
// step value of 1.0 is the one for a plain "to"; ParseWith changes it for "down to".
ZVRepeat::ZVRepeat()
    : m_form(kZVRepeatFormForever), m_expression(nullptr), m_variable(nullptr), m_start(nullptr), m_end(nullptr),
      m_step(nullptr), m_step_value(1.0), m_unit(0), m_body(nullptr)
{
}

// The statement owns its expressions, its variable reference and its body. The body is a list of
// statements and goes through the list delete, not a single delete.
ZVRepeat::~ZVRepeat()
{
    delete m_expression;
    delete m_variable;
    delete m_start;
    delete m_end;
    delete m_step;
    ZVStatementListDelete(m_body);
}

// Shared by "for each" and "with". They differ only in the error for a missing name, which the
// caller passes as p_missing; a name that cannot serve as a variable gives the same error in both.
ZVParseStatus ZVRepeat::ParseLoopVariable(ZVScriptPoint &x_point, uint16_t p_missing)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
        return Fail(x_point, p_missing);
    // A name that stands for a constant cannot be a loop variable. Only the match matters here,
    // but a successful lookup hands over an expression, which has to be deleted.
    ZVExpression *t_constant = nullptr;
    if (x_point.LookupConstant(t_constant) == kZVParseStatusNormal)
    {
        delete t_constant;
        return Fail(x_point, kZVParseErrorRepeatVariable);
    }
    if (x_point.FindOrCreateVariable(x_point.GetToken(), kZVEmptyName, m_variable) != kZVParseStatusNormal ||
        m_variable == nullptr)
    {
        // Clear the member so that the destructor does not delete whatever the failed call left in
        // it.
        m_variable = nullptr;
        return Fail(x_point, kZVParseErrorRepeatVariable);
    }
    return kZVParseStatusNormal;
}

// Handles what follows "for". With "each item x in y", the unit id comes from the units table, x
// becomes the variable and y the container expression. Without "each", the expression is a count.
ZVParseStatus ZVRepeat::ParseFor(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (x_point.Skip(kZVTokenTableRepeatForms, kZVTokenClassNone, kZVRepeatFormEach) == kZVParseStatusNormal)
    {
        m_form = kZVRepeatFormEach;
        const ZVTokenEntry *t_row = nullptr;
        if (x_point.Next(t_type) != kZVParseStatusNormal ||
            x_point.Lookup(kZVTokenTableUnits, t_row) != kZVParseStatusNormal)
            return Fail(x_point, kZVParseErrorRepeatForm);
        m_unit = t_row->id;
        if (ParseLoopVariable(x_point, kZVParseErrorRepeatAfterVariable) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (x_point.Next(t_type) != kZVParseStatusNormal || !IsWord(x_point, t_type, "in"))
            return Fail(x_point, kZVParseErrorRepeatNoIn);
        if (ZVScriptPointParseExpression(x_point, false, true, m_expression) != kZVParseStatusNormal ||
            !AtLineEnd(x_point))
            return Fail(x_point, kZVParseErrorRepeatForm);
        return kZVParseStatusNormal;
    }

    m_form = kZVRepeatFormFor;
    if (ZVScriptPointParseExpression(x_point, false, true, m_expression) != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatForm);
    // The word "times" is optional: "repeat for 5" has nothing after the count and is complete
    // here.
    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    // After the count only "times" is accepted, and it must close the line: "repeat for 5 times"
    // parses, "repeat for 5 times x" does not.
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableRepeatForms, t_row) == kZVParseStatusNormal && t_row->id == kZVRepeatFormTimes &&
        AtLineEnd(x_point))
        return kZVParseStatusNormal;
    return Fail(x_point, kZVParseErrorRepeatForm);
}

// For "with i = 10 down to 1 step -2", i is the variable, 10 goes to m_start, 1 to m_end, -2 to
// m_step, and m_step_value becomes -1.0.
ZVParseStatus ZVRepeat::ParseWith(ZVScriptPoint &x_point, bool &r_rest_ignored)
{
    m_form = kZVRepeatFormWith;
    if (ParseLoopVariable(x_point, kZVParseErrorRepeatNoVariable) != kZVParseStatusNormal)
        return kZVParseStatusError;
    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatAfterVariable);
    if (t_type != kZVTokenTypeOperator || !x_point.TokenIs("="))
        return Fail(x_point, kZVParseErrorRepeatNoEquals);
    if (ZVScriptPointParseExpression(x_point, false, true, m_start) != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatStart);

    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatNoTo);
    if (IsWord(x_point, t_type, "down"))
    {
        if (x_point.Next(t_type) != kZVParseStatusNormal || !IsWord(x_point, t_type, "to"))
            return Fail(x_point, kZVParseErrorRepeatDown);
        m_step_value = -1.0;
    }
    else if (!IsWord(x_point, t_type, "to"))
    {
        const ZVTokenEntry *t_row = nullptr;
        // The lookup only chooses the error: a known factor word in the place of "to" is reported
        // differently from a word that is not in that table.
        bool t_factor = x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal;
        return Fail(x_point, t_factor ? kZVParseErrorRepeatNotTo : kZVParseErrorRepeatNoTo);
    }
    if (ZVScriptPointParseExpression(x_point, false, true, m_end) != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatEnd);

    // Without a step clause m_step stays null, and m_step_value, 1.0 or -1.0, is what Exec has to
    // pass on.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableRepeatForms, t_row) != kZVParseStatusNormal || t_row->id != kZVRepeatFormStep)
        return Fail(x_point, kZVParseErrorRepeatForm);
    if (ZVScriptPointParseExpression(x_point, false, true, m_step) != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatStart);
    r_rest_ignored = true;
    return kZVParseStatusNormal;
}

ZVParseStatus ZVRepeat::ParseForm(ZVScriptPoint &x_point, bool &r_rest_ignored)
{
    r_rest_ignored = false;
    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    // A bare "repeat" with nothing after it means forever.
    if (t_status == kZVParseStatusEndOfLine)
    {
        m_form = kZVRepeatFormForever;
        return kZVParseStatusNormal;
    }
    if (t_status == kZVParseStatusEndOfScript)
        return Fail(x_point, kZVParseErrorRepeatNoLine);
    if (t_status != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatLexical);

    // In "repeat 10 times" the word 10 is not in the form table, so it is put back below and read
    // again as the start of the count expression.
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableRepeatForms, t_row) != kZVParseStatusNormal)
    {
        // Any other first word starts a count; "times" and whatever follows the count are ignored.
        x_point.Backup();
        m_form = kZVRepeatFormCount;
        if (ZVScriptPointParseExpression(x_point, false, true, m_expression) != kZVParseStatusNormal)
            return Fail(x_point, kZVParseErrorRepeatForm);
        r_rest_ignored = true;
        return kZVParseStatusNormal;
    }
    switch (t_row->id)
    {
    case kZVRepeatFormForever:
        m_form = kZVRepeatFormForever;
        r_rest_ignored = true;
        return kZVParseStatusNormal;
    case kZVRepeatFormUntil:
    case kZVRepeatFormWhile:
        // The table ids are the enum's own values, 5 for until and 6 for while, so the cast keeps
        // the two apart without a further test.
        m_form = ZVRepeatForm(t_row->id);
        if (ZVScriptPointParseExpression(x_point, false, true, m_expression) != kZVParseStatusNormal ||
            !AtLineEnd(x_point))
            return Fail(x_point, kZVParseErrorRepeatForm);
        return kZVParseStatusNormal;
    case kZVRepeatFormFor:
        return ParseFor(x_point);
    case kZVRepeatFormWith:
        return ParseWith(x_point, r_rest_ignored);
    default:
        // "each", "step" and "times" start no form; the enclosing parser reports the failed statement.
        fprintf(stderr, "Repeat: ERROR bad control form\n");
        return kZVParseStatusError;
    }
}

ZVParseStatus ZVRepeat::ParseBody(ZVScriptPoint &x_point)
{
    ZVStatement *t_tail = nullptr;
    const ZVTokenEntry *t_end = nullptr;
    // The block parser is given the error numbers to report, so a failure is passed up without
    // adding another.
    if (ZVParseBlockLines(x_point, m_body, t_tail, t_end, kRepeatErrors) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (t_end->token_class != kZVTokenClassEnd)
        return Fail(x_point, kZVParseErrorRepeatKeyword);
    // "end" alone does not close the loop. The next word must be the repeat command itself, so a
    // body closed by "end if" is refused.
    ZVTokenType t_type;
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Next(t_type) != kZVParseStatusNormal ||
        x_point.Lookup(kZVTokenTableCommands, t_row) != kZVParseStatusNormal ||
        t_row->token_class != kZVTokenClassCommand || t_row->id != uint32_t(kZVCommandIdRepeat))
        return Fail(x_point, kZVParseErrorRepeatWrongEnd);
    return kZVParseStatusNormal;
}

ZVParseStatus ZVRepeat::Parse(ZVScriptPoint &x_point)
{
    // Take the position before any header token is consumed, so that it is where the header
    // starts.
    InitPosition(x_point);
    bool t_rest_ignored = false;
    if (ParseForm(x_point, t_rest_ignored) != kZVParseStatusNormal)
        return kZVParseStatusError;
    // The body starts on the line after the header, so the rest of the header line must be passed
    // before ParseBody reads statements.
    if (x_point.SkipToNextLine() != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorRepeatNextLine);
    return ParseBody(x_point);
}

void ZVRepeat::Exec(ZVExecContext &x_context)
{
    switch (m_form)
    {
    case kZVRepeatFormForever:
        ZVEngineExecRepeatForever(x_context, m_body, m_line, m_column);
        break;
    case kZVRepeatFormUntil:
        ZVEngineExecRepeatUntil(x_context, m_expression, m_body, m_line, m_column);
        break;
    case kZVRepeatFormWhile:
        ZVEngineExecRepeatWhile(x_context, m_expression, m_body, m_line, m_column);
        break;
    case kZVRepeatFormWith:
        // The compiled body is a member, passed by address, so what is stored in it during one run
        // is still there at the next run of the same statement.
        ZVEngineExecRepeatWith(x_context, m_variable, m_start, m_end, m_step, m_step_value, m_body, m_line,
                               m_column, &m_compiled_body);
        break;
    case kZVRepeatFormEach:
        ZVEngineExecRepeatForEach(x_context, m_unit, m_variable, m_expression, m_body, m_line, m_column,
                                  &m_compiled_body);
        break;
    default:
        // The count and for forms.
        ZVEngineExecRepeatTimes(x_context, m_expression, m_body, m_line, m_column);
        break;
    }
}
