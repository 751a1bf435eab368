// The statement-list reader shared by the block statements (if, repeat, switch, try). Each block reports
// the same faults with its own numbers, so the reader takes them as a table.
#pragma once

#include <cstdint>

#include "engine/script/token.h"

class ZVScriptPoint;
class ZVStatement;

struct ZVBlockParseErrors
{
    uint16_t bad_statement; // a statement fails to parse
    uint16_t lexical;       // the scanner reports a lexical error
    uint16_t not_statement; // a token that is neither a keyword, an identifier nor tag text
    uint16_t next_line;     // the scanner cannot move to the next line
    // 0: the end of the script ends the block without error; otherwise its error.
    uint16_t end_of_script;
};

// One statement starting at the current token (already read): a command, a handler call or tag text.
// Null, with one error added, when it fails; a keyword of the command table that is no command is
// p_errors.not_statement here.
ZVStatement *ZVParseOneStatement(ZVScriptPoint &x_point, ZVTokenType p_type, const ZVBlockParseErrors &p_errors);

// Reads statements across lines, appending them to x_head/x_tail, until a keyword of the command table that
// is not a command (the point is then just past it and r_end is its row): answer 1. The end of the script
// answers 3 with r_end null (an error is added unless the table allows it); a failure adds one error and
// answers 0.
ZVParseStatus ZVParseBlockLines(ZVScriptPoint &x_point, ZVStatement *&x_head, ZVStatement *&x_tail,
                                const ZVTokenEntry *&r_end, const ZVBlockParseErrors &p_errors);

// The number of statements of a list.
uint32_t ZVStatementListCount(const ZVStatement *p_list);
