// The screen's periodic check of the abort key while a script runs. Without a windowed screen no key can
// be pressed, so there is nothing to check.
#pragma once

#include "engine/objects/seam.h"

struct ZVAbortCheckServices
{
    // Starts (or restarts) the check, every p_period seconds, at each message.
    void (*start)(double p_period);
};

extern ZVSeam<ZVAbortCheckServices> g_zv_abort_check_services;
