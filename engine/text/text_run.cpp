// Style runs: lifetime, fonts, ranges, attribute access, comparison and the export record.

#include "engine/text/text_run.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "engine/objects/font_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_properties_private.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_export_style.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/text_run_images.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

// Passes null through, so a copier can retain each optional string or name without testing it
// first.
template <typename T> static T s_retain(T p_value)
{
    return p_value != nullptr ? static_cast<T>(ZVValueRetain(p_value)) : nullptr;
}

// Makes one heap block that holds the run and, at kZVBlockRoomOffset, raw space for its attribute
// record. The record itself is built there later by EnsureAttributes, so m_has_room says only that
// the space exists, not that a record lives in it.
ZVBlock *ZVBlock::CreateWithAttributeRoom(ZVParagraph *p_paragraph)
{
    void *t_block = ::operator new(kZVBlockRoomOffset + sizeof(ZVBlockAttrs), std::nothrow);
    if (t_block == nullptr)
        return nullptr;
    // Global placement new is spelled out because the operator new overloads declared in the class
    // hide it.
    ZVBlock *t_run = ::new (t_block) ZVBlock(p_paragraph);
    t_run->m_has_room = true;
    return t_run;
}

void *ZVBlock::operator new(size_t p_size)
{
    return ::operator new(p_size);
}

void *ZVBlock::operator new(size_t p_size, const std::nothrow_t &) noexcept
{
    return ::operator new(p_size, std::nothrow);
}

// Pairs with the nothrow operator new: the language calls it only when a constructor throws inside
// such a new expression. An ordinary delete of a run goes to the destroying form below.
void ZVBlock::operator delete(void *p_block, const std::nothrow_t &) noexcept
{
    ::operator delete(p_block);
}

// A group's block: the header, its other member if any, then its runs one after another, each with room for
// its attributes when it was made with some.
namespace
{

size_t RoundedPrefix(size_t p_prefix)
{
    // Rounds up to the next multiple of the alignment, so that the first run behind the prefix is
    // aligned. With an alignment of 8, a prefix of 20 becomes 27 / 8 * 8 = 24, and a prefix of 0
    // stays 0.
    return (p_prefix + alignof(ZVBlock) - 1) / alignof(ZVBlock) * alignof(ZVBlock);
}
} // namespace

// Allocates room for a group without building anything in it but the header. r_at receives the
// offset of the prefix and r_runs that of the first run, both from the start of the block. The
// live count starts at 0, so the caller must retain the block once for each member it makes; the
// kept class of 0 sends the block back to the allocator in the end.
char *ZVBlockGroupAllocate(size_t p_prefix, const ZVBlockRecordValues *p_values, uint32_t p_count, size_t &r_at,
                           size_t &r_runs)
{
    size_t t_size = RoundedPrefix(p_prefix);
    for (uint32_t i = 0; i < p_count; i++)
        t_size += ZVBlock::SlotSize(p_values[i]);
    // The members' offsets are 32-bit; no paragraph's runs come near that.
    if (t_size > 0xFFFFFFFFu - kZVBlockGroupHeaderSize)
        return nullptr;
    char *t_block = static_cast<char *>(::operator new(kZVBlockGroupHeaderSize + t_size, std::nothrow));
    if (t_block == nullptr)
        return nullptr;
    ::new (t_block) ZVBlockGroupHeader{0, 0};
    r_at = kZVBlockGroupHeaderSize;
    r_runs = r_at + RoundedPrefix(p_prefix);
    return t_block;
}

// Gives up the slab's own hold on its current block. The block lives on for as long as something
// carved from it does, and is freed here only when nothing carved is left.
void ZVBlockSlab::Leave()
{
    if (m_block == nullptr)
        return;
#if defined(__SANITIZE_ADDRESS__)
    // What was never carved is no member's: a reach into it is caught.
    ASAN_POISON_MEMORY_REGION(m_block + m_next, m_size - m_next);
#endif
    ZVBlockGroupRelease(m_block);
    m_block = nullptr;
}

ZVBlockSlab::~ZVBlockSlab()
{
    Leave();
}

ZVBlockRecordMemo::~ZVBlockRecordMemo()
{
    for (Text &t_text : own_texts)
        ZVValueRelease(t_text.value);
    // Each set bit marks a used slot. The count of trailing zeros finds the lowest one and the AND
    // with the value less one clears it: 0b1010 visits slots 1 and 3, then ends at 0.
    for (uint64_t t_slots = shared_used; t_slots != 0; t_slots &= t_slots - 1)
        ZVBlockAttrsRelease(shared[__builtin_ctzll(t_slots)].attrs);
    // The same walk over the used entries; an entry may be in use without a plain record, hence
    // the null test.
    for (uint32_t t_entries = used; t_entries != 0; t_entries &= t_entries - 1)
        if (ZVBlockAttrs *t_plain = entries[__builtin_ctz(t_entries)].plain)
            ZVBlockAttrsRelease(t_plain);
}

// Drops one hold on a record and destroys it with the last. The holders field also carries the
// kCarved bit, which tells how the memory was obtained: a record without it came from new, one
// with it lies inside a group block.
void ZVBlockAttrsRelease(ZVBlockAttrs *p_attrs)
{
    uint32_t t_holders = --p_attrs->holders;
    // The carved bit is masked out, since it would otherwise keep a carved record's count from
    // ever looking empty.
    if ((t_holders & ~ZVBlockAttrs::kCarved) != 0)
        return;
    ZVValueRelease(p_attrs->link_text);
    ZVValueRelease(p_attrs->image_source);
    ZVValueRelease(p_attrs->metadata);
    ZVValueRelease(p_attrs->text_font);
    if (t_holders == 0)
    {
        delete p_attrs;
        return;
    }
    // A carved record is preceded by a prefix whose first four bytes hold the distance from the
    // block's start to that prefix. Stepping back over both finds the header to release. The
    // offset has to be read before the sanitizer build poisons the place.
    char *t_place = reinterpret_cast<char *>(p_attrs) - ZVBlockAttrs::kCarvedPrefix;
    uint32_t t_offset = *reinterpret_cast<uint32_t *>(t_place);
    p_attrs->~ZVBlockAttrs();
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(t_place, ZVBlockAttrs::kCarvedPrefix + sizeof(ZVBlockAttrs));
#endif
    ZVBlockGroupRelease(t_place - t_offset);
}

namespace
{
// Freed blocks of a slab, kept for the next slab to carve: a load of a stack of styled text takes hundreds,
// and the C library's allocator, which had merged those of the stack closed before into larger free
// blocks, spent a tenth of the load cutting them apart again. A slab's blocks are of a power of two bytes
// (past the header) up to the largest, one list for each such size; blocks are kept while all kept hold at
// most kZVBlockSlabMostKeptBytes, the others go back to the allocator, and so do all kept before the engine
// sleeps. Blocks are made and freed with the strings lent their text, on the engine's thread.
constexpr uint32_t kZVBlockSlabLeastRoomShift = 6;
constexpr uint32_t kZVBlockSlabClassCount = 8;
// With these constants the classes run from 64 bytes (1 << 6) to 8192 (1 << 13). The check
// guarantees that a room of at most kMostBytes maps to a class from 0 to 7, which indexes the
// arrays below without a further test.
static_assert(ZVBlockSlab::kMostBytes == size_t(1) << (kZVBlockSlabLeastRoomShift + kZVBlockSlabClassCount - 1));
constexpr size_t kZVBlockSlabMostKeptBytes = size_t(16) << 20;
constexpr uint32_t kZVBlockSlabMostKeptInClass = 2048;
struct ZVBlockSlabKeptBlocks
{
    // The sum of the full sizes, headers included, of the blocks now in the lists. Taking and
    // keeping must change it by the same ZVBlockSlabClassBytes.
    size_t bytes;
    uint32_t counts[kZVBlockSlabClassCount];
    char *blocks[kZVBlockSlabClassCount][kZVBlockSlabMostKeptInClass];
};
// Made when the first block is kept.
ZVBlockSlabKeptBlocks *s_kept_blocks = nullptr;

size_t ZVBlockSlabClassBytes(uint32_t p_class)
{
    return kZVBlockGroupHeaderSize + (size_t(1) << (kZVBlockSlabLeastRoomShift + p_class));
}

// A kept block of the class, or null when none is kept.
char *ZVBlockSlabTakeKept(uint32_t p_class)
{
    ZVBlockSlabKeptBlocks *t_kept = s_kept_blocks;
    if (t_kept == nullptr || t_kept->counts[p_class] == 0)
        return nullptr;
    // Each list is a stack, so the block freed last is handed out first.
    char *t_block = t_kept->blocks[p_class][--t_kept->counts[p_class]];
    t_kept->bytes -= ZVBlockSlabClassBytes(p_class);
#if defined(__SANITIZE_ADDRESS__)
    // The block was poisoned when it was kept and must be opened again before a header is written
    // into it or the allocator gets it back.
    ASAN_UNPOISON_MEMORY_REGION(t_block, ZVBlockSlabClassBytes(p_class));
#endif
    return t_block;
}

// Keeps a freed block of the class; false when the lists are full (or cannot be made).
bool ZVBlockSlabKeep(char *p_block, uint32_t p_class)
{
    if (s_kept_blocks == nullptr)
    {
        s_kept_blocks = new (std::nothrow) ZVBlockSlabKeptBlocks{};
        if (s_kept_blocks == nullptr)
            return false;
        // Registered once only, because the lists, once made, are never freed: giving back empties
        // them but leaves s_kept_blocks set.
        ZVMemoryAddGiveBackBeforeSleep(ZVBlockSlabGiveBackKept);
    }
    ZVBlockSlabKeptBlocks *t_kept = s_kept_blocks;
    // Two limits apply. For the smallest class the count bites first, as 2048 rooms of 64 bytes
    // are just 128 KiB. For the largest the byte limit does, as 2048 rooms of 8192 bytes fill the
    // 16 MiB even before their headers are added.
    if (t_kept->counts[p_class] == kZVBlockSlabMostKeptInClass ||
        t_kept->bytes + ZVBlockSlabClassBytes(p_class) > kZVBlockSlabMostKeptBytes)
        return false;
#if defined(__SANITIZE_ADDRESS__)
    // A kept block is nobody's until it is carved again: a reach into it is caught.
    ASAN_POISON_MEMORY_REGION(p_block, ZVBlockSlabClassBytes(p_class));
#endif
    t_kept->blocks[p_class][t_kept->counts[p_class]++] = p_block;
    t_kept->bytes += ZVBlockSlabClassBytes(p_class);
    return true;
}
} // namespace

// Moves the slab to a fresh block when a request needs one, and carves p_bytes from its front.
// Nothing in the slab changes until the new block is in hand, so on failure the old block stays
// current.
bool ZVBlockSlab::CarveFromNewBlock(size_t p_bytes, char *&r_block, size_t &r_at)
{
    size_t t_room = p_bytes;
    // Each further block has twice the room of the last, up to kMostBytes, so a long load needs
    // few blocks while a short one takes little. A single request above kMostBytes still gets a
    // block of exactly its size.
    if (m_block != nullptr)
        t_room = std::max(p_bytes, std::min(kMostBytes, 2 * (m_size - kZVBlockGroupHeaderSize)));
    // Up to the largest, a block is of its size class, whose list it may be taken from.
    uint32_t t_class = 0;
    char *t_block = nullptr;
    if (t_room <= kMostBytes)
    {
        t_room = std::max(t_room, size_t(1) << kZVBlockSlabLeastRoomShift);
        // Rounds up to a power of two. For a room of 100, bit_width(99) is 7, so the class is 7 -
        // 6 = 1 and the room becomes 128; for exactly 128, bit_width(127) is also 7 and the room
        // stays as it is.
        t_class = uint32_t(std::bit_width(t_room - 1)) - kZVBlockSlabLeastRoomShift;
        t_room = size_t(1) << (kZVBlockSlabLeastRoomShift + t_class);
        t_block = ZVBlockSlabTakeKept(t_class);
        // The header stores the class plus one, leaving 0 to mean a block that is never kept.
        // Blocks above the largest class skip this branch and so carry 0.
        t_class += 1;
    }
    if (t_block == nullptr)
        t_block = static_cast<char *>(::operator new(kZVBlockGroupHeaderSize + t_room, std::nothrow));
    if (t_block == nullptr)
        return false;
    // The old block is left only now, and the new header starts with a live count of 1, which is
    // the slab's own hold. Without that hold, the release of the first thing carved could free the
    // block while the slab still carves from it.
    Leave();
    ::new (t_block) ZVBlockGroupHeader{1, t_class};
    // Begins at the second 64-byte line, because writing the header has just touched the first.
    // The argument 1 asks for the lines with intent to write.
    for (size_t t_line = 64; t_line < std::min(kPrefetchAhead, t_room); t_line += 64)
        __builtin_prefetch(t_block + t_line, 1);
    m_block = t_block;
    m_next = kZVBlockGroupHeaderSize + p_bytes;
    m_size = kZVBlockGroupHeaderSize + t_room;
    r_block = t_block;
    r_at = kZVBlockGroupHeaderSize;
    return true;
}

namespace
{
// Called when a string made by CreateText is done with its characters. It steps back from the text
// to the offset stored in front of it, and from there to the block. The offset is copied out
// before the place is poisoned.
void s_give_back_text(void *p_text)
{
    char *t_place = static_cast<char *>(p_text) - ZVBlockSlab::kTextPrefix;
    uint32_t t_offset;
    memcpy(&t_offset, t_place, sizeof(t_offset));
#if defined(__SANITIZE_ADDRESS__)
    // What the string held stays allocated while the block lives: marked so, a use after it is caught.
    ASAN_POISON_MEMORY_REGION(t_place, ZVBlockSlab::kTextPrefix + 1);
#endif
    ZVBlockGroupRelease(t_place - t_offset);
}
} // namespace

// Copies the characters into the slab and makes a string that borrows them there. In front of the
// text lie the offset to the block's start, at the beginning of the prefix, and the give-back
// function, at its very end, directly before the first character.
bool ZVBlockSlab::CreateText(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_text)
{
    char *t_block;
    size_t t_at;
    // The size covers the prefix, the characters and one byte more, rounded up to a multiple of 8
    // so that the next thing carved stays aligned: 22 bytes become 24, and 24 stay 24.
    if (!Carve((kTextPrefix + size_t(p_count) + 1 + 7) & ~size_t(7), t_block, t_at))
        return false;
    char *t_place = t_block + t_at;
    uint32_t t_offset = uint32_t(t_at);
    ZVStringGiveBackFunction t_give_back = s_give_back_text;
    memcpy(t_place, &t_offset, sizeof(t_offset));
    memcpy(t_place + kTextPrefix - sizeof(t_give_back), &t_give_back, sizeof(t_give_back));
    char_t *t_text = reinterpret_cast<char_t *>(t_place + kTextPrefix);
    memcpy(t_text, p_chars, p_count);
    if (!ZVStringCreateMutableWithLentNativeChars(t_text, p_count, r_text))
        return false;
    // The string becomes a member of the block only once it exists. If making it fails, the count
    // is unchanged and the carved bytes merely lie unused until the block goes.
    ZVBlockGroupRetain(t_block);
    return true;
}

size_t ZVBlockSlabGetKeptBytes()
{
    return s_kept_blocks != nullptr ? s_kept_blocks->bytes : 0;
}

// Empties the lists by taking blocks out one by one rather than deleting them in place, so that
// the byte sum, the counts and the sanitizer's marks stay right.
void ZVBlockSlabGiveBackKept()
{
    for (uint32_t t_class = 0; t_class < kZVBlockSlabClassCount; t_class++)
        while (char *t_block = ZVBlockSlabTakeKept(t_class))
            ::operator delete(t_block);
}

void ZVBlockGroupRelease(char *x_block)
{
    ZVBlockGroupHeader *t_header = reinterpret_cast<ZVBlockGroupHeader *>(x_block);
    if (--t_header->live != 0)
        return;
    // The stored class is one above the real one, so it is lowered before use. A block that
    // ZVBlockSlabKeep refuses is still the caller's and goes to the allocator.
    if (t_header->kept_class == 0 || !ZVBlockSlabKeep(x_block, t_header->kept_class - 1))
        ::operator delete(x_block);
}

// A destroying delete: the language leaves the destructor call to this function. That lets it read
// the group offset and slot size while the run is still alive, then choose how the memory goes
// back.
void ZVBlock::operator delete(ZVBlock *p_run, std::destroying_delete_t) noexcept
{
    uint32_t t_offset = p_run->m_group_offset;
    [[maybe_unused]] size_t t_slot = p_run->m_has_room ? kZVBlockRoomSlot : kZVBlockPlainSlot;
    p_run->~ZVBlock();
    // A run in a group always lies behind the header, so its offset cannot be 0; 0 marks a run
    // with an allocation of its own.
    if (t_offset == 0)
    {
        ::operator delete(p_run);
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The place stays allocated while the group lives: marked so, a use of the deleted run is still caught.
    ASAN_POISON_MEMORY_REGION(p_run, t_slot);
#endif
    ZVBlockGroupRelease(reinterpret_cast<char *>(p_run) - t_offset);
}

ZVBlock *ZVBlock::CreateGroup(ZVParagraph *p_paragraph, ZVBlockRecordValues *x_values, uint32_t p_count)
{
    if (p_count == 0)
        return nullptr;
    size_t t_at, t_runs;
    char *t_block = ZVBlockGroupAllocate(0, x_values, p_count, t_at, t_runs);
    if (t_block == nullptr)
        return nullptr;
    return MakeGroupRuns(t_block, t_runs, p_paragraph, x_values, p_count);
}

ZVBlock *ZVBlock::MakeGroupRuns(char *x_block, size_t p_runs, ZVParagraph *p_paragraph,
                                ZVBlockRecordValues *x_values, uint32_t p_count)
{
    // All members are counted before the first is made, so the count covers each run from the
    // moment it exists.
    ZVBlockGroupRetain(x_block, p_count);
    ZVBlock *t_head = nullptr;
    size_t t_offset = p_runs;
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVBlock *t_run = MakeAt(x_block, t_offset, p_paragraph, x_values[i]);
        // The step must equal what ZVBlockGroupAllocate added up for the same values, or the runs
        // would overlap or pass the end of the block.
        t_offset += SlotSize(x_values[i]);
        t_run->AppendTo(t_head);
    }
    return t_head;
}

static void s_copy_values(const ZVBlockAttrs &p_from, ZVBlockAttrs &x_to);

// Only an address calculation. It is valid only when m_has_room is set, and says nothing of
// whether a record currently lives there; m_attrs tells that.
ZVBlockAttrs *ZVBlock::Room()
{
    return reinterpret_cast<ZVBlockAttrs *>(reinterpret_cast<char *>(this) + kZVBlockRoomOffset);
}

// The copy keeps range, level, flags and attribute values but starts closed: no font, no image, no
// width. Whatever the source's layout was, the copy has neither room nor group, so its record
// comes from the heap.
ZVBlock::ZVBlock(const ZVBlock &p_other)
    : ZVListNode(p_other), m_paragraph(p_other.m_paragraph), m_flags(p_other.m_flags), m_group_offset(0),
      m_attrs(nullptr),
      m_start(p_other.m_start), m_size(p_other.m_size), m_width(0), m_x(0), m_open_count(0), m_visual_index(0),
      m_level(p_other.m_level), m_has_room(false), m_segment(nullptr), m_font(nullptr)
{
    // A source without attributes needs no record, which spares plain runs the allocation.
    if ((m_flags & kZVBlockAttributeMask) == 0 || p_other.m_attrs == nullptr)
        return;
    m_attrs = new (std::nothrow) ZVBlockAttrs();
    if (m_attrs == nullptr)
    {
        // Without memory for the record the copy is a plain run.
        m_flags &= ~kZVBlockAttributeMask;
        return;
    }
    s_copy_values(*p_other.m_attrs, *m_attrs);
}

// The values of one record into a new one, strings retained; no image, which is the run's.
static void s_copy_values(const ZVBlockAttrs &p_from, ZVBlockAttrs &x_to)
{
    if (p_from.has_text_color)
    {
        x_to.text_color_value = p_from.text_color_value;
        x_to.has_text_color = true;
    }
    if (p_from.has_back_color)
    {
        x_to.back_color_value = p_from.back_color_value;
        x_to.has_back_color = true;
    }
    x_to.link_text = s_retain(p_from.link_text);
    x_to.image_source = s_retain(p_from.image_source);
    x_to.metadata = s_retain(p_from.metadata);
    x_to.text_font = s_retain(p_from.text_font);
    x_to.text_size = p_from.text_size;
    x_to.text_style = p_from.text_style;
    x_to.text_shift = p_from.text_shift;
}

// Lets the record's values go and the record with them; one in the run's room stays there, empty, for the
// next.
void ZVBlock::FreeAttributes()
{
    ZVBlockAttrs *t_attrs = m_attrs;
    if (t_attrs == nullptr)
        return;
    // Cleared first, so the run never points at a record that is being let go.
    m_attrs = nullptr;
    // A record outside the run's room may be shared or carved, so it goes through the counted
    // release. One in the room has the run as its sole holder and no memory of its own: its
    // strings are released and its destructor run, but nothing is freed.
    if (!m_has_room || t_attrs != Room())
    {
        ZVBlockAttrsRelease(t_attrs);
        return;
    }
    ZVValueRelease(t_attrs->link_text);
    ZVValueRelease(t_attrs->image_source);
    ZVValueRelease(t_attrs->metadata);
    ZVValueRelease(t_attrs->text_font);
    t_attrs->~ZVBlockAttrs();
}

// Closes as often as the run was opened, because only the last Close lets the image and the font
// go. This must precede FreeAttributes, as the image pointer lives in the record.
ZVBlock::~ZVBlock()
{
    while (m_open_count != 0)
        Close();
    FreeAttributes();
}

// Copy on write: after success the run has a record that no other run sees, so setters may write
// into it. On failure the run keeps the record it had.
bool ZVBlock::EnsureAttributes()
{
    ZVBlockAttrs *t_shared = m_attrs;
    if (t_shared != nullptr && !t_shared->IsShared())
        return true;
    // A shared record is never one in a run's room, so the room is free for the run's own.
    ZVBlockAttrs *t_own = m_has_room ? new (Room()) ZVBlockAttrs() : new (std::nothrow) ZVBlockAttrs();
    if (t_own == nullptr)
        return false;
    if (t_shared != nullptr)
    {
        // The values are copied before the shared record is released, since this run's hold may be
        // what keeps the strings alive.
        s_copy_values(*t_shared, *t_own);
        ZVBlockAttrsRelease(t_shared);
    }
    m_attrs = t_own;
    return true;
}

void ZVBlock::CompactAttributes()
{
    if ((m_flags & kZVBlockAttributeMask) != 0 || m_attrs == nullptr)
        return;
    FreeAttributes();
}

// ---- Open and close.

void ZVBlock::Open(ZVFont *p_field_font)
{
    // Opens are counted and only the first does the work, so a field font passed by a later Open
    // is ignored; UpdateFont is the way to change it.
    if (m_open_count++ != 0)
        return;
    SelectFont(p_field_font);
    ResolveImage();
    m_width = 0;
}

void ZVBlock::Close()
{
    if (m_open_count == 0)
        return;
    if (--m_open_count != 0)
        return;
    if (m_attrs != nullptr && m_attrs->image != nullptr)
    {
        ZVBlockCloseImage(m_attrs->image);
        m_attrs->image = nullptr;
    }
    g_zv_font_services->release(m_font);
    m_font = nullptr;
}

// The font a run without its own takes from its field; text that no field holds takes the default font.
static void s_field_font(const ZVObject *p_field, ZVNameRef &r_name, uint16_t &r_size, ZVTextStyle &r_style)
{
    if (p_field != nullptr)
    {
        ZVObjectGetFontAttributes(p_field, r_name, r_size, r_style);
        return;
    }
    r_name = ZVNAME("Helvetica");
    r_size = 14;
    r_style = kZVTextStylePlain;
}

// Builds the font in two layers: first a base from the defaults or the field, then the run's own
// values over it. If any default is given the field is not asked at all, so the missing ones are
// null or 0. For example, a default size of 12 alone, on a run with its own style, yields no name,
// size 12 and that style.
void ZVBlock::GetFontAttributes(const ZVNameRef *p_default_name, const uint16_t *p_default_size,
                                const ZVTextStyle *p_default_style, ZVNameRef &r_name, uint16_t &r_size,
                                ZVTextStyle &r_style) const
{
    r_name = nullptr;
    r_size = 0;
    r_style = 0;
    if ((m_flags & kZVBlockFontMask) != kZVBlockFontMask)
    {
        if (p_default_name != nullptr || p_default_size != nullptr || p_default_style != nullptr)
        {
            r_name = p_default_name != nullptr ? *p_default_name : nullptr;
            r_size = p_default_size != nullptr ? *p_default_size : 0;
            r_style = p_default_style != nullptr ? *p_default_style : 0;
        }
        else
            s_field_font(m_paragraph != nullptr ? ZVFieldAsObject(m_paragraph->GetOwner()) : nullptr, r_name, r_size,
                         r_style);
    }
    if (m_attrs != nullptr)
    {
        if (m_flags & kZVBlockFlagTextFont)
            r_name = m_attrs->text_font;
        if (m_flags & kZVBlockFlagTextSize)
            r_size = m_attrs->text_size;
        if (m_flags & kZVBlockFlagTextStyle)
            r_style = m_attrs->text_style;
    }
}

// Same result as asking the field each time, but consecutive runs of one field ask it once. The
// memo holds a single field and does not notice a font change, so it must not outlive one.
void ZVBlock::GetFontAttributes(ZVBlockFontMemo &x_memo, ZVNameRef &r_name, uint16_t &r_size,
                                ZVTextStyle &r_style) const
{
    if ((m_flags & kZVBlockFontMask) == kZVBlockFontMask)
    {
        GetFontAttributes(nullptr, nullptr, nullptr, r_name, r_size, r_style);
        return;
    }
    const ZVObject *t_field = m_paragraph != nullptr ? ZVFieldAsObject(m_paragraph->GetOwner()) : nullptr;
    // A null field is a valid key as well, which is why found is kept apart from the field
    // pointer.
    if (!x_memo.found || x_memo.field != t_field)
    {
        s_field_font(t_field, x_memo.name, x_memo.size, x_memo.style);
        x_memo.field = t_field;
        x_memo.found = true;
    }
    GetFontAttributes(&x_memo.name, &x_memo.size, &x_memo.style, r_name, r_size, r_style);
}

void ZVBlock::SelectFont(ZVFont *p_field_font)
{
    ZVFont *t_old = m_font;
    m_font = nullptr;
    if (!HasFontAttributes())
        m_font = p_field_font != nullptr ? g_zv_font_services->retain(p_field_font) : nullptr;
    else
    {
        ZVNameRef t_name;
        uint16_t t_size;
        ZVTextStyle t_style;
        GetFontAttributes(nullptr, nullptr, nullptr, t_name, t_size, t_style);
        uint16_t t_flags = t_style;
        // A run with its own font follows the field's font in being a printer font or not, so both
        // are measured for the same kind of device.
        if (p_field_font != nullptr && g_zv_font_services->is_printer_font(p_field_font))
            t_flags |= kZVFontFlagPrinter;
        ZVFont *t_font = nullptr;
        if (g_zv_font_services->create(t_name, t_size, t_flags, t_font))
            m_font = t_font;
    }
    // Released last: if the new font is the same object as the old, its count does not touch zero
    // in between.
    g_zv_font_services->release(t_old);
}

bool ZVBlock::UpdateFont(ZVFont *p_field_font)
{
    // The extra hold keeps the old font alive across SelectFont. Otherwise a new font could be
    // created at the freed address and the pointer comparison would report no change.
    ZVFont *t_old = m_font != nullptr ? g_zv_font_services->retain(m_font) : nullptr;
    if (HasFontAttributes() || m_font != p_field_font)
        SelectFont(p_field_font);
    bool t_changed = m_font != t_old;
    g_zv_font_services->release(t_old);
    if (t_changed)
        m_width = 0;
    return t_changed;
}

void ZVBlock::ResolveImage()
{
    if (!HasImage() || m_attrs == nullptr || m_attrs->image_source == nullptr)
        return;
    ZVField *t_field = m_paragraph != nullptr ? m_paragraph->GetOwner() : nullptr;
    m_attrs->image = ZVBlockResolveImageSource(ZVFieldAsObject(t_field), m_attrs->image_source);
}

// Tells whether this run shows the given image. With p_clear it also drops the pointer, without
// calling ZVBlockCloseImage, so Close will not close that image later.
bool ZVBlock::ForgetImage(ZVObject *p_image, bool p_clear)
{
    if (m_attrs == nullptr || m_attrs->image == nullptr || m_attrs->image != p_image)
        return false;
    if (p_clear)
        m_attrs->image = nullptr;
    return true;
}

// ---- Range.

void ZVBlock::LoseImageRecordIfEmpty()
{
    // An image that lost all its characters has nothing left to show: the run becomes plain.
    if (m_size == 0 && HasImage())
        ClearAttributes();
}

void ZVBlock::SetRange(int32_t p_start, int32_t p_size)
{
    m_start = p_start;
    m_size = p_size;
    m_width = 0;
    LoseImageRecordIfEmpty();
}

void ZVBlock::MoveRange(int32_t p_delta_start, int32_t p_delta_size)
{
    m_start += p_delta_start;
    // A pure shift keeps the width, since the run still covers the same characters; only a change
    // of size makes it stale.
    if (p_delta_size != 0)
    {
        m_size += p_delta_size;
        m_width = 0;
        LoseImageRecordIfEmpty();
    }
}

// p_index is a paragraph index, not an offset into the run. A run over 10 to 18 split at 14 keeps
// 10 to 14, and the new piece after it gets 14 to 18. Returns null, with the run untouched, when
// memory runs out.
ZVBlock *ZVBlock::SplitAt(int32_t p_index)
{
    ZVBlock *t_piece = new (std::nothrow) ZVBlock(*this);
    if (t_piece == nullptr)
        return nullptr;
    int32_t t_end = GetEnd();
    t_piece->m_start = p_index;
    t_piece->m_size = t_end - p_index;
    m_size = p_index - m_start;
    m_width = 0;
    t_piece->m_width = 0;
    InsertAfter(t_piece);
    // A split at either edge leaves one part empty; if the run was an image, that part becomes
    // plain and the other keeps the image.
    t_piece->LoseImageRecordIfEmpty();
    LoseImageRecordIfEmpty();
    // The copy starts closed, so a piece of an open run needs its own font and image before it can
    // be used like its neighbour.
    if (m_open_count != 0)
        t_piece->Open(m_paragraph != nullptr ? m_paragraph->GetFieldFont() : nullptr);
    return t_piece;
}

codepoint_t ZVBlock::CodePointAt(int32_t p_offset) const
{
    return m_paragraph != nullptr ? m_paragraph->CodePointAt(m_start + p_offset) : 0;
}

// Looks for the first vertical tab (0x0B) within the run. r_after gets the paragraph index that
// follows it and is left as it was when there is none.
bool ZVBlock::FindLineSeparator(int32_t &r_after) const
{
    if (m_paragraph == nullptr)
        return false;
    ZVStringRef t_text = m_paragraph->GetText();
    for (int32_t i = m_start; i < GetEnd(); i++)
        if (ZVStringGetCharAtIndex(t_text, uint32_t(i)) == 0x0B)
        {
            r_after = m_paragraph->NextCodePoint(i);
            return true;
        }
    return false;
}

// ---- Attribute getters.

bool ZVBlock::GetTextFont(ZVNameRef &r_name) const
{
    if ((m_flags & kZVBlockFlagTextFont) == 0 || m_attrs == nullptr)
        return false;
    r_name = m_attrs->text_font;
    return true;
}

bool ZVBlock::GetTextSize(uint16_t &r_size) const
{
    if ((m_flags & kZVBlockFlagTextSize) == 0 || m_attrs == nullptr)
        return false;
    r_size = m_attrs->text_size;
    return true;
}

bool ZVBlock::GetTextStyle(ZVTextStyle &r_style) const
{
    if ((m_flags & kZVBlockFlagTextStyle) == 0 || m_attrs == nullptr)
        return false;
    r_style = m_attrs->text_style;
    return true;
}

bool ZVBlock::GetTextShift(int16_t &r_shift) const
{
    if ((m_flags & kZVBlockFlagTextShift) == 0 || m_attrs == nullptr)
        return false;
    r_shift = m_attrs->text_shift;
    return true;
}

// The pointer leads into the record, so it is good only until the run's attributes are next
// changed or freed.
bool ZVBlock::GetTextColor(const ZVColor *&r_color) const
{
    if ((m_flags & kZVBlockFlagTextColor) == 0 || m_attrs == nullptr || !m_attrs->has_text_color)
        return false;
    r_color = &m_attrs->text_color_value;
    return true;
}

bool ZVBlock::GetBackColor(const ZVColor *&r_color) const
{
    if ((m_flags & kZVBlockFlagBackColor) == 0 || m_attrs == nullptr || !m_attrs->has_back_color)
        return false;
    r_color = &m_attrs->back_color_value;
    return true;
}

ZVStringRef ZVBlock::GetLinkText() const
{
    return (m_flags & kZVBlockFlagLinkText) != 0 && m_attrs != nullptr ? m_attrs->link_text : nullptr;
}

ZVStringRef ZVBlock::GetImageSource() const
{
    return (m_flags & kZVBlockFlagImageSource) != 0 && m_attrs != nullptr ? m_attrs->image_source : nullptr;
}

// Unlike the link text and image source, absent metadata reads as the empty string and not as
// null. Telling absent from empty therefore takes the flag, as ExportStyle does.
ZVStringRef ZVBlock::GetMetadata() const
{
    if ((m_flags & kZVBlockFlagMetadata) != 0 && m_attrs != nullptr && m_attrs->metadata != nullptr)
        return m_attrs->metadata;
    return kZVEmptyString;
}

// ---- Simple setters.

bool ZVBlock::SetTextColor(const ZVColor *p_color)
{
    if (p_color == nullptr)
    {
        if (!OwnAttributes())
            return false;
        if (m_attrs != nullptr)
            m_attrs->has_text_color = false;
        m_flags &= ~kZVBlockFlagTextColor;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    m_attrs->text_color_value = *p_color;
    m_attrs->has_text_color = true;
    m_flags |= kZVBlockFlagTextColor;
    return true;
}

bool ZVBlock::SetBackColor(const ZVColor *p_color)
{
    if (p_color == nullptr)
    {
        if (!OwnAttributes())
            return false;
        if (m_attrs != nullptr)
            m_attrs->has_back_color = false;
        m_flags &= ~kZVBlockFlagBackColor;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    m_attrs->back_color_value = *p_color;
    m_attrs->has_back_color = true;
    m_flags |= kZVBlockFlagBackColor;
    return true;
}

// A shift of 0 is passed on as null rather than as a pointer to 0, so here it means no shift
// attribute.
bool ZVBlock::SetTextShift(int16_t p_shift)
{
    if (p_shift == 0)
        return SetTextShiftValue(nullptr);
    return SetTextShiftValue(&p_shift);
}

void ZVBlock::SetLinkPressed(bool p_pressed)
{
    if (p_pressed)
        m_flags |= kZVBlockFlagLinkPressed;
    else
        m_flags &= ~kZVBlockFlagLinkPressed;
}

void ZVBlock::ClearAttributes()
{
    // The record holds the only pointer to the image here, so an open run closes the image before
    // the record goes. A later Close then finds no record and does not close it twice.
    if (m_attrs != nullptr && m_attrs->image != nullptr && m_open_count != 0)
        ZVBlockCloseImage(m_attrs->image);
    FreeAttributes();
    m_flags &= ~kZVBlockAttributeMask;
}

// ---- Comparison.

static bool s_same_color(const ZVColor *p_left, const ZVColor *p_right)
{
    // Two missing colours are equal; a missing one never equals a present one.
    if (p_left == nullptr || p_right == nullptr)
        return p_left == p_right;
    return p_left->red == p_right->red && p_left->green == p_right->green && p_left->blue == p_right->blue;
}

// The caller must already have found the attribute flags equal, since only this run's are read.
// Image runs never merge, not even with the same source, as each stands for its own picture.
bool ZVBlock::IsMergeableWithSameFlags(const ZVBlock *p_other) const
{
    if (HasImage() || p_other->HasImage())
        return false;
    if (m_level != p_other->m_level)
        return false;
    if ((m_flags & kZVBlockAttributeMask) == 0)
        return true;
    const ZVBlockAttrs *a = m_attrs;
    const ZVBlockAttrs *b = p_other->m_attrs;
    // Runs that share one record match at once, without comparing values; a record on one side
    // only is a mismatch.
    if (a == nullptr || b == nullptr || a == b)
        return a == b;
    uint32_t f = m_flags;
    if ((f & kZVBlockFlagTextFont) && a->text_font != b->text_font)
        return false;
    if ((f & kZVBlockFlagTextStyle) && a->text_style != b->text_style)
        return false;
    if ((f & kZVBlockFlagTextSize) && a->text_size != b->text_size)
        return false;
    // Link text and metadata are compared by pointer. Equal texts in two different objects thus
    // keep the runs apart, which costs a merge but never joins runs that differ.
    if ((f & kZVBlockFlagLinkText) && a->link_text != b->link_text)
        return false;
    if ((f & kZVBlockFlagMetadata) && a->metadata != b->metadata)
        return false;
    if ((f & kZVBlockFlagTextColor) && !s_same_color(a->TextColor(), b->TextColor()))
        return false;
    if ((f & kZVBlockFlagBackColor) && !s_same_color(a->BackColor(), b->BackColor()))
        return false;
    if ((f & kZVBlockFlagTextShift) && a->text_shift != b->text_shift)
        return false;
    return true;
}

// ---- Export and import.

void ZVBlock::ExportStyle(ZVFieldRunStyle &r_style) const
{
    r_style = ZVFieldRunStyle();
    const ZVColor *t_color;
    if (GetTextColor(t_color))
    {
        r_style.presence |= kZVRunStyleTextColor;
        r_style.text_color = ZVParagraphPackColor(*t_color);
    }
    if (GetBackColor(t_color))
    {
        r_style.presence |= kZVRunStyleBackColor;
        r_style.back_color = ZVParagraphPackColor(*t_color);
    }
    if (GetLinkText() != nullptr)
    {
        r_style.presence |= kZVRunStyleLinkText;
        r_style.link_text = GetLinkText();
    }
    if (GetImageSource() != nullptr)
    {
        r_style.presence |= kZVRunStyleImageSource;
        r_style.image_source = GetImageSource();
    }
    // Tests the flag because GetMetadata never signals absence, so metadata that is set but empty
    // is still exported.
    if (m_flags & kZVBlockFlagMetadata)
    {
        r_style.presence |= kZVRunStyleMetadata;
        r_style.metadata = GetMetadata();
    }
    if (GetTextFont(r_style.text_font))
        r_style.presence |= kZVRunStyleTextFont;
    if (GetTextStyle(r_style.text_style))
        r_style.presence |= kZVRunStyleTextStyle;
    if (GetTextSize(r_style.text_size))
        r_style.presence |= kZVRunStyleTextSize;
    int16_t t_shift;
    if (GetTextShift(t_shift))
    {
        r_style.presence |= kZVRunStyleTextShift;
        r_style.text_shift = t_shift;
    }
}

// Lays the present attributes over those the run has; absent ones are not removed. After the first
// failure the remaining setters are skipped, while values already set stay, so false can mean a
// partly applied style.
bool ZVBlock::ImportStyle(const ZVFieldRunStyle &p_style)
{
    bool t_ok = true;
    if (p_style.presence & kZVRunStyleTextColor)
    {
        ZVColor t_color = ZVParagraphUnpackColor(p_style.text_color);
        t_ok = t_ok && SetTextColor(&t_color);
    }
    if (p_style.presence & kZVRunStyleBackColor)
    {
        ZVColor t_color = ZVParagraphUnpackColor(p_style.back_color);
        t_ok = t_ok && SetBackColor(&t_color);
    }
    if (p_style.presence & kZVRunStyleLinkText)
        t_ok = t_ok && SetLinkText(p_style.link_text);
    if (p_style.presence & kZVRunStyleImageSource)
        t_ok = t_ok && SetImageSource(p_style.image_source);
    if (p_style.presence & kZVRunStyleMetadata)
        t_ok = t_ok && SetMetadata(p_style.metadata);
    if (p_style.presence & kZVRunStyleTextFont)
        t_ok = t_ok && SetTextFontName(p_style.text_font);
    if (p_style.presence & kZVRunStyleTextStyle)
        t_ok = t_ok && SetTextStyle(p_style.text_style);
    if (p_style.presence & kZVRunStyleTextSize)
        t_ok = t_ok && SetTextSize(&p_style.text_size);
    if (p_style.presence & kZVRunStyleTextShift)
    {
        int32_t t_value = p_style.text_shift;
        // Clamps to the 16 bits a run stores instead of letting the value wrap: 40000 becomes
        // 32767 and -40000 becomes -32768.
        int16_t t_shift = int16_t(t_value < -32768 ? -32768 : t_value > 32767 ? 32767 : t_value);
        // Passes a pointer even for 0, unlike SetTextShift, so an exported shift of 0 is not
        // turned into a removal.
        t_ok = t_ok && SetTextShiftValue(&t_shift);
    }
    return t_ok;
}
