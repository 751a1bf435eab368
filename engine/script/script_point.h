// The scanner and parse cursor of the script language.
//
// A script point holds one script as UTF-16 text ending in a zero unit and splits it into tokens with line
// and column. A token is only a position and a length in that text: nothing is copied while scanning, and
// the token's name is made when a parser first asks for it. Parsers take copies of a point to try a parse
// and Assign the copy back when the try fails.
//
// The point also knows the object, handler list and handler being parsed, so that parsers can resolve
// variable and constant names as they go. Those scopes belong to the handler code, which reaches the point
// through ZVScriptPointScope; without it a point resolves the built-in constants only.
#pragma once

#include <cstdint>

#include "engine/script/token.h"
#include "foundation/value.h"

class ZVObject;
class ZVScriptHandlerList;
class ZVScriptHandler;
class ZVExecContext;
class ZVExpression;
class ZVVarRef;

// The code point at x_index of p_units: a high surrogate followed, within p_count, by a low one is decoded
// as a pair and moves the index by 2; any other unit is returned as it is and moves it by 1.
codepoint_t ZVUTF16DecodeCodepoint(const unichar_t *p_units, uint32_t p_count, uint32_t &x_index);

// The entry points of the name scopes, filled in by the handler, handler-list, context and literal code
// when it starts (ZVScriptPointSetScope). Every member may be null: the point then behaves as if the
// scope held nothing.
struct ZVScriptPointScope
{
    // ZVScriptHandler::FindVariable (name, out node) -> 1, or the handler list's answer.
    ZVParseStatus (*handler_find_variable)(ZVScriptHandler *p_handler, ZVNameRef p_name, ZVVarRef *&r_node);
    // ZVScriptHandlerList::FindScriptVariable (name, skip literal locals, out node) -> 1 or 4.
    ZVParseStatus (*list_find_script_variable)(ZVScriptHandlerList *p_list, ZVNameRef p_name,
                                               bool p_skip_literal_locals, ZVVarRef *&r_node);
    // ZVScriptHandler::AddLocal (name, initial value or null, out node).
    ZVParseStatus (*handler_add_local)(ZVScriptHandler *p_handler, ZVNameRef p_name, ZVValueRef p_initial,
                                       ZVVarRef *&r_node);
    // ZVScriptHandlerList::AddScriptLocal (name, initial value or null, out node, initialise).
    ZVParseStatus (*list_add_script_local)(ZVScriptHandlerList *p_list, ZVNameRef p_name, ZVValueRef p_initial,
                                           ZVVarRef *&r_node, bool p_initialise);
    // ZVScriptHandler::FindConstant (name, out node): the handler's constants, then its list's; true with a
    // new literal node on a match.
    bool (*handler_find_constant)(ZVScriptHandler *p_handler, ZVNameRef p_name, ZVExpression *&r_node);
    // A new ZVLiteral holding (retaining) the value; null when memory runs out.
    ZVExpression *(*new_literal)(ZVValueRef p_value);
    // The owner object, handler list and handler of a running context.
    void (*context_scope)(ZVExecContext &p_context, ZVObject *&r_object, ZVScriptHandlerList *&r_list,
                          ZVScriptHandler *&r_handler);
};

// Installs the scope entry points for every script point (null removes them). The structure is not copied.
void ZVScriptPointSetScope(const ZVScriptPointScope *p_scope);

// The built-in constants. Types: 0 real, 1 integer, 2 string, 3 NUL (a one-character text holding 0),
// 4 empty, 5 true, 6 false, 7 infinity.
enum ZVConstantType : uint8_t
{
    kZVConstantTypeReal = 0,
    kZVConstantTypeInteger = 1,
    kZVConstantTypeString = 2,
    kZVConstantTypeNul = 3,
    kZVConstantTypeEmpty = 4,
    kZVConstantTypeTrue = 5,
    kZVConstantTypeFalse = 6,
    kZVConstantTypeInfinity = 7,
};

// The texts are held in the row, not pointed to: the table is read-only data that the loader does not
// relocate at each start.
struct ZVConstantEntry
{
    char name[16];
    ZVConstantType type;
    double real_value;
    int32_t integer_value;
    // The text of a string constant; empty for the others.
    char string_value[8];
};

constexpr uint32_t kZVConstantCount = 49;
extern const ZVConstantEntry kZVConstants[kZVConstantCount];

class ZVScriptPoint
{
  public:
    // Over UTF-16 data ending in a zero unit (data without one is copied and given one); line 1, column 1.
    static ZVScriptPoint ZVScriptPointFromData(ZVObject *p_object, ZVScriptHandlerList *p_list, ZVDataRef p_data);
    // Over the string's text in UTF-16; line 1, column 1.
    static ZVScriptPoint ZVScriptPointFromString(ZVObject *p_object, ZVScriptHandlerList *p_list,
                                                 ZVStringRef p_string);
    // Over a string in the scope of a running context; line 0, column 0.
    static ZVScriptPoint ZVScriptPointForContext(ZVExecContext &p_context, ZVStringRef p_string);
    // The empty script in the scope of a running context; line 0, column 0.
    static ZVScriptPoint ZVScriptPointEmptyForContext(ZVExecContext &p_context);

    // Over a string with no scope; line 0, column 0. A point whose text cannot be made (memory) holds the
    // empty script, with the error pending.
    explicit ZVScriptPoint(ZVStringRef p_string);
    // Shares the script; the copy starts with no token name.
    ZVScriptPoint(const ZVScriptPoint &p_other);
    ZVScriptPoint &operator=(const ZVScriptPoint &) = delete;
    ~ZVScriptPoint();

    // Takes over the other point's scanning state (positions, line, column, last token type, token name).
    // Both points must be over the same script: this is how a failed try is undone.
    void Assign(const ZVScriptPoint &p_other);

    // ---- Scanning.
    ZVParseStatus Next(ZVTokenType &r_type);
    ZVParseStatus NextSkippingLineEnds(ZVTokenType &r_type);
    // Steps back over the current token; a second Backup steps back over the token before it.
    ZVParseStatus Backup();
    // Reads a token and keeps it when it is a keyword of the table with the class and id (any id for 0);
    // otherwise backs up and answers 4.
    ZVParseStatus Skip(uint32_t p_table, ZVTokenClass p_class, uint32_t p_id);
    ZVParseStatus SkipSpace();
    ZVParseStatus SkipToNextLine();
    // The current token's row in a table: 1 found, 4 not.
    ZVParseStatus Lookup(uint32_t p_table, const ZVTokenEntry *&r_row);
    // The current token's row among the built-in constants.
    bool FindConstant(uint32_t &r_index);
    // The current token as a constant: the handler's and its list's constants, or a built-in one, as a new
    // literal node: 1 or 4.
    ZVParseStatus LookupConstant(ZVExpression *&r_node);
    // The interned value of the built-in constant row, retained for the caller.
    static bool CopyConstantValue(uint32_t p_index, ZVValueRef &r_value);
    bool TokenIsSelfConstant();

    // The current token as a name (not retained; cached until the next token) and its string.
    ZVNameRef GetToken();
    ZVStringRef GetTokenString();
    // Caseless and normalised comparison of the token with native text.
    bool TokenIs(const char *p_text);

    // ---- Names while parsing.
    ZVParseStatus FindVariable(ZVNameRef p_name, ZVVarRef *&r_node);
    ZVParseStatus FindOrCreateVariable(ZVNameRef p_name, ZVValueRef p_initial, ZVVarRef *&r_node);
    ZVParseStatus FindOrCreateLiteralVariable(ZVNameRef p_name, ZVVarRef *&r_node);

    // ---- Characters.
    static ZVTokenType CharClass(codepoint_t p_codepoint);
    void Advance(uint32_t p_count);
    codepoint_t PeekNextChar() const;
    codepoint_t PeekChar(uint32_t p_count) const;
    void SetPosition(const unichar_t *p_position);

    // ---- Server scripts. In tagged mode the text outside "<?sov" (or "<?qv", "<?quorvane") ... "?>" is
    // handed out as one token of type 20 (tag text); a "?>" ends the statement before it. A tagged point
    // starts outside the tags.
    void SetTagged(bool p_tagged);
    bool IsTagged() const { return m_tagged; }

    // ---- Backslash reading. While it is on, a backslash inside a quoted literal takes the next character
    // with it, so that \" does not end the literal; both characters stay in the token text for whoever
    // interprets the escapes. It is a reading setting, not a position: copies take it, Assign leaves it.
    void SetBackslashEscapes(bool p_on) { m_backslash_escapes = p_on; }
    bool HasBackslashEscapes() const { return m_backslash_escapes; }

    // ---- State.
    ZVObject *GetOwner() const { return m_object; }
    ZVScriptHandlerList *GetHandlerList() const { return m_handler_list; }
    ZVScriptHandler *GetHandler() const { return m_handler; }
    void SetHandler(ZVScriptHandler *p_handler) { m_handler = p_handler; }
    uint32_t GetLine() const { return m_line; }
    uint32_t GetColumn() const { return m_column; }
    // The column that nodes and parse errors record: the column less the units read since the previous
    // token start, or 1 when that is not less than the column.
    uint32_t GetTokenColumn() const;
    ZVTokenType GetLastTokenType() const { return m_last_type; }
    const unichar_t *GetPosition() const { return m_position; }
    const unichar_t *GetTokenStart() const { return m_token_start; }
    const unichar_t *GetPreviousTokenStart() const { return m_previous_token_start; }
    const unichar_t *GetEnd() const { return m_end; }
    const unichar_t *GetTokenText() const { return m_token_text; }
    uint32_t GetTokenLength() const { return m_token_length; }
    uint32_t GetLength() const { return m_length; }
    codepoint_t GetCurrentChar() const { return m_char; }

  private:
    ZVScriptPoint(ZVObject *p_object, ZVScriptHandlerList *p_list, ZVScriptHandler *p_handler,
                  ZVDataRef p_data, uint32_t p_line);
    void Start(ZVDataRef p_data, uint32_t p_line);
    void StartWithString(ZVStringRef p_string, uint32_t p_line);
    void Decode();
    void ClearToken();
    // Consumes one line break (CR LF as one) and moves to the start of the next line.
    void NewLine();
    bool ConvertToken(char *r_chars, uint32_t p_size, uint32_t &r_count) const;
    bool AtCloseTag() const;
    static uint32_t MatchOpenTag(const unichar_t *p_at);
    ZVParseStatus ScanTagText(ZVTokenType &r_type);

    ZVDataRef m_script = nullptr;
    uint32_t m_length = 0;
    ZVObject *m_object = nullptr;
    ZVScriptHandlerList *m_handler_list = nullptr;
    ZVScriptHandler *m_handler = nullptr;
    const unichar_t *m_position = nullptr;
    const unichar_t *m_token_start = nullptr;
    const unichar_t *m_previous_token_start = nullptr;
    const unichar_t *m_end = nullptr;
    const unichar_t *m_token_text = nullptr;
    uint32_t m_token_length = 0;
    ZVNameRef m_token_name = nullptr; // null: not made yet (the empty name)
    uint32_t m_line = 0;
    uint32_t m_column = 0;
    ZVTokenType m_last_type = kZVTokenTypeNone;
    codepoint_t m_char = 0;
    uint32_t m_width = 1;
    bool m_tagged = false;
    bool m_in_tag_text = false;
    bool m_backslash_escapes = false;
    // Where the last tag text began, so that backing up over it restores the line it crossed.
    uint32_t m_tag_line = 0;
    uint32_t m_tag_column = 0;
};
