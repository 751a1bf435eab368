// The audio and video clips of a stack as scripts name them: the chunk seam's clip lookup of
// engine/script/chunk.h, which ZVObjectClassesInstallSeams fills with it.
#pragma once

struct ZVChunkObjectQuery;
class ZVExecContext;
class ZVObject;

// An audio or video clip of the stack (the default stack's without one); error 89 when not found.
bool ZVInterfaceEvalClipByChunk(ZVExecContext &x_context, ZVObject *p_stack, const ZVChunkObjectQuery &p_query,
                                ZVObject *&r_clip);
