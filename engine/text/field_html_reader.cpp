// The htmlText reader: one forgiving pass over the bytes. It keeps a stack of open styles, collects text
// into a pending run, starts paragraphs at block tags and line breaks, and turns list tags into list
// paragraphs. Nothing it meets is an error: unknown tags, attributes and references are skipped or kept as
// text, and a tag cut off by the end of the input is dropped.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text/field.h"
#include "engine/text/field_export.h"
#include "engine/text/field_html.h"
#include "engine/text/html_entities.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_format_support.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"

using namespace text_format;

namespace
{
// The order carries meaning. Values below kTagFirstInline are blocks, kTagNone included, and the
// headings run without a gap from kTagH1 to kTagH6 because Handle indexes its size table with the
// difference. Handle also takes kTagH1 to kTagDd as one range, so a new tag must not be put in
// between without looking there.
enum Tag : uint32_t
{
    kTagNone = 0,
    kTagP = 1,
    kTagLi = 2,
    kTagH1 = 3,
    kTagH6 = 8,
    kTagBlockquote = 9,
    kTagDt = 10,
    kTagDd = 11,
    kTagBr = 12,
    kTagHr = 13,
    kTagOl = 14,
    kTagUl = 15,
    kTagPre = 16,
    kTagFirstInline = 17,
    kTagA = 18,
    kTagImg = 19,
    kTagFont = 20,
    kTagB = 21,
    kTagI = 22,
    kTagU = 23,
    kTagStrike = 24,
    kTagCondensed = 25,
    kTagExpanded = 26,
    kTagBox = 27,
    kTagThreeDBox = 28,
    kTagSub = 29,
    kTagSup = 30,
    kTagSpan = 31,
    kTagMeta = 34,
    kTagEm = 43,
    kTagStrong = 45,
    // Dropped, their content read as text.
    kTagIgnored = 100,
    // Their content is not text: skipped up to the closing tag.
    kTagRawContent = 101,
};

// One row of the table below. A new row has to go in its place by byte order, or the binary search
// in LookupTag can miss it or its neighbours.
struct TagName
{
    const char *name;
    uint32_t tag;
};

// Sorted by name (lower case), searched caselessly.
const TagName kTags[] = {
    {"a", kTagA},           {"address", kTagIgnored}, {"b", kTagB},
    {"big", kTagIgnored},   {"blockquote", kTagBlockquote}, {"body", kTagIgnored},
    {"box", kTagBox},       {"br", kTagBr},           {"caption", kTagIgnored},
    {"cite", kTagIgnored},  {"code", kTagIgnored},    {"condensed", kTagCondensed},
    {"dd", kTagDd},         {"def", kTagIgnored},     {"dt", kTagDt},
    {"em", kTagEm},         {"expanded", kTagExpanded}, {"font", kTagFont},
    {"h1", kTagH1},         {"h2", kTagH1 + 1},       {"h3", kTagH1 + 2},
    {"h4", kTagH1 + 3},     {"h5", kTagH1 + 4},       {"h6", kTagH6},
    {"head", kTagIgnored},  {"hr", kTagHr},           {"html", kTagIgnored},
    {"i", kTagI},           {"img", kTagImg},         {"li", kTagLi},
    {"meta", kTagMeta},     {"ol", kTagOl},           {"p", kTagP},
    {"pre", kTagPre},       {"script", kTagRawContent}, {"small", kTagIgnored},
    {"span", kTagSpan},     {"strike", kTagStrike},   {"strong", kTagStrong},
    {"style", kTagRawContent}, {"sub", kTagSub},      {"sup", kTagSup},
    {"table", kTagIgnored}, {"td", kTagIgnored},      {"th", kTagIgnored},
    {"threedbox", kTagThreeDBox}, {"title", kTagIgnored}, {"tr", kTagIgnored},
    {"tt", kTagIgnored},    {"u", kTagU},             {"ul", kTagUl},
    {"var", kTagIgnored},
};

// Takes a name already in lower case. The search gives the first row not below the name, so the
// final comparison is what refuses unknown names: "foo" lands on "h1" and answers kTagNone.
uint32_t LookupTag(const std::string &p_lower)
{
    const TagName *t_end = kTags + sizeof(kTags) / sizeof(kTags[0]);
    const TagName *t_at = std::lower_bound(kTags, t_end, p_lower, [](const TagName &t, const std::string &n) {
        return std::strcmp(t.name, n.c_str()) < 0;
    });
    return t_at != t_end && p_lower == t_at->name ? t_at->tag : kTagNone;
}

// Tells which stack entries stop PopInline and PopInlineTag. The base entry has kTagNone and so
// counts as a block, which keeps it on the stack.
bool IsBlock(uint32_t p_tag)
{
    return p_tag < kTagFirstInline;
}

// Tests bytes without a locale, so the bytes of a multi-byte UTF-8 character do not count as
// space.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Folds ASCII letters and leaves other bytes as they are, whatever the encoding of the input.
std::string Lower(const std::string &p_text)
{
    std::string t_lower = p_text;
    for (char &c : t_lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return t_lower;
}

struct Attribute
{
    std::string name; // lower case
    // The text with its references decoded; empty when the attribute has no "=".
    std::u16string value;
    bool has_value = false;
};

// Each entry holds the complete style at that depth, not the change its tag made. Taking entries
// off the end therefore brings the earlier style back with nothing to recompute.
struct StyleEntry
{
    uint32_t tag;
    ZVFieldRunStyle style;
};

// An open "ol" or "ul". The tag lets a closing tag find its own level, and start is 0 when none
// was given or once a paragraph has used it.
struct ListLevel
{
    uint32_t tag;
    uint32_t style;
    uint32_t start;
};

// Link text, image source and metadata are compared as references, not by content. That works
// because KeepString hands out one string for equal texts.
bool SameStyle(const ZVFieldRunStyle &a, const ZVFieldRunStyle &b)
{
    return a.presence == b.presence && a.text_color == b.text_color && a.back_color == b.back_color &&
           a.link_text == b.link_text && a.image_source == b.image_source && a.metadata == b.metadata &&
           a.text_font == b.text_font && a.text_style == b.text_style && a.text_size == b.text_size &&
           a.text_shift == b.text_shift;
}

// The whole text must be a number, with spaces or tabs allowed around it: " 12 " gives 12, "12px"
// and "" give 0. r_signed reports a leading sign even when the rest is not a number.
int32_t ParseInteger(const std::u16string &p_text, bool *r_signed = nullptr)
{
    size_t i = 0;
    while (i < p_text.size() && (p_text[i] == ' ' || p_text[i] == '\t'))
        i++;
    bool t_negative = false;
    if (r_signed != nullptr)
        *r_signed = false;
    if (i < p_text.size() && (p_text[i] == '+' || p_text[i] == '-'))
    {
        t_negative = p_text[i] == '-';
        if (r_signed != nullptr)
            *r_signed = true;
        i++;
    }
    int64_t t_value = 0;
    bool t_digits = false;
    for (; i < p_text.size() && p_text[i] >= '0' && p_text[i] <= '9'; i++)
    {
        t_digits = true;
        // Digits are dropped once the value has nine of them, so it stays at or below 999999999
        // and fits the 32-bit result. "12345678901" gives 123456789.
        if (t_value < 100000000)
            t_value = t_value * 10 + (p_text[i] - '0');
    }
    while (i < p_text.size() && (p_text[i] == ' ' || p_text[i] == '\t'))
        i++;
    if (!t_digits || i != p_text.size())
        return 0;
    return int32_t(t_negative ? -t_value : t_value);
}

// Limits before narrowing, so that 70000 is stored as 32767 and does not turn into some other
// number.
int16_t Clamp16(int32_t p_value)
{
    return int16_t(p_value < -32768 ? -32768 : p_value > 32767 ? 32767 : p_value);
}

uint8_t Clamp8(int32_t p_value)
{
    return uint8_t(p_value < 0 ? 0 : p_value > 255 ? 255 : p_value);
}

// Folds p_text alone, so p_word must be given in lower case.
bool EqualsCaseless(const std::u16string &p_text, const char *p_word)
{
    size_t t_length = std::strlen(p_word);
    if (p_text.size() != t_length)
        return false;
    for (size_t i = 0; i < t_length; i++)
    {
        char16_t c = p_text[i];
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c - 'A' + 'a');
        if (c != char16_t(p_word[i]))
            return false;
    }
    return true;
}

bool ContainsCaseless(const std::u16string &p_text, const char *p_word)
{
    size_t t_length = std::strlen(p_word);
    for (size_t i = 0; i + t_length <= p_text.size(); i++)
        if (EqualsCaseless(p_text.substr(i, t_length), p_word))
            return true;
    return false;
}

// A paragraph's attributes read from a "p" tag, with the storage its borrowed pointers need.
struct ParagraphAttributes
{
    // Its two tab pointers are set by StartParagraph from the vectors below, just before the
    // import. Until then the vectors may still grow or be replaced.
    ZVFieldParagraphStyle style;
    std::vector<uint16_t> tabs;
    std::vector<int32_t> alignments;
};

// Text gathers in m_pending with the style it began with, and Flush turns it into a run of the
// last paragraph. A new paragraph is often just noted in m_start_pending and made when something
// needs it, so a row of block tags leaves no empty paragraphs behind. Memory failures drop the
// piece concerned and reading goes on. One reader reads one input.
class HTMLReader
{
  public:
    // The bytes are borrowed and must outlive the reader. With p_meta_decides a meta tag may
    // switch the encoding on the way.
    HTMLReader(ZVField *p_field, const char *p_bytes, uint32_t p_length, bool p_utf8, bool p_meta_decides)
        : m_field(p_field), m_cursor(p_bytes), m_end(p_bytes + p_length), m_utf8(p_utf8),
          m_meta_decides(p_meta_decides)
    {
        // The base entry, with no style set. Current() reads the last entry, so the stack must not
        // become empty.
        m_styles.push_back(StyleEntry{kTagNone, ZVFieldRunStyle()});
        // A UTF-8 byte-order mark says what the bytes are.
        if (p_length >= 3 && uint8_t(p_bytes[0]) == 0xEF && uint8_t(p_bytes[1]) == 0xBB &&
            uint8_t(p_bytes[2]) == 0xBF)
        {
            m_utf8 = true;
            m_cursor += 3;
        }
    }

    ~HTMLReader()
    {
        // Every string and name kept is in the pool once. m_strings points at the same values and
        // holds no reference of its own.
        for (ZVValueRef t_value : m_pool)
            ZVValueRelease(t_value);
        ZVParagraphListDelete(m_ring);
    }

    ZVParagraph *Read()
    {
        // Each branch moves the cursor by at least one byte, which is what ends the loop. A "<"
        // before white space, a "&" before a space, and either of them as the last byte are plain
        // text.
        while (m_cursor < m_end)
        {
            char c = *m_cursor;
            if (c == '\r' || c == '\n')
                LineBreak();
            else if (c == '<' && m_cursor + 1 < m_end && !IsSpace(m_cursor[1]))
                ReadTag();
            else if (c == '&' && m_cursor + 1 < m_end && m_cursor[1] != ' ')
                ReadReference();
            else
                ReadText();
        }
        if (!m_pending.empty())
            Flush();
        PopInline();
        // Empty input, or input of nothing but skipped tags, still gives one empty paragraph.
        if (m_ring == nullptr)
            NewParagraph();
        if (m_ring != nullptr)
        {
            ZVParagraph *t_paragraph = m_ring;
            do
            {
                t_paragraph->MergeRuns();
                t_paragraph = t_paragraph->NextParagraph();
            } while (t_paragraph != m_ring);
        }
        // The ring passes to the caller. Clearing the member keeps the destructor from deleting
        // it.
        ZVParagraph *t_ring = m_ring;
        m_ring = nullptr;
        return t_ring;
    }

  private:
    // What was read last, kept for LineBreak: outside content a line break is just layout of the
    // source. Unknown and ignored tags do not change it.
    enum LastToken
    {
        kLastStart,
        kLastText,
        kLastOpenTag,
        kLastCloseTag,
    };

    const ZVFieldRunStyle &Current() const { return m_styles.back().style; }

    // ---- Strings kept alive until the reader ends (the styles borrow them).

    // Equal texts share one string, so that runs they style compare equal and a page of identical links
    // makes one value.
    ZVStringRef KeepString(const std::u16string &p_text)
    {
        auto t_found = m_strings.find(p_text);
        if (t_found != m_strings.end())
            return t_found->second;
        ZVStringRef t_string = nullptr;
        // On failure the callers leave the presence bit off, so the style does not claim a value
        // it lacks.
        if (!MakeString(p_text, t_string))
            return nullptr;
        m_pool.push_back(t_string);
        m_strings.emplace(p_text, t_string);
        return t_string;
    }

    ZVNameRef KeepName(const std::u16string &p_text)
    {
        ZVNameRef t_name = nullptr;
        if (!ZVNameCreateWithChars(reinterpret_cast<const unichar_t *>(p_text.data()), uint32_t(p_text.size()),
                                   t_name))
            return nullptr;
        // The pool takes over the reference; no name is looked up in m_strings, so asking twice
        // adds two entries.
        m_pool.push_back(t_name);
        return t_name;
    }

    // ---- Paragraphs and runs.

    ZVParagraph *NewParagraph()
    {
        // Running out of memory gives null here instead of an exception, and the callers test for
        // it.
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
        if (t_paragraph == nullptr)
            return nullptr;
        t_paragraph->SetOwner(m_field);
        if (m_ring == nullptr)
            m_ring = t_paragraph;
        else
            t_paragraph->AppendTo(m_ring);
        // Text that follows belongs to this paragraph, so Flush must not start another.
        m_start_pending = false;
        return t_paragraph;
    }

    // In the ring the paragraph before the first is the last one, so no walk is needed.
    ZVParagraph *Last() const { return m_ring != nullptr ? m_ring->PrevParagraph() : nullptr; }

    // Starts a paragraph with the attributes of its tag, if any, and adds what the open list says.
    // The list part is written into the caller's attributes.
    void StartParagraph(ParagraphAttributes *p_attributes)
    {
        ParagraphAttributes t_none;
        ParagraphAttributes &t_attributes = p_attributes != nullptr ? *p_attributes : t_none;
        if (m_level_count != 0)
        {
            // The second and later paragraphs of an item take the skip style in place of the
            // list's own.
            uint32_t t_style = m_item_open && m_item_paragraphs != 0 ? uint32_t(kZVListStyleSkip)
                                                                     : m_levels[m_level_count - 1].style;
            uint32_t t_index = 0;
            if (m_item_open && m_item_value != 0)
                t_index = m_item_value;
            else if (m_levels[m_level_count - 1].start != 0)
            {
                // The list's start serves one paragraph. After an "ol" with start 5 the first item
                // gets index 5, and the next, with start now 0, gets no explicit index.
                t_index = m_levels[m_level_count - 1].start;
                m_levels[m_level_count - 1].start = 0;
            }
            if (t_style != kZVListStyleNone)
            {
                t_attributes.style.presence1 |= kZVParagraphStyleList;
                // Bits 0 and 1 hold the alignment and are kept, the list style begins at bit 2 and
                // the 0-based depth at bit 6. Alignment 1 with a style of value 5 at the second
                // level gives 1 + 20 + 64 = 85.
                t_attributes.style.layout_bits = (t_attributes.style.layout_bits & 0x3) | (t_style << 2) |
                                                 ((m_level_count - 1) << 6);
            }
            if (t_index != 0)
            {
                t_attributes.style.presence3 |= kZVParagraphStyleListIndex;
                // The stored index has 16 bits, so larger numbers are held at 65535.
                t_attributes.style.list_index = uint16_t(t_index > 65535 ? 65535 : t_index);
            }
            m_item_paragraphs++;
        }
        ZVParagraph *t_previous = Last();
        // The previous paragraph gets no more runs from here on, so its runs can be merged now.
        if (t_previous != nullptr)
            t_previous->MergeRuns();
        ZVParagraph *t_paragraph = NewParagraph();
        if (t_paragraph != nullptr)
        {
            // Taken this late because filling the vectors can move their storage. An empty list is
            // passed as null.
            t_attributes.style.tab_stops = t_attributes.tabs.empty() ? nullptr : t_attributes.tabs.data();
            t_attributes.style.tab_alignments =
                t_attributes.alignments.empty() ? nullptr : t_attributes.alignments.data();
            t_paragraph->ImportStyle(t_attributes.style);
        }
    }

    // Makes the waiting paragraph if there is one, then turns the pending text into a run of the
    // last paragraph. It does the first part with no text pending as well; a line break tag at the
    // very start relies on that to get its first line.
    void Flush()
    {
        if (m_start_pending || m_ring == nullptr)
            StartParagraph(nullptr);
        ZVParagraph *t_paragraph = Last();
        if (t_paragraph != nullptr && !m_pending.empty())
        {
            ZVAutoRelease<ZVStringRef> t_text;
            if (MakeString(m_pending, t_text.Out()))
            {
                ZVBlock *t_run = t_paragraph->AppendRun(t_text.Get());
                // The run takes the style its text was gathered under. The tag that caused the
                // flush may already have changed Current().
                if (t_run != nullptr)
                    t_run->ImportStyle(m_pending_style);
            }
        }
        m_pending.clear();
        m_pending_style = Current();
    }

    bool AppendAllowed()
    {
        // Text between a list tag and its first item belongs to no paragraph.
        return m_level_count == 0 || m_item_open;
    }

    // Closes the pending run before text of another style is added, and must be called before each
    // addition to m_pending. Text after an image starts a new run even in the same style, so two
    // images of one source in a row are not gathered into one run.
    void BeforeAppend()
    {
        if (!m_pending.empty() && (!SameStyle(Current(), m_pending_style) ||
                                   (m_pending_style.presence & kZVRunStyleImageSource) != 0))
            Flush();
        // Tags may have changed the style while nothing was pending, so the first text takes the
        // style as it is now.
        if (m_pending.empty())
            m_pending_style = Current();
    }

    void AppendCodePoint(uint32_t p_code_point)
    {
        if (!AppendAllowed())
            return;
        BeforeAppend();
        if (p_code_point >= 0x10000)
        {
            // Above U+FFFF the character becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // which gives 0xD83D and 0xDE00.
            p_code_point -= 0x10000;
            m_pending += char16_t(0xD800 + (p_code_point >> 10));
            m_pending += char16_t(0xDC00 + (p_code_point & 0x3FF));
        }
        else
            m_pending += char16_t(p_code_point);
    }

    void AppendUnits(const std::u16string &p_units)
    {
        // Empty text returns before BeforeAppend, so it cannot split a run.
        if (!AppendAllowed() || p_units.empty())
            return;
        BeforeAppend();
        m_pending += p_units;
    }

    // Ends the current paragraph and leaves the next one to be started by whatever comes.
    void EndBlock()
    {
        // Already between paragraphs. A closing "p" followed by an opening one ends the block
        // once, with no empty paragraph in between. The open inline styles are left alone too, so
        // a "b" opened before the first "p" still applies inside it.
        if (m_start_pending && m_pending.empty())
            return;
        Flush();
        // Inline tags left open do not reach into the next block: after a "p" with an unclosed
        // "b", the next paragraph is not bold.
        PopInline();
        m_start_pending = true;
    }

    void PopInline()
    {
        // Stops at the nearest block entry, so the style of an open heading or blockquote
        // survives.
        while (m_styles.size() > 1 && !IsBlock(m_styles.back().tag))
            m_styles.pop_back();
    }

    void Push(uint32_t p_tag, const ZVFieldRunStyle &p_style) { m_styles.push_back(StyleEntry{p_tag, p_style}); }

    // ---- Text.

    // Decodes the bytes [from, to) as text of the input's encoding.
    void Decode(const char *p_from, const char *p_to, std::u16string &r_units)
    {
        if (!m_utf8)
        {
            // Each native byte gives exactly one UTF-16 unit.
            for (const char *p = p_from; p < p_to; p++)
                r_units += char16_t(ZVUnicodeMapFromNative(char_t(*p)));
            return;
        }
        const char *p = p_from;
        while (p < p_to)
        {
            // ASCII stretches are copied directly and the rest goes to the converter in one piece.
            // All bytes of a multi-byte UTF-8 character are 0x80 or above, so a stretch does not
            // end inside one.
            const char *t_stretch = p;
            while (p < p_to && uint8_t(*p) < 0x80)
                p++;
            for (const char *q = t_stretch; q < p; q++)
                r_units += char16_t(uint8_t(*q));
            t_stretch = p;
            while (p < p_to && uint8_t(*p) >= 0x80)
                p++;
            if (p > t_stretch)
            {
                // The first call counts the units, the second writes them into the room made for
                // them.
                uint32_t t_count = ZVUnicodeConvertUTF8ToUTF16(t_stretch, uint32_t(p - t_stretch), nullptr, 0);
                size_t t_at = r_units.size();
                r_units.resize(t_at + t_count);
                ZVUnicodeConvertUTF8ToUTF16(t_stretch, uint32_t(p - t_stretch),
                                            reinterpret_cast<unichar_t *>(&r_units[t_at]), t_count);
            }
        }
    }

    void ReadText()
    {
        const char *t_from = m_cursor;
        // The byte that stopped the caller is text (a "<" or "&" before a space, or the last byte).
        m_cursor++;
        while (m_cursor < m_end)
        {
            char c = *m_cursor;
            if (c == '\r' || c == '\n')
                break;
            // Has to agree with the tests in Read, or text would run on over a tag or stop where
            // Read finds just more text. "a < b" stays in one piece, "a <b" stops before the "<".
            if ((c == '<' || c == '&') && m_cursor + 1 < m_end && m_cursor[1] != ' ' &&
                (c == '&' || !IsSpace(m_cursor[1])))
                break;
            m_cursor++;
        }
        std::u16string t_units;
        Decode(t_from, m_cursor, t_units);
        AppendUnits(t_units);
        m_last = kLastText;
    }

    // In preformatted text each line break starts a paragraph; elsewhere a row of them becomes one
    // space, and that just when text is pending. Breaks after an opening tag, before a closing tag
    // or at the end of the input are ignored in both cases.
    void LineBreak()
    {
        if (m_pre)
        {
            // A CR and LF pair counts as one break, so Windows line ends do not double the lines.
            if (*m_cursor == '\r' && m_cursor + 1 < m_end && m_cursor[1] == '\n')
                m_cursor += 2;
            else
                m_cursor++;
        }
        else
            while (m_cursor < m_end && (*m_cursor == '\r' || *m_cursor == '\n'))
                m_cursor++;
        // m_last is left as it is by a line break, so the second of two breaks in preformatted
        // text passes this test as well and a blank line keeps its paragraph.
        bool t_after_content = m_last == kLastText || m_last == kLastCloseTag;
        bool t_before_close = m_cursor + 1 < m_end && m_cursor[0] == '<' && m_cursor[1] == '/';
        if (!t_after_content || t_before_close || m_cursor >= m_end)
            return;
        if (m_pre)
        {
            if (!m_start_pending || !m_pending.empty())
            {
                Flush();
                // A line of preformatted text ends every style, the block ones too.
                m_styles.clear();
                // The entry of the "pre" tag goes with the others, while m_pre stays true until
                // the closing tag.
                m_styles.push_back(StyleEntry{kTagNone, ZVFieldRunStyle()});
                m_pending_style = Current();
                m_start_pending = true;
            }
            StartParagraph(nullptr);
        }
        else if (!m_pending.empty())
            AppendCodePoint(' ');
    }

    // A reference at "&": the character, or a literal "&" when it is not a valid one.
    bool DecodeReference(const char *&x_cursor, const char *p_end, uint32_t &r_code_point)
    {
        // Looks at most 18 bytes ahead, which allows 17 between "&" and ";". Without the semicolon
        // it is not a reference, so "&amp" at the end of a word stays as it stands.
        const char *t_semicolon = nullptr;
        for (const char *p = x_cursor + 1; p < p_end && p <= x_cursor + 18; p++)
            if (*p == ';')
            {
                t_semicolon = p;
                break;
            }
        if (t_semicolon == nullptr || t_semicolon == x_cursor + 1)
            return false;
        const char *t_body = x_cursor + 1;
        uint32_t t_length = uint32_t(t_semicolon - t_body);
        uint32_t t_value = 0;
        if (t_body[0] == '#')
        {
            bool t_hex = t_length > 1 && (t_body[1] == 'x' || t_body[1] == 'X');
            const char *p = t_body + (t_hex ? 2 : 1);
            // "&#;" and "&#x;" hold no digits and are refused.
            if (p == t_semicolon)
                return false;
            for (; p < t_semicolon; p++)
            {
                uint32_t t_digit;
                if (*p >= '0' && *p <= '9')
                    t_digit = uint32_t(*p - '0');
                else if (t_hex && *p >= 'a' && *p <= 'f')
                    t_digit = uint32_t(*p - 'a' + 10);
                else if (t_hex && *p >= 'A' && *p <= 'F')
                    t_digit = uint32_t(*p - 'A' + 10);
                else
                    return false;
                t_value = t_value * (t_hex ? 16 : 10) + t_digit;
                // Tested at each digit, so a long row of digits is refused before the value can
                // overflow 32 bits.
                if (t_value > 0x10FFFF)
                    return false;
            }
            // Decimal references to 128-159 mean the Windows-1252 characters of those bytes, as pages
            // use them; hexadecimal ones are the code points (the writer's form for C1 controls).
            if (!t_hex && t_value >= 128 && t_value <= 159)
                t_value = ZVUnicodeMapFromNative(char_t(t_value));
        }
        else if (!ZVHTMLEntityLookup(t_body, t_length, t_value))
            return false;
        // The cursor and the result change on success alone, so after a refusal the caller can
        // still treat the "&" as text.
        r_code_point = t_value;
        x_cursor = t_semicolon + 1;
        return true;
    }

    void ReadReference()
    {
        uint32_t t_code_point;
        if (DecodeReference(m_cursor, m_end, t_code_point))
            AppendCodePoint(t_code_point);
        else
        {
            // Just the "&" is used up and the rest is read as text, which keeps an unknown
            // reference as it was written.
            AppendCodePoint('&');
            m_cursor++;
        }
        m_last = kLastText;
    }

    // ---- Tags.

    // Attribute values with their references decoded.
    void DecodeValue(const char *p_from, const char *p_to, std::u16string &r_value)
    {
        const char *p = p_from;
        while (p < p_to)
        {
            const char *t_stretch = p;
            while (p < p_to && *p != '&')
                p++;
            Decode(t_stretch, p, r_value);
            if (p >= p_to)
                break;
            uint32_t t_code_point;
            // The limit is the end of the value, not of the input, so a reference cannot take its
            // semicolon from beyond the closing quote.
            if (DecodeReference(p, p_to, t_code_point))
            {
                if (t_code_point >= 0x10000)
                {
                    // The same split into surrogates as in AppendCodePoint, written into the value
                    // because this text belongs to no run.
                    t_code_point -= 0x10000;
                    r_value += char16_t(0xD800 + (t_code_point >> 10));
                    r_value += char16_t(0xDC00 + (t_code_point & 0x3FF));
                }
                else
                    r_value += char16_t(t_code_point);
            }
            else
            {
                r_value += u'&';
                p++;
            }
        }
    }

    // Skips past the next occurrence of a text (caselessly), or to the end.
    void SkipPast(const char *p_text)
    {
        // Folds the input and not p_text, which must be in lower case.
        size_t t_length = std::strlen(p_text);
        for (const char *p = m_cursor; p + t_length <= m_end; p++)
        {
            size_t i = 0;
            while (i < t_length && (p[i] == p_text[i] || (p[i] >= 'A' && p[i] <= 'Z' && p[i] - 'A' + 'a' == p_text[i])))
                i++;
            if (i == t_length)
            {
                m_cursor = p + t_length;
                return;
            }
        }
        // A comment or script that is not closed takes the rest of the input with it.
        m_cursor = m_end;
    }

    // Reads one tag: the name, then the attributes into reused entries, then the lookup.
    // Attributes are read for unknown tags too, since that is how the end of the tag is found.
    void ReadTag()
    {
        const char *t_start = m_cursor;
        // Read has made sure that a byte follows the "<", so the next one can be looked at without
        // a test.
        m_cursor++;
        // Comments may hold ">" and tags of their own.
        if (m_end - m_cursor >= 3 && m_cursor[0] == '!' && m_cursor[1] == '-' && m_cursor[2] == '-')
        {
            m_cursor += 3;
            SkipPast("-->");
            return;
        }
        bool t_closing = false;
        if (*m_cursor == '/')
        {
            t_closing = true;
            m_cursor++;
        }
        const char *t_name = m_cursor;
        while (m_cursor < m_end && !IsSpace(*m_cursor) && *m_cursor != '>')
            m_cursor++;
        std::string t_name_text(t_name, size_t(m_cursor - t_name));
        // An empty-element tag ("<br/>") names the element.
        if (!t_name_text.empty() && t_name_text.back() == '/')
            t_name_text.pop_back();
        // t_count says how many entries belong to this tag. The vector keeps its size from the
        // longest tag so far, which saves allocating strings for each tag.
        std::vector<Attribute> &t_attributes = m_attributes;
        size_t t_count = 0;
        for (;;)
        {
            while (m_cursor < m_end && IsSpace(*m_cursor))
                m_cursor++;
            if (m_cursor >= m_end)
            {
                // A tag cut off by the end of the input is dropped.
                (void)t_start;
                return;
            }
            if (*m_cursor == '>')
            {
                m_cursor++;
                break;
            }
            // The slash of an empty-element tag after a space is passed over, so it does not
            // become an attribute name.
            if (*m_cursor == '/' && m_cursor + 1 < m_end && m_cursor[1] == '>')
            {
                m_cursor++;
                continue;
            }
            const char *t_attribute = m_cursor;
            while (m_cursor < m_end && !IsSpace(*m_cursor) && *m_cursor != '=' && *m_cursor != '>')
                m_cursor++;
            if (t_count == t_attributes.size())
                t_attributes.emplace_back();
            Attribute &t_entry = t_attributes[t_count];
            t_entry.value.clear();
            t_entry.has_value = false;
            t_entry.name = Lower(std::string(t_attribute, size_t(m_cursor - t_attribute)));
            // Gives a stray "=" a name that matches no attribute; the value after it is still
            // read, so the cursor moves on.
            if (t_entry.name.empty() && m_cursor < m_end && *m_cursor == '=')
                t_entry.name = "=";
            // White space is allowed on both sides of the "=".
            while (m_cursor < m_end && IsSpace(*m_cursor))
                m_cursor++;
            if (m_cursor < m_end && *m_cursor == '=')
            {
                m_cursor++;
                while (m_cursor < m_end && IsSpace(*m_cursor))
                    m_cursor++;
                if (m_cursor >= m_end)
                    return;
                t_entry.has_value = true;
                if (*m_cursor == '"' || *m_cursor == '\'')
                {
                    // Inside quotes white space and ">" belong to the value. A quote left open
                    // runs to the end of the input, and the tag is dropped.
                    char t_quote = *m_cursor++;
                    const char *t_value = m_cursor;
                    while (m_cursor < m_end && *m_cursor != t_quote)
                        m_cursor++;
                    if (m_cursor >= m_end)
                        return;
                    DecodeValue(t_value, m_cursor, t_entry.value);
                    m_cursor++;
                }
                else
                {
                    const char *t_value = m_cursor;
                    // An unquoted value ends at white space or ">", so a slash right before the
                    // ">" is part of it.
                    while (m_cursor < m_end && !IsSpace(*m_cursor) && *m_cursor != '>')
                        m_cursor++;
                    DecodeValue(t_value, m_cursor, t_entry.value);
                }
            }
            t_count++;
        }
        // Entries past this tag's own are left over from longer tags: nameless, they match nothing.
        for (size_t i = t_count; i < t_attributes.size(); i++)
            t_attributes[i].name.clear();
        uint32_t t_tag = LookupTag(Lower(t_name_text));
        if (t_tag == kTagRawContent && !t_closing)
        {
            // Looks for the start of the closing tag and then for its ">", so white space inside
            // the closing tag does no harm. Markup within a script or style is not looked at.
            SkipPast(("</" + Lower(t_name_text)).c_str());
            SkipPast(">");
            return;
        }
        // Returns before m_last is set: a line break after such a tag is judged by what came
        // before the tag.
        if (t_tag == kTagNone || t_tag == kTagIgnored || t_tag == kTagRawContent)
            return;
        m_last = t_closing ? kLastCloseTag : kLastOpenTag;
        Handle(t_tag, t_closing, t_attributes);
    }

    // The first of several equal names wins here. The loops over all attributes, for paragraphs
    // and fonts, let the last one win.
    static const Attribute *Find(const std::vector<Attribute> &p_attributes, const char *p_name)
    {
        for (const Attribute &t_attribute : p_attributes)
            if (t_attribute.name == p_name)
                return &t_attribute;
        return nullptr;
    }

    // Apart from "hidden", which sets just a flag, each attribute stored here also sets a presence
    // bit that marks its value as given. Numbers that cannot be read count as 0 and are still
    // marked.
    void ReadParagraphAttributes(const std::vector<Attribute> &p_attributes, ParagraphAttributes &r_attributes)
    {
        ZVFieldParagraphStyle &s = r_attributes.style;
        for (const Attribute &a : p_attributes)
        {
            const std::string &n = a.name;
            if (n == "metadata")
            {
                if (!a.value.empty())
                {
                    s.metadata = KeepString(a.value);
                    if (s.metadata != nullptr)
                        s.presence3 |= kZVParagraphStyleMetadata;
                }
            }
            else if (n == "align")
            {
                // The place in this list is the stored alignment: "justify" is 3. A word not in it
                // leaves the alignment unset.
                static const char *const kAligns[] = {"left", "center", "right", "justify"};
                for (uint32_t i = 0; i < 4; i++)
                    if (EqualsCaseless(a.value, kAligns[i]))
                    {
                        s.presence1 |= kZVParagraphStyleTextAlign;
                        s.layout_bits = (s.layout_bits & ~3u) | i;
                    }
            }
            else if (n == "firstindent")
            {
                s.presence1 |= kZVParagraphStyleFirstIndent;
                s.first_indent = Clamp16(ParseInteger(a.value));
            }
            else if (n == "listindent")
            {
                s.presence2 |= kZVParagraphStyleListIndent;
                s.list_indent = Clamp16(ParseInteger(a.value));
            }
            else if (n == "leftindent")
            {
                s.presence1 |= kZVParagraphStyleLeftIndent;
                s.left_indent = Clamp16(ParseInteger(a.value));
            }
            else if (n == "rightindent")
            {
                s.presence1 |= kZVParagraphStyleRightIndent;
                s.right_indent = Clamp16(ParseInteger(a.value));
            }
            else if (n == "spaceabove")
            {
                s.presence1 |= kZVParagraphStyleSpaceAbove;
                s.space_above = Clamp16(ParseInteger(a.value));
            }
            else if (n == "spacebelow")
            {
                s.presence1 |= kZVParagraphStyleSpaceBelow;
                s.space_below = Clamp16(ParseInteger(a.value));
            }
            else if (n == "borderwidth")
            {
                s.presence2 |= kZVParagraphStyleBorderWidth;
                s.border_width = Clamp8(ParseInteger(a.value));
            }
            else if (n == "padding")
            {
                s.presence3 |= kZVParagraphStylePadding;
                s.padding = Clamp8(ParseInteger(a.value));
            }
            else if (n == "tabstops")
                ReadTabStops(a.value, r_attributes);
            else if (n == "tabalign")
                ReadTabAlignments(a.value, r_attributes);
            else if (n == "bgcolor" || n == "bordercolor")
            {
                // Text that is not a color leaves the style as it was, with no presence bit.
                uint32_t t_color;
                ZVAutoRelease<ZVStringRef> t_text;
                if (MakeString(a.value, t_text.Out()) && ParseColor(t_text.Get(), t_color))
                {
                    if (n == "bgcolor")
                    {
                        s.presence2 |= kZVParagraphStyleBackgroundColor;
                        s.background_color = t_color;
                    }
                    else
                    {
                        s.presence2 |= kZVParagraphStyleBorderColor;
                        s.border_color = t_color;
                    }
                }
            }
            else if (n == "hgrid" || n == "nohgrid")
            {
                // Both forms set the presence bit and the "no" form clears the flag. An explicit
                // off can so be told from an attribute that is missing.
                s.presence2 |= kZVParagraphStyleHGrid;
                s.flag_bits = n == "hgrid" ? (s.flag_bits | kZVParagraphStyleFlagHGrid)
                                           : (s.flag_bits & ~kZVParagraphStyleFlagHGrid);
            }
            else if (n == "vgrid" || n == "novgrid")
            {
                s.presence2 |= kZVParagraphStyleVGrid;
                s.flag_bits = n == "vgrid" ? (s.flag_bits | kZVParagraphStyleFlagVGrid)
                                           : (s.flag_bits & ~kZVParagraphStyleFlagVGrid);
            }
            else if (n == "nowrap" || n == "wrap")
            {
                s.presence2 |= kZVParagraphStyleDontWrap;
                s.flag_bits = n == "nowrap" ? (s.flag_bits | kZVParagraphStyleFlagDontWrap)
                                            : (s.flag_bits & ~kZVParagraphStyleFlagDontWrap);
            }
            else if (n == "hidden")
                s.flag_bits |= kZVParagraphStyleFlagHidden;
        }
    }

    // Comma-separated stops; a stop below the one before adds to it (the tabStops rule).
    void ReadTabStops(const std::u16string &p_text, ParagraphAttributes &r_attributes)
    {
        std::vector<uint16_t> t_stops;
        size_t t_start = 0;
        while (t_start <= p_text.size() && !p_text.empty())
        {
            size_t t_comma = p_text.find(u',', t_start);
            if (t_comma == std::u16string::npos)
                t_comma = p_text.size();
            int32_t t_value = ParseInteger(p_text.substr(t_start, t_comma - t_start));
            if (t_value < 0)
                t_value = 0;
            // "50,100,30" gives 50, 100 and 130. An entry that is not a number reads as 0 and so
            // repeats the stop before it.
            if (!t_stops.empty() && t_value < t_stops.back())
                t_value += t_stops.back();
            t_stops.push_back(uint16_t(t_value > 65535 ? 65535 : t_value));
            // The count is stored in 16 bits, so the list ends at 65535 stops.
            if (t_stops.size() >= 65535)
                break;
            t_start = t_comma + 1;
        }
        r_attributes.tabs = std::move(t_stops);
        // Set for an empty list too, which then means no stops and not an attribute left out.
        r_attributes.style.presence1 |= kZVParagraphStyleTabStops;
        r_attributes.style.tab_stop_count = uint16_t(r_attributes.tabs.size());
    }

    void ReadTabAlignments(const std::u16string &p_text, ParagraphAttributes &r_attributes)
    {
        // Gathered aside and handed over at the end, so a bad word leaves the attributes as they
        // were.
        std::vector<int32_t> t_alignments;
        size_t t_start = 0;
        while (t_start < p_text.size())
        {
            size_t t_comma = p_text.find(u',', t_start);
            if (t_comma == std::u16string::npos)
                t_comma = p_text.size();
            std::u16string t_word = p_text.substr(t_start, t_comma - t_start);
            while (!t_word.empty() && t_word.front() == ' ')
                t_word.erase(0, 1);
            while (!t_word.empty() && t_word.back() == ' ')
                t_word.pop_back();
            int32_t t_value = EqualsCaseless(t_word, "center") ? kZVTabAlignCenter
                              : EqualsCaseless(t_word, "right") ? kZVTabAlignRight
                                                                 : kZVTabAlignLeft;
            // Anything else than the three words spoils the whole list.
            if (t_value == kZVTabAlignLeft && !EqualsCaseless(t_word, "left"))
                return;
            t_alignments.push_back(t_value);
            if (t_alignments.size() >= 65535)
                break;
            t_start = t_comma + 1;
        }
        r_attributes.alignments = std::move(t_alignments);
        r_attributes.style.presence2 |= kZVParagraphStyleTabAlign;
        r_attributes.style.tab_alignment_count = uint32_t(r_attributes.alignments.size());
    }

    // The style bits mean something just when the presence bit is set; without it the text starts
    // from plain.
    static uint16_t StyleOf(const ZVFieldRunStyle &p_style)
    {
        return (p_style.presence & kZVRunStyleTextStyle) != 0 ? p_style.text_style : kStylePlain;
    }

    static void SetStyle(ZVFieldRunStyle &x_style, uint16_t p_text_style)
    {
        x_style.presence |= kZVRunStyleTextStyle;
        x_style.text_style = p_text_style;
    }

    // Copies the current style, changes what the tag is about and pushes the result. The entry is
    // pushed even when nothing changed, so that the closing tag finds its own entry and not one
    // further out.
    void PushInline(uint32_t p_tag, const std::vector<Attribute> &p_attributes)
    {
        ZVFieldRunStyle t_style = Current();
        switch (p_tag)
        {
        case kTagA:
        {
            const Attribute *t_href = Find(p_attributes, "href");
            const Attribute *t_name = Find(p_attributes, "name");
            if (t_href != nullptr || t_name != nullptr)
            {
                // An "href" is preferred to a "name" as the link text when a tag has both.
                t_style.link_text = KeepString((t_href != nullptr ? t_href : t_name)->value);
                if (t_style.link_text != nullptr)
                    t_style.presence |= kZVRunStyleLinkText;
            }
            // A tag with just a "name" is an anchor: it gets the link text but not the link look.
            if (t_href != nullptr || t_name == nullptr)
                SetStyle(t_style, uint16_t(StyleOf(t_style) | kStyleLink));
            break;
        }
        case kTagFont:
            for (const Attribute &a : p_attributes)
            {
                if (a.name == "face")
                {
                    // A list of faces names the first one.
                    std::u16string t_face = a.value.substr(0, a.value.find(u','));
                    // "Arial, Helvetica" gives Arial; without a comma the whole value is the name.
                    t_style.text_font = KeepName(t_face);
                    if (t_style.text_font != nullptr)
                        t_style.presence |= kZVRunStyleTextFont;
                }
                else if (a.name == "color" || a.name == "bgcolor")
                {
                    uint32_t t_color;
                    ZVAutoRelease<ZVStringRef> t_text;
                    if (MakeString(a.value, t_text.Out()) && ParseColor(t_text.Get(), t_color))
                    {
                        if (a.name == "color")
                        {
                            t_style.presence |= kZVRunStyleTextColor;
                            t_style.text_color = t_color;
                        }
                        else
                        {
                            t_style.presence |= kZVRunStyleBackColor;
                            t_style.back_color = t_color;
                        }
                    }
                }
                else if (a.name == "size")
                {
                    bool t_relative = false;
                    int32_t t_value = ParseInteger(a.value, &t_relative);
                    if (t_relative)
                    {
                        // A signed size is a step, looked up at the step plus 4: "+1" gives 17,
                        // "-2" gives 10. Steps outside the table use the sum itself, so "+6" gives
                        // 10 and "-5" gives -1, which the test below ignores.
                        static const int32_t kSizes[] = {14, 8, 10, 12, 14, 17, 20, 25};
                        int32_t n = t_value + 4;
                        t_value = n >= 0 && n <= 7 ? kSizes[n] : n;
                    }
                    if (t_value > 0)
                    {
                        t_style.presence |= kZVRunStyleTextSize;
                        t_style.text_size = uint16_t(t_value > 65535 ? 65535 : t_value);
                    }
                }
            }
            break;
        case kTagB:
        case kTagStrong:
            // Weight is a number within the style bits, not a flag, so the old weight is cleared
            // before the new one goes in. The width tags below do the same with their own bits,
            // while italic, underline and the like are flags that add up.
            SetStyle(t_style, uint16_t((StyleOf(t_style) & ~kStyleWeightMask) | kWeightBold));
            break;
        case kTagI:
        case kTagEm:
            SetStyle(t_style, uint16_t(StyleOf(t_style) | kStyleItalic));
            break;
        case kTagU:
            SetStyle(t_style, uint16_t(StyleOf(t_style) | kStyleUnderline));
            break;
        case kTagStrike:
            SetStyle(t_style, uint16_t(StyleOf(t_style) | kStyleStrikeout));
            break;
        case kTagBox:
            SetStyle(t_style, uint16_t(StyleOf(t_style) | kStyleBox));
            break;
        case kTagThreeDBox:
            SetStyle(t_style, uint16_t(StyleOf(t_style) | kStyleThreeDBox));
            break;
        case kTagCondensed:
            SetStyle(t_style, uint16_t((StyleOf(t_style) & ~kStyleWidthMask) | (kWidthCondensed << 4)));
            break;
        case kTagExpanded:
            SetStyle(t_style, uint16_t((StyleOf(t_style) & ~kStyleWidthMask) | (kWidthExpanded << 4)));
            break;
        case kTagSub:
        case kTagSup:
        {
            const Attribute *t_shift = Find(p_attributes, "shift");
            t_style.presence |= kZVRunStyleTextShift;
            // Without the attribute the shift is 4 for "sub" and -4 for "sup". A given shift is
            // used with its own sign, whichever of the two tags carries it.
            t_style.text_shift = t_shift != nullptr ? ParseInteger(t_shift->value) : p_tag == kTagSub ? 4 : -4;
            break;
        }
        case kTagSpan:
        {
            const Attribute *t_metadata = Find(p_attributes, "metadata");
            if (t_metadata != nullptr)
            {
                t_style.metadata = KeepString(t_metadata->value);
                if (t_style.metadata != nullptr)
                    t_style.presence |= kZVRunStyleMetadata;
            }
            break;
        }
        default:
            break;
        }
        Push(p_tag, t_style);
    }

    void PopInlineTag(uint32_t p_tag)
    {
        // Looks from the top down and leaves entry 0 alone. A closing tag with no match inside the
        // current block does nothing.
        for (size_t i = m_styles.size(); i-- > 1;)
        {
            if (IsBlock(m_styles[i].tag))
                return;
            if (m_styles[i].tag == p_tag)
            {
                // Entries above the match go too: when "b" is closed with an "i" still open inside
                // it, the italic ends there, and the later closing "i" finds nothing.
                m_styles.resize(i);
                return;
            }
        }
    }

    void Meta(const std::vector<Attribute> &p_attributes)
    {
        if (!m_meta_decides)
            return;
        // Only a tag that names a character set decides the encoding; other meta tags say nothing of it.
        const Attribute *t_charset = Find(p_attributes, "charset");
        const Attribute *t_content = Find(p_attributes, "content");
        bool t_names = t_charset != nullptr || (t_content != nullptr && ContainsCaseless(t_content->value, "charset"));
        if (!t_names)
            return;
        // Any other character set turns UTF-8 off. The change applies to the bytes decoded from
        // here on; text already gathered stays as it was read.
        m_utf8 = (t_charset != nullptr && ContainsCaseless(t_charset->value, "utf-8")) ||
                 (t_content != nullptr && ContainsCaseless(t_content->value, "utf-8"));
    }

    // Carries out one known tag. Block tags call EndBlock before they touch styles or list levels,
    // so pending text is stored under the state it was read in.
    void Handle(uint32_t p_tag, bool p_closing, const std::vector<Attribute> &p_attributes)
    {
        switch (p_tag)
        {
        case kTagP:
        {
            EndBlock();
            // A paragraph between a list tag and its first item is not started, which matches
            // AppendAllowed dropping the text there.
            if (p_closing || (m_level_count != 0 && !m_item_open))
                return;
            ParagraphAttributes t_attributes;
            ReadParagraphAttributes(p_attributes, t_attributes);
            StartParagraph(&t_attributes);
            return;
        }
        case kTagLi:
            EndBlock();
            if (p_closing)
                m_item_open = false;
            else
            {
                const Attribute *t_value = Find(p_attributes, "value");
                int32_t t_number = t_value != nullptr ? ParseInteger(t_value->value) : 0;
                // The item's paragraph is not made here. The first text or block inside does that,
                // and StartParagraph then reads these three values.
                m_item_open = true;
                // Zero and negative numbers count as no number given.
                m_item_value = uint32_t(t_number > 0 ? t_number : 0);
                m_item_paragraphs = 0;
            }
            return;
        case kTagBr:
        case kTagHr:
        {
            if (p_closing)
                return;
            // Makes sure there is a paragraph to break, so a break at the very start leaves an
            // empty line above.
            Flush();
            ZVParagraph *t_previous = Last();
            if (t_previous != nullptr)
                t_previous->MergeRuns();
            // Made without StartParagraph, because the new line takes its attributes from the line
            // above and not from a tag. The inline styles stay open across the break.
            ZVParagraph *t_paragraph = NewParagraph();
            if (t_paragraph != nullptr && t_previous != nullptr)
            {
                t_paragraph->CopyAttributesFrom(t_previous);
                // The copy brought the list style along, so it is replaced here: the new line
                // belongs to the same item and gets no number of its own.
                if (t_previous->GetListStyle() != kZVListStyleNone)
                    t_paragraph->SetListStyle(kZVListStyleSkip);
                t_paragraph->SetListIndex(0);
            }
            return;
        }
        case kTagOl:
        case kTagUl:
            EndBlock();
            if (p_closing)
            {
                uint32_t t_level = m_level_count;
                // Finds the innermost level of the same kind and closes it with all levels inside
                // it. With "ol" then "ul" open, a closing "ol" leaves none. When no level matches,
                // all of them are closed.
                while (t_level > 0 && m_levels[t_level - 1].tag != p_tag)
                    t_level--;
                m_level_count = t_level > 0 ? t_level - 1 : 0;
                m_item_open = false;
            }
            else
            {
                uint32_t t_style = p_tag == kTagUl ? kZVListStyleDisc : kZVListStyleDecimal;
                const Attribute *t_type = Find(p_attributes, "type");
                if (t_type != nullptr)
                {
                    const std::u16string &v = t_type->value;
                    // An empty type means a list without labels, and StartParagraph then writes no
                    // list style. The words are matched in any case, but the letters are not,
                    // since "a" and "A" are different styles. An unknown type keeps the tag's
                    // default.
                    if (v.empty())
                        t_style = kZVListStyleNone;
                    else if (EqualsCaseless(v, "disc"))
                        t_style = kZVListStyleDisc;
                    else if (EqualsCaseless(v, "circle"))
                        t_style = kZVListStyleCircle;
                    else if (EqualsCaseless(v, "square"))
                        t_style = kZVListStyleSquare;
                    else if (v == u"1")
                        t_style = kZVListStyleDecimal;
                    else if (v == u"a")
                        t_style = kZVListStyleLowerLatin;
                    else if (v == u"A")
                        t_style = kZVListStyleUpperLatin;
                    else if (v == u"i")
                        t_style = kZVListStyleLowerRoman;
                    else if (v == u"I")
                        t_style = kZVListStyleUpperRoman;
                }
                const Attribute *t_start = Find(p_attributes, "start");
                int32_t t_first = t_start != nullptr ? ParseInteger(t_start->value) : 0;
                // At the greatest depth no level is added, and items of the deeper list join the
                // deepest level there is.
                if (m_level_count < kZVListDepthMax)
                    m_levels[m_level_count++] = ListLevel{p_tag, t_style, uint32_t(t_first > 0 ? t_first : 0)};
                m_item_open = false;
            }
            return;
        case kTagPre:
            if (p_closing)
            {
                m_pre = false;
                PopInline();
                // The entry may be gone already, because a line break in preformatted text clears
                // the stack.
                if (m_styles.size() > 1 && m_styles.back().tag == kTagPre)
                    m_styles.pop_back();
            }
            else
            {
                m_pre = true;
                // The style does not change, but the entry counts as a block, so inline tags
                // closed inside cannot undo styles opened outside.
                Push(kTagPre, Current());
            }
            return;
        case kTagImg:
        {
            if (p_closing)
                return;
            ZVFieldRunStyle t_style = Current();
            const Attribute *t_source = Find(p_attributes, "src");
            if (t_source != nullptr)
            {
                t_style.image_source = KeepString(t_source->value);
                if (t_style.image_source != nullptr)
                    t_style.presence |= kZVRunStyleImageSource;
            }
            const Attribute *t_char = Find(p_attributes, "char");
            // Pushed for the one append below, so that BeforeAppend sees the image style and gives
            // the image a run of its own. The pending run keeps that style after the entry is
            // taken off.
            Push(kTagImg, t_style);
            if (t_char != nullptr && !t_char->value.empty())
                AppendUnits(t_char->value);
            else
                AppendCodePoint(' ');
            m_styles.pop_back();
            return;
        }
        case kTagMeta:
            if (!p_closing)
                Meta(p_attributes);
            return;
        default:
            break;
        }
        if (p_tag >= kTagH1 && p_tag <= kTagDd)
        {
            EndBlock();
            if (p_closing)
            {
                // Unlike PopInlineTag this search passes other block entries, so closing a
                // blockquote also ends a heading left open inside it.
                for (size_t i = m_styles.size(); i-- > 1;)
                    if (m_styles[i].tag == p_tag)
                    {
                        m_styles.resize(i);
                        break;
                    }
                return;
            }
            // Started at once and not left pending, so an empty heading still gives a paragraph.
            StartParagraph(nullptr);
            ZVFieldRunStyle t_style = Current();
            if (p_tag <= kTagH6)
            {
                static const uint16_t kSizes[] = {34, 24, 18, 14, 12, 10};
                t_style.presence |= kZVRunStyleTextSize | kZVRunStyleTextStyle;
                // Indexed by the distance from kTagH1: the third heading gives 18. The text style
                // below is set as a whole, so an italic opened outside does not carry into the
                // heading.
                t_style.text_size = kSizes[p_tag - kTagH1];
                t_style.text_style = p_tag == kTagH1 + 4 ? 0x157 : 0x57;
            }
            // "blockquote", "dt" and "dd" push the style unchanged; their entry still marks the
            // block for PopInline.
            Push(p_tag, t_style);
            return;
        }
        if (p_closing)
            PopInlineTag(p_tag);
        else
            PushInline(p_tag, p_attributes);
    }

    ZVField *m_field;
    // The next byte to read; together with m_end it borrows the caller's bytes.
    const char *m_cursor;
    const char *m_end;
    bool m_utf8;
    bool m_meta_decides;
    bool m_pre = false;
    LastToken m_last = kLastStart;
    ZVParagraph *m_ring = nullptr;
    // True while the next text has to start a paragraph first, as at the beginning and after each
    // ended block.
    bool m_start_pending = true;
    std::vector<StyleEntry> m_styles;
    // UTF-16 text read but not yet in a paragraph, all of it in m_pending_style.
    std::u16string m_pending;
    ZVFieldRunStyle m_pending_style;
    // The first m_level_count entries are open, outermost first; the others are leftovers.
    ListLevel m_levels[kZVListDepthMax] = {};
    uint32_t m_level_count = 0;
    bool m_item_open = false;
    // The number given by the open item, or 0 for none.
    uint32_t m_item_value = 0;
    uint32_t m_item_paragraphs = 0;
    // Owns one reference to each string and name that the styles borrow, until the reader ends.
    std::vector<ZVValueRef> m_pool;
    std::unordered_map<std::u16string, ZVStringRef> m_strings;
    // The attributes of the tag being read: entries are reused from tag to tag.
    std::vector<Attribute> m_attributes;
};
} // namespace

// When the caller says the bytes are UTF-8 that is final; otherwise they start as native text and
// a meta tag may decide.
ZVParagraph *ZVFieldImportHTMLBytes(ZVField *p_field, const char *p_bytes, uint32_t p_length, bool p_utf8)
{
    HTMLReader t_reader(p_field, p_bytes, p_length, p_utf8, !p_utf8);
    return t_reader.Read();
}

ZVParagraph *ZVFieldImportHTML(ZVField *p_field, ZVValueRef p_html)
{
    ZVValueTypeCode t_type = p_html != nullptr ? ZVValueGetTypeCode(p_html) : kZVValueTypeCodeNull;
    ZVStringRef t_string = nullptr;
    if (t_type == kZVValueTypeCodeName)
        t_string = ZVNameGetString(static_cast<ZVNameRef>(p_html));
    else if (t_type == kZVValueTypeCodeString)
        t_string = static_cast<ZVStringRef>(p_html);
    if (t_type == kZVValueTypeCodeData)
    {
        ZVDataRef t_data = static_cast<ZVDataRef>(p_html);
        return ZVFieldImportHTMLBytes(p_field, reinterpret_cast<const char *>(ZVDataGetBytePtr(t_data)),
                                      ZVDataGetLength(t_data), false);
    }
    // Null and values of other types take this way and give one empty paragraph.
    if (t_string == nullptr)
        return ZVFieldImportHTMLBytes(p_field, "", 0, false);
    const char_t *t_native = ZVStringGetNativeCharPtr(t_string);
    // A string with native characters is read from its own storage, without a copy.
    if (t_native != nullptr)
        return ZVFieldImportHTMLBytes(p_field, reinterpret_cast<const char *>(t_native),
                                      ZVStringGetLength(t_string), false);
    std::string t_utf8;
    AppendUTF8(t_utf8, t_string);
    // These bytes were encoded as UTF-8 just above, so a meta tag naming another character set
    // must not change how they are read. The buffer is declared before the reader and so outlives
    // it.
    HTMLReader t_reader(p_field, t_utf8.data(), uint32_t(t_utf8.size()), true, false);
    return t_reader.Read();
}
