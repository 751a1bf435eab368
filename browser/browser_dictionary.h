// Browser dictionaries: JavaScript objects as they cross the browser library. Keys match caselessly
// (ASCII letters) and keep the order and spelling of their first insertion.
#pragma once

#include "browser/browser_value.h"

// Holds entries as two parallel arrays, where the key and the value at one index belong together,
// and declares the C functions that work on them. The bool functions return false on failure and
// hand results back through reference parameters. Lifetime follows the reference count of the base
// class, through Retain and Release.
class ZVBrowserDictionary : public ZVBrowserRefCounted
{
  public:
    ~ZVBrowserDictionary() override;
    // Only the first count slots are initialised; the rest of the allocation is raw memory.
    ZVBrowserValue *elements = nullptr;
    char **keys = nullptr;
    // Slots that both arrays are known to have; not below count.
    uint32_t capacity = 0;
    uint32_t count = 0;
};

extern "C" {
bool ZVBrowserDictionaryCreate(ZVBrowserDictionaryRef &r_dictionary, uint32_t p_initial_capacity);
ZVBrowserDictionaryRef ZVBrowserDictionaryRetain(ZVBrowserDictionaryRef p_dictionary);
void ZVBrowserDictionaryRelease(ZVBrowserDictionaryRef p_dictionary);
bool ZVBrowserDictionaryGetKeys(ZVBrowserDictionaryRef p_dictionary, char **&r_keys, uint32_t &r_count);
bool ZVBrowserDictionaryGetKeyCount(ZVBrowserDictionaryRef p_dictionary, uint32_t &r_count);
bool ZVBrowserDictionaryGetKey(ZVBrowserDictionaryRef p_dictionary, uint32_t p_index, char *&r_key);
bool ZVBrowserDictionaryGetType(ZVBrowserDictionaryRef p_dictionary, const char *p_key, ZVBrowserValueType &r_type);
bool ZVBrowserDictionarySetBoolean(ZVBrowserDictionaryRef p_dictionary, const char *p_key, bool p_value);
bool ZVBrowserDictionarySetInteger(ZVBrowserDictionaryRef p_dictionary, const char *p_key, int32_t p_value);
bool ZVBrowserDictionarySetDouble(ZVBrowserDictionaryRef p_dictionary, const char *p_key, double p_value);
bool ZVBrowserDictionarySetUTF8String(ZVBrowserDictionaryRef p_dictionary, const char *p_key, const char *p_value);
bool ZVBrowserDictionarySetList(ZVBrowserDictionaryRef p_dictionary, const char *p_key, ZVBrowserListRef p_value);
bool ZVBrowserDictionarySetDictionary(ZVBrowserDictionaryRef p_dictionary, const char *p_key,
                                      ZVBrowserDictionaryRef p_value);
// A typed getter succeeds only on the exact stored type: 3 stored as Integer cannot be read as
// Double.
bool ZVBrowserDictionaryGetBoolean(ZVBrowserDictionaryRef p_dictionary, const char *p_key, bool &r_value);
bool ZVBrowserDictionaryGetInteger(ZVBrowserDictionaryRef p_dictionary, const char *p_key, int32_t &r_value);
bool ZVBrowserDictionaryGetDouble(ZVBrowserDictionaryRef p_dictionary, const char *p_key, double &r_value);
bool ZVBrowserDictionaryGetUTF8String(ZVBrowserDictionaryRef p_dictionary, const char *p_key, char *&r_value);
// Hands out the stored reference without retaining it, so retain it to keep it past a change to
// the entry or the end of the dictionary.
bool ZVBrowserDictionaryGetList(ZVBrowserDictionaryRef p_dictionary, const char *p_key, ZVBrowserListRef &r_value);
bool ZVBrowserDictionaryGetDictionary(ZVBrowserDictionaryRef p_dictionary, const char *p_key,
                                      ZVBrowserDictionaryRef &r_value);
}
