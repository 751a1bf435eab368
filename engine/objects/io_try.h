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

// An object made for a record, and the status of loading it: kept in r_object when the load went well, else
// deleted, with the load's status passed on.
template <typename T> inline ZVIOStatus ZVIOKeepIfLoaded(T *p_object, ZVIOStatus p_status, T *&r_object)
{
    if (p_status != kZVIOStatusNormal)
    {
        delete p_object;
        return p_status;
    }
    r_object = p_object;
    return kZVIOStatusNormal;
}
