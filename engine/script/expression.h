// The base of every expression node, as far as the execution context needs it: the context evaluates an
// expression through its virtual Eval and converts the result itself.
#pragma once

#include "engine/script/exec_value.h"

class ZVExecContext;

class ZVExpression
{
  public:
    virtual ~ZVExpression() = default;
    // Leaves the outcome in the context's status; the value is filled unless the status is an error.
    virtual void Eval(ZVExecContext &x_context, ZVExecValue &r_value) = 0;
};
