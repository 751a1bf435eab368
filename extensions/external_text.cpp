/*
 * Carries text between engine strings and C character blocks. The creating functions decode bytes
 * into a string, and the copying ones encode a string or value into a new block that the caller
 * must free.
 */
#include "extensions/external_text.h"

#include <cstdlib>
#include <cstring>

#include "engine/script/exec_context.h"
#include "foundation/memory.h"
#include "foundation/string.h"

bool ZVExternalTextCreateString(const char *p_text, bool p_utf8, ZVStringRef &r_string)
{
    if (p_text == nullptr)
        return false;
    return ZVExternalBytesCreateString(p_text, uint32_t(strlen(p_text)), p_utf8, r_string);
}

bool ZVExternalBytesCreateString(const char *p_bytes, uint32_t p_length, bool p_utf8, ZVStringRef &r_string)
{
    // A null pointer is accepted with a zero length and stands for empty text.
    if (p_bytes == nullptr && p_length != 0)
        return false;
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_bytes != nullptr ? p_bytes : ""), p_length,
                                   p_utf8 ? kZVStringEncodingUTF8 : kZVStringEncodingNative, false, r_string);
}

char *ZVExternalStringCopyText(ZVStringRef p_string, bool p_utf8, uint32_t *r_length)
{
    byte_t *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToBytes(p_string, p_utf8 ? kZVStringEncodingUTF8 : kZVStringEncodingNative, false, t_bytes,
                                t_count))
        return nullptr;
    // The converted bytes belong to the engine's allocator, so they are copied into a malloc block
    // that free can release. The extra byte holds the terminator, and an empty string still gives
    // a non-null block.
    char *t_text = static_cast<char *>(malloc(size_t(t_count) + 1));
    if (t_text != nullptr)
    {
        memcpy(t_text, t_bytes, t_count);
        t_text[t_count] = '\0';
        if (r_length != nullptr)
            *r_length = t_count;
    }
    ZVMemoryDeallocate(t_bytes);
    return t_text;
}

// Null reads as empty text. Other values convert through the calling context; without one, only a
// value that is already a string can be copied.
char *ZVExternalValueCopyText(ZVValueRef p_value, bool p_utf8, uint32_t *r_length)
{
    ZVExecContext *t_context = ZVExecGetCallingContext();
    ZVStringRef t_string = nullptr;
    bool t_converted = false;
    if (p_value == nullptr)
        t_converted = ZVStringCreateWithCString("", t_string);
    else if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
        return nullptr;
    else if (t_context != nullptr)
        t_converted = t_context->ConvertToString(p_value, t_string);
    else if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString)
        t_converted = (t_string = static_cast<ZVStringRef>(ZVValueRetain(p_value))) != nullptr;
    if (!t_converted)
        return nullptr;
    char *t_text = ZVExternalStringCopyText(t_string, p_utf8, r_length);
    ZVValueRelease(t_string);
    return t_text;
}
