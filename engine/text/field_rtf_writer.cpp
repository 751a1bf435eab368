// The RTF writer: a first walk of the field text walker collects the font, colour and list tables, a
// second writes the document. Character formatting is written as differences from the formatting in
// force, kept per open group (the document level, and one level each for a link field, a metadata field
// and a background group), so that runs differing in one attribute switch only that attribute.
#include <string>
#include <vector>

#include "engine/text/field.h"
#include "engine/text/field_export.h"
#include "engine/text/field_rtf.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_format_support.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_units.h"

using namespace text_format;

// Takes clusters from the front of p_units while they agree with the first one on whether they map
// to a native byte, and returns that answer. Each mapped cluster writes one byte, so r_bytes needs
// room for at most p_count bytes. For "ab" followed by a surrogate pair the first call returns
// true with 2 units consumed and 2 bytes written. A call on the pair returns false with 2 consumed
// and none written. With p_count 0 it returns false and consumes nothing.
bool ZVUnicodeSplitNativeRun(const unichar_t *p_units, uint32_t p_count, char_t *r_bytes, uint32_t &r_consumed,
                             uint32_t &r_written)
{
    r_consumed = 0;
    r_written = 0;
    bool t_maps = false;
    uint32_t i = 0;
    while (i < p_count)
    {
        // One cluster: a code point (a surrogate pair counts as one) and the combining marks after it.
        uint32_t t_end = i + 1;
        // The upper bound is tested before the second unit is read, so a lone high surrogate at
        // the end stays a cluster of one unit.
        if (p_units[i] >= 0xD800 && p_units[i] < 0xDC00 && t_end < p_count && p_units[t_end] >= 0xDC00 &&
            p_units[t_end] < 0xE000)
            t_end++;
        while (t_end < p_count && p_units[t_end] >= 0x0300 && p_units[t_end] <= 0x036F)
            t_end++;
        char_t t_byte = 0;
        bool t_cluster_maps = false;
        if (t_end == i + 1)
        {
            unichar_t u = p_units[i];
            // ASCII and 160 to 255 keep their own value as the byte; other single units go through
            // the mapping call, which fills t_byte itself.
            t_cluster_maps = u < 128 || (u >= 160 && u <= 255) || ZVUnicodeMapToNative(u, t_byte);
            if (t_cluster_maps && (u < 128 || (u >= 160 && u <= 255)))
                t_byte = char_t(u);
        }
        else if (t_end == i + 2 && p_units[i] >= 65 && p_units[i] <= 122 && p_units[i + 1] >= 0x0300 &&
                 p_units[i + 1] <= 0x0327)
        {
            // A base from 65 to 122 with one mark is composed first, as "e" plus U+0301 becomes
            // the single character U+00E9, and that character is then looked up. If composition
            // fails or leaves more than one character, the cluster counts as unmapped. So do
            // surrogate pairs and bases with two or more marks.
            ZVAutoRelease<ZVStringRef> t_pair, t_composed;
            if (ZVStringCreateWithChars(p_units + i, 2, t_pair.Out()) &&
                ZVStringNormalizedCopyNFC(t_pair.Get(), t_composed.Out()) && ZVStringGetLength(t_composed.Get()) == 1)
                t_cluster_maps = ZVUnicodeMapToNative(ZVStringGetCharAtIndex(t_composed.Get(), 0), t_byte);
        }
        if (i == 0)
            t_maps = t_cluster_maps;
        else if (t_cluster_maps != t_maps)
            break;
        if (t_maps)
            r_bytes[r_written++] = t_byte;
        i = t_end;
    }
    r_consumed = i;
    return t_maps;
}

namespace
{
// The character format of a run as the writer sees it.
constexpr uint8_t kFormatItalic = 0x01;
constexpr uint8_t kFormatBold = 0x02;
constexpr uint8_t kFormatStrike = 0x04;
constexpr uint8_t kFormatUnderline = 0x08;
// Subscript and superscript are compared together in Differences, because one RTF word clears
// both.
constexpr uint8_t kFormatSub = 0x10;
constexpr uint8_t kFormatSuper = 0x20;
constexpr uint8_t kFormatLink = 0x40;

// The -1 values lie outside what FormatOf returns for font and colour, so Differences from a
// default CharFormat writes those in full. For background, -1 is also a real state meaning none.
// The link and metadata pointers are held without taking a reference and are compared by pointer,
// not by content.
struct CharFormat
{
    uint8_t flags = 0;
    int32_t font = -1;
    int32_t size = -1;
    int32_t color = -1;
    int32_t background = -1;
    ZVStringRef link = nullptr;
    ZVStringRef metadata = nullptr;
};

// The kind decides how many braces close a group: a field has an outer group and a result group, a
// background just one. Level 0 is the document and is not closed by CloseGroups.
enum GroupKind : uint8_t
{
    kGroupDocument,
    kGroupLink,
    kGroupMetadata,
    kGroupBackground,
};

// The list definition word: bits 0-3 the level count, 3 bits per level from bit 4 (style - 1).
uint32_t LevelStyle(uint32_t p_list, uint32_t p_level)
{
    return ((p_list >> (4 + 3 * p_level)) & 7) + 1;
}

class RTFWriter
{
  public:
    // ---- First walk: the tables.

    bool Collect(uint32_t p_kind, const ZVFieldExportEvent &p_event)
    {
        if (p_kind == kZVFieldExportEventParagraphBegin)
        {
            const ZVFieldParagraphStyle &s = p_event.paragraph_style;
            AddColor(s.border_color);
            if (s.presence2 & kZVParagraphStyleBackgroundColor)
                AddColor(s.background_color);
            uint32_t t_style = ListStyleOf(p_event);
            uint32_t t_depth = ((s.layout_bits >> 6) & 0xF);
            if (t_depth > 8)
                t_depth = 8;
            // A skipped paragraph neither ends nor changes the open list, so the items after it
            // can continue the same list.
            if (t_style == kZVListStyleSkip)
                ;
            else if (t_style == kZVListStyleNone)
                EndList();
            else if (m_current_levels <= t_depth)
            {
                m_current_levels = t_depth + 1;
                SetLevel(t_depth, t_style);
            }
            else if (LevelStyle(m_current, t_depth) != t_style)
            {
                EndList();
                m_current_levels = t_depth + 1;
                SetLevel(t_depth, t_style);
            }
            // The open list is not in m_lists yet, so its number is the size plus one, the place
            // it takes when EndList stores it. One entry is pushed for each paragraph, with 0 for
            // no list, because BeginParagraph reads the entries back by position.
            m_list_numbers.push_back(t_style != kZVListStyleNone && m_current_levels != 0
                                         ? uint32_t(m_lists.size() + 1)
                                         : 0);
        }
        else if (p_kind == kZVFieldExportEventNativeRun || p_kind == kZVFieldExportEventUnicodeRun)
        {
            const ZVFieldRunStyle &s = p_event.run_style;
            AddFont(s.text_font);
            AddColor(s.text_color);
            if (s.presence & kZVRunStyleBackColor)
                AddColor(s.back_color);
        }
        return true;
    }

    // Stores a list still open after the last paragraph; without this its number would have no
    // entry in the list table. Must run between the two walks.
    void FinishTables() { EndList(); }

    // ---- Second walk: the document.

    bool Write(uint32_t p_kind, const ZVFieldExportEvent &p_event)
    {
        switch (p_kind)
        {
        case kZVFieldExportEventParagraphBegin:
            BeginParagraph(p_event);
            break;
        case kZVFieldExportEventParagraphEnd:
            // Groups are closed before the paragraph break, so no field or background group spans
            // two paragraphs and each paragraph begins at level 0.
            CloseGroups();
            if (!p_event.last_paragraph)
                m_out += '\n';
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

    // Appends the closing brace of the document, so it may be called only once. The returned
    // reference lives as long as the writer.
    std::string &Finish()
    {
        // An empty range reports nothing: the result is still a document.
        if (!m_started)
            m_out = "{\\rtf1\\ansi }";
        else
            m_out += "\n}";
        return m_out;
    }

  private:
    static uint32_t ListStyleOf(const ZVFieldExportEvent &p_event)
    {
        if ((p_event.paragraph_style.presence1 & kZVParagraphStyleList) == 0)
            return kZVListStyleNone;
        // Layout of layout_bits as used here: bits 0-1 alignment, bits 2-5 list style, bits 6-9
        // list depth.
        return (p_event.paragraph_style.layout_bits >> 2) & 0xF;
    }

    // Clears the count and the bits of this level, then writes both anew. The count comes from
    // m_current_levels, so the caller must set that first.
    void SetLevel(uint32_t p_level, uint32_t p_style)
    {
        uint32_t t_shift = 4 + 3 * p_level;
        m_current = (m_current & ~(0xFu | (7u << t_shift))) | m_current_levels | (((p_style - 1) & 7) << t_shift);
    }

    // Does nothing but reset when no list is open, so repeated calls add no empty lists.
    void EndList()
    {
        if (m_current_levels != 0)
            m_lists.push_back(m_current);
        m_current = 0;
        m_current_levels = 0;
    }

    void AddFont(ZVNameRef p_font)
    {
        if (p_font == nullptr)
            return;
        for (ZVNameRef t_font : m_fonts)
            if (t_font == p_font)
                return;
        m_fonts.push_back(p_font);
    }

    void AddColor(uint32_t p_color)
    {
        uint32_t t_color = p_color & 0xFFFFFF;
        for (uint32_t t_entry : m_colors)
            if (t_entry == t_color)
                return;
        m_colors.push_back(t_color);
    }

    // A font that is null or not in the table falls back to entry 0.
    int32_t FontIndex(ZVNameRef p_font) const
    {
        for (size_t i = 0; i < m_fonts.size(); i++)
            if (m_fonts[i] == p_font)
                return int32_t(i);
        return 0;
    }

    // Returns the zero-based place in m_colors. Callers add 1 when writing it, because the colour
    // table starts with an empty entry.
    int32_t ColorIndex(uint32_t p_color) const
    {
        for (size_t i = 0; i < m_colors.size(); i++)
            if (m_colors[i] == (p_color & 0xFFFFFF))
                return int32_t(i);
        return 0;
    }

    void Int(int32_t p_value) { m_out += std::to_string(p_value); }

    // The trailing space ends the control word and is swallowed by the reader. Without it a digit
    // in the following text would be read as part of the number.
    void Word(const char *p_word, int32_t p_value)
    {
        m_out += p_word;
        Int(p_value);
        m_out += ' ';
    }

    void Hex(uint8_t p_byte)
    {
        static const char kHex[] = "0123456789ABCDEF";
        m_out += "\\'";
        m_out += kHex[p_byte >> 4];
        m_out += kHex[p_byte & 0xF];
    }

    // Copies plain stretches whole and escapes the rest: "a{b" becomes a\'7Bb. Backslash and
    // braces would otherwise be read as RTF syntax, and bytes above 0x7F would leave the ASCII
    // range. A vertical tab becomes a line break within the paragraph.
    void NativeBytes(const char_t *p_bytes, uint32_t p_count)
    {
        uint32_t i = 0;
        while (i < p_count)
        {
            uint32_t t_from = i;
            while (i < p_count && uint8_t(p_bytes[i]) >= 0x20 && uint8_t(p_bytes[i]) <= 0x7F && p_bytes[i] != '\\' &&
                   p_bytes[i] != '{' && p_bytes[i] != '}')
                i++;
            m_out.append(reinterpret_cast<const char *>(p_bytes + t_from), i - t_from);
            if (i >= p_count)
                break;
            if (p_bytes[i] == 0x0B)
                m_out += "\\line ";
            else
                Hex(uint8_t(p_bytes[i]));
            i++;
        }
    }

    // Writes the units from p_start up to but not including p_end. The end is clamped to the text
    // length, and an empty or reversed range writes nothing.
    void Text(ZVStringRef p_text, uint32_t p_start, uint32_t p_end)
    {
        TextView t_view(p_text);
        if (p_end > t_view.GetLength())
            p_end = t_view.GetLength();
        if (p_start >= p_end)
            return;
        if (t_view.IsNative())
        {
            NativeBytes(t_view.GetNative() + p_start, p_end - p_start);
            return;
        }
        const unichar_t *t_units = ZVStringGetCharPtr(p_text) + p_start;
        uint32_t t_count = p_end - p_start;
        // One buffer of the initial count serves every pass, since a pass writes no more bytes
        // than it consumes units and the remaining count only shrinks. Each pass consumes at least
        // one unit, so the loop ends.
        std::vector<char_t> t_bytes(t_count);
        while (t_count != 0)
        {
            uint32_t t_consumed, t_written;
            if (ZVUnicodeSplitNativeRun(t_units, t_count, t_bytes.data(), t_consumed, t_written))
                NativeBytes(t_bytes.data(), t_written);
            else
                for (uint32_t i = 0; i < t_consumed; i++)
                {
                    m_out += "\\u";
                    Int(int32_t(t_units[i]));
                    m_out += '?';
                }
            t_units += t_consumed;
            t_count -= t_consumed;
        }
    }

    void String(ZVStringRef p_text) { Text(p_text, 0, p_text != nullptr ? ZVStringGetLength(p_text) : 0); }

    // The quoted argument of a field instruction: a quote or backslash in it is escaped with a backslash,
    // as field codes escape them, so that a link holding a quote reads back whole.
    void FieldArgument(ZVStringRef p_text)
    {
        ZVAutoRelease<ZVStringRef> t_escaped;
        // Backslashes are doubled before quotes are escaped; in the other order the backslash
        // added for a quote would be doubled too. For a"b\c the result is a\"b\\c, and NativeBytes
        // then writes each backslash as \'5C. The work is done on a copy, and if a step fails the
        // text is written unescaped.
        if (p_text == nullptr || !ZVStringMutableCopy(p_text, t_escaped.Out()) ||
            !ZVStringFindAndReplace(t_escaped.Get(), ZVSTR("\\"), ZVSTR("\\\\"), kZVStringOptionExact) ||
            !ZVStringFindAndReplace(t_escaped.Get(), ZVSTR("\""), ZVSTR("\\\""), kZVStringOptionExact))
        {
            String(p_text);
            return;
        }
        String(t_escaped.Get());
    }

    // Indexes are looked up in the collected tables, so this is valid only after the first walk.
    CharFormat FormatOf(const ZVFieldRunStyle &s) const
    {
        CharFormat f;
        uint16_t t_style = s.text_style;
        if (t_style & (kStyleItalic | kStyleOblique))
            f.flags |= kFormatItalic;
        if ((t_style & kStyleWeightMask) == kWeightBold)
            f.flags |= kFormatBold;
        if (t_style & kStyleStrikeout)
            f.flags |= kFormatStrike;
        if (t_style & kStyleUnderline)
            f.flags |= kFormatUnderline;
        if (s.text_shift > 0)
            f.flags |= kFormatSub;
        if (s.text_shift < 0)
            f.flags |= kFormatSuper;
        if (t_style & kStyleLink)
            f.flags |= kFormatLink;
        f.font = FontIndex(s.text_font);
        // RTF sizes are in half-points, and the product is truncated: a text size of 12 gives 288
        // >> 4 = 18, and 13 gives 312 >> 4 = 19.
        f.size = (int32_t(s.text_size) * 24) >> 4;
        f.color = ColorIndex(s.text_color);
        f.background = (s.presence & kZVRunStyleBackColor) != 0 ? ColorIndex(s.back_color) : -1;
        f.link = (s.presence & kZVRunStyleLinkText) != 0 ? s.link_text : nullptr;
        // Empty metadata counts as none, so no field is opened for it.
        f.metadata = (s.presence & kZVRunStyleMetadata) != 0 && !ZVStringIsEmpty(s.metadata) ? s.metadata : nullptr;
        return f;
    }

    // Writes the words that take p_from to p_to.
    void Differences(const CharFormat &p_from, const CharFormat &p_to)
    {
        auto t_switch = [&](uint8_t p_bit, const char *p_on, const char *p_off) {
            if ((p_from.flags & p_bit) != (p_to.flags & p_bit))
                m_out += (p_to.flags & p_bit) ? p_on : p_off;
        };
        t_switch(kFormatItalic, "\\i ", "\\i0 ");
        t_switch(kFormatBold, "\\b ", "\\b0 ");
        t_switch(kFormatStrike, "\\strike ", "\\strike0 ");
        t_switch(kFormatUnderline, "\\ul ", "\\ul0 ");
        uint8_t t_shift = kFormatSub | kFormatSuper;
        // Going from subscript to superscript writes only \super; \nosupersub is used when neither
        // remains.
        if ((p_from.flags & t_shift) != (p_to.flags & t_shift))
            m_out += (p_to.flags & kFormatSuper) ? "\\super " : (p_to.flags & kFormatSub) ? "\\sub " : "\\nosupersub ";
        // With no font collected the header writes no font table, so no index into it may be
        // written either.
        if (p_from.font != p_to.font && !m_fonts.empty())
            Word("\\f", p_to.font);
        if (p_from.size != p_to.size)
            Word("\\fs", p_to.size);
        if (p_from.color != p_to.color && !m_colors.empty())
            Word("\\cf", p_to.color + 1);
        // There is no word for a background going back to none: Run closes the background group
        // instead, and that restores the earlier state.
        if (p_from.background != p_to.background && p_to.background != -1)
        {
            m_out += "\\cb";
            Int(p_to.background + 1);
            Word("\\chcbpat", p_to.background + 1);
        }
    }

    // Closing a group brings back the formatting in force before it opened. The entry of the outer
    // level in m_formats was left untouched meanwhile, so it describes the output again as soon as
    // m_level drops.
    void CloseGroups()
    {
        while (m_level > 0)
        {
            m_out += m_kinds[m_level] == kGroupBackground ? "}" : "}}";
            m_level--;
        }
    }

    // A new group inherits the formatting around it, hence the copy. Run opens at most a link, a
    // metadata and a background group at once, so the level never passes 3, the last slot of
    // m_formats.
    void Push(GroupKind p_kind)
    {
        m_formats[m_level + 1] = m_formats[m_level];
        m_level++;
        m_kinds[m_level] = p_kind;
    }

    void Run(const ZVFieldExportEvent &p_event)
    {
        CharFormat t_format = FormatOf(p_event.run_style);
        const CharFormat &t_current = m_formats[m_level];
        // Any change in these three closes every group, even those that stay the same, because
        // groups nest in the fixed order link, metadata, background. A new metadata value within
        // one link therefore opens the link field again.
        if (t_format.link != t_current.link || t_format.metadata != t_current.metadata ||
            t_format.background != t_current.background)
            CloseGroups();
        // CloseGroups may have lowered m_level, so the tests from here on index m_formats afresh;
        // t_current still refers to the old level.
        if (t_format.link != nullptr && t_format.link != m_formats[m_level].link)
        {
            m_out += "{\\field{\\*\\fldinst ";
            m_out += (t_format.flags & kFormatLink) ? "HYPERLINK" : "QVANCHOR";
            m_out += " \"";
            FieldArgument(t_format.link);
            m_out += "\"}{\\fldrslt ";
            Push(kGroupLink);
            m_formats[m_level].link = t_format.link;
        }
        if (t_format.metadata != nullptr && t_format.metadata != m_formats[m_level].metadata)
        {
            m_out += "{\\field{\\*\\fldinst QVMETADATA \"";
            FieldArgument(t_format.metadata);
            m_out += "\"}{\\fldrslt ";
            Push(kGroupMetadata);
            m_formats[m_level].metadata = t_format.metadata;
        }
        if (t_format.background != -1 && t_format.background != m_formats[m_level].background)
        {
            m_out += '{';
            // Unlike the two fields above, the new background is not recorded here. Differences
            // must still see it as changed in order to write the colour inside the new group.
            Push(kGroupBackground);
        }
        Differences(m_formats[m_level], t_format);
        m_formats[m_level] = t_format;
        Text(p_event.text, uint32_t(p_event.start), uint32_t(p_event.start + p_event.length));
    }

    void Header(const ZVFieldExportEvent &p_event)
    {
        // The run style that comes with the first paragraph becomes the formatting for list levels
        // and written-out labels.
        m_defaults = FormatOf(p_event.run_style);
        m_out += "{\\rtf1\\ansi ";
        if (!m_fonts.empty())
        {
            m_out += "{\\fonttbl";
            for (size_t i = 0; i < m_fonts.size(); i++)
            {
                m_out += "{\\f";
                Int(int32_t(i));
                m_out += "\\fnil \\fcharset0 ";
                String(ZVNameGetString(m_fonts[i]));
                m_out += ";}";
            }
            m_out += "}\n";
        }
        if (!m_colors.empty())
        {
            // The lone semicolon makes entry 0 the automatic colour, so the first collected colour
            // is entry 1.
            m_out += "{\\colortbl;";
            for (uint32_t t_color : m_colors)
            {
                m_out += "\\red";
                Int(int32_t(Red(t_color)));
                m_out += "\\green";
                Int(int32_t(Green(t_color)));
                m_out += "\\blue";
                Int(int32_t(Blue(t_color)));
                m_out += ';';
            }
            m_out += "}\n";
        }
        if (!m_lists.empty())
        {
            static const char *const kMarkers[] = {"disc", "circle", "square"};
            static const int32_t kBullets[] = {8226, 9702, 9642};
            static const int32_t kNumberFormats[] = {0, 4, 3, 2, 1}; // decimal, lower/upper latin, lower/upper roman
            m_out += "{\\*\\listtable";
            for (size_t i = 0; i < m_lists.size(); i++)
            {
                m_out += "{\\list\n";
                uint32_t t_levels = m_lists[i] & 0xF;
                for (uint32_t t_level = 0; t_level < t_levels; t_level++)
                {
                    uint32_t t_style = LevelStyle(m_lists[i], t_level);
                    if (t_style <= kZVListStyleSquare)
                    {
                        m_out += "{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0{\\*\\levelmarker \\{";
                        m_out += kMarkers[t_style - 1];
                        m_out += "\\}}{\\leveltext\\'01\\u";
                        Int(kBullets[t_style - 1]);
                        m_out += ".;}{\\levelnumbers;}";
                    }
                    else
                    {
                        m_out += "{\\listlevel\\levelnfc";
                        Int(kNumberFormats[t_style - kZVListStyleDecimal]);
                        // The level text has length 2: a placeholder byte holding the level index,
                        // then a point. Level 1 gives \'02\'01. and \levelnumbers\'01 says the
                        // placeholder is the first character.
                        m_out += "\\leveljc0\\levelstartat1\\levelfollow0{\\leveltext\\'02";
                        Hex(uint8_t(t_level));
                        m_out += ".;}{\\levelnumbers\\'01;}";
                    }
                    // Starting from an empty CharFormat writes font, size and colour in full, so
                    // the level does not depend on formatting set elsewhere.
                    Differences(CharFormat(), m_defaults);
                    m_out += "}\n";
                }
                m_out += "\\listid";
                Int(int32_t(i + 1));
                m_out += "}\n";
            }
            m_out += "}\n{\\*\\listoverridetable";
            // Each list gets exactly one override with the same number as its id, so a number from
            // m_list_numbers serves directly as the \ls value.
            for (size_t i = 0; i < m_lists.size(); i++)
            {
                m_out += "{\\listoverride\\listid";
                Int(int32_t(i + 1));
                m_out += "\\listoverridecount0\\ls";
                Int(int32_t(i + 1));
                m_out += "}\n";
            }
            m_out += "}\n";
        }
    }

    void BeginParagraph(const ZVFieldExportEvent &p_event)
    {
        if (!m_started)
        {
            m_started = true;
            Header(p_event);
        }
        else
            m_out += "\\par ";
        // \pard resets the paragraph properties, which is why zero values below can be left out
        // without inheriting from the previous paragraph.
        m_out += "\\pard ";
        const ZVFieldParagraphStyle &s = p_event.paragraph_style;
        if (s.presence2 & kZVParagraphStyleBackgroundColor)
            Word("\\cbpat", ColorIndex(s.background_color) + 1);
        if (s.border_width != 0)
        {
            m_out += "\\box\\brdrw";
            // Lengths are multiplied by 20 because RTF measures in twips, twentieths of a point: a
            // width of 2 is written as 40.
            Int(s.border_width * 20);
            m_out += "\\brdrcf";
            Int(ColorIndex(s.border_color) + 1);
            Word("\\brdsp", s.padding * 20);
        }
        uint32_t t_style = ListStyleOf(p_event);
        uint32_t t_depth = (s.layout_bits >> 6) & 0xF;
        int32_t t_first = s.first_indent, t_left = s.left_indent;
        if (t_style != kZVListStyleNone)
        {
            if (s.presence2 & kZVParagraphStyleListIndent)
            {
                int32_t g = s.list_indent;
                // Each depth moves the item one list indent further in, and the first line hangs
                // back by one. A left indent of 0, list indent of 20 and depth 1 give left 40 and
                // first -20.
                t_left = s.left_indent + g * int32_t(t_depth + 1);
                t_first = -(g < 0 ? -g : g);
            }
            else
                t_first = -(t_first < 0 ? -t_first : t_first);
        }
        if (t_first != 0)
            Word("\\fi", t_first * 20);
        if (t_left != 0)
            Word("\\li", t_left * 20);
        if (s.right_indent != 0)
            Word("\\ri", s.right_indent * 20);
        // The index advances for every paragraph, listed or not, to stay in step with the entries
        // pushed by Collect. Both walks must report the same paragraphs.
        uint32_t t_number = m_paragraph_index < m_list_numbers.size() ? m_list_numbers[m_paragraph_index] : 0;
        m_paragraph_index++;
        if (t_number != 0)
        {
            m_out += "\\tx";
            Int(-t_first * 20);
            m_out += "\\ls";
            Int(int32_t(t_number));
            m_out += "\\ilvl";
            // The cap matches the one in Collect, so the level named here exists in the list.
            Int(int32_t(t_depth > 8 ? 8 : t_depth));
            // The label is also written out as text for readers that do not use the list tables.
            // Its formatting ends with the group, so m_formats is not updated.
            m_out += "{\\listtext\\tab";
            Differences(m_formats[m_level], m_defaults);
            if (t_style >= kZVListStyleDisc && t_style <= kZVListStyleSquare)
            {
                static const int32_t kBullets[] = {8226, 9702, 9642};
                m_out += "\\u";
                Int(kBullets[t_style - 1]);
                m_out += ".\\tab}";
            }
            else if (t_style == kZVListStyleSkip)
                m_out += "\\tab}";
            else
            {
                char t_buffer[kZVListLabelBufferSize];
                uint32_t t_length = 0;
                const char *t_label =
                    ZVFieldFormatListLabel(t_style, uint32_t(p_event.list_number), t_buffer, t_length);
                // When Differences wrote nothing, this space ends \tab; a label starting with a
                // letter would otherwise merge into the control word.
                m_out += ' ';
                if (t_label != nullptr)
                    m_out.append(t_label, t_length);
                m_out += "\\tab}";
            }
        }
        // Values other than 1 and 2 write nothing and keep the left alignment set by \pard.
        uint32_t t_align = s.layout_bits & 3;
        if (t_align == 1)
            m_out += "\\qc ";
        else if (t_align == 2)
            m_out += "\\qr ";
        if (s.space_above != 0)
            Word("\\sb", s.space_above * 20);
        if (s.space_below != 0)
            Word("\\sa", s.space_below * 20);
    }

    std::string m_out;
    bool m_started = false;
    std::vector<ZVNameRef> m_fonts;
    std::vector<uint32_t> m_colors;
    // Finished list words; m_current and m_current_levels describe the one still open during the
    // first walk.
    std::vector<uint32_t> m_lists;
    uint32_t m_current = 0;
    uint32_t m_current_levels = 0;
    std::vector<uint32_t> m_list_numbers;
    size_t m_paragraph_index = 0;
    // Formatting in force at each open level, indexed by m_level; entry 0 belongs to the document.
    CharFormat m_formats[4];
    GroupKind m_kinds[4] = {kGroupDocument, kGroupDocument, kGroupDocument, kGroupDocument};
    uint32_t m_level = 0;
    CharFormat m_defaults;
};

// p_context must be the RTFWriter passed to ZVFieldExportRange. It always returns true, as Collect
// does.
bool CollectCallback(void *p_context, uint32_t p_kind, const ZVFieldExportEvent &p_event)
{
    return static_cast<RTFWriter *>(p_context)->Collect(p_kind, p_event);
}

bool WriteCallback(void *p_context, uint32_t p_kind, const ZVFieldExportEvent &p_event)
{
    return static_cast<RTFWriter *>(p_context)->Write(p_kind, p_event);
}
} // namespace

bool ZVFieldExportRTF(ZVField *p_field, ZVParagraph *p_first, int32_t p_start, int32_t p_end, ZVStringRef &r_rtf)
{
    RTFWriter t_writer;
    uint32_t t_flags = kZVFieldExportParagraphs | kZVFieldExportRuns | kZVFieldExportParagraphStyles |
                       kZVFieldExportRunStyles | kZVFieldExportEffective;
    // Both walks take the same range and the same writer, which carries the tables from the first
    // to the second.
    ZVFieldExportRange(p_field, t_flags, p_first, p_start, p_end, CollectCallback, &t_writer);
    t_writer.FinishTables();
    // List numbers are requested only here, since only the written-out labels use them.
    ZVFieldExportRange(p_field, t_flags | kZVFieldExportListNumbers, p_first, p_start, p_end, WriteCallback,
                       &t_writer);
    return MakeNativeString(t_writer.Finish(), r_rtf);
}
