// The outcome of running a statement, a handler or a message.
#pragma once

#include <cstdint>

enum ZVExecStatus : uint32_t
{
    kZVExecStatusError = 0,
    kZVExecStatusNormal = 1,
    kZVExecStatusNextRepeat = 2,
    kZVExecStatusExitRepeat = 3,
    kZVExecStatusExitHandler = 4,
    kZVExecStatusExitSwitch = 5,
    kZVExecStatusExitAllHandlers = 6,
    kZVExecStatusReturnHandler = 7,
    kZVExecStatusPass = 8,
    kZVExecStatusPassAll = 9,
    kZVExecStatusNotHandled = 10,
    kZVExecStatusNotFound = 11,
};
