#include "engine/text/prepared_paragraph_records.h"

#include "engine/text/paragraph.h"
#include "platform/parallel_tasks.h"

namespace
{
std::vector<ZVPreparedRing> s_rings;
// Whether the rings are a save's: between saves they are kept empty, their storage for the next.
bool s_active = false;
// Whether the helpers' run writing the rings is going.
bool s_writing = false;
// Storage beyond this is given back when the save ends.
constexpr size_t kZVPreparedKeptBytes = size_t(8) << 20;
// The next paragraph in turn: a field saves its paragraphs in the order of its ring, which is the order
// they were written in; another order looks the ring up by its first paragraph.
uint32_t s_ring = 0;
uint32_t s_paragraph = 0;
// The paragraphs the takes will come to are asked for ahead of them: the save's walk meets each paragraph
// object once, long after the helpers did, so in a big stack it is out of the caches, and a miss a
// paragraph was most of the walk. The cursor runs this many paragraphs ahead of the takes.
constexpr uint32_t kZVPreparedLookAhead = 16;
uint32_t s_ahead_ring = 0;
uint32_t s_ahead_paragraph = 0;
uint32_t s_ahead = 0;

void s_ahead_from(uint32_t p_ring, uint32_t p_paragraph)
{
    s_ahead_ring = p_ring;
    s_ahead_paragraph = p_paragraph;
    s_ahead = 0;
}

// Whether the ring's writing has returned, without waiting for it.
bool s_ring_whole(uint32_t p_ring)
{
    return !s_writing || ZVParallelTasksDone(p_ring);
}

// Waits for the ring's writing, if it has not returned yet.
void s_await_ring(uint32_t p_ring)
{
    if (!s_ring_whole(p_ring))
        ZVParallelTasksAwait(p_ring);
}

// Waits for every ring's writing and ends the helpers' run.
void s_end_writing()
{
    if (!s_writing)
        return;
    ZVParallelTasksEnd();
    s_writing = false;
}

void s_look_ahead()
{
    // Only into rings already written: the helpers may still be filling the others' lists.
    while (s_ahead < kZVPreparedLookAhead && s_ahead_ring < s_rings.size() && s_ring_whole(s_ahead_ring))
    {
        const std::vector<ZVPreparedParagraph> &t_paragraphs = s_rings[s_ahead_ring].paragraphs;
        if (s_ahead_paragraph < t_paragraphs.size())
        {
            // Both lines a paragraph may straddle: its links and runs, and its attributes.
            const char *t_object = reinterpret_cast<const char *>(t_paragraphs[s_ahead_paragraph].paragraph);
            __builtin_prefetch(t_object);
            __builtin_prefetch(t_object + sizeof(ZVParagraph) - 1);
            s_ahead += 1;
        }
        if (++s_ahead_paragraph >= t_paragraphs.size())
        {
            s_ahead_ring += 1;
            s_ahead_paragraph = 0;
        }
    }
}

bool s_in_turn(const ZVParagraph *p_paragraph)
{
    return s_ring < s_rings.size() && s_paragraph < s_rings[s_ring].paragraphs.size() &&
           s_rings[s_ring].paragraphs[s_paragraph].paragraph == p_paragraph;
}
} // namespace

std::vector<ZVPreparedRing> &ZVPreparedParagraphRecordsRings()
{
    s_ring = 0;
    s_paragraph = 0;
    s_ahead_from(0, 0);
    s_active = true;
    return s_rings;
}

void ZVPreparedParagraphRecordsWriting(bool p_begun)
{
    s_writing = p_begun;
}

void ZVPreparedParagraphRecordsSettle(const ZVParagraph *p_paragraph)
{
    if (!s_writing)
        return;
    if (s_ring < s_rings.size())
        s_await_ring(s_ring);
    if (!s_in_turn(p_paragraph))
        s_end_writing();
}

bool ZVPreparedParagraphRecordsTake(const ZVParagraph *p_paragraph, const uint8_t *&r_bytes, uint32_t &r_length)
{
    if (!s_active || s_rings.empty())
        return false;
    // The ring in turn is waited for before its list is read; a lookup reads every ring's.
    ZVPreparedParagraphRecordsSettle(p_paragraph);
    if (!s_in_turn(p_paragraph))
    {
        uint32_t t_found = 0;
        while (t_found < s_rings.size() &&
               (s_rings[t_found].paragraphs.empty() || s_rings[t_found].paragraphs[0].paragraph != p_paragraph))
            t_found++;
        if (t_found == s_rings.size())
            return false;
        s_ring = t_found;
        s_paragraph = 0;
        s_ahead_from(t_found, 0);
    }
    const ZVPreparedRing &t_ring = s_rings[s_ring];
    const ZVPreparedParagraph &t_entry = t_ring.paragraphs[s_paragraph];
    uint32_t t_start = s_paragraph == 0 ? 0 : t_ring.paragraphs[s_paragraph - 1].end;
    if (++s_paragraph == t_ring.paragraphs.size())
    {
        s_ring += 1;
        s_paragraph = 0;
    }
    // The cursor had this one counted (or starts here after a lookup).
    if (s_ahead != 0)
        s_ahead -= 1;
    else
        s_ahead_from(s_ring, s_paragraph);
    s_look_ahead();
    if (!t_ring.written || t_entry.runs != p_paragraph->PeekRuns() || t_ring.field != p_paragraph->GetOwner())
        return false;
    r_bytes = t_ring.bytes.data() + t_start;
    r_length = t_entry.end - t_start;
    return true;
}

bool ZVPreparedParagraphRecordsTakeRing(const ZVParagraph *p_first, const ZVField *p_owner, const uint8_t *&r_bytes,
                                        size_t &r_length)
{
    if (!s_active || s_ring >= s_rings.size() || s_paragraph != 0)
        return false;
    s_await_ring(s_ring);
    const ZVPreparedRing &t_ring = s_rings[s_ring];
    // A ring written whole had, for every paragraph, runs that need no merge and the ring's field as owner:
    // nothing in the save has touched them since, so its bytes are what the paragraphs' saves would write.
    if (!t_ring.written || t_ring.field != p_owner || t_ring.paragraphs.empty() ||
        t_ring.paragraphs[0].paragraph != p_first || t_ring.paragraphs[0].runs != p_first->PeekRuns())
        return false;
    r_bytes = t_ring.bytes.data();
    r_length = t_ring.length;
    s_ring += 1;
    s_ahead_from(s_ring, 0);
    return true;
}

void ZVPreparedParagraphRecordsClear()
{
    s_end_writing();
    size_t t_kept = 0;
    for (ZVPreparedRing &t_ring : s_rings)
    {
        t_ring.written = false;
        t_ring.length = 0;
        t_ring.paragraphs.clear();
        t_kept += t_ring.bytes.capacity() + t_ring.paragraphs.capacity() * sizeof(ZVPreparedParagraph);
    }
    if (t_kept > kZVPreparedKeptBytes)
        std::vector<ZVPreparedRing>().swap(s_rings);
    s_active = false;
    s_ring = 0;
    s_paragraph = 0;
    s_ahead_from(0, 0);
}
