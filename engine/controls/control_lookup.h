// The object references of scripts that name a control inside a card or a group: the chunk seam's
// lookups of engine/script/chunk.h, which ZVObjectClassesInstallSeams fills with these.
#pragma once

struct ZVChunkObjectQuery;
class ZVExecContext;
class ZVObject;

// A control of the query's noun in a card or a group; error 89 when not found.
bool ZVInterfaceEvalControlByChunk(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                                   ZVObject *&r_control);
// A group of a card or of a group; error 87 when not found.
bool ZVInterfaceEvalGroupByChunk(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                                 ZVObject *&r_group);
