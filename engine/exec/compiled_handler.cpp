#include "engine/exec/compiled_handler.h"

#include <cmath>
#include <new>

#include "engine/commands/arithmetic_statements.h"
#include "engine/commands/put_statement.h"
#include "engine/commands/return_statement.h"
#include "engine/exec/call_site.h"
#include "engine/exec/compiled_block.h"
#include "engine/exec/ready_numbers.h"
#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/script/chunk.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_dispatch.h"
#include "engine/script/literal.h"
#include "engine/script/message_path.h"
#include "engine/script/operator.h"
#include "engine/script/parameter.h"
#include "engine/script/recursion.h"
#include "engine/script/script_handler.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"

namespace
{

// A number program in postfix order: operands are pushed, each operation replaces the two on top.
enum Code : uint8_t
{
    kCodeConstant,
    kCodeParameter,
    kCodePlus,
    kCodeMinus,
    kCodeTimes,
    kCodeOver,
    kCodeDiv,
    kCodeMod,
};

struct Op
{
    Code code;
    uint8_t parameter;
    double constant;
};

constexpr uint32_t kMostOps = 16;
constexpr uint32_t kMostStack = 8;
constexpr uint32_t kMostDepth = 16;

enum BodyKind : uint8_t
{
    kBodyReturn,
    kBodyArithmetic,
    kBodyPut,
};

class CompiledBody : public ZVHandlerCompiledForm
{
  public:
    BodyKind kind = kBodyReturn;
    // Arithmetic: the statement's operator id.
    uint32_t operation = 0;
    // Arithmetic and put: the by-reference parameter stored into.
    uint8_t destination = 0;
    // The actuals the body reads: every parameter below this one is read or stored.
    uint8_t needed = 0;
    uint8_t count = 0;
    // The program is two parameters and an operation on them, the commonest body (pA + pB).
    bool pair = false;
    Op ops[kMostOps];
};

struct Builder
{
    ZVExecContext &context;
    ZVScriptHandler *handler;
    CompiledBody *body;
    uint32_t height = 0;
};

bool IsArithmeticId(uint32_t p_id)
{
    return p_id == kZVOperatorTimes || p_id == kZVOperatorOver || p_id == kZVOperatorDiv || p_id == kZVOperatorMod ||
           p_id == kZVOperatorPlus || p_id == kZVOperatorMinus;
}

ZVExpression *Ungrouped(ZVExpression *p_node)
{
    for (;;)
    {
        ZVOperator *t_operator = dynamic_cast<ZVOperator *>(p_node);
        if (t_operator == nullptr || t_operator->GetOperatorId() != kZVOperatorGrouping ||
            p_node->GetRight() == nullptr)
            return p_node;
        p_node = p_node->GetRight();
    }
}

bool IsArithmetic(ZVExpression *p_node)
{
    ZVOperator *t_operator = dynamic_cast<ZVOperator *>(Ungrouped(p_node));
    return t_operator != nullptr && IsArithmeticId(t_operator->GetOperatorId());
}

// The number of the handler's own parameter the reference names whole, or -1.
int32_t ParameterOf(ZVScriptHandler *p_handler, ZVVarRef *p_reference)
{
    if (p_reference == nullptr || !p_reference->IsParameter() || p_reference->GetOwner() != p_handler ||
        p_reference->GetSubscriptCount() != 0 || p_reference->GetIndex() >= p_handler->GetDeclaredParameterCount() ||
        p_reference->GetIndex() >= kZVCallSiteMostActuals)
        return -1;
    return p_reference->GetIndex();
}

bool Push(Builder &x_builder, const Op &p_op)
{
    CompiledBody *t_body = x_builder.body;
    if (t_body->count == kMostOps)
        return false;
    t_body->ops[t_body->count++] = p_op;
    return true;
}

void Needs(Builder &x_builder, uint32_t p_parameter)
{
    if (p_parameter + 1 > x_builder.body->needed)
        x_builder.body->needed = uint8_t(p_parameter + 1);
}

// The node's number on top of the stack, with the operations ZVOperator::ReadyReal works out on the same
// operands: false for any other node.
bool AddNumber(Builder &x_builder, ZVExpression *p_node, uint32_t p_depth)
{
    if (p_node == nullptr || p_depth > kMostDepth)
        return false;
    if (ZVLiteral *t_literal = dynamic_cast<ZVLiteral *>(p_node))
    {
        // Only a literal whose number is known now: a text literal is the general path's to convert.
        Op t_op = {kCodeConstant, 0, 0.0};
        if (x_builder.height == kMostStack || !t_literal->EvalReadyReal(x_builder.context, t_op.constant))
            return false;
        x_builder.height++;
        return Push(x_builder, t_op);
    }
    if (ZVVarRef *t_reference = dynamic_cast<ZVVarRef *>(p_node))
    {
        int32_t t_parameter = ParameterOf(x_builder.handler, t_reference);
        if (t_parameter < 0 || x_builder.height == kMostStack)
            return false;
        Needs(x_builder, uint32_t(t_parameter));
        x_builder.height++;
        return Push(x_builder, Op{kCodeParameter, uint8_t(t_parameter), 0.0});
    }
    ZVOperator *t_operator = dynamic_cast<ZVOperator *>(p_node);
    if (t_operator == nullptr)
        return false;
    if (t_operator->GetOperatorId() == kZVOperatorGrouping)
        return AddNumber(x_builder, t_operator->GetRight(), p_depth + 1);
    if (!IsArithmeticId(t_operator->GetOperatorId()) || t_operator->GetRight() == nullptr)
        return false;
    // A sign, or a missing left operand, stands for 0 on the left.
    ZVExpression *t_left = t_operator->IsSign() ? nullptr : t_operator->GetLeft();
    if (t_left == nullptr)
    {
        if (x_builder.height == kMostStack || !Push(x_builder, Op{kCodeConstant, 0, 0.0}))
            return false;
        x_builder.height++;
    }
    else if (!AddNumber(x_builder, t_left, p_depth + 1))
        return false;
    if (!AddNumber(x_builder, t_operator->GetRight(), p_depth + 1))
        return false;
    Code t_code;
    switch (t_operator->GetOperatorId())
    {
    case kZVOperatorTimes:
        t_code = kCodeTimes;
        break;
    case kZVOperatorOver:
        t_code = kCodeOver;
        break;
    case kZVOperatorDiv:
        t_code = kCodeDiv;
        break;
    case kZVOperatorMod:
        t_code = kCodeMod;
        break;
    case kZVOperatorPlus:
        t_code = kCodePlus;
        break;
    default:
        t_code = kCodeMinus;
        break;
    }
    x_builder.height--;
    return Push(x_builder, Op{t_code, 0, 0.0});
}

// The by-reference parameter a destination names whole, or -1.
int32_t DestinationOf(ZVScriptHandler *p_handler, ZVExpression *p_destination)
{
    ZVChunk *t_chunk = dynamic_cast<ZVChunk *>(p_destination);
    if (t_chunk == nullptr || !t_chunk->IsPlainVariable())
        return -1;
    int32_t t_parameter = ParameterOf(p_handler, t_chunk->GetRootVarRef());
    if (t_parameter < 0 || !p_handler->IsParameterByReference(uint32_t(t_parameter)))
        return -1;
    return t_parameter;
}

// The body's compiled form, or null.
CompiledBody *Compile(ZVExecContext &x_context, ZVScriptHandler *p_handler)
{
    if ((p_handler->GetKind() != kZVScriptHandlerKindMessage && p_handler->GetKind() != kZVScriptHandlerKindFunction) ||
        p_handler->IsPropertyHandler())
        return nullptr;
    ZVStatement *t_statement = p_handler->GetStatements();
    if (t_statement == nullptr || t_statement->GetNext() != nullptr)
        return nullptr;
    CompiledBody *t_body = new (std::nothrow) CompiledBody;
    if (t_body == nullptr)
        return nullptr;
    Builder t_builder{x_context, p_handler, t_body};
    bool t_made = false;
    if (ZVReturn *t_return = dynamic_cast<ZVReturn *>(t_statement))
    {
        t_body->kind = kBodyReturn;
        t_made = t_return->GetMode() == kZVReturnModePlain && IsArithmetic(t_return->GetValue()) &&
                 AddNumber(t_builder, t_return->GetValue(), 0);
    }
    else if (ZVArithmeticStatement *t_arithmetic = dynamic_cast<ZVArithmeticStatement *>(t_statement))
    {
        int32_t t_destination = DestinationOf(p_handler, t_arithmetic->GetDestination());
        t_body->kind = kBodyArithmetic;
        t_body->operation = t_arithmetic->GetOperation();
        t_made = t_destination >= 0 && AddNumber(t_builder, t_arithmetic->GetOperand(), 0);
        if (t_made)
        {
            t_body->destination = uint8_t(t_destination);
            Needs(t_builder, uint32_t(t_destination));
        }
    }
    else if (ZVPut *t_put = dynamic_cast<ZVPut *>(t_statement))
    {
        int32_t t_destination = DestinationOf(p_handler, t_put->GetDestination());
        t_body->kind = kBodyPut;
        t_made = t_put->GetTarget() == kZVPutTargetInto && t_destination >= 0 && IsArithmetic(t_put->GetValue()) &&
                 AddNumber(t_builder, t_put->GetValue(), 0);
        if (t_made)
        {
            t_body->destination = uint8_t(t_destination);
            Needs(t_builder, uint32_t(t_destination));
        }
    }
    if (!t_made)
    {
        delete t_body;
        return nullptr;
    }
    t_body->pair = t_body->count == 3 && t_body->ops[0].code == kCodeParameter &&
                   t_body->ops[1].code == kCodeParameter && t_body->ops[2].code >= kCodePlus;
    return t_body;
}

[[gnu::noinline]] void MakeForm(ZVExecContext &x_context, ZVScriptHandler *p_handler)
{
    p_handler->SetCompiledForm(Compile(x_context, p_handler));
}

[[gnu::always_inline]] inline CompiledBody *FormOf(ZVExecContext &x_context, ZVScriptHandler *p_handler)
{
    if (!p_handler->HasTriedCompiledForm()) [[unlikely]]
        MakeForm(x_context, p_handler);
    return static_cast<CompiledBody *>(p_handler->GetCompiledForm());
}

// The site's actuals, looked at on the first need: each must be a whole variable's reference.
[[gnu::noinline]] void LookAtActuals(ZVCallSite &x_site, ZVParameter *p_parameters)
{
    x_site.actuals_kind = kZVCallSiteActualsOther;
    uint32_t t_count = 0;
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        if (t_count == kZVCallSiteMostActuals)
            return;
        ZVExpression *t_expression = t_parameter->GetExpression();
        ZVVarRef *t_reference = dynamic_cast<ZVVarRef *>(t_expression);
        if (t_reference == nullptr)
        {
            ZVChunk *t_chunk = dynamic_cast<ZVChunk *>(t_expression);
            if (t_chunk == nullptr || !t_chunk->IsPlainVariable())
                return;
            t_reference = t_chunk->GetRootVarRef();
        }
        if (t_reference == nullptr || t_reference->GetSubscriptCount() != 0)
            return;
        x_site.actuals[t_count++] = t_reference;
    }
    x_site.actual_count = uint8_t(t_count);
    x_site.actuals_kind = kZVCallSiteActualsWhole;
}

// The program's number, as the tree's ready-number walk gives it (every operation's result finite), or false.
// The variable's number as PeekReadyReal reads it, a plain number at once.
[[gnu::always_inline]] inline bool ReadNumber(const ZVVariable *p_variable, double &r_real)
{
    const ZVExecValue &t_value = p_variable->GetExecValue();
    if (t_value.type == kZVExecValueTypeDouble && !p_variable->IsLiteralName()) [[likely]]
    {
        r_real = t_value.double_value;
        return true;
    }
    return p_variable->PeekReadyReal(r_real);
}

template <Code kCode> [[gnu::always_inline]] inline double Apply(double p_left, double p_right)
{
    if constexpr (kCode == kCodePlus)
        return p_left + p_right;
    else if constexpr (kCode == kCodeMinus)
        return p_left - p_right;
    else if constexpr (kCode == kCodeTimes)
        return p_left * p_right;
    else if constexpr (kCode == kCodeOver)
        return p_left / p_right;
    else if constexpr (kCode == kCodeDiv)
        return ZVOperatorReadyDiv(p_left, p_right);
    else
        return ZVOperatorReadyRemainder(p_left, p_right);
}

double ApplyCode(Code p_code, double p_left, double p_right)
{
    switch (p_code)
    {
    case kCodePlus:
        return Apply<kCodePlus>(p_left, p_right);
    case kCodeMinus:
        return Apply<kCodeMinus>(p_left, p_right);
    case kCodeTimes:
        return Apply<kCodeTimes>(p_left, p_right);
    case kCodeOver:
        return Apply<kCodeOver>(p_left, p_right);
    case kCodeDiv:
        return Apply<kCodeDiv>(p_left, p_right);
    default:
        return Apply<kCodeMod>(p_left, p_right);
    }
}

bool EvalProgram(const CompiledBody *p_body, ZVVariable *const *p_variables, double &r_real);

[[gnu::always_inline]] inline bool EvalNumber(const CompiledBody *p_body, ZVVariable *const *p_variables,
                                              double &r_real)
{
    if (p_body->pair) [[likely]]
    {
        double t_left, t_right;
        if (!ReadNumber(p_variables[p_body->ops[0].parameter], t_left) ||
            !ReadNumber(p_variables[p_body->ops[1].parameter], t_right))
            return false;
        double t_result = p_body->ops[2].code == kCodePlus ? Apply<kCodePlus>(t_left, t_right)
                                                           : ApplyCode(p_body->ops[2].code, t_left, t_right);
        if (!std::isfinite(t_result))
            return false;
        r_real = t_result;
        return true;
    }
    // A constant alone (add 1 to x).
    if (p_body->count == 1 && p_body->ops[0].code == kCodeConstant)
    {
        r_real = p_body->ops[0].constant;
        return true;
    }
    return EvalProgram(p_body, p_variables, r_real);
}

// EvalNumber's general case: the program run on a stack.
[[gnu::noinline]] bool EvalProgram(const CompiledBody *p_body, ZVVariable *const *p_variables, double &r_real)
{
    double t_stack[kMostStack];
    uint32_t t_height = 0;
    for (const Op *t_op = p_body->ops, *t_end = p_body->ops + p_body->count; t_op < t_end; t_op++)
    {
        if (t_op->code == kCodeConstant)
        {
            t_stack[t_height++] = t_op->constant;
            continue;
        }
        if (t_op->code == kCodeParameter)
        {
            if (!ReadNumber(p_variables[t_op->parameter], t_stack[t_height]))
                return false;
            t_height++;
            continue;
        }
        double t_right = t_stack[--t_height];
        double t_left = t_stack[t_height - 1];
        double t_result = ApplyCode(t_op->code, t_left, t_right);
        // What is not finite may be an error: the general path decides.
        if (!std::isfinite(t_result))
            return false;
        t_stack[t_height - 1] = t_result;
    }
    r_real = t_stack[0];
    return true;
}

// Room for the general path's run of the handler: its own depth checks would all pass. Below the recursion
// limit by a margin wider than the frames the general path puts between here and its own check, and room
// below as a compiled loop asks for.
constexpr uintptr_t kRecursionRoom = 16 * 1024;
constexpr uintptr_t kStackRoom = 64 * 1024;

[[gnu::always_inline]] inline bool HasRoom(ZVExecContext &x_context)
{
    if (g_engine.check_recursion)
    {
        // No base yet (the general path's check records it), or a position above it.
        uintptr_t t_base = g_zv_recursion_stack_base;
        uintptr_t t_here = ZVExecCurrentStackPointer();
        if (t_base == 0 || t_here >= t_base || t_base - t_here + kRecursionRoom > g_engine.recursion_limit)
            return false;
    }
    return x_context.HasStackRoomInBand(kStackRoom) || ZVCompiledHasStackRoom(x_context);
}

} // namespace

namespace
{

// The checks of a call by the compiled body, before anything is changed: false when the call must take the
// general path. r_variables: the caller's variables of the actuals the body reads.
[[gnu::noinline]] bool Check(ZVExecContext &x_context, ZVCallSite &x_site, ZVParameter *p_parameters,
                             const CompiledBody *&r_body, ZVVariable **r_variables)
{
    ZVScriptHandler *t_handler = ZVCallSiteRemembered(x_context, x_site);
    if (t_handler == nullptr)
        return false;
    const CompiledBody *t_body = FormOf(x_context, t_handler);
    if (t_body == nullptr)
        return false;
    if (x_site.actuals_kind == kZVCallSiteActualsUnknown) [[unlikely]]
        LookAtActuals(x_site, p_parameters);
    if (x_site.actuals_kind != kZVCallSiteActualsWhole || x_site.actual_count < t_body->needed)
        return false;
    // What the general path would show or run around the body (a stack held for tracing, even one deleted
    // since, is left to it: ZVDebugGetTracedStack).
    if (ZVDebugIsTracingOrBreakpointSet() || ZVEngineIsAborting() || ZVEngineGetPendingActions() != 0 ||
        ZVEngineGetMessageMessages() || g_debug.trace_stack.IsBound() || !HasRoom(x_context))
        return false;
    for (uint32_t i = 0; i < t_body->needed; i++)
    {
        r_variables[i] = x_site.actuals[i]->GetWholeVariable(x_context);
        if (r_variables[i] == nullptr)
            return false;
    }
    r_body = t_body;
    return true;
}

// The checks and the work of a call by the compiled body, before anything is changed: false when the call
// must take the general path. r_destination: the variable an arithmetic or put body stores into. p_calm: the
// quiet mark of the compiled loop's frame the call is made from (0 for none); a site that passed its checks
// under the same mark passes them again (the stack is where it was: the call is a step of the same passes).
[[gnu::always_inline]] inline bool Prepare(ZVExecContext &x_context, ZVCallSite &x_site, ZVParameter *p_parameters,
                                           uint64_t p_calm, const CompiledBody *&r_body, double &r_number,
                                           ZVVariable *&r_destination)
{
    const CompiledBody *t_body;
    ZVVariable *const *t_variables;
    ZVVariable *t_found[kZVCallSiteMostActuals];
    if (p_calm != 0 && x_site.calm == p_calm) [[likely]]
    {
        t_body = static_cast<const CompiledBody *>(x_site.form);
        t_variables = x_site.variables;
    }
    else
    {
        if (!Check(x_context, x_site, p_parameters, t_body, t_found))
            return false;
        t_variables = t_found;
        if (p_calm != 0)
        {
            x_site.calm = p_calm;
            x_site.form = t_body;
            for (uint32_t i = 0; i < t_body->needed; i++)
                x_site.variables[i] = t_found[i];
        }
    }
    double t_number;
    if (!EvalNumber(t_body, t_variables, t_number))
        return false;
    r_destination = nullptr;
    if (t_body->kind == kBodyArithmetic)
    {
        // As the statement's own shortcut: a plain number in a whole variable, a finite result.
        ZVVariable *t_destination = t_variables[t_body->destination];
        double t_current;
        if (!t_destination->PeekPlainNumber(t_current))
            return false;
        t_number = ZVReadyNumbersApply(t_body->operation, t_current, t_number);
        if (!std::isfinite(t_number))
            return false;
        r_destination = t_destination;
    }
    else if (t_body->kind == kBodyPut)
        r_destination = t_variables[t_body->destination];
    r_body = t_body;
    r_number = t_number;
    return true;
}

// What the general path leaves after the run: the result cleared (and holding a returned number), the
// variable stored into, the caller at the call's line with a normal status.
[[gnu::always_inline]] inline void Finish(ZVExecContext &x_context, const CompiledBody *p_body, double p_number,
                                          ZVVariable *p_destination, uint32_t p_line, uint32_t p_column,
                                          bool p_function)
{
    // ZVEngineSetExitToTop(false), inline.
    if (p_function)
        g_engine_exit_to_top = false;
    // Every handler run begins by clearing the result; a result that is empty or holds a number already
    // needs no clearing before a number replaces it.
    ZVVariable *t_result = ZVExecGetResultVariable();
    bool t_plain = false, t_number = false;
    if (t_result != nullptr && !t_result->IsLiteralName()) [[likely]]
    {
        const ZVExecValue &t_held = t_result->GetExecValue();
        t_number = t_held.type == kZVExecValueTypeDouble;
        t_plain = t_number || (t_held.type == kZVExecValueTypeStringRef && t_held.stringref_value == kZVEmptyString);
    }
    if (p_body->kind == kBodyReturn)
    {
        if (t_plain) [[likely]]
        {
            t_result->SetReal(p_number);
            ZVExecSetReturnMode(kZVExecReturnModePlain);
        }
        else
        {
            x_context.ClearResult();
            x_context.SetResultReal(p_number);
        }
    }
    else
    {
        if (t_plain && !t_number) [[likely]]
            ZVExecSetReturnMode(kZVExecReturnModePlain);
        else if (t_number)
        {
            // ClearResult's own step for a number a function returned, without its tests again.
            t_result->ReplaceWithImmutableString(x_context, kZVEmptyString);
            ZVExecSetReturnMode(kZVExecReturnModePlain);
        }
        else
            x_context.ClearResult();
        // As a container store: the variable stops reading as its own name.
        if (p_destination->IsLiteralName())
        {
            p_destination->SetIsLiteralName(false);
            p_destination->Clear();
        }
        p_destination->SetExecValueAtPath(x_context, ZVExecValueMakeDouble(p_number), nullptr, 0,
                                          kZVVariableModeReplace);
    }
    x_context.SetLineAndColumn(p_line, p_column);
    x_context.SetStatus(kZVExecStatusNormal);
}

} // namespace

bool ZVCompiledCallRun(ZVExecContext &x_context, ZVCallSite &x_site, ZVParameter *p_parameters, uint32_t p_line,
                       uint32_t p_column, bool p_function, uint64_t p_calm)
{
    const CompiledBody *t_body;
    double t_number;
    ZVVariable *t_destination;
    if (!Prepare(x_context, x_site, p_parameters, p_calm, t_body, t_number, t_destination))
        return false;
    // The general path's first look after binding: the abort key ends the call with its error.
    if (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
    {
        x_context.SetLineAndColumn(p_line, p_column);
        x_context.Throw(kZVExecErrorAbortKey);
        return true;
    }
    Finish(x_context, t_body, t_number, t_destination, p_line, p_column, p_function);
    return true;
}

bool ZVCompiledCallReady(ZVExecContext &x_context, ZVParameter *p_parameters, uint32_t p_line, uint32_t p_column,
                         ZVCallSite &x_site, double &r_real, uint64_t p_calm)
{
    const CompiledBody *t_body;
    double t_number;
    ZVVariable *t_destination;
    // Only a return changes nothing but the result; the abort key is the general path's to report.
    if (!Prepare(x_context, x_site, p_parameters, p_calm, t_body, t_number, t_destination) ||
        t_body->kind != kBodyReturn || (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey()))
        return false;
    Finish(x_context, t_body, t_number, t_destination, p_line, p_column, true);
    r_real = t_number;
    return true;
}

bool ZVCompiledCallReadyAnywhere(ZVExecContext &x_context, ZVParameter *p_parameters, uint32_t p_line,
                                 uint32_t p_column, ZVCallSite &x_site, double &r_real)
{
    return ZVCompiledCallReady(x_context, p_parameters, p_line, p_column, x_site, r_real, 0);
}

bool ZVCompiledHandlerHasForm(ZVExecContext &x_context, ZVScriptHandler *p_handler)
{
    return FormOf(x_context, p_handler) != nullptr;
}
