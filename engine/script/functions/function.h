// Built-in function nodes. Every built-in function id has a node made by the function table (the exec
// layer's engine/exec/functions/function_table.h, reached through ZVNewFunction). The functions
// whose parse and evaluation follow the common forms share one table-driven class, ZVFuncTable: a row
// gives the parse form and its error code, the argument conversions with their error codes and the body
// (one or two), and the node does the rest. The functions with a parse or evaluation of their own have
// classes of their own (engine/exec/functions/: string_functions.h, math_functions.h ...), all derived from
// ZVFunction.
#pragma once

#include <cstdint>

#include "engine/script/exec_value.h"
#include "engine/script/expression.h"

class ZVExecContext;
class ZVScriptPoint;

// Parse forms of the built-in functions.
enum ZVFunctionForm : uint8_t
{
    kZVFunctionFormNone,          // the date, date()
    kZVFunctionFormOne,           // the abs of x, abs(x)
    kZVFunctionFormOptionalOne,   // the topstack [of n], topstack([n])
    kZVFunctionFormNoneOrOne,     // the mouse, mouse([n])
    kZVFunctionFormNoneToTwo,     // the files, files([a [, b]])
    kZVFunctionFormOneOrTwo,      // the round of x, round(x [, n])
    kZVFunctionFormOneNoThe,      // mcisendstring(x); "the" is refused
    kZVFunctionFormTwo,           // annuity(a, b)
    kZVFunctionFormTwoOrThree,    // setregistry(a, b [, c])
    kZVFunctionFormThree,         // deleteresource(a, b, c); also "two or three, the third required"
    kZVFunctionFormFourOrFive,    // copyresource(a, b, c, d [, e])
    kZVFunctionFormSix,           // setresource(a, ..., f)
};

// The most argument slots a table row has.
constexpr uint32_t kZVFunctionMaxSlots = 6;

// One body of a table row: its thunk (ZVFunctionThunks) unpacks the evaluated slots by the body's own
// parameter types, calls it and stores its result; kinds are the slot conversions, deduced from those
// parameter types. Slots beyond the body's arity are parsed and kept but never evaluated (drivernames(1/0)
// raises nothing).
using ZVFunctionThunk = void (*)(ZVExecContext &x_context, ZVExecValue *p_slots, ZVExecValue &r_result);
struct ZVFunctionBody
{
    uint8_t arity;
    ZVExecValueType kinds[kZVFunctionMaxSlots];
};

// The thunks of a row's bodies, kept beside the rows rather than in them: a row then holds no pointer, and the
// table is read-only data that the loader does not have to relocate (and copy) at each start.
struct ZVFunctionThunks
{
    ZVFunctionThunk body;
    // Null when the row has no short body.
    ZVFunctionThunk short_body;
};

// Per-slot flags of a row.
enum : uint8_t
{
    kZVFunctionSlotOptional = 1u << 0,
    // An empty value is refused with the slot's code (before the body is called).
    kZVFunctionSlotNonEmpty = 1u << 1,
};

// Row flags.
enum : uint8_t
{
    // The parse code is added at the node's position without the token's text.
    kZVFunctionCodeAtNode = 1u << 0,
    // Slots are evaluated from the last to the first.
    kZVFunctionEvalReversed = 1u << 1,
    // The row has a short body (set by the table from its thunks).
    kZVFunctionHasShortBody = 1u << 2,
};

struct ZVFunctionRow
{
    uint16_t id;
    ZVFunctionForm form;
    uint8_t flags;
    uint16_t parse_code;
    uint8_t slot_count;
    uint16_t codes[kZVFunctionMaxSlots];
    uint8_t slot_flags[kZVFunctionMaxSlots];
    // Called when the last optional slot was given (or always, when there is no optional slot).
    ZVFunctionBody body;
    // Called when the last optional slot was not given; without kZVFunctionHasShortBody, "body" serves with
    // the default.
    ZVFunctionBody short_body;
};

// The common part of every built-in function node: its id, and the parse forms.
class ZVFunction : public ZVExpression
{
  public:
    explicit ZVFunction(uint32_t p_id) : m_id(p_id) {}
    uint32_t GetFunctionId() const { return m_id; }
    bool Describe(ZVStringRef x_text) const override;

    // The keyword of a function id in the factor table ("function" for none).
    static const char *GetKeyword(uint32_t p_id);

  protected:
    // Reads the keyword itself: the expression parser hands the node the point before it.
    void SkipKeyword(ZVScriptPoint &x_point);
    // Reads the arguments of a form into the slots (null where left out); on failure adds the shared
    // parser's error and the class's code (at the token, or at the node with p_at_node) and deletes what
    // was read.
    ZVParseStatus ParseForm(ZVScriptPoint &x_point, bool p_the, ZVFunctionForm p_form, uint16_t p_code,
                            bool p_at_node, ZVExpression **r_slots, uint32_t p_slot_count);
    // Adds the class's code at the node (no text) or at the point's token.
    void AddParseError(ZVScriptPoint &x_point, uint16_t p_code, bool p_at_node);

    // Arguments for Describe.
    virtual uint32_t GetSlotCount() const { return 0; }
    virtual ZVExpression *GetSlot(uint32_t) const { return nullptr; }

    uint32_t m_id;
};

// The table-driven node of the functions of the common forms.
class ZVFuncTable : public ZVFunction
{
  public:
    ZVFuncTable(const ZVFunctionRow &p_row, const ZVFunctionThunks &p_thunks);
    ~ZVFuncTable() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  protected:
    uint32_t GetSlotCount() const override { return m_row.slot_count; }
    ZVExpression *GetSlot(uint32_t p_index) const override { return m_slots[p_index]; }

  private:
    const ZVFunctionRow &m_row;
    const ZVFunctionThunks &m_thunks;
    ZVExpression *m_slots[kZVFunctionMaxSlots] = {};
};

// ---- The evaluation helpers the classes share.

// Evaluates an optional slot of a kind into the slot value; an empty slot gives the kind's default (empty
// string, data or name, 0). False (with the code added) on failure.
bool ZVFunctionEvalSlot(ZVExecContext &x_context, ZVExpression *p_expression, ZVExecValueType p_kind,
                        uint16_t p_code, ZVExecValue &r_slot);
// Stores a body's result of the reference kinds: a value of any type boxed by its type code.
void ZVFunctionStoreValue(ZVValueRef p_value, ZVExecValue &r_result);

// A body of another subsystem that is not linked in: the status becomes error with a line naming it.
void ZVFunctionBodyUnavailable(ZVExecContext &x_context, const char *p_body);
// A script function whose owner subsystem this build does not have: the status becomes error with the line
// "<function> needs <subsystem>, which this build does not have".
void ZVFunctionNeedsSubsystem(ZVExecContext &x_context, const char *p_function, const char *p_subsystem);
