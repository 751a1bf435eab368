// The compiled form of a loop body: the statement list flattened into steps, where the statements of a small
// subset (put of arithmetic into a variable; add, subtract, multiply and divide into one; if; repeat with)
// are worked out on doubles over the handler's variables, without slots, boxing or a virtual call per node,
// and every other statement runs as it is through its node.
//
// A compiled step is only a shortcut: whenever an operand is not a number at hand, a result is not finite,
// or the destination is not a whole variable, the step runs its statement's node instead, from the start,
// and that gives exactly what the tree gives (the shortcut has no effect before it decides). Statement
// boundaries are the runner's (ZVEngineExecStatements): the position, the status, pending engine actions,
// abort checks, the debugger's offers of a retry; while tracing or a breakpoint is set the rest of the list
// runs through the tree.
//
// The nodes are shared by every running instance of a handler, so a compiled block holds no state of a run:
// the variables a run has reached are in its frame, on the machine stack of the loop that runs the block.
//
// The passes of a "repeat with" over a variable it stores directly keep the numbers of the loop's variables
// in registers of their own (on the machine stack of the loop), and store them into the variables only
// where other code could look: before a statement, condition or nested loop that runs through the tree,
// before a compiled step falls back to its node, before pending actions, the abort key's check (made once
// every so many passes), the debugger, an error and the loop's end. A body of puts only runs each pass as
// one program.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "foundation/value.h"

class ZVCompiledBlock;
class ZVExecContext;
class ZVStatement;
class ZVVarRef;
class ZVVariable;

// The most distinct variables one compiled loop names; statements naming more run through their nodes.
constexpr uint32_t kZVCompiledMostVariables = 16;

// The most element steps of one compiled loop whose array's variable its frame keeps; the rest find it on
// every pass.
constexpr uint32_t kZVCompiledMostArrays = 8;

// The variables of one run of a compiled loop, each found the first time a step needs it. A handler's
// variable stays the same object for the whole run of its handler.
struct ZVCompiledFrame
{
    ZVVarRef *const *references = nullptr;
    ZVVariable *variables[kZVCompiledMostVariables] = {};
    // The variable holding the array of each element step that has a place here (Step::array).
    ZVVariable *arrays[kZVCompiledMostArrays] = {};
    // The quiet mark of the passes of a loop with calls: made afresh (never the same twice) when a pass
    // begins with nothing engaged that a call would give way to (the debugger, watches, an abort, pending
    // actions, the messageHandled notice), 0 as soon as anything but a compiled step or a compiled call is
    // about to run. A call site that passed its checks under the mark need not make them again
    // (ZVCallSite::calm).
    uint64_t calm = 0;
    // The entry the pass of a "repeat for each key" over an unchanging array was given (null outside such
    // passes): an element step whose array still reads that array's table, under that key, takes the value
    // without a search (ZVArrayFetchMeetsOwnEntry).
    ZVArrayRef entry_array = nullptr;
    ZVNameRef entry_key = nullptr;
    ZVValueRef entry_value = nullptr;
};

// What a repeat node keeps of its body's compiled form: made on the loop's first run, kept until the node
// goes. Get answers null when nothing in the body has a compiled form (the body runs through the tree).
class ZVCompiledBody
{
  public:
    ZVCompiledBody() = default;
    ~ZVCompiledBody();
    ZVCompiledBody(const ZVCompiledBody &) = delete;
    ZVCompiledBody &operator=(const ZVCompiledBody &) = delete;

    const ZVCompiledBlock *Get(ZVExecContext &x_context, ZVStatement *p_body)
    {
        if (!m_tried)
            Compile(x_context, p_body);
        return m_block;
    }

  private:
    void Compile(ZVExecContext &x_context, ZVStatement *p_body);

    ZVCompiledBlock *m_block = nullptr;
    bool m_tried = false;
};

// The frame of a run of the block (its variables not reached yet).
void ZVCompiledFrameInit(ZVCompiledFrame &r_frame, const ZVCompiledBlock *p_block);
// Whether the machine stack leaves room enough below the caller for every step of a compiled loop to skip
// the depth checks its statements' nodes make: when not, the loop runs through the tree, which reports the
// limit where it always did.
bool ZVCompiledHasStackRoom(ZVExecContext &x_context);
// Runs the block as ZVEngineExecStatements runs its list with the error p_error (and no hint).
ZVExecStatus ZVCompiledBlockRun(ZVExecContext &x_context, const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame,
                                uint32_t p_error);
// The passes of a repeat with over a variable it reads and stores directly (ZVEngineRunRepeatWithPasses),
// the block as the body.
void ZVCompiledRunRepeatWithPasses(ZVExecContext &x_context, ZVVariable *p_variable, double p_step, double p_end,
                                   const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame, uint32_t p_line,
                                   uint32_t p_column);
// The passes of a repeat for each key over p_array (held by the caller for the loop) into a variable it
// stores directly, each key put in as ZVVariable::ReplaceWithName puts it, the block as the body.
void ZVCompiledRunForEachKeyPasses(ZVExecContext &x_context, ZVVariable *p_variable, ZVArrayRef p_array,
                                   const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame, uint32_t p_line,
                                   uint32_t p_column);
// How many of the block's steps (nested blocks included) have a compiled form: for tests, which check that
// a body they mean to compile is compiled.
uint32_t ZVCompiledBlockCountCompiledSteps(const ZVCompiledBlock *p_block);
