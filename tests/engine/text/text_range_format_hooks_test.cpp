// The text formats behind the field properties: htmlText, rtfText and styledText read and set through the
// property table, and an htmlText set refused while another import of the field runs.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/property_id.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/text/field.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{
class TextFormatHooksTest : public StackTest
{
  protected:
    std::string Result()
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        if (t_result == nullptr)
            return "<none>";
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        if (!t_context.ConvertToString(t_result->GetValueRef(), t_text.Out()))
            return "<not text>";
        return ZVStringGetCString(t_text.Get());
    }

    ZVField field;
};

TEST_F(TextFormatHooksTest, TheRichFormsReadAndSetThroughThePropertyTable)
{
    ASSERT_EQ(Set(&field, kZVPropertyIdHtmlText, "<p><b>bold</b> text</p><p>two</p>"), 0u);
    EXPECT_EQ(Get(&field, kZVPropertyIdText), "bold text\ntwo");
    EXPECT_EQ(Get(&field, kZVPropertyIdHtmlText), "<p><b>bold</b> text</p>\n<p>two</p>");
    std::string t_rtf = Get(&field, kZVPropertyIdRtfText);
    EXPECT_EQ(t_rtf.rfind("{\\rtf1\\ansi ", 0), 0u) << t_rtf;
    ASSERT_EQ(Set(&field, kZVPropertyIdRtfText, "{\\rtf1 {\\i slanted}\\par next}"), 0u);
    EXPECT_EQ(Get(&field, kZVPropertyIdHtmlText), "<p><i>slanted</i></p>\n<p>next</p>");
}

// The one behaviour of an htmlText set while an import of the same field is still running (its images
// loading): refused, the text as it was, the result saying why, and no failure.
TEST_F(TextFormatHooksTest, AnHTMLTextSetDuringAnImportIsRefusedWithoutFailing)
{
    ASSERT_EQ(Set(&field, kZVPropertyIdHtmlText, "<p>kept</p>"), 0u);
    for (int t_form = 0; t_form < 2; t_form++)
    {
        if (t_form == 0)
            field.SetImportInProgress(true);
        else
            field.SetState(0x2, true);
        EXPECT_EQ(Set(&field, kZVPropertyIdHtmlText, "<p>replaced</p>"), 0u);
        EXPECT_EQ(Get(&field, kZVPropertyIdText), "kept");
        EXPECT_EQ(Result(), "can't set HTMLtext while images are loading");
        field.SetImportInProgress(false);
        field.SetState(0x2, false);
    }
    ASSERT_EQ(Set(&field, kZVPropertyIdHtmlText, "<p>replaced</p>"), 0u);
    EXPECT_EQ(Get(&field, kZVPropertyIdText), "replaced");
}
} // namespace
