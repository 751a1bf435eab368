// One element of a browser list or dictionary: a type and a payload that owns its string and holds its
// list or dictionary with one reference.
#pragma once

#include "browser/browser.h"

struct ZVBrowserValue
{
    ZVBrowserValueType type;
    union
    {
        bool boolean;
        int32_t integer;
        double real;
        char *string;
        ZVBrowserListRef list;
        ZVBrowserDictionaryRef dictionary;
    };
};

// Frees what the element holds and leaves it of type none.
void ZVBrowserValueClear(ZVBrowserValue &x_value);
// The setters clear first; a string is copied (false when memory runs out, the element left none), a list
// or dictionary retained.
void ZVBrowserValueSetBoolean(ZVBrowserValue &x_value, bool p_boolean);
void ZVBrowserValueSetInteger(ZVBrowserValue &x_value, int32_t p_integer);
void ZVBrowserValueSetDouble(ZVBrowserValue &x_value, double p_real);
bool ZVBrowserValueSetUTF8String(ZVBrowserValue &x_value, const char *p_string);
void ZVBrowserValueSetList(ZVBrowserValue &x_value, ZVBrowserListRef p_list);
void ZVBrowserValueSetDictionary(ZVBrowserValue &x_value, ZVBrowserDictionaryRef p_dictionary);
