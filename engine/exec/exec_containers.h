// The bodies of delete (variables, chunks of variables, objects, files, URLs) and the container bodies
// whose objects belong to later subsystems (field chunks, the selection): those fail with the command's
// code until their owners define them.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;
class ZVObject;
class ZVVarRef;
class ZVChunk;

enum : uint32_t
{
    kZVExecErrorDeleteChunk = 640,
    kZVExecErrorConvertSource = 122,
    kZVExecErrorConvertStore = 123,
    kZVExecErrorDeletePath = 143,
    kZVExecErrorSortTarget = 550,
    kZVExecErrorSortObject = 551,
    kZVExecErrorReplacePattern = 498,
    kZVExecErrorReplaceReplacement = 499,
    kZVExecErrorReplaceContainer = 500,
    kZVExecErrorReplaceField = 884,
    kZVExecErrorFilterSource = 206,
    kZVExecErrorFilterPattern = 207,
    kZVExecErrorFilterStore = 208,
};

// A variable (or an element of one) ceases to exist: an element is removed from its array, a variable is
// emptied.
void ZVEngineExecDeleteVariable(ZVExecContext &x_context, ZVVarRef *p_variable);
// Deletes each text chunk of a variable; the chunks are all chunks of variables.
void ZVEngineExecDeleteVariableChunks(ZVExecContext &x_context, ZVChunk *const *p_chunks, uint32_t p_count);

// Later subsystems (fields, selection, files, URLs).
void ZVInterfaceExecDeleteSelection(ZVExecContext &x_context);
void ZVInterfaceExecDeleteObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count);
void ZVInterfaceExecDeleteFieldChunks(ZVExecContext &x_context, ZVChunk *const *p_chunks, uint32_t p_count);
void ZVFilesExecDeleteFile(ZVExecContext &x_context, ZVStringRef p_path);
void ZVNetworkExecDeleteUrl(ZVExecContext &x_context, ZVStringRef p_url);
void ZVInterfaceExecReplaceInField(ZVExecContext &x_context, ZVStringRef p_pattern, ZVStringRef p_replacement,
                                   ZVChunk *p_chunk, bool p_preserving);
