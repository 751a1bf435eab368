// The reset command as scripts write it: the words it takes and the parse errors of the others.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/stacks/object_templates.h"
#include "engine/stacks/card.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class ResetTest : public ScriptTest
{
  protected:
    // The first parse error code of a handler holding the line; 0 when it parses.
    uint32_t FirstParseError(const std::string &p_line)
    {
        // The error list is global and outlives a call, so without this a code left by an earlier
        // line could be returned for this one.
        g_parse_errors.Clear();
        if (m_stack->SetScript("on test\n" + p_line + "\nend test\n"))
            return 0;
        ZVAutoRelease<ZVStringRef> t_lines;
        // The 1 keeps a failed copy from looking like the 0 of a line that parsed; no case of the
        // table expects 1.
        if (!g_parse_errors.CopyAsString(t_lines.Out()))
            return 1;
        // strtoul stops at the first character that is no digit, so only the number that opens the
        // list's first line is returned.
        return uint32_t(strtoul(ZVStringGetCString(t_lines.Get()), nullptr, 10));
    }
};

TEST_F(ResetTest, TakesTheWordsOfItsTableWithOrWithoutThe)
{
    // A missing word gives 33, also after "the"; a word outside the table, a number or a quoted
    // name gives 349.
    const struct
    {
        const char *line;
        uint32_t error;
    } kCases[] = {
        {"reset cursors", 0},
        {"reset the templateCard", 0},
        {"reset templatestack", 0},
        {"reset the templateVideoClip", 0},
        {"reset paint", 0},
        {"reset printing", 0},
        {"reset", 33},
        {"reset the", 33},
        {"reset the sky", 349},
        {"reset 3", 349},
        {"reset \"templateCard\"", 349},
    };
    for (const auto &t_case : kCases)
        EXPECT_EQ(FirstParseError(t_case.line), t_case.error) << t_case.line;
}

TEST_F(ResetTest, ResetPutsANewDefaultTemplateInPlaceOfTheOld)
{
    // The handle tells whether the old card still exists. Comparing addresses would not do,
    // because the new card may get the old one's memory.
    ZVObjectHandle t_old(ZVEngineGetTemplateCard());
    ASSERT_TRUE(t_old.IsValid());
    // The name marks the old template, so an empty name afterwards shows that its settings were
    // not carried over.
    EXPECT_EQ(Run("set the name of the templateCard to \"Kept\"\nreset the templateCard"), kZVExecStatusNormal);
    EXPECT_FALSE(t_old.IsValid());
    ZVCard *t_new = ZVEngineGetTemplateCard();
    ASSERT_NE(t_new, nullptr);
    EXPECT_TRUE(ZVNameIsEmpty(t_new->GetName()));
    // The control kinds reset alike.
    ZVObjectHandle t_old_field(ZVEngineGetTemplate(kZVTemplateKindField));
    ASSERT_TRUE(t_old_field.IsValid());
    EXPECT_EQ(Run("set the name of the templateField to \"Kept\"\nreset the templateField"), kZVExecStatusNormal);
    EXPECT_FALSE(t_old_field.IsValid());
    ZVObject *t_field = ZVEngineGetTemplate(kZVTemplateKindField);
    ASSERT_NE(t_field, nullptr);
    EXPECT_EQ(t_field->GetType(), kZVChunkTypeField);
    EXPECT_TRUE(ZVNameIsEmpty(t_field->GetName()));
}

} // namespace
