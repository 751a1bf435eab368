// What both externals interfaces do in the running script's context: evaluate an expression, run
// statements and resolve an object reference, each in a copy of the context so that a failure is the
// library's to report and leaves the script's own state and error list as they were.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVObject;

// False without a running script or when the text does not evaluate.
bool ZVExternalEvaluate(ZVStringRef p_expression, ZVValueRef &r_value);
bool ZVExternalExecute(ZVStringRef p_statements);
// The object a reference names; false when it names none.
bool ZVExternalResolveObject(ZVStringRef p_expression, ZVObject *&r_object);
