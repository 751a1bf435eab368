// Stand-in nodes for the ids whose own classes are not written yet: commands, built-in functions, chunks
// and properties. Each reads the words of its construct with the general grammar of the language, so that
// whole scripts parse into handlers with the right structure, and keeps what it read for the class that
// replaces it. Running one fails: a command without its class is error 573 with its keyword as the hint, the
// error of a command call that no handler takes, so that a script never goes on as if it had run.
#pragma once

#include <cstdint>

#include "engine/script/expression.h"
#include "engine/script/statement.h"

// A command: its words up to the end of the line (or before "else" on an if line). The block commands
// (if, repeat, switch, try) also read their nested statements up to their "end" line.
class ZVGenericStatement : public ZVStatement
{
  public:
    ZVGenericStatement(int16_t p_command, uint32_t p_variant);
    ~ZVGenericStatement() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    // Error 573 with the command's keyword as the hint; status error.
    void Exec(ZVExecContext &x_context) override;

    int16_t GetCommand() const { return m_command; }
    // The keyword the script wrote (in the table's spelling), or the first keyword of the id.
    const char *GetKeyword() const;
    uint32_t GetVariant() const { return m_variant; }
    uint32_t GetWordCount() const { return m_word_count; }
    // The nested statements of a block, in order of appearance across its branches.
    ZVStatement *GetBody() const { return m_body; }

  private:
    // Skips words to the line end, stopping before "then" or "else" when asked.
    ZVParseStatus SkipWords(ZVScriptPoint &x_point, bool p_stop_at_then, bool p_stop_at_else);
    ZVParseStatus ParseIf(ZVScriptPoint &x_point);
    ZVParseStatus ParseElse(ZVScriptPoint &x_point);
    ZVParseStatus ParseBlock(ZVScriptPoint &x_point, uint32_t p_end_id);
    // The statement after "then" or "else" on the same line.
    ZVParseStatus ParseInlineStatement(ZVScriptPoint &x_point);
    void Append(ZVStatement *p_list);

    int16_t m_command;
    uint32_t m_variant;
    uint32_t m_word_count;
    const char *m_keyword;
    ZVStatement *m_body;
    ZVStatement *m_body_tail;
};

// A built-in function: "(" arguments ")" or, after "the", an optional "of" and one factor.
class ZVGenericFunction : public ZVExpression
{
  public:
    ZVGenericFunction(uint32_t p_function, uint32_t p_variant);
    ~ZVGenericFunction() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    // Error 219 with the function's keyword as the hint; status error.
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    bool Describe(ZVStringRef x_text) const override;

    uint32_t GetFunction() const { return m_function; }
    uint32_t GetVariant() const { return m_variant; }
    uint32_t GetArgumentCount() const { return m_count; }
    ZVExpression *GetArgument(uint32_t p_index) const { return p_index < m_count ? m_arguments[p_index] : nullptr; }

  private:
    bool AddArgument(ZVExpression *p_argument);

    uint32_t m_function;
    uint32_t m_variant;
    ZVExpression **m_arguments;
    uint32_t m_count;
    uint32_t m_capacity;
};

// A chunk or object reference: [ordinal] noun [expression [to expression]] [of chunk-or-factor].
class ZVGenericChunk : public ZVExpression
{
  public:
    explicit ZVGenericChunk(bool p_destination);
    ~ZVGenericChunk() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    bool Describe(ZVStringRef x_text) const override;

    ZVGenericChunk *GetNext() const { return m_next; }
    void SetNext(ZVGenericChunk *p_next) { m_next = p_next; }
    uint32_t GetChunkType() const { return m_type; }

  private:
    bool m_destination;
    uint32_t m_type;
    uint32_t m_ordinal;
    ZVExpression *m_start;
    ZVExpression *m_end;
    ZVExpression *m_of;
    ZVGenericChunk *m_next;
};

// A property: its word, then optionally "of" and an object, a chunk, or "<plural chunks> of" a factor.
class ZVGenericProperty : public ZVExpression
{
  public:
    ZVGenericProperty();
    ~ZVGenericProperty() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    bool Describe(ZVStringRef x_text) const override;

  private:
    ZVNameRef m_name;
    uint32_t m_plural;
    ZVExpression *m_of;
};
