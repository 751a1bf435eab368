// Styled-text arrays: written from paragraphs with every attribute, read back, and written again equal.
#include <gtest/gtest.h>

#include "engine/script/exec_context.h"
#include "engine/text/field_styled_array.h"
#include "foundation/array.h"
#include "tests/engine/stacks/stack_fixture.h"
#include "tests/engine/text/rich_text_fixture.h"

using namespace rich_text_test;

namespace
{
// Export turns a ring of paragraphs into an array and Import turns it back, so tests can chain the
// two. Both check with EXPECT, which doesn't stop the test, so a caller has to look for null
// itself.
class FieldStyledArrayTest : public StackTest
{
  protected:
    // The caller owns the array returned and holds it in a ZVAutoRelease. The range 0 to INT32_MAX
    // takes in the whole text.
    ZVArrayRef Export(ZVParagraph *p_ring, bool p_effective = false)
    {
        ZVArrayRef t_array = nullptr;
        EXPECT_TRUE(ZVFieldExportStyledArray(nullptr, p_ring, 0, INT32_MAX, false, p_effective, t_array));
        return t_array;
    }
    ZVParagraph *Import(ZVArrayRef p_array)
    {
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVParagraph *t_ring = ZVFieldImportStyledArray(t_context, nullptr, p_array);
        EXPECT_FALSE(t_context.HasError());
        return t_ring;
    }
};

// Adjacent literals join into one case, so a comma lost between entries would quietly merge two
// cases.
const char *const kArrayRoundTrips[] = {
    "<p>plain</p>\n<p></p>\n<p>two</p>",
    "<p><i><b>bi</b></i><strike>s</strike><u>u</u><condensed>c</condensed><box>x</box><threedbox>t</threedbox></p>",
    "<p><sup shift=\"-4\">up</sup><sub shift=\"3\">dn</sub><font face=\"Courier\" size=\"18\" color=\"#FF0000\" "
    "bgcolor=\"#00FF80\">f</font></p>",
    "<p><a href=\"h\">link</a><a name=\"n\">anchor</a><span metadata=\"m\">meta</span>x<img src=\"p.png\" char=\"i\"></p>",
    "<p metadata=\"pm\" align=\"center\" firstindent=\"10\" leftindent=\"5\" rightindent=\"6\" spaceabove=\"2\" "
    "spacebelow=\"3\" tabstops=\"20,40\" tabalign=\"left,right\" bgcolor=\"#0000FF\" borderwidth=\"2\" "
    "bordercolor=\"#FF00FF\" padding=\"4\" hgrid vgrid nowrap hidden>x</p>",
    "<ol type=\"I\">\n<li value=\"5\"><p>five</p>\n<p>skip</p>\n</li>\n</ol><ul type=\"square\">\n<li>\n"
    "<p listindent=\"20\">a</p>\n</li>\n</ul>",
};

// Comparing the two arrays alone would miss an attribute that Export drops, since both would lack
// it; comparing the HTML with that of the first ring catches it.
TEST_F(FieldStyledArrayTest, ArraysReadBackIntoTheSameParagraphsAndTheSameArrays)
{
    for (const char *t_html : kArrayRoundTrips)
    {
        Ring t_ring(FromHTML(t_html));
        ZVAutoRelease<ZVArrayRef> t_array(Export(t_ring.Get()));
        ASSERT_NE(t_array.Get(), nullptr);
        Ring t_again(Import(t_array.Get()));
        ASSERT_NE(t_again.Get(), nullptr);
        EXPECT_EQ(ToHTML(t_again.Get()), ToHTML(t_ring.Get())) << t_html;
        ZVAutoRelease<ZVArrayRef> t_second(Export(t_again.Get()));
        EXPECT_TRUE(ZVArrayIsEqualTo(t_array.Get(), t_second.Get())) << t_html;
    }
}

// Only the text and the first character's style are compared here, not the arrays.
TEST_F(FieldStyledArrayTest, TheEffectiveFormReadsBackToTheSameText)
{
    Ring t_ring(FromHTML("<p><b>b</b>plain</p>"));
    ZVAutoRelease<ZVArrayRef> t_array(Export(t_ring.Get(), true));
    Ring t_again(Import(t_array.Get()));
    EXPECT_EQ(Describe(t_again.Get()), "bplain");
    EXPECT_EQ(StyleAt(t_again.Get(), 0).text_style, 0x57);
}

TEST_F(FieldStyledArrayTest, OnlySequencesAreRead)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    ZVAutoRelease<ZVArrayRef> t_run;
    ASSERT_TRUE(ZVArrayCreateMutable(t_run.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_run.Get(), false, ZVNAME("text"), ZVSTR("x")));
    // The same run goes in under 1 and 2, so its "x" is read twice and gives "xx".
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array.Get(), 1, t_run.Get()));
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array.Get(), 2, t_run.Get()));
    {
        Ring t_ring(Import(t_array.Get()));
        EXPECT_EQ(Describe(t_ring.Get()), "xx");
    }
    // Key 4 after 1 and 2 leaves a gap at 3, so the keys no longer form a sequence and the import
    // gives null.
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array.Get(), 4, t_run.Get()));
    // Import isn't used here because it expects a context without errors.
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    EXPECT_EQ(ZVFieldImportStyledArray(t_context, nullptr, t_array.Get()), nullptr);
}
} // namespace
