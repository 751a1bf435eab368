// Browser lists: the JavaScript arrays and argument lists that cross the browser library, elements
// addressed from 0, their array grown through the library's memory hooks.
#pragma once

#include "browser/browser_value.h"

// Holds a counted, growable array of typed values, which is how a page's call arguments reach the
// script's handler. ConvertList in the WebKit browser creates a list, appends one converted
// element after another, and hands the finished list to OnJavaScriptCall before releasing it.
class ZVBrowserList : public ZVBrowserRefCounted
{
  public:
    ~ZVBrowserList() override;
    // ZVBrowserValue has no destructor, so an element's string or reference is given up only
    // through ZVBrowserValueClear. The value setters clear first and read the type to do so, so a
    // new slot needs type none before its first set.
    ZVBrowserValue *elements = nullptr;
    uint32_t count = 0;
};

extern "C" {
// ConvertList passes 0 and relies on appends for growth; it releases the new list itself when an
// element fails.
bool ZVBrowserListCreate(ZVBrowserListRef &r_list, uint32_t p_initial_size);
ZVBrowserListRef ZVBrowserListRetain(ZVBrowserListRef p_list);
void ZVBrowserListRelease(ZVBrowserListRef p_list);
bool ZVBrowserListGetSize(ZVBrowserListRef p_list, uint32_t &r_count);
bool ZVBrowserListGetType(ZVBrowserListRef p_list, uint32_t p_index, ZVBrowserValueType &r_type);
bool ZVBrowserListSetBoolean(ZVBrowserListRef p_list, uint32_t p_index, bool p_value);
bool ZVBrowserListSetInteger(ZVBrowserListRef p_list, uint32_t p_index, int32_t p_value);
bool ZVBrowserListSetDouble(ZVBrowserListRef p_list, uint32_t p_index, double p_value);
bool ZVBrowserListSetUTF8String(ZVBrowserListRef p_list, uint32_t p_index, const char *p_value);
bool ZVBrowserListSetList(ZVBrowserListRef p_list, uint32_t p_index, ZVBrowserListRef p_value);
bool ZVBrowserListSetDictionary(ZVBrowserListRef p_list, uint32_t p_index, ZVBrowserDictionaryRef p_value);
bool ZVBrowserListAppendBoolean(ZVBrowserListRef p_list, bool p_value);
// From a page, 3.0 arrives here as 3, while 2.5 and 2147483648 go to the double form.
bool ZVBrowserListAppendInteger(ZVBrowserListRef p_list, int32_t p_value);
bool ZVBrowserListAppendDouble(ZVBrowserListRef p_list, double p_value);
bool ZVBrowserListAppendUTF8String(ZVBrowserListRef p_list, const char *p_value);
// ConvertElement releases its own reference after this call, stored or not.
bool ZVBrowserListAppendList(ZVBrowserListRef p_list, ZVBrowserListRef p_value);
bool ZVBrowserListAppendDictionary(ZVBrowserListRef p_list, ZVBrowserDictionaryRef p_value);
bool ZVBrowserListGetBoolean(ZVBrowserListRef p_list, uint32_t p_index, bool &r_value);
bool ZVBrowserListGetInteger(ZVBrowserListRef p_list, uint32_t p_index, int32_t &r_value);
bool ZVBrowserListGetDouble(ZVBrowserListRef p_list, uint32_t p_index, double &r_value);
bool ZVBrowserListGetUTF8String(ZVBrowserListRef p_list, uint32_t p_index, char *&r_value);
bool ZVBrowserListGetList(ZVBrowserListRef p_list, uint32_t p_index, ZVBrowserListRef &r_value);
bool ZVBrowserListGetDictionary(ZVBrowserListRef p_list, uint32_t p_index, ZVBrowserDictionaryRef &r_value);
}
