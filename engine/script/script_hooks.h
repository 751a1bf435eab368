// What the parse bases, handlers and handler lists use of other parts of the engine: chunk and property
// nodes, the debugger, the engine's abort and passed flags, and the per-object script locals of
// behaviors. Declared here so that those callers need not include their owners' headers; each is
// defined by its owner (chunk.cpp, property_ref.cpp, debugger.cpp, message_path.cpp, engine_globals.cpp,
// parent_script.cpp).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExpression;
class ZVExecContext;
class ZVObject;
class ZVParentScriptUse;
class ZVVariable;

// ---- Chunks and properties.

// A new chunk node (an object reference or text chunk); p_destination for the targets of commands.
ZVExpression *ZVNewChunk(bool p_destination);
// The link that chains the chunks of a target list.
ZVExpression *ZVChunkGetNext(ZVExpression *p_chunk);
void ZVChunkSetNext(ZVExpression *p_chunk, ZVExpression *p_next);
// A new property-reference node.
ZVExpression *ZVNewProperty();

// ---- Debugger.

// ZVDebugIsTracingOrBreakpointSet is inline in debugger.h.
// The statement hook: on entering a handler, before every statement and on leaving it.
void ZVDebugTrace(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column);

// ---- Engine flags.

// ZVEngineIsAborting (the running script is being abandoned) is inline in debugger.h.
// A handler ended by passing its message.
void ZVEngineSetPassedFlag(bool p_flag);
// The engine-wide "each" variable; null when memory runs out.
ZVVariable *ZVEngineGetEachVariable();

// ---- Behaviors.

// The using object's copy of the behavior script's local p_index; null when the use has none.
ZVVariable *ZVParentScriptUseGetVariable(ZVParentScriptUse *p_use, uint32_t p_index);
// After the behavior object's script was re-parsed: p_mapping[old] is the new number of each old script
// local, or -1 when it was not kept.
void ZVParentScriptRemapVariablesOfObject(ZVObject *p_object, const int32_t *p_mapping, uint32_t p_old_count,
                                          const ZVValueRef *p_initial_values, uint32_t p_new_count);
void ZVParentScriptClearVariablesOfObject(ZVObject *p_object);
