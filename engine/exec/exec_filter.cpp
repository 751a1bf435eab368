/*
 * Filters the lines or items of a text, or the entries of an array, keeping the candidates that a
 * wildcard pattern, a regular expression or a script expression accepts, or with p_invert those it
 * rejects. Each exported filter function builds a matcher on the stack and hands it to FilterText
 * or FilterArray, which call Prepare once before the first Match. Text pieces are passed as ranges
 * of the whole string, so a matcher copies a piece just when its method needs one. A false from
 * Match can mean no match or an error, so both walkers look at the context's error state after
 * every call. On failure r_result stays null and the error is left in the context.
 */
#include "engine/exec/exec_filter.h"

#include "engine/exec/regex.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_hooks.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_units.h"

namespace
{

// Folds the ASCII letters A to Z alone, so 'K' (75) becomes 'k' (107) while an accented capital is
// compared as it stands, even when p_caseless is set.
template <typename Char> Char Lower(Char p_char, bool p_caseless)
{
    return p_caseless && p_char >= 'A' && p_char <= 'Z' ? Char(p_char + ('a' - 'A')) : p_char;
}

// The native matcher over one kind of code unit. Backtracking is bounded: each "*" remembers only the
// latest place to resume, which is enough for a pattern whose only repetition is "*".
template <typename Char>
bool WildcardMatch(const Char *p_pattern, uint32_t p_pattern_length, const Char *p_text, uint32_t p_text_length,
                   bool p_caseless)
{
    // p and t are the next unread units of pattern and text. t_star is the pattern position just
    // after the latest "*", or -1 before any, and t_star_text is where the text that follows that
    // "*" is currently assumed to begin. For "a*bc" on "abxbc", the "*" sets t_star to 2 and
    // t_star_text to 1; "c" fails against "x", so the match resumes at text 2 and then 3, where
    // "bc" fits and both ends are reached.
    uint32_t p = 0, t = 0;
    int64_t t_star = -1;
    uint32_t t_star_text = 0;
    while (t < p_text_length)
    {
        if (p < p_pattern_length)
        {
            Char c = p_pattern[p];
            if (c == '*')
            {
                // A run of "*" means the same as one. When nothing follows the run, the rest of
                // the text is accepted without being read.
                while (p < p_pattern_length && p_pattern[p] == '*')
                    p++;
                if (p == p_pattern_length)
                    return true;
                t_star = p;
                t_star_text = t;
                // No text is consumed here: the "*" is first tried as matching nothing, and the
                // fallback at the foot of the loop lengthens it.
                continue;
            }
            if (c == '?')
            {
                // Takes exactly one code unit, so a character stored as two units needs two "?".
                p++;
                t++;
                continue;
            }
            if (c == '[')
            {
                // A set: members up to a "]" that follows at least one member; "!" first inverts it.
                uint32_t q = p + 1;
                bool t_invert = q < p_pattern_length && p_pattern[q] == '!';
                if (t_invert)
                    q++;
                bool t_found = false;
                // While t_first holds, a "]" counts as a member, so "[]a]" accepts "]" or "a". It
                // also means that "[]" has no closing bracket and is matched as two ordinary
                // characters.
                bool t_first = true;
                Char t_char = Lower(p_text[t], p_caseless);
                while (q < p_pattern_length && (t_first || p_pattern[q] != ']'))
                {
                    Char t_low = Lower(p_pattern[q], p_caseless);
                    Char t_high = t_low;
                    // A "-" makes a range only when a member other than "]" follows it; in "[a-]"
                    // both "a" and "-" are plain members. Both bounds are folded like the text,
                    // and a range whose low bound is above its high one, such as "z-a", accepts
                    // nothing.
                    if (q + 2 < p_pattern_length && p_pattern[q + 1] == '-' && p_pattern[q + 2] != ']')
                    {
                        t_high = Lower(p_pattern[q + 2], p_caseless);
                        q += 2;
                    }
                    if (t_char >= t_low && t_char <= t_high)
                        t_found = true;
                    q++;
                    t_first = false;
                }
                // q stopping inside the pattern means that it stands on the closing "]", so
                // matching goes on just after it. A closed set that refuses the unit drops through
                // to the "*" fallback.
                if (q < p_pattern_length && t_found != t_invert)
                {
                    p = q + 1;
                    t++;
                    continue;
                }
                // A "[" that no "]" closes is a character of its own.
                if (q >= p_pattern_length && p_text[t] == '[')
                {
                    p++;
                    t++;
                    continue;
                }
            }
            else if (Lower(c, p_caseless) == Lower(p_text[t], p_caseless))
            {
                p++;
                t++;
                continue;
            }
        }
        // Reached on a mismatch, and also when the pattern is used up while text remains. With
        // "*b" on "bab" the first "b" ends the pattern too early, and the retry from here finds
        // the last one.
        if (t_star < 0)
            return false;
        // Let the last "*" take one more unit and try again from there.
        p = uint32_t(t_star);
        // The resume point moves forward on every retry and p returns to the same place, so there
        // are at most as many retries for one "*" as there are text units, and the loop ends.
        t = ++t_star_text;
    }
    // The text is used up, so what is left of the pattern must be able to match nothing: "a*"
    // accepts "a", but "a?" does not.
    while (p < p_pattern_length && p_pattern[p] == '*')
        p++;
    return p == p_pattern_length;
}

// A matcher over one candidate text; false for no match.
class Matcher
{
  public:
    virtual ~Matcher() = default;
    // Must succeed before Match is called, since it reads the comparison options in force for this
    // filter. It may return false without throwing; the walkers then set the error status
    // themselves.
    virtual bool Prepare(ZVExecContext &x_context) = 0;
    virtual bool Match(ZVExecContext &x_context, ZVStringRef p_text, ZVRange p_range) = 0;
};

// Borrows the pattern without retaining it, so the caller's reference must outlive the matcher.
// The filter functions ensure this by keeping the matcher on their own stack.
class WildcardMatcher : public Matcher
{
  public:
    explicit WildcardMatcher(ZVStringRef p_pattern) : m_pattern(p_pattern) {}
    bool Prepare(ZVExecContext &x_context) override
    {
        ZVStringOptions t_options = x_context.GetStringComparisonOptions();
        m_options = t_options;
        m_caseless = t_options != kZVStringOptionExact && t_options != kZVStringOptionNormalised;
        return true;
    }
    bool Match(ZVExecContext &, ZVStringRef p_text, ZVRange p_range) override
    {
        const char_t *t_pattern = ZVStringGetNativeCharPtr(m_pattern);
        const char_t *t_text = ZVStringGetNativeCharPtr(p_text);
        // The direct path needs both strings to give a native pointer, because WildcardMatch
        // compares units of one width. Any other pairing goes to the string library, with the full
        // options instead of just the case flag.
        if (t_pattern != nullptr && t_text != nullptr)
            return WildcardMatch(t_pattern, ZVStringGetLength(m_pattern), t_text + p_range.offset, p_range.length,
                                 m_caseless);
        return ZVStringWildcardMatch(p_text, p_range, m_pattern, m_options);
    }

  private:
    ZVStringRef m_pattern;
    ZVStringOptions m_options = kZVStringOptionExact;
    bool m_caseless = false;
};

// Matches pieces with a compiled regular expression. Pattern and text must be in the same form:
// when the options ask for normalisation, both are composed to NFC, so that "e" followed by U+0301
// equals U+00E9.
class RegexMatcher : public Matcher
{
  public:
    explicit RegexMatcher(ZVStringRef p_pattern) : m_pattern(p_pattern) {}
    // Also runs after a failed Prepare, when the record and the copies may still be null.
    ~RegexMatcher() override
    {
        ZVRegexFree(m_record);
        ZVValueRelease(m_normalised_pattern);
        ZVValueRelease(m_wide);
        ZVValueRelease(m_wide_source);
    }
    bool Prepare(ZVExecContext &x_context) override
    {
        ZVStringOptions t_options = x_context.GetStringComparisonOptions();
        // This tests one bit, while the caseless test below compares the whole value. Options that
        // hold the normalised bit together with others therefore turn on both normalisation and
        // caseless matching.
        m_normalise = (t_options & kZVStringOptionNormalised) != 0;
        ZVStringRef t_pattern = m_pattern;
        if (m_normalise)
        {
            if (!ZVStringNormalizedCopyNFC(m_pattern, m_normalised_pattern))
                return false;
            t_pattern = m_normalised_pattern;
        }
        bool t_caseless = t_options != kZVStringOptionExact && t_options != kZVStringOptionNormalised;
        m_record = ZVRegexCacheLookup(t_pattern, t_caseless ? kZVRegexFlagCaseless : 0);
        if (m_record == nullptr)
        {
            x_context.Throw(kZVExecErrorRegexPattern, ZVRegexGetLastError());
            return false;
        }
        return true;
    }
    bool Match(ZVExecContext &x_context, ZVStringRef p_text, ZVRange p_range) override
    {
        bool t_matched;
        // Native text is its own composed form: the piece is matched where it lies.
        if (m_normalise && !ZVStringCanBeNative(p_text))
        {
            ZVAutoRelease<ZVStringRef> t_piece, t_normal;
            if (!ZVStringCopySubstring(p_text, p_range, t_piece.Out()) ||
                !ZVStringNormalizedCopyNFC(t_piece.Get(), t_normal.Out()))
                return false;
            // The normalised piece is a string of its own and its length may differ from that of
            // p_range, so matching covers it from 0 to its new length.
            t_matched = ZVRegexMatch(m_record, t_normal.Get(), 0, ZVStringGetLength(t_normal.Get()));
        }
        else
        {
            // Native text is matched in a UTF-16 copy made once for all its pieces, so that the text itself
            // stays native for the delimiter search and the copying of the pieces kept.
            ZVStringRef t_subject = p_text;
            if (ZVStringIsNative(p_text))
            {
                // Compared by address, not by content. FilterText passes the same string for every
                // piece and so widens it once; in FilterArray the subject usually changes with
                // each entry and the copy is made anew.
                if (p_text != m_wide_source)
                {
                    ZVValueRelease(m_wide);
                    ZVValueRelease(m_wide_source);
                    m_wide = nullptr;
                    // Held, so that no other text can take its place at the same address.
                    m_wide_source = ZVStringRef(ZVValueRetain(p_text));
                    if (!ZVStringUnicodeCopy(p_text, m_wide))
                    {
                        m_wide = nullptr;
                        ZVValueRelease(m_wide_source);
                        m_wide_source = nullptr;
                        return false;
                    }
                }
                t_subject = m_wide;
            }
            // p_range was measured on p_text but is applied to the wide copy unchanged, which
            // relies on each native character becoming exactly one UTF-16 unit.
            t_matched = ZVRegexMatchAlone(m_record, t_subject, p_range.offset, p_range.length);
        }
        // A match given up at the limit is raised as an error; taken as a plain "no match", it
        // would drop the piece, or keep it in an inverted filter, without a word.
        if (ZVRegexHitMatchLimit())
            x_context.Throw(kZVExecErrorRegexPattern, ZVRegexGetLastError());
        return t_matched;
    }

  private:
    ZVStringRef m_pattern;
    ZVStringRef m_normalised_pattern = nullptr;
    ZVRegexMatchRecord *m_record = nullptr;
    bool m_normalise = false;
    // The last native text matched, and its UTF-16 copy.
    ZVStringRef m_wide_source = nullptr;
    ZVStringRef m_wide = nullptr;
};

// Tests a candidate by storing it in the engine's each variable and evaluating the script's
// expression, which reads the candidate from there.
class WhereMatcher : public Matcher
{
  public:
    explicit WhereMatcher(ZVExpression *p_where) : m_where(p_where) {}
    bool Prepare(ZVExecContext &) override { return ZVEngineGetEachVariable() != nullptr; }
    bool Match(ZVExecContext &x_context, ZVStringRef p_text, ZVRange p_range) override
    {
        ZVAutoRelease<ZVStringRef> t_piece;
        if (!ZVStringCopySubstring(p_text, p_range, t_piece.Out()))
            return false;
        return MatchValue(x_context, t_piece.Get());
    }
    bool MatchValue(ZVExecContext &x_context, ZVValueRef p_value)
    {
        ZVVariable *t_each = ZVEngineGetEachVariable();
        if (t_each == nullptr || !t_each->SetValue(p_value))
            return false;
        // The walkers stop as soon as the context has an error, so the status from before the test
        // is put back whatever the expression did. A candidate whose test fails is then just
        // unmatched, which in an inverted filter means that it is kept.
        ZVExecStatus t_status = x_context.GetStatus();
        bool t_true = false;
        bool t_evaluated;
        {
            // A candidate whose test fails counts as no match; its errors are not the filter's.
            ZVErrorSuppression t_suppress;
            t_evaluated = x_context.EvalExprAsBool(m_where, 0, t_true);
        }
        x_context.SetStatus(t_status);
        return t_evaluated && t_true;
    }

  private:
    ZVExpression *m_where;
};

// Walks the lines or items of the text and keeps the pieces the matcher accepts (or rejects, inverted).
void FilterText(ZVExecContext &x_context, ZVStringRef p_text, Matcher &x_matcher, bool p_invert, bool p_items,
                ZVStringRef &r_result)
{
    r_result = nullptr;
    // Returns before Prepare, so a malformed regular expression is not reported for an empty text.
    // FilterArray has no such shortcut and prepares its matcher even for an empty array.
    if (ZVStringIsEmpty(p_text))
    {
        // Retained because the caller receives a reference of its own, as it does for a result
        // built below.
        r_result = ZVStringRef(ZVValueRetain(kZVEmptyString));
        return;
    }
    if (!x_matcher.Prepare(x_context))
    {
        if (!x_context.HasError())
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVStringRef t_delimiter = p_items ? x_context.GetItemDelimiter() : x_context.GetLineDelimiter();
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    ZVAutoRelease<ZVStringRef> t_kept;
    if (!ZVStringCreateMutable(0, t_kept.Out()))
    {
        x_context.Throw(kZVExecErrorFilterGrow);
        return;
    }
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_start = 0;
    bool t_any = false;
    for (;;)
    {
        ZVRange t_found;
        // An empty delimiter is not searched for, which makes the whole text a single candidate.
        bool t_has_delimiter = !ZVStringIsEmpty(t_delimiter) &&
                               ZVStringFind(p_text, ZVRangeMake(t_start, t_length - t_start), t_delimiter, t_options,
                                            t_found);
        uint32_t t_end = t_has_delimiter ? t_found.offset : t_length;
        ZVRange t_piece = ZVRangeMake(t_start, t_end - t_start);
        bool t_match = x_matcher.Match(x_context, p_text, t_piece);
        if (x_context.HasError())
            return;
        // Kept when the answer differs from p_invert: accepted pieces in a plain filter, refused
        // ones in an inverted one. Filtering the items of "a,b,,c," by "b" inverted tests "a",
        // "b", an empty piece and "c", and gives "a,,c".
        if (t_match != p_invert)
        {
            // t_any records that a piece was kept, which the length of t_kept can't tell: if the
            // first kept piece is empty, as in ",a", the delimiter before "a" is still due. Pieces
            // are joined with the delimiter itself, not with the text that was found.
            if ((t_any && !ZVStringAppend(t_kept.Get(), t_delimiter)) ||
                !ZVStringAppendSubstring(t_kept.Get(), p_text, t_piece))
            {
                x_context.Throw(kZVExecErrorFilterGrow);
                return;
            }
            t_any = true;
        }
        if (!t_has_delimiter)
            break;
        // Steps over the length actually found, since a search under the comparison options need
        // not match text of the delimiter's own length.
        t_start = t_found.offset + t_found.length;
        // A delimiter at the very end leaves no last piece.
        if (t_start >= t_length)
            break;
    }
    if (!ZVStringCopy(t_kept.Get(), r_result))
        x_context.Throw(kZVExecErrorFilterGrow);
}

// Tests the keys or the elements of p_array and removes the refused entries from a copy, so the
// surviving entries keep their keys.
void FilterArray(ZVExecContext &x_context, ZVArrayRef p_array, Matcher &x_matcher, bool p_invert, bool p_keys,
                 ZVArrayRef &r_result)
{
    r_result = nullptr;
    if (!x_matcher.Prepare(x_context))
    {
        if (!x_context.HasError())
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVAutoRelease<ZVArrayRef> t_copy;
    if (!ZVArrayMutableCopy(p_array, t_copy.Out()))
    {
        x_context.Throw(kZVExecErrorFilterGrow);
        return;
    }
    bool t_case = x_context.GetCaseSensitive();
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_element = nullptr;
    // Walks the original while removals go to the copy, so the iteration position is not disturbed
    // by them.
    while (ZVArrayIterate(p_array, t_position, t_key, t_element))
    {
        ZVAutoRelease<ZVStringRef> t_text;
        // Retained because t_text releases its string at the end of each round, whichever branch
        // filled it.
        if (p_keys)
            t_text.Out() = ZVStringRef(ZVValueRetain(ZVNameGetString(t_key)));
        else if (!x_context.ConvertToString(t_element, t_text.Out()))
        {
            // An element with no text form (an array) cannot match.
            x_context.SetStatus(kZVExecStatusNormal);
            t_text.Out() = ZVStringRef(ZVValueRetain(kZVEmptyString));
        }
        bool t_match = x_matcher.Match(x_context, t_text.Get(), ZVRangeMake(0, ZVStringGetLength(t_text.Get())));
        if (x_context.HasError())
            return;
        // The reverse of the test in FilterText, because here the unwanted entries are taken out
        // instead of the wanted ones being added.
        if (t_match == p_invert && !ZVArrayRemoveValue(t_copy.Get(), t_case, t_key))
        {
            x_context.Throw(kZVExecErrorFilterGrow);
            return;
        }
    }
    if (!ZVArrayCopy(t_copy.Get(), r_result))
        x_context.Throw(kZVExecErrorFilterGrow);
}

} // namespace

// Gives other code the same matcher for unichar_t text. Lengths are in code units, and no
// terminator is needed.
bool ZVU_wildcard_match(const unichar_t *p_pattern, uint32_t p_pattern_length, const unichar_t *p_text,
                        uint32_t p_text_length, bool p_caseless)
{
    return WildcardMatch(p_pattern, p_pattern_length, p_text, p_text_length, p_caseless);
}

void ZVStringsExecFilterWildcard(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern, bool p_invert,
                                 bool p_items, ZVStringRef &r_result)
{
    WildcardMatcher t_matcher(p_pattern);
    FilterText(x_context, p_text, t_matcher, p_invert, p_items, r_result);
}

// A pattern that does not compile is thrown as kZVExecErrorRegexPattern before any piece is
// tested, and r_result is then null.
void ZVStringsExecFilterRegex(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern, bool p_invert,
                              bool p_items, ZVStringRef &r_result)
{
    RegexMatcher t_matcher(p_pattern);
    FilterText(x_context, p_text, t_matcher, p_invert, p_items, r_result);
}

// p_where is evaluated once for each line or item, so any side effects it has are repeated for
// each candidate.
void ZVStringsExecFilterWhere(ZVExecContext &x_context, ZVStringRef p_text, ZVExpression *p_where, bool p_invert,
                              bool p_items, ZVStringRef &r_result)
{
    WhereMatcher t_matcher(p_where);
    FilterText(x_context, p_text, t_matcher, p_invert, p_items, r_result);
}

void ZVArraysExecFilterWildcard(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_pattern, bool p_invert,
                                bool p_keys, ZVArrayRef &r_result)
{
    WildcardMatcher t_matcher(p_pattern);
    FilterArray(x_context, p_array, t_matcher, p_invert, p_keys, r_result);
}

void ZVArraysExecFilterRegex(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_pattern, bool p_invert,
                             bool p_keys, ZVArrayRef &r_result)
{
    RegexMatcher t_matcher(p_pattern);
    FilterArray(x_context, p_array, t_matcher, p_invert, p_keys, r_result);
}

// The expression sees each candidate as a string, even where the array element is of another type,
// because FilterArray converts it first.
void ZVArraysExecFilterWhere(ZVExecContext &x_context, ZVArrayRef p_array, ZVExpression *p_where, bool p_invert,
                             bool p_keys, ZVArrayRef &r_result)
{
    WhereMatcher t_matcher(p_where);
    FilterArray(x_context, p_array, t_matcher, p_invert, p_keys, r_result);
}
