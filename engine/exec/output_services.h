// Where put writes when it names no container: the program's mode decides (the message box, or the
// standard output and headers of a program that answers requests).
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVExecContext;

struct ZVOutputServices
{
    // Writes p_value in one of the output modes (ZVOutputMode); false when the mode is refused.
    bool (*output)(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_mode);
};

extern ZVSeam<ZVOutputServices> g_zv_output_services;
