#include "engine/commands/command_parsing.h"

#include "engine/script/script_point.h"

bool ZVCommandSkipWord(ZVScriptPoint &x_point, const char *p_word)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs(p_word))
        return true;
    x_point.Backup();
    return false;
}

bool ZVCommandAtEnd(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return true;
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs("else"))
    {
        x_point.Backup();
        return true;
    }
    return false;
}
