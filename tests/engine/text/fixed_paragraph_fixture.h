// One paragraph laid out with fixed metrics (at size 12 every character is 6 pixels wide and every line 12
// high): "aaaa bbbb cccc" at 74 pixels unless a test lays out another.
#pragma once

#include <gtest/gtest.h>

#include "engine/text/font_cache.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "tests/engine/text/text_fixture.h"
#include "tests/support/fixed_font_provider.h"

namespace text_test
{

class FixedParagraphTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFontCreate(ZVNAME("Fixed Test Sans"), 0, 12, m_font));
        Lay("aaaa bbbb cccc", 74);
    }
    void TearDown() override
    {
        m_paragraph.Close();
        ZVFontRelease(m_font);
    }

    void Lay(const char *p_text, int32_t p_width)
    {
        ZVAutoRelease<ZVStringRef> t_text(Str(p_text));
        if (m_paragraph.IsOpen())
            m_paragraph.Close();
        ASSERT_TRUE(m_paragraph.SetText(t_text.Get()));
        m_paragraph.Open(m_font);
        ZVParagraphLayout(&m_paragraph, p_width);
    }

    ZVSeamScope<ZVFontProvider> m_fixed{g_zv_font_provider, fixed_fonts::kProvider};
    ZVFont *m_font = nullptr;
    ZVParagraph m_paragraph;
};

} // namespace text_test
