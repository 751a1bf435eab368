// The readers and writers of stack-file records stop at the first failed step and pass its status on
// unchanged: ZV_TRY returns from the enclosing function with any status other than normal.
#pragma once

#include "engine/objects/engine_utilities.h"

#define ZV_TRY(expression)                                                                                       \
    do                                                                                                           \
    {                                                                                                            \
        ZVIOStatus t_try_status = (expression);                                                                  \
        if (t_try_status != kZVIOStatusNormal)                                                                   \
            return t_try_status;                                                                                 \
    } while (false)
