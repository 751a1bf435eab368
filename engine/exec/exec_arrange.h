// The bodies of copy and cut into containers, group and ungroup, place, select and move. The arrangement
// of controls needs the control and group classes: until they exist, the bodies check their operands and
// refuse what they cannot do by error number; cards (copy to a stack) and stacks (move, select) work.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;

enum : uint32_t
{
    kZVExecErrorSelectNotOpen = 93,
    kZVExecErrorCopyContainer = 124,
    kZVExecErrorCopyType = 126,
    kZVExecErrorPlaceTwice = 386,
    kZVExecErrorPlaceNotCard = 389,
    kZVExecErrorUngroupNotGroup = 607,
    kZVExecErrorGroupNotOnCard = 796,
    kZVExecErrorGroupOtherCard = 782,
    kZVExecErrorMoveInterrupted = 324,
};

void ZVInterfaceExecCopyObjectsToContainer(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count,
                                           ZVObject *p_destination);
void ZVInterfaceExecCutObjectsToContainer(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count,
                                          ZVObject *p_destination);
// The clipboard bodies; without a clipboard they answer "not supported" in the result.
void ZVPasteboardExecCopy(ZVExecContext &x_context);
void ZVPasteboardExecCut(ZVExecContext &x_context);
void ZVPasteboardExecCopyObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count);
void ZVPasteboardExecCutObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count);
void ZVPasteboardExecPaste(ZVExecContext &x_context);

void ZVInterfaceExecGroupObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count);
void ZVInterfaceExecGroupSelection(ZVExecContext &x_context);
void ZVInterfaceExecUngroupGroup(ZVExecContext &x_context, ZVObject *p_group);
void ZVInterfaceExecUngroupSelection(ZVExecContext &x_context);
void ZVInterfaceExecPlace(ZVExecContext &x_context, ZVObject *p_group, ZVObject *p_card);

void ZVInterfaceExecSelectEmpty(ZVExecContext &x_context);
void ZVInterfaceExecSelectObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count);

// Moves the object along the points (at least two; the single-point and relative forms start at the
// object's location) over the duration in the unit (ticks, milliseconds or seconds; 0 moves at moveSpeed).
// The screen carries the move on while scripts wait; unless without p_waiting the command waits for it to
// end (324 when the wait is aborted), the object then being at the end point.
void ZVInterfaceExecMoveObjectAlong(ZVExecContext &x_context, ZVObject *p_object, const ZVPoint *p_points,
                                    uint32_t p_count, bool p_relative, double p_duration, uint32_t p_unit,
                                    bool p_waiting, bool p_messages);
void ZVInterfaceExecMoveObjectBetween(ZVExecContext &x_context, ZVObject *p_object, ZVPoint p_from, ZVPoint p_to,
                                      double p_duration, uint32_t p_unit, bool p_waiting, bool p_messages);
