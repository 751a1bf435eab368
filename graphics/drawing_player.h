// The player of compiled vector drawings: a little-endian header ("QVD", version 0, width, height as
// floats), an array of float operands and a byte code of drawing opcodes with nested path programs. The
// player maps a source rectangle of the drawing onto a destination rectangle of a context and runs the code
// through the context's own operations; it never writes the format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/context.h"

// Why a play stopped: 0 the end opcode, else the first fault met.
enum ZVGDrawingStatus : uint32_t
{
    kZVGDrawingStatusDone = 0,
    kZVGDrawingStatusMalformedHeader = 1,
    kZVGDrawingStatusBadMagic = 2,
    kZVGDrawingStatusBadVersion = 3,
    kZVGDrawingStatusNegativeWidth = 4,
    kZVGDrawingStatusNegativeHeight = 5,
    kZVGDrawingStatusOperandsExhausted = 6,
    kZVGDrawingStatusCodeEnded = 7,
    kZVGDrawingStatusBadOpcode = 8,
    kZVGDrawingStatusBadPathOpcode = 9,
    kZVGDrawingStatusBadPaint = 10,
    kZVGDrawingStatusBadTransform = 11,
    kZVGDrawingStatusBadFlag = 12,
    kZVGDrawingStatusBadJoin = 13,
    kZVGDrawingStatusBadCap = 14,
    kZVGDrawingStatusBadTileMode = 15,
    kZVGDrawingStatusOddPointList = 16,
    // A number operand that is not finite or lies beyond ±2^23.
    kZVGDrawingStatusBadNumber = 17,
};

// Plays the drawing. p_paint (may be null) is what paint kind 5 stands for. The context's settings are as
// they were afterwards, whatever stopped the play, and a path program cut short leaves no path pending.
void ZVGContextPlayDrawing(ZVGContextRef p_context, const void *p_data, size_t p_length, const ZVGRectangle &p_source,
                           const ZVGRectangle &p_destination, ZVGPaintRef p_paint);
// The same, answering why it stopped (exposed for its checks).
ZVGDrawingStatus ZVGContextPlayDrawingWithStatus(ZVGContextRef p_context, const void *p_data, size_t p_length,
                                                 const ZVGRectangle &p_source, const ZVGRectangle &p_destination,
                                                 ZVGPaintRef p_paint);
