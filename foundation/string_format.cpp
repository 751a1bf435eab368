// The formatter. A format is cut into segments, each ending after a "%@" directive or at the end of the
// format. The printf part of a segment goes to the runtime's vsnprintf in one piece; the arguments it
// reads are then stepped over here, directive by directive, with the types this platform passes them as,
// so that the value of a following "%@" is taken from the right place whatever the formatter made of them.
//
// Each directive is copied into the text handed to vsnprintf in a form that the runtime reads exactly as it
// is stepped over here: the "I64", "I32" and "I" prefixes become their standard spelling (the runtime
// would read "I" as a flag), and a prefix that has no meaning for a conversion is dropped (so "%llf" and
// "%hs" read a double and a pointer, as they are skipped).
#include "foundation/string_format.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/value_private.h"

namespace
{
// How one argument is read from the list.
enum ZVFormatArgument : uint8_t
{
    kZVFormatArgumentNone,
    kZVFormatArgumentInt,
    kZVFormatArgumentLong,
    kZVFormatArgumentLongLong,
    kZVFormatArgumentIntMax,
    kZVFormatArgumentSize,
    kZVFormatArgumentPtrDiff,
    kZVFormatArgumentWInt,
    kZVFormatArgumentDouble,
    kZVFormatArgumentLongDouble,
    kZVFormatArgumentPointer,
};

enum ZVFormatPrefix : uint8_t
{
    kZVFormatPrefixNone,
    kZVFormatPrefixChar,        // hh
    kZVFormatPrefixShort,       // h
    kZVFormatPrefixLong,        // l
    kZVFormatPrefixLongLong,    // ll
    kZVFormatPrefixIntMax,      // j
    kZVFormatPrefixSize,        // z
    kZVFormatPrefixPtrDiff,     // t
    kZVFormatPrefixLongDouble,  // L
    kZVFormatPrefixInt64,       // I64
    kZVFormatPrefixInt32,       // I32
    kZVFormatPrefixIntPtr,      // I
};

struct ZVFormatDirective
{
    // The flags, width and precision as written ("%" excluded), then the conversion character.
    const char *modifiers;
    size_t modifiers_length;
    bool width_star;
    bool precision_star;
    ZVFormatPrefix prefix;
    char conversion;
    // Past the conversion character.
    const char *end;
};

// Text built for vsnprintf: on the stack while it is short.
class ZVFormatText
{
  public:
    ZVFormatText() = default;
    ~ZVFormatText()
    {
        if (m_chars != m_stack)
            ZVMemoryDeallocate(m_chars);
    }
    ZVFormatText(const ZVFormatText &) = delete;
    ZVFormatText &operator=(const ZVFormatText &) = delete;

    bool Append(const char *p_chars, size_t p_count)
    {
        if (m_length + p_count + 1 > m_capacity)
        {
            size_t t_capacity = m_capacity;
            while (m_length + p_count + 1 > t_capacity)
                t_capacity *= 2;
            char *t_chars;
            if (!ZVMemoryAllocate(t_capacity, t_chars))
                return false;
            memcpy(t_chars, m_chars, m_length);
            if (m_chars != m_stack)
                ZVMemoryDeallocate(m_chars);
            m_chars = t_chars;
            m_capacity = t_capacity;
        }
        memcpy(m_chars + m_length, p_chars, p_count);
        m_length += p_count;
        m_chars[m_length] = '\0';
        return true;
    }

    void Clear()
    {
        m_length = 0;
        m_chars[0] = '\0';
    }

    const char *Chars() const { return m_chars; }
    size_t Length() const { return m_length; }

  private:
    char m_stack[256] = {};
    char *m_chars = m_stack;
    size_t m_length = 0;
    size_t m_capacity = sizeof(m_stack);
};
} // namespace

static inline bool ZVFormatIsDigit(char p_char)
{
    return p_char >= '0' && p_char <= '9';
}

// Reads the directive whose "%" is at p_at. False for an unknown conversion character or a format that
// ends inside the directive.
static bool ZVFormatReadDirective(const char *p_at, ZVFormatDirective &r_directive)
{
    const char *t_at = p_at + 1;
    r_directive.modifiers = t_at;
    r_directive.width_star = false;
    r_directive.precision_star = false;

    while (*t_at == ' ' || *t_at == '#' || *t_at == '+' || *t_at == '-' || *t_at == '0')
        t_at++;
    if (*t_at == '*')
    {
        r_directive.width_star = true;
        t_at++;
    }
    else
        while (ZVFormatIsDigit(*t_at))
            t_at++;
    if (*t_at == '.')
    {
        t_at++;
        if (*t_at == '*')
        {
            r_directive.precision_star = true;
            t_at++;
        }
        else
            while (ZVFormatIsDigit(*t_at))
                t_at++;
    }
    r_directive.modifiers_length = size_t(t_at - r_directive.modifiers);

    ZVFormatPrefix t_prefix = kZVFormatPrefixNone;
    switch (*t_at)
    {
    case 'h':
        t_prefix = t_at[1] == 'h' ? kZVFormatPrefixChar : kZVFormatPrefixShort;
        t_at += t_prefix == kZVFormatPrefixChar ? 2 : 1;
        break;
    case 'l':
        t_prefix = t_at[1] == 'l' ? kZVFormatPrefixLongLong : kZVFormatPrefixLong;
        t_at += t_prefix == kZVFormatPrefixLongLong ? 2 : 1;
        break;
    case 'j':
        t_prefix = kZVFormatPrefixIntMax;
        t_at++;
        break;
    case 'z':
        t_prefix = kZVFormatPrefixSize;
        t_at++;
        break;
    case 't':
        t_prefix = kZVFormatPrefixPtrDiff;
        t_at++;
        break;
    case 'L':
        t_prefix = kZVFormatPrefixLongDouble;
        t_at++;
        break;
    case 'I':
        if (t_at[1] == '6' && t_at[2] == '4')
        {
            t_prefix = kZVFormatPrefixInt64;
            t_at += 3;
        }
        else if (t_at[1] == '3' && t_at[2] == '2')
        {
            t_prefix = kZVFormatPrefixInt32;
            t_at += 3;
        }
        else
        {
            t_prefix = kZVFormatPrefixIntPtr;
            t_at++;
        }
        break;
    default:
        break;
    }
    r_directive.prefix = t_prefix;

    char t_conversion = *t_at;
    if (t_conversion == '\0' || strchr("diouxXcaAeEfFgGsp%@", t_conversion) == nullptr)
        return false;
    r_directive.conversion = t_conversion;
    r_directive.end = t_at + 1;
    return true;
}

static bool ZVFormatIsIntegerConversion(char p_conversion)
{
    return strchr("diouxX", p_conversion) != nullptr;
}

static bool ZVFormatIsRealConversion(char p_conversion)
{
    return strchr("aAeEfFgG", p_conversion) != nullptr;
}

// The argument a directive's conversion takes, and the prefix spelt as the runtime reads it.
static ZVFormatArgument ZVFormatArgumentOf(const ZVFormatDirective &p_directive, const char *&r_prefix)
{
    r_prefix = "";
    char t_conversion = p_directive.conversion;
    if (ZVFormatIsIntegerConversion(t_conversion))
        switch (p_directive.prefix)
        {
        case kZVFormatPrefixNone:
        case kZVFormatPrefixInt32:
            return kZVFormatArgumentInt;
        case kZVFormatPrefixChar:
            r_prefix = "hh";
            return kZVFormatArgumentInt;
        case kZVFormatPrefixShort:
            r_prefix = "h";
            return kZVFormatArgumentInt;
        case kZVFormatPrefixLong:
            r_prefix = "l";
            return kZVFormatArgumentLong;
        case kZVFormatPrefixLongLong:
        case kZVFormatPrefixInt64:
        case kZVFormatPrefixLongDouble:
            r_prefix = "ll";
            return kZVFormatArgumentLongLong;
        case kZVFormatPrefixIntMax:
            r_prefix = "j";
            return kZVFormatArgumentIntMax;
        case kZVFormatPrefixSize:
        case kZVFormatPrefixIntPtr:
            r_prefix = "z";
            return kZVFormatArgumentSize;
        case kZVFormatPrefixPtrDiff:
            r_prefix = "t";
            return kZVFormatArgumentPtrDiff;
        }
    if (ZVFormatIsRealConversion(t_conversion))
    {
        if (p_directive.prefix == kZVFormatPrefixLongDouble)
        {
            r_prefix = "L";
            return kZVFormatArgumentLongDouble;
        }
        return kZVFormatArgumentDouble;
    }
    if (t_conversion == 'c')
    {
        if (p_directive.prefix == kZVFormatPrefixLong)
        {
            r_prefix = "l";
            return kZVFormatArgumentWInt;
        }
        return kZVFormatArgumentInt;
    }
    if (t_conversion == 's')
    {
        if (p_directive.prefix == kZVFormatPrefixLong)
            r_prefix = "l";
        return kZVFormatArgumentPointer;
    }
    if (t_conversion == 'p')
        return kZVFormatArgumentPointer;
    return kZVFormatArgumentNone;
}

static void ZVFormatSkipArgument(ZVFormatArgument p_argument, va_list &x_args)
{
    switch (p_argument)
    {
    case kZVFormatArgumentNone:
        break;
    case kZVFormatArgumentInt:
        (void)va_arg(x_args, int);
        break;
    case kZVFormatArgumentLong:
        (void)va_arg(x_args, long);
        break;
    case kZVFormatArgumentLongLong:
        (void)va_arg(x_args, long long);
        break;
    case kZVFormatArgumentIntMax:
        (void)va_arg(x_args, intmax_t);
        break;
    case kZVFormatArgumentSize:
        (void)va_arg(x_args, size_t);
        break;
    case kZVFormatArgumentPtrDiff:
        (void)va_arg(x_args, ptrdiff_t);
        break;
    case kZVFormatArgumentWInt:
        (void)va_arg(x_args, wint_t);
        break;
    case kZVFormatArgumentDouble:
        (void)va_arg(x_args, double);
        break;
    case kZVFormatArgumentLongDouble:
        (void)va_arg(x_args, long double);
        break;
    case kZVFormatArgumentPointer:
        (void)va_arg(x_args, void *);
        break;
    }
}

// Formats a printf text against the arguments at p_args (left as they were) and appends the output.
static bool ZVFormatAppendPrintf(ZVStringRef x_result, const char *p_format, va_list p_args)
{
    char t_stack[512];
    va_list t_args;
    va_copy(t_args, p_args);
    int t_length = vsnprintf(t_stack, sizeof(t_stack), p_format, t_args);
    va_end(t_args);
    // The runtime refuses only what it cannot convert (a wide string outside the locale, say); like a bad
    // directive, that is a format that cannot be used.
    if (t_length < 0)
        return false;
    if (size_t(t_length) < sizeof(t_stack))
        return ZVStringAppendNativeChars(x_result, t_stack, uint32_t(t_length));

    char *t_chars;
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_chars))
        return false;
    va_copy(t_args, p_args);
    vsnprintf(t_chars, size_t(t_length) + 1, p_format, t_args);
    va_end(t_args);
    bool t_success = ZVStringAppendNativeChars(x_result, t_chars, uint32_t(t_length));
    ZVMemoryDeallocate(t_chars);
    return t_success;
}

// Appends the text of a "%@" value, or of the given range of it.
static bool ZVFormatAppendValue(ZVStringRef x_result, ZVValueRef p_value, const ZVRange *p_range)
{
    ZVStringRef t_text;
    ZVStringRef t_owned = nullptr;
    if (p_value == nullptr)
        t_text = ZVSTR("(null)");
    else if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString)
        t_text = static_cast<ZVStringRef>(p_value);
    else
    {
        if (!ZVValueCopyDescription(p_value, t_owned))
            return false;
        t_text = t_owned;
    }
    if (t_text == nullptr)
        return false;

    bool t_success = p_range != nullptr ? ZVStringAppendSubstring(x_result, t_text, *p_range)
                                        : ZVStringAppend(x_result, t_text);
    ZVValueRelease(t_owned);
    return t_success;
}

// Formats into the mutable string, segment by segment; false leaves the partial text there for the caller
// to release.
static bool ZVFormatInto(ZVStringRef x_result, const char *p_format, va_list &x_args)
{
    ZVFormatText t_text;
    const char *t_at = p_format;
    while (*t_at != '\0')
    {
        va_list t_segment_args;
        va_copy(t_segment_args, x_args);

        t_text.Clear();
        bool t_needs_formatter = false;
        bool t_success = true;
        const ZVFormatDirective *t_value_directive = nullptr;
        ZVFormatDirective t_directive;
        while (t_success && *t_at != '\0')
        {
            const char *t_percent = strchr(t_at, '%');
            if (t_percent == nullptr)
            {
                size_t t_count = strlen(t_at);
                t_success = t_text.Append(t_at, t_count);
                t_at += t_count;
                break;
            }
            if (t_percent != t_at && !t_text.Append(t_at, size_t(t_percent - t_at)))
            {
                t_success = false;
                break;
            }
            if (!ZVFormatReadDirective(t_percent, t_directive))
            {
                t_success = false;
                break;
            }
            t_at = t_directive.end;
            if (t_directive.conversion == '@')
            {
                t_value_directive = &t_directive;
                break;
            }

            // Each "*" takes an int before the directive's own argument.
            if (t_directive.width_star)
                (void)va_arg(x_args, int);
            if (t_directive.precision_star)
                (void)va_arg(x_args, int);
            const char *t_prefix;
            ZVFormatSkipArgument(ZVFormatArgumentOf(t_directive, t_prefix), x_args);

            t_needs_formatter = true;
            t_success = t_text.Append("%", 1) && t_text.Append(t_directive.modifiers, t_directive.modifiers_length) &&
                        t_text.Append(t_prefix, strlen(t_prefix)) && t_text.Append(&t_directive.conversion, 1);
        }

        if (t_success && t_text.Length() != 0)
            t_success = t_needs_formatter ? ZVFormatAppendPrintf(x_result, t_text.Chars(), t_segment_args)
                                          : ZVStringAppendNativeChars(x_result, t_text.Chars(),
                                                                      uint32_t(t_text.Length()));
        va_end(t_segment_args);
        if (!t_success)
            return false;

        if (t_value_directive != nullptr)
        {
            // A "*" width on "%@" is its range; a "*" precision there means nothing and takes nothing.
            const ZVRange *t_range = nullptr;
            if (t_value_directive->width_star)
                t_range = va_arg(x_args, const ZVRange *);
            ZVValueRef t_value = va_arg(x_args, ZVValueRef);
            if (!ZVFormatAppendValue(x_result, t_value, t_range))
                return false;
        }
    }
    return true;
}

bool ZVStringFormatV(ZVStringRef &r_string, const char *p_format, va_list p_args)
{
    ZVStringRef t_result;
    if (!ZVStringCreateMutable(0, t_result))
        return false;

    va_list t_args;
    va_copy(t_args, p_args);
    bool t_success = ZVFormatInto(t_result, p_format, t_args);
    va_end(t_args);

    if (!t_success)
    {
        ZVValueRelease(t_result);
        return false;
    }
    // A failed copy leaves the caller's reference with the caller.
    if (!ZVStringCopyAndRelease(t_result, r_string))
    {
        ZVValueRelease(t_result);
        return false;
    }
    return true;
}

bool ZVStringFormat(ZVStringRef &r_string, const char *p_format, ...)
{
    va_list t_args;
    va_start(t_args, p_format);
    bool t_success = ZVStringFormatV(r_string, p_format, t_args);
    va_end(t_args);
    return t_success;
}

bool ZVStringAppendFormatV(ZVStringRef p_target, const char *p_format, va_list p_args)
{
    ZVStringRef t_text;
    if (!ZVStringFormatV(t_text, p_format, p_args))
        return false;
    bool t_success = ZVStringAppend(p_target, t_text);
    ZVValueRelease(t_text);
    return t_success;
}

bool ZVStringAppendFormat(ZVStringRef p_target, const char *p_format, ...)
{
    va_list t_args;
    va_start(t_args, p_format);
    bool t_success = ZVStringAppendFormatV(p_target, p_format, t_args);
    va_end(t_args);
    return t_success;
}
