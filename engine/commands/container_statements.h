// The commands that transform values in containers: filter, replace, sort, convert and delete (clear).
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVExpression;
class ZVChunk;
class ZVVarRef;

// Unscoped with uint16_t as its base, so each code converts by itself to the p_error argument of
// ZVCommandFail.
enum : uint16_t
{
    kZVParseErrorConvertAnd = 58,
    kZVParseErrorConvertSource = 59,
    kZVParseErrorConvertNoFormat = 60,
    kZVParseErrorConvertBadFormat = 61,
    kZVParseErrorConvertTo = 62,
    kZVParseErrorDeletePath = 77,
    kZVParseErrorDeleteVariable = 78,
    kZVParseErrorFilterSource = 127,
    kZVParseErrorFilterPattern = 128,
    kZVParseErrorFilterMatch = 129,
    kZVParseErrorReplaceContainer = 340,
    kZVParseErrorReplaceExpression = 341,
    kZVParseErrorReplaceStyles = 570,
    kZVParseErrorSortKey = 383,
    kZVParseErrorSortTarget = 384,
    kZVParseErrorSortNothing = 385,
};

// Units and matchers of filter.
enum ZVFilterUnit : uint32_t
{
    kZVFilterUnitLines = 61,
    kZVFilterUnitItems = 64,
    kZVFilterUnitElements = 72,
    kZVFilterUnitKeys = 74,
};
enum ZVFilterMatch : uint32_t
{
    kZVFilterMatchWildcard = 1,
    kZVFilterMatchRegex = 2,
    kZVFilterMatchWhere = 3,
};

// A successful Parse leaves exactly one of the two source pointers set. The statement owns its
// nodes and frees them in the destructor.
class ZVFilter : public ZVStatement
{
  public:
    ~ZVFilter() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_unit = kZVFilterUnitLines;
    // A container source is a chunk (or its variable); any other source an expression.
    ZVChunk *m_source_chunk = nullptr;
    ZVExpression *m_source = nullptr;
    ZVExpression *m_pattern = nullptr;
    // Null without an into clause; the result then goes back to the source chunk, if there is one.
    ZVChunk *m_destination = nullptr;
    uint32_t m_match = kZVFilterMatchWildcard;
    bool m_invert = false;
};

class ZVReplace : public ZVStatement
{
  public:
    ~ZVReplace() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_pattern = nullptr;
    ZVExpression *m_replacement = nullptr;
    ZVChunk *m_container = nullptr;
    // 0 none, 1 replacing styles, 2 preserving styles.
    uint8_t m_style = 0;
};

// ParseOptions writes straight into m_direction, m_type and m_key, so the initial values below
// hold only when the script gives no such word.
class ZVSort : public ZVStatement
{
  public:
    ~ZVSort() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVParseStatus ParseOptions(ZVScriptPoint &x_point, bool &r_by);

    // Null when the statement names no target; Exec then turns to the default stack.
    ZVChunk *m_target = nullptr;
    uint32_t m_unit = 60;
    uint32_t m_direction = 12;
    uint32_t m_type = 7;
    ZVExpression *m_key = nullptr;
};

// Date and time format codes of convert.
enum : uint32_t
{
    kZVConvertFormatNone = 0,
    kZVConvertFormatSeconds = 5,
    kZVConvertFormatDateItems = 6,
    // Time and date are bases, not finished codes: a modifier from 1 to 4 is added, giving 8 to 11
    // for time and 12 to 15 for date.
    kZVConvertFormatTime = 7,
    kZVConvertFormatDate = 11,
    // Added on top of a format: english with seconds is 1000 + 5 = 1005.
    kZVConvertFormatEnglish = 1000,
    kZVConvertFormatSystem = 2000,
};

class ZVConvert : public ZVStatement
{
  public:
    ~ZVConvert() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    // For tests: the parsed pairs.
    const uint32_t *GetFromFormats() const { return m_from; }
    const uint32_t *GetToFormats() const { return m_to; }

  private:
    ZVParseStatus ParseFormats(ZVScriptPoint &x_point, uint32_t r_pair[2]);

    ZVChunk *m_source_chunk = nullptr;
    ZVExpression *m_source = nullptr;
    // Entry 0 holds the first format and entry 1 the joined second one; 0 means that none was
    // given.
    uint32_t m_from[2] = {0, 0};
    uint32_t m_to[2] = {0, 0};
};

// Parse sets at most one of m_variable, m_session, m_path and m_targets, and Exec tests them in
// that order; with none set the selection is deleted.
class ZVDelete : public ZVStatement
{
  public:
    ~ZVDelete() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    // The variable of "delete variable", else null.
    ZVVarRef *GetVariable() const { return m_variable; }

  private:
    ZVVarRef *m_variable = nullptr;
    ZVChunk *m_targets = nullptr;
    ZVExpression *m_path = nullptr;
    bool m_url = false;
    bool m_session = false;
};
