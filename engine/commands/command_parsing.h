// Small parsing steps that the container commands share.
#pragma once

#include "engine/script/token.h"

class ZVScriptPoint;

// Reads a token and keeps it when it is the word; otherwise the point is as before.
bool ZVCommandSkipWord(ZVScriptPoint &x_point, const char *p_word);
// True at the end of the statement (line end, end of script, or an "else" left for the if line); anything
// else is read and answers false.
bool ZVCommandAtEnd(ZVScriptPoint &x_point);
