// Editing mutable strings in place, rearranging text into new strings, and splitting delimited text.
//
// Every insertion opens a gap with the growth rule of the string record and fills it in the target's
// storage form. A native target takes UTF-16 units while each has a native form; the first that has none
// closes the gap again, switches the target to UTF-16 and starts over, so a failed attempt never leaves
// mixed storage behind.
#include "foundation/string_edit.h"

#include <cstring>
#include <initializer_list>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string_compare.h"
#include "foundation/string_private.h"
#include "foundation/string_units.h"
#include "foundation/unicode.h"

namespace
{
// A run of text in its own storage form, read straight from a (resolved) string record.
struct Text
{
    // Borrowed, not owned: the pointer goes stale as soon as the string it was read from gets a
    // new buffer, so a Text must be read again after a conversion, a gap or an adoption on that
    // string.
    const void *chars;
    // Counted in units of the text's own form: bytes when native, 16-bit units otherwise. Byte
    // sizes for copying have to be derived from it.
    uint32_t length;
    bool native;

    // Neither accessor checks the form. Native() is meaningful just when native is true and
    // Units() just when it is false, so callers branch on the flag first.
    const char_t *Native() const { return static_cast<const char_t *>(chars); }
    const unichar_t *Units() const { return static_cast<const unichar_t *>(chars); }
};

// Follows an indirection first, so the flag, the pointer and the length all come from the same
// record that holds the buffer.
Text TextOf(ZVStringRef p_string)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    bool t_native = !ZVStringFlagIsSet(t_string, kZVStringFlagUnicode);
    return Text{t_native ? static_cast<const void *>(t_string->native_chars)
                         : static_cast<const void *>(t_string->chars),
                t_string->length, t_native};
}

// Forces a range inside a text of p_length units, so callers can pass oversized ranges to mean
// "the rest". With length 10, {3, 4} stays {3, 4}, {8, 5} becomes {8, 2} and {12, 1} becomes {10,
// 0}.
ZVRange ClipRange(ZVRange p_range, uint32_t p_length)
{
    uint32_t t_start = p_range.offset < p_length ? p_range.offset : p_length;
    uint32_t t_end = p_range.offset + p_range.length;
    // The first test catches a 32-bit wrap of offset plus length. For {3, UINT32_MAX} the sum
    // wraps to 2, which is below 3, so the end becomes the text's end rather than 2.
    if (t_end < p_range.offset || t_end > p_length)
        t_end = p_length;
    if (t_end < t_start)
        t_end = t_start;
    return ZVRange{t_start, t_end - t_start};
}

// Narrows a view without copying: the result points into the same buffer as p_text and lives no
// longer than it.
Text SubText(const Text &p_text, ZVRange p_range)
{
    ZVRange t_range = ClipRange(p_range, p_text.length);
    if (p_text.native)
        return Text{p_text.Native() + t_range.offset, t_range.length, true};
    return Text{p_text.Units() + t_range.offset, t_range.length, false};
}

// The two flags that declare derived data current. Clearing both after a change makes later
// readers work the facts and the number out again instead of using values of the old text.
constexpr uint32_t kFactsAndCache = kZVStringFlagFactsComputed | kZVStringFlagNumericCached;

// A native string after any change: the three facts hold, the scan and the number are stale.
void MarkNativeChanged(ZVStringRef p_string)
{
    p_string->flags = (p_string->flags | kZVStringNativeFacts) & ~kFactsAndCache;
}

// Every change starts here. An immutable string may be shared, hashed in tables or interned, so changing
// one in place would corrupt every holder: it is refused rather than trusted to the caller.
bool PrepareTarget(ZVStringRef x_target)
{
    // The refusal comes before the resolution, so an immutable string is left exactly as it was.
    if (!ZVStringIsMutable(x_target))
        return ZVErrorThrowGeneric(ZVSTR("an immutable string cannot be changed"));
    // After this succeeds, callers read and write the buffer, length and flags of x_target
    // directly. It has to run before any source text is read, because it can move buffers.
    return ZVStringResolveIndirect(x_target);
}

// Holds a private copy of a text when the source is the target itself, whose buffer is about to move.
class TextCopy
{
  public:
    // The block belongs to this object and is released with it, so the TextCopy must be declared
    // in a scope that outlasts the last use of the Text it was taken for. Copying is deleted
    // because two owners would release the same block.
    TextCopy() = default;
    ~TextCopy() { ZVMemoryDeallocate(m_block); }
    TextCopy(const TextCopy &) = delete;
    TextCopy &operator=(const TextCopy &) = delete;

    // Redirects x_text to the private block, keeping its length and form. Meant for one call per
    // object, since m_block holds a single block.
    bool Take(Text &x_text)
    {
        // The size is in bytes: five native characters need 5, five UTF-16 units need 10.
        size_t t_size = size_t(x_text.length) * (x_text.native ? 1 : 2);
        if (!ZVMemoryAllocateCopy(x_text.chars, t_size, m_block))
            return false;
        x_text.chars = m_block;
        return true;
    }

  private:
    void *m_block = nullptr;
};

// Writes native bytes into a UTF-16 gap.
void WidenInto(unichar_t *r_units, const char_t *p_chars, uint32_t p_count)
{
    // One byte becomes exactly one unit, so the gap in the target has the same count as the source
    // text.
    ZVUnicodeMapFromNativeChars(p_chars, p_count, r_units);
}

// Narrows units into a native gap; false at the first unit without a native form.
bool NarrowInto(char_t *r_chars, const unichar_t *p_units, uint32_t p_count)
{
    // The bytes before the failing unit have already been written when this returns false. The
    // caller must treat the whole gap as garbage and close it.
    for (uint32_t i = 0; i < p_count; i++)
        if (!ZVUnicodeMapToNative(p_units[i], r_chars[i]))
            return false;
    return true;
}

// The facts of a UTF-16 target after UTF-16 units were added.
void MarkUnicodeGainedUnits(ZVStringRef p_string, bool p_had_native_form, const unichar_t *p_units, uint32_t p_count)
{
    // The old flags are taken without the computed and cached marks, since the added units make
    // both stale whichever branch follows.
    uint32_t t_flags = p_string->flags & ~kFactsAndCache;
    // The whole text fits the code page if the old text was known to and the new units all do.
    // p_had_native_form has to be read before the insertion, and an unknown old state counts as
    // no.
    if (p_had_native_form && ZVUnicodeCharsAreNative(p_units, p_count))
        t_flags |= kZVStringNativeFacts;
    else
        t_flags &= ~kZVStringNativeFacts;
    p_string->flags = t_flags;
}

// The one insertion every adding call comes to: p_text at p_index (clipped) of the resolved target.
bool InsertText(ZVStringRef x_target, uint32_t p_index, const Text &p_text)
{
    // Nothing is added, so the cached facts and number of the target remain right and are kept.
    if (p_text.length == 0)
        return true;
    // This clip is what makes kAtEnd mean the end of the text, and what turns an index past the
    // end into an append.
    if (p_index > x_target->length)
        p_index = x_target->length;

    if (!ZVStringFlagIsSet(x_target, kZVStringFlagUnicode))
    {
        // The gap moves the tail and may move the buffer, so t_gap is computed after it. p_text
        // must therefore not point into the target's own buffer; InsertString makes a copy for
        // that case.
        if (!ZVStringOpenGap(x_target, p_index, p_text.length))
            return false;
        char_t *t_gap = x_target->native_chars + p_index;
        if (p_text.native)
        {
            memcpy(t_gap, p_text.chars, p_text.length);
            MarkNativeChanged(x_target);
            return true;
        }
        if (NarrowInto(t_gap, p_text.Units(), p_text.length))
        {
            MarkNativeChanged(x_target);
            return true;
        }
        // The gap holds a partly narrowed text at this point. It is closed before the conversion
        // so that the conversion sees just the original characters, and p_index stays valid for
        // the second attempt below.
        ZVStringCloseGap(x_target, p_index, p_text.length);
        if (!ZVStringConvertStorageToUnicode(x_target))
            return false;
    }

    // Reached by a target that was UTF-16 from the start and by one that was just converted. The
    // flag is read before new units arrive because it describes the old text.
    bool t_had_native_form = ZVStringFlagIsSet(x_target, kZVStringFlagCanBeNative);
    if (!ZVStringOpenGap(x_target, p_index, p_text.length))
        return false;
    unichar_t *t_gap = x_target->chars + p_index;
    if (p_text.native)
    {
        WidenInto(t_gap, p_text.Native(), p_text.length);
        // Widened native characters all have a native form, so they cannot change whether the text
        // fits the code page: the native facts stay as they were, set or unset, and just the
        // computed and cached marks go.
        x_target->flags &= ~kFactsAndCache;
        return true;
    }
    // Units are two bytes wide, and the size is computed as size_t so that doubling a large count
    // does not wrap in 32 bits.
    memcpy(t_gap, p_text.chars, size_t(p_text.length) * 2);
    MarkUnicodeGainedUnits(x_target, t_had_native_form, p_text.Units(), p_text.length);
    return true;
}

// Resolves the target, then reads the source (whose buffer the resolution may have moved) and inserts it.
bool InsertString(ZVStringRef x_target, uint32_t p_index, ZVStringRef p_string, const ZVRange *p_range)
{
    if (!PrepareTarget(x_target))
        return false;
    Text t_text = TextOf(p_string);
    // The range is applied before the self check below, so appending part of a string to itself
    // copies that part alone and not the whole text.
    if (p_range != nullptr)
        t_text = SubText(t_text, *p_range);
    TextCopy t_copy;
    // Resolved records are compared, so a source that reaches the target through an indirection is
    // recognised too. Without the copy, opening the gap would shift or move the very characters
    // being inserted.
    if (ZVStringResolved(p_string) == x_target && t_text.length != 0 && !t_copy.Take(t_text))
        return false;
    return InsertText(x_target, p_index, t_text);
}

// The entry for raw characters: p_native tells which form p_chars has, and p_count is in units of
// that form.
bool InsertRun(ZVStringRef x_target, uint32_t p_index, const void *p_chars, uint32_t p_count, bool p_native)
{
    if (!PrepareTarget(x_target))
        return false;
    return InsertText(x_target, p_index, Text{p_chars, p_count, p_native});
}

bool InsertCodepoint(ZVStringRef x_target, uint32_t p_index, codepoint_t p_codepoint)
{
    // A codepoint becomes one unit, or two when it lies outside the basic plane: U+1F600 gives
    // 0xD83D 0xDE00 with a count of 2. Passing the units as UTF-16 lets InsertText narrow them if
    // a native target can hold them.
    unichar_t t_units[2];
    uint32_t t_count = ZVStringCodepointToSurrogates(p_codepoint, t_units);
    return InsertRun(x_target, p_index, t_units, t_count, false);
}

// Larger than or equal to every possible length, so InsertText clips it to the current end after
// the target was resolved. Callers thus need not read a length that an indirect record may not
// hold yet.
constexpr uint32_t kAtEnd = UINT32_MAX;
} // namespace

// ---- Adding text.

bool ZVStringAppend(ZVStringRef x_target, ZVStringRef p_string)
{
    // Native text onto the end of a direct native string that has room for it, the commonest append of
    // all, goes straight into the buffer; the outcome is the general insertion's.
    if ((x_target->flags & (kZVStringFlagMutable | kZVStringFlagIndirect | kZVStringFlagUnicode)) ==
        kZVStringFlagMutable)
    {
        // The flag test above already proves the target mutable, direct and native, which is what
        // PrepareTarget would establish, so this path can skip it.
        ZVStringRef t_source = ZVStringResolved(p_string);
        uint32_t t_length = x_target->length;
        uint32_t t_count = t_source->length;
        // Added in 64 bits, because two 32-bit lengths could wrap and then pass the limit and
        // capacity tests.
        uint64_t t_new_length = uint64_t(t_length) + t_count;
        // Capacity counts the terminator, hence the extra one: length 5 plus 3 needs a capacity of
        // 9. A string appended to itself, a UTF-16 source or a full buffer takes the general route
        // below.
        if (t_source != x_target && !ZVStringFlagIsSet(t_source, kZVStringFlagUnicode) &&
            t_new_length <= kZVStringMaxLength && t_new_length + 1 <= x_target->capacity)
        {
            if (t_count == 0)
                return true;
            if (t_count == 1)
                x_target->native_chars[t_length] = t_source->native_chars[0];
            else
                memcpy(x_target->native_chars + t_length, t_source->native_chars, t_count);
            // The terminator is written at the new end before the length is raised, keeping the
            // buffer zero-terminated.
            x_target->native_chars[t_new_length] = 0;
            x_target->length = uint32_t(t_new_length);
            MarkNativeChanged(x_target);
            return true;
        }
    }
    return InsertString(x_target, kAtEnd, p_string, nullptr);
}

bool ZVStringAppendSubstring(ZVStringRef x_target, ZVStringRef p_string, ZVRange p_range)
{
    // The range is clipped to the source, so an offset past its end appends nothing and an
    // oversized length takes the rest of it.
    return InsertString(x_target, kAtEnd, p_string, &p_range);
}

bool ZVStringAppendChars(ZVStringRef x_target, const unichar_t *p_chars, uint32_t p_count)
{
    return InsertRun(x_target, kAtEnd, p_chars, p_count, false);
}

bool ZVStringAppendNativeChars(ZVStringRef x_target, const char_t *p_chars, uint32_t p_count)
{
    // Onto the end of a direct native string that has room for them, as ZVStringAppend does: the outcome is
    // the general insertion's. Characters from the string's own text lie before its end, so the copy does not
    // overlap them.
    if ((x_target->flags & (kZVStringFlagMutable | kZVStringFlagIndirect | kZVStringFlagUnicode)) ==
        kZVStringFlagMutable)
    {
        uint32_t t_length = x_target->length;
        uint64_t t_new_length = uint64_t(t_length) + p_count;
        // The same room test as in ZVStringAppend: the new text and its terminator must both fit
        // the present capacity, so this path does not allocate.
        if (t_new_length <= kZVStringMaxLength && t_new_length + 1 <= x_target->capacity)
        {
            if (p_count == 0)
                return true;
            memcpy(x_target->native_chars + t_length, p_chars, p_count);
            x_target->native_chars[t_new_length] = 0;
            x_target->length = uint32_t(t_new_length);
            MarkNativeChanged(x_target);
            return true;
        }
    }
    return InsertRun(x_target, kAtEnd, p_chars, p_count, true);
}

bool ZVStringAppendChar(ZVStringRef x_target, unichar_t p_char)
{
    // The unit does not force UTF-16 storage by itself: a native target stores it as one byte if
    // it has a native form, and is converted just when it has none.
    return InsertRun(x_target, kAtEnd, &p_char, 1, false);
}

bool ZVStringAppendNativeChar(ZVStringRef x_target, char_t p_char)
{
    // The character is in the native code page, so a UTF-16 target gets the unit it maps to and
    // not the raw byte value.
    return InsertRun(x_target, kAtEnd, &p_char, 1, true);
}

bool ZVStringAppendCodepoint(ZVStringRef x_target, codepoint_t p_codepoint)
{
    return InsertCodepoint(x_target, kAtEnd, p_codepoint);
}

bool ZVStringPrepend(ZVStringRef x_target, ZVStringRef p_string)
{
    // There is no short path here as there is for appending: the existing text has to move up to
    // free the start.
    return InsertString(x_target, 0, p_string, nullptr);
}

bool ZVStringPrependSubstring(ZVStringRef x_target, ZVStringRef p_string, ZVRange p_range)
{
    return InsertString(x_target, 0, p_string, &p_range);
}

bool ZVStringPrependChars(ZVStringRef x_target, const unichar_t *p_chars, uint32_t p_count)
{
    return InsertRun(x_target, 0, p_chars, p_count, false);
}

bool ZVStringPrependNativeChars(ZVStringRef x_target, const char_t *p_chars, uint32_t p_count)
{
    return InsertRun(x_target, 0, p_chars, p_count, true);
}

bool ZVStringPrependChar(ZVStringRef x_target, unichar_t p_char)
{
    return InsertRun(x_target, 0, &p_char, 1, false);
}

bool ZVStringPrependNativeChar(ZVStringRef x_target, char_t p_char)
{
    return InsertRun(x_target, 0, &p_char, 1, true);
}

bool ZVStringPrependCodepoint(ZVStringRef x_target, codepoint_t p_codepoint)
{
    return InsertCodepoint(x_target, 0, p_codepoint);
}

bool ZVStringInsert(ZVStringRef x_target, uint32_t p_index, ZVStringRef p_string)
{
    // An index beyond the end is accepted and appends. The index counts units of the target, so it
    // can fall between the two halves of a surrogate pair.
    return InsertString(x_target, p_index, p_string, nullptr);
}

bool ZVStringInsertSubstring(ZVStringRef x_target, uint32_t p_index, ZVStringRef p_string, ZVRange p_range)
{
    return InsertString(x_target, p_index, p_string, &p_range);
}

bool ZVStringInsertChars(ZVStringRef x_target, uint32_t p_index, const unichar_t *p_chars, uint32_t p_count)
{
    return InsertRun(x_target, p_index, p_chars, p_count, false);
}

bool ZVStringInsertNativeChars(ZVStringRef x_target, uint32_t p_index, const char_t *p_chars, uint32_t p_count)
{
    return InsertRun(x_target, p_index, p_chars, p_count, true);
}

bool ZVStringInsertChar(ZVStringRef x_target, uint32_t p_index, unichar_t p_char)
{
    return InsertRun(x_target, p_index, &p_char, 1, false);
}

bool ZVStringInsertNativeChar(ZVStringRef x_target, uint32_t p_index, char_t p_char)
{
    return InsertRun(x_target, p_index, &p_char, 1, true);
}

bool ZVStringInsertCodepoint(ZVStringRef x_target, uint32_t p_index, codepoint_t p_codepoint)
{
    return InsertCodepoint(x_target, p_index, p_codepoint);
}

// ---- Removing and replacing.

namespace
{
// The facts of a target that lost units: a native one keeps its three facts; a UTF-16 one knows nothing.
void MarkUnitsRemoved(ZVStringRef p_string)
{
    // In UTF-16 the removed units may have been the ones without a native form, so the old answer
    // could now be wrong in the negative. Dropping the facts with the computed mark lets them be
    // worked out afresh.
    if (ZVStringFlagIsSet(p_string, kZVStringFlagUnicode))
        p_string->flags &= ~(kZVStringNativeFacts | kFactsAndCache);
    else
        MarkNativeChanged(p_string);
}

// A native target must turn UTF-16 before it can hold these units.
bool MakeRoomForForm(ZVStringRef x_target, const Text &p_text)
{
    // Checks all units up front, so that WriteText can later narrow them without a failure path.
    // The order of the tests matters: Units() may be read just once the text is known not to be
    // native.
    if (ZVStringFlagIsSet(x_target, kZVStringFlagUnicode) || p_text.native ||
        ZVUnicodeCharsAreNative(p_text.Units(), p_text.length))
        return true;
    // Converts while the target still holds its old text, so a failure leaves no half-made change.
    // It gives the target a new buffer, so pointers into the old one must not be kept.
    return ZVStringConvertStorageToUnicode(x_target);
}

// Writes the text at the index of a target whose storage can hold it (see MakeRoomForForm).
void WriteText(ZVStringRef x_target, uint32_t p_index, const Text &p_text)
{
    // Overwrites units that already exist: the caller has sized the target first, and nothing here
    // touches length, terminator or flags.
    if (!ZVStringFlagIsSet(x_target, kZVStringFlagUnicode))
    {
        if (p_text.native)
            memcpy(x_target->native_chars + p_index, p_text.chars, p_text.length);
        else
            NarrowInto(x_target->native_chars + p_index, p_text.Units(), p_text.length);
    }
    else if (p_text.native)
        WidenInto(x_target->chars + p_index, p_text.Native(), p_text.length);
    else
        memcpy(x_target->chars + p_index, p_text.chars, size_t(p_text.length) * 2);
}

// Reads a string argument after the target was resolved, copying it when it is the target itself.
Text ArgumentText(ZVStringRef x_target, ZVStringRef p_string, TextCopy &r_copy, bool &r_ok)
{
    // The returned text may point into r_copy, so the caller's TextCopy must outlive it. Failure
    // comes back through r_ok because the return value carries the text.
    Text t_text = TextOf(p_string);
    r_ok = true;
    // An empty text is not copied; its pointer may go stale, but with length 0 no unit is read
    // through it.
    if (ZVStringResolved(p_string) == x_target && t_text.length != 0)
        r_ok = r_copy.Take(t_text);
    return t_text;
}
} // namespace

bool ZVStringRemove(ZVStringRef x_target, ZVRange p_range)
{
    if (!PrepareTarget(x_target))
        return false;
    ZVRange t_range = ClipRange(p_range, x_target->length);
    // An empty or fully out-of-range request is a success that leaves the cached facts alone.
    if (t_range.length == 0)
        return true;
    // For "abcdef" and {2, 3} this closes three units at 2 and leaves "abf".
    ZVStringCloseGap(x_target, t_range.offset, t_range.length);
    MarkUnitsRemoved(x_target);
    return true;
}

// Cuts the target down to the range in place, unlike the calls that make a new string of a range.
bool ZVStringSubstring(ZVStringRef x_target, ZVRange p_range)
{
    if (!PrepareTarget(x_target))
        return false;
    ZVRange t_range = ClipRange(p_range, x_target->length);
    // The range already covers the whole text, so nothing changes and the facts can stay.
    if (t_range.offset == 0 && t_range.length == x_target->length)
        return true;
    uint32_t t_end = t_range.offset + t_range.length;
    // The tail goes first, while t_end still counts from the original start. For "abcdefgh" and
    // {2, 3}, closing 3 units at 5 leaves "abcde", then closing 2 at 0 leaves "cde". Closing the
    // head first would shift every later position.
    if (t_end < x_target->length)
        ZVStringCloseGap(x_target, t_end, x_target->length - t_end);
    if (t_range.offset != 0)
        ZVStringCloseGap(x_target, 0, t_range.offset);
    MarkUnitsRemoved(x_target);
    return true;
}

bool ZVStringReplace(ZVStringRef x_target, ZVRange p_range, ZVStringRef p_replacement)
{
    if (!PrepareTarget(x_target))
        return false;
    TextCopy t_copy;
    bool t_ok;
    // Read after PrepareTarget, whose resolution may move a buffer, and before the target is
    // resized, so replacing part of a string with the string itself inserts its old text.
    Text t_text = ArgumentText(x_target, p_replacement, t_copy, t_ok);
    if (!t_ok)
        return false;
    ZVRange t_range = ClipRange(p_range, x_target->length);
    if (t_range.length == 0 && t_text.length == 0)
        return true;
    // Must come before the gap is opened or closed: the storage form decides how wide the units
    // are that get moved.
    if (!MakeRoomForForm(x_target, t_text))
        return false;

    // Read while the flag still describes the text before the replacement; it matters just for the
    // pure insertion at the end.
    bool t_had_native_form = ZVStringFlagIsSet(x_target, kZVStringFlagCanBeNative);
    // Just the difference in length is opened or closed, and the rest is overwritten. Replacing
    // {0, 5} of "hello world" by "hi" closes 3 units at 2, giving "he world", and then writes "hi"
    // over the first two.
    if (t_text.length > t_range.length)
    {
        if (!ZVStringOpenGap(x_target, t_range.offset + t_range.length, t_text.length - t_range.length))
            return false;
    }
    else if (t_text.length < t_range.length)
        ZVStringCloseGap(x_target, t_range.offset + t_text.length, t_range.length - t_text.length);
    WriteText(x_target, t_range.offset, t_text);

    // A native target keeps its facts. A UTF-16 one that lost units has to forget them, since the
    // last unit without a native form may be gone. If the range was empty, this was an insertion
    // and the rules of InsertText apply.
    if (!ZVStringFlagIsSet(x_target, kZVStringFlagUnicode))
        MarkNativeChanged(x_target);
    else if (t_range.length != 0)
        MarkUnitsRemoved(x_target);
    else if (t_text.native)
        x_target->flags &= ~kFactsAndCache;
    else
        MarkUnicodeGainedUnits(x_target, t_had_native_form, t_text.Units(), t_text.length);
    return true;
}

// Inserts p_count copies of the pad text at p_index. With index 1, count 2 and pad "ab", "XY" gets
// a gap of 4 and becomes "XababY".
bool ZVStringPad(ZVStringRef x_target, uint32_t p_index, uint32_t p_count, ZVStringRef p_pad)
{
    if (!PrepareTarget(x_target))
        return false;
    TextCopy t_copy;
    bool t_ok;
    Text t_text = ArgumentText(x_target, p_pad, t_copy, t_ok);
    if (!t_ok)
        return false;
    if (p_count == 0 || t_text.length == 0)
        return true;
    // Multiplied in 64 bits: 70000 copies of 70000 units are 4900000000, which would wrap to
    // 605032704 in 32 bits and open a gap far too small for the writes.
    uint64_t t_total = uint64_t(p_count) * t_text.length;
    if (t_total > kZVStringMaxLength)
        return ZVErrorThrowOutOfMemory();
    if (p_index > x_target->length)
        p_index = x_target->length;
    if (!MakeRoomForForm(x_target, t_text))
        return false;
    bool t_had_native_form = ZVStringFlagIsSet(x_target, kZVStringFlagCanBeNative);
    // One gap for all copies moves the tail a single time, however many copies are written.
    if (!ZVStringOpenGap(x_target, p_index, uint32_t(t_total)))
        return false;
    // The copies lie end to end from p_index. The offset cannot wrap, because the total was
    // checked against the maximum length above.
    for (uint32_t i = 0; i < p_count; i++)
        WriteText(x_target, p_index + i * t_text.length, t_text);

    // No unit was removed, so the insertion rules hold. All copies are alike, so checking the
    // units of one pad text is enough.
    if (!ZVStringFlagIsSet(x_target, kZVStringFlagUnicode))
        MarkNativeChanged(x_target);
    else if (t_text.native)
        x_target->flags &= ~kFactsAndCache;
    else
        MarkUnicodeGainedUnits(x_target, t_had_native_form, t_text.Units(), t_text.length);
    return true;
}

// ---- Find and replace.

namespace
{
// The result of a find-and-replace, built once: 4096 units at first, doubling until the text fits.
template <typename T> class ResultBuffer
{
  public:
    // Owns its block until AdoptInto hands it over, so an early return in the middle of a
    // replacement releases the partial result and leaves the target's text untouched.
    ResultBuffer() = default;
    ~ResultBuffer() { ZVMemoryDeallocate(m_units); }
    ResultBuffer(const ResultBuffer &) = delete;
    ResultBuffer &operator=(const ResultBuffer &) = delete;

    bool Append(const T *p_units, uint32_t p_count)
    {
        // Runs for a count of 0 too, which means that a single empty Append still allocates a
        // buffer for AdoptInto to terminate.
        if (!Reserve(p_count))
            return false;
        memcpy(m_units + m_length, p_units, size_t(p_count) * sizeof(T));
        m_length += p_count;
        return true;
    }

    // Native bytes into a UTF-16 result.
    bool AppendWidened(const char_t *p_chars, uint32_t p_count)
    {
        if (!Reserve(p_count))
            return false;
        // Valid just for the buffer of unichar_t; the cast is there because the class is also
        // instantiated for char_t, where this method is not called.
        WidenInto(reinterpret_cast<unichar_t *>(m_units) + m_length, p_chars, p_count);
        m_length += p_count;
        return true;
    }

    // Gives the terminated buffer to the string.
    void AdoptInto(ZVStringRef x_target, bool p_unicode)
    {
        // Needs at least one earlier successful Append, or there is no buffer. There is room for
        // the terminator because Reserve counts it in each request.
        m_units[m_length] = 0;
        ZVStringAdoptBuffer(x_target, m_units, m_length, m_capacity, p_unicode);
        // The target owns the buffer now. Clearing the pointer keeps the destructor from releasing
        // it, and this object is not meant to be filled again.
        m_units = nullptr;
    }

  private:
    bool Reserve(uint32_t p_count)
    {
        uint64_t t_needed = uint64_t(m_length) + p_count;
        if (t_needed > kZVStringMaxLength)
            return ZVErrorThrowOutOfMemory();
        // One more for the terminator. At length 4090, adding 10 needs 4101 units, so a capacity
        // of 4096 doubles to 8192.
        t_needed += 1;
        if (m_units != nullptr && t_needed <= m_capacity)
            return true;
        // The capacity is grown in 64 bits, so doubling cannot wrap before the limit is applied.
        uint64_t t_capacity = m_capacity != 0 ? m_capacity : 4096;
        while (t_capacity < t_needed)
            t_capacity *= 2;
        // The clamp still leaves enough room, because t_needed was already checked and is at most
        // the maximum length plus the terminator.
        if (t_capacity > uint64_t(kZVStringMaxLength) + 1)
            t_capacity = uint64_t(kZVStringMaxLength) + 1;
        T *t_units;
        // On failure m_units still names the old block, which the destructor then releases.
        if (!ZVMemoryReallocate(m_units, size_t(t_capacity) * sizeof(T), t_units))
            return false;
        m_units = t_units;
        m_capacity = uint32_t(t_capacity);
        return true;
    }

    // Null until the first Reserve.
    T *m_units = nullptr;
    // Counts the terminator, while m_length does not.
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
};

bool IsCaseless(ZVStringOptions p_options)
{
    return p_options == kZVStringOptionCaseless || p_options == kZVStringOptionCaselessNormalised;
}

// Both texts native: one byte for one byte in place, else a new byte buffer.
bool FindAndReplaceNative(ZVStringRef x_target, ZVStringRef p_pattern, const Text &p_pattern_text,
                          const Text &p_replacement, ZVStringOptions p_options)
{
    // Equal lengths of one mean no unit moves, so the buffer can be changed where it is and
    // nothing is allocated.
    if (p_pattern_text.length == 1 && p_replacement.length == 1)
    {
        // Both characters are read into locals before the loop, so a pattern or replacement that
        // is the target itself is not reread after being changed. byte_t keeps values above 0x7F
        // positive as table indexes, whatever the signedness of char_t.
        byte_t t_from = byte_t(p_pattern_text.Native()[0]);
        char_t t_to = p_replacement.Native()[0];
        byte_t *t_chars = reinterpret_cast<byte_t *>(x_target->native_chars);
        if (IsCaseless(p_options))
        {
            // Both sides are compared after lowering, so the case of the pattern does not matter.
            // The replacement is written as given and does not take on the case of what it
            // replaces.
            byte_t t_folded = kZVNativeLowerTable[t_from];
            for (uint32_t i = 0; i < x_target->length; i++)
                if (kZVNativeLowerTable[t_chars[i]] == t_folded)
                    t_chars[i] = byte_t(t_to);
        }
        else
        {
            for (uint32_t i = 0; i < x_target->length; i++)
                if (t_chars[i] == t_from)
                    t_chars[i] = byte_t(t_to);
        }
        MarkNativeChanged(x_target);
        return true;
    }

    ResultBuffer<char_t> t_result;
    // Everything before this position has already gone to the result. The search resumes after
    // each match in the old text, so inserted replacements are not searched again.
    uint32_t t_position = 0;
    bool t_found_any = false;
    ZVRange t_found;
    // A match of length 0 ends the loop, since it would leave t_position where it is. Offsets
    // found count from the start of the string, not of the searched range, which the subtraction
    // below depends on.
    while (t_position < x_target->length &&
           ZVStringFind(x_target, ZVRangeMake(t_position, x_target->length - t_position), p_pattern, p_options,
                        t_found) &&
           t_found.length != 0)
    {
        t_found_any = true;
        // For "a-b-c" with "-" replaced by "++", the first match {1, 1} appends "a" and "++" and
        // moves to 2, the second {3, 1} appends "b" and "++", and the tail "c" follows the loop.
        if (!t_result.Append(x_target->native_chars + t_position, t_found.offset - t_position) ||
            !t_result.Append(p_replacement.Native(), p_replacement.length))
            return false;
        t_position = t_found.offset + t_found.length;
    }
    // Without a match the target keeps its buffer and its cached facts.
    if (!t_found_any)
        return true;
    if (!t_result.Append(x_target->native_chars + t_position, x_target->length - t_position))
        return false;
    t_result.AdoptInto(x_target, false);
    MarkNativeChanged(x_target);
    return true;
}
} // namespace

bool ZVStringFindAndReplace(ZVStringRef x_target, ZVStringRef p_pattern, ZVStringRef p_replacement,
                            ZVStringOptions p_options)
{
    if (!PrepareTarget(x_target))
        return false;
    // An empty pattern matches nothing here: the call succeeds without a change.
    if (x_target->length == 0 || ZVStringIsEmpty(p_pattern))
        return true;
    // Read after the resolution, which may have given an argument a new buffer. The result is built in a
    // buffer of its own, so arguments that are the target itself can be read as they stand.
    Text t_pattern = TextOf(p_pattern);
    Text t_replacement = TextOf(p_replacement);

    if (!ZVStringFlagIsSet(x_target, kZVStringFlagUnicode))
    {
        // A pattern that no native text can equal under these options ends the call before the
        // target is needlessly converted to UTF-16.
        if (!t_pattern.native && ZVStringCantBeEqualToNative(p_pattern, p_options))
            return true;
        // Both arguments must be stored natively, as the byte path reads them with Native(). A
        // UTF-16 argument sends the target through the conversion below, even if its units would
        // fit the code page.
        if (t_pattern.native && t_replacement.native)
            return FindAndReplaceNative(x_target, p_pattern, t_pattern, t_replacement, p_options);
        if (!ZVStringConvertStorageToUnicode(x_target))
            return false;
        // The conversion moved the target's buffer; an argument that is the target moved with it.
        t_pattern = TextOf(p_pattern);
        // Must follow the conversion together with the pattern, for the old views would point into
        // a buffer that is gone if either argument is the target.
        t_replacement = TextOf(p_replacement);
    }

    bool t_had_native_form = ZVStringFlagIsSet(x_target, kZVStringFlagCanBeNative);
    // Asked before the result is adopted: if the replacement is the target itself, its text is a
    // different one afterwards.
    bool t_replacement_native = ZVStringCanBeNative(p_replacement);
    ResultBuffer<unichar_t> t_result;
    uint32_t t_position = 0;
    bool t_found_any = false;
    ZVRange t_found;
    while (t_position < x_target->length &&
           ZVStringFind(x_target, ZVRangeMake(t_position, x_target->length - t_position), p_pattern, p_options,
                        t_found) &&
           t_found.length != 0)
    {
        t_found_any = true;
        if (!t_result.Append(x_target->chars + t_position, t_found.offset - t_position))
            return false;
        // The result is UTF-16 whatever the form of the replacement, so native replacements are
        // widened on the way in.
        bool t_ok = t_replacement.native ? t_result.AppendWidened(t_replacement.Native(), t_replacement.length)
                                         : t_result.Append(t_replacement.Units(), t_replacement.length);
        if (!t_ok)
            return false;
        t_position = t_found.offset + t_found.length;
    }
    if (!t_found_any)
        return true;
    if (!t_result.Append(x_target->chars + t_position, x_target->length - t_position))
        return false;
    t_result.AdoptInto(x_target, true);
    // The result is made of old text and replacements, so it is known to fit the code page if both
    // were. Otherwise nothing is claimed, and the cleared computed mark leaves the question open.
    uint32_t t_flags = x_target->flags & ~kFactsAndCache;
    if (t_had_native_form && t_replacement_native)
        t_flags |= kZVStringNativeFacts;
    else
        t_flags &= ~kZVStringNativeFacts;
    x_target->flags = t_flags;
    return true;
}

bool ZVStringFindAndReplaceChar(ZVStringRef x_target, codepoint_t p_from, codepoint_t p_to,
                                ZVStringOptions p_options)
{
    if (!PrepareTarget(x_target))
        return false;
    // The short path needs one unit for one unit, which rules out codepoints above 0xFFFF, and
    // plain equality, which rules out the other comparison options.
    if (p_from <= 0xFFFF && p_to <= 0xFFFF && p_options == kZVStringOptionExact)
    {
        if (ZVStringFlagIsSet(x_target, kZVStringFlagUnicode))
        {
            for (uint32_t i = 0; i < x_target->length; i++)
                if (x_target->chars[i] == p_from)
                    x_target->chars[i] = unichar_t(p_to);
            // The change may have removed the last unit without a native form or brought one in,
            // so no fact about the old text is carried over.
            x_target->flags &= ~(kZVStringNativeFacts | kFactsAndCache);
            return true;
        }
        // If either character has no native form, control falls through to the general call, which
        // decides whether the native target has to be converted.
        char_t t_from, t_to;
        if (ZVUnicodeMapToNative(unichar_t(p_from), t_from) && ZVUnicodeMapToNative(unichar_t(p_to), t_to))
        {
            for (uint32_t i = 0; i < x_target->length; i++)
                if (x_target->native_chars[i] == t_from)
                    x_target->native_chars[i] = t_to;
            MarkNativeChanged(x_target);
            return true;
        }
    }

    // One small buffer serves both codepoints: the first string is complete before the second
    // codepoint overwrites the units, because the right side of the || runs afterwards.
    unichar_t t_units[2];
    ZVAutoRelease<ZVStringRef> t_from, t_to;
    if (!ZVStringCreateWithChars(t_units, ZVStringCodepointToSurrogates(p_from, t_units), t_from.Out()) ||
        !ZVStringCreateWithChars(t_units, ZVStringCodepointToSurrogates(p_to, t_units), t_to.Out()))
        return false;
    return ZVStringFindAndReplace(x_target, t_from, t_to, p_options);
}

// ---- Case.

namespace
{
enum class CaseChange
{
    Lower,
    Upper,
    Fold,
};

// A native target is mapped byte for byte in place. A UTF-16 one goes through the Unicode
// mappings, which return a new buffer.
bool ChangeCase(ZVStringRef x_target, CaseChange p_change, ZVLocaleRef p_locale)
{
    if (!PrepareTarget(x_target))
        return false;
    if (!ZVStringFlagIsSet(x_target, kZVStringFlagUnicode))
    {
        // Lowering and folding share a table. p_locale plays no part for native text, so the
        // locale affects UTF-16 targets alone.
        const byte_t *t_table = p_change == CaseChange::Upper ? kZVNativeUpperTable : kZVNativeLowerTable;
        byte_t *t_chars = reinterpret_cast<byte_t *>(x_target->native_chars);
        for (uint32_t i = 0; i < x_target->length; i++)
            t_chars[i] = t_table[t_chars[i]];
        MarkNativeChanged(x_target);
        return true;
    }

    // The mapped text has a length of its own, as a mapping may yield more or fewer units than it
    // read. That is why it is adopted as a new buffer and not written over the old one.
    unichar_t *t_chars;
    uint32_t t_length;
    bool t_ok;
    switch (p_change)
    {
    case CaseChange::Lower:
        t_ok = ZVUnicodeLowercase(p_locale, x_target->chars, x_target->length, t_chars, t_length);
        break;
    case CaseChange::Upper:
        t_ok = ZVUnicodeUppercase(p_locale, x_target->chars, x_target->length, t_chars, t_length);
        break;
    default:
        t_ok = ZVUnicodeFold(x_target->chars, x_target->length, t_chars, t_length);
        break;
    }
    if (!t_ok)
    {
        // Guarantees that a false return comes with an error, but keeps a more specific one that
        // the mapping raised itself.
        if (!ZVErrorIsPending())
            ZVErrorThrowGeneric(ZVSTR("case mapping failed"));
        return false;
    }
    // Has to be read before the adoption, while the flags still speak of the unmapped text.
    bool t_had_native_form = ZVStringFlagIsSet(x_target, kZVStringFlagCanBeNative);
    // Depends on the mapping having allocated one unit beyond t_length. The capacity passed on
    // below is t_length + 1 for the same reason.
    t_chars[t_length] = 0;
    ZVStringAdoptBuffer(x_target, t_chars, t_length, t_length + 1, true);
    // A mapping can leave the code page (the micro sign upper-cases to a Greek capital), so a known native
    // form is checked again rather than kept.
    uint32_t t_flags = x_target->flags & ~kFactsAndCache;
    if (t_had_native_form && ZVUnicodeCharsAreNative(t_chars, t_length))
        t_flags |= kZVStringNativeFacts;
    else
        t_flags &= ~kZVStringNativeFacts;
    x_target->flags = t_flags;
    return true;
}
} // namespace

bool ZVStringFold(ZVStringRef x_target, ZVStringOptions p_options)
{
    // Under an option that respects case, folding is the identity, so the call succeeds without
    // even checking that the target is mutable.
    if (!IsCaseless(p_options))
        return true;
    return ChangeCase(x_target, CaseChange::Fold, nullptr);
}

bool ZVStringLowercase(ZVStringRef x_target, ZVLocaleRef p_locale)
{
    return ChangeCase(x_target, CaseChange::Lower, p_locale);
}

bool ZVStringUppercase(ZVStringRef x_target, ZVLocaleRef p_locale)
{
    return ChangeCase(x_target, CaseChange::Upper, p_locale);
}

// ---- New strings from old.

bool ZVStringCopyReversed(ZVStringRef p_string, ZVStringRef &r_reversed)
{
    // Text of zero or one unit reads the same both ways, so an ordinary copy will do, and t_length
    // - 1 below cannot wrap.
    if (ZVStringGetLength(p_string) < 2)
        return ZVStringCopy(p_string, r_reversed);

    ZVAutoRelease<ZVStringRef> t_copy;
    // The copy may be an indirect record after copying; resolving it gives a buffer of its own
    // that can be rearranged without touching the source.
    if (!ZVStringMutableCopy(p_string, t_copy.Out()) || !ZVStringResolveIndirect(t_copy))
        return false;
    ZVStringRef t_target = t_copy;
    uint32_t t_length = t_target->length;
    if (!ZVStringFlagIsSet(t_target, kZVStringFlagUnicode))
    {
        char_t *t_chars = t_target->native_chars;
        // The indexes meet in the middle. With 5 units, 0 swaps with 4 and 1 with 3, and the unit
        // at 2 stays.
        for (uint32_t i = 0, j = t_length - 1; i < j; i++, j--)
        {
            char_t t_char = t_chars[i];
            t_chars[i] = t_chars[j];
            t_chars[j] = t_char;
        }
    }
    else if (ZVStringIsTrivial(p_string))
    {
        // In a trivial text each unit stands for a whole character, so units can be swapped just
        // like native bytes.
        unichar_t *t_chars = t_target->chars;
        for (uint32_t i = 0, j = t_length - 1; i < j; i++, j--)
        {
            unichar_t t_char = t_chars[i];
            t_chars[i] = t_chars[j];
            t_chars[j] = t_char;
        }
    }
    else
    {
        // Each character of the source goes to the mirrored place, its units kept in order.
        const unichar_t *t_source = TextOf(p_string).Units();
        unichar_t *t_chars = t_target->chars;
        uint32_t t_start = 0;
        while (t_start < t_length)
        {
            // A negative result means that no further boundary exists, so the remaining units form
            // the last character and the loop ends.
            int32_t t_next = ZVStringGetNextCharacterBoundary(p_string, t_start);
            uint32_t t_end = t_next < 0 ? t_length : uint32_t(t_next);
            // With length 5, a character at 1 to 3 goes to 5 - 3 = 2 and fills 2 to 4: as far from
            // the end as it was from the start. Source and target are separate buffers, so memcpy
            // is allowed.
            memcpy(t_chars + (t_length - t_end), t_source + t_start, size_t(t_end - t_start) * 2);
            t_start = t_end;
        }
    }
    // No unit came or went, so the native facts still hold, but a cached number does not: "12" now
    // reads "21".
    t_target->flags &= ~kFactsAndCache;
    r_reversed = t_copy.Take();
    return true;
}

namespace
{
bool ReplaceNative(ZVStringRef x_target, const char *p_from, const char *p_to)
{
    ZVAutoRelease<ZVStringRef> t_from, t_to;
    return ZVStringCreateWithCString(p_from, t_from.Out()) && ZVStringCreateWithCString(p_to, t_to.Out()) &&
           ZVStringFindAndReplace(x_target, t_from, t_to, kZVStringOptionExact);
}
} // namespace

bool ZVStringNormalizeLineEndings(ZVStringRef p_string, ZVStringLineEndingStyle p_style, uint32_t p_options,
                                  ZVStringRef &r_string, ZVStringLineEndingStyle *r_found)
{
    // Each index is set just when its character was found, so the tests below look at the matching
    // flag before they use one.
    uint32_t t_cr, t_lf;
    bool t_has_cr = ZVStringFirstIndexOfChar(p_string, '\r', 0, kZVStringOptionExact, t_cr);
    bool t_has_lf = ZVStringFirstIndexOfChar(p_string, '\n', 0, kZVStringOptionExact, t_lf);
    ZVStringLineEndingStyle t_found = kZVStringLineEndingLF;
    if (t_has_cr)
    {
        // The first line ending decides. "a\r\nb" has indexes 1 and 2 and counts as CRLF,
        // "a\rb\nc" has 1 and 3 and counts as CR, and a line feed ahead of the first carriage
        // return leaves LF. LF is also reported when there is no ending at all.
        if (t_has_lf && t_lf == t_cr + 1)
            t_found = kZVStringLineEndingCRLF;
        else if (!t_has_lf || t_cr < t_lf)
            t_found = kZVStringLineEndingCR;
    }

    ZVAutoRelease<ZVStringRef> t_copy;
    // The pairs must go first. "a\r\nb\rc" then becomes "a\nb\nc"; replacing single carriage
    // returns first would turn the pair into two line feeds.
    if (!ZVStringMutableCopy(p_string, t_copy.Out()) || !ReplaceNative(t_copy, "\r\n", "\n") ||
        !ZVStringFindAndReplaceChar(t_copy, '\r', '\n', kZVStringOptionExact))
        return false;
    if ((p_options & kZVStringLineEndingLineSeparatorToVT) != 0 &&
        !ZVStringFindAndReplaceChar(t_copy, 0x2028, 0x000B, kZVStringOptionExact))
        return false;
    // Done before the style is applied, so that these line feeds are also turned into the
    // requested ending.
    if ((p_options & kZVStringLineEndingParagraphSeparatorToLF) != 0 &&
        !ZVStringFindAndReplaceChar(t_copy, 0x2029, '\n', kZVStringOptionExact))
        return false;
    // All endings are line feeds by now, so the LF style needs no step of its own.
    if (p_style == kZVStringLineEndingCR && !ZVStringFindAndReplaceChar(t_copy, '\n', '\r', kZVStringOptionExact))
        return false;
    // Safe from doubling because no pair is left in the text at this point; each line feed gains
    // exactly one carriage return.
    if (p_style == kZVStringLineEndingCRLF && !ReplaceNative(t_copy, "\n", "\r\n"))
        return false;
    if (!ZVStringCopyAndRelease(t_copy.Take(), r_string))
        return false;
    // Written after everything has succeeded, and it describes p_string as it came in, not the
    // result. Null means the caller does not want it.
    if (r_found != nullptr)
        *r_found = t_found;
    return true;
}

namespace
{
// p_separator is null when the parts are to be joined directly; otherwise it points to one unit
// that goes between them, even if a part is empty.
bool JoinStrings(ZVStringRef p_first, const unichar_t *p_separator, ZVStringRef p_second, ZVStringRef &r_string)
{
    Text t_first = TextOf(p_first);
    Text t_second = TextOf(p_second);
    char_t t_native_separator = 0;
    bool t_separator_native = p_separator == nullptr || ZVUnicodeMapToNative(*p_separator, t_native_separator);
    // Summed in 64 bits so that the limit test sees the true length.
    uint64_t t_length = uint64_t(t_first.length) + t_second.length + (p_separator != nullptr ? 1 : 0);
    if (t_length > kZVStringMaxLength)
        return ZVErrorThrowOutOfMemory();
    if (t_length == 0)
    {
        // The shared empty string is handed out with a reference of its own, so the caller
        // releases it like any other result.
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }

    // The result is native just when every piece can be copied or mapped to bytes without a check.
    // A UTF-16 part takes the other path even if its units would fit the code page.
    if (t_first.native && t_second.native && t_separator_native)
    {
        if (!ZVStringCreateNativeForText(uint32_t(t_length), r_string))
            return false;
        char_t *t_at = r_string->native_chars;
        memcpy(t_at, t_first.chars, t_first.length);
        t_at += t_first.length;
        if (p_separator != nullptr)
            *t_at++ = t_native_separator;
        memcpy(t_at, t_second.chars, t_second.length);
        return true;
    }

    unichar_t *t_units;
    // One unit more for the terminator, two bytes each: parts of 3 and 4 with a separator make 8
    // units and 18 bytes.
    if (!ZVMemoryAllocate((size_t(t_length) + 1) * 2, t_units))
        return false;
    unichar_t *t_at = t_units;
    for (const Text *t_part : {&t_first, &t_second})
    {
        if (t_part->native)
            WidenInto(t_at, t_part->Native(), t_part->length);
        else
            memcpy(t_at, t_part->chars, size_t(t_part->length) * 2);
        t_at += t_part->length;
        // The address identifies the first part, so the separator is written once, and correctly
        // even when both arguments are the same string.
        if (t_part == &t_first && p_separator != nullptr)
            *t_at++ = *p_separator;
    }
    t_units[t_length] = 0;
    // Text that fits the code page is also basic and trivial; the facts scan never runs once bit 7 is set,
    // so those two are set with it.
    uint32_t t_flags = kZVStringFlagUnicode;
    if (ZVStringCanBeNative(p_first) && ZVStringCanBeNative(p_second) && t_separator_native)
        t_flags |= kZVStringNativeFacts;
    if (!ZVStringCreateWithBuffer(t_units, uint32_t(t_length), 0, t_flags, r_string))
    {
        // The buffer passes to the string on success alone; after a failure it still belongs to
        // this function.
        ZVMemoryDeallocate(t_units);
        return false;
    }
    return true;
}
} // namespace

bool ZVStringCreateWithStrings(ZVStringRef p_first, ZVStringRef p_second, ZVStringRef &r_string)
{
    return JoinStrings(p_first, nullptr, p_second, r_string);
}

bool ZVStringCreateWithStringsAndSeparator(unichar_t p_separator, ZVStringRef p_first, ZVStringRef p_second,
                                           ZVStringRef &r_string)
{
    return JoinStrings(p_first, &p_separator, p_second, r_string);
}

namespace
{
// Head before p_index, tail after the p_width units at it.
bool Divide(ZVStringRef p_string, uint32_t p_index, uint32_t p_width, ZVStringRef &r_head, ZVStringRef &r_tail)
{
    // Both halves are built in locals, so the caller's references are not written unless the whole
    // call succeeds.
    ZVStringRef t_head, t_tail;
    if (!ZVStringCopySubstring(p_string, ZVRangeMake(0, p_index), t_head))
        return false;
    uint32_t t_length = ZVStringGetLength(p_string);
    // An index at or past the end gives the whole text as head and an empty tail, and it avoids
    // adding the width to UINT32_MAX. For "abc,def" with index 3 and width 1, the tail starts at
    // 4.
    uint32_t t_tail_start = p_index < t_length ? p_index + p_width : t_length;
    if (!ZVStringCopySubstring(p_string, ZVRangeMake(t_tail_start, UINT32_MAX), t_tail))
    {
        ZVValueRelease(t_head);
        return false;
    }
    r_head = t_head;
    r_tail = t_tail;
    return true;
}
} // namespace

bool ZVStringDivideAtIndex(ZVStringRef p_string, uint32_t p_index, ZVStringRef &r_head, ZVStringRef &r_tail)
{
    // The unit at the index is treated as the divider and appears in neither half.
    return Divide(p_string, p_index, 1, r_head, r_tail);
}

bool ZVStringDivideAtChar(ZVStringRef p_string, codepoint_t p_codepoint, ZVStringOptions p_options,
                          ZVStringRef &r_head, ZVStringRef &r_tail)
{
    uint32_t t_index;
    // When the character is missing, UINT32_MAX makes Divide return the whole string as head and
    // an empty tail.
    if (!ZVStringFirstIndexOfChar(p_string, p_codepoint, 0, p_options, t_index))
        return Divide(p_string, UINT32_MAX, 1, r_head, r_tail);
    // A codepoint outside the basic plane is a surrogate pair: both halves go, so that the tail does not
    // begin with a lone low surrogate.
    return Divide(p_string, t_index, ZVStringIsValidSurrogatePair(p_string, t_index) ? 2 : 1, r_head, r_tail);
}

// ---- Splitting.

namespace
{
// Walks the elements between occurrences of a delimiter. A trailing delimiter ends the walk without an
// empty element after it; a leading or doubled one gives an empty element.
class ElementWalk
{
  public:
    // The strings are kept as plain references without a retain, and the length is read once, so
    // both must stay alive and unchanged during the walk.
    ElementWalk(ZVStringRef p_string, ZVStringRef p_delimiter, ZVStringOptions p_options)
        : m_string(p_string), m_delimiter(p_delimiter), m_options(p_options), m_length(ZVStringGetLength(p_string))
    {
    }

    // For "a,,b," the calls give {0, 1}, {2, 0} and {3, 1}; the last delimiter brings the position
    // to 5, the length, so the fourth call returns false. An empty string would still give one
    // empty element, which is why the callers handle it beforehand.
    bool Next(ZVRange &r_element)
    {
        if (m_done)
            return false;
        ZVRange t_found;
        // An empty delimiter cannot separate anything, so the whole text comes out as one element.
        if (!ZVStringIsEmpty(m_delimiter) &&
            ZVStringFind(m_string, ZVRangeMake(m_position, m_length - m_position), m_delimiter, m_options,
                         t_found) &&
            t_found.length != 0)
        {
            r_element = ZVRangeMake(m_position, t_found.offset - m_position);
            m_position = t_found.offset + t_found.length;
            m_done = m_position >= m_length;
            return true;
        }
        r_element = ZVRangeMake(m_position, m_length - m_position);
        m_done = true;
        return true;
    }

  private:
    ZVStringRef m_string;
    ZVStringRef m_delimiter;
    ZVStringOptions m_options;
    uint32_t m_length;
    // Start of the next element, that is, just after the last delimiter found.
    uint32_t m_position = 0;
    bool m_done = false;
};

bool StoreKeyed(ZVArrayRef x_array, ZVStringRef p_string, ZVRange p_element, ZVStringRef p_key_delimiter,
                ZVStringOptions p_options)
{
    // Without a key delimiter in the element, the whole element is the key and the value is empty.
    ZVRange t_key = p_element, t_value = ZVRangeMake(p_element.offset + p_element.length, 0);
    ZVRange t_found;
    // The search is confined to the element. The first occurrence splits it, and later ones belong
    // to the value: "a=b=c" at {4, 5} is found at 5, giving key {4, 1} and value {6, 3}.
    if (p_element.length != 0 && !ZVStringIsEmpty(p_key_delimiter) &&
        ZVStringFind(p_string, p_element, p_key_delimiter, p_options, t_found) && t_found.length != 0)
    {
        uint32_t t_end = p_element.offset + p_element.length;
        t_key.length = t_found.offset - p_element.offset;
        t_value = ZVRangeMake(t_found.offset + t_found.length, t_end - (t_found.offset + t_found.length));
    }
    ZVAutoRelease<ZVStringRef> t_key_string, t_value_string;
    ZVAutoRelease<ZVNameRef> t_name;
    return ZVStringCopySubstring(p_string, t_key, t_key_string.Out()) &&
           ZVStringCopySubstring(p_string, t_value, t_value_string.Out()) &&
           ZVNameCreate(t_key_string, t_name.Out()) && ZVArrayStoreValue(x_array, true, t_name, t_value_string);
}
} // namespace

bool ZVStringSplit(ZVStringRef p_string, ZVStringRef p_element_delimiter, ZVStringRef p_key_delimiter,
                   ZVStringOptions p_options, ZVArrayRef &r_array)
{
    if (ZVStringIsEmpty(p_string))
    {
        r_array = ZVValueRetain(kZVEmptyArray);
        return true;
    }
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
        return false;
    ElementWalk t_walk(p_string, p_element_delimiter, p_options);
    ZVRange t_element;
    // Elements without keys are numbered from 1.
    for (int32_t t_index = 1; t_walk.Next(t_element); t_index++)
    {
        // Null and empty differ here: null asks for numbered elements, while an empty key
        // delimiter still stores by key, with each element as a key and an empty value.
        if (p_key_delimiter != nullptr)
        {
            if (!StoreKeyed(t_array, p_string, t_element, p_key_delimiter, p_options))
                return false;
            continue;
        }
        ZVAutoRelease<ZVStringRef> t_value;
        if (!ZVStringCopySubstring(p_string, t_element, t_value.Out()) ||
            !ZVArrayStoreValueAtIndex(t_array, t_index, t_value))
            return false;
    }
    // Take gives up the holder's reference, so the mutable array is released once, by the call,
    // and not again when t_array goes out of scope.
    return ZVArrayCopyAndRelease(t_array.Take(), r_array);
}

bool ZVStringSplitByDelimiter(ZVStringRef p_string, ZVStringRef p_delimiter, ZVStringOptions p_options,
                              ZVProperListRef &r_list)
{
    if (ZVStringIsEmpty(p_string))
    {
        r_list = ZVValueRetain(kZVEmptyProperList);
        return true;
    }
    // The elements are gathered in a buffer grown by doubling and handed to the list at once, so that a
    // long split stays linear.
    ZVValueRef *t_values = nullptr;
    // t_count must match the number of filled slots at every exit, because t_free releases exactly
    // that many. It captures by reference, so it sees the current buffer after each growth.
    uint32_t t_count = 0, t_capacity = 0;
    auto t_free = [&]() {
        for (uint32_t i = 0; i < t_count; i++)
            ZVValueRelease(t_values[i]);
        ZVMemoryDeallocate(t_values);
    };
    ElementWalk t_walk(p_string, p_delimiter, p_options);
    ZVRange t_element;
    while (t_walk.Next(t_element))
    {
        if (t_count == t_capacity)
        {
            // Capacity goes 16, 32, 64 and so on, so 40 elements cost three allocations.
            uint32_t t_new_capacity = t_capacity == 0 ? 16 : t_capacity * 2;
            ZVValueRef *t_grown;
            if (!ZVMemoryReallocate(t_values, size_t(t_new_capacity) * sizeof(ZVValueRef), t_grown))
                return t_free(), false;
            // Assigned after success alone: a failed growth leaves t_values on the old block,
            // which t_free can still release.
            t_values = t_grown;
            t_capacity = t_new_capacity;
        }
        ZVStringRef t_value;
        if (!ZVStringCopySubstring(p_string, t_element, t_value))
            return t_free(), false;
        // From here on the buffer owns the reference that the copy returned.
        t_values[t_count++] = t_value;
    }
    ZVValueRef *t_exact;
    // Trims the buffer to the exact count. The walk gives at least one element for a non-empty
    // string, so the size is not zero.
    if (!ZVMemoryReallocate(t_values, size_t(t_count) * sizeof(ZVValueRef), t_exact))
        return t_free(), false;
    t_values = t_exact;
    // On success the buffer and its references pass to the list, so t_free is not run on that
    // path.
    if (!ZVProperListCreateWithValuesAndRelease(t_values, t_count, r_list))
        return t_free(), false;
    return true;
}

// Gives ranges into p_string instead of copies, so they are valid for that text alone. The table
// is allocated here and passes to the caller. An empty string yields one chunk, {0, 0}.
bool ZVStringBreakIntoChunks(ZVStringRef p_string, codepoint_t p_delimiter, ZVStringOptions p_options,
                             ZVRange *&r_ranges, uint32_t &r_count)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    // Units to step over after a match: a delimiter beyond the basic plane is stored as a
    // surrogate pair.
    uint32_t t_width = p_delimiter > 0xFFFF ? 2 : 1;
    // Counted first, so that the table is made once at its size.
    uint32_t t_count = 0;
    for (uint32_t t_position = 0, t_found;;)
    {
        t_count++;
        if (!ZVStringFirstIndexOfChar(p_string, p_delimiter, t_position, p_options, t_found))
            break;
        t_position = t_found + t_width;
        // A delimiter at the very end does not open another chunk: "a,b," finds 1 and 3, reaches
        // position 4, which is the length, and counts two chunks.
        if (t_position >= t_length)
            break;
    }
    ZVRange *t_ranges;
    if (!ZVMemoryNewArray(size_t(t_count), t_ranges))
        return false;
    uint32_t t_position = 0;
    for (uint32_t i = 0; i < t_count; i++)
    {
        uint32_t t_found;
        // Repeats the searches of the counting pass, so all but the last chunk end at a delimiter
        // that is known to exist. For "a,b," that gives {0, 1} here and {2, 1} in the branch for
        // the last chunk.
        if (i + 1 < t_count && ZVStringFirstIndexOfChar(p_string, p_delimiter, t_position, p_options, t_found))
        {
            t_ranges[i] = ZVRangeMake(t_position, t_found - t_position);
            t_position = t_found + t_width;
        }
        else
        {
            // The last chunk ends at the text's end, or at the trailing delimiter that closes it.
            if (ZVStringFirstIndexOfChar(p_string, p_delimiter, t_position, p_options, t_found))
                t_ranges[i] = ZVRangeMake(t_position, t_found - t_position);
            else
                t_ranges[i] = ZVRangeMake(t_position, t_length - t_position);
        }
    }
    r_ranges = t_ranges;
    r_count = t_count;
    return true;
}

namespace
{
// The first delimiter occurrence in [p_from, p_end); false when there is none.
bool FindDelimiter(ZVStringRef p_string, uint32_t p_from, uint32_t p_end, ZVStringRef p_delimiter,
                   ZVStringOptions p_options, ZVRange &r_found)
{
    // The first test also protects the unsigned subtraction below. With an empty delimiter nothing
    // is ever found, so the whole range counts as one chunk.
    if (p_from >= p_end || ZVStringIsEmpty(p_delimiter))
        return false;
    // A match without length is reported as none, because the callers move on by its length and
    // would otherwise stand still.
    return ZVStringFind(p_string, ZVRangeMake(p_from, p_end - p_from), p_delimiter, p_options, r_found) &&
           r_found.length != 0;
}
} // namespace

// Finds p_needle after p_skip delimiters and reports how many delimiters precede it, with the ones
// that bound its chunk. For "a,b,c", needle "c" and skip 0, the needle is at {4, 1}, the count is
// 2, the delimiter before is {3, 1} and the one after is {5, 0}, an empty range at the end.
bool ZVStringDelimitedOffset(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringRef p_delimiter,
                             uint32_t p_skip, ZVStringOptions p_options, uint32_t &r_count, ZVRange *r_found,
                             ZVRange *r_before, ZVRange *r_after)
{
    ZVRange t_range = ClipRange(p_range, ZVStringGetLength(p_string));
    uint32_t t_end = t_range.offset + t_range.length;
    uint32_t t_position = t_range.offset;
    ZVRange t_delimiter;
    // Stands for the delimiter before the chunk as long as none has been passed: an empty range at
    // the start of the searched text.
    ZVRange t_before = ZVRangeMake(t_range.offset, 0);
    for (uint32_t i = 0; i < p_skip; i++)
    {
        // Fewer delimiters than p_skip means that there is nowhere to start, so the needle counts
        // as not found.
        if (!FindDelimiter(p_string, t_position, t_end, p_delimiter, p_options, t_delimiter))
            return false;
        t_position = t_delimiter.offset + t_delimiter.length;
        t_before = t_delimiter;
    }

    ZVRange t_found;
    // The first test keeps the subtraction from wrapping. The search for the needle runs to the
    // end of the range and is not stopped by delimiters.
    if (t_position > t_end ||
        !ZVStringFind(p_string, ZVRangeMake(t_position, t_end - t_position), p_needle, p_options, t_found))
        return false;

    // The delimiters between the skipped ones and the occurrence; the last one bounds its chunk.
    uint32_t t_count = p_skip;
    // The second condition accepts just delimiters that end at or before the needle, so one that
    // overlaps it is not counted.
    while (FindDelimiter(p_string, t_position, t_found.offset, p_delimiter, p_options, t_delimiter) &&
           t_delimiter.offset + t_delimiter.length <= t_found.offset)
    {
        t_count++;
        t_before = t_delimiter;
        t_position = t_delimiter.offset + t_delimiter.length;
    }

    // The outputs are written from here on, after the last failing exit, so a false return leaves
    // them as the caller set them. The skipped delimiters are part of the count.
    r_count = t_count;
    if (r_found != nullptr)
        *r_found = t_found;
    if (r_before != nullptr)
        *r_before = t_before;
    if (r_after != nullptr)
    {
        ZVRange t_after;
        // Looks behind the needle's end, so a delimiter inside the needle itself does not bound
        // the chunk.
        if (FindDelimiter(p_string, t_found.offset + t_found.length, t_end, p_delimiter, p_options, t_after))
            *r_after = t_after;
        else
            *r_after = ZVRangeMake(t_end, 0);
    }
    return true;
}

// Gives the range of p_count chunks after skipping p_skip. For "a,b,c,d" with skip 1 and count 2,
// the start is 2, the delimiters at 3 and 5 are passed, and the region is {2, 3}, "b,c".
bool ZVStringForwardDelimitedRegion(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_delimiter,
                                    uint32_t p_skip, uint32_t p_count, ZVStringOptions p_options,
                                    ZVRange &r_region)
{
    ZVRange t_range = ClipRange(p_range, ZVStringGetLength(p_string));
    uint32_t t_end = t_range.offset + t_range.length;
    uint32_t t_start = t_range.offset;
    ZVRange t_delimiter;
    for (uint32_t i = 0; i < p_skip; i++)
    {
        if (!FindDelimiter(p_string, t_start, t_end, p_delimiter, p_options, t_delimiter))
        {
            // Skipping past the last chunk is not an error: the result is an empty range at the
            // end.
            r_region = ZVRangeMake(t_end, 0);
            return true;
        }
        t_start = t_delimiter.offset + t_delimiter.length;
    }
    if (p_count == 0)
    {
        r_region = ZVRangeMake(0, 0);
        return true;
    }
    uint32_t t_region_end = t_end;
    uint32_t t_position = t_start;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (!FindDelimiter(p_string, t_position, t_end, p_delimiter, p_options, t_delimiter))
        {
            // Fewer chunks than asked for: the region takes everything up to the end of the range.
            t_region_end = t_end;
            break;
        }
        // The region stops before the delimiter that closes the last chunk, while the delimiters
        // between its chunks stay inside it.
        t_region_end = t_delimiter.offset;
        t_position = t_delimiter.offset + t_delimiter.length;
    }
    r_region = ZVRangeMake(t_start, t_region_end - t_start);
    return true;
}
