// The foundation library's start and end. No other foundation call may be made outside them.
#pragma once

bool ZVFoundationInitialize();
void ZVFoundationFinalize();
