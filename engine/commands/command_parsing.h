// Small parsing steps that the commands share.
#pragma once

#include "engine/script/token.h"

#include <cstdint>

class ZVChunk;
class ZVExpression;
class ZVScriptPoint;

// Records the parse error at the point and answers the error status, so a parser can return it at once.
ZVParseStatus ZVCommandFail(ZVScriptPoint &x_point, uint16_t p_error);
// A whole expression (commas allowed); on failure the parse error is recorded at the point.
ZVParseStatus ZVCommandParseExpression(ZVScriptPoint &x_point, ZVExpression *&r_expression, uint16_t p_error);

// Reads a token and keeps it when it is the word; otherwise the point is as before.
bool ZVCommandSkipWord(ZVScriptPoint &x_point, const char *p_word);
// True at the end of the statement (line end, end of script, or an "else" left for the if line); anything
// else is read and answers false.
bool ZVCommandAtEnd(ZVScriptPoint &x_point);

// The forms below try a copy of the point, so that a miss leaves all of its scan state as it was.
// True at the end of the line or of the script; the point does not move.
bool ZVCommandAtLineEnd(const ZVScriptPoint &p_point);
// True there and also before an "else" left for the if line; the point does not move.
bool ZVCommandAtStatementEnd(const ZVScriptPoint &p_point);
// Reads the next token when it is the word.
bool ZVCommandTakeWord(ZVScriptPoint &x_point, const char *p_word);
// An object chunk (a destination chunk when asked); false, with nothing kept, when none parses.
bool ZVCommandParseChunk(ZVScriptPoint &x_point, bool p_destination, ZVChunk *&r_chunk);
