// The share of a progress bar that is filled.
#pragma once

// (position − start) / (end − start), held to 0..1; an empty range (start equal to end) fills nothing.
double ZVScrollbarProgressFraction(double p_start, double p_end, double p_position);
