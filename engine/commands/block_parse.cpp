/*
 * Turns script lines into a linked list of statements for the block statements. ZVParseBlockLines
 * moves from line to line, stops at a keyword that is not a command, and passes every other token
 * to ZVParseOneStatement, which creates the statement and lets it parse itself. Blocks inside
 * blocks come back through the same two functions, so nesting depth is stack depth. Error numbers
 * come from the calling block's table, except the one for nesting too deeply.
 */
#include "engine/commands/block_parse.h"

#include <new>

#include "engine/script/error_list.h"
#include "engine/script/factories.h"
#include "engine/script/token_ids.h"
#include "engine/script/handler_call.h"
#include "engine/script/recursion.h"
#include "engine/script/script_point.h"
#include "engine/script/statement.h"

ZVStatement *ZVParseOneStatement(ZVScriptPoint &x_point, ZVTokenType p_type, const ZVBlockParseErrors &p_errors)
{
    // Blocks nest through here: an if inside a repeat inside a switch ...
    if (ZVStackIsNearlyExhausted())
    {
        // Stops before the stack runs out, with a number that is the same for every kind of block.
        g_parse_errors.AddAtPoint(kZVParseErrorNestedTooDeeply, x_point);
        return nullptr;
    }
    ZVStatement *t_statement = nullptr;
    const ZVTokenEntry *t_row = nullptr;
    if (p_type == kZVTokenTypeTagText)
        t_statement = ZVNewStatement(kZVCommandIdTagText);
    else if (x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal)
    {
        // The command table is searched before the identifier case, so a name found there never
        // becomes a handler call.
        if (t_row->token_class != kZVTokenClassCommand)
        {
            g_parse_errors.AddAtPoint(p_errors.not_statement, x_point);
            return nullptr;
        }
        t_statement = ZVNewStatement(int16_t(t_row->id));
    }
    else if (p_type == kZVTokenTypeIdentifier)
        t_statement = new (std::nothrow) ZVHandlerCall(x_point.GetToken());
    else
    {
        g_parse_errors.AddAtPoint(p_errors.not_statement, x_point);
        return nullptr;
    }
    // A failed allocation and a failed parse end alike; deleting null does nothing.
    if (t_statement == nullptr || t_statement->Parse(x_point) != kZVParseStatusNormal)
    {
        delete t_statement;
        g_parse_errors.AddAtPoint(p_errors.bad_statement, x_point);
        return nullptr;
    }
    return t_statement;
}

// After a failure the statements read so far stay linked from x_head, and freeing them is left to
// the caller.
ZVParseStatus ZVParseBlockLines(ZVScriptPoint &x_point, ZVStatement *&x_head, ZVStatement *&x_tail,
                                const ZVTokenEntry *&r_end, const ZVBlockParseErrors &p_errors)
{
    // Stays null on every way out except the closing keyword.
    r_end = nullptr;
    for (;;)
    {
        ZVTokenType t_type;
        ZVParseStatus t_status = x_point.Next(t_type);
        if (t_status == kZVParseStatusEndOfLine)
        {
            ZVParseStatus t_skip = x_point.SkipToNextLine();
            if (t_skip == kZVParseStatusNormal)
                continue;
            if (t_skip != kZVParseStatusEndOfScript)
            {
                g_parse_errors.AddAtPoint(p_errors.next_line, x_point);
                return kZVParseStatusError;
            }
            // Running out of lines is treated the same as the scanner reporting the end of the
            // script itself.
            t_status = kZVParseStatusEndOfScript;
        }
        if (t_status == kZVParseStatusEndOfScript)
        {
            if (p_errors.end_of_script == 0)
                return kZVParseStatusEndOfScript;
            g_parse_errors.AddAtPoint(p_errors.end_of_script, x_point);
            return kZVParseStatusError;
        }
        if (t_status != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(p_errors.lexical, x_point);
            return kZVParseStatusError;
        }

        const ZVTokenEntry *t_row = nullptr;
        if (t_type != kZVTokenTypeTagText && x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal &&
            t_row->token_class != kZVTokenClassCommand)
        {
            // The keyword is left to the caller, which decides from the row whether it may end
            // this block.
            r_end = t_row;
            return kZVParseStatusNormal;
        }
        ZVStatement *t_statement = ZVParseOneStatement(x_point, t_type, p_errors);
        if (t_statement == nullptr)
            return kZVParseStatusError;
        // An empty tail means an empty list, so the caller passes both null or a tail that belongs
        // to x_head.
        if (x_tail == nullptr)
            x_head = t_statement;
        else
            x_tail->SetNext(t_statement);
        x_tail = t_statement;
        // Parsing one statement may have linked others behind it. The tail must be the true last
        // one, or the next SetNext would cut them off.
        while (x_tail->GetNext() != nullptr)
            x_tail = x_tail->GetNext();
    }
}

// Counts along the next links only, so a nested block counts as one; null gives 0.
uint32_t ZVStatementListCount(const ZVStatement *p_list)
{
    uint32_t t_count = 0;
    for (; p_list != nullptr; p_list = p_list->GetNext())
        t_count++;
    return t_count;
}
