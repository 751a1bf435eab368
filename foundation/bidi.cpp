// Embedding levels of one paragraph.
//
// This is a deliberately simplified form of the bidirectional algorithm, and layout depends on its exact
// results: every level run is its own isolating run sequence (text inside an isolate does not join the text
// around it), bracket pairs are not resolved, the start and end classes of a sequence come from the
// paragraph level rather than the neighbouring runs, paragraph separators keep level 0, isolate initiators
// and PDI are never overridden, an FSI looks for its first strong character in all the rest of the text, and
// the embedding limit counts stack entries rather than level values.
#include "foundation/bidi.h"

#include <algorithm>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"

namespace
{
// Bidi_Class values, as the character properties number them.
enum BidiClass : uint8_t
{
    kL = 0,
    kR = 1,
    kEN = 2,
    kES = 3,
    kET = 4,
    kAN = 5,
    kCS = 6,
    kB = 7,
    kS = 8,
    kWS = 9,
    kON = 10,
    kLRE = 11,
    kLRO = 12,
    kAL = 13,
    kRLE = 14,
    kRLO = 15,
    kPDF = 16,
    kNSM = 17,
    kBN = 18,
    kFSI = 19,
    kLRI = 20,
    kRLI = 21,
    kPDI = 22,
};

constexpr uint32_t kStackSize = 256;
// Pushes stop at this many entries above the paragraph entry, which keeps levels below 256 too.
constexpr uint32_t kMaxPushedEntries = 125;

struct StackEntry
{
    uint8_t level;
    uint8_t override_status;  // 0 neutral, 1 left-to-right, 2 right-to-left
    bool isolate;
};

// One class of the first-strong scan: 1 for a right-to-left strong class, 0 for a left-to-right one, -1 to
// go on. Isolates opened by LRI or RLI are passed over (FSI does not open one); x_depth counts them.
int FirstStrongStep(int32_t p_class, uint32_t &x_depth)
{
    if (p_class == kLRI || p_class == kRLI)
        x_depth++;
    else if (p_class == kPDI)
    {
        if (x_depth > 0)
            x_depth--;
    }
    else if (x_depth == 0)
    {
        if (p_class == kL)
            return 0;
        if (p_class == kR || p_class == kAL)
            return 1;
    }
    return -1;
}

// The first-strong scan over a run of classes; the end gives false.
template <typename ClassAt> bool FirstStrongIsRightToLeft(uint32_t p_start, uint32_t p_end, ClassAt p_class_at)
{
    uint32_t t_depth = 0;
    for (uint32_t i = p_start; i < p_end; i++)
    {
        int t_strong = FirstStrongStep(p_class_at(i), t_depth);
        if (t_strong >= 0)
            return t_strong == 1;
    }
    return false;
}

bool IsIsolateControl(uint8_t p_class)
{
    return p_class == kFSI || p_class == kLRI || p_class == kRLI || p_class == kPDI;
}

bool IsNeutral(uint8_t p_class)
{
    return p_class == kB || p_class == kS || p_class == kWS || p_class == kON || IsIsolateControl(p_class);
}

// The direction a strong or number class lends to neutrals next to it.
uint8_t StrongDirection(uint8_t p_class)
{
    return p_class == kL ? kL : kR;
}

uint8_t LeastOddAbove(uint8_t p_level)
{
    return uint8_t((p_level + 1) | 1);
}

uint8_t LeastEvenAbove(uint8_t p_level)
{
    return uint8_t((p_level + 2) & ~1);
}

// Steps through one isolating run sequence [start, end) passing over BN.
class Sequence
{
  public:
    Sequence(uint8_t *p_classes, uint32_t p_start, uint32_t p_end) : m_classes(p_classes), m_start(p_start), m_end(p_end)
    {
    }

    // The next index at or after i that is not BN, or end.
    uint32_t Forward(uint32_t i) const
    {
        while (i < m_end && m_classes[i] == kBN)
            i++;
        return i;
    }

    // The nearest index before i that is not BN, or end when there is none.
    uint32_t Backward(uint32_t i) const
    {
        while (i > m_start)
        {
            i--;
            if (m_classes[i] != kBN)
                return i;
        }
        return m_end;
    }

    uint32_t Start() const { return m_start; }
    uint32_t End() const { return m_end; }

  private:
    uint8_t *m_classes;
    uint32_t m_start;
    uint32_t m_end;
};

void ResolveSequence(uint8_t *x_classes, uint8_t *x_levels, uint32_t p_start, uint32_t p_end, uint8_t p_sos,
                     uint8_t p_eos)
{
    Sequence t_seq(x_classes, p_start, p_end);
    uint8_t *c = x_classes;

    // W1: non-spacing marks take the class before them.
    uint8_t t_previous = p_sos;
    for (uint32_t i = t_seq.Forward(p_start); i < p_end; i = t_seq.Forward(i + 1))
    {
        if (c[i] == kNSM)
            c[i] = IsIsolateControl(t_previous) ? uint8_t(kON) : t_previous;
        t_previous = c[i];
    }

    // W2: European digits after Arabic letters are Arabic digits.
    uint8_t t_strong = p_sos;
    for (uint32_t i = t_seq.Forward(p_start); i < p_end; i = t_seq.Forward(i + 1))
    {
        if (c[i] == kL || c[i] == kR || c[i] == kAL)
            t_strong = c[i];
        else if (c[i] == kEN && t_strong == kAL)
            c[i] = kAN;
    }

    // W3.
    for (uint32_t i = p_start; i < p_end; i++)
        if (c[i] == kAL)
            c[i] = kR;

    // W4: one separator between two numbers of a kind joins them.
    for (uint32_t i = t_seq.Forward(p_start); i < p_end; i = t_seq.Forward(i + 1))
    {
        if (c[i] != kES && c[i] != kCS)
            continue;
        uint32_t t_before = t_seq.Backward(i), t_after = t_seq.Forward(i + 1);
        if (t_before == p_end || t_after == p_end)
            continue;
        if (c[t_before] == kEN && c[t_after] == kEN)
            c[i] = kEN;
        else if (c[i] == kCS && c[t_before] == kAN && c[t_after] == kAN)
            c[i] = kAN;
    }

    // W5: terminators next to a European number join it.
    for (uint32_t i = t_seq.Forward(p_start); i < p_end;)
    {
        if (c[i] != kET)
        {
            i = t_seq.Forward(i + 1);
            continue;
        }
        uint32_t t_run_end = i;
        while (t_run_end < p_end && (c[t_run_end] == kET || c[t_run_end] == kBN))
            t_run_end++;
        uint32_t t_before = t_seq.Backward(i);
        uint32_t t_after = t_seq.Forward(t_run_end);
        bool t_joins = (t_before != p_end && c[t_before] == kEN) || (t_after < p_end && c[t_after] == kEN);
        if (t_joins)
            for (uint32_t j = i; j < t_run_end; j++)
                if (c[j] == kET)
                    c[j] = kEN;
        i = t_seq.Forward(t_run_end);
    }

    // W6.
    for (uint32_t i = p_start; i < p_end; i++)
        if (c[i] == kES || c[i] == kET || c[i] == kCS)
            c[i] = kON;

    // W7: European digits in left-to-right context are left-to-right.
    t_strong = p_sos;
    for (uint32_t i = t_seq.Forward(p_start); i < p_end; i = t_seq.Forward(i + 1))
    {
        if (c[i] == kL || c[i] == kR)
            t_strong = c[i];
        else if (c[i] == kEN && t_strong == kL)
            c[i] = kL;
    }

    // N1 and N2: a run of neutrals between two strong sides of one direction takes it; any other takes the
    // direction of its own level.
    for (uint32_t i = t_seq.Forward(p_start); i < p_end;)
    {
        if (!IsNeutral(c[i]))
        {
            i = t_seq.Forward(i + 1);
            continue;
        }
        uint32_t t_run_end = i;
        while (t_run_end < p_end && (IsNeutral(c[t_run_end]) || c[t_run_end] == kBN))
            t_run_end++;
        uint32_t t_before = t_seq.Backward(i);
        uint8_t t_leading = t_before == p_end ? p_sos : StrongDirection(c[t_before]);
        uint8_t t_trailing = t_run_end >= p_end ? p_eos : StrongDirection(c[t_run_end]);
        for (uint32_t j = i; j < t_run_end; j++)
        {
            if (c[j] == kBN)
                continue;
            if (t_leading == t_trailing)
                c[j] = t_leading;
            else
                c[j] = (x_levels[j] & 1) != 0 ? kR : kL;
        }
        i = t_seq.Forward(t_run_end);
    }

    // I1 and I2.
    for (uint32_t i = p_start; i < p_end; i++)
    {
        if ((x_levels[i] & 1) == 0)
        {
            if (c[i] == kR)
                x_levels[i] += 1;
            else if (c[i] == kAN || c[i] == kEN)
                x_levels[i] += 2;
        }
        else if (c[i] == kL || c[i] == kEN || c[i] == kAN)
            x_levels[i] += 1;
    }
}

// The explicit rules: levels and overrides from the embedding, override and isolate controls.
void ResolveExplicit(uint8_t *x_classes, uint8_t *x_levels, uint32_t p_length, uint8_t p_paragraph_level,
                     StackEntry *x_stack)
{
    uint32_t t_top = 0;
    x_stack[0] = StackEntry{p_paragraph_level, 0, false};
    uint32_t t_overflow_isolates = 0, t_overflow_embeddings = 0, t_valid_isolates = 0;
    auto t_room = [&]() { return t_top < kMaxPushedEntries && t_overflow_isolates == 0 && t_overflow_embeddings == 0; };

    for (uint32_t i = 0; i < p_length; i++)
    {
        uint8_t t_class = x_classes[i];
        switch (t_class)
        {
        case kRLE:
        case kLRE:
        case kRLO:
        case kLRO:
        {
            bool t_odd = t_class == kRLE || t_class == kRLO;
            uint8_t t_level = t_odd ? LeastOddAbove(x_stack[t_top].level) : LeastEvenAbove(x_stack[t_top].level);
            if (t_room())
                x_stack[++t_top] =
                    StackEntry{t_level, uint8_t(t_class == kRLO ? 2 : t_class == kLRO ? 1 : 0), false};
            else if (t_overflow_isolates == 0)
                t_overflow_embeddings++;
            x_classes[i] = kBN;
            x_levels[i] = x_stack[t_top].level;
            break;
        }
        case kRLI:
        case kLRI:
        case kFSI:
        {
            if (t_class == kFSI)
            {
                t_class = FirstStrongIsRightToLeft(i + 1, p_length, [&](uint32_t j) { return x_classes[j]; }) ? kRLI
                                                                                                              : kLRI;
                x_classes[i] = t_class;
            }
            x_levels[i] = x_stack[t_top].level;
            if (t_room())
            {
                uint8_t t_level = t_class == kRLI ? LeastOddAbove(x_stack[t_top].level)
                                                  : LeastEvenAbove(x_stack[t_top].level);
                x_stack[++t_top] = StackEntry{t_level, 0, true};
                t_valid_isolates++;
            }
            else
                t_overflow_isolates++;
            break;
        }
        case kPDI:
            if (t_overflow_isolates > 0)
                t_overflow_isolates--;
            else if (t_valid_isolates > 0)
            {
                t_overflow_embeddings = 0;
                while (t_top > 0 && !x_stack[t_top].isolate)
                    t_top--;
                if (t_top > 0)
                    t_top--;
                t_valid_isolates--;
            }
            x_levels[i] = x_stack[t_top].level;
            break;
        case kPDF:
            if (t_overflow_isolates > 0)
            {
            }
            else if (t_overflow_embeddings > 0)
                t_overflow_embeddings--;
            else if (t_top > 0 && !x_stack[t_top].isolate)
                t_top--;
            x_classes[i] = kBN;
            x_levels[i] = x_stack[t_top].level;
            break;
        case kB:
            x_levels[i] = 0;
            break;
        case kBN:
            x_levels[i] = x_stack[t_top].level;
            break;
        default:
            x_levels[i] = x_stack[t_top].level;
            if (x_stack[t_top].override_status == 1)
                x_classes[i] = kL;
            else if (x_stack[t_top].override_status == 2)
                x_classes[i] = kR;
            break;
        }
    }
}
} // namespace

bool ZVBidiIsFirstStrongRightToLeft(ZVStringRef p_string, uint32_t p_start)
{
    // No native character is right-to-left or an isolate control.
    if (ZVStringIsNative(p_string))
        return false;
    const unichar_t *t_units = ZVStringResolved(p_string)->chars;
    uint32_t t_length = ZVStringGetLength(p_string);
    uint32_t t_depth = 0;
    for (uint32_t i = p_start; i < t_length; i++)
    {
        codepoint_t t_codepoint = t_units[i];
        if (ZVUnicodeIsHighSurrogate(t_codepoint) && i + 1 < t_length && ZVUnicodeIsLowSurrogate(t_units[i + 1]))
        {
            t_codepoint = ZVUnicodeCombineSurrogates(t_codepoint, t_units[i + 1]);
            i++;
        }
        int t_strong =
            FirstStrongStep(ZVUnicodeGetIntegerProperty(t_codepoint, kZVUnicodePropertyBidiClass), t_depth);
        if (t_strong >= 0)
            return t_strong == 1;
    }
    return false;
}

bool ZVBidiResolveLevels(ZVStringRef p_string, int32_t p_direction, uint8_t *&r_levels, uint32_t &r_length)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (t_length == 0)
    {
        r_levels = nullptr;
        r_length = 0;
        return true;
    }

    unichar_t *t_units = nullptr;
    uint8_t *t_classes = nullptr;
    uint8_t *t_levels = nullptr;
    StackEntry *t_stack = nullptr;
    auto t_fail = [&]() {
        ZVMemoryDeallocate(t_units);
        ZVMemoryDeallocate(t_classes);
        ZVMemoryDelete(t_levels);
        ZVMemoryDeleteArray(t_stack);
        return false;
    };
    if (!ZVMemoryAllocate(size_t(t_length) * 2, t_units) || !ZVMemoryAllocate(t_length, t_classes) ||
        !ZVMemoryNew(t_length, t_levels) || !ZVMemoryNewArray(kStackSize, t_stack))
        return t_fail();
    ZVStringGetChars(p_string, ZVRangeMake(0, t_length), t_units);
    if (!ZVUnicodeGetPropertyOfChars(t_units, t_length, kZVUnicodePropertyBidiClass, kZVUnicodeElementUInt8,
                                     t_classes))
    {
        ZVErrorThrowGeneric(ZVSTR("bidi classes could not be read"));
        return t_fail();
    }
    ZVMemoryDeallocate(t_units);
    t_units = nullptr;

    uint8_t t_paragraph_level;
    if (p_direction < 0)
        t_paragraph_level =
            FirstStrongIsRightToLeft(0, t_length, [&](uint32_t j) { return t_classes[j]; }) ? 1 : 0;
    else
        t_paragraph_level = p_direction == 0 ? 0 : 1;

    ResolveExplicit(t_classes, t_levels, t_length, t_paragraph_level, t_stack);

    // Each maximal run of one level is an isolating run sequence of its own.
    for (uint32_t t_start = 0; t_start < t_length;)
    {
        uint32_t t_end = t_start + 1;
        while (t_end < t_length && t_levels[t_end] == t_levels[t_start])
            t_end++;
        uint8_t t_level = t_levels[t_start];
        uint8_t t_sos = (std::max(t_level, t_paragraph_level) & 1) != 0 ? kR : kL;
        uint8_t t_eos = (std::max(t_levels[t_end - 1], t_paragraph_level) & 1) != 0 ? kR : kL;
        ResolveSequence(t_classes, t_levels, t_start, t_end, t_sos, t_eos);
        t_start = t_end;
    }

    ZVMemoryDeallocate(t_classes);
    ZVMemoryDeleteArray(t_stack);
    r_levels = t_levels;
    r_length = t_length;
    return true;
}
