// The engine clock's source: delayed messages, waits and timeouts are reckoned in its seconds
// (ZVSystemGetTime reads it). It is a seam so that a program without a system interface still has a clock,
// and so that a test can hold the time still and move it on itself.
#pragma once

#include "engine/objects/seam.h"

struct ZVEngineClockServices
{
    // The time now, in seconds.
    double (*now)();
};

extern ZVSeam<ZVEngineClockServices> g_zv_engine_clock;
