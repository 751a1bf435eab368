// Elements of browser lists and dictionaries.
#include "browser/browser_value.h"

#include "browser/browser_dictionary.h"
#include "browser/browser_list.h"
#include "engine/objects/legacy_helpers.h"

void ZVBrowserValueClear(ZVBrowserValue &x_value)
{
    switch (x_value.type)
    {
    case kZVBrowserValueTypeUTF8String:
        ZVCStringFree(x_value.string);
        break;
    case kZVBrowserValueTypeList:
        x_value.list->Release();
        break;
    case kZVBrowserValueTypeDictionary:
        x_value.dictionary->Release();
        break;
    default:
        break;
    }
    x_value.type = kZVBrowserValueTypeNone;
    x_value.string = nullptr;
}

void ZVBrowserValueSetBoolean(ZVBrowserValue &x_value, bool p_boolean)
{
    ZVBrowserValueClear(x_value);
    x_value.type = kZVBrowserValueTypeBoolean;
    x_value.boolean = p_boolean;
}

void ZVBrowserValueSetInteger(ZVBrowserValue &x_value, int32_t p_integer)
{
    ZVBrowserValueClear(x_value);
    x_value.type = kZVBrowserValueTypeInteger;
    x_value.integer = p_integer;
}

void ZVBrowserValueSetDouble(ZVBrowserValue &x_value, double p_real)
{
    ZVBrowserValueClear(x_value);
    x_value.type = kZVBrowserValueTypeDouble;
    x_value.real = p_real;
}

bool ZVBrowserValueSetUTF8String(ZVBrowserValue &x_value, const char *p_string)
{
    char *t_copy = nullptr;
    // A null string is stored as the empty one: a getter never hands out a null text as a success.
    if (!ZVCStringClone(p_string != nullptr ? p_string : "", t_copy))
        return false;
    ZVBrowserValueClear(x_value);
    x_value.type = kZVBrowserValueTypeUTF8String;
    x_value.string = t_copy;
    return true;
}

void ZVBrowserValueSetList(ZVBrowserValue &x_value, ZVBrowserListRef p_list)
{
    // Retained before the old one goes, so storing a list into its own element keeps it.
    p_list->Retain();
    ZVBrowserValueClear(x_value);
    x_value.type = kZVBrowserValueTypeList;
    x_value.list = p_list;
}

void ZVBrowserValueSetDictionary(ZVBrowserValue &x_value, ZVBrowserDictionaryRef p_dictionary)
{
    p_dictionary->Retain();
    ZVBrowserValueClear(x_value);
    x_value.type = kZVBrowserValueTypeDictionary;
    x_value.dictionary = p_dictionary;
}
