// htmlText: the writer's own tag set read back exactly, the reader on what real pages hold, and the
// entity table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/text/html_entities.h"
#include "tests/engine/text/rich_text_fixture.h"

using namespace rich_text_test;

namespace
{
// Every attribute the writer knows, in the writer's own spelling: reading each and writing it again gives
// the same text.
const char *const kRoundTrips[] = {
    "<p>plain</p>",
    "<p>a</p>\n<p></p>\n<p>b</p>",
    "<p><i><b>bold italic</b></i><b>bold</b> plain</p>",
    "<p><strike>s</strike><u>u</u><condensed>c</condensed><expanded>e</expanded><threedbox>t</threedbox>"
    "<box>x</box></p>",
    "<p><sup shift=\"-4\">up</sup><sub shift=\"4\">down</sub><sub shift=\"7\">far</sub></p>",
    "<p><font face=\"Courier\" size=\"18\" color=\"#FF0000\" bgcolor=\"#00FF80\">f</font><font size=\"9\">g</font></p>",
    "<p><a href=\"http://x/?a=1&amp;b=2\">link</a><a name=\"anchor\">named</a><a>bit only</a></p>",
    "<p><span metadata=\"a&lt;b &amp; &quot;c&quot; &gt;\">m</span></p>",
    "<p><a href=\"l\"><span metadata=\"m\"><b>all</b></span></a></p>",
    "<p>x<img src=\"pic&amp;1.png\" char=\" \">y</p>",
    "<p>&eacute;&ndash;&#128512;&#9;a&lt;b&gt;&amp;\"&Omega;&euro;&nbsp;&yuml;</p>",
    "<p>&#x9A;&#x81; C1 controls</p>",
    "<p metadata=\"pm\" align=\"center\" firstindent=\"10\" leftindent=\"5\" rightindent=\"6\" spaceabove=\"2\" "
    "spacebelow=\"3\" tabstops=\"20,40\" tabalign=\"left,center,right\" bgcolor=\"#0000FF\" borderwidth=\"2\" "
    "bordercolor=\"#FF00FF\" padding=\"4\" hgrid novgrid nowrap hidden>x</p>",
    "<p align=\"justify\">j</p>\n<p align=\"right\" vgrid wrap>r</p>",
    "<ol type=\"1\">\n<li>\n<p>a</p>\n</li>\n<li>\n<p>b</p>\n</li>\n</ol>",
    "<ul type=\"disc\">\n<li>\n<p>a</p>\n<p>skip</p>\n</li>\n<li>\n<p>b</p>\n</li>\n</ul>",
    "<ol type=\"I\">\n<li value=\"5\"><p>five</p>\n</li>\n</ol><p>after</p>",
    "<ul type=\"square\">\n<li>\n<p listindent=\"20\">a</p>\n</li>\n</ul>",
    "<ol type=\"a\">\n<li>\n<p>a</p>\n</li>\n<ul type=\"circle\">\n<li>\n<p>nested</p>\n</li>\n</ul>"
    "<li>\n<p>b</p>\n</li>\n</ol>",
    "<ol type=\"A\">\n<li>\n<p>A</p>\n</li>\n</ol><ol type=\"i\">\n<li>\n<p>i</p>\n</li>\n</ol>",
};

// The comparison is exact, so an entry must already be in the writer's spelling: attribute order,
// `<i>` outside `<b>`, line breaks between list tags. HTML that means the same in another spelling
// belongs in kReadCases, which checks the reader alone.
TEST(FieldHTMLTest, TheWritersOwnTextReadsBackToItself)
{
    for (const char *t_html : kRoundTrips)
    {
        Ring t_ring(FromHTML(t_html));
        // A null ring ends the whole test, so later entries go untried; a text mismatch below is
        // reported and the loop goes on.
        ASSERT_NE(t_ring.Get(), nullptr);
        // The parsed paragraphs go into the message to show whether the reader or the writer went
        // astray.
        EXPECT_EQ(ToHTML(t_ring.Get()), t_html) << Describe(t_ring.Get());
    }
}

TEST(FieldHTMLTest, AttributeValuesEscapeAmpersandsAndAngleBracketsAndReadBackWhole)
{
    // Both values hold a bare "&", and the first also holds "<" and ">": a ">" inside quotes must
    // not end the tag, and single quotes must work as double ones do.
    Ring t_ring(FromHTML("<p><span metadata='x&y<z>'>m</span><a href=\"a&b\">l</a></p>"));
    ZVFieldRunStyle t_style = StyleAt(t_ring.Get(), 0);
    EXPECT_EQ(Text(t_style.metadata), "x&y<z>");
    EXPECT_EQ(Text(StyleAt(t_ring.Get(), 1).link_text), "a&b");
    std::string t_html = ToHTML(t_ring.Get());
    // The writer puts its own double quotes around the value whatever the source used, and escapes
    // what was bare.
    EXPECT_EQ(t_html, "<p><span metadata=\"x&amp;y&lt;z&gt;\">m</span><a href=\"a&amp;b\">l</a></p>");
    Ring t_again(FromHTML(t_html));
    EXPECT_EQ(Text(StyleAt(t_again.Get(), 0).metadata), "x&y<z>");
}

// Links are written outside the character styles, whatever the nesting in the source. Bold runs
// through both links here, yet it has to be closed and opened again where the link changes, or the
// tags would overlap.
TEST(FieldHTMLTest, ChangingLinkTextClosesEveryOpenTagAndRangesCutRuns)
{
    Ring t_ring(FromHTML("<p><b><a href=\"1\">one</a><a href=\"2\">two</a></b></p>\n<p>second</p>"));
    EXPECT_EQ(ToHTML(t_ring.Get()), "<p><a href=\"1\"><b>one</b></a><a href=\"2\"><b>two</b></a></p>\n<p>second</p>");
    // "ne" and "tw": a range inside the first paragraph.
    EXPECT_EQ(ToHTML(t_ring.Get(), 1, 5), "<p><a href=\"1\"><b>ne</b></a><a href=\"2\"><b>tw</b></a></p>");
    // "onetwo" takes 0 to 5 and the paragraph separator counts one, so "second" begins at 7; the
    // end is exclusive, giving "sec".
    EXPECT_EQ(ToHTML(t_ring.Get(), 7, 10), "<p>sec</p>");
}

// A range that starts at a skip paragraph opens its list with an item, so that the text reads back.
TEST(FieldHTMLTest, ASkipParagraphThatOpensItsListKeepsItsText)
{
    Ring t_ring(FromHTML("<ul><li>a<br>b</li></ul>"));
    // The `<br>` inside the item made "b" a paragraph of list style 9, the skip style, which
    // continues the item without a marker of its own.
    ASSERT_EQ(Describe(t_ring.Get()), "a{1/1}|b{9/1}");
    // Index 2 is the start of "b": one character for "a" and one for the separator.
    std::string t_html = ToHTML(t_ring.Get(), 2);
    EXPECT_EQ(t_html, "<ul type=\"disc\">\n<li>\n<p>b</p>\n</li>\n</ul>");
    Ring t_again(FromHTML(t_html));
    // The text survives but the skip style does not: "b" comes back as an ordinary disc item, 1
    // instead of 9.
    EXPECT_EQ(Describe(t_again.Get()), "b{1/1}");
}

struct ReadCase
{
    const char *html;
    // The result in Describe's notation: paragraphs parted by "|", and after a list paragraph its
    // list style and nesting depth in braces. "a{4/1}|b{1/2}" is a numbered item with a disc item
    // nested one level deeper.
    const char *paragraphs;
};

// What real pages hold: unknown tags and attributes, unclosed tags, references, CR LF.
const ReadCase kReadCases[] = {
    {"", ""},
    {"plain text", "plain text"},
    {"one\r\ntwo\nthree", "one two three"},
    {"<p>a</p><p>b</p>", "a|b"},
    {"<p>a</p>\r\n<p>b</p>\r\n", "a|b"},
    {"<p></p>", ""},
    {"<html><head><title>T</title></head><body><p>x</p></body></html>", "T|x"},
    {"<div class=\"c\" id=x><blink>hi</blink> <custom a=1 b='2' c>there</custom></div>", "hi there"},
    {"<p>unclosed<p>next", "unclosed|next"},
    {"<b>bold<i>both", "boldboth"},
    {"a<br>b<br/>c<br />d", "a|b|c|d"},
    {"a < b & c", "a < b & c"},
    {"&amp;&#x41;&#65;&#150;&AMP;&bogus;&#;& x", "&AA\xE2\x80\x93&AMP;&bogus;&#;& x"},
    {"&nbsp;&copy;&hellip;&apos;", "\xC2\xA0\xC2\xA9\xE2\x80\xA6'"},
    {"a<!-- <p>hidden</p> -->b", "ab"},
    {"<script>if (a<b) x();</script><style>p {}</style>t", "t"},
    {"<pre>line 1\nline 2\r\n\r\nline 4</pre>", "line 1|line 2||line 4"},
    {"<h1>Title</h1><p>x</p><h5>small</h5>", "Title|x|small"},
    {"<ul>dropped<li>x</li></ul>", "x{1/1}"},
    {"<ol type=\"A\"><li>a</ol><ol type=\"a\"><li>b</ol><UL TYPE=\"DISC\"><LI>c</UL>", "a{6/1}|b{5/1}|c{1/1}"},
    {"<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>", "a{4/1}|b{1/2}|c{4/1}"},
    {"<ul><li>a<br>b</li></ul>", "a{1/1}|b{9/1}"},
    {"<ul><li>item</ul>after", "item{1/1}|after"},
    {"<table><tr><td>cell</td></tr></table>", "cell"},
    {"<p>cut <b", "cut "},
    {"\xEF\xBB\xBF<p>\xC3\xA9</p>", "\xC3\xA9"},
    {"<meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\"><p>\xC3\xA9</p>", "\xC3\xA9"},
    {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"><p>\xE9</p>", "\xC3\xA9"},
};

TEST(FieldHTMLTest, TheReaderTakesWhatRealPagesHold)
{
    for (const ReadCase &t_case : kReadCases)
    {
        Ring t_ring(FromHTML(t_case.html));
        // Empty input must give a ring too, as the first case asks.
        ASSERT_NE(t_ring.Get(), nullptr) << t_case.html;
        EXPECT_EQ(Describe(t_ring.Get()), t_case.paragraphs) << t_case.html;
    }
}

// Except for "bi", each tag in the second paragraph holds one character, so the index given to
// StyleAt picks the tag: b 0, i 1, bi 2 and 3, l 4, f 5, up to the image at 11. Adding a character
// to the HTML shifts the indices after it.
TEST(FieldHTMLTest, InlineTagsSetRunStyles)
{
    Ring t_ring(FromHTML("<h1>T</h1><p><b>b</b><em>i</em><strong><i>bi</i></strong><a href=\"u\">l</a>"
                         "<font face=\"Times, serif\" size=\"+1\" color=\"#102030\" bgcolor=\"blue\">f</font>"
                         "<font size=\"-4\">g</font><font size=\"3\">h</font><sub>s</sub><sup shift=\"-2\">t</sup>"
                         "<span metadata=\"md\">m</span><img src=\"p.png\">z</p>"));
    EXPECT_EQ(StyleAt(t_ring.At(0), 0).text_size, 34);
    // Plain text has style 0x55, as the link check below shows; bold adds 0x02, italic 0x100, and
    // a link 0x4000. The heading is therefore bold as well as large.
    EXPECT_EQ(StyleAt(t_ring.At(0), 0).text_style, 0x57);
    ZVParagraph *p = t_ring.At(1);
    EXPECT_EQ(StyleAt(p, 0).text_style, 0x57);
    EXPECT_EQ(StyleAt(p, 1).text_style, 0x155);
    EXPECT_EQ(StyleAt(p, 2).text_style, 0x157);
    ZVFieldRunStyle t_link = StyleAt(p, 4);
    EXPECT_EQ(Text(t_link.link_text), "u");
    EXPECT_EQ(t_link.text_style, 0x55 | 0x4000);
    ZVFieldRunStyle t_font = StyleAt(p, 5);
    // Of a list of faces the first is taken.
    EXPECT_EQ(FontName(t_font), "Times");
    // A signed size is relative and does not become the text size itself: "+1" gives 17 and "-4"
    // gives 14, while the unsigned "3" below is used as it stands.
    EXPECT_EQ(t_font.text_size, 17);
    // The mask leaves the top byte out of the comparison, so just the red, green and blue parts
    // count.
    EXPECT_EQ(t_font.text_color & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(t_font.back_color & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(StyleAt(p, 6).text_size, 14);
    EXPECT_EQ(StyleAt(p, 7).text_size, 3);
    // Without a shift attribute `<sub>` moves the text by 4, downwards being positive; the `<sup>`
    // after it keeps the -2 it names.
    EXPECT_EQ(StyleAt(p, 8).text_shift, 4);
    EXPECT_EQ(StyleAt(p, 9).text_shift, -2);
    EXPECT_EQ(Text(StyleAt(p, 10).metadata), "md");
    // An image without char stands for one space.
    EXPECT_EQ(Text(StyleAt(p, 11).image_source), "p.png");
    // The space before "z" is the image's character, which confirms the indices used above.
    EXPECT_EQ(Text(p->GetText()), "bibilfghstm z");
}

TEST(FieldHTMLTest, ListItemsCarryTheirValuesAndStartNumbers)
{
    Ring t_ring(FromHTML("<ol start=\"4\"><li>a</li><li>b</li><li value=\"9\">c</li></ol>"));
    // The list's start number is stored on its first item as if that item had a value. "b" stores
    // none and simply counts on, and "c" has its own.
    EXPECT_EQ(t_ring.At(0)->GetListIndex(), 4u);
    EXPECT_FALSE(t_ring.At(1)->HasListIndex());
    EXPECT_EQ(t_ring.At(2)->GetListIndex(), 9u);
}

TEST(FieldHTMLTest, TheEntityTableHoldsEveryNameOnceSortedByCodePoint)
{
    ASSERT_EQ(kZVHTMLEntityCount, 253u);
    uint32_t t_above_latin1 = 0;
    for (uint32_t i = 0; i < kZVHTMLEntityCount; i++)
    {
        const ZVHTMLEntity &e = kZVHTMLEntities[i];
        // Strictly ascending code points prove both the order and that no code point occurs twice.
        if (i > 0)
            EXPECT_LT(kZVHTMLEntities[i - 1].code_point, e.code_point) << e.name;
        uint32_t t_code_point = 0;
        EXPECT_TRUE(ZVHTMLEntityLookup(e.name, uint32_t(strlen(e.name)), t_code_point)) << e.name;
        EXPECT_EQ(t_code_point, e.code_point) << e.name;
        if (e.code_point > 255)
            t_above_latin1++;
        // The way back from code point to name is checked from 160 up; below that a name may be
        // readable without being given back, as the apostrophe at the end shows.
        if (e.code_point >= 160)
            EXPECT_STREQ(ZVHTMLEntityNameOf(e.code_point), e.name);
    }
    // With the five entries before "nbsp", 253 - 5 - 152 leaves 96, exactly the code points 160 to
    // 255, so that block has no gaps.
    EXPECT_EQ(t_above_latin1, 152u);
    EXPECT_STREQ(kZVHTMLEntities[5].name, "nbsp");
    EXPECT_STREQ(kZVHTMLEntities[kZVHTMLEntityCount - 1].name, "diams");
    uint32_t t_ignored;
    // Names are matched by case, and a mere beginning of a name, such as "am" or "eacut", finds
    // nothing.
    EXPECT_FALSE(ZVHTMLEntityLookup("AMP", 3, t_ignored));
    EXPECT_FALSE(ZVHTMLEntityLookup("am", 2, t_ignored));
    // A key is counted bytes: a NUL inside it is no end.
    EXPECT_FALSE(ZVHTMLEntityLookup("eacute\0x", 8, t_ignored));
    EXPECT_FALSE(ZVHTMLEntityLookup("eacut", 5, t_ignored));
    // "&apos;" is read as 39, but the apostrophe has no name for writing.
    EXPECT_EQ(ZVHTMLEntityNameOf(39), nullptr);
}
} // namespace
