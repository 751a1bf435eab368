/*
 * Holds two process-wide values that setters overwrite and getters read back; the path's reference
 * count is left untouched here.
 */
#include "engine/runtime/command_line.h"

#include "engine/objects/engine_globals.h"

namespace
{

bool s_no_user_interface = false;
ZVStringRef s_engine_path = nullptr;

} // namespace

bool ZVEngineHasNoUserInterface()
{
    return s_no_user_interface;
}

void ZVEngineSetNoUserInterface(bool p_flag)
{
    s_no_user_interface = p_flag;
}

ZVStringRef ZVEngineGetPath()
{
    return s_engine_path;
}

void ZVEngineSetPath(ZVStringRef p_path)
{
    s_engine_path = p_path;
}
