// The logical font table of the stack file or pickle being read or written.
#include "engine/stacks/logical_font_table.h"

#include <cstring>
#include <vector>

#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_visitor.h"
#include "engine/objects/object_stream.h"
#include "engine/text/paragraph.h"
#include "engine/text/prepared_paragraph_records.h"
#include "engine/text/text_run.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "platform/parallel_tasks.h"

static ZVLogicalFontEntry *s_entries = nullptr;
static uint32_t s_count = 0;
static uint32_t s_capacity = 0;

// Finds go through a hash of the entries (open addressing, one more than the entry's index in each used
// slot, at most half of them used), since a save finds the font of every run of every field. Entries come
// into it lazily, in order, each only when no earlier one matches, so that a find gives the first match as a
// walk of the entries would (a table read from a file may name a font twice).
static uint32_t *s_slots = nullptr;
static uint32_t s_slot_count = 0;
static uint32_t s_hashed_count = 0;

static constexpr uint16_t kZVLogicalFontUnicodeBit = 0x8000;
static constexpr uint32_t kZVLogicalFontFirstSlotCount = 64;
static constexpr uint32_t kZVLogicalFontWalkedCount = 8;

void ZVLogicalFontTableClear()
{
    for (uint32_t i = 0; i < s_count; i++)
        ZVValueRelease(s_entries[i].name);
    ZVMemoryDeleteArray(s_entries);
    s_entries = nullptr;
    s_count = 0;
    s_capacity = 0;
    ZVMemoryDeleteArray(s_slots);
    s_slots = nullptr;
    s_slot_count = 0;
    s_hashed_count = 0;
}

uint32_t ZVLogicalFontTableGetCount()
{
    return s_count;
}

uint32_t ZVLogicalFontTableGetCapacity()
{
    return s_capacity;
}

// Names that are equal caselessly share their search key (which each of them keeps alive), so the key is
// what an entry is matched and hashed by.
static ZVNameRef s_key(ZVNameRef p_name)
{
    return p_name != nullptr ? ZVNameGetCaselessSearchKey(p_name) : nullptr;
}

static uint32_t s_hash(ZVNameRef p_key, uint16_t p_size, uint16_t p_style, bool p_unicode)
{
    uint64_t t_bits = uint64_t(reinterpret_cast<uintptr_t>(p_key)) ^ (uint64_t(p_size) << 47) ^
                      (uint64_t(p_style) << 31) ^ (p_unicode ? 1u : 0u);
    return uint32_t((t_bits * 0x9E3779B97F4A7C15ull) >> 32);
}

static bool s_matches(const ZVLogicalFontEntry &p_entry, ZVNameRef p_key, uint16_t p_size, uint16_t p_style,
                      bool p_unicode)
{
    return p_entry.size == p_size && p_entry.style == p_style && p_entry.unicode == p_unicode &&
           s_key(p_entry.name) == p_key;
}

// The slot holding the first entry that matches, or the empty slot where such an entry would go.
static uint32_t s_probe(ZVNameRef p_key, uint16_t p_size, uint16_t p_style, bool p_unicode)
{
    uint32_t t_mask = s_slot_count - 1;
    uint32_t t_slot = s_hash(p_key, p_size, p_style, p_unicode) & t_mask;
    while (s_slots[t_slot] != 0 && !s_matches(s_entries[s_slots[t_slot] - 1], p_key, p_size, p_style, p_unicode))
        t_slot = (t_slot + 1) & t_mask;
    return t_slot;
}

// Brings every entry into the hash, growing it first when it would be more than half full. False when
// memory runs out (the hash is then dropped, to be made again by the next find).
static bool s_index_entries()
{
    if (s_hashed_count == s_count && s_slots != nullptr)
        return true;
    if (s_slots == nullptr || 2 * uint64_t(s_count) > s_slot_count)
    {
        uint32_t t_slot_count = s_slot_count != 0 ? s_slot_count : kZVLogicalFontFirstSlotCount;
        while (2 * uint64_t(s_count) > t_slot_count)
            t_slot_count *= 2;
        ZVMemoryDeleteArray(s_slots);
        s_slots = nullptr;
        s_slot_count = 0;
        s_hashed_count = 0;
        if (!ZVMemoryNewArray(t_slot_count, s_slots))
            return false;
        s_slot_count = t_slot_count;
    }
    for (; s_hashed_count < s_count; s_hashed_count++)
    {
        const ZVLogicalFontEntry &t_entry = s_entries[s_hashed_count];
        uint32_t t_slot = s_probe(s_key(t_entry.name), t_entry.size, t_entry.style, t_entry.unicode);
        if (s_slots[t_slot] == 0)
            s_slots[t_slot] = s_hashed_count + 1;
    }
    return true;
}

// The index of the first entry that matches; false when there is none.
[[gnu::always_inline]] static inline bool s_find(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode,
                                               uint32_t &r_index)
{
    if (s_count == 0)
        return false;
    // A few entries (most stacks have one or two fonts) are walked, nearly always matching by the very
    // name, as they are without memory for the hash.
    if (s_count <= kZVLogicalFontWalkedCount || !s_index_entries())
    {
        for (uint32_t i = 0; i < s_count; i++)
            if (s_entries[i].size == p_size && s_entries[i].style == p_style && s_entries[i].unicode == p_unicode &&
                (s_entries[i].name == p_name || s_key(s_entries[i].name) == s_key(p_name)))
            {
                r_index = i;
                return true;
            }
        return false;
    }
    uint32_t t_slot = s_probe(s_key(p_name), p_size, p_style, p_unicode);
    if (s_slots[t_slot] == 0)
        return false;
    r_index = s_slots[t_slot] - 1;
    return true;
}

static bool s_append(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode)
{
    // Indices are written in 16 bits.
    if (s_count > 0xffff)
    {
        ZVErrorThrowGeneric(ZVSTR("too many fonts in the stack file's font table"));
        return false;
    }
    if (s_count == s_capacity)
    {
        uint32_t t_new = s_capacity < kZVLogicalFontTableInitialCapacity ? kZVLogicalFontTableInitialCapacity
                                                                        : s_capacity * 2;
        uint32_t t_capacity = s_capacity;
        if (!ZVMemoryResizeArray(t_new, s_entries, t_capacity))
            return false;
        s_capacity = t_capacity;
    }
    s_entries[s_count] = ZVLogicalFontEntry{ZVValueRetain(p_name), uint16_t(p_size & 0x7fff), p_style, p_unicode};
    s_count += 1;
    return true;
}

uint32_t ZVLogicalFontTableFind(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode, bool p_add)
{
    uint32_t t_index;
    if (s_find(p_name, p_size, p_style, p_unicode, t_index))
        return t_index;
    if (p_add && s_append(p_name, p_size, p_style, p_unicode))
        return s_count - 1;
    if (!p_add)
        return s_count == 0 ? 0 : s_count - 1;
    return s_count;
}

bool ZVLogicalFontTableFindEntry(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode,
                                 uint16_t &r_index)
{
    uint32_t t_index;
    if (!s_find(p_name, p_size, p_style, p_unicode, t_index))
        return false;
    r_index = uint16_t(t_index);
    return true;
}

bool ZVLogicalFontTableAdd(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode,
                           uint16_t &r_index)
{
    uint32_t t_index;
    if (s_find(p_name, p_size, p_style, p_unicode, t_index))
    {
        r_index = uint16_t(t_index);
        return true;
    }
    if (!s_append(p_name, p_size, p_style, p_unicode))
        return false;
    r_index = uint16_t(s_count - 1);
    return true;
}

ZVLogicalFontTableView ZVLogicalFontTableGetView()
{
    return ZVLogicalFontTableView{s_entries, s_count};
}

const ZVLogicalFontEntry &ZVLogicalFontTableEntryAt(uint32_t p_index)
{
    if (p_index < s_count)
        return s_entries[p_index];
    static ZVLogicalFontEntry s_default;
    ZVLogicalFontTableLookup(p_index, s_default);
    return s_default;
}

void ZVLogicalFontTableLookup(uint32_t p_index, ZVLogicalFontEntry &r_entry)
{
    if (p_index >= s_count)
    {
        r_entry = ZVLogicalFontEntry{ZVNAME("Helvetica"), 14, 85, false};
        return;
    }
    r_entry = s_entries[p_index];
}

namespace
{
// Every object adds the font its record will name, so that the writers' later finds all hit.
class ZVFontTableBuilder
{
  public:
    // Whether the object's font must be added where the walk meets it. An object whose font is wholly its
    // owner's adds what the last such object of the same owner (and Unicode bit) added: the cards of a stack,
    // most controls of a card. Adding it again would find the entry and change nothing. Once one has, another
    // is told by its own flags and owner alone: the rest of what makes a font the owner's (an owner, the
    // themes' fonts left as they are) held for that one and does not change while the table is built. The
    // table plays no part, so the walk asks as it goes and only the objects that add are met again.
    bool MustAddObject(const ZVObject *p_object)
    {
        uint8_t t_flags = p_object->GetFontFlags();
        bool t_unicode = (t_flags & kZVObjectFontFlagUnicodeText) != 0;
        if (m_owner_added && (t_flags & kZVObjectFontFlagHasAttributes) == 0 && m_owner_unicode == t_unicode &&
            m_owner == p_object->GetOwner())
            return false;
        bool t_owners = ZVObjectFontAttributesAreTheOwnersChain(p_object);
        if (t_owners && m_owner_added && m_owner == p_object->GetOwner() && m_owner_unicode == t_unicode)
            return false;
        // An add that fails ends the build, so the object is taken as added.
        if (t_owners)
        {
            m_owner_added = true;
            m_owner = p_object->GetOwner();
            m_owner_unicode = t_unicode;
        }
        return true;
    }
    bool AddObject(ZVObject *p_object)
    {
        uint16_t t_index;
        m_ok = ZVObjectGetFontTableIndex(p_object, t_index);
        return m_ok;
    }
    bool AddParagraph(ZVParagraph *p_paragraph)
    {
        m_ok = ZVBlockAddFontsOfParagraphToTable(p_paragraph, m_fonts);
        return m_ok;
    }
    bool AddRing(ZVParagraph *p_first)
    {
        ZVParagraph *t_paragraph = p_first;
        do
            AddParagraph(t_paragraph);
        while (m_ok && (t_paragraph = t_paragraph->NextParagraph()) != p_first);
        return m_ok;
    }
    // A ring's samples, a paragraph's at a time.
    bool AddSamples(const ZVBlockFontSample *p_samples, uint32_t p_count, uint16_t *r_indices)
    {
        for (uint32_t i = 0; i < p_count && m_ok;)
        {
            uint32_t t_end = i + 1;
            while (t_end < p_count && p_samples[t_end].paragraph == p_samples[i].paragraph)
                t_end++;
            m_ok = ZVBlockAddFontsOfSamplesToTable(p_samples[i].paragraph, p_samples + i, t_end - i, m_fonts,
                                                   r_indices != nullptr ? r_indices + i : nullptr);
            i = t_end;
        }
        return m_ok;
    }
    bool m_ok = true;

  private:
    bool m_owner_added = false;
    const ZVObject *m_owner = nullptr;
    bool m_owner_unicode = false;
    // Nothing changes while the table is built: each field's font is found once for all its runs, and
    // runs of a field that have the same own font values find their entry once.
    ZVBlockFontMemo m_fonts;
};

// The walk's order, kept: each object met whose font must be added, each paragraph met alone and each
// field's ring of paragraphs, as its address with a tag in the low bits (0, 1 and 2).
class ZVFontTableRecorder final : public ZVObjectVisitor
{
  public:
    explicit ZVFontTableRecorder(ZVFontTableBuilder &x_builder) : m_builder(x_builder)
    {
        m_takes_paragraph_runs = true;
        m_takes_paragraph_rings = true;
    }
    // Only the objects whose fonts must be added are kept.
    bool OnObject(ZVObject *p_object) override
    {
        return !m_builder.MustAddObject(p_object) || Keep(p_object, kObject);
    }
    // Cards, a stack's many objects, are met without the general visitor's call on to OnObject.
    bool OnCard(ZVObject *p_card) override { return OnObject(p_card); }
    bool OnParagraph(ZVParagraph *p_paragraph) override { return Keep(p_paragraph, kParagraph); }
    bool OnParagraphRing(ZVParagraph *p_first) override
    {
        m_rings.push_back(p_first);
        return Keep(p_first, kRing);
    }

    static constexpr uintptr_t kObject = 0;
    static constexpr uintptr_t kParagraph = 1;
    static constexpr uintptr_t kRing = 2;
    static constexpr uintptr_t kTagMask = 3;
    static_assert(alignof(ZVObject) > kTagMask && alignof(ZVParagraph) > kTagMask, "the tags fit below the addresses");
    std::vector<uintptr_t> m_steps;
    // The rings' first paragraphs, in the order of their steps.
    std::vector<ZVParagraph *> m_rings;

  private:
    ZVFontTableBuilder &m_builder;
    bool Keep(void *p_at, uintptr_t p_tag)
    {
        m_steps.push_back(reinterpret_cast<uintptr_t>(p_at) | p_tag);
        return true;
    }
};

// From this many rings of paragraphs, their runs are sampled first, on the helper threads too: fewer are
// not worth the hand-over.
uint32_t s_sampled_from = 2;
constexpr uint32_t kZVFontRingRoom = 64;

struct ZVFontRings
{
    std::vector<ZVParagraph *> firsts;
    std::vector<ZVBlockFontSample> samples; // kZVFontRingRoom a ring
    std::vector<uint32_t> counts;           // UINT32_MAX where the ring did not fit
    std::vector<uint16_t> indices;          // the entry of each sample
    uint32_t version = 0;
    std::vector<ZVPreparedRing> *prepared = nullptr;
};

void s_sample_ring(void *p_context, uint32_t p_ring)
{
    ZVFontRings &t_rings = *static_cast<ZVFontRings *>(p_context);
    uint32_t t_count;
    if (!ZVBlockGatherFontSamples(t_rings.firsts[p_ring], kZVFontRingRoom,
                                  t_rings.samples.data() + size_t(p_ring) * kZVFontRingRoom, t_count))
        t_count = UINT32_MAX;
    t_rings.counts[p_ring] = t_count;
}
void s_write_ring(void *p_context, uint32_t p_ring)
{
    ZVFontRings &t_rings = *static_cast<ZVFontRings *>(p_context);
    size_t t_at = size_t(p_ring) * kZVFontRingRoom;
    ZVBlockWriteRecordsOfRing(t_rings.firsts[p_ring], t_rings.version, t_rings.samples.data() + t_at,
                              t_rings.indices.data() + t_at, t_rings.counts[p_ring],
                              (*t_rings.prepared)[p_ring]);
}
} // namespace

void ZVLogicalFontTableSetSampledFrom(uint32_t p_rings)
{
    s_sampled_from = p_rings;
}

// The objects' fonts and the runs' are added in the order of the depth-first walk, as one walk would add
// them. Where a stack's text has rings enough, their runs are sampled first, ring by ring and at once, in
// place of the walk's look at every run: the runs they leave out would find entries their samples added
// before them, so the table is the same, while the reads of the runs, most of the time of a save of styled
// text, are shared out.
bool ZVLogicalFontTableBuild(ZVObject *p_object)
{
    return ZVLogicalFontTableBuildForSave(p_object, 0);
}

bool ZVLogicalFontTableBuildForSave(ZVObject *p_object, uint32_t p_version)
{
    ZVPreparedParagraphRecordsClear();
    ZVLogicalFontTableClear();
    if (p_object == nullptr)
        return true;
    ZVFontTableBuilder t_builder;
    ZVFontTableRecorder t_recorder(t_builder);
    p_object->Visit(kZVVisitStyleDepthFirst, 0, &t_recorder);
    // Kept past the build: a save's rings are written from it while the save goes on. The clear above
    // waited for the writes of the save before, if any.
    static ZVFontRings s_rings;
    ZVFontRings &t_rings = s_rings;
    t_rings.firsts.clear();
    t_rings.counts.clear();
    t_rings.indices.clear();
    uint32_t t_ring_count = uint32_t(t_recorder.m_rings.size());
    bool t_sampled = t_ring_count >= s_sampled_from;
    if (t_sampled)
    {
        t_rings.firsts = std::move(t_recorder.m_rings);
        t_rings.samples.resize(size_t(t_ring_count) * kZVFontRingRoom);
        t_rings.counts.resize(t_ring_count);
        if (p_version != 0)
            t_rings.indices.resize(t_rings.samples.size());
        ZVParallelTasksRun(t_ring_count, s_sample_ring, &t_rings);
    }
    uint32_t t_ring = 0;
    for (uintptr_t t_step : t_recorder.m_steps)
    {
        void *t_at = reinterpret_cast<void *>(t_step & ~ZVFontTableRecorder::kTagMask);
        switch (t_step & ZVFontTableRecorder::kTagMask)
        {
        case ZVFontTableRecorder::kObject:
            t_builder.AddObject(static_cast<ZVObject *>(t_at));
            break;
        case ZVFontTableRecorder::kParagraph:
            t_builder.AddParagraph(static_cast<ZVParagraph *>(t_at));
            break;
        default:
            if (!t_sampled || t_rings.counts[t_ring] == UINT32_MAX)
                t_builder.AddRing(static_cast<ZVParagraph *>(t_at));
            else
                t_builder.AddSamples(t_rings.samples.data() + size_t(t_ring) * kZVFontRingRoom, t_rings.counts[t_ring],
                                     p_version != 0 ? t_rings.indices.data() + size_t(t_ring) * kZVFontRingRoom
                                                    : nullptr);
            t_ring += 1;
            break;
        }
        if (!t_builder.m_ok)
            break;
    }
    if (!t_builder.m_ok)
    {
        ZVLogicalFontTableClear();
        return false;
    }
    // With the table whole, a save's rings have their paragraph records written ahead, at once, while the
    // save goes on: each paragraph's save waits, if need be, for its ring's records.
    if (t_sampled && p_version != 0)
    {
        t_rings.version = p_version;
        t_rings.prepared = &ZVPreparedParagraphRecordsRings();
        t_rings.prepared->resize(t_ring_count);
        ZVPreparedParagraphRecordsWriting(ZVParallelTasksBegin(t_ring_count, s_write_ring, &t_rings));
    }
    return true;
}

ZVIOStatus ZVLogicalFontTableWrite(ZVStreamRef p_stream, uint32_t p_version)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    ZVIOStatus t_status = ZVIOWriteUInt16(p_stream, uint16_t(s_count));
    for (uint32_t i = 0; i < s_count && t_status == kZVIOStatusNormal; i++)
    {
        const ZVLogicalFontEntry &t_entry = s_entries[i];
        t_status = ZVIOWriteUInt16(p_stream, t_entry.size);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOWriteUInt16(p_stream, t_entry.style);
        if (t_status != kZVIOStatusNormal)
            break;
        ZVStringRef t_name = ZVNameGetString(t_entry.name);
        if (!t_entry.unicode)
        {
            t_status = ZVIOWriteStringForm(p_stream, t_name, t_new_form, 2);
            continue;
        }
        ZVStringRef t_stored;
        if (!ZVStringFormat(t_stored, "%@,unicode", t_name))
            return kZVIOStatusError;
        t_status = ZVIOWriteStringForm(p_stream, t_stored, t_new_form, 2);
        ZVValueRelease(t_stored);
    }
    return t_status;
}

ZVIOStatus ZVLogicalFontTableRead(ZVStreamRef p_stream, uint32_t p_version)
{
    ZVLogicalFontTableClear();
    uint16_t t_count;
    ZVIOStatus t_status = ZVIOReadUInt16(p_stream, t_count);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    // Every entry takes at least six bytes (two words and an empty name).
    size_t t_available;
    if (ZVStreamGetAvailableForRead(p_stream, t_available) && uint64_t(t_count) * 6 > t_available)
        return kZVIOStatusError;
    if (t_count == 0)
        return kZVIOStatusNormal;
    uint32_t t_capacity = 0;
    if (!ZVMemoryResizeArray(t_count, s_entries, t_capacity))
        return kZVIOStatusError;
    s_capacity = t_capacity;
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    for (uint32_t i = 0; i < t_count; i++)
    {
        uint16_t t_size, t_style;
        ZVStringRef t_stored;
        t_status = ZVIOReadUInt16(p_stream, t_size);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOReadUInt16(p_stream, t_style);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOReadStringForm(p_stream, t_new_form, 2, t_stored);
        if (t_status != kZVIOStatusNormal)
        {
            ZVLogicalFontTableClear();
            return t_status;
        }
        // The unicode flag travels in the stored name, after its first comma.
        uint32_t t_comma;
        bool t_unicode = ZVStringFirstIndexOfChar(t_stored, ',', 0, kZVStringOptionExact, t_comma);
        ZVNameRef t_name = nullptr;
        bool t_ok;
        if (t_unicode)
        {
            ZVStringRef t_font;
            t_ok = ZVStringCopySubstring(t_stored, ZVRangeMake(0, t_comma), t_font) &&
                   ZVNameCreateAndRelease(t_font, t_name);
        }
        else
            t_ok = ZVNameCreate(t_stored, t_name);
        ZVValueRelease(t_stored);
        if (!t_ok)
        {
            ZVLogicalFontTableClear();
            return kZVIOStatusError;
        }
        uint16_t t_word = t_size;
        s_entries[s_count++] = ZVLogicalFontEntry{t_name, uint16_t(t_word & 0x7fff), t_style,
                                                  t_unicode || (t_word & kZVLogicalFontUnicodeBit) != 0};
    }
    return kZVIOStatusNormal;
}
