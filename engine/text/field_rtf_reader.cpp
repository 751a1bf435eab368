// The RTF reader: a tokenizer and a machine of group states for the RTF that word processors and the
// writer produce. Character and paragraph formatting, font and colour tables, list tables and the older
// paragraph numbering, Unicode escapes with their fallbacks, code pages, table cells as tabs and fields
// (hyperlinks, anchors, metadata) are read; every other destination is skipped. Runs and paragraphs are
// reported to a callback as they complete.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/runtime/system_front_end.h"
#include "engine/text/field.h"
#include "engine/text/field_rtf.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_format_support.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"
#include "platform/system_interface.h"

using namespace text_format;

namespace
{
// Turns RTF bytes into paragraph and run records and builds a field's ring of paragraphs from
// them. Next cuts the input into lexemes and looks words up as tokens; Parse pushes a copy of the
// group state at each opening brace and drops it at the closing one; Word, Byte and Unit act
// according to the destination of the current group. Body text gathers in m_bytes and m_units
// until Report sends it out, with the paragraph record going ahead of the paragraph's first run.
// ZVRTFRead drives this for a caller's callback, and ZVFieldImportRTF passes BuildCallback, which
// creates the paragraphs and blocks.
enum Token : uint32_t
{
    kTokenPar,
    kTokenCell,
    kTokenRow,
    kTokenTab,
    kTokenUnicode,
    kTokenUnicodeSkip,
    kTokenBinary,
    kTokenBullet,
    kTokenLeftQuote,
    kTokenRightQuote,
    kTokenLeftDoubleQuote,
    kTokenRightDoubleQuote,
    kTokenSkipDestination,
    kTokenFontTable,
    kTokenColorTable,
    kTokenListTable,
    kTokenListOverrideTable,
    kTokenListText,
    kTokenFieldInstruction,
    kTokenFont,
    kTokenFontSize,
    kTokenBold,
    kTokenItalic,
    kTokenStrikeout,
    kTokenUnderline,
    kTokenUnderlineNone,
    kTokenSuperscript,
    kTokenSubscript,
    kTokenNoSuperSub,
    kTokenPlain,
    kTokenTextColor,
    kTokenBackColor,
    kTokenAnsi,
    kTokenMac,
    kTokenPc,
    kTokenPca,
    kTokenAnsiCodePage,
    kTokenParagraphDefaults,
    kTokenAlignLeft,
    kTokenAlignCenter,
    kTokenAlignRight,
    kTokenFirstIndent,
    kTokenLeftIndent,
    kTokenRightIndent,
    kTokenSpaceBefore,
    kTokenSpaceAfter,
    kTokenBorderWidth,
    kTokenBorderSpacing,
    kTokenParagraphBackground,
    kTokenBorderColor,
    kTokenListOverride,
    kTokenListLevel,
    kTokenOldNumbering,
    kTokenOldLevel,
    kTokenOldLevelBullet,
    kTokenOldLevelBody,
    kTokenOldDecimal,
    kTokenOldLowerLetter,
    kTokenOldLowerRoman,
    kTokenOldUpperLetter,
    kTokenOldUpperRoman,
    kTokenOldTextBefore,
    kTokenOldTextAfter,
    kTokenList,
    kTokenListId,
    kTokenListLevelDefinition,
    kTokenLevelNumberFormat,
    kTokenLevelText,
    kTokenListOverrideEntry,
    kTokenFontCharset,
    kTokenFontName,
    kTokenRed,
    kTokenGreen,
    kTokenBlue,
    kTokenField,
    kTokenNone,
};

} // namespace

// Sorted by word (byte order), searched by the tokenizer. "\n" stands for a backslash before a line break.
const ZVRTFControlWord kZVRTFControlWords[] = {
    {"\n", kTokenPar},
    {"*", kTokenSkipDestination},
    {"ansi", kTokenAnsi},
    {"ansicpg", kTokenAnsiCodePage},
    {"b", kTokenBold},
    {"bin", kTokenBinary},
    {"blue", kTokenBlue},
    {"brdrcf", kTokenBorderColor},
    {"brdrw", kTokenBorderWidth},
    {"brdsp", kTokenBorderSpacing},
    {"bullet", kTokenBullet},
    {"cb", kTokenBackColor},
    {"cbpat", kTokenParagraphBackground},
    {"cell", kTokenCell},
    {"cf", kTokenTextColor},
    {"chcbpat", kTokenBackColor},
    {"colortbl", kTokenColorTable},
    {"cpg", kTokenNone},
    {"deff", kTokenNone},
    {"dn", kTokenSubscript},
    {"f", kTokenFont},
    {"fcharset", kTokenFontCharset},
    {"fi", kTokenFirstIndent},
    {"field", kTokenField},
    {"fldinst", kTokenFieldInstruction},
    {"fname", kTokenFontName},
    {"fonttbl", kTokenFontTable},
    {"fs", kTokenFontSize},
    {"green", kTokenGreen},
    {"header", kTokenSkipDestination},
    {"highlight", kTokenBackColor},
    {"i", kTokenItalic},
    {"ilvl", kTokenListLevel},
    {"info", kTokenSkipDestination},
    {"ldblquote", kTokenLeftDoubleQuote},
    {"levelnfc", kTokenLevelNumberFormat},
    {"leveltext", kTokenLevelText},
    {"li", kTokenLeftIndent},
    {"line", kTokenPar},
    {"list", kTokenList},
    {"listid", kTokenListId},
    {"listlevel", kTokenListLevelDefinition},
    {"listoverride", kTokenListOverrideEntry},
    {"listoverridetable", kTokenListOverrideTable},
    {"listtable", kTokenListTable},
    {"listtext", kTokenListText},
    {"lquote", kTokenLeftQuote},
    {"ls", kTokenListOverride},
    {"mac", kTokenMac},
    {"nosupersub", kTokenNoSuperSub},
    {"object", kTokenSkipDestination},
    {"par", kTokenPar},
    {"pard", kTokenParagraphDefaults},
    {"pc", kTokenPc},
    {"pca", kTokenPca},
    {"pict", kTokenSkipDestination},
    {"plain", kTokenPlain},
    {"pn", kTokenOldNumbering},
    {"pndec", kTokenOldDecimal},
    {"pnlcltr", kTokenOldLowerLetter},
    {"pnlcrm", kTokenOldLowerRoman},
    {"pnlvl", kTokenOldLevel},
    {"pnlvlblt", kTokenOldLevelBullet},
    {"pnlvlbody", kTokenOldLevelBody},
    {"pntext", kTokenSkipDestination},
    {"pntxta", kTokenOldTextAfter},
    {"pntxtb", kTokenOldTextBefore},
    {"pnucltr", kTokenOldUpperLetter},
    {"pnucrm", kTokenOldUpperRoman},
    {"qc", kTokenAlignCenter},
    {"ql", kTokenAlignLeft},
    {"qr", kTokenAlignRight},
    {"rdblquote", kTokenRightDoubleQuote},
    {"red", kTokenRed},
    {"ri", kTokenRightIndent},
    {"row", kTokenRow},
    {"rquote", kTokenRightQuote},
    {"sa", kTokenSpaceAfter},
    {"sb", kTokenSpaceBefore},
    {"strike", kTokenStrikeout},
    {"stylesheet", kTokenSkipDestination},
    {"stylesheet", kTokenSkipDestination},
    {"sub", kTokenSubscript},
    {"super", kTokenSuperscript},
    {"tab", kTokenTab},
    {"tx", kTokenNone},
    {"u", kTokenUnicode},
    {"uc", kTokenUnicodeSkip},
    {"ul", kTokenUnderline},
    {"ulnone", kTokenUnderlineNone},
    {"up", kTokenSuperscript},
};

const uint32_t kZVRTFControlWordCount = sizeof(kZVRTFControlWords) / sizeof(kZVRTFControlWords[0]);

namespace
{
// Binary search, so the table must stay in strcmp order: a word inserted out of place can hide
// itself and its neighbours. The comparison is case-sensitive. A word that is not found gives
// kTokenNone, which the handlers pass over, so unknown control words have no effect of their own.
uint32_t LookupWord(const char *p_word)
{
    const ZVRTFControlWord *t_end = kZVRTFControlWords + kZVRTFControlWordCount;
    const ZVRTFControlWord *t_at =
        std::lower_bound(kZVRTFControlWords, t_end, p_word,
                         [](const ZVRTFControlWord &w, const char *k) { return std::strcmp(w.word, k) < 0; });
    // lower_bound gives the first entry not less than the word, which may be a longer word or the
    // end of the table, so equality still has to be checked.
    return t_at != t_end && std::strcmp(t_at->word, p_word) == 0 ? t_at->token : uint32_t(kTokenNone);
}

// What the text and words of a group are for. The destination is part of GroupState, so a nested
// group inherits it and a closing brace restores the one outside.
enum Destination : uint8_t
{
    kDestinationSkip = 0,
    kDestinationBody = 1,
    kDestinationFontTable = 2,
    kDestinationColorTable = 3,
    kDestinationOldNumbering = 4,
    kDestinationOldTextBefore = 5,
    kDestinationListTable = 7,
    kDestinationLevelText = 8,
    kDestinationListOverrideTable = 9,
    kDestinationListText = 10,
    kDestinationFieldInstruction = 12,
};

// Bits of GroupState::flags. RunRecord translates them into the text style and the shift of a run;
// superscript and subscript become a shift instead of a style bit.
constexpr uint8_t kFlagItalic = 0x01;
constexpr uint8_t kFlagBold = 0x02;
constexpr uint8_t kFlagUnderline = 0x04;
constexpr uint8_t kFlagSuperscript = 0x08;
constexpr uint8_t kFlagSubscript = 0x10;
constexpr uint8_t kFlagStrikeout = 0x20;
constexpr uint8_t kFlagLink = 0x40;

// Code pages of the conversions: the symbol character set and the Macintosh one have numbers of their own.
constexpr uint32_t kCodePageWidened = 1;
// Like kCodePageWidened, this makes ConvertCodePage turn each byte into one unit of the same value
// without asking the host.
constexpr uint32_t kCodePageUnits = 4;
constexpr uint32_t kCodePageSymbol = 6;
constexpr uint32_t kCodePageMacintosh = 1024;
constexpr uint32_t kCodePageWindowsLatin = 1252;

// Everything a brace saves and restores. Parse copies the whole struct on an opening brace, so a
// new field is scoped to its group without further code. The name and string references are
// borrowed, which keeps the copy cheap and means no state may release them.
struct GroupState
{
    uint8_t destination = kDestinationBody;
    // 0 means that the font names no code page of its own and the document's applies; see
    // CurrentCodePage.
    uint32_t code_page = 0;
    int32_t unicode_skip = 1;
    ZVNameRef font = nullptr; // owned by the font table
    uint8_t flags = 0;
    // In half-points, as \fs gives it; 0 means that no size was given.
    int32_t font_size = 0;
    // Colours are resolved values, not table indices, with -1 for none.
    int32_t text_color = -1;
    int32_t back_color = -1;
    // Zero-based level, 0 to 8; the reported list depth is one more.
    int32_t list_level = 0;
    int32_t list_override = 0;
    uint32_t list_style = 0;
    // Paragraph properties.
    uint32_t alignment = 0;
    // The measures from here to space_after stay in twips, as read. ReportParagraphStart divides
    // them by 20.
    int32_t border_width = 0;
    int32_t border_spacing = 0;
    int32_t first_indent = 0;
    int32_t left_indent = 0;
    int32_t right_indent = 0;
    int32_t space_before = 0;
    int32_t space_after = 0;
    int32_t paragraph_background = -1;
    int32_t border_color = -1;
    ZVStringRef paragraph_metadata = nullptr; // owned by the reader's pool
    ZVStringRef run_metadata = nullptr;
    ZVNameRef link = nullptr;

    // Tells CloseGroup whether leaving a group changes the paragraph formatting. A new paragraph
    // property must be added here too, or text inside a group would be reported with the
    // formatting outside it. The metadata is compared by reference.
    bool SameParagraph(const GroupState &o) const
    {
        return alignment == o.alignment && border_width == o.border_width && border_spacing == o.border_spacing &&
               first_indent == o.first_indent && left_indent == o.left_indent && right_indent == o.right_indent &&
               space_before == o.space_before && space_after == o.space_after &&
               paragraph_background == o.paragraph_background && border_color == o.border_color &&
               list_style == o.list_style && list_level == o.list_level && list_override == o.list_override &&
               paragraph_metadata == o.paragraph_metadata;
    }
};

// One finished entry of the font table. The name belongs to the reader's pool.
struct FontEntry
{
    int32_t number;
    ZVNameRef name;
    int32_t charset;
};

// One \list of the list table: the id that overrides refer to and a style for each of its nine
// levels. A style of 0 is still undecided, and the first word or character that decides it wins.
struct ListDefinition
{
    int32_t id = -1;
    uint32_t styles[9] = {};
};

// Links the number that paragraphs use (\ls) to the id of a list definition. ReportParagraphStart
// follows \ls to the override, then the id to the list.
struct ListOverride
{
    int32_t ls = 0;
    int32_t id = 0;
};

// Decides whether text on both sides of a formatting change can stay one run. Text and length are
// left out. Link, font and metadata are compared by reference, so two separate metadata strings of
// equal content still split the run.
bool SameRun(const ZVRTFRunRecord &a, const ZVRTFRunRecord &b)
{
    return a.text_color == b.text_color && a.background_color == b.background_color && a.font == b.font &&
           a.size == b.size && a.text_style == b.text_style && a.text_shift == b.text_shift &&
           a.link_text == b.link_text && a.metadata == b.metadata;
}

// Maps the \fcharset number of a font to the code page of its bytes: 204 gives 1251, 128 gives
// 932. A number not listed gives 0, which leaves the choice to the document's code page.
uint32_t CodePageOfCharset(int32_t p_charset)
{
    switch (p_charset)
    {
    case 0: return 1252;
    case 2: return kCodePageSymbol;
    case 77: return kCodePageMacintosh;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return 0;
    }
}

class RTFReader
{
  public:
    // The bytes are borrowed and must outlive the reader. The state pushed here is the bottom one,
    // outside all groups, and Parse refuses to pop it, so State() has an element to return
    // throughout.
    RTFReader(const char *p_bytes, uint32_t p_length, ZVRTFCallback p_callback, void *p_context)
        : m_cursor(p_bytes), m_end(p_bytes + p_length), m_callback(p_callback), m_context(p_context)
    {
        m_states.push_back(GroupState());
    }

    // Releases the names and strings made for fonts, links and metadata. The records passed to the
    // callback point at them, so a callback that keeps one past the read must hold its own
    // reference.
    ~RTFReader()
    {
        for (ZVValueRef t_value : m_pool)
            ZVValueRelease(t_value);
    }

    // On an error the records already sent stand, but text still being gathered is not reported.
    ZVRTFError Read()
    {
        ZVRTFError t_error = Parse();
        if (t_error != kZVRTFErrorNone)
            return t_error;
        // The last run stands; a final paragraph end adds nothing.
        Report(true);
        return kZVRTFErrorNone;
    }

  private:
    GroupState &State() { return m_states.back(); }

    // ---- Tokens.

    enum Kind
    {
        kKindEnd,
        kKindOpen,
        kKindClose,
        kKindWord,
        kKindByte,
        kKindError,
    };

    // One token of input. The token and parameter fields count for kKindWord, the byte for
    // kKindByte and the error for kKindError; the other kinds carry nothing.
    struct Lexeme
    {
        Kind kind;
        uint32_t token = kTokenNone;
        bool has_parameter = false;
        int32_t parameter = 0;
        uint8_t byte = 0;
        ZVRTFError error = kZVRTFErrorNone;
    };

    static int32_t HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads one lexeme and leaves the cursor just past it. Plain characters, \'hh escapes and
    // escaped braces all come out as kKindByte, so later code need not know how a byte was
    // written. Running out of input between lexemes is a normal end; running out inside an escape
    // is an error.
    Lexeme Next()
    {
        Lexeme t_lexeme{kKindEnd};
        // Bare line breaks in RTF are only layout of the source and carry no text. One after a
        // backslash is a different matter and is handled below.
        while (m_cursor < m_end && (*m_cursor == '\r' || *m_cursor == '\n'))
            m_cursor++;
        if (m_cursor >= m_end)
            return t_lexeme;
        char c = *m_cursor++;
        if (c == '{')
        {
            t_lexeme.kind = kKindOpen;
            return t_lexeme;
        }
        if (c == '}')
        {
            t_lexeme.kind = kKindClose;
            return t_lexeme;
        }
        if (c != '\\')
        {
            t_lexeme.kind = kKindByte;
            t_lexeme.byte = uint8_t(c);
            return t_lexeme;
        }
        if (m_cursor >= m_end || *m_cursor == '\0')
            return Error(kZVRTFErrorUnexpectedEnd);
        c = *m_cursor;
        bool t_letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!t_letter)
        {
            m_cursor++;
            if (c == '\'')
            {
                // Both digits must be present before either is read, as the input has an explicit
                // length and need not end in a NUL.
                if (m_end - m_cursor < 2)
                    return Error(kZVRTFErrorUnexpectedEnd);
                int32_t t_high = HexValue(m_cursor[0]), t_low = HexValue(m_cursor[1]);
                if (t_high < 0 || t_low < 0)
                    return Error(kZVRTFErrorBadHexDigit);
                m_cursor += 2;
                t_lexeme.kind = kKindByte;
                // Example: \'e9 gives 14 * 16 + 9 = 233. The byte is not a character yet; the code
                // page of the current font decides that later.
                t_lexeme.byte = uint8_t(t_high * 16 + t_low);
                return t_lexeme;
            }
            if (c == '\\' || c == '{' || c == '}')
            {
                t_lexeme.kind = kKindByte;
                t_lexeme.byte = uint8_t(c);
                return t_lexeme;
            }
            // A non-breaking space is the one symbol word processors write that is text.
            if (c == '~')
            {
                t_lexeme.kind = kKindByte;
                t_lexeme.byte = 0xA0;
                return t_lexeme;
            }
            // Other symbols are looked up as one-character words. A carriage return is turned into
            // a line feed to match the table's "\n" entry; in a CR LF pair the line feed that is
            // left over is skipped by the next call, so the pair ends one paragraph, not two.
            char t_word[2] = {c == '\r' ? '\n' : c, '\0'};
            t_lexeme.kind = kKindWord;
            t_lexeme.token = LookupWord(t_word);
            return t_lexeme;
        }
        char t_word[32];
        uint32_t t_length = 0;
        while (m_cursor < m_end && ((*m_cursor >= 'a' && *m_cursor <= 'z') || (*m_cursor >= 'A' && *m_cursor <= 'Z')))
        {
            // The buffer holds 31 letters and the terminator, so the 32nd letter is an error and
            // not a truncation, which could match another word.
            if (t_length == 31)
                return Error(kZVRTFErrorWordTooLong);
            t_word[t_length++] = *m_cursor++;
        }
        t_word[t_length] = '\0';
        if (m_cursor < m_end && *m_cursor == '\0')
            return Error(kZVRTFErrorUnexpectedEnd);
        t_lexeme.kind = kKindWord;
        t_lexeme.token = LookupWord(t_word);
        // A minus sign alone still counts as a parameter, with the value 0, so \b- turns bold off
        // just as \b0 does.
        if (m_cursor < m_end && (*m_cursor == '-' || (*m_cursor >= '0' && *m_cursor <= '9')))
        {
            uint32_t t_count = 0;
            bool t_negative = *m_cursor == '-';
            int64_t t_value = 0;
            if (t_negative)
            {
                m_cursor++;
                t_count++;
            }
            while (m_cursor < m_end && *m_cursor >= '0' && *m_cursor <= '9')
            {
                // The count includes the minus sign, so 19 digits fit without a sign and 18 with
                // one.
                if (++t_count > 19)
                    return Error(kZVRTFErrorParameterTooLong);
                // Digits stop being added once the value reaches the int32 limit, so the 64-bit
                // value cannot overflow, and it is cut to the limit below. Example: 99999999999
                // stops growing at 9999999999 and becomes 2147483647, while the cursor still
                // passes all its digits.
                if (t_value < 0x7FFFFFFF)
                    t_value = t_value * 10 + (*m_cursor - '0');
                m_cursor++;
            }
            if (t_value > 0x7FFFFFFF)
                t_value = 0x7FFFFFFF;
            t_lexeme.has_parameter = true;
            t_lexeme.parameter = int32_t(t_negative ? -t_value : t_value);
        }
        // One space after a control word is its delimiter and not text; a second space would be
        // text. For \bin this also puts the cursor on the first data byte.
        if (m_cursor < m_end && *m_cursor == ' ')
            m_cursor++;
        return t_lexeme;
    }

    static Lexeme Error(ZVRTFError p_error)
    {
        Lexeme t_lexeme{kKindError};
        t_lexeme.error = p_error;
        return t_lexeme;
    }

    // Binary data: the parameter counts bytes, but never more than the input still holds.
    uint32_t BinaryLength(const Lexeme &p_lexeme) const
    {
        // A missing, zero or negative count means no data.
        int64_t t_count = p_lexeme.has_parameter && p_lexeme.parameter > 0 ? p_lexeme.parameter : 0;
        int64_t t_left = m_end - m_cursor;
        return uint32_t(t_count < t_left ? t_count : t_left);
    }

    // ---- Parsing.

    ZVRTFError Parse()
    {
        // Input that begins with a group is a document, and the document ends with that group: what
        // follows it (a brace too many, a second document, a trailing NUL) is not read, as word processors
        // do not read it.
        bool t_document = false;
        for (bool t_first = true;; t_first = false)
        {
            Lexeme t_lexeme = Next();
            switch (t_lexeme.kind)
            {
            case kKindEnd:
                return kZVRTFErrorNone;
            case kKindError:
                return t_lexeme.error;
            case kKindOpen:
                // Set only when the very first lexeme opens a group. Input that starts with text
                // or a word is read as a fragment, to the end of the bytes.
                t_document = t_document || t_first;
                m_states.push_back(State());
                // A brace alone does not split a run: the flag only makes BeforeText compare the
                // formatting again when text arrives.
                m_changed = true;
                break;
            case kKindClose:
                // The bottom state has no brace of its own, so a closing brace here has no
                // partner. Popping it would leave State() without an element.
                if (m_states.size() <= 1)
                    return kZVRTFErrorUnbalancedGroup;
                CloseGroup();
                if (t_document && m_states.size() == 1)
                    return kZVRTFErrorNone;
                break;
            case kKindByte:
                Byte(t_lexeme.byte);
                break;
            case kKindWord:
                Word(t_lexeme);
                break;
            }
        }
    }

    // Ends a group: reports its text where needed, restores the outer state, and applies what a
    // finished numbering, list text or field group means for the group around it. The report must
    // come before the pop, since ReportParagraphStart reads the paragraph properties from the
    // current state: in {\qc Title}\par the title would otherwise lose its centring.
    void CloseGroup()
    {
        GroupState &t_inner = m_states.back();
        const GroupState &t_outer = m_states[m_states.size() - 2];
        // The text so far belongs to the paragraph as this group formats it.
        if (!t_inner.SameParagraph(t_outer))
            Report(true);
        // A copy, because t_inner refers to the element that the next line removes.
        GroupState t_popped = t_inner;
        m_states.pop_back();
        m_changed = true;
        // An asterisk in a font entry skips only the group it begins.
        m_font_table_star = false;
        GroupState &t_state = State();
        switch (t_popped.destination)
        {
        case kDestinationOldNumbering:
            // Nested groups inherit the destination, so only the close whose outer group has a
            // different one ends the numbering group as a whole. The two cases below test for the
            // same reason.
            if (t_state.destination != kDestinationOldNumbering)
            {
                t_state.list_style = m_old_style;
                // \pnlvl counts from 1 and list_level from 0, so \pnlvl3 gives 2. OldNumberingWord
                // keeps the level at 1 or more, so this does not go negative.
                t_state.list_level = int32_t(m_old_level) - 1;
            }
            break;
        case kDestinationListText:
            // Item text made only of spaces and tabs marks an item that shows no number or bullet.
            // The skip style set on the outer group lasts for its paragraphs until something sets
            // the style again, such as \pard.
            if (t_state.destination != kDestinationListText && !m_list_text_visible)
                t_state.list_style = kZVListStyleSkip;
            break;
        case kDestinationFieldInstruction:
            // The instruction has been gathered completely, across any nested groups. The result
            // goes to the field group's state, so the result group that follows inherits the link,
            // and the closing brace of the field ends it.
            if (t_state.destination != kDestinationFieldInstruction)
                Instruction(t_state);
            break;
        default:
            break;
        }
    }

    // Acts on a control word in stages: binary data first, then skipped groups, then words that
    // give text or choose a destination, then the tables, and last the formatting. Words in a
    // table group return before the formatting switch, so a \f in the font table defines a font
    // and does not select one.
    void Word(const Lexeme &p_lexeme)
    {
        GroupState &s = State();
        uint32_t t_token = p_lexeme.token;
        int32_t t_value = p_lexeme.parameter;
        // Toggles such as \b are on without a parameter or with a non-zero one, and off with 0.
        bool t_on = !p_lexeme.has_parameter || t_value != 0;

        // Handled before the check for skipped groups because the data must be passed over in
        // every destination: its bytes may contain braces and backslashes that would be read as
        // markup.
        if (t_token == kTokenBinary)
        {
            uint32_t t_count = BinaryLength(p_lexeme);
            const char *t_data = m_cursor;
            m_cursor += t_count;
            if (s.destination != kDestinationSkip)
                for (uint32_t i = 0; i < t_count; i++)
                    Byte(uint8_t(t_data[i]));
            return;
        }

        if (s.destination == kDestinationSkip)
        {
            // Inside a skipped group only these can make the group readable.
            switch (t_token)
            {
            case kTokenOldNumbering:
                // Once a list table has been seen, the older numbering is left skipped, so a
                // document that carries both describes its lists through the table alone.
                if (!m_has_list_table)
                {
                    s.destination = kDestinationOldNumbering;
                    // Style and level start fresh for each \pn group, since they are reader fields
                    // and not part of the group state.
                    m_old_style = kZVListStyleNone;
                    m_old_level = 1;
                }
                break;
            case kTokenListTable:
                s.destination = kDestinationListTable;
                m_has_list_table = true;
                break;
            case kTokenListOverrideTable:
                s.destination = kDestinationListOverrideTable;
                break;
            case kTokenFieldInstruction:
                s.destination = kDestinationFieldInstruction;
                m_instruction.clear();
                break;
            default:
                break;
            }
            return;
        }

        switch (t_token)
        {
        // ---- Text.
        case kTokenPar:
            // \line and an escaped line break share this token, so they end the paragraph just as
            // \par does.
            if (s.destination == kDestinationBody)
                EndParagraph();
            return;
        case kTokenRow:
            if (s.destination == kDestinationBody)
            {
                m_cell_pending = false;
                EndParagraph();
            }
            return;
        // A cell end is held back as a pending tab, written when more text or another cell
        // follows. So a\cell b\cell\row becomes one paragraph with one tab between a and b, as
        // \row drops the last pending tab, and a\cell\cell b gets two tabs around the empty cell.
        case kTokenCell:
            if (s.destination == kDestinationBody)
            {
                if (m_cell_pending)
                    Unit(0x09);
                m_cell_pending = true;
            }
            return;
        case kTokenTab:
            Unit(0x09);
            return;
        case kTokenBullet:
            Unit(0x2022);
            return;
        case kTokenLeftQuote:
            Unit(0x2018);
            return;
        case kTokenRightQuote:
            Unit(0x2019);
            return;
        case kTokenLeftDoubleQuote:
            Unit(0x201C);
            return;
        case kTokenRightDoubleQuote:
            Unit(0x201D);
            return;
        case kTokenUnicode:
        {
            if (!p_lexeme.has_parameter)
                return;
            unichar_t t_unit = unichar_t(uint32_t(t_value) & 0xFFFF);
            if ((t_unit == 0x2028 || t_unit == 0x2029) && s.destination == kDestinationBody)
            {
                EndParagraph();
                return;
            }
            Unit(t_unit);
            SkipFallback(s.unicode_skip);
            return;
        }
        case kTokenUnicodeSkip:
            // A very large count is harmless, since SkipFallback stops at the next brace or at the
            // end of the input.
            s.unicode_skip = t_value < 0 ? 0 : t_value;
            return;
        // ---- Destinations.
        case kTokenSkipDestination:
            // In the font table a star is only noted here; the word after it decides whether the
            // group is skipped. Elsewhere the group is skipped at once, and the switch above lets
            // a known word such as \listtable or \fldinst make it readable again.
            if (s.destination == kDestinationFontTable)
                m_font_table_star = true;
            else
                s.destination = kDestinationSkip;
            return;
        case kTokenFontTable:
            s.destination = kDestinationFontTable;
            return;
        case kTokenColorTable:
            s.destination = kDestinationColorTable;
            // The entry before the first semicolon starts without components, so {\colortbl; gives
            // index 0 the value -1, meaning no colour.
            m_color_given = false;
            return;
        case kTokenListTable:
            s.destination = kDestinationListTable;
            m_has_list_table = true;
            return;
        case kTokenListOverrideTable:
            s.destination = kDestinationListOverrideTable;
            return;
        case kTokenListText:
            s.destination = kDestinationListText;
            m_list_text_visible = false;
            return;
        case kTokenFieldInstruction:
            s.destination = kDestinationFieldInstruction;
            m_instruction.clear();
            return;
        case kTokenOldTextBefore:
            // Valid only directly in a \pn group; in other groups the word is ignored.
            if (s.destination == kDestinationOldNumbering)
                s.destination = kDestinationOldTextBefore;
            return;
        case kTokenOldTextAfter:
            // The text after an old-style number plays no part in the choice of the list style, so
            // its group is skipped.
            if (s.destination == kDestinationOldNumbering)
                s.destination = kDestinationSkip;
            return;
        case kTokenLevelText:
            if (s.destination == kDestinationListTable)
                s.destination = kDestinationLevelText;
            return;
        default:
            break;
        }

        if (s.destination == kDestinationFontTable)
        {
            FontTableWord(t_token, p_lexeme);
            return;
        }
        if (s.destination == kDestinationColorTable)
        {
            // Limited to one byte so that a component cannot spill into its neighbours when Byte
            // packs the three into one number.
            int32_t t_component = t_value < 0 ? 0 : t_value > 255 ? 255 : t_value;
            if (t_token == kTokenRed)
                m_red = t_component;
            else if (t_token == kTokenGreen)
                m_green = t_component;
            else if (t_token == kTokenBlue)
                m_blue = t_component;
            else
                return;
            m_color_given = true;
            return;
        }
        if (s.destination == kDestinationListTable || s.destination == kDestinationLevelText)
        {
            ListTableWord(t_token, t_value);
            return;
        }
        if (s.destination == kDestinationListOverrideTable)
        {
            // The id and the number apply to the latest entry, so both are ignored until a first
            // \listoverride has been read.
            if (t_token == kTokenListOverrideEntry)
                m_overrides.push_back(ListOverride());
            else if (!m_overrides.empty() && t_token == kTokenListId)
                m_overrides.back().id = t_value;
            else if (!m_overrides.empty() && t_token == kTokenListOverride)
                m_overrides.back().ls = t_value;
            return;
        }
        if (s.destination == kDestinationOldNumbering || s.destination == kDestinationOldTextBefore)
        {
            OldNumberingWord(t_token, t_value);
            return;
        }

        // ---- Formatting (body, list text, field instruction).
        switch (t_token)
        {
        case kTokenFont:
            SetFont(s, t_value);
            break;
        case kTokenFontSize:
            s.font_size = t_value < 0 ? 0 : t_value;
            m_changed = true;
            break;
        case kTokenBold:
            SetFlag(s, kFlagBold, t_on);
            break;
        case kTokenItalic:
            SetFlag(s, kFlagItalic, t_on);
            break;
        case kTokenStrikeout:
            SetFlag(s, kFlagStrikeout, t_on);
            break;
        case kTokenUnderline:
            SetFlag(s, kFlagUnderline, t_on);
            break;
        case kTokenUnderlineNone:
            SetFlag(s, kFlagUnderline, false);
            break;
        case kTokenSuperscript:
            SetFlag(s, kFlagSuperscript, t_on);
            if (t_on)
                SetFlag(s, kFlagSubscript, false);
            break;
        case kTokenSubscript:
            SetFlag(s, kFlagSubscript, t_on);
            if (t_on)
                SetFlag(s, kFlagSuperscript, false);
            break;
        case kTokenNoSuperSub:
            SetFlag(s, kFlagSuperscript | kFlagSubscript, false);
            break;
        case kTokenPlain:
            s.font = nullptr;
            s.code_page = 0;
            s.flags = 0;
            s.font_size = 0;
            m_changed = true;
            break;
        case kTokenTextColor:
            // The index is resolved at once, so the colour table must come before the text that
            // uses it, as it does in an RTF header.
            s.text_color = ColorAt(t_value);
            m_changed = true;
            break;
        case kTokenBackColor:
            s.back_color = ColorAt(t_value);
            m_changed = true;
            break;
        case kTokenAnsi:
            SetDocumentCodePage(kCodePageWindowsLatin);
            break;
        case kTokenMac:
            SetDocumentCodePage(kCodePageMacintosh);
            break;
        case kTokenPc:
            SetDocumentCodePage(437);
            break;
        case kTokenPca:
            SetDocumentCodePage(850);
            break;
        case kTokenAnsiCodePage:
            // 0 is refused because CurrentCodePage would then return 0, and ConvertCodePage adds
            // no text for that.
            if (t_value > 0)
                SetDocumentCodePage(uint32_t(t_value));
            break;
        case kTokenParagraphDefaults:
            // Clearing the style also undoes what a \pn or \listtext group left on this state.
            s.list_style = 0;
            s.list_level = 0;
            s.list_override = 0;
            s.border_width = 0;
            s.border_spacing = 0;
            s.border_color = -1;
            s.paragraph_background = -1;
            s.first_indent = 0;
            s.left_indent = 0;
            s.right_indent = 0;
            s.space_before = 0;
            s.space_after = 0;
            s.alignment = 0;
            break;
        case kTokenAlignLeft:
            // Paragraph words do not set m_changed, which concerns runs only. Their values are
            // read when the paragraph's first run is reported, so \qc still counts after some text
            // of the paragraph if that text has not gone out yet.
            s.alignment = 0;
            break;
        case kTokenAlignCenter:
            s.alignment = 1;
            break;
        case kTokenAlignRight:
            s.alignment = 2;
            break;
        case kTokenFirstIndent:
            s.first_indent = t_value;
            break;
        case kTokenLeftIndent:
            s.left_indent = t_value;
            break;
        case kTokenRightIndent:
            s.right_indent = t_value;
            break;
        case kTokenSpaceBefore:
            s.space_before = t_value;
            break;
        case kTokenSpaceAfter:
            s.space_after = t_value;
            break;
        case kTokenBorderWidth:
            s.border_width = t_value;
            break;
        case kTokenBorderSpacing:
            s.border_spacing = t_value;
            break;
        case kTokenParagraphBackground:
            s.paragraph_background = ColorAt(t_value);
            break;
        case kTokenBorderColor:
            s.border_color = ColorAt(t_value);
            break;
        case kTokenListOverride:
            s.list_override = t_value;
            break;
        case kTokenListLevel:
            // Nine levels, numbered 0 to 8, to match the styles array of ListDefinition.
            s.list_level = t_value < 0 ? 0 : t_value > 8 ? 8 : t_value;
            break;
        default:
            break;
        }
    }

    // The mask may hold several bits, as it does for \nosupersub. Each change of flags must set
    // m_changed, or BeforeText would add the next text to the old run.
    void SetFlag(GroupState &x_state, uint8_t p_flag, bool p_on)
    {
        x_state.flags = p_on ? uint8_t(x_state.flags | p_flag) : uint8_t(x_state.flags & ~p_flag);
        m_changed = true;
    }

    // An index outside the table gives -1, the same value as an entry without components, so a
    // missing colour means the default one.
    int32_t ColorAt(int32_t p_index) const
    {
        if (p_index < 0 || size_t(p_index) >= m_colors.size())
            return -1;
        return m_colors[size_t(p_index)];
    }

    // Selects a font by its number in the font table; for duplicate numbers the first entry wins.
    // Character set 1 hands the choice of code page to the document. An unknown number clears the
    // font and reads its bytes as Windows-1252, whatever the document's code page is.
    void SetFont(GroupState &x_state, int32_t p_number)
    {
        m_changed = true;
        for (const FontEntry &t_font : m_fonts)
            if (t_font.number == p_number)
            {
                x_state.font = t_font.name;
                x_state.code_page = t_font.charset == 1 ? 0 : CodePageOfCharset(t_font.charset);
                return;
            }
        x_state.font = nullptr;
        x_state.code_page = kCodePageWindowsLatin;
    }

    void SetDocumentCodePage(uint32_t p_code_page)
    {
        ConvertBytes();
        m_document_code_page = p_code_page;
    }

    // Collects one font entry: \f starts it and sets the defaults, \fcharset adds to it, and Byte
    // stores it when the semicolon arrives. An entry without \fcharset keeps 0 and so reads as
    // code page 1252.
    void FontTableWord(uint32_t p_token, const Lexeme &p_lexeme)
    {
        if (p_token == kTokenFont)
        {
            m_font_number = p_lexeme.parameter;
            m_font_charset = 0;
            m_font_name.clear();
            m_font_table_star = false;
        }
        else if (p_token == kTokenFontCharset)
            m_font_charset = p_lexeme.parameter;
        else if (p_token != kTokenFontName && m_font_table_star)
            // An unknown destination inside an entry (\*\panose, \*\falt): its text is not the name.
            State().destination = kDestinationSkip;
    }

    // Fills m_lists from the list table. \list starts a definition and resets the level counter,
    // each \listlevel moves the counter on, and the words after it describe that level. Words
    // before the first \list have nothing to apply to and are ignored.
    void ListTableWord(uint32_t p_token, int32_t p_value)
    {
        switch (p_token)
        {
        case kTokenList:
            m_lists.push_back(ListDefinition());
            m_list_level_counter = 0;
            break;
        case kTokenListId:
            if (!m_lists.empty())
                m_lists.back().id = p_value;
            break;
        case kTokenListLevelDefinition:
            // Stops at 9, so the counter less one is a valid index into the nine styles.
            if (m_list_level_counter < 9)
                m_list_level_counter++;
            break;
        case kTokenLevelNumberFormat:
            if (!m_lists.empty() && m_list_level_counter >= 1 && m_list_level_counter <= 8)
            {
                uint32_t &t_style = m_lists.back().styles[m_list_level_counter - 1];
                // Only an undecided level takes a number format. A format not listed here gives
                // kZVListStyleNone, and the level text may then still name a bullet.
                if (t_style == 0)
                    t_style = p_value == 0 || p_value == 22 ? kZVListStyleDecimal
                              : p_value == 1                ? kZVListStyleUpperRoman
                              : p_value == 2                ? kZVListStyleLowerRoman
                              : p_value == 3                ? kZVListStyleUpperLatin
                              : p_value == 4                ? kZVListStyleLowerLatin
                                                            : kZVListStyleNone;
            }
            break;
        case kTokenUnicode:
            LevelTextCharacter(unichar_t(uint32_t(p_value) & 0xFFFF));
            break;
        default:
            break;
        }
    }

    // Chooses a bullet style from the first real character of the level text, if the number format
    // has not already decided: 0x25AA gives a square, 0x25E6 a circle and any other character a
    // disc.
    void LevelTextCharacter(unichar_t p_char)
    {
        if (State().destination != kDestinationLevelText || m_lists.empty() || m_list_level_counter < 1)
            return;
        // The level text begins with a length byte and marks number positions with level indices,
        // all below 0x20, and a semicolon ends it. None of them is a bullet.
        if (p_char == ';' || p_char < 0x20)
            return;
        uint32_t &t_style = m_lists.back().styles[m_list_level_counter - 1];
        if (t_style == 0)
            t_style = p_char == 0x25AA ? kZVListStyleSquare : p_char == 0x25E6 ? kZVListStyleCircle : kZVListStyleDisc;
    }

    // Reads the words of a \pn group into m_old_style and m_old_level. CloseGroup hands both to
    // the outer state once the group ends, so nothing shows in the formatting before then.
    void OldNumberingWord(uint32_t p_token, int32_t p_value)
    {
        switch (p_token)
        {
        case kTokenOldLevel:
            m_old_level = uint32_t(p_value < 1 ? 1 : p_value > 9 ? 9 : p_value);
            break;
        case kTokenOldLevelBullet:
            m_old_style = kZVListStyleDisc;
            // A bullet or body group counts as the first level unless a later \pnlvl in it says
            // otherwise.
            m_old_level = 1;
            break;
        case kTokenOldLevelBody:
            m_old_style = kZVListStyleDecimal;
            m_old_level = 1;
            break;
        case kTokenOldDecimal:
            m_old_style = kZVListStyleDecimal;
            break;
        case kTokenOldLowerLetter:
            m_old_style = kZVListStyleLowerLatin;
            break;
        case kTokenOldLowerRoman:
            m_old_style = kZVListStyleLowerRoman;
            break;
        case kTokenOldUpperLetter:
            m_old_style = kZVListStyleUpperLatin;
            break;
        case kTokenOldUpperRoman:
            m_old_style = kZVListStyleUpperRoman;
            break;
        case kTokenUnicode:
            OldTextCharacter(unichar_t(uint32_t(p_value) & 0xFFFF));
            break;
        default:
            break;
        }
    }

    // The text before an old-style item holds its bullet; the character picks the style by the
    // same rule as in the list table.
    void OldTextCharacter(unichar_t p_char)
    {
        if (State().destination != kDestinationOldTextBefore)
            return;
        m_old_style = p_char == 0x25AA ? kZVListStyleSquare : p_char == 0x25E6 ? kZVListStyleCircle : kZVListStyleDisc;
    }

    // Skips the fallback of a \u: as many tokens as the count, stopping at a group boundary.
    void SkipFallback(int32_t p_count)
    {
        for (int32_t i = 0; i < p_count; i++)
        {
            // A brace, the end or an error is put back by restoring the cursor, so that Parse
            // meets it and keeps the group stack balanced or reports the error.
            const char *t_saved = m_cursor;
            Lexeme t_lexeme = Next();
            if (t_lexeme.kind == kKindOpen || t_lexeme.kind == kKindClose || t_lexeme.kind == kKindEnd ||
                t_lexeme.kind == kKindError)
            {
                m_cursor = t_saved;
                return;
            }
            // A \bin word and its data count as one fallback token, so the data has to be passed
            // here as well.
            if (t_lexeme.kind == kKindWord && t_lexeme.token == kTokenBinary)
                m_cursor += BinaryLength(t_lexeme);
        }
    }

    // ---- Text.

    uint32_t CurrentCodePage()
    {
        uint32_t t_code_page = State().code_page;
        return t_code_page != 0 ? t_code_page : m_document_code_page;
    }

    // Takes one byte of text in the code page of the current font. Body bytes are stored raw and
    // converted together later, because a character of a double-byte page such as 932 arrives as
    // two separate bytes. Other destinations use the byte at once or ignore it.
    void Byte(uint8_t p_byte)
    {
        GroupState &s = State();
        switch (s.destination)
        {
        case kDestinationBody:
            // Must run before the byte is stored: it reports the text gathered so far under its
            // old formatting when the formatting has changed.
            BeforeText();
            if (m_cell_pending)
            {
                m_cell_pending = false;
                Unit(0x09);
            }
            // m_bytes holds bytes of one code page only, so a change of page converts what is
            // waiting before the new byte joins.
            if (!m_bytes.empty() && m_bytes_code_page != CurrentCodePage())
                ConvertBytes();
            m_bytes_code_page = CurrentCodePage();
            m_bytes += char(p_byte);
            break;
        case kDestinationFontTable:
            if (p_byte == ';')
            {
                ZVNameRef t_name = nullptr;
                // If the name cannot be created, the font gets no entry, and SetFont later treats
                // its number as unknown.
                if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(m_font_name.data()),
                                                uint32_t(m_font_name.size()), t_name))
                {
                    // The pool takes over the reference; the font entry and the group states only
                    // borrow it.
                    m_pool.push_back(t_name);
                    m_fonts.push_back(FontEntry{m_font_number, t_name, m_font_charset});
                }
                m_font_name.clear();
            }
            else
                m_font_name += char(p_byte);
            break;
        case kDestinationColorTable:
            if (p_byte == ';')
            {
                // Packed with red in the lowest byte, then green, then blue;
                // \red255\green128\blue0 gives 0x0080FF. ColorOf unpacks the same order. An entry
                // without components becomes -1.
                m_colors.push_back(m_color_given ? int32_t((m_blue << 16) | (m_green << 8) | m_red) : -1);
                m_color_given = false;
            }
            break;
        case kDestinationLevelText:
            LevelTextCharacter(unichar_t(p_byte));
            break;
        case kDestinationOldTextBefore:
        {
            std::u16string t_units;
            // Converted one byte at a time with the current code page, so that the bullet is
            // compared as a Unicode character.
            ConvertCodePage(CurrentCodePage(), std::string(1, char(p_byte)), t_units);
            for (char16_t u : t_units)
                OldTextCharacter(u);
            break;
        }
        case kDestinationListText:
            // A single character other than a space or tab is enough to show that the item has a
            // visible number or bullet.
            if (p_byte != ' ' && p_byte != '\t')
                m_list_text_visible = true;
            break;
        case kDestinationFieldInstruction:
            m_instruction += char16_t(ZVUnicodeMapFromNative(char_t(p_byte)));
            break;
        default:
            break;
        }
    }

    void Unit(unichar_t p_unit)
    {
        GroupState &s = State();
        switch (s.destination)
        {
        case kDestinationBody:
            BeforeText();
            // A tab is exempt, which ends the recursion below and lets \cell write the tab of an
            // earlier cell while its own stays pending.
            if (m_cell_pending && p_unit != 0x09)
            {
                m_cell_pending = false;
                Unit(0x09);
            }
            // Waiting bytes came earlier in the text, so they must be converted first or the unit
            // would land before them.
            ConvertBytes();
            m_units += char16_t(p_unit);
            break;
        case kDestinationListText:
            if (p_unit != ' ' && p_unit != '\t')
                m_list_text_visible = true;
            break;
        case kDestinationFieldInstruction:
            m_instruction += char16_t(p_unit);
            break;
        case kDestinationLevelText:
            LevelTextCharacter(p_unit);
            break;
        case kDestinationOldTextBefore:
            OldTextCharacter(p_unit);
            break;
        default:
            break;
        }
    }

    // Appends the converted bytes to x_units and leaves what is there in place. The host is asked
    // for pages other than Windows-1252 when a system interface exists; if it is missing or
    // refuses, each byte is mapped as a single character so that text is not lost.
    static void ConvertCodePage(uint32_t p_code_page, const std::string &p_bytes, std::u16string &x_units)
    {
        if (p_code_page == kCodePageWidened)
        {
            for (char c : p_bytes)
                x_units += char16_t(uint8_t(c));
            return;
        }
        if (p_code_page == kCodePageUnits)
        {
            for (char c : p_bytes)
                x_units += char16_t(uint8_t(c));
            return;
        }
        if (p_code_page == 0)
            return;
        if (p_code_page != kCodePageWindowsLatin && ZVSystemGetInterface() != nullptr)
        {
            uint32_t t_system_page = p_code_page == kCodePageMacintosh || p_code_page == kCodePageSymbol
                                         ? p_code_page
                                         : 0x10000 + p_code_page;
            uint32_t t_size = 0;
            // Room for two units per byte and four more. The capacity passed and the size returned
            // are in bytes, so the size is halved to count units.
            std::vector<char16_t> t_buffer(p_bytes.size() * 2 + 4);
            if (ZVSystemConvertCodePageToUnicode(t_system_page, p_bytes.data(), uint32_t(p_bytes.size()),
                                                 t_buffer.data(), uint32_t(t_buffer.size() * 2), t_size))
            {
                x_units.append(t_buffer.data(), t_size / 2);
                return;
            }
        }
        // Windows-1252, and the text of a code page the host cannot convert.
        for (char c : p_bytes)
            x_units += char16_t(ZVUnicodeMapFromNative(char_t(c)));
    }

    // Moves waiting bytes into m_units using the page they were stored under, not the current one,
    // so it is correct even after the font has changed.
    void ConvertBytes()
    {
        if (m_bytes.empty())
            return;
        ConvertCodePage(m_bytes_code_page, m_bytes, m_units);
        m_bytes.clear();
    }

    // ---- Reporting.

    ZVRTFRunRecord RunRecord()
    {
        const GroupState &s = State();
        ZVRTFRunRecord r;
        r.text_color = s.text_color;
        r.background_color = s.back_color;
        r.font = s.font;
        // Half-points become units of 1/96 inch: \fs24 is 12 points and gives 24 * 96 / 144 = 16.
        // The product is taken in 64 bits because font_size may be as large as the int32 limit.
        r.size = uint16_t(int64_t(s.font_size) * 96 / 144 > 65535 ? 65535 : int64_t(s.font_size) * 96 / 144);
        uint16_t t_style = (s.flags & kFlagBold) ? 0x57 : 0x55;
        if (s.flags & kFlagItalic)
            t_style |= 0x100;
        if (s.flags & kFlagUnderline)
            t_style |= 0x1000;
        if (s.flags & kFlagStrikeout)
            t_style |= 0x2000;
        if (s.flags & kFlagLink)
            t_style |= 0x4000;
        r.text_style = t_style;
        // A negative shift raises the text and a positive one lowers it.
        r.text_shift = (s.flags & kFlagSuperscript) ? -4 : (s.flags & kFlagSubscript) ? 4 : 0;
        r.link_text = s.link;
        r.metadata = s.run_metadata;
        return r;
    }

    // Compares formatting only when text arrives, so changes that cancel out cost nothing: in
    // a\b\b0 b the record is the same again when b arrives, and both letters stay in one run.
    void BeforeText()
    {
        if (!m_changed)
            return;
        m_changed = false;
        Report(false);
    }

    // Sends the paragraph record once per paragraph, with the properties the current state has at
    // this moment. Report calls it ahead of a paragraph's first run, EndParagraph for a paragraph
    // without text.
    void ReportParagraphStart()
    {
        if (!m_paragraph_pending)
            return;
        m_paragraph_pending = false;
        const GroupState &s = State();
        ZVRTFParagraphRecord p;
        p.alignment = s.alignment;
        // With a list table, \ls leads through the override to the list, and the level picks the
        // style; if either step finds nothing, or \ls is 0, the paragraph is no list item. Without
        // a table, or for an item marked as skipped, the style held in the state is used.
        if (!m_lists.empty() && s.list_style != kZVListStyleSkip)
        {
            for (const ListOverride &o : m_overrides)
                if (o.ls == s.list_override && s.list_override != 0)
                {
                    for (const ListDefinition &d : m_lists)
                        if (d.id == o.id)
                        {
                            p.list_style = d.styles[s.list_level < 9 ? s.list_level : 8];
                            // Depth counts from 1 and 0 means no list, so a level without a style
                            // reports depth 0.
                            p.list_depth = p.list_style != 0 ? uint32_t(s.list_level) + 1 : 0;
                            break;
                        }
                    break;
                }
        }
        else if (s.list_style != kZVListStyleNone)
        {
            p.list_style = s.list_style;
            p.list_depth = uint32_t(s.list_level < 0 ? 0 : s.list_level) + 1;
        }
        // Twips to points: \li720 gives 36 and \fi-360 gives -18. The division drops the
        // remainder, so a border of 10 twips becomes 0.
        p.border_width = s.border_width / 20;
        p.padding = s.border_spacing / 20;
        p.first_indent = s.first_indent / 20;
        p.left_indent = s.left_indent / 20;
        p.right_indent = s.right_indent / 20;
        p.space_above = s.space_before / 20;
        p.space_below = s.space_after / 20;
        p.background_color = s.paragraph_background;
        p.border_color = s.border_color;
        p.metadata = s.paragraph_metadata;
        m_callback(m_context, &p, nullptr);
    }

    // Sends the gathered text as one run if its formatting differs from the current one, or in any
    // case when forced. The text was written under m_last, so that record goes out with it and the
    // current one takes its place only once no text is waiting.
    void Report(bool p_force)
    {
        ZVRTFRunRecord t_record = RunRecord();
        // Has to come before the test for waiting units: text may still exist only as bytes.
        ConvertBytes();
        if ((p_force || !SameRun(t_record, m_last)) && !m_units.empty())
        {
            ReportParagraphStart();
            ZVRTFRunRecord t_run = m_last;
            // The run points into m_units, which is cleared right after the call, so the callback
            // must copy the text it wants to keep.
            t_run.text = reinterpret_cast<const unichar_t *>(m_units.data());
            t_run.length = uint32_t(m_units.size());
            m_callback(m_context, nullptr, &t_run);
            m_units.clear();
        }
        if (m_units.empty())
            m_last = t_record;
    }

    // Closes the paragraph: the remaining text goes out, and if there was none the paragraph
    // record is still sent, so two \par in a row give an empty paragraph. The next paragraph's
    // record then waits until it is needed.
    void EndParagraph()
    {
        Report(true);
        ReportParagraphStart();
        m_paragraph_pending = true;
        m_cell_pending = false;
    }

    // ---- Field instructions: KEYWORD "argument".

    void Instruction(GroupState &x_enclosing)
    {
        const std::u16string &t_text = m_instruction;
        size_t i = 0;
        while (i < t_text.size() && (t_text[i] == ' ' || t_text[i] == '\t'))
            i++;
        size_t t_keyword = i;
        while (i < t_text.size() && t_text[i] != ' ')
            i++;
        std::string t_word;
        // The keyword is compared in upper case, so hyperlink matches too.
        for (size_t k = t_keyword; k < i; k++)
            t_word += char(t_text[k] >= 'a' && t_text[k] <= 'z' ? t_text[k] - 'a' + 'A' : t_text[k] & 0x7F);
        while (i < t_text.size() && (t_text[i] == ' ' || t_text[i] == '\t'))
            i++;
        if (i >= t_text.size() || t_text[i] != '"')
            return;
        // The quoted argument, with the field-code escapes of a quote and a backslash undone.
        std::u16string t_argument;
        size_t t_at = i + 1;
        for (; t_at < t_text.size() && t_text[t_at] != u'"'; t_at++)
        {
            if (t_text[t_at] == u'\\' && t_at + 1 < t_text.size() &&
                (t_text[t_at + 1] == u'"' || t_text[t_at + 1] == u'\\'))
                t_at++;
            t_argument += t_text[t_at];
        }
        if (t_at >= t_text.size())
            return;
        ZVStringRef t_string = nullptr;
        if (!MakeString(t_argument, t_string))
            return;
        // The pool owns the string from here on, which lets the group states keep the bare
        // reference as metadata.
        m_pool.push_back(t_string);
        if (t_word == "HYPERLINK" || t_word == "QVANCHOR")
        {
            ZVNameRef t_name = nullptr;
            if (!ZVNameCreate(t_string, t_name))
                return;
            m_pool.push_back(t_name);
            // Both keywords set the link text, but only HYPERLINK also gets the link style; an
            // anchor keeps its look.
            x_enclosing.link = t_name;
            if (t_word == "HYPERLINK")
                x_enclosing.flags |= kFlagLink;
        }
        else if (t_word == "QVMETADATA")
            x_enclosing.run_metadata = t_string;
        else if (t_word == "QVLINEMETADATA")
            x_enclosing.paragraph_metadata = t_string;
        m_changed = true;
    }

    const char *m_cursor;
    const char *m_end;
    ZVRTFCallback m_callback;
    void *m_context;
    // The stack of open groups, with the current one last and the state outside all groups first.
    // References from State() hold only until the next push or pop.
    std::vector<GroupState> m_states;
    // Owns each name and string the reader creates, until it is destroyed. Other members and the
    // records only borrow them.
    std::vector<ZVValueRef> m_pool;
    // Tables.
    std::vector<FontEntry> m_fonts;
    int32_t m_font_number = 0;
    int32_t m_font_charset = 0;
    std::string m_font_name;
    // A star was read in the current font entry, and the next word decides what it means. Reset by
    // \f and by a closing brace.
    bool m_font_table_star = false;
    // Indexed by the colour numbers in the text, so entries without components must be stored too,
    // as -1, to keep the numbering right.
    std::vector<int32_t> m_colors;
    int32_t m_red = 0, m_green = 0, m_blue = 0;
    bool m_color_given = false;
    std::vector<ListDefinition> m_lists;
    std::vector<ListOverride> m_overrides;
    // Number of \listlevel words since the last \list; the current level's index is one less.
    uint32_t m_list_level_counter = 0;
    bool m_has_list_table = false;
    uint32_t m_old_style = 0;
    uint32_t m_old_level = 1;
    bool m_list_text_visible = false;
    std::u16string m_instruction;
    // Text.
    uint32_t m_document_code_page = kCodePageWindowsLatin;
    // Body bytes not yet converted, all of the page in m_bytes_code_page. They come after
    // everything in m_units.
    std::string m_bytes;
    uint32_t m_bytes_code_page = kCodePageWindowsLatin;
    std::u16string m_units;
    // The formatting of the text waiting in m_units and m_bytes, which may differ from the current
    // state until Report runs.
    ZVRTFRunRecord m_last;
    // The run formatting may have changed since the last text. It starts true so that the first
    // text sets m_last.
    bool m_changed = true;
    // The current paragraph's record has not been sent. It starts true because the first paragraph
    // needs one as well.
    bool m_paragraph_pending = true;
    bool m_cell_pending = false;
};

// ---- The field import.

struct Builder
{
    ZVField *field = nullptr;
    // Head of the circular list of paragraphs; the one before it is the last, where new runs go.
    ZVParagraph *ring = nullptr;
    // Set once a real paragraph has joined the ring, which tells ZVFieldImportRTF to drop the
    // placeholder head.
    bool added = false;
};

// Widens each byte to 16 bits by multiplying by 257, so that 255 becomes 65535 and 0 stays 0. The
// value -1 means no colour, and callers test for it first.
ZVColor ColorOf(int32_t p_bgr)
{
    uint32_t t_red = uint32_t(p_bgr) & 0xFF, t_green = (uint32_t(p_bgr) >> 8) & 0xFF,
             t_blue = (uint32_t(p_bgr) >> 16) & 0xFF;
    return ZVColor{uint16_t(t_red * 257), uint16_t(t_green * 257), uint16_t(t_blue * 257)};
}

int16_t Clamp16(int32_t p_value)
{
    return int16_t(p_value < -32768 ? -32768 : p_value > 32767 ? 32767 : p_value);
}

// Receives the reader's records and builds the ring. One of the two record pointers is set per
// call: a paragraph record starts a new last paragraph, and the runs after it are appended to that
// paragraph.
void BuildCallback(void *p_context, const ZVRTFParagraphRecord *p_paragraph, const ZVRTFRunRecord *p_run)
{
    Builder &b = *static_cast<Builder *>(p_context);
    if (p_paragraph != nullptr)
    {
        // A new paragraph means the previous one has all its runs, so they are merged now. The
        // last paragraph of all is merged by ZVFieldImportRTF.
        ZVParagraph *t_last = b.ring->PrevParagraph();
        t_last->MergeRuns();
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
        if (t_paragraph == nullptr)
            return;
        t_paragraph->SetOwner(b.field);
        t_paragraph->AppendTo(b.ring);
        b.added = true;
        ZVFieldParagraphStyle s;
        if (p_paragraph->list_style != 0)
        {
            s.presence1 |= kZVParagraphStyleList;
            uint32_t t_depth = p_paragraph->list_depth == 0 ? 0 : p_paragraph->list_depth - 1;
            // The layout bits hold the alignment in bits 0 and 1, the list style from bit 2 and
            // the zero-based depth from bit 6, limited to 15. A list depth of 3 adds 2 << 6 = 128.
            s.layout_bits |= (p_paragraph->list_style << 2) | ((t_depth > 15 ? 15 : t_depth) << 6);
        }
        if (p_paragraph->alignment != 0)
        {
            s.presence1 |= kZVParagraphStyleTextAlign;
            s.layout_bits |= p_paragraph->alignment & 3;
        }
        // A measure of 0 leaves its presence bit clear, so the paragraph does not override the
        // default. Other values are limited to the 16 bits of the field.
        auto t_length = [&](int32_t p_value, uint8_t &x_presence, uint8_t p_bit, int16_t &r_field) {
            if (p_value == 0)
                return;
            x_presence |= p_bit;
            r_field = Clamp16(p_value);
        };
        t_length(p_paragraph->first_indent, s.presence1, kZVParagraphStyleFirstIndent, s.first_indent);
        t_length(p_paragraph->left_indent, s.presence1, kZVParagraphStyleLeftIndent, s.left_indent);
        t_length(p_paragraph->right_indent, s.presence1, kZVParagraphStyleRightIndent, s.right_indent);
        // Unlike the indents, space above and below counts only when positive, so a negative value
        // leaves the setting absent.
        if (p_paragraph->space_above > 0)
            t_length(p_paragraph->space_above, s.presence1, kZVParagraphStyleSpaceAbove, s.space_above);
        if (p_paragraph->space_below > 0)
            t_length(p_paragraph->space_below, s.presence1, kZVParagraphStyleSpaceBelow, s.space_below);
        if (p_paragraph->border_width > 0)
        {
            s.presence2 |= kZVParagraphStyleBorderWidth;
            s.border_width = uint8_t(p_paragraph->border_width > 255 ? 255 : p_paragraph->border_width);
        }
        if (p_paragraph->padding > 0)
        {
            s.presence3 |= kZVParagraphStylePadding;
            s.padding = uint8_t(p_paragraph->padding > 255 ? 255 : p_paragraph->padding);
        }
        if (p_paragraph->background_color != -1)
        {
            s.presence2 |= kZVParagraphStyleBackgroundColor;
            s.background_color = ZVParagraphPackColor(ColorOf(p_paragraph->background_color));
        }
        if (p_paragraph->border_color != -1)
        {
            s.presence2 |= kZVParagraphStyleBorderColor;
            s.border_color = ZVParagraphPackColor(ColorOf(p_paragraph->border_color));
        }
        if (p_paragraph->metadata != nullptr && !ZVStringIsEmpty(p_paragraph->metadata))
        {
            s.presence3 |= kZVParagraphStyleMetadata;
            s.metadata = p_paragraph->metadata;
        }
        t_paragraph->ImportStyle(s);
        return;
    }
    if (p_run == nullptr || p_run->length == 0)
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateWithChars(p_run->text, p_run->length, t_text.Out()))
        return;
    // Appended to the last paragraph of the ring, which is the one the latest paragraph record
    // created.
    ZVBlock *t_run = b.ring->PrevParagraph()->AppendRun(t_text.Get());
    if (t_run == nullptr)
        return;
    // Values that mean none, such as -1, 0 or an empty string, are not set on the block, so it
    // inherits them instead of overriding them.
    if (p_run->text_color != -1)
    {
        ZVColor t_color = ColorOf(p_run->text_color);
        t_run->SetTextColor(&t_color);
    }
    if (p_run->background_color != -1)
    {
        ZVColor t_color = ColorOf(p_run->background_color);
        t_run->SetBackColor(&t_color);
    }
    if (p_run->text_shift != 0)
    {
        int16_t t_shift = int16_t(p_run->text_shift);
        t_run->SetTextShiftValue(&t_shift);
    }
    if (p_run->link_text != nullptr)
        t_run->SetLinkText(ZVNameGetString(p_run->link_text));
    if (p_run->metadata != nullptr && !ZVStringIsEmpty(p_run->metadata))
        t_run->SetMetadata(p_run->metadata);
    if (p_run->font != nullptr && !ZVNameIsEmpty(p_run->font))
        t_run->SetTextFontName(p_run->font);
    if (p_run->size != 0)
        t_run->SetTextSize(&p_run->size);
    t_run->SetTextStyle(p_run->text_style);
}
} // namespace

// Reads the bytes and calls p_callback for each paragraph and run. The records, and the names and
// strings in them, are valid only during the read. Records sent before an error are not taken
// back; r_error may be null.
bool ZVRTFRead(const char *p_bytes, uint32_t p_length, ZVRTFCallback p_callback, void *p_context,
               ZVRTFError *r_error)
{
    RTFReader t_reader(p_bytes, p_length, p_callback, p_context);
    ZVRTFError t_error = t_reader.Read();
    if (r_error != nullptr)
        *r_error = t_error;
    return t_error == kZVRTFErrorNone;
}

// Returns the first paragraph of a new ring owned by p_field, or null if the placeholder cannot be
// allocated. A null, empty or unreadable p_rtf gives one paragraph without text, and input that
// breaks off with an error keeps the paragraphs reported up to then.
ZVParagraph *ZVFieldImportRTF(ZVField *p_field, ZVStringRef p_rtf)
{
    Builder t_builder;
    t_builder.field = p_field;
    t_builder.ring = new (std::nothrow) ZVParagraph();
    if (t_builder.ring == nullptr)
        return nullptr;
    t_builder.ring->SetOwner(p_field);
    uint32_t t_length = 0;
    const char_t *t_bytes = p_rtf != nullptr ? ZVStringGetNativeCharPtrAndLength(p_rtf, t_length) : nullptr;
    if (t_bytes != nullptr)
        ZVRTFRead(reinterpret_cast<const char *>(t_bytes), t_length, BuildCallback, &t_builder);
    ZVParagraph *t_ring = t_builder.ring;
    if (t_builder.added)
    {
        ZVParagraph *t_placeholder = t_ring;
        // The next paragraph is fetched while the placeholder still exists; it is the first real
        // one and becomes the head that is returned.
        t_ring = t_ring->NextParagraph();
        delete t_placeholder;
    }
    // Without a following paragraph record nothing has merged the runs of the last paragraph yet.
    t_ring->PrevParagraph()->MergeRuns();
    return t_ring;
}
