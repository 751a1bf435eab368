// The input simulation bodies: click, drag and type act as the user on the default stack, through the
// dispatcher's event entry points, so that every message real input causes is sent.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVExecContext;

enum : uint32_t
{
    kZVExecErrorClickAborted = 98,
    kZVExecErrorClickNoWindow = 102,
    kZVExecErrorDragAborted = 171,
    kZVExecErrorTypeAborted = 604,
};

// The key code and text a character is typed as: control characters and 255 have no text and the code
// 0xFF00 + code (line feed the return key 0xFF0D); the native range is itself; others 0x1000000 + the code
// point, or their Windows-1252 byte when they have one.
uint32_t ZVInterfaceKeyCodeOfChar(uint32_t p_code_point, bool &r_has_text);

void ZVInterfaceExecClick(ZVExecContext &x_context, uint32_t p_button, ZVPoint p_point, uint16_t p_modifiers);
void ZVInterfaceExecDrag(ZVExecContext &x_context, uint32_t p_button, ZVPoint p_from, ZVPoint p_to,
                         uint16_t p_modifiers);
void ZVInterfaceExecType(ZVExecContext &x_context, ZVStringRef p_text, uint16_t p_modifiers);

// Puts the modifier word of the event being handled (a queued event's or a simulated one's) behind the input
// seam, so that key messages and accelerators see the keys an event carries. The focus, the mouse stack and
// the drag source keep the seam's answers until the windowed event handling owns them.
void ZVInterfaceInstallInputServices();
