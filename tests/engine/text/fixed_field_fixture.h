// A field "f" on a stack of its own, laid out with fixed metrics: at size 12 every character is 6 pixels
// wide and, with the field's fixed line height, every line is 16 high. The field at 0,0 has margins 8 and
// a border of 2, so text starts at x 8 and its first line's top is at y 4; at 90 pixels wide the first
// paragraph "aaaa bbbb cccc" wraps after "bbbb ", and the second is "dd".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/text/field.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/fixed_font_provider.h"

class FixedFieldTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_file = std::filesystem::temp_directory_path() / ("fixed_field_" + std::to_string(getpid()) + ".sov");
        std::ofstream(m_file) << "script \"FixedField\"\n"
                                 "on test\n"
                                 "  go to stack \"FixedField\"\n"
                                 "  create field \"f\"\n"
                                 "  set the textSize of field \"f\" to 12\n"
                                 "  set the rect of field \"f\" to 0, 0, 90, 100\n"
                                 "  put \"aaaa bbbb cccc\" & return & \"dd\" into field \"f\"\n"
                                 "end test\n";
        ZVStack *t_stack = nullptr;
        ASSERT_NE(RunStackFile(m_file.string(), t_stack), kZVExecStatusError);
        ASSERT_NE(t_stack, nullptr);
        m_field = ZVFieldCast(ZVStackFindObjectByName(t_stack, kZVChunkTypeField, ZVNAME("f")));
        ASSERT_NE(m_field, nullptr);
    }
    void TearDown() override
    {
        std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }

    ZVSeamScope<ZVFontProvider> m_fixed{g_zv_font_provider, fixed_fonts::kProvider};
    std::filesystem::path m_file;
    ZVField *m_field = nullptr;
};
