#include "engine/text/field.h"

#include "foundation/string.h"

namespace
{

constexpr uint32_t kZVFieldKeyReturn = 0xFF0D;
constexpr uint32_t kZVFieldKeyBackSpace = 0xFF08;

} // namespace

bool ZVField::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (ZVObject::KeyDown(p_text, p_key))
        return true;
    if (GetFlag(kZVFieldFlagLockText) || IsListField())
        return false;
    if (p_key == kZVFieldKeyBackSpace)
    {
        // The length counts each paragraph's end; the last one is no character of the text.
        int32_t t_length = GetTextLength(GetParagraphs(0)) - 1;
        if (t_length <= 0)
            return true;
        return ReplaceTextOfRange(0, t_length - 1, t_length, kZVEmptyString, false, 0);
    }
    if (p_key == kZVFieldKeyReturn)
        return ReplaceTextOfRange(0, kZVFieldEndOfText, kZVFieldEndOfText, ZVSTR("\n"), false, 0);
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return false;
    unichar_t t_first = ZVStringGetCharAtIndex(p_text, 0);
    if (t_first < 32 || t_first == 127)
        return false;
    return ReplaceTextOfRange(0, kZVFieldEndOfText, kZVFieldEndOfText, p_text, false, 0);
}
