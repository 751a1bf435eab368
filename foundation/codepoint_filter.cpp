// Codepoint filter chains: sources over native and UTF-16 runs, the fold and the normalising filters.
#include "foundation/codepoint_filter.h"

#include <new>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include "foundation/unicode.h"

// A neighbour's back pointer is cleared only while it still points here, so a neighbour that has
// since been linked to another element keeps its new link. Neighbours are not owned and are never
// deleted.
ZVCodepointFilter::~ZVCodepointFilter()
{
    if (m_upstream != nullptr && m_upstream->m_downstream == this)
        m_upstream->m_downstream = nullptr;
    if (m_downstream != nullptr && m_downstream->m_upstream == this)
        m_downstream->m_upstream = nullptr;
}

bool ZVCodepointFilter::AttachNext(ZVCodepointFilter *p_next)
{
    // Both directions are set together, because reads follow m_upstream while the destructor needs
    // either link to unhook the element. A null p_next only clears this side.
    m_downstream = p_next;
    if (p_next != nullptr)
        p_next->m_upstream = this;
    return true;
}

bool ZVCodepointFilter::AttachSource(ZVCodepointFilter *p_source)
{
    m_upstream = p_source;
    if (p_source != nullptr)
        p_source->m_downstream = this;
    return true;
}

// ---- UTF-16 source.

ZVUTF16Source::ZVUTF16Source(const unichar_t *p_text, uint32_t p_length, bool p_reverse)
    : m_text(p_text), m_length(p_length), m_reverse(p_reverse)
{
}

// The number of units of the codepoint that starts (in reverse: ends) after p_position consumed units.
uint32_t ZVUTF16Source::UnitsAt(uint32_t p_position) const
{
    // Past the end the answer is 1 rather than 0, and m_text is not read.
    if (p_position >= m_length)
        return 1;
    if (!m_reverse)
    {
        // A pair counts as two units only when both halves lie inside the text; a high surrogate
        // in the last position is a single unit.
        if (ZVUnicodeIsHighSurrogate(m_text[p_position]) && p_position + 1 < m_length &&
            ZVUnicodeIsLowSurrogate(m_text[p_position + 1]))
            return 2;
        return 1;
    }
    // In reverse the read point is the last unit not yet consumed. With units 0061 D83D DE00 and
    // position 0, the index is 2, a low surrogate preceded by its high half, so 2 units are taken;
    // position 2 then gives index 0.
    uint32_t t_index = m_length - 1 - p_position;
    if (ZVUnicodeIsLowSurrogate(m_text[t_index]) && t_index > 0 && ZVUnicodeIsHighSurrogate(m_text[t_index - 1]))
        return 2;
    return 1;
}

codepoint_t ZVUTF16Source::GetCodepoint()
{
    // The end value can also occur as a real unit in the text, so HasData is what tells the end.
    if (m_position >= m_length)
    {
        m_is_pair = false;
        return 0xFFFF;
    }
    if (!m_reverse)
    {
        unichar_t t_unit = m_text[m_position];
        if (ZVUnicodeIsHighSurrogate(t_unit) && m_position + 1 < m_length &&
            ZVUnicodeIsLowSurrogate(m_text[m_position + 1]))
        {
            m_is_pair = true;
            return ZVUnicodeCombineSurrogates(t_unit, m_text[m_position + 1]);
        }
        m_is_pair = false;
        // An unpaired surrogate is passed on as its own value, one unit long.
        return t_unit;
    }
    uint32_t t_index = m_length - 1 - m_position;
    unichar_t t_unit = m_text[t_index];
    if (ZVUnicodeIsLowSurrogate(t_unit) && t_index > 0 && ZVUnicodeIsHighSurrogate(m_text[t_index - 1]))
    {
        m_is_pair = true;
        // The text is walked backwards, but the high half still lies at the lower index and goes
        // first.
        return ZVUnicodeCombineSurrogates(m_text[t_index - 1], t_unit);
    }
    m_is_pair = false;
    return t_unit;
}

void ZVUTF16Source::Advance()
{
    if (m_position < m_length)
        m_position += UnitsAt(m_position);
    if (m_position > m_length)
        m_position = m_length;
}

bool ZVUTF16Source::HasData()
{
    return m_position < m_length;
}

void ZVUTF16Source::MarkText()
{
    m_marked_position = m_position;
}

uint32_t ZVUTF16Source::GetMarkedLength()
{
    // A negative mark means MarkText was never called. The field is 64 bits wide so that -1 stays
    // distinct from every 32-bit position.
    if (m_marked_position < 0)
        return 0;
    uint32_t t_position = uint32_t(m_marked_position);
    if (t_position >= m_length)
        return m_length;
    // The mark holds the position before the codepoint, so its own units are added here: a mark at
    // 4 on a surrogate pair gives 6.
    return t_position + UnitsAt(t_position);
}

uint32_t ZVUTF16Source::GetPosition()
{
    return m_position;
}

bool ZVUTF16Source::AttachSource(ZVCodepointFilter *)
{
    // A source is the upstream end of a chain, so the request is refused and no link changes.
    return false;
}

// ---- Native source.

ZVNativeSource::ZVNativeSource(const char_t *p_text, uint32_t p_length, bool p_reverse)
    : m_text(reinterpret_cast<const byte_t *>(p_text)), m_length(p_length), m_reverse(p_reverse)
{
}

codepoint_t ZVNativeSource::GetCodepoint()
{
    // A zero byte in the text may read the same as the end, so loops must test HasData.
    if (m_position >= m_length)
        return 0;
    byte_t t_byte = m_reverse ? m_text[m_length - 1 - m_position] : m_text[m_position];
    return ZVUnicodeMapFromWindows1252(t_byte);
}

void ZVNativeSource::Advance()
{
    if (m_position < m_length)
        m_position += 1;
}

bool ZVNativeSource::HasData()
{
    return m_position < m_length;
}

void ZVNativeSource::MarkText()
{
    m_marked_position = m_position;
}

uint32_t ZVNativeSource::GetMarkedLength()
{
    if (m_marked_position < 0)
        return 0;
    uint32_t t_position = uint32_t(m_marked_position);
    // Every native character is one unit, so the marked one adds exactly 1.
    return t_position >= m_length ? m_length : t_position + 1;
}

uint32_t ZVNativeSource::GetPosition()
{
    return m_position;
}

bool ZVNativeSource::AttachSource(ZVCodepointFilter *)
{
    return false;
}

// ---- Fold filter.

codepoint_t ZVFoldFilter::GetCodepoint()
{
    codepoint_t t_codepoint = m_upstream->GetCodepoint();
    // ASCII is by far the common case and folds by one bit.
    if (t_codepoint < 0x80)
        return (t_codepoint >= 'A' && t_codepoint <= 'Z') ? t_codepoint + 0x20 : t_codepoint;
    // Simple folding maps one codepoint to one codepoint, which is why this filter needs no
    // buffer. U+00DF, for example, stays as it is instead of becoming two letters.
    return u_foldCase(UChar32(t_codepoint), U_FOLD_CASE_DEFAULT);
}

void ZVFoldFilter::Advance()
{
    m_upstream->Advance();
}

bool ZVFoldFilter::HasData()
{
    return m_upstream->HasData();
}

void ZVFoldFilter::MarkText()
{
    m_upstream->MarkText();
}

uint32_t ZVFoldFilter::GetMarkedLength()
{
    // Lengths and positions count source units, which folding does not alter, so upstream's answer
    // holds unchanged.
    return m_upstream->GetMarkedLength();
}

uint32_t ZVFoldFilter::GetPosition()
{
    return m_upstream->GetPosition();
}

// ---- Normalising filter.

static bool ZVCodepointStartsRun(codepoint_t p_codepoint)
{
    // White space is tested as well because characters such as line feed are not grapheme bases,
    // yet must not be joined to the run before them.
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_GRAPHEME_BASE) ||
           u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_WHITE_SPACE);
}

// Reads the next run from upstream: one codepoint, then every following one up to (forward: before; in
// reverse: after and including) a codepoint that starts a run of its own, within the raw limit. The run
// is normalised to NFC in forward order.
bool ZVNormaliseFilter::Refill()
{
    m_count = 0;
    m_served = 0;
    // The start is taken before upstream moves; together with m_end it ties the buffered run to
    // its source units.
    m_start = m_upstream->GetPosition();
    m_end = m_start;
    if (!m_upstream->HasData())
        return false;

    UChar32 t_raw[kRawLimit];
    uint32_t t_raw_count = 0, t_raw_units = 0;
    while (m_upstream->HasData())
    {
        codepoint_t t_codepoint = m_upstream->GetCodepoint();
        uint32_t t_units = t_codepoint > 0xFFFF ? 2 : 1;
        // The limit counts UTF-16 units, not codepoints, because t_input has room for kRawLimit
        // units and is filled without a bounds check. A codepoint that does not fit is left
        // unconsumed and opens the next run. The first always fits, so each refill makes progress.
        if (t_raw_units + t_units > kRawLimit)
            break;
        bool t_starts_run = ZVCodepointStartsRun(t_codepoint);
        // Going forward, the next base is seen before it is consumed and stays upstream for the
        // next run.
        if (!m_reverse && t_raw_count > 0 && t_starts_run)
            break;
        t_raw[t_raw_count++] = UChar32(t_codepoint);
        t_raw_units += t_units;
        m_upstream->Advance();
        // In reverse the marks arrive before their base, so the base is consumed and then closes
        // the run.
        if (m_reverse && t_starts_run)
            break;
    }
    m_end = m_upstream->GetPosition();

    UChar t_input[kRawLimit];
    uint32_t t_input_length = 0;
    for (uint32_t i = 0; i < t_raw_count; i++)
    {
        // Reverse runs were collected backwards and are flipped here, since a mark composes only
        // with a base before it. U+0301 then U+0065 becomes U+0065 U+0301, which normalises to
        // U+00E9.
        UChar32 t_codepoint = m_reverse ? t_raw[t_raw_count - 1 - i] : t_raw[i];
        U16_APPEND_UNSAFE(t_input, t_input_length, t_codepoint);
    }

    UErrorCode t_status = U_ZERO_ERROR;
    const UNormalizer2 *t_nfc = unorm2_getNFCInstance(&t_status);
    int32_t t_length = U_SUCCESS(t_status) ? unorm2_normalize(t_nfc, t_input, int32_t(t_input_length), m_buffer,
                                                              int32_t(kBufferSize), &t_status)
                                           : 0;
    // An output too long for m_buffer is reported as a failure too, so it also takes the fallback;
    // the raw run always fits, as the buffer is three times its limit.
    if (U_FAILURE(t_status) || t_length <= 0)
    {
        // The run passes through unnormalised rather than being lost.
        for (uint32_t i = 0; i < t_input_length; i++)
            m_buffer[i] = t_input[i];
        t_length = int32_t(t_input_length);
    }
    m_count = uint32_t(t_length);
    return m_count > 0;
}

// Units of the codepoint at the read point, which lies at m_served units from the buffer's start (forward)
// or end (reverse).
uint32_t ZVNormaliseFilter::CurrentUnits() const
{
    if (m_served >= m_count)
        return 1;
    if (!m_reverse)
        return (U16_IS_LEAD(m_buffer[m_served]) && m_served + 1 < m_count && U16_IS_TRAIL(m_buffer[m_served + 1]))
                   ? 2
                   : 1;
    // The buffer is in forward order in both directions, so a reverse chain serves it from its
    // end.
    uint32_t t_index = m_count - 1 - m_served;
    return (U16_IS_TRAIL(m_buffer[t_index]) && t_index > 0 && U16_IS_LEAD(m_buffer[t_index - 1])) ? 2 : 1;
}

codepoint_t ZVNormaliseFilter::GetCodepoint()
{
    // Runs are loaded only when needed, so even a peek may move upstream to the end of the next
    // run.
    if (m_served >= m_count && !Refill())
        return 0xFFFF;
    if (!m_reverse)
    {
        unichar_t t_unit = m_buffer[m_served];
        if (CurrentUnits() == 2)
            return ZVUnicodeCombineSurrogates(t_unit, m_buffer[m_served + 1]);
        return t_unit;
    }
    uint32_t t_index = m_count - 1 - m_served;
    if (CurrentUnits() == 2)
        return ZVUnicodeCombineSurrogates(m_buffer[t_index - 1], m_buffer[t_index]);
    return m_buffer[t_index];
}

void ZVNormaliseFilter::Advance()
{
    if (m_served >= m_count && !Refill())
        return;
    m_served += CurrentUnits();
}

bool ZVNormaliseFilter::HasData()
{
    // Data left upstream is enough for true, because a refill with input always yields at least
    // one unit.
    return m_served < m_count || m_upstream->HasData();
}

// A position inside a run is approximate: the run was normalised as a whole, so only its two ends map
// exactly onto source units.
uint32_t ZVNormaliseFilter::PositionAfter(uint32_t p_served) const
{
    if (p_served >= m_count)
        return m_end;
    uint32_t t_position = m_start + p_served;
    // The clamp matters when a run grew in NFC: one source unit normalised to two, starting at 0,
    // gives 1 after the first unit, not beyond the run's end.
    return t_position < m_end ? t_position : m_end;
}

void ZVNormaliseFilter::MarkText()
{
    if (m_served >= m_count && !Refill())
    {
        m_marked_length = m_upstream->GetPosition();
        return;
    }
    // The current codepoint is included. For U+0065 U+0301 at the start, the buffer holds one
    // unit, so serving it reaches the run's end and the mark is 2.
    m_marked_length = PositionAfter(m_served + CurrentUnits());
}

uint32_t ZVNormaliseFilter::GetMarkedLength()
{
    return m_marked_length;
}

uint32_t ZVNormaliseFilter::GetPosition()
{
    // While a run is partly served, upstream already stands at its end, so its position is correct
    // only once the buffer is used up.
    if (m_served >= m_count)
        return m_upstream->GetPosition();
    return PositionAfter(m_served);
}

// ---- Chains.

void ZVCodepointFilterChain::Build(const void *p_text, uint32_t p_length, bool p_native, ZVStringOptions p_options,
                                   bool p_reverse)
{
    if (p_text == nullptr)
        p_length = 0;
    m_is_native = p_native;
    if (p_native)
    {
        // The elements sit in unions and are not constructed on their own, so each one needed is
        // built in place. m_top then points into this object.
        new (&m_native) ZVNativeSource(static_cast<const char_t *>(p_text), p_length, p_reverse);
        m_top = &m_native;
    }
    else
    {
        new (&m_utf16) ZVUTF16Source(static_cast<const unichar_t *>(p_text), p_length, p_reverse);
        m_top = &m_utf16;
    }
    if (p_options == kZVStringOptionCaseless || p_options == kZVStringOptionCaselessNormalised)
    {
        new (&m_fold) ZVFoldFilter();
        m_has_fold = true;
        m_fold.AttachSource(m_top);
        m_top = &m_fold;
    }
    // Normalising sits above folding, so it composes codepoints already folded: U+0045 U+0301
    // folds to U+0065 U+0301 and is served as U+00E9.
    if (!p_native && (p_options == kZVStringOptionNormalised || p_options == kZVStringOptionCaselessNormalised))
    {
        new (&m_normalise) ZVNormaliseFilter(p_reverse);
        m_has_normalise = true;
        m_normalise.AttachSource(m_top);
        m_top = &m_normalise;
    }
}

ZVCodepointFilterChain::ZVCodepointFilterChain(const void *p_text, uint32_t p_length, bool p_native,
                                               ZVStringOptions p_options, bool p_reverse)
{
    Build(p_text, p_length, p_native, p_options, p_reverse);
}

ZVCodepointFilterChain::~ZVCodepointFilterChain()
{
    // Union members are not destroyed automatically, so the flags record which were built. Going
    // from the top down, each element unhooks from an upstream neighbour that still exists.
    if (m_has_normalise)
        m_normalise.~ZVNormaliseFilter();
    if (m_has_fold)
        m_fold.~ZVFoldFilter();
    if (m_is_native)
        m_native.~ZVNativeSource();
    else
        m_utf16.~ZVUTF16Source();
}
