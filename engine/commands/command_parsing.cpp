/*
 * Small parsing helpers for the command statements: optional words, the end of a statement, and
 * chunks or expressions with their errors. Some read from the caller's script point and step back
 * a token when it does not fit. Others try on a copy, so the caller's point stays where it was
 * unless the word is taken.
 */
#include "engine/commands/command_parsing.h"

#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"

bool ZVCommandSkipWord(ZVScriptPoint &x_point, const char *p_word)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs(p_word))
        return true;
    // Puts the token back, so that the caller can try another word in its place.
    x_point.Backup();
    return false;
}

// Reads from the caller's own point: "else" is put back for the enclosing if, but when the answer
// is false the token stays read.
bool ZVCommandAtEnd(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return true;
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs("else"))
    {
        x_point.Backup();
        return true;
    }
    return false;
}

// Looks ahead on a copy. A lexical error does not count as the end here, so it is left for the
// next real read to report.
bool ZVCommandAtLineEnd(const ZVScriptPoint &p_point)
{
    ZVScriptPoint t_try(p_point);
    ZVTokenType t_type;
    ZVParseStatus t_status = t_try.Next(t_type);
    return t_status == kZVParseStatusEndOfLine || t_status == kZVParseStatusEndOfScript;
}

// Like ZVCommandAtLineEnd, but an "else" on the same line ends the statement too.
bool ZVCommandAtStatementEnd(const ZVScriptPoint &p_point)
{
    ZVScriptPoint t_try(p_point);
    ZVTokenType t_type;
    ZVParseStatus t_status = t_try.Next(t_type);
    return t_status == kZVParseStatusEndOfLine || t_status == kZVParseStatusEndOfScript ||
           (t_status == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier && t_try.TokenIs("else"));
}

bool ZVCommandTakeWord(ZVScriptPoint &x_point, const char *p_word)
{
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    if (t_try.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier || !t_try.TokenIs(p_word))
        return false;
    // The point moves only on a match; every other outcome leaves it untouched.
    x_point.Assign(t_try);
    return true;
}

// On success the caller owns the chunk. On failure r_chunk is not written, and no error number is
// added here.
bool ZVCommandParseChunk(ZVScriptPoint &x_point, bool p_destination, ZVChunk *&r_chunk)
{
    ZVExpression *t_chunk = ZVNewChunk(p_destination);
    if (t_chunk == nullptr || t_chunk->Parse(x_point, false) != kZVParseStatusNormal)
    {
        delete t_chunk;
        return false;
    }
    r_chunk = static_cast<ZVChunk *>(t_chunk);
    return true;
}

// Returns the error status so that a Parse can report and leave in one return statement.
ZVParseStatus ZVCommandFail(ZVScriptPoint &x_point, uint16_t p_error)
{
    g_parse_errors.AddAtPoint(p_error, x_point);
    return kZVParseStatusError;
}

ZVParseStatus ZVCommandParseExpression(ZVScriptPoint &x_point, ZVExpression *&r_expression, uint16_t p_error)
{
    if (ZVScriptPointParseExpression(x_point, false, true, r_expression) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, p_error);
    return kZVParseStatusNormal;
}
