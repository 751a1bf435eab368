// The Engine module's small bodies: the engine's identity (version, build number, platform, environment,
// machine, processor, system version, last system error), the lists of the language's own vocabulary and
// of the variables in scope, the running handler's parameters, me, the target, the owner of an object, the
// front and back script lists, the command line, memory questions and the strict type tests of "is". The
// bodies themselves are declared with the function nodes (engine/script/functions/function_bodies.h).
#pragma once

#include <cstdint>

// The engine's build number, a constant of the build.
constexpr int32_t kZVEngineBuildNumber = 15563;
// What heapSpace and stackSpace answer: this engine has no fixed heap or stack budget to report.
constexpr int32_t kZVEngineReportedSpace = 1000000;
// Execution error of the commandArguments at index 0.
constexpr uint32_t kZVExecErrorCommandArgumentIndex = 862;
