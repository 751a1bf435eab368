// Script errors are numbers, never texts. An error list gathers them as lines "number,line,column" or
// "number,line,column,hint", joined by line feeds: one list for parse errors, one for execution errors,
// where each failing level of a handler call adds its own line, innermost first, so the list reads as a
// trace. The lines are what the errorDialog message, the debugger, try and the console receive.
#pragma once

#include <cstdint>

#include "engine/objects/object_handle.h"
#include "foundation/value.h"

class ZVScriptPoint;

// The errors every layer raises: a custom text (its hint says it all), and memory running out.
constexpr uint16_t kZVExecErrorCustom = 0;
constexpr uint16_t kZVExecErrorOutOfMemory = 1;
// The first line of an object's script errors: the object's long id as its hint.
constexpr uint16_t kZVParseErrorInObject = 1;

class ZVErrorList
{
  public:
    ZVErrorList() = default;
    ZVErrorList(const ZVErrorList &) = delete;
    ZVErrorList &operator=(const ZVErrorList &) = delete;

    // At the point's token: its line, its token column, and the token's text as the hint.
    void AddAtPoint(uint16_t p_error, ZVScriptPoint &p_point);
    void Add(uint16_t p_error, uint32_t p_line, uint32_t p_column);
    void AddWithCString(uint16_t p_error, uint32_t p_line, uint32_t p_column, const char *p_hint);
    void AddWithNumber(uint16_t p_error, uint32_t p_line, uint32_t p_column, uint32_t p_hint);
    // Any value as the hint: null and arrays give none, booleans true or false, numbers the default
    // numberFormat, names their string, strings themselves, data its bytes as native text, others none.
    void AddWithValue(uint16_t p_error, uint32_t p_line, uint32_t p_column, ZVValueRef p_hint);

    bool CopyAsString(ZVStringRef &r_string) const;
    void GetFirstPosition(uint32_t &r_line, uint32_t &r_column) const;
    uint16_t GetCount() const { return m_count; }
    bool IsEmpty() const;
    bool IsFrozen() const { return m_frozen; }

    // Empties the list, unfreezes it and forgets the object of the error.
    void Clear();
    // The whole text becomes a copy of p_text; with freeze set, adds are ignored until Clear.
    bool SetMessage(ZVStringRef p_text, bool p_freeze);

    // The object in which an execution error occurred (kept by the execution error list only).
    void SetErrorObject(ZVObject *p_object) { m_error_object = p_object; }
    ZVObject *GetErrorObject() const { return m_error_object.Get(); }
    ZVObjectHandle &GetErrorObjectHandle() { return m_error_object; }

    // Releases the text; for engine shut-down, after which the list is empty.
    void Finalize();

    // A list holds at most this many lines; later adds are dropped.
    static constexpr uint32_t kMaxLines = 1025;

  private:
    bool Suppressed() const;
    void Append(uint16_t p_error, uint32_t p_line, uint32_t p_column, ZVStringRef p_hint);

    ZVStringRef m_text = nullptr; // null until the first line: the empty text
    uint32_t m_first_line = 0;
    uint32_t m_first_column = 0;
    uint16_t m_count = 0;
    bool m_frozen = false;
    ZVObjectHandle m_error_object;
};

extern ZVErrorList g_parse_errors;
extern ZVErrorList g_exec_errors;

// While above 0, every add to either list does nothing. Tentative parses, which may fail harmlessly, raise
// it around the try (ZVErrorSuppression does so for a scope).
extern int32_t g_error_suppression;

class ZVErrorSuppression
{
  public:
    ZVErrorSuppression() { g_error_suppression++; }
    ~ZVErrorSuppression() { g_error_suppression--; }
    ZVErrorSuppression(const ZVErrorSuppression &) = delete;
    ZVErrorSuppression &operator=(const ZVErrorSuppression &) = delete;
};
