// What the value tests compare against: a string's text, a value's description and the message of the
// pending error, each as a std::string, with a marker in place of what could not be had.
#pragma once

#include <string>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"

inline std::string Text(ZVStringRef p_string)
{
    char *t_chars = nullptr;
    if (p_string == nullptr || !ZVStringConvertToCString(p_string, t_chars))
        return "<no text>";
    std::string t_text(t_chars);
    ZVMemoryDeallocate(t_chars);
    return t_text;
}

inline std::string Description(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_description;
    if (!ZVValueCopyDescription(p_value, t_description.Out()))
        return "<no description>";
    return Text(t_description);
}

// The message of the pending error, which is caught (and so cleared).
inline std::string CatchMessage()
{
    ZVErrorRef t_error;
    if (!ZVErrorCatch(t_error))
        return "<nothing pending>";
    std::string t_message = Text(ZVErrorGetMessage(t_error));
    ZVValueRelease(t_error);
    return t_message;
}
