/*
 * Parses commands, functions, chunks and properties into placeholder nodes that hold enough
 * structure for a whole script to load. A statement skips the words of its line and, for block
 * commands, gathers nested statements into one list by calling ZVParseStatementLines and acting on
 * the word that ended it; the expression nodes keep their operands as child expressions. Each
 * Parse moves the shared script point forward, so a word read as a look ahead has to be backed up
 * before another method reads it. Nodes own their children, and running a statement or function
 * throws an error that carries its keyword.
 */
#include "engine/script/generic_node.h"

#include <new>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/factories.h"
#include "engine/script/token_ids.h"
#include "engine/script/handler_call.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// The ordinal chunk words (recent, this, first to tenth, last, next, previous, middle, any).
constexpr uint32_t kZVChunkOrdinalFirst = 9;
// Both bounds are included: ids 9 to 25 are 17 values, for recent and this, the ten from first to
// tenth, and the five from last to any. The chunk parser also takes ids above this bound as nouns
// after an ordinal, so an id added to the range has to move it.
constexpr uint32_t kZVChunkOrdinalLast = 25;
// A chunk of this type has no "to" range; the word is left unread for the statement around it.
constexpr uint32_t kZVChunkTypeURL = 30;

// On normal status the callers below read r_end without a null test, so it has to be set by then.
// They append x_head before they look at the status, so statements read ahead of an error still
// get an owner.
ZVParseStatus ZVParseStatementLines(ZVScriptPoint &x_point, ZVStatement *&x_head, ZVStatement *&x_tail,
                                    const ZVTokenEntry *&r_end);

namespace
{

// Takes the word if it matches and puts it back if not, so callers may ignore the answer to step
// over an optional word.
bool NextIsWord(ZVScriptPoint &x_point, const char *p_word)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs(p_word))
        return true;
    x_point.Backup();
    return false;
}

// Gives null both when no token can be read and when the token is not in the factor table; in the
// second case it is put back. A row of an unwanted class comes back with its word consumed, and
// the caller has to back up itself.
const ZVTokenEntry *NextFactorRow(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return nullptr;
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal)
        return t_row;
    x_point.Backup();
    return nullptr;
}

// The first row with the id wins, so of several words for one function the report shows the one
// that stands first in the table. The text belongs to the table or is a literal, and is not freed.
const char *FunctionKeyword(uint32_t p_function)
{
    const ZVTokenEntry *t_table = kZVTokenTables[kZVTokenTableFactors];
    for (uint32_t i = 0; i < kZVTokenTableSizes[kZVTokenTableFactors]; i++)
        if (t_table[i].token_class == kZVTokenClassFunction && t_table[i].id == p_function)
            return t_table[i].keyword;
    return "function";
}

const char *CommandKeyword(int16_t p_command)
{
    const ZVTokenEntry *t_table = kZVTokenTables[kZVTokenTableCommands];
    // The id is sign extended before the comparison: -1 becomes 4294967295, which matches a table
    // id stored from the same negative number.
    for (uint32_t i = 0; i < kZVTokenTableSizes[kZVTokenTableCommands]; i++)
        if (t_table[i].token_class == kZVTokenClassCommand && t_table[i].id == uint32_t(int32_t(p_command)))
            return t_table[i].keyword;
    return "command";
}

// The failure of a node whose class is not built: the keyword as the hint, so the report names it.
void ThrowNotBuilt(ZVExecContext &x_context, uint32_t p_error, const char *p_keyword)
{
    ZVAutoRelease<ZVStringRef> t_hint;
    // If the hint cannot be created the error is still thrown, with a null hint, so running out of
    // memory here does not let the script go on.
    if (!ZVStringCreateWithCString(p_keyword, t_hint.Out()))
        t_hint.Reset();
    x_context.Throw(p_error, t_hint.Get());
}

} // namespace

// ---- Statements.

ZVGenericStatement::ZVGenericStatement(int16_t p_command, uint32_t p_variant)
    : m_command(p_command), m_variant(p_variant), m_word_count(0), m_keyword(nullptr), m_body(nullptr),
      m_body_tail(nullptr)
{
}

ZVGenericStatement::~ZVGenericStatement()
{
    // The node owns its whole list of nested statements. m_keyword points into the token table and
    // is left alone.
    ZVStatementListDelete(m_body);
}

// Takes ownership of a whole list, not just one statement. A null list, as from a branch without
// statements, changes nothing.
void ZVGenericStatement::Append(ZVStatement *p_list)
{
    if (p_list == nullptr)
        return;
    if (m_body_tail == nullptr)
        m_body = p_list;
    else
        m_body_tail->SetNext(p_list);
    // The tail has to end on the last node, or the next append would cut off the rest. After A, B,
    // appending C, D, E starts at C and walks to E.
    m_body_tail = p_list;
    while (m_body_tail->GetNext() != nullptr)
        m_body_tail = m_body_tail->GetNext();
}

// Three outcomes: error; break when "then" was found and consumed; normal at the line end or
// before an "else" that was put back. The count adds up over calls, so words on case, catch and
// end lines are included. In "if x is 1 then" it grows by 3, as "then" is not counted.
ZVParseStatus ZVGenericStatement::SkipWords(ZVScriptPoint &x_point, bool p_stop_at_then, bool p_stop_at_else)
{
    for (;;)
    {
        ZVTokenType t_type;
        ZVParseStatus t_status = x_point.Next(t_type);
        // A status other than normal or error means the line ran out, which is a regular end here
        // and must not reach the callers as a failure.
        if (t_status != kZVParseStatusNormal)
            return t_status == kZVParseStatusError ? kZVParseStatusError : kZVParseStatusNormal;
        // The type is tested first, so a token of another type is just counted, even if its text
        // reads "then" or "else".
        if (t_type == kZVTokenTypeIdentifier)
        {
            if (p_stop_at_else && x_point.TokenIs("else"))
            {
                // Put back so that the if around this statement can find the word itself.
                x_point.Backup();
                return kZVParseStatusNormal;
            }
            if (p_stop_at_then && x_point.TokenIs("then"))
                return kZVParseStatusBreak;
        }
        m_word_count++;
    }
}

const char *ZVGenericStatement::GetKeyword() const
{
    return m_keyword != nullptr ? m_keyword : CommandKeyword(m_command);
}

void ZVGenericStatement::Exec(ZVExecContext &x_context)
{
    // Set before the throw, so the error is raised with this statement's position as the current
    // one.
    x_context.SetLineAndColumn(m_line, m_column);
    ThrowNotBuilt(x_context, kZVExecErrorNoCommandHandler, GetKeyword());
}

ZVParseStatus ZVGenericStatement::Parse(ZVScriptPoint &x_point)
{
    // The position is taken while the point is still at the command word; the calls below move it
    // on.
    InitPosition(x_point);
    // The word just read is the command's own when the handler parser made this node; of two words for one
    // id (dehilite, unhilite) the report names the one the script wrote.
    const ZVTokenEntry *t_row = nullptr;
    // The id has to match as well, because the current word may not be this command's; then
    // m_keyword stays null and GetKeyword searches by id.
    if (x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal && t_row->token_class == kZVTokenClassCommand &&
        t_row->id == uint32_t(int32_t(m_command)))
        m_keyword = t_row->keyword;
    switch (m_command)
    {
    case kZVCommandIdIf:
        return ParseIf(x_point);
    case kZVCommandIdRepeat:
    case kZVCommandIdSwitch:
    case kZVCommandIdTry:
        // The rest of the opening line, such as "with i = 1 to 10", is skipped before the body is
        // read from the lines that follow.
        if (SkipWords(x_point, false, false) != kZVParseStatusNormal)
            return kZVParseStatusError;
        return ParseBlock(x_point, uint32_t(m_command));
    default:
        // Stops before "else" because this command may stand inside a one line if: in "if a then
        // beep else put b" the else belongs to the if, not to beep.
        return SkipWords(x_point, false, true) == kZVParseStatusError ? kZVParseStatusError : kZVParseStatusNormal;
    }
}

ZVParseStatus ZVGenericStatement::ParseBlock(ZVScriptPoint &x_point, uint32_t p_end_id)
{
    // One pass for each branch: statements up to a structural word, then a decision on that word.
    // A "continue" reads the next branch into the same body; a "break" leaves the switch and ends
    // in the error at the bottom.
    for (;;)
    {
        ZVStatement *t_head = nullptr, *t_tail = nullptr;
        const ZVTokenEntry *t_end = nullptr;
        ZVParseStatus t_status = ZVParseStatementLines(x_point, t_head, t_tail, t_end);
        // Appended before the status is tested, so after a failure the destructor still frees what
        // was read.
        Append(t_head);
        if (t_status != kZVParseStatusNormal)
            return t_status;
        switch (t_end->token_class)
        {
        case kZVTokenClassEnd:
        {
            // "end" and the block's own keyword.
            ZVTokenType t_type;
            const ZVTokenEntry *t_row = nullptr;
            // The word after "end" has to be the command that opened the block: "end repeat"
            // closes a repeat, but inside a switch it is a wrong end.
            if (x_point.Next(t_type) != kZVParseStatusNormal ||
                x_point.Lookup(kZVTokenTableCommands, t_row) != kZVParseStatusNormal ||
                t_row->token_class != kZVTokenClassCommand || t_row->id != p_end_id)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorWrongEnd, x_point);
                return kZVParseStatusError;
            }
            return SkipWords(x_point, false, false) == kZVParseStatusError ? kZVParseStatusError
                                                                            : kZVParseStatusNormal;
        }
        case kZVTokenClassCase:
        case kZVTokenClassDefault:
            if (p_end_id != uint32_t(kZVCommandIdSwitch))
                break;
            // The label's words are skipped and not kept, so the body does not show where one case
            // stops and the next starts.
            if (SkipWords(x_point, false, false) == kZVParseStatusError)
                return kZVParseStatusError;
            continue;
        case kZVTokenClassCatch:
        case kZVTokenClassFinally:
            if (p_end_id != uint32_t(kZVCommandIdTry))
                break;
            if (SkipWords(x_point, false, false) == kZVParseStatusError)
                return kZVParseStatusError;
            continue;
        case kZVTokenClassElse:
            // The if block's own else.
            if (p_end_id != uint32_t(kZVCommandIdIf))
                break;
            // ParseElse reads the rest of the if, with its closing line where it needs one, so
            // this loop must not look for another "end if".
            return ParseElse(x_point);
        default:
            break;
        }
        // Reached by a structural word that does not fit this block, such as "case" inside a
        // repeat.
        g_parse_errors.AddAtPoint(kZVParseErrorBlockKeyword, x_point);
        return kZVParseStatusError;
    }
}

ZVParseStatus ZVGenericStatement::ParseInlineStatement(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNotCommand, x_point);
        return kZVParseStatusError;
    }
    ZVStatement *t_statement = nullptr;
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal)
    {
        // Words like "end" or "else" share the table with commands but cannot start a statement
        // here.
        if (t_row->token_class != kZVTokenClassCommand)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorNotCommand, x_point);
            return kZVParseStatusError;
        }
        t_statement = ZVNewStatement(int16_t(t_row->id));
    }
    else if (t_type == kZVTokenTypeIdentifier)
        t_statement = new (std::nothrow) ZVHandlerCall(x_point.GetToken());
    else
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNotCommand, x_point);
        return kZVParseStatusError;
    }
    // The statement is not yet in the body, so a failed one has to be deleted here; deleting null
    // does nothing when none was created.
    if (t_statement == nullptr || t_statement->Parse(x_point) != kZVParseStatusNormal)
    {
        delete t_statement;
        g_parse_errors.AddAtPoint(kZVParseErrorBadStatement, x_point);
        return kZVParseStatusError;
    }
    Append(t_statement);
    return kZVParseStatusNormal;
}

ZVParseStatus ZVGenericStatement::ParseIf(ZVScriptPoint &x_point)
{
    // Break means "then" was on this line and is consumed. Normal means the line ended first.
    ZVParseStatus t_status = SkipWords(x_point, true, false);
    if (t_status == kZVParseStatusError)
        return kZVParseStatusError;
    if (t_status != kZVParseStatusBreak)
    {
        // The condition may end its line, with "then" starting the next one.
        ZVTokenType t_type;
        if (x_point.SkipToNextLine() != kZVParseStatusNormal || x_point.NextSkippingLineEnds(t_type) != kZVParseStatusNormal ||
            t_type != kZVTokenTypeIdentifier || !x_point.TokenIs("then"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorBlockKeyword, x_point);
            return kZVParseStatusError;
        }
    }

    ZVTokenType t_type;
    // Nothing after "then" selects the block form, closed by "end if"; a word there selects the
    // one line form.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return ParseBlock(x_point, uint32_t(kZVCommandIdIf));

    // The read was a look ahead; ParseInlineStatement has to read the same word again.
    x_point.Backup();
    if (ParseInlineStatement(x_point) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (NextIsWord(x_point, "else"))
        return ParseElse(x_point);
    // An else may start the next line.
    ZVScriptPoint t_saved(x_point);
    // The next line is tried after this one has run out. An else found there goes to this one line
    // if, even when it stands inside a block if that could also take one.
    if (x_point.Next(t_type) != kZVParseStatusNormal && x_point.SkipToNextLine() == kZVParseStatusNormal &&
        x_point.NextSkippingLineEnds(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier &&
        x_point.TokenIs("else"))
        return ParseElse(x_point);
    // Undoes the look ahead, so whoever reads the next line finds its first word still unread.
    x_point.Assign(t_saved);
    return kZVParseStatusNormal;
}

// Expects "else" to be consumed already. "else if b then" takes the inline path as a nested
// statement, and that statement has to read the "end if"; none is read here for the outer if.
ZVParseStatus ZVGenericStatement::ParseElse(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        // A block else, up to "end if".
        ZVStatement *t_head = nullptr, *t_tail = nullptr;
        const ZVTokenEntry *t_end = nullptr;
        ZVParseStatus t_status = ZVParseStatementLines(x_point, t_head, t_tail, t_end);
        Append(t_head);
        if (t_status != kZVParseStatusNormal)
            return t_status;
        const ZVTokenEntry *t_row = nullptr;
        // A second "else", or the end of another command, is a wrong end: the else branch is the
        // last one.
        if (t_end->token_class != kZVTokenClassEnd || x_point.Next(t_type) != kZVParseStatusNormal ||
            x_point.Lookup(kZVTokenTableCommands, t_row) != kZVParseStatusNormal || t_row->id != uint32_t(kZVCommandIdIf))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorWrongEnd, x_point);
            return kZVParseStatusError;
        }
        return SkipWords(x_point, false, false) == kZVParseStatusError ? kZVParseStatusError : kZVParseStatusNormal;
    }
    x_point.Backup();
    return ParseInlineStatement(x_point);
}

// ---- Functions.

ZVGenericFunction::ZVGenericFunction(uint32_t p_function, uint32_t p_variant)
    : m_function(p_function), m_variant(p_variant), m_arguments(nullptr), m_count(0), m_capacity(0)
{
}

ZVGenericFunction::~ZVGenericFunction()
{
    // The argument nodes go first, while the array that lists them still exists.
    DeleteArguments(m_arguments, m_count);
    ZVMemoryDeleteArray(m_arguments);
}

bool ZVGenericFunction::AddArgument(ZVExpression *p_argument)
{
    // Room grows in steps of 8: the first argument makes 8 places, the ninth makes 16. On false
    // the argument was not taken and the caller still has to delete it.
    if (m_count == m_capacity && !ZVMemoryResizeArray(m_capacity + 8, m_arguments, m_capacity))
        return false;
    m_arguments[m_count++] = p_argument;
    return true;
}

ZVParseStatus ZVGenericFunction::Parse(ZVScriptPoint &x_point, bool p_the)
{
    ZVTokenType t_type;
    // Reads the function's own word, so the position is taken there and not at an argument.
    x_point.Next(t_type);
    InitPosition(x_point);
    if (p_the)
    {
        // After "the": "of" and one factor (the length of x & y is the length of x, joined to y).
        if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        ZVExpression *t_argument = nullptr;
        if (ZVScriptPointParseExpression(x_point, true, false, t_argument) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorBadArgument, x_point);
            return kZVParseStatusError;
        }
        if (!AddArgument(t_argument))
        {
            delete t_argument;
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    // Without "the" the arguments are in parentheses; without them the word is no call (and no error).
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (t_type != kZVTokenTypeLeftParen)
    {
        // Puts back the token after the word. No parse error is recorded, since the word may still
        // mean something else to the caller.
        x_point.Backup();
        return kZVParseStatusError;
    }
    // Handles "()" apart, because the loop below expects an expression before each comma or
    // closing parenthesis. With (1,2) the loop runs twice and m_count ends at 2.
    if (x_point.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeRightParen)
        return kZVParseStatusNormal;
    x_point.Backup();
    for (;;)
    {
        ZVExpression *t_argument = nullptr;
        if (ZVScriptPointParseExpression(x_point, false, false, t_argument) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorBadArgument, x_point);
            return kZVParseStatusError;
        }
        if (!AddArgument(t_argument))
        {
            delete t_argument;
            return kZVParseStatusError;
        }
        if (x_point.Next(t_type) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorTooManyArguments, x_point);
            return kZVParseStatusError;
        }
        if (t_type == kZVTokenTypeRightParen)
            return kZVParseStatusNormal;
        if (t_type != kZVTokenTypeComma)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorBadArgumentSeparator, x_point);
            return kZVParseStatusError;
        }
    }
}

// Writes the argument form even if the script used "the". On false x_text may already hold a part
// of the description.
bool ZVGenericFunction::Describe(ZVStringRef x_text) const
{
    if (!ZVStringAppendFormat(x_text, "%s(", FunctionKeyword(m_function)))
        return false;
    for (uint32_t i = 0; i < m_count; i++)
    {
        if (i > 0 && !ZVStringAppendFormat(x_text, ","))
            return false;
        if (!m_arguments[i]->Describe(x_text))
            return false;
    }
    return ZVStringAppendFormat(x_text, ")");
}

// The value is not written, so a caller has to see the error before it uses the result.
void ZVGenericFunction::Eval(ZVExecContext &x_context, ZVExecValue &)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ThrowNotBuilt(x_context, kZVExecErrorNoFunctionHandler, FunctionKeyword(m_function));
}

// ---- Chunks.

ZVGenericChunk::ZVGenericChunk(bool p_destination)
    : m_destination(p_destination), m_type(0), m_ordinal(0), m_start(nullptr), m_end(nullptr), m_of(nullptr),
      m_next(nullptr)
{
}

// Frees the operands but not m_next: deleting a chunk leaves the chunks linked after it alive.
ZVGenericChunk::~ZVGenericChunk()
{
    delete m_start;
    delete m_end;
    delete m_of;
}

ZVParseStatus ZVGenericChunk::Parse(ZVScriptPoint &x_point, bool)
{
    NextIsWord(x_point, "the");
    const ZVTokenEntry *t_row = NextFactorRow(x_point);
    InitPosition(x_point);
    if (t_row == nullptr || t_row->token_class != kZVTokenClassChunk)
        return kZVParseStatusError;
    if (t_row->id >= kZVChunkOrdinalFirst && t_row->id <= kZVChunkOrdinalLast)
    {
        m_ordinal = t_row->id;
        t_row = NextFactorRow(x_point);
        // The noun must have an id above 25, so a second ordinal, as in "first last", is refused.
        if (t_row == nullptr || t_row->token_class != kZVTokenClassChunk || t_row->id <= kZVChunkOrdinalLast)
            return kZVParseStatusError;
    }
    m_type = t_row->id;

    // Zero can stand for "no ordinal" because the ordinal ids start at 9. With an ordinal no start
    // expression is read, as the ordinal already selects the item.
    if (m_ordinal == 0)
    {
        // An object may be named by id or name: button id 3, card "a".
        if (!NextIsWord(x_point, "id"))
            NextIsWord(x_point, "name");
        if (ZVScriptPointParseExpression(x_point, true, false, m_start) != kZVParseStatusNormal)
            return kZVParseStatusError;
        // The type is tested first so that for a URL the word "to" is not even consumed. For "char
        // 2 to 5" m_start holds 2 and m_end holds 5.
        if (m_type != kZVChunkTypeURL && NextIsWord(x_point, "to") &&
            ZVScriptPointParseExpression(x_point, true, false, m_end) != kZVParseStatusNormal)
            return kZVParseStatusError;
    }
    if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) == kZVParseStatusNormal &&
        ZVScriptPointParseExpression(x_point, true, false, m_of) != kZVParseStatusNormal)
        return kZVParseStatusError;
    return kZVParseStatusNormal;
}

bool ZVGenericChunk::Describe(ZVStringRef x_text) const
{
    // The type is written as its number, so a URL starts with "chunk30"; the operands that were
    // read follow.
    if (!ZVStringAppendFormat(x_text, "chunk%u", m_type))
        return false;
    if (m_start != nullptr && (!ZVStringAppendFormat(x_text, " ") || !m_start->Describe(x_text)))
        return false;
    if (m_end != nullptr && (!ZVStringAppendFormat(x_text, " to ") || !m_end->Describe(x_text)))
        return false;
    if (m_of != nullptr && (!ZVStringAppendFormat(x_text, " of ") || !m_of->Describe(x_text)))
        return false;
    return true;
}

// ---- Properties.

ZVGenericProperty::ZVGenericProperty() : m_name(nullptr), m_plural(0), m_of(nullptr) {}

ZVGenericProperty::~ZVGenericProperty()
{
    ZVValueRelease(m_name);
    delete m_of;
}

ZVParseStatus ZVGenericProperty::Parse(ZVScriptPoint &x_point, bool p_the)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
        return kZVParseStatusError;
    InitPosition(x_point);
    // Retained because the node keeps the name after the point has moved to other tokens; the
    // destructor releases it.
    m_name = ZVValueRetain(x_point.GetToken());
    const ZVTokenEntry *t_row = nullptr;
    // Looked up before the Skip below, which may move the point past the property's word.
    bool t_known = x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal &&
                   t_row->token_class == kZVTokenClassProperty;

    // Without "of" the word has to be a known property after "the". With "of" any identifier is
    // accepted as the name.
    if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) != kZVParseStatusNormal)
        return t_known && p_the ? kZVParseStatusNormal : kZVParseStatusError;
    // the number of lines of x
    const ZVTokenEntry *t_plural = NextFactorRow(x_point);
    // In "the number of lines of x" the name is number, m_plural is the id of lines, and a second
    // "of" must follow before x. Another factor word is put back, as it starts the operand itself.
    if (t_plural != nullptr && t_plural->token_class == kZVTokenClassPluralChunk)
    {
        m_plural = t_plural->id;
        if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) != kZVParseStatusNormal)
            return kZVParseStatusError;
    }
    else if (t_plural != nullptr)
        x_point.Backup();
    return ZVScriptPointParseExpression(x_point, true, false, m_of);
}

bool ZVGenericProperty::Describe(ZVStringRef x_text) const
{
    // The name is null until Parse has read an identifier; the empty string then takes its place
    // in the text.
    if (!ZVStringAppendFormat(x_text, "the %@", m_name != nullptr ? ZVNameGetString(m_name) : kZVEmptyString))
        return false;
    if (m_of != nullptr && (!ZVStringAppendFormat(x_text, " of ") || !m_of->Describe(x_text)))
        return false;
    return true;
}
