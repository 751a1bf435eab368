// Paragraph attributes: the record's presence rules, effective values with their fallbacks to the field,
// the export record, box geometry and list numbering.

#include <cstring>
#include <new>

#include "engine/script/property_type.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_export_style.h"
#include "engine/text/paragraph_owner.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// Allocates the record on first need and leaves an existing one alone, so setters can call it
// before each write. The nothrow form of new turns a failed allocation into a false result, and
// m_attrs then stays null.
bool ZVParagraph::EnsureAttributes()
{
    if (m_attrs != nullptr)
        return true;
    m_attrs = new (std::nothrow) ZVParagraphAttrs();
    return m_attrs != nullptr;
}

// A paragraph without a record has no extended attributes. The null test has to come first because
// the flags live in the record.
bool ZVParagraph::HasExtendedAttributes() const
{
    return m_attrs != nullptr && (m_attrs->flags & kZVParagraphAttrExtendedMask) != 0;
}

// Resetting the pointer is what makes the paragraph read as having no attributes again;
// EnsureAttributes can then build a fresh record.
void ZVParagraph::FreeAttributes()
{
    ZVParagraphAttrsFree(m_attrs);
    m_attrs = nullptr;
}

// Drops a record that no longer has any presence bit set, so a paragraph whose last attribute was
// cleared goes back to having no record. Callers must not use m_attrs afterwards without testing
// it, since it may have become null.
void ZVParagraph::CompactAttributes()
{
    if (m_attrs != nullptr && (m_attrs->flags & kZVParagraphAttrPresenceMask) == 0)
        FreeAttributes();
}

// Replaces this paragraph's record with a duplicate of the other's. A source without a record is
// valid and leaves this paragraph without one too.
bool ZVParagraph::CopyAttributesFrom(const ZVParagraph *p_other)
{
    // The duplicate is made before the old record is freed. A failed copy therefore leaves the
    // paragraph as it was, and copying a paragraph onto itself still reads a live record.
    ZVParagraphAttrs *t_copy = nullptr;
    if (p_other->m_attrs != nullptr && !ZVParagraphAttrsCopy(p_other->m_attrs, t_copy))
        return false;
    FreeAttributes();
    m_attrs = t_copy;
    return true;
}

// ---- Effective values.

static uint32_t s_field(const ZVParagraphAttrs *p_attrs, uint32_t p_shift, uint32_t p_mask)
{
    // Value bits share the flags word with the presence bits. The result means something only when
    // the matching presence bit is set, which the effective getters test first.
    return (p_attrs->flags >> p_shift) & p_mask;
}

// The paragraph's own alignment wins, then the field's, then 0 when the paragraph has no owner.
uint32_t ZVParagraph::GetTextAlign() const
{
    if (HasAttribute(kZVParagraphAttrTextAlign))
        return s_field(m_attrs, kZVParagraphAttrTextAlignShift, 0x3);
    return m_owner != nullptr ? ZVFieldGetTextAlignValue(m_owner) : 0;
}

// 0 means the paragraph is not a list item; the other methods test for exactly that. There is no
// fallback to the field.
uint32_t ZVParagraph::GetListStyle() const
{
    return HasAttribute(kZVParagraphAttrList) ? s_field(m_attrs, kZVParagraphAttrListStyleShift, 0xF) : 0;
}

// The depth counts from 0, so an outermost item gives 0 and GetLeftInset adds no list indent for
// it. A paragraph that is not a list item gives 0 as well, so check the style to tell the two
// apart.
uint32_t ZVParagraph::GetListDepth() const
{
    return HasAttribute(kZVParagraphAttrList) ? s_field(m_attrs, kZVParagraphAttrListDepthShift, 0xF) : 0;
}

// 0 stands for no explicit number. SetListIndex and ImportStyle keep to this by not storing a
// present index of 0.
uint32_t ZVParagraph::GetListIndex() const
{
    return HasAttribute(kZVParagraphAttrListIndex) ? m_attrs->list_index : 0;
}

// An explicit first indent is returned even for cells; the grid test applies just to the value
// inherited from the field.
int32_t ZVParagraph::GetFirstIndent() const
{
    if (HasAttribute(kZVParagraphAttrFirstIndent))
        return m_attrs->indent;
    // Cells line text up in columns: a first-line shift would break them.
    if (GetListStyle() == 0 && GetVGrid())
        return 0;
    return ZVFieldGetFirstIndentValue(m_owner);
}

int32_t ZVParagraph::GetLeftIndent() const
{
    return HasAttribute(kZVParagraphAttrLeftIndent) ? m_attrs->left_indent : 0;
}

int32_t ZVParagraph::GetRightIndent() const
{
    return HasAttribute(kZVParagraphAttrRightIndent) ? m_attrs->right_indent : 0;
}

int32_t ZVParagraph::GetSpaceAbove() const
{
    return HasAttribute(kZVParagraphAttrSpaceAbove) ? m_attrs->space_above : 0;
}

int32_t ZVParagraph::GetSpaceBelow() const
{
    return HasAttribute(kZVParagraphAttrSpaceBelow) ? m_attrs->space_below : 0;
}

uint32_t ZVParagraph::GetBorderWidth() const
{
    return HasAttribute(kZVParagraphAttrBorderWidth) ? m_attrs->border_width : 0;
}

uint32_t ZVParagraph::GetPadding() const
{
    return HasAttribute(kZVParagraphAttrPadding) ? m_attrs->padding : 0;
}

// Left and right padding can differ from GetPadding, which serves top and bottom. The paragraph's
// own padding wins. Next, a vGrid setting on the paragraph itself, whether on or off, gives 0.
// Only then does a field-wide vGrid supply padding from the field's margin.
uint32_t ZVParagraph::GetHorizontalPadding() const
{
    if (HasAttribute(kZVParagraphAttrPadding))
        return m_attrs->padding;
    if (HasAttribute(kZVParagraphAttrVGrid))
        return 0;
    if (ZVFieldGetVGridFlag(m_owner))
    {
        // A left margin of 8 gives a padding of 5. A margin of 3 or less gives 0, so the cast to
        // unsigned cannot wrap a negative number.
        int32_t t_margin = ZVFieldGetLeftMarginValue(m_owner) - 3;
        return t_margin > 0 ? uint32_t(t_margin) : 0;
    }
    return 0;
}

// The indent is stored signed but used as a distance, so the sign is dropped. Without an own value
// it is eight space widths of the field's font: a space of 4 gives 32.
int32_t ZVParagraph::GetListIndent() const
{
    if (HasAttribute(kZVParagraphAttrListIndent))
        return m_attrs->indent < 0 ? -int32_t(m_attrs->indent) : m_attrs->indent;
    return 8 * ZVFieldGetSpaceWidth(m_owner);
}

bool ZVParagraph::GetHGrid() const
{
    if (HasAttribute(kZVParagraphAttrHGrid))
        return (m_attrs->switches & kZVParagraphSwitchHGrid) != 0;
    return ZVFieldGetHGridFlag(m_owner);
}

// List items are not laid out as cells, whatever the paragraph or the field says. That test comes
// first, and GetDontWrap, GetFirstIndent and GetTabStops depend on it.
bool ZVParagraph::GetVGrid() const
{
    if (GetListStyle() != 0)
        return false;
    if (HasAttribute(kZVParagraphAttrVGrid))
        return (m_attrs->switches & kZVParagraphSwitchVGrid) != 0;
    return ZVFieldGetVGridFlag(m_owner);
}

// Cells do not wrap, and this outranks an own dontWrap of false. Otherwise the own setting wins
// over the field's.
bool ZVParagraph::GetDontWrap() const
{
    if (GetVGrid())
        return true;
    if (HasAttribute(kZVParagraphAttrDontWrap))
        return (m_attrs->switches & kZVParagraphSwitchDontWrap) != 0;
    return ZVFieldGetDontWrapFlag(m_owner);
}

// Needs both the presence bit and the switch; the field is not consulted.
bool ZVParagraph::IsHidden() const
{
    return HasAttribute(kZVParagraphAttrHidden) && (m_attrs->switches & kZVParagraphSwitchHidden) != 0;
}

// Hands out kZVEmptyString instead of null when nothing is stored, so callers can use the result
// as a string without a null test.
ZVStringRef ZVParagraph::GetMetadata() const
{
    if (HasAttribute(kZVParagraphAttrMetadata) && m_attrs->metadata != nullptr)
        return m_attrs->metadata;
    return kZVEmptyString;
}

// Looks for stops in the paragraph, then the field, then a built-in default. The array is
// borrowed: it belongs to the record, the field or this paragraph, so it must not be freed or kept
// across a change of attributes. Own stops count as set even when their number is 0, so r_count
// can be 0 here.
void ZVParagraph::GetTabStops(const uint16_t *&r_stops, uint16_t &r_count, bool &r_cells) const
{
    r_cells = GetListStyle() == 0 && GetVGrid();
    if (HasAttribute(kZVParagraphAttrTabStops))
    {
        r_stops = m_attrs->tabs;
        r_count = m_attrs->tab_count;
        return;
    }
    if (ZVFieldGetOwnTabStops(m_owner, r_stops, r_count) && r_count != 0)
        return;
    int32_t t_space = ZVFieldGetSpaceWidth(m_owner);
    // One default stop every eight spaces: a space width of 4 gives 32, and a width of 0 or less
    // gives 64. It is kept in a member so that the returned pointer outlives the call; a later
    // call that gets here writes it again.
    m_default_tab = uint16_t(t_space > 0 ? 8 * t_space : 64);
    r_stops = &m_default_tab;
    r_count = 1;
}

// Same order as for the stops, but with no default: null and 0 when neither the paragraph nor the
// field has alignments. The array is borrowed.
void ZVParagraph::GetTabAlignments(const int32_t *&r_alignments, uint16_t &r_count) const
{
    if (HasAttribute(kZVParagraphAttrTabAlign))
    {
        r_alignments = m_attrs->tab_alignments;
        r_count = m_attrs->tab_alignment_count;
        return;
    }
    if (ZVFieldGetOwnTabAlignments(m_owner, r_alignments, r_count))
        return;
    r_alignments = nullptr;
    r_count = 0;
}

// ---- The setters importers and splitting use.

void ZVParagraph::SetListStyle(uint32_t p_style)
{
    // Style 0 and values above the last known style both remove the list attribute. Style and
    // depth bits are cleared along with the presence bit so that no old value is left in the flags
    // word.
    if (p_style == 0 || p_style > kZVListStyleSkip)
    {
        if (m_attrs == nullptr)
            return;
        m_attrs->flags &= ~(kZVParagraphAttrList | (0xFu << kZVParagraphAttrListStyleShift) |
                            (0xFu << kZVParagraphAttrListDepthShift));
        CompactAttributes();
        return;
    }
    if (!EnsureAttributes())
        return;
    // A paragraph that becomes a list item starts at depth 0. One that already is a list item
    // keeps its depth when just the style changes.
    if ((m_attrs->flags & kZVParagraphAttrList) == 0)
        m_attrs->flags = (m_attrs->flags | kZVParagraphAttrList) & ~(0xFu << kZVParagraphAttrListDepthShift);
    // The old style bits must be cleared before the new ones are or-ed in: 2 over 1 would
    // otherwise read as 3.
    m_attrs->flags = (m_attrs->flags & ~(0xFu << kZVParagraphAttrListStyleShift)) |
                     (p_style << kZVParagraphAttrListStyleShift);
}

// Sets an explicit number for the item, which GetListNumber then uses as a starting point for the
// items after it. 0 removes it.
void ZVParagraph::SetListIndex(uint32_t p_index)
{
    if (p_index == 0)
    {
        if (m_attrs == nullptr)
            return;
        m_attrs->list_index = 0;
        m_attrs->flags &= ~kZVParagraphAttrListIndex;
        CompactAttributes();
        return;
    }
    if (!EnsureAttributes())
        return;
    // The store is 16 bits wide, so larger numbers are held at 65535 instead of wrapping: 65536
    // would become 0, the value for no index.
    m_attrs->list_index = uint16_t(p_index > 65535 ? 65535 : p_index);
    m_attrs->flags |= kZVParagraphAttrListIndex;
}

// Null and empty strings both remove the metadata. Returns false when memory or interning fails,
// and the earlier metadata is then still in place.
bool ZVParagraph::SetMetadata(ZVStringRef p_metadata)
{
    if (p_metadata == nullptr || ZVStringIsEmpty(p_metadata))
    {
        if (m_attrs == nullptr)
            return true;
        ZVValueRelease(m_attrs->metadata);
        m_attrs->metadata = nullptr;
        m_attrs->flags &= ~kZVParagraphAttrMetadata;
        CompactAttributes();
        return true;
    }
    ZVValueRef t_unique;
    if (!EnsureAttributes() || !ZVValueInter(p_metadata, t_unique))
        return false;
    // The new string is interned before the old one is released, so passing the current metadata
    // back in does not lose it. The record takes over the reference held by t_unique.
    ZVValueRelease(m_attrs->metadata);
    m_attrs->metadata = static_cast<ZVStringRef>(t_unique);
    m_attrs->flags |= kZVParagraphAttrMetadata;
    return true;
}

// ---- Export form.

void ZVParagraph::ExportStyle(ZVFieldParagraphStyle &r_style) const
{
    r_style = ZVFieldParagraphStyle();
    if (m_attrs == nullptr)
        return;
    const ZVParagraphAttrs *a = m_attrs;
    uint32_t f = a->flags;
    // Style 2 at depth 1 with alignment 1 packs as 1 | (2 << 2) | (1 << 6) = 73. ImportStyle
    // unpacks the same positions, so the two must change together.
    r_style.layout_bits = s_field(a, kZVParagraphAttrTextAlignShift, 0x3) |
                          (s_field(a, kZVParagraphAttrListStyleShift, 0xF) << 2) |
                          (s_field(a, kZVParagraphAttrListDepthShift, 0xF) << 6);
    // Each row ties a presence bit of the record to the byte and mask that carry it in the export
    // form. A new attribute needs a row here and a branch in ImportStyle, or it is lost on the
    // way.
    struct
    {
        uint32_t bit;
        uint8_t ZVFieldParagraphStyle::*presence;
        uint8_t mask;
    } static const kMap[] = {
        {kZVParagraphAttrTextAlign, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleTextAlign},
        {kZVParagraphAttrList, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleList},
        {kZVParagraphAttrFirstIndent, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleFirstIndent},
        {kZVParagraphAttrLeftIndent, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleLeftIndent},
        {kZVParagraphAttrRightIndent, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleRightIndent},
        {kZVParagraphAttrSpaceAbove, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleSpaceAbove},
        {kZVParagraphAttrSpaceBelow, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleSpaceBelow},
        {kZVParagraphAttrTabStops, &ZVFieldParagraphStyle::presence1, kZVParagraphStyleTabStops},
        {kZVParagraphAttrTabAlign, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleTabAlign},
        {kZVParagraphAttrBackgroundColor, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleBackgroundColor},
        {kZVParagraphAttrBorderWidth, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleBorderWidth},
        {kZVParagraphAttrListIndent, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleListIndent},
        {kZVParagraphAttrHGrid, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleHGrid},
        {kZVParagraphAttrVGrid, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleVGrid},
        {kZVParagraphAttrBorderColor, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleBorderColor},
        {kZVParagraphAttrDontWrap, &ZVFieldParagraphStyle::presence2, kZVParagraphStyleDontWrap},
        {kZVParagraphAttrPadding, &ZVFieldParagraphStyle::presence3, kZVParagraphStylePadding},
        {kZVParagraphAttrMetadata, &ZVFieldParagraphStyle::presence3, kZVParagraphStyleMetadata},
        {kZVParagraphAttrListIndex, &ZVFieldParagraphStyle::presence3, kZVParagraphStyleListIndex},
    };
    for (const auto &t_entry : kMap)
        if (f & t_entry.bit)
            r_style.*(t_entry.presence) |= t_entry.mask;
    if (a->switches & kZVParagraphSwitchVGrid)
        r_style.flag_bits |= kZVParagraphStyleFlagVGrid;
    if (a->switches & kZVParagraphSwitchHGrid)
        r_style.flag_bits |= kZVParagraphStyleFlagHGrid;
    if (a->switches & kZVParagraphSwitchDontWrap)
        r_style.flag_bits |= kZVParagraphStyleFlagDontWrap;
    // Hidden has no presence bit in the export form, hence no row in kMap; the flag alone carries
    // it.
    if (IsHidden())
        r_style.flag_bits |= kZVParagraphStyleFlagHidden;
    r_style.border_width = a->border_width;
    r_style.padding = a->padding;
    // Both indents are stored in the one indent member, so the presence bit decides which export
    // field receives it. The list indent goes out without its sign, the first indent with it.
    if (f & kZVParagraphAttrListIndent)
        r_style.list_indent = int16_t(a->indent < 0 ? -a->indent : a->indent);
    if (f & kZVParagraphAttrFirstIndent)
        r_style.first_indent = a->indent;
    r_style.left_indent = a->left_indent;
    r_style.right_indent = a->right_indent;
    r_style.space_above = a->space_above;
    r_style.space_below = a->space_below;
    r_style.tab_stop_count = a->tab_count;
    r_style.tab_stops = a->tabs;
    r_style.tab_alignment_count = a->tab_alignment_count;
    r_style.tab_alignments = a->tab_alignments;
    r_style.background_color = a->background_color;
    r_style.border_color = a->border_color;
    r_style.metadata = a->metadata;
    r_style.list_index = a->list_index;
}

// Replaces the whole record; attributes absent from p_style end up unset, not kept. The old record
// is freed first, so the borrowed pointers in p_style must not point into this paragraph's own
// attributes. On failure it returns false but keeps what was imported so far.
bool ZVParagraph::ImportStyle(const ZVFieldParagraphStyle &p_style)
{
    FreeAttributes();
    // Hidden is tested apart because it travels as a flag without a presence bit. With nothing
    // set, no record is allocated.
    if (p_style.presence1 == 0 && p_style.presence2 == 0 && p_style.presence3 == 0 &&
        (p_style.flag_bits & kZVParagraphStyleFlagHidden) == 0)
        return true;
    if (!EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = m_attrs;
    uint8_t p1 = p_style.presence1, p2 = p_style.presence2, p3 = p_style.presence3;
    uint32_t t_layout = p_style.layout_bits;
    // Plain or-ing is enough here and below because the record is new and its value bits are still
    // clear.
    if (p1 & kZVParagraphStyleTextAlign)
        a->flags |= kZVParagraphAttrTextAlign | ((t_layout & 0x3) << kZVParagraphAttrTextAlignShift);
    if (p1 & kZVParagraphStyleList)
        a->flags |= kZVParagraphAttrList | (((t_layout >> 2) & 0xF) << kZVParagraphAttrListStyleShift) |
                    (((t_layout >> 6) & 0xF) << kZVParagraphAttrListDepthShift);
    if (p1 & kZVParagraphStyleFirstIndent)
    {
        a->flags |= kZVParagraphAttrFirstIndent;
        a->indent = p_style.first_indent;
    }
    // listIndent and firstIndent share storage: the list indent wins, as it does for the setters.
    if (p2 & kZVParagraphStyleListIndent)
    {
        a->flags = (a->flags | kZVParagraphAttrListIndent) & ~kZVParagraphAttrFirstIndent;
        a->indent = p_style.list_indent;
    }
    if (p1 & kZVParagraphStyleLeftIndent)
    {
        a->flags |= kZVParagraphAttrLeftIndent;
        a->left_indent = p_style.left_indent;
    }
    if (p1 & kZVParagraphStyleRightIndent)
    {
        a->flags |= kZVParagraphAttrRightIndent;
        a->right_indent = p_style.right_indent;
    }
    if (p1 & kZVParagraphStyleSpaceAbove)
    {
        a->flags |= kZVParagraphAttrSpaceAbove;
        a->space_above = p_style.space_above;
    }
    if (p1 & kZVParagraphStyleSpaceBelow)
    {
        a->flags |= kZVParagraphAttrSpaceBelow;
        a->space_below = p_style.space_below;
    }
    bool t_ok = true;
    if (p1 & kZVParagraphStyleTabStops)
    {
        // The presence bit is set even for an empty list, which keeps the paragraph from falling
        // back to the field's stops.
        a->flags |= kZVParagraphAttrTabStops;
        if (p_style.tab_stop_count != 0 && p_style.tab_stops != nullptr)
        {
            t_ok = ZVMemoryAllocateCopy(p_style.tab_stops, sizeof(uint16_t) * p_style.tab_stop_count, a->tabs);
            // The count must be 0 when the copy fails, or readers would run over an array that is
            // not there.
            a->tab_count = t_ok ? p_style.tab_stop_count : 0;
        }
    }
    if (p2 & kZVParagraphStyleTabAlign)
    {
        a->flags |= kZVParagraphAttrTabAlign;
        // The export form counts in 32 bits and the record in 16. Clamping before the copy keeps
        // the array size and the stored count equal.
        uint32_t t_count = p_style.tab_alignment_count > 65535 ? 65535 : p_style.tab_alignment_count;
        if (t_count != 0 && p_style.tab_alignments != nullptr)
        {
            // Copied separately from the stops, so a failure there does not stop this copy; t_ok
            // remembers either failure.
            bool t_copied = ZVMemoryAllocateCopy(p_style.tab_alignments, sizeof(int32_t) * t_count, a->tab_alignments);
            a->tab_alignment_count = t_copied ? uint16_t(t_count) : 0;
            t_ok = t_ok && t_copied;
        }
    }
    if (p2 & kZVParagraphStyleBackgroundColor)
    {
        a->flags |= kZVParagraphAttrBackgroundColor;
        a->background_color = p_style.background_color;
    }
    if (p2 & kZVParagraphStyleBorderWidth)
    {
        a->flags |= kZVParagraphAttrBorderWidth;
        a->border_width = p_style.border_width;
    }
    if (p2 & kZVParagraphStyleHGrid)
    {
        // Presence and value are separate: a present hGrid without its flag means explicitly off
        // and overrides a field where it is on. The same goes for vGrid and dontWrap.
        a->flags |= kZVParagraphAttrHGrid;
        if (p_style.flag_bits & kZVParagraphStyleFlagHGrid)
            a->switches |= kZVParagraphSwitchHGrid;
    }
    if (p2 & kZVParagraphStyleVGrid)
    {
        a->flags |= kZVParagraphAttrVGrid;
        if (p_style.flag_bits & kZVParagraphStyleFlagVGrid)
            a->switches |= kZVParagraphSwitchVGrid;
    }
    if (p2 & kZVParagraphStyleBorderColor)
    {
        a->flags |= kZVParagraphAttrBorderColor;
        a->border_color = p_style.border_color;
    }
    if (p2 & kZVParagraphStyleDontWrap)
    {
        a->flags |= kZVParagraphAttrDontWrap;
        if (p_style.flag_bits & kZVParagraphStyleFlagDontWrap)
            a->switches |= kZVParagraphSwitchDontWrap;
    }
    if (p3 & kZVParagraphStylePadding)
    {
        a->flags |= kZVParagraphAttrPadding;
        a->padding = p_style.padding;
    }
    if ((p3 & kZVParagraphStyleMetadata) && p_style.metadata != nullptr)
    {
        ZVValueRef t_unique;
        if (ZVValueInter(p_style.metadata, t_unique))
        {
            a->flags |= kZVParagraphAttrMetadata;
            a->metadata = static_cast<ZVStringRef>(t_unique);
        }
        else
            t_ok = false;
    }
    // An index of 0 is treated as absent, matching SetListIndex.
    if ((p3 & kZVParagraphStyleListIndex) && p_style.list_index != 0)
    {
        a->flags |= kZVParagraphAttrListIndex;
        a->list_index = p_style.list_index;
    }
    if (p_style.flag_bits & kZVParagraphStyleFlagHidden)
    {
        a->flags |= kZVParagraphAttrHidden;
        a->switches |= kZVParagraphSwitchHidden;
    }
    // A presence bit that was skipped above, such as metadata with a null string, may have left
    // the record empty.
    CompactAttributes();
    return t_ok;
}

// ---- Geometry.

int32_t ZVParagraph::GetLeftInset() const
{
    int32_t t_inset;
    if (GetListStyle() != 0)
    {
        if (HasAttribute(kZVParagraphAttrFirstIndent))
            t_inset = m_attrs->indent < 0 ? m_attrs->indent : 0;
        else
            t_inset = GetListIndent() * int32_t(GetListDepth());
        t_inset += GetLeftIndent();
    }
    else
    {
        int32_t t_first = GetFirstIndent();
        // A left indent of 30 with a first indent of -20 gives 10. A positive first indent is left
        // out, as it shifts just the first line.
        t_inset = GetLeftIndent() + (t_first < 0 ? t_first : 0);
    }
    return t_inset + int32_t(GetBorderWidth()) + int32_t(GetHorizontalPadding());
}

int32_t ZVParagraph::GetRightInset() const
{
    return GetRightIndent() + int32_t(GetBorderWidth()) + int32_t(GetHorizontalPadding());
}

// Height between the paragraph's top and its first line. The hit tests start adding line heights
// from here, so p_head must be the field's first paragraph for shared grid lines to come out
// right.
int32_t ZVParagraph::GetTopSpace(const ZVParagraph *p_head) const
{
    return GetSpaceAbove() + int32_t(GetPadding()) + GetTopBorderWidth(p_head);
}

int32_t ZVParagraph::GetBottomSpace(const ZVParagraph *p_head) const
{
    return GetSpaceBelow() + int32_t(GetPadding()) + GetBottomBorderWidth(p_head);
}

// An unshared grid line is the border width when that is above 1 (or lines are fixed), else one pixel.
static int32_t s_grid_border(const ZVParagraph *p_paragraph)
{
    uint32_t t_width = p_paragraph->GetBorderWidth();
    if (t_width > 1 || ZVFieldGetFixedLineHeightFlag(p_paragraph->GetOwner()))
        return int32_t(t_width);
    return 1;
}

// Without hGrid this is the plain border width. With it, neighbours that touch, meaning no space
// between them, equal border widths and hGrid on both, share one line.
int32_t ZVParagraph::GetTopBorderWidth(const ZVParagraph *p_head) const
{
    if (!GetHGrid())
        return int32_t(GetBorderWidth());
    const ZVParagraph *t_previous = PrevParagraph();
    // Paragraphs form a ring, so the one before the head is the last one and must not count as a
    // neighbour. The second test covers a field with a single paragraph.
    if (this != p_head && t_previous != this && GetSpaceAbove() == 0 && t_previous->GetSpaceBelow() == 0 &&
        t_previous->GetBorderWidth() == GetBorderWidth() && t_previous->GetHGrid())
        return ZVFieldGetFixedLineHeightFlag(m_owner) ? 0 : 1;
    return s_grid_border(this);
}

// Mirrors the top side, with the next paragraph reaching p_head marking the end of the field. The
// line is left to the neighbour only when the field's own hGrid flag is off.
int32_t ZVParagraph::GetBottomBorderWidth(const ZVParagraph *p_head) const
{
    if (!GetHGrid())
        return int32_t(GetBorderWidth());
    const ZVParagraph *t_next = NextParagraph();
    if (t_next != p_head && t_next != this && GetSpaceBelow() == 0 && t_next->GetSpaceAbove() == 0 &&
        t_next->GetBorderWidth() == GetBorderWidth() && t_next->GetHGrid() && !ZVFieldGetHGridFlag(m_owner))
        return 0;
    return s_grid_border(this);
}

// Room taken by the list label in front of the text. An own first indent decides it: -24 gives 24,
// while zero or a positive one gives 0. Without one it is the list indent.
int32_t ZVParagraph::GetLabelOffset() const
{
    if (HasAttribute(kZVParagraphAttrFirstIndent))
        return m_attrs->indent < 0 ? -int32_t(m_attrs->indent) : 0;
    return GetListIndent();
}

// Widths available to the first line and to the others. In a list both lose the label's room.
// Elsewhere, with a text width of 200, a left indent of 30, a first indent of -20 and nothing
// else, the insets are 10: the first line gets 190 and the others 170.
void ZVParagraph::GetWrapWidths(int32_t p_text_width, int32_t &r_others, int32_t &r_first) const
{
    int32_t t_insets = GetRightInset() + GetLeftInset();
    if (GetListStyle() != 0)
        r_others = r_first = p_text_width - GetLabelOffset() - t_insets;
    else
    {
        int32_t t_first = GetVGrid() ? 0 : GetFirstIndent();
        r_first = p_text_width - (t_first > 0 ? t_first : 0) - t_insets;
        r_others = p_text_width + (t_first < 0 ? t_first : 0) - t_insets;
    }
    // Line breaking always gets a width of at least 1, even when indents and borders use up the
    // whole field.
    if (r_first < 2)
        r_first = 1;
    if (r_others < 2)
        r_others = 1;
}

// Two equal stops at the end mark a table of fixed width: stops 50, 120, 120 give 119. Any other
// case gives 0, meaning not fixed.
int32_t ZVParagraph::GetFixedTableWidth() const
{
    const uint16_t *t_stops;
    uint16_t t_count;
    bool t_cells;
    GetTabStops(t_stops, t_count, t_cells);
    if (t_cells && t_count >= 2 && t_stops[t_count - 1] == t_stops[t_count - 2])
        return int32_t(t_stops[t_count - 1]) - 1;
    return 0;
}

// ---- List numbering.

uint32_t ZVParagraph::GetListNumber(const ZVParagraph *p_last) const
{
    if (HasListIndex())
        return GetListIndex();
    uint32_t t_style = GetListStyle();
    uint32_t t_depth = GetListDepth();
    uint32_t t_count = 1;
    // The walk goes back to the field's first paragraph and no further (the ring would wrap to the last).
    const ZVParagraph *t_first = p_last != nullptr ? p_last->NextParagraph() : nullptr;
    const ZVParagraph *t_paragraph = this;
    while (t_paragraph != t_first)
    {
        t_paragraph = t_paragraph->PrevParagraph();
        // Back at the start: the ring has been walked once. This ends the loop when p_last is
        // null.
        if (t_paragraph == this)
            break;
        uint32_t t_other_style = t_paragraph->GetListStyle();
        if (t_other_style == 0)
            break;
        uint32_t t_other_depth = t_paragraph->GetListDepth();
        // Deeper items belong to a nested list and skipped items carry no number, so both are
        // passed over without being counted. The skip test must precede the style comparison
        // below, which would end the list there.
        if (t_other_depth > t_depth || (t_other_depth == t_depth && t_other_style == kZVListStyleSkip))
            continue;
        // A shallower item or another style at the same depth ends this list, so counting starts
        // again after it.
        if (t_other_depth < t_depth || t_other_style != t_style)
            break;
        if (t_paragraph->HasListIndex())
            return t_count + t_paragraph->GetListIndex();
        t_count += 1;
    }
    return t_count;
}

// r_buffer needs room for at least four bytes for a bullet. Use the returned pointer and r_length,
// as for numbered styles both come from ZVFieldFormatListLabel. Styles outside both ranges give an
// empty label. The range tests rely on the order of the style constants.
const char *ZVParagraph::FormatListLabel(const ZVParagraph *p_last, char *r_buffer, uint32_t &r_length) const
{
    uint32_t t_style = GetListStyle();
    if (t_style >= kZVListStyleDisc && t_style <= kZVListStyleSquare)
    {
        // The bullet in UTF-8: three bytes for each of the three.
        unichar_t t_bullet = ZVFieldListBulletChar(t_style, true);
        // The three-byte form suits code points from 0x800 to 0xFFFF. For example, 0x2022 becomes
        // E2 80 A2.
        r_buffer[0] = char(0xE0 | (t_bullet >> 12));
        r_buffer[1] = char(0x80 | ((t_bullet >> 6) & 0x3F));
        r_buffer[2] = char(0x80 | (t_bullet & 0x3F));
        r_buffer[3] = 0;
        r_length = 3;
        return r_buffer;
    }
    if (t_style >= kZVListStyleDecimal && t_style <= kZVListStyleUpperRoman)
        return ZVFieldFormatListLabel(t_style, GetListNumber(p_last), r_buffer, r_length);
    r_buffer[0] = 0;
    r_length = 0;
    return r_buffer;
}

// ---- Boxes.

bool ZVParagraph::IsWrapping() const
{
    bool t_list = GetListStyle() != 0;
    bool t_cells = !t_list && GetVGrid();
    return (t_list || !t_cells) && !GetDontWrap();
}

// Computes the content box and the frame around it, which adds border and padding but not the
// outer spacing or indents. With text width 100, height 30, border 1, padding 4 and nothing else
// set, the content is 90 by 20 at offset 5, 5 and the frame is the full 100 by 30.
void ZVParagraph::GetBoxRects(const ZVParagraph *p_head, int32_t p_x, int32_t p_y, int32_t p_text_width,
                              int32_t p_paragraph_width, int32_t p_height, ZVRectangle32 &r_frame,
                              ZVRectangle32 &r_content) const
{
    int32_t t_left = GetLeftInset(), t_right = GetRightInset();
    int32_t t_above = GetSpaceAbove(), t_below = GetSpaceBelow();
    int32_t t_padding = int32_t(GetPadding());
    int32_t t_top_border = GetTopBorderWidth(p_head), t_bottom_border = GetBottomBorderWidth(p_head);
    int32_t t_side = int32_t(GetBorderWidth()) + int32_t(GetHorizontalPadding());
    // An unwrapped paragraph may be wider than the field's text area; its box grows to hold it.
    int32_t t_width = p_text_width > p_paragraph_width ? p_text_width : p_paragraph_width;
    r_content.x = p_x + t_left;
    r_content.y = p_y + t_above + t_padding + t_top_border;
    r_content.width = t_width - t_right - t_left;
    r_content.height = p_height - t_below - t_padding - t_bottom_border - t_top_border - t_padding - t_above;
    r_frame.x = r_content.x - t_side;
    r_frame.width = r_content.width + 2 * t_side;
    r_frame.y = r_content.y - t_padding - t_top_border;
    r_frame.height = r_content.height + t_top_border + t_bottom_border + 2 * t_padding;
    if (p_paragraph_width > p_text_width)
    {
        // The difference is negative here. A 140 wide paragraph in a width of 100 moves left by 20
        // when centred (1) and by 40 when right aligned (2), so that the overflow falls on the
        // proper side.
        int32_t t_difference = p_text_width - p_paragraph_width;
        uint32_t t_align = GetTextAlign();
        int32_t t_shift = t_align == 1 ? t_difference / 2 : t_align == 2 ? t_difference : 0;
        r_content.x += t_shift;
        r_frame.x += t_shift;
    }
}

// Horizontal offset of a paragraph laid out at its own width. Wrapped paragraphs get 0, as their
// lines are set within the text width. Unwrapped, a width of 80 in 200 gives 60 for alignment 1
// and 120 for 2; a paragraph wider than the text gives a negative offset.
void ZVParagraph::GetUnwrappedOffset(int32_t p_text_width, int32_t p_paragraph_width, int32_t &r_x,
                                     int32_t &r_width) const
{
    r_width = p_paragraph_width;
    r_x = 0;
    if (IsWrapping())
        return;
    uint32_t t_align = GetTextAlign();
    if (t_align == 1)
        r_x = (p_text_width - p_paragraph_width) / 2;
    else if (t_align == 2)
        r_x = p_text_width - p_paragraph_width;
}
