// The evaluation of the operators: the bodies that the operator nodes of the core call. The exec layer owns them and
// installs them (ZVScriptTablesInstallSeams); without it (the default) every operator fails with an error that says
// the operator bodies are not available.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "engine/script/exec_value.h"

class ZVExecContext;
class ZVExpression;

// Receives the joined native text of the join_to_sink service; false after a failure.
using ZVJoinTextSink = bool (*)(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count, void *p_context);

// The chunk type "is among" records for "keys", which is no text chunk.
constexpr uint32_t kZVAmongKeys = 74;

// Each has the meaning and the parameters of its body in engine/exec/exec_operators.h.
struct ZVOperatorServices
{
    void (*arithmetic)(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left, ZVExpression *p_right,
                       ZVExecValue &r_value);
    void (*power)(ZVExecContext &x_context, ZVExpression *p_left, ZVExpression *p_right, ZVExecValue &r_value);
    void (*concat)(ZVExecContext &x_context, bool p_space, ZVExpression *p_left, ZVExpression *p_right,
                   ZVExecValue &r_value);
    void (*comparison)(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left, ZVExpression *p_right,
                       ZVExecValue &r_value);
    void (*logical)(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left, ZVExpression *p_right,
                    ZVExecValue &r_value);
    void (*text_test)(ZVExecContext &x_context, uint32_t p_operator, bool p_swapped, ZVExpression *p_left,
                      ZVExpression *p_right, ZVExecValue &r_value);
    void (*bits)(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left, ZVExpression *p_right,
                 ZVExecValue &r_value);
    void (*is_a)(ZVExecContext &x_context, uint32_t p_type, bool p_negated, ZVExpression *p_operand,
                 ZVExecValue &r_value);
    void (*is_among)(ZVExecContext &x_context, uint32_t p_chunk, bool p_negated, ZVExpression *p_left,
                     ZVExpression *p_right, ZVExecValue &r_value);
    void (*is_strictly)(ZVExecContext &x_context, uint32_t p_type, bool p_negated, ZVExpression *p_operand,
                        ZVExecValue &r_value);
    void (*is_among_clipboard_keys)(ZVExecContext &x_context, uint32_t p_property, bool p_negated,
                                    ZVExpression *p_operand, ZVExecValue &r_value);
    void (*is_within)(ZVExecContext &x_context, bool p_negated, ZVExpression *p_left, ZVExpression *p_right,
                      ZVExecValue &r_value);
    void (*there_is)(ZVExecContext &x_context, uint32_t p_noun, bool p_negated, ZVExpression *p_operand,
                     ZVExecValue &r_value);
    // ZVOperatorEvalJoinToSink.
    void (*join_to_sink)(ZVExecContext &x_context, ZVExpression *p_join, ZVJoinTextSink p_sink, void *p_sink_context,
                         ZVExecValue &r_value, bool &r_sunk);
};

extern ZVSeam<ZVOperatorServices> g_zv_operator_services;
