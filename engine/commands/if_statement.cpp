/*
 * Parses and runs the if statement, whose branches may each be one statement on a line or a block
 * of lines. Parse reads the condition and "then", and uses ParsePart for both branches; the part's
 * form decides who looks for "else". A block reports the "else" that ended it, while after a
 * single statement Parse has to look ahead and go back if there is none. Exec uses a quick path
 * for conditions in the letter form, sought once and then kept in the node, and otherwise leaves
 * the decision to the general if service.
 */
#include "engine/commands/if_statement.h"

#include "engine/commands/block_parse.h"
#include "engine/exec/control_structures.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/token_ids.h"
#include "engine/script/script_point.h"

namespace
{

// Hands the shared block parser this statement's own error codes. The values are matched by
// position, so their order must follow the fields of ZVBlockParseErrors.
const ZVBlockParseErrors kIfErrors = {
    kZVParseErrorIfStatement, kZVParseErrorIfLexical, kZVParseErrorIfNotStatement, kZVParseErrorIfNextLine,
    kZVParseErrorIfEnd,
};

// The type is checked as well, so a token of another type with the same spelling does not count as
// the word.
bool IsWord(ZVScriptPoint &x_point, ZVTokenType p_type, const char *p_word)
{
    return p_type == kZVTokenTypeIdentifier && x_point.TokenIs(p_word);
}

} // namespace

ZVIf::~ZVIf()
{
    delete m_condition;
    ZVStatementListDelete(m_then);
    ZVStatementListDelete(m_else);
}

ZVParseStatus ZVIf::ParsePart(ZVScriptPoint &x_point, bool p_then, ZVStatement *&r_list, bool &r_single,
                              bool &r_else_follows)
{
    r_single = false;
    r_else_follows = false;
    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status == kZVParseStatusError)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorIfLexical, x_point);
        return kZVParseStatusError;
    }
    // Something follows on the same line, so it is the whole part. Its first token has been read
    // already, which is why the type is passed along.
    if (t_status == kZVParseStatusNormal)
    {
        r_single = true;
        r_list = ZVParseOneStatement(x_point, t_type, kIfErrors);
        return r_list != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }

    // A block of lines.
    ZVStatement *t_tail = nullptr;
    const ZVTokenEntry *t_end = nullptr;
    // The list is one of the node's own fields, passed by reference, so statements parsed before a
    // failure are still freed by the destructor.
    t_status = ZVParseBlockLines(x_point, r_list, t_tail, t_end, kIfErrors);
    if (t_status != kZVParseStatusNormal)
        return kZVParseStatusError;
    // Accepted only for the then-part. A second "else" falls through to the error at the bottom.
    if (t_end->token_class == kZVTokenClassElse && p_then)
    {
        r_else_follows = true;
        return kZVParseStatusNormal;
    }
    if (t_end->token_class == kZVTokenClassEnd)
    {
        const ZVTokenEntry *t_row = nullptr;
        // "end" must be followed by "if"; an "end" that closes something else is an error here.
        if (x_point.Next(t_type) == kZVParseStatusNormal &&
            x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal &&
            t_row->token_class == kZVTokenClassCommand && t_row->id == uint32_t(kZVCommandIdIf))
            return kZVParseStatusNormal;
        g_parse_errors.AddAtPoint(kZVParseErrorIfEnd, x_point);
        return kZVParseStatusError;
    }
    g_parse_errors.AddAtPoint(t_end->token_class == kZVTokenClassThen ? kZVParseErrorIfNoThen : kZVParseErrorIfEnd,
                              x_point);
    return kZVParseStatusError;
}

ZVParseStatus ZVIf::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, true, m_condition) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorIfCondition, x_point);
        return kZVParseStatusError;
    }

    // "then" ends the condition's line or starts the next one.
    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status == kZVParseStatusEndOfLine)
    {
        if (x_point.SkipToNextLine() != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorIfNextLine, x_point);
            return kZVParseStatusError;
        }
        t_status = x_point.NextSkippingLineEnds(t_type);
    }
    if (t_status != kZVParseStatusNormal || !IsWord(x_point, t_type, "then"))
    {
        g_parse_errors.AddAtPoint(t_status == kZVParseStatusError ? kZVParseErrorIfLexical : kZVParseErrorIfNoThen,
                                  x_point);
        return kZVParseStatusError;
    }

    bool t_single = false, t_else_follows = false;
    if (ParsePart(x_point, true, m_then, t_single, t_else_follows) != kZVParseStatusNormal)
        return kZVParseStatusError;

    if (t_single)
    {
        // "else" may follow on the same line or begin the next one; any other line is the enclosing list's.
        ZVScriptPoint t_saved(x_point);
        // Reading ahead may cross into the next line. With "if a then beep" followed by a line
        // "put 1", the word "put" is read, is not "else", and the point returns to just after
        // "beep" so that the enclosing list can parse that line.
        t_status = x_point.Next(t_type);
        if (t_status == kZVParseStatusNormal && IsWord(x_point, t_type, "else"))
            t_else_follows = true;
        else if (t_status == kZVParseStatusEndOfLine && x_point.SkipToNextLine() == kZVParseStatusNormal &&
                 x_point.NextSkippingLineEnds(t_type) == kZVParseStatusNormal && IsWord(x_point, t_type, "else"))
            t_else_follows = true;
        else
            x_point.Assign(t_saved);
    }
    if (!t_else_follows)
        return kZVParseStatusNormal;

    // The else-part never reports another "else", so this flag only fills the parameter.
    bool t_ignored = false;
    return ParsePart(x_point, false, m_else, t_single, t_ignored);
}

void ZVIf::Exec(ZVExecContext &x_context)
{
    // A separate flag is needed because a null left side is also a valid answer: the condition has
    // no letter form. Without it such a condition would be searched again on every run.
    if (!m_letter_sought)
    {
        ZVOperatorGetLetterCondition(m_condition, m_letter);
        m_letter_sought = true;
    }
    if (m_letter.left == nullptr)
    {
        ZVEngineExecIf(x_context, m_condition, m_then, m_else, m_line, m_column);
        return;
    }
    // The letter form decided here, the commonest condition of a loop over characters.
    bool t_true = false;
    // The return value tells whether the letter form could decide at all, and t_true holds the
    // decision. If it could not, the general service evaluates the condition and also gets the
    // letter form.
    if (ZVOperatorDecideLetterCondition(x_context, m_letter, t_true))
        ZVEngineExecIfBranch(x_context, t_true ? m_then : m_else);
    else
        ZVEngineExecIf(x_context, m_condition, m_then, m_else, m_line, m_column, &m_letter);
}
