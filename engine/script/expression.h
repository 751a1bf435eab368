// The base of every expression node, the shared argument parsers of the built-in functions, and the
// operator-precedence parser that turns the tokens of an expression into a tree of nodes.
//
// While the tree is being built every node knows the operator above it (parent, not owning) and owns its
// operands (left and right; a unary operator keeps its operand in right). A node's rank is its operator
// precedence: 14 for every operand and for a closed parenthesis, lower for operators; a higher rank binds
// tighter.
#pragma once

#include <cstdint>

#include "engine/script/exec_value.h"
#include "engine/script/token.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVScriptPoint;
class ZVContainer;
class ZVVarRef;
class ZVParameter;

// The ranks of the expression parser.
constexpr uint32_t kZVRankOpenParen = 1;
constexpr uint32_t kZVRankComma = 9;
constexpr uint32_t kZVRankPower = 12;
constexpr uint32_t kZVRankSign = 13;
constexpr uint32_t kZVRankOperand = 14;

// The most arguments ParseArgumentList takes.
constexpr uint32_t kZVMaxArguments = 7;

// Parse error numbers of the expression parser and the argument parsers.
enum : uint16_t
{
    kZVParseErrorChunk = 109,
    kZVParseErrorFunction = 110,
    kZVParseErrorBadArgument = 122,
    kZVParseErrorNoOf = 123,
    kZVParseErrorNoLeftParen = 124,
    kZVParseErrorTooManyArguments = 125,
    kZVParseErrorBadArgumentSeparator = 126,
    kZVParseErrorOperandExpected = 112,
    kZVParseErrorRightFilled = 113,
    kZVParseErrorIncomplete = 114,
    kZVParseErrorNoLeftOperand = 115,
    kZVParseErrorUnclosedParen = 116,
    kZVParseErrorNotAFactor = 117,
    kZVParseErrorBadNumber = 118,
    kZVParseErrorInParens = 119,
    kZVParseErrorFunctionCall = 143,
    kZVParseErrorParameter = 265,
    kZVParseErrorProperty = 297,
};

// The execution error of a function call that no handler takes.
constexpr uint32_t kZVExecErrorNoFunctionHandler = 219;

class ZVExpression
{
  public:
    ZVExpression();
    // Deletes the operands.
    virtual ~ZVExpression();
    ZVExpression(const ZVExpression &) = delete;
    ZVExpression &operator=(const ZVExpression &) = delete;

    // p_the: the word "the" came before the keyword. The base records the position and answers 1.
    virtual ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the);
    // Leaves the outcome in the context's status; the value is filled unless the status is an error. The
    // base, for a node class that forgot to replace it, writes a line for the developer and fails with
    // error 219 (the error of a function no handler takes), the node's description as the hint: the engine
    // goes on running and the script sees the failure.
    virtual void Eval(ZVExecContext &x_context, ZVExecValue &r_value);
    // The node's number when it can be had without a slot, without side effects and without failing: a
    // numeric literal, a whole variable holding a number, arithmetic with a finite result on such operands.
    // False when the node cannot tell (nothing is reported; Eval then does the whole work). The base answers
    // false.
    virtual bool EvalReadyReal(ZVExecContext &x_context, double &r_real);
    // The node's text when it can be had the same way, borrowed: a literal holding a text, a whole variable
    // holding a string (valid until the variable changes). Its Eval would give a value of the same text.
    // Null when the node cannot tell; the base answers null.
    virtual ZVValueRef PeekText(ZVExecContext &x_context);
    // True only for nodes that designate a variable or an element of one.
    virtual bool EvalContainer(ZVExecContext &x_context, ZVContainer &r_container);
    virtual ZVVarRef *GetRootVarRef();
    // Appends a compact form of the node and its operands, for diagnostics and tests.
    virtual bool Describe(ZVStringRef x_text) const;

    // Eval, then, unless the status is error, not handled or not found, the value converted to the kind
    // into the storage of that kind.
    bool EvalTyped(ZVExecContext &x_context, ZVExecValueType p_type, void *r_storage);

    void InitPosition(ZVScriptPoint &p_point);

    uint32_t GetLine() const { return m_line; }
    uint32_t GetColumn() const { return m_column; }
    void SetPosition(uint32_t p_line, uint32_t p_column)
    {
        m_line = p_line;
        m_column = p_column;
    }
    uint32_t GetRank() const { return m_rank; }
    void SetRank(uint32_t p_rank) { m_rank = p_rank; }
    ZVExpression *GetParent() const { return m_parent; }
    void SetParent(ZVExpression *p_parent) { m_parent = p_parent; }
    ZVExpression *GetLeft() const { return m_left; }
    ZVExpression *GetRight() const { return m_right; }
    // The setters take ownership and do not delete what the slot held; Take hands the operand back.
    void SetLeft(ZVExpression *p_node) { m_left = p_node; }
    void SetRight(ZVExpression *p_node) { m_right = p_node; }
    ZVExpression *TakeLeft();
    ZVExpression *TakeRight();

    // ---- Argument parsers of the built-in functions. Each records the node's position first; the
    // argument nodes belong to the caller's node.

    // "(" ")" or "(" expression {"," expression} ")", at most 7.
    ZVParseStatus ParseArgumentList(ZVScriptPoint &x_point, ZVExpression *r_arguments[kZVMaxArguments],
                                    uint32_t &r_count);
    ZVParseStatus ParseNoArguments(ZVScriptPoint &x_point);
    ZVParseStatus ParseTwoArguments(ZVScriptPoint &x_point, ZVExpression *&r_first, ZVExpression *&r_second);
    ZVParseStatus ParseTwoOrThreeArguments(ZVScriptPoint &x_point, ZVExpression *&r_first,
                                           ZVExpression *&r_second, ZVExpression *&r_third);
    ZVParseStatus ParseThreeArguments(ZVScriptPoint &x_point, ZVExpression *&r_first, ZVExpression *&r_second,
                                      ZVExpression *&r_third);
    ZVParseStatus ParseFourOrFiveArguments(ZVScriptPoint &x_point, ZVExpression *&r_first,
                                           ZVExpression *&r_second, ZVExpression *&r_third,
                                           ZVExpression *&r_fourth, ZVExpression *&r_fifth);
    ZVParseStatus ParseSixArguments(ZVScriptPoint &x_point, ZVExpression *&r_first, ZVExpression *&r_second,
                                    ZVExpression *&r_third, ZVExpression *&r_fourth, ZVExpression *&r_fifth,
                                    ZVExpression *&r_sixth);
    // From p_minimum to p_count arguments into the outputs; missing outputs become null.
    ZVParseStatus ParseArgumentsInRange(ZVScriptPoint &x_point, uint32_t p_minimum, ZVExpression **const *r_outputs,
                                        uint32_t p_count);
    static void DeleteArguments(ZVExpression **p_arguments, uint32_t p_count);

    // The forms that also have a "the" spelling.
    ZVParseStatus ParseOptionalArgument(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_argument);
    ZVParseStatus ParseOneArgument(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_argument);
    ZVParseStatus ParseUpToTwoArguments(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_first,
                                        ZVExpression *&r_second);
    ZVParseStatus ParseOneOrTwoArguments(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_first,
                                         ZVExpression *&r_second);
    // "of" (or "on") and a single factor when required, else a full expression.
    ZVParseStatus ParseOfExpression(ZVScriptPoint &x_point, bool p_required, ZVExpression *&r_node);
    // "(" ")" or "(" parameter {"," parameter} ")"; a comma right before ")" adds an empty parameter.
    ZVParseStatus ParseParameterList(ZVScriptPoint &x_point, ZVParameter *&r_list);

  protected:
    uint32_t m_line;
    uint32_t m_column;
    uint32_t m_rank;
    ZVExpression *m_parent;
    ZVExpression *m_left;
    ZVExpression *m_right;
};

// Parses one expression from the point into a new tree (owned by the caller). With p_single_factor the
// parse stops after the first complete operand outside parentheses; with p_comma_allowed a comma outside
// parentheses joins items with a comma node, otherwise it ends the expression and is left for the caller.
ZVParseStatus ZVScriptPointParseExpression(ZVScriptPoint &x_point, bool p_single_factor, bool p_comma_allowed,
                                           ZVExpression *&r_root);

// The compact form of a tree: operators in parentheses ("(1+(2*3))"), literals as their text, variables and
// calls by name. For diagnostics and tests; null prints as the empty text.
bool ZVExpressionCopyDescription(const ZVExpression *p_node, ZVStringRef &r_text);

// Installs the name-scope entry points of the handlers, handler lists and literals in the scanner. Called
// by every parse entry point; cheap after the first call.
void ZVScriptParserEnsureScope();
