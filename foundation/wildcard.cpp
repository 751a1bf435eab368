// The wildcard matcher: "*" any run (consecutive stars are one), "?" one codepoint, "[...]" a set that
// closes at a "]" after at least one member ("!" first negates; "a-b" is a range; a "-" before the closing
// "]" is a member); any other codepoint matches itself.
#include "foundation/wildcard.h"

#include "foundation/memory.h"

namespace
{
enum ZVWildcardTokenKind : uint8_t
{
    kZVWildcardLiteral,
    kZVWildcardAny,
    kZVWildcardStar,
    kZVWildcardSet,
};

struct ZVWildcardToken
{
    ZVWildcardTokenKind kind;
    bool negated;
    codepoint_t codepoint;
    // The members of a set: pattern codepoints [first, last).
    uint32_t first, last;
};
} // namespace

static bool ZVWildcardSetContains(const codepoint_t *p_pattern, const ZVWildcardToken &p_set, codepoint_t p_codepoint)
{
    bool t_found = false;
    uint32_t i = p_set.first;
    while (i < p_set.last && !t_found)
    {
        codepoint_t t_low = p_pattern[i];
        if (i + 2 < p_set.last && p_pattern[i + 1] == '-')
        {
            t_found = p_codepoint >= t_low && p_codepoint <= p_pattern[i + 2];
            i += 3;
        }
        else
        {
            t_found = p_codepoint == t_low;
            i += 1;
        }
    }
    return t_found != p_set.negated;
}

static bool ZVWildcardTokenMatches(const codepoint_t *p_pattern, const ZVWildcardToken &p_token,
                                   codepoint_t p_codepoint)
{
    switch (p_token.kind)
    {
    case kZVWildcardAny:
        return true;
    case kZVWildcardSet:
        return ZVWildcardSetContains(p_pattern, p_token, p_codepoint);
    case kZVWildcardLiteral:
        return p_token.codepoint == p_codepoint;
    default:
        return false;
    }
}

// Splits the pattern into tokens. Consecutive stars are one; a "[" with no closing "]" after at least one
// member is an ordinary character.
static size_t ZVWildcardTokenize(const codepoint_t *p_pattern, size_t p_length, ZVWildcardToken *r_tokens)
{
    size_t t_count = 0;
    size_t i = 0;
    while (i < p_length)
    {
        codepoint_t t_codepoint = p_pattern[i];
        ZVWildcardToken t_token{kZVWildcardLiteral, false, t_codepoint, 0, 0};
        if (t_codepoint == '*')
        {
            i += 1;
            if (t_count > 0 && r_tokens[t_count - 1].kind == kZVWildcardStar)
                continue;
            t_token.kind = kZVWildcardStar;
        }
        else if (t_codepoint == '?')
        {
            t_token.kind = kZVWildcardAny;
            i += 1;
        }
        else if (t_codepoint == '[')
        {
            size_t t_first = i + 1;
            bool t_negated = t_first < p_length && p_pattern[t_first] == '!';
            if (t_negated)
                t_first += 1;
            size_t t_close = t_first + 1;
            while (t_close < p_length && p_pattern[t_close] != ']')
                t_close += 1;
            if (t_close < p_length)
            {
                t_token.kind = kZVWildcardSet;
                t_token.negated = t_negated;
                t_token.first = uint32_t(t_first);
                t_token.last = uint32_t(t_close);
                i = t_close + 1;
            }
            else
                i += 1;
        }
        else
            i += 1;
        r_tokens[t_count++] = t_token;
    }
    return t_count;
}

// Every token but "*" matches exactly one codepoint, so the latest star alone need be retried: on a
// mismatch the text resumes one codepoint further than that star's last try. Earlier stars can never do
// better, which bounds the work by text length times pattern length.
static bool ZVWildcardMatchTokens(const codepoint_t *p_pattern, const ZVWildcardToken *p_tokens,
                                  size_t p_token_count, const codepoint_t *p_text, size_t p_text_length)
{
    size_t t_text = 0, t_token = 0;
    size_t t_star = SIZE_MAX, t_star_text = 0;
    while (t_text < p_text_length)
    {
        if (t_token < p_token_count && p_tokens[t_token].kind == kZVWildcardStar)
        {
            t_star = t_token++;
            t_star_text = t_text;
        }
        else if (t_token < p_token_count && ZVWildcardTokenMatches(p_pattern, p_tokens[t_token], p_text[t_text]))
        {
            t_token += 1;
            t_text += 1;
        }
        else if (t_star != SIZE_MAX)
        {
            t_token = t_star + 1;
            t_text = ++t_star_text;
        }
        else
            return false;
    }
    while (t_token < p_token_count && p_tokens[t_token].kind == kZVWildcardStar)
        t_token += 1;
    return t_token == p_token_count;
}

bool ZVWildcardMatchCodepoints(const codepoint_t *p_text, size_t p_text_length, const codepoint_t *p_pattern,
                               size_t p_pattern_length)
{
    ZVWildcardToken t_local[64];
    ZVWildcardToken *t_tokens = t_local;
    if (p_pattern_length > 64 && !ZVMemoryAllocate(p_pattern_length * sizeof(ZVWildcardToken), t_tokens))
        return false;
    size_t t_token_count = ZVWildcardTokenize(p_pattern, p_pattern_length, t_tokens);
    bool t_match = ZVWildcardMatchTokens(p_pattern, t_tokens, t_token_count, p_text, p_text_length);
    if (t_tokens != t_local)
        ZVMemoryDeallocate(t_tokens);
    return t_match;
}
