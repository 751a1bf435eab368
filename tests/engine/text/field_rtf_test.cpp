// rtfText: RTF as word processors write it read into paragraphs, the reader's errors, the writer's forms,
// and RTF written from paragraphs read back to the same RTF.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/text/rich_text_fixture.h"

using namespace rich_text_test;

namespace
{
TEST(FieldRTFTest, TheControlWordTableHoldsItsNinetyOneRowsSorted)
{
    // ASSERT rather than EXPECT: a wrong count ends the test here, before the loops walk the
    // table.
    ASSERT_EQ(kZVRTFControlWordCount, 91u);
    // Rows are compared with the one before them, hence the start at 1. The order is strcmp's byte
    // order, and since EXPECT_LE accepts equality, two neighbouring rows may hold the same word.
    for (uint32_t i = 1; i < kZVRTFControlWordCount; i++)
        EXPECT_LE(strcmp(kZVRTFControlWords[i - 1].word, kZVRTFControlWords[i].word), 0)
            << kZVRTFControlWords[i].word;
    // Every word of the table acts: each reads in a group without leaving it broken.
    for (uint32_t i = 0; i < kZVRTFControlWordCount; i++)
    {
        // For the word "b" this builds {\rtf1 a{\b b}c}. The space after the word ends the control
        // word and is not text.
        std::string t_rtf = std::string("{\\rtf1 a{\\") + kZVRTFControlWords[i].word + " b}c}";
        Ring t_ring(FromRTF(t_rtf));
        // Only the presence of paragraphs is checked, not their text, because some words open
        // destinations or change how the "b" after them is read.
        EXPECT_NE(t_ring.Get(), nullptr) << t_rtf;
    }
}

// Written the way word processors write them: tables first, CR LF between lines, generator groups,
// language and spacing words the reader does not know.
const char kWordPadDocument[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
    "{\\f1\\fnil\\fcharset204 Arial Cyr;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\qc\\f0\\fs22\\lang9 Hello \\cf1\\b red bold\\cf0\\b0  plain\\par\r\n"
    "\\pard\\li720\\f1\\'e9\\f0\\'e9 \\cf2\\highlight1 marked\\highlight0\\par\r\n"
    "}\r\n\0";

TEST(FieldRTFTest, AWordProcessorDocumentGivesItsParagraphsFontsAndColours)
{
    Ring t_ring(FromRTF(kWordPadDocument));
    ASSERT_EQ(t_ring.Count(), 2u);
    // Describe puts | between paragraphs. The byte \'e9 occurs twice in the second one: under \f1,
    // whose \fcharset204 is Cyrillic, it reads as U+0439, and under \f0 as U+00E9. The font's
    // charset therefore decides the decoding, ahead of the document's \ansicpg1252.
    EXPECT_EQ(Describe(t_ring.Get()), "Hello red bold plain|\xD0\xB9\xC3\xA9 marked");
    ZVParagraph *p = t_ring.At(0);
    EXPECT_EQ(p->GetTextAlign(), 1u);
    // \sa is in twips, 20 to the point, so \sa200 gives 10. The left indent below follows the same
    // rule: \li720 gives 36.
    EXPECT_EQ(p->GetSpaceBelow(), 10);
    ZVFieldRunStyle t_hello = StyleAt(p, 0);
    EXPECT_EQ(FontName(t_hello), "Calibri");
    // \fs counts half points, so \fs22 means 11 points, yet the field holds 14: its text size is
    // not the RTF point size taken over as it stands.
    EXPECT_EQ(t_hello.text_size, 14);
    EXPECT_EQ(t_hello.text_style, 0x55);
    // "Hello " fills 0 to 5, so 7 lies within "red bold" (6 to 13). Its style differs from the
    // plain 0x55 by the bold bit 0x02.
    ZVFieldRunStyle t_red = StyleAt(p, 7);
    EXPECT_EQ(t_red.text_color & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(t_red.text_style, 0x57);
    // The colour table opens with an empty entry, so \cf0 means the default colour. The run must
    // then carry no colour at all, which is why the presence bit is tested and not a value such as
    // black.
    EXPECT_FALSE(StyleAt(p, 16).presence & kZVRunStyleTextColor);
    ZVParagraph *q = t_ring.At(1);
    EXPECT_EQ(q->GetLeftIndent(), 36);
    EXPECT_EQ(FontName(StyleAt(q, 0)), "Arial Cyr");
    // Offsets count characters, not UTF-8 bytes: the two accented letters and the space take 0 to
    // 2, so 4 is inside "marked". \cf2 and \highlight1 index the same colour table, giving blue
    // text on red.
    ZVFieldRunStyle t_marked = StyleAt(q, 4);
    EXPECT_EQ(t_marked.text_color & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(t_marked.back_color & 0xFFFFFF, 0xFF0000u);
}

// One row of the table below: RTF source, and the string Describe must return for the paragraphs
// read from it.
struct TextCase
{
    const char *rtf;
    const char *paragraphs;
};

const TextCase kTextCases[] = {
    // \par against \line and the paragraph count.
    {"{\\rtf1 one\\par two}", "one|two"},
    {"{\\rtf1 one\\par two\\par}", "one|two"},
    {"{\\rtf1 a\\par\\par b}", "a||b"},
    {"{\\rtf1 a\\line b\\\nc}", "a|b|c"},
    // Unicode escapes and their fallbacks.
    {"{\\rtf1\\uc1 Euro \\u8364? and \\uc0\\u8364?}", "Euro \xE2\x82\xAC and \xE2\x82\xAC?"},
    {"{\\rtf1 {\\uc2\\u8364\\'80\\'80x}\\u-3844?}", "\xE2\x82\xACx\xEF\x83\xBC"},
    {"{\\rtf1 \\u955{}b}", "\xCE\xBB" "b"},
    {"{\\rtf1 a\\u8233?b}", "a|?b"},
    // Code pages.
    {"{\\rtf1\\ansi \\'e9}", "\xC3\xA9"},
    {"{\\rtf1\\ansi\\ansicpg1251 \\'e9}", "\xD0\xB9"},
    {"{\\rtf1\\mac \\'8e}", "\xC3\xA9"},
    // Nested groups and destinations.
    {"{\\rtf1{\\*\\unknown skipped}{\\unknown kept} {\\b{\\i nested}} after}", "kept nested after"},
    {"{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\header h}{\\pict 0102}body}", "body"},
    {"{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 02020603050405020304}\\fprq2 Times New Roman;}}\\f0 t}", "t"},
    // Symbols and special characters.
    {"{\\rtf1 \\{\\}\\\\\\tab\\bullet\\lquote\\rquote\\ldblquote\\rdblquote a\\~b}",
     "{}\\\t\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D" "a\xC2\xA0" "b"},
    // Tables: cells become tabs, a row ends the paragraph.
    {"{\\rtf1\\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row c}", "a\tb|c"},
    // Binary data is text of its destination, and never longer than what is left.
    {"{\\rtf1 a\\bin2 xyb}", "axyb"},
    {"{\\rtf1 a{\\*\\skipped\\bin3 }}}}b}", "ab"},
    {"{\\rtf1 a\\bin99999 bc}", "abc}"},
    {"{\\rtf1 a\\bin-5 bc}", "abc"},
};

TEST(FieldRTFTest, TextParagraphsEscapesAndDestinations)
{
    for (const TextCase &t_case : kTextCases)
    {
        Ring t_ring(FromRTF(t_case.rtf));
        // A row that yields no paragraphs ends the whole test, whereas a wrong text is reported
        // and the loop goes on to the next row.
        ASSERT_NE(t_ring.Get(), nullptr);
        EXPECT_EQ(Describe(t_ring.Get()), t_case.paragraphs) << t_case.rtf;
    }
}

TEST(FieldRTFTest, FontEntriesKeepTheirNamesPastTheirSkippedGroups)
{
    // The skipped groups stand inside the font entries, before the names. In \f1 nothing separates
    // "Helv" from "Arial", so text leaking out of the \falt group would show as "HelvArial".
    Ring t_ring(FromRTF("{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 02020603050405020304}\\fprq2 Times New Roman;}"
                        "{\\f1\\fswiss{\\*\\falt Helv}Arial;}}\\f0 t\\f1 a}"));
    EXPECT_EQ(FontName(StyleAt(t_ring.Get(), 0)), "Times New Roman");
    EXPECT_EQ(FontName(StyleAt(t_ring.Get(), 1)), "Arial");
}

TEST(FieldRTFTest, CharacterFormattingAndFields)
{
    Ring t_ring(FromRTF("{\\rtf1 \\b bold\\b0 plain\\i\\ul u\\ulnone\\strike s\\strike0\\i0 \\super up\\nosupersub "
                        "\\sub dn\\sub0 n{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}"
                        "{\\field{\\*\\fldinst { QVANCHOR \"anchor\"}}{\\fldrslt a}}"
                        "{\\field{\\*\\fldinst QVMETADATA \"meta\"}{\\fldrslt m}}"
                        "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}"));
    ZVParagraph *p = t_ring.Get();
    // The offsets used below come from this string: bold 0, plain 4, u 9, s 10, up 11, dn 13, n
    // 15, link 16, a 20, m 21 and 1 at 22.
    EXPECT_EQ(Text(p->GetText()), "boldplainusupdnnlinkam1");
    EXPECT_EQ(StyleAt(p, 0).text_style, 0x57);
    EXPECT_EQ(StyleAt(p, 4).text_style, 0x55);
    // Italic (0x100) was switched on before the underline and lasts until \i0, so it is expected
    // under both the underline (0x1000) here and the strike (0x2000) on the next character.
    EXPECT_EQ(StyleAt(p, 9).text_style, 0x155 | 0x1000);
    EXPECT_EQ(StyleAt(p, 10).text_style, 0x155 | 0x2000);
    EXPECT_EQ(StyleAt(p, 11).text_shift, -4);
    EXPECT_EQ(StyleAt(p, 13).text_shift, 4);
    // After \sub0 the shift must be absent from the run, not present with the value 0.
    EXPECT_EQ(StyleAt(p, 15).presence & kZVRunStyleTextShift, 0);
    ZVFieldRunStyle t_link = StyleAt(p, 16);
    EXPECT_EQ(Text(t_link.link_text), "http://x");
    EXPECT_EQ(t_link.text_style & 0x4000, 0x4000);
    ZVFieldRunStyle t_anchor = StyleAt(p, 20);
    EXPECT_EQ(Text(t_anchor.link_text), "anchor");
    // An anchor keeps its name in link_text just as a link keeps its target; the 0x4000 style bit
    // is what tells the two apart.
    EXPECT_EQ(t_anchor.text_style & 0x4000, 0);
    EXPECT_EQ(Text(StyleAt(p, 21).metadata), "meta");
    // PAGE gives the run no link, but the field's result "1" still stays in the text.
    EXPECT_EQ(StyleAt(p, 22).link_text, nullptr);
}

TEST(FieldRTFTest, ListsFromListTablesAndFromOldNumbering)
{
    // A bulleted paragraph as older word processors write it.
    Ring t_old(FromRTF("{\\rtf1{\\fonttbl{\\f1\\fnil\\fcharset2 Symbol;}}\\pard{\\pntext\\f1\\'B7\\tab}"
                       "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 item\\par"
                       "\\pard{\\*\\pn\\pnlvl2\\pnlcrm{\\pntxta .}}roman\\par}"));
    // Describe appends {style/level} to list paragraphs. \pnlvlblt gives a bullet at level 1, and
    // \pnlvl2 with \pnlcrm a lower-case roman number at level 2. The \pntext group, there for
    // readers without list support, adds no text.
    EXPECT_EQ(Describe(t_old.Get()), "item{1/1}|roman{7/2}");
    // A list table: a circle bullet at level 1, decimal at level 2; a blank list text is a skip.
    Ring t_table(FromRTF("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9702 ?;}}"
                         "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}}\\listid7}}"
                         "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                         "\\pard\\ls1\\ilvl0{\\listtext o\\tab}x\\par\\pard\\ls1\\ilvl1{\\listtext 1.\\tab}y\\par"
                         "\\pard\\ls1\\ilvl1{\\listtext \\tab}z\\par\\pard w\\par}"));
    // \ls1 leads through the override table to \listid7 and so to its levels. \ilvl counts from 0,
    // so \ilvl1 is level 2. For z the list text is only a tab, which turns the decimal style 4
    // into the skip style 9, and \pard takes w out of the list.
    EXPECT_EQ(Describe(t_table.Get()), "x{2/1}|y{4/2}|z{9/2}|w");
}

TEST(FieldRTFTest, ErrorsStopTheParseAndKeepWhatWasBuilt)
{
    struct
    {
        const char *rtf;
        ZVRTFError error;
    } const kCases[] = {
        {"a}", kZVRTFErrorUnbalancedGroup},
        // The document ends with its group: nothing after it is read.
        {"{\\rtf1 a}}", kZVRTFErrorNone},
        {"{\\rtf1 a}\\'zz", kZVRTFErrorNone},
        {"{\\rtf1 \\'zz}", kZVRTFErrorBadHexDigit},
        {"{\\rtf1 a\\", kZVRTFErrorUnexpectedEnd},
        {"{\\rtf1 \\'4", kZVRTFErrorUnexpectedEnd},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdef}", kZVRTFErrorWordTooLong},
        {"{\\rtf1 \\fs12345678901234567890}", kZVRTFErrorParameterTooLong},
        {"{\\rtf1 ok}", kZVRTFErrorNone},
    };
    for (const auto &t_case : kCases)
    {
        // Preset to a value that no row expects, so a reader that never writes the error fails the
        // successful rows too.
        ZVRTFError t_error = kZVRTFErrorMemory;
        bool t_ok = ZVRTFRead(t_case.rtf, uint32_t(strlen(t_case.rtf)),
                              [](void *, const ZVRTFParagraphRecord *, const ZVRTFRunRecord *) {}, nullptr, &t_error);
        EXPECT_EQ(t_error, t_case.error) << t_case.rtf;
        // The return value and the error must agree: true exactly when the error is
        // kZVRTFErrorNone.
        EXPECT_EQ(t_ok, t_case.error == kZVRTFErrorNone);
    }
    // "second" was still open when the bad hex digit stopped the parse, so only the paragraph
    // already ended by \par is kept.
    Ring t_ring(FromRTF("{\\rtf1 first\\par second\\'zz}"));
    EXPECT_EQ(Describe(t_ring.Get()), "first");
    // Here the open paragraph is kept, because the group's closing brace ends the document
    // normally.
    Ring t_ended(FromRTF("{\\rtf1 first\\par second}}{\\b more}"));
    EXPECT_EQ(Describe(t_ended.Get()), "first|second");
}

// Paragraphs with every attribute the writer knows: written, read and written again they give the same RTF.
const char *const kRTFRoundTrips[] = {
    "<p>plain</p>",
    "<p><b>b</b><i>i</i><u>u</u><strike>s</strike><sup>up</sup><sub>dn</sub>n</p>",
    "<p><font face=\"Courier\" size=\"18\" color=\"#FF0000\">f</font>"
    "<font face=\"Times\" bgcolor=\"#00FF00\">bg</font>t</p>",
    "<p><a href=\"http://x\">link</a><a name=\"an\">anchor</a><a href=\"l\"><span metadata=\"m\">both</span></a></p>",
    "<p align=\"center\" firstindent=\"10\" leftindent=\"5\" rightindent=\"6\" spaceabove=\"2\" spacebelow=\"3\" "
    "bgcolor=\"#0000FF\" borderwidth=\"2\" bordercolor=\"#FF00FF\" padding=\"4\">x</p>\n<p align=\"right\">r</p>",
    "<ol type=\"1\">\n<li>\n<p>a</p>\n</li>\n<li>\n<p>b</p>\n</li>\n</ol>\n<ul type=\"circle\">\n<li>\n<p>c</p>\n"
    "</li>\n</ul>",
    "<ul type=\"square\">\n<li>\n<p>a</p>\n<ol type=\"i\">\n<li>\n<p>b</p>\n</li>\n</ol></li>\n</ul>",
    "<p>&eacute;&#8364;&#955;\\{}</p>",
};

TEST(FieldRTFTest, WrittenRTFReadsBackToTheSameRTF)
{
    for (const char *t_html : kRTFRoundTrips)
    {
        Ring t_ring(FromHTML(t_html));
        std::string t_rtf = ToRTF(t_ring.Get());
        Ring t_again(FromRTF(t_rtf));
        EXPECT_EQ(ToRTF(t_again.Get()), t_rtf) << t_html;
        // Equal RTF alone would not show text or list marks lost in the first writing, since both
        // strings would lack them; this compares with the paragraphs the HTML gave.
        EXPECT_EQ(Describe(t_again.Get()), Describe(t_ring.Get())) << t_rtf;
    }
}

TEST(FieldRTFTest, TheWriterSwitchesOnlyWhatChanges)
{
    Ring t_ring(FromHTML("<p>a<b>b</b>c<font bgcolor=\"#FF0000\">d</font>e<sup>f</sup>g</p>"));
    std::string t_rtf = ToRTF(t_ring.Get());
    // Bold and superscript are switched off by their own words, while the background sits in a
    // group whose closing brace restores what held before.
    EXPECT_NE(t_rtf.find("a\\b b\\b0 c{\\cb2\\chcbpat2 d}e\\super f\\nosupersub g"), std::string::npos) << t_rtf;
    // rfind limited to position 0 tests that the string starts with this header.
    EXPECT_EQ(t_rtf.rfind("{\\rtf1\\ansi ", 0), 0u);
    // A vertical tab is a line break, which reads back as a paragraph break.
    Ring t_broken(FromHTML("<p>a&#11;b</p>"));
    std::string t_line = ToRTF(t_broken.Get());
    EXPECT_NE(t_line.find("a\\line b"), std::string::npos) << t_line;
    Ring t_read(FromRTF(t_line));
    EXPECT_EQ(Describe(t_read.Get()), "a|b");
    EXPECT_EQ(t_rtf.substr(t_rtf.size() - 2), "\n}");
}

// Link texts, metadata and font names are text of the document: braces and backslashes in them are
// escaped, so they neither end their group nor start a control word.
TEST(FieldRTFTest, LinkTextsAndFontNamesAreEscapedAndReadBackWhole)
{
    Ring t_ring(FromHTML("<p><a name=\"a}b\\c{\">x</a><span metadata=\"m}\"><font face=\"F{1}\">y</font></span>z</p>"));
    std::string t_rtf = ToRTF(t_ring.Get());
    Ring t_again(FromRTF(t_rtf));
    EXPECT_EQ(Describe(t_again.Get()), "xyz") << t_rtf;
    EXPECT_EQ(Text(StyleAt(t_again.Get(), 0).link_text), "a}b\\c{") << t_rtf;
    EXPECT_EQ(Text(StyleAt(t_again.Get(), 1).metadata), "m}") << t_rtf;
    EXPECT_EQ(FontName(StyleAt(t_again.Get(), 1)), "F{1}") << t_rtf;
}

// A quote in a link or in metadata is escaped as field codes escape it (with a backslash, as is a
// backslash), so the argument reads back whole; a word processor's escaped path reads as its own path.
TEST(FieldRTFTest, QuotesInFieldArgumentsReadBackWhole)
{
    Ring t_ring(FromHTML("<p><a href=\"say &quot;hi&quot;\\now\">x</a><span metadata=\"m&quot;\">y</span></p>"));
    std::string t_rtf = ToRTF(t_ring.Get());
    Ring t_again(FromRTF(t_rtf));
    EXPECT_EQ(Describe(t_again.Get()), "xy") << t_rtf;
    EXPECT_EQ(Text(StyleAt(t_again.Get(), 0).link_text), "say \"hi\"\\now") << t_rtf;
    EXPECT_EQ(Text(StyleAt(t_again.Get(), 1).metadata), "m\"") << t_rtf;
    // Two layers of escaping are undone here. The literal puts four backslashes into the RTF,
    // RTF's own escape halves them to two, and the field code's escape leaves one.
    Ring t_word(FromRTF("{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"C:\\\\\\\\Docs\\\\\\\\a.doc\"}{\\fldrslt p}}}"));
    EXPECT_EQ(Text(StyleAt(t_word.Get(), 0).link_text), "C:\\Docs\\a.doc");
}

TEST(FieldRTFTest, CharactersOutsideTheCodePageAreEscapedAndComposedOnesAreNot)
{
    Ring t_ring(FromHTML("<p>e&#769;&#955;\\x</p>"));
    std::string t_rtf = ToRTF(t_ring.Get());
    EXPECT_NE(t_rtf.find("\\'E9\\u955?\\'5Cx"), std::string::npos) << t_rtf;
}

TEST(FieldRTFTest, ListsGetOneDefinitionEachAndJustifyWritesNoAlignment)
{
    Ring t_ring(FromHTML("<ol><li>a</li><li>b</li><li>c</li></ol><ul><li>d</li></ul><p align=\"justify\">j</p>"));
    std::string t_rtf = ToRTF(t_ring.Get());
    // Consecutive items of one kind share a list: the three numbered items take id 1 and the
    // bullet id 2, so an id 3 would mean that an item had started a list of its own.
    EXPECT_NE(t_rtf.find("\\listid1}"), std::string::npos);
    EXPECT_NE(t_rtf.find("\\listid2}"), std::string::npos);
    EXPECT_EQ(t_rtf.find("\\listid3}"), std::string::npos);
    // The list text carries the number already worked out, 3 for the third item, for readers that
    // do not number lists themselves.
    EXPECT_NE(t_rtf.find("\\ls1\\ilvl0{\\listtext\\tab 3.\\tab}"), std::string::npos) << t_rtf;
    EXPECT_NE(t_rtf.find("\\ls2\\ilvl0{\\listtext\\tab\\u8226.\\tab}"), std::string::npos) << t_rtf;
    EXPECT_EQ(t_rtf.find("\\qj"), std::string::npos);
}

TEST(FieldRTFTest, AnEmptyRangeIsAnEmptyDocument)
{
    Ring t_ring(FromHTML("<p>text</p>"));
    // Start and end are both 2, inside "text", so the range holds no characters.
    std::string t_rtf = ToRTF(t_ring.Get(), 2, 2);
    EXPECT_EQ(t_rtf, "{\\rtf1\\ansi }");
    Ring t_again(FromRTF(t_rtf));
    // A document without text still reads as one empty paragraph, not as an empty ring.
    EXPECT_EQ(t_again.Count(), 1u);
    EXPECT_EQ(Describe(t_again.Get()), "");
    ZVRTFError t_error = kZVRTFErrorMemory;
    EXPECT_TRUE(ZVRTFRead(t_rtf.data(), uint32_t(t_rtf.size()),
                          [](void *, const ZVRTFParagraphRecord *, const ZVRTFRunRecord *) {}, nullptr, &t_error));
}
} // namespace
