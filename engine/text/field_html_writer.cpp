// The htmlText writer: one walk of the field text walker. Paragraphs become "p" elements carrying their
// attributes under the engine's own names, lists become nested ol and ul elements, and run attributes
// become inline tags nested in one fixed order, so that two runs differing in one attribute close and
// reopen only what must change. The output is ASCII: everything else is a character reference.
#include <string>

#include "engine/text/field.h"
#include "engine/text/field_export.h"
#include "engine/text/field_html.h"
#include "engine/text/html_entities.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_format_support.h"
#include "foundation/name.h"

using namespace text_format;

namespace
{
// The slots of the inline tags, numbered outermost first: Run opens whatever it needs in ascending
// order. The values index kSlotTags, m_current and the slot arrays of FillSlots, so a new slot
// needs its tag at the same place in kSlotTags.
enum Slot : uint32_t
{
    kSlotA,
    kSlotSpan,
    kSlotI,
    kSlotB,
    kSlotStrike,
    kSlotU,
    kSlotSup,
    kSlotSub,
    kSlotCondensed,
    kSlotExpanded,
    kSlotThreeDBox,
    kSlotBox,
    kSlotFont,
    kSlotCount,
};

const char *const kSlotTags[kSlotCount] = {"a",   "span",      "i",        "b",         "strike", "u",   "sup",
                                           "sub", "condensed", "expanded", "threedbox", "box",    "font"};

// What one slot should hold for a run. A default value means the tag is absent. The slots share
// the type but use different fields: text and href for the link, text for the span, shift for sup
// and sub, the rest for the font.
struct SlotContent
{
    bool present = false;
    ZVStringRef text = nullptr; // link text or metadata (interned: compared by identity)
    bool href = false;
    int32_t shift = 0;
    ZVNameRef face = nullptr;
    uint32_t size = 0;
    bool has_color = false;
    uint32_t color = 0;
    bool has_back = false;
    uint32_t back = 0;

    // Decides whether an open tag carries on into the next run. A field left out here would let a
    // run that differs only in it continue under the old tag.
    bool operator==(const SlotContent &o) const
    {
        return present == o.present && text == o.text && href == o.href && shift == o.shift && face == o.face &&
               size == o.size && has_color == o.has_color && color == o.color && has_back == o.has_back &&
               back == o.back;
    }
};

// The type attribute for a list style. The style comes from a four-bit field, so 10 to 15 can
// arrive and fall back to entry 0: style 4 gives "1", style 12 gives "disc".
const char *ListType(uint32_t p_style)
{
    static const char *const kTypes[] = {"disc", "disc", "circle", "square", "1", "a", "A", "i", "I", "disc"};
    return kTypes[p_style <= 9 ? p_style : 0];
}

// Relies on the ordered styles being consecutive from decimal to upper roman. Opening and closing
// both ask it about the style stored in m_levels, which keeps the ol and ul tags paired.
bool IsOrdered(uint32_t p_style)
{
    return p_style >= kZVListStyleDecimal && p_style <= kZVListStyleUpperRoman;
}

// Holds the state that has to survive between events: the open lists, whether a list item is open,
// and the open inline tags with their contents. One writer serves one export, and its events must
// arrive in text order.
class HTMLWriter
{
  public:
    explicit HTMLWriter(bool p_effective) : m_effective(p_effective) { m_out.reserve(4096); }

    std::string &Output() { return m_out; }

    // Native and Unicode runs share one path because Text tells the two apart itself. Kinds
    // without a case write nothing, and the result is true for them too.
    bool Event(uint32_t p_kind, const ZVFieldExportEvent &p_event)
    {
        switch (p_kind)
        {
        case kZVFieldExportEventParagraphBegin:
            BeginParagraph(p_event);
            break;
        case kZVFieldExportEventParagraphEnd:
            EndParagraph(p_event);
            break;
        case kZVFieldExportEventNativeRun:
        case kZVFieldExportEventUnicodeRun:
            Run(p_event);
            break;
        default:
            break;
        }
        return true;
    }

  private:
    void Int(int32_t p_value) { m_out += std::to_string(p_value); }

    // Writes # and two upper case hex digits for each of red, green and blue, so 255, 128, 0
    // becomes #FF8000.
    void Color(uint32_t p_packed)
    {
        static const char kHex[] = "0123456789ABCDEF";
        m_out += '#';
        for (uint32_t t_byte : {Red(p_packed), Green(p_packed), Blue(p_packed)})
        {
            m_out += kHex[t_byte >> 4];
            m_out += kHex[t_byte & 0xF];
        }
    }

    // One code point. In attribute values the quote is escaped too; &, < and > are escaped in both, so a
    // value holding them reads back as itself.
    void Char(uint32_t p_code_point, bool p_attribute)
    {
        // Only 32 to 126 can go out as themselves. Control characters and 127 drop to the numeric
        // form at the end, so a tab becomes &#9;.
        if (p_code_point >= 32 && p_code_point < 127)
        {
            switch (p_code_point)
            {
            case '&':
                m_out += "&amp;";
                return;
            case '<':
                m_out += "&lt;";
                return;
            case '>':
                m_out += "&gt;";
                return;
            case '"':
                // In running text the quote leaves the switch and is written as it is.
                if (p_attribute)
                {
                    m_out += "&quot;";
                    return;
                }
                break;
            default:
                break;
            }
            m_out += char(p_code_point);
            return;
        }
        // Names are looked up from 160 on; a code point without one gets a numeric reference.
        const char *t_name = p_code_point >= 160 ? ZVHTMLEntityNameOf(p_code_point) : nullptr;
        if (t_name != nullptr)
        {
            m_out += '&';
            m_out += t_name;
            m_out += ';';
            return;
        }
        // A C1 control in decimal would read back as the Windows-1252 character of its byte.
        if (p_code_point >= 128 && p_code_point <= 159)
        {
            // Two digits are enough, as the range is 0x80 to 0x9F: 133 has the halves 8 and 5 and
            // gives &#x85;.
            static const char kHex[] = "0123456789ABCDEF";
            m_out += "&#x";
            m_out += kHex[p_code_point >> 4];
            m_out += kHex[p_code_point & 0xF];
            m_out += ';';
            return;
        }
        m_out += "&#";
        m_out += std::to_string(p_code_point);
        m_out += ';';
    }

    // Writes the characters from p_start up to but not including p_end, with the end cut to the
    // length of the text. Native "a<b" goes out as the stretch "a", then &lt; through Char, then
    // the stretch "b".
    void Text(ZVStringRef p_text, uint32_t p_start, uint32_t p_end, bool p_attribute)
    {
        TextView t_view(p_text);
        if (p_end > t_view.GetLength())
            p_end = t_view.GetLength();
        const char_t *t_native = t_view.GetNative();
        uint32_t i = p_start;
        while (i < p_end)
        {
            // Plain ASCII goes out in stretches.
            if (t_native != nullptr)
            {
                uint32_t t_from = i;
                // The quote stops the stretch even in running text, because only Char knows
                // whether this is an attribute.
                while (i < p_end && t_native[i] >= 32 && t_native[i] < 127 && t_native[i] != '&' &&
                       t_native[i] != '<' && t_native[i] != '>' && t_native[i] != '"')
                    i++;
                if (i > t_from)
                    m_out.append(reinterpret_cast<const char *>(t_native + t_from), i - t_from);
                if (i >= p_end)
                    break;
            }
            uint32_t t_next;
            // The index moves on to t_next, not by one, since a code point can take more than one
            // unit of the text.
            uint32_t t_code_point = t_view.CodePointAt(i, p_end, t_next);
            Char(t_code_point, p_attribute);
            i = t_next;
        }
    }

    void AttributeText(ZVStringRef p_text)
    {
        // A null string becomes an empty range, so the attribute is written with an empty value.
        Text(p_text, 0, p_text != nullptr ? ZVStringGetLength(p_text) : 0, true);
    }

    // ---- Lists and paragraphs.

    void CloseLevel()
    {
        // The closing tag depends on the stored style, so it is written before the count drops. At
        // least one list must be open. The li is the caller's to close first.
        m_out += IsOrdered(m_levels[m_level_count - 1]) ? "</ol>" : "</ul>";
        m_level_count--;
    }

    void OpenLevel(uint32_t p_style)
    {
        // A skip paragraph deeper than the open lists continues the enclosing list's kind.
        uint32_t t_style = p_style;
        if (t_style == kZVListStyleSkip)
            t_style = m_level_count != 0 ? m_levels[m_level_count - 1] : kZVListStyleDisc;
        // From here on only the resolved style is used and stored. A later paragraph is thus
        // compared with the kind of list really opened, not with the skip style.
        m_out += IsOrdered(t_style) ? "<ol type=\"" : "<ul type=\"";
        m_out += ListType(t_style);
        m_out += "\">\n";
        m_levels[m_level_count++] = t_style;
    }

    void BeginParagraph(const ZVFieldExportEvent &p_event)
    {
        const ZVFieldParagraphStyle &t_style = p_event.paragraph_style;
        // s is the list style, d the list depth wanted with 0 for no list, and n the item number
        // with 0 for none given.
        uint32_t s = 0, d = 0, n = 0;
        if (p_event.has_paragraph_style && (t_style.presence1 & kZVParagraphStyleList) != 0)
        {
            // Bits 2 to 5 of layout_bits hold the list style and bits 6 to 9 the depth less one. A
            // value of 80 gives style 4, as 80 >> 2 is 20 and its low four bits are 4, and depth
            // 2, as 80 >> 6 is 1. The depth can reach 16, and m_levels needs room for that.
            s = (t_style.layout_bits >> 2) & 0xF;
            d = ((t_style.layout_bits >> 6) & 0xF) + 1;
            if (s == kZVListStyleNone)
                d = 0;
            if (t_style.presence3 & kZVParagraphStyleListIndex)
                n = t_style.list_index;
        }
        // The item left open by the paragraph before ends here, unless this is a skip paragraph at
        // the same depth, which goes on inside it. One li at most is open at a time: deeper lists
        // are written straight into the outer list, between its items.
        if (m_level_count != 0 && (d != m_level_count || s != kZVListStyleSkip))
        {
            m_out += "</li>\n";
            m_item_open = false;
        }
        while (m_level_count > d)
            CloseLevel();
        if (d > 0)
        {
            // At the right depth but with another style, only the innermost list is replaced: it
            // closes here and the loop below opens the new one. The styles of the outer lists are
            // not compared.
            if (d == m_level_count && s != kZVListStyleSkip && m_levels[m_level_count - 1] != s)
                CloseLevel();
            while (m_level_count < d)
                OpenLevel(s);
            // A skip paragraph continues the open item; where there is none (its levels were just
            // opened) it needs one, or a reader would drop its text.
            if (s != kZVListStyleSkip || !m_item_open)
            {
                m_item_open = true;
                if (n != 0)
                {
                    m_out += "<li value=\"";
                    Int(int32_t(n));
                    m_out += "\">";
                }
                else
                    m_out += "<li>\n";
            }
        }

        // Without a style of its own and outside effective mode there is nothing to say about the
        // paragraph, so the tag is bare.
        if (!p_event.has_paragraph_style && !m_effective)
        {
            m_out += "<p>";
            return;
        }
        // Effective mode writes most attributes whatever their presence bits say. Metadata, list
        // indent and background colour still need their bits.
        bool e = m_effective;
        uint8_t p1 = t_style.presence1, p2 = t_style.presence2, p3 = t_style.presence3;
        m_out += "<p";
        if (p3 & kZVParagraphStyleMetadata)
        {
            m_out += " metadata=\"";
            AttributeText(t_style.metadata);
            m_out += '"';
        }
        if (e || (p1 & kZVParagraphStyleTextAlign))
        {
            static const char *const kAligns[] = {"left", "center", "right", "justify"};
            m_out += " align=\"";
            // Two bits give 0 to 3, which matches the four names exactly.
            m_out += kAligns[t_style.layout_bits & 3];
            m_out += '"';
        }
        auto t_number = [&](bool p_written, const char *p_name, int32_t p_value) {
            if (!p_written)
                return;
            m_out += ' ';
            m_out += p_name;
            m_out += "=\"";
            Int(p_value);
            m_out += '"';
        };
        // The two indents exclude each other: a list indent suppresses firstindent, even in
        // effective mode.
        bool t_list_indent = (p2 & kZVParagraphStyleListIndent) != 0;
        t_number(!t_list_indent && (e || (p1 & kZVParagraphStyleFirstIndent)), "firstindent", t_style.first_indent);
        t_number(t_list_indent, "listindent", t_style.list_indent);
        t_number(e || (p1 & kZVParagraphStyleLeftIndent), "leftindent", t_style.left_indent);
        t_number(e || (p1 & kZVParagraphStyleRightIndent), "rightindent", t_style.right_indent);
        t_number(e || (p1 & kZVParagraphStyleSpaceAbove), "spaceabove", t_style.space_above);
        t_number(e || (p1 & kZVParagraphStyleSpaceBelow), "spacebelow", t_style.space_below);
        if (e || (p1 & kZVParagraphStyleTabStops))
        {
            m_out += " tabstops=\"";
            // A missing array counts as empty whatever its count field says; the tab alignments
            // are treated the same way.
            AppendTabStops(m_out, t_style.tab_stops, t_style.tab_stops != nullptr ? t_style.tab_stop_count : 0);
            m_out += '"';
        }
        if (e || (p2 & kZVParagraphStyleTabAlign))
        {
            m_out += " tabalign=\"";
            AppendTabAlignments(m_out, t_style.tab_alignments,
                                t_style.tab_alignments != nullptr ? t_style.tab_alignment_count : 0);
            m_out += '"';
        }
        if (p2 & kZVParagraphStyleBackgroundColor)
        {
            m_out += " bgcolor=\"";
            Color(t_style.background_color);
            m_out += '"';
        }
        t_number(e || (p2 & kZVParagraphStyleBorderWidth), "borderwidth", t_style.border_width);
        if (e || (p2 & kZVParagraphStyleBorderColor))
        {
            m_out += " bordercolor=\"";
            Color(t_style.border_color);
            m_out += '"';
        }
        t_number(e || (p3 & kZVParagraphStylePadding), "padding", t_style.padding);
        // The grid and wrap settings have three states: no word when unset, and one of two
        // opposite words when set. An explicit "off" therefore stays distinct from a setting that
        // was not given.
        if (e || (p2 & kZVParagraphStyleHGrid))
            m_out += (t_style.flag_bits & kZVParagraphStyleFlagHGrid) ? " hgrid" : " nohgrid";
        if (e || (p2 & kZVParagraphStyleVGrid))
            m_out += (t_style.flag_bits & kZVParagraphStyleFlagVGrid) ? " vgrid" : " novgrid";
        if (e || (p2 & kZVParagraphStyleDontWrap))
            m_out += (t_style.flag_bits & kZVParagraphStyleFlagDontWrap) ? " nowrap" : " wrap";
        // Goes by the flag alone, with no presence bit and no opposite word.
        if (t_style.flag_bits & kZVParagraphStyleFlagHidden)
            m_out += " hidden";
        m_out += '>';
    }

    void CloseAllInline()
    {
        while (m_open_count != 0)
            CloseTop();
    }

    void EndParagraph(const ZVFieldExportEvent &p_event)
    {
        // Inline tags do not cross paragraphs. Closing them also clears m_current, so the first
        // run of the next paragraph opens all it needs again.
        CloseAllInline();
        if (p_event.last_paragraph && m_level_count == 0)
            m_out += "</p>";
        else
            m_out += "</p>\n";
        // An item is normally closed by the next BeginParagraph, which alone knows whether the
        // item goes on. After the last paragraph none follows, so the item and every open list are
        // closed here.
        if (p_event.last_paragraph && m_level_count != 0)
        {
            m_out += "</li>\n";
            m_item_open = false;
            while (m_level_count != 0)
                CloseLevel();
        }
    }

    // ---- Inline tags.

    void CloseTop()
    {
        // Needs an open tag. Resetting the content is what makes Run reopen a tag that was closed
        // only because it lay inside another one.
        uint32_t t_slot = m_open[--m_open_count];
        m_out += "</";
        m_out += kSlotTags[t_slot];
        m_out += '>';
        m_current[t_slot] = SlotContent();
    }

    bool IsOpen(uint32_t p_slot) const
    {
        // A search is needed because the stack need not be in slot order: a tag that starts later
        // opens inside those already open. Bold followed by bold italic leaves the i within the b.
        for (uint32_t i = 0; i < m_open_count; i++)
            if (m_open[i] == p_slot)
                return true;
        return false;
    }

    void Open(uint32_t p_slot, const SlotContent &p_content)
    {
        switch (p_slot)
        {
        case kSlotA:
            // The link style bit picks href over name. A link run without link text gets a bare
            // tag.
            if (p_content.text != nullptr)
            {
                m_out += p_content.href ? "<a href=\"" : "<a name=\"";
                AttributeText(p_content.text);
                m_out += "\">";
            }
            else
                m_out += "<a>";
            break;
        case kSlotSpan:
            m_out += "<span metadata=\"";
            AttributeText(p_content.text);
            m_out += "\">";
            break;
        case kSlotSup:
        case kSlotSub:
            m_out += '<';
            m_out += kSlotTags[p_slot];
            m_out += " shift=\"";
            Int(p_content.shift);
            m_out += "\">";
            break;
        case kSlotFont:
            m_out += "<font";
            if (p_content.face != nullptr)
            {
                m_out += " face=\"";
                AttributeText(ZVNameGetString(p_content.face));
                m_out += '"';
            }
            if (p_content.size != 0)
            {
                m_out += " size=\"";
                Int(int32_t(p_content.size));
                m_out += '"';
            }
            if (p_content.has_color)
            {
                m_out += " color=\"";
                Color(p_content.color);
                m_out += '"';
            }
            if (p_content.has_back)
            {
                m_out += " bgcolor=\"";
                Color(p_content.back);
                m_out += '"';
            }
            m_out += '>';
            break;
        default:
            m_out += '<';
            m_out += kSlotTags[p_slot];
            m_out += '>';
            break;
        }
        // Content and stack change together: a slot is on the stack exactly when its m_current
        // entry is present. Run closes a changed slot before opening it again, so no slot is
        // stacked twice and m_open cannot outgrow kSlotCount.
        m_current[p_slot] = p_content;
        m_open[m_open_count++] = p_slot;
    }

    // Turns the style of a run into the wanted content of every slot. r_slots must have kSlotCount
    // entries.
    void FillSlots(const ZVFieldExportEvent &p_event, SlotContent *r_slots)
    {
        for (uint32_t i = 0; i < kSlotCount; i++)
            r_slots[i] = SlotContent();
        // All slots stay absent here, which makes Run close every tag still open from the run
        // before.
        if (!p_event.has_run_style && !m_effective)
            return;
        const ZVFieldRunStyle &s = p_event.run_style;
        bool e = m_effective;
        bool t_has_style = e || (s.presence & kZVRunStyleTextStyle) != 0;
        // The style word counts only when its presence bit is set or the mode is effective;
        // otherwise it reads as no style at all.
        uint16_t t_style = t_has_style ? s.text_style : 0;
        bool t_link_bit = t_has_style && (t_style & kStyleLink) != 0;
        // Either the link text or the link style bit makes an a tag. Text alone gives the name
        // form, and text with the bit gives the href form.
        if ((s.presence & kZVRunStyleLinkText) != 0 || t_link_bit)
        {
            r_slots[kSlotA].present = true;
            r_slots[kSlotA].text = (s.presence & kZVRunStyleLinkText) != 0 ? s.link_text : nullptr;
            r_slots[kSlotA].href = t_link_bit;
        }
        if (s.presence & kZVRunStyleMetadata)
        {
            r_slots[kSlotSpan].present = true;
            r_slots[kSlotSpan].text = s.metadata;
        }
        if (t_has_style)
        {
            r_slots[kSlotI].present = (t_style & (kStyleItalic | kStyleOblique)) != 0;
            // Weight is a field of several bits, so it is compared as a whole; weights other than
            // bold get no tag. The width below is a field too, shifted down before it is compared.
            r_slots[kSlotB].present = (t_style & kStyleWeightMask) == kWeightBold;
            r_slots[kSlotStrike].present = (t_style & kStyleStrikeout) != 0;
            r_slots[kSlotU].present = (t_style & kStyleUnderline) != 0;
            r_slots[kSlotCondensed].present = ((t_style & kStyleWidthMask) >> 4) == kWidthCondensed;
            r_slots[kSlotExpanded].present = ((t_style & kStyleWidthMask) >> 4) == kWidthExpanded;
            r_slots[kSlotThreeDBox].present = (t_style & kStyleThreeDBox) != 0;
            r_slots[kSlotBox].present = (t_style & kStyleBox) != 0;
        }
        if (e || (s.presence & kZVRunStyleTextShift) != 0)
        {
            // A negative shift is superscript; zero and above is subscript. A shift of -4 gives
            // sup with shift="-4", while an effective run without a shift gets sub with shift="0".
            uint32_t t_slot = s.text_shift < 0 ? kSlotSup : kSlotSub;
            r_slots[t_slot].present = true;
            r_slots[t_slot].shift = s.text_shift;
        }
        SlotContent &f = r_slots[kSlotFont];
        if (e || (s.presence & kZVRunStyleTextFont) != 0)
            f.face = s.text_font;
        if (e || (s.presence & kZVRunStyleTextSize) != 0)
            f.size = s.text_size;
        if (e || (s.presence & kZVRunStyleTextColor) != 0)
        {
            f.has_color = true;
            f.color = s.text_color;
        }
        if (s.presence & kZVRunStyleBackColor)
        {
            f.has_back = true;
            f.back = s.back_color;
        }
        // Set from the presence bits, not from the values, so a run that states a size of 0 still
        // gets a font tag, only without the size attribute.
        f.present = e || (s.presence & (kZVRunStyleTextColor | kZVRunStyleBackColor | kZVRunStyleTextFont |
                                        kZVRunStyleTextSize)) != 0;
    }

    void Run(const ZVFieldExportEvent &p_event)
    {
        // Moves from the tags of the last run to those of this one, then writes the text. If only
        // the colour changes, just the font tag closes and reopens. If italic ends under bold and
        // font, all three close, and the second loop reopens bold and font.
        SlotContent t_new[kSlotCount];
        FillSlots(p_event, t_new);
        for (uint32_t i = 0; i < kSlotCount; i++)
        {
            if (t_new[i] == m_current[i] || !IsOpen(i))
                continue;
            // A change of link or metadata closes every inline tag, including those opened outside
            // it. For the other slots, closing stops once the slot itself is gone.
            if (i == kSlotA || i == kSlotSpan)
                CloseAllInline();
            else
                while (IsOpen(i))
                    CloseTop();
        }
        // Tags that carry on are equal to their m_current entry and are passed over.
        for (uint32_t i = 0; i < kSlotCount; i++)
            if (t_new[i].present && !(t_new[i] == m_current[i]))
                Open(i, t_new[i]);

        uint32_t t_start = uint32_t(p_event.start), t_end = uint32_t(p_event.start + p_event.length);
        // For an image, the text of the run moves into the char attribute and is not written as
        // running text. The run's tags are already open, so the image sits inside them.
        if ((p_event.has_run_style || m_effective) && (p_event.run_style.presence & kZVRunStyleImageSource) != 0)
        {
            m_out += "<img src=\"";
            AttributeText(p_event.run_style.image_source);
            m_out += "\" char=\"";
            Text(p_event.text, t_start, t_end, true);
            m_out += "\">";
        }
        else
            Text(p_event.text, t_start, t_end, false);
    }

    std::string m_out;
    bool m_effective;
    // The resolved styles of the open lists, outermost first; the first m_level_count entries are
    // valid.
    uint32_t m_levels[kZVListDepthMax] = {};
    uint32_t m_level_count = 0;
    bool m_item_open = false;
    SlotContent m_current[kSlotCount];
    uint32_t m_open[kSlotCount] = {};
    uint32_t m_open_count = 0;
};

// The context must be the HTMLWriter that was handed to ZVFieldExportRange with this callback.
bool WriterCallback(void *p_context, uint32_t p_kind, const ZVFieldExportEvent &p_event)
{
    return static_cast<HTMLWriter *>(p_context)->Event(p_kind, p_event);
}
} // namespace

bool ZVFieldExportHTML(ZVField *p_field, ZVParagraph *p_first, int32_t p_start, int32_t p_end, bool p_effective,
                       ZVStringRef &r_html)
{
    HTMLWriter t_writer(p_effective);
    // Both style flags are requested because the writer takes all its attributes from the styles
    // carried by the events. The effective flag has to agree with the writer's own mode, which
    // decides whether presence bits are consulted.
    uint32_t t_flags = kZVFieldExportParagraphs | kZVFieldExportRuns | kZVFieldExportParagraphStyles |
                       kZVFieldExportRunStyles | (p_effective ? kZVFieldExportEffective : 0);
    ZVFieldExportRange(p_field, t_flags, p_first, p_start, p_end, WriterCallback, &t_writer);
    // The collected text is pure ASCII, so it fits a native string whatever characters the field
    // holds. The result is that of making the string.
    return MakeNativeString(t_writer.Output(), r_html);
}
