// Input-method composition as the event queue delivers it (kind 13) to the focused field, with fixed
// metrics (characters 6 wide from x 8, lines 16 high from y 4): the composed text stands in the field,
// underlined, while it changes; a commit types the result once; keys, the focus leaving and a locked
// field end or refuse it.
// Test links: the whole engine
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/geometry.h"
#include "engine/objects/undo_list.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/mode_services.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/text/field.h"
#include "engine/text/field_caret_place.h"
#include "engine/text/field_composition.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "tests/engine/text/fixed_field_fixture.h"

namespace
{

struct ImeCall
{
    bool set;
    int32_t x, y;
};
std::vector<ImeCall> s_ime_calls;

void RecordConfigureIme(ZVObject *, bool p_set, int32_t p_x, int32_t p_y)
{
    s_ime_calls.push_back({p_set, p_x, p_y});
}

class FieldComposition : public FixedFieldTest
{
  protected:
    void SetUp() override
    {
        FixedFieldTest::SetUp();
        s_ime_calls.clear();
        m_mode = g_zv_mode_services.Get();
        m_mode.configure_ime = RecordConfigureIme;
        g_zv_mode_services.Install(m_mode);
        ASSERT_EQ(g_zv_event_target_services->ime_compose, &ZVFieldImeCompose)
            << "the program installs the fields' composition for the event queue";
        ASSERT_TRUE(Card()->SetKeyboardFocus(m_field));
        // After "aaaa", before the space.
        ZVFieldSetSelectionRange(m_field, 4, 4);
    }
    void TearDown() override
    {
        g_zv_mode_services.Restore();
        ZVEventQueueFlush();
        FixedFieldTest::TearDown();
    }

    ZVCard *Card() { return ZVCardCast(m_field->GetOwner()); }
    // Posts a composition event and lets the queue deliver it.
    void Post(bool p_composing, uint32_t p_caret, const std::u16string &p_chars)
    {
        ASSERT_TRUE(ZVEventQueuePostImeCompose(m_field->GetStack().Get(), p_composing, p_caret,
                                               reinterpret_cast<const uint16_t *>(p_chars.data()),
                                               uint32_t(p_chars.size())));
        ASSERT_TRUE(ZVEventQueueDispatchOne());
    }
    std::string Text()
    {
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(m_field->ExportPlainText(0, 0, INT32_MAX, t_text.Out()));
        ZVAutoRelease<ZVDataRef> t_utf8;
        EXPECT_TRUE(ZVStringEncode(t_text.Get(), kZVStringEncodingUTF8, false, t_utf8.Out()));
        return std::string(reinterpret_cast<const char *>(ZVDataGetBytePtr(t_utf8.Get())),
                           ZVDataGetLength(t_utf8.Get()));
    }
    // The underlined range, or {-1, -1} without one.
    std::pair<int32_t, int32_t> Underline()
    {
        ZVFieldComposition t_composition;
        if (!ZVFieldGetComposition(m_field, t_composition))
            return {-1, -1};
        return {t_composition.start, t_composition.end};
    }
    std::pair<int32_t, int32_t> Selection()
    {
        int32_t t_start = -1, t_end = -1;
        EXPECT_TRUE(ZVFieldGetSelectionRange(m_field, t_start, t_end));
        return {t_start, t_end};
    }

    ZVModeServices m_mode{};
};

} // namespace

TEST_F(FieldComposition, StartUpdateWithTheCaretAndCommitThroughTheQueue)
{
    ASSERT_EQ(ZVFieldGetActiveField(), m_field);
    Post(true, 0, u"");
    EXPECT_TRUE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Text(), "aaaa bbbb cccc\ndd") << "starting composes nothing yet";
    EXPECT_EQ(Underline(), std::make_pair(-1, -1));

    // The caret offset counts characters of the composition; the field's caret stands there.
    Post(true, 1, u"ni");
    EXPECT_EQ(Text(), "aaaani bbbb cccc\ndd");
    EXPECT_EQ(Underline(), std::make_pair(4, 6));
    EXPECT_EQ(Selection(), std::make_pair(5, 5));
    ASSERT_FALSE(s_ime_calls.empty());
    // The candidate window goes below the cursor's character: x 8 + 5 * 6 on the window, under line 1.
    ZVRectangle t_stack_rect = ZVStackFromObject(m_field->GetStack().Get())->GetRect();
    EXPECT_TRUE(s_ime_calls.back().set);
    EXPECT_EQ(s_ime_calls.back().x, t_stack_rect.x + 38);
    EXPECT_EQ(s_ime_calls.back().y, t_stack_rect.y + 4 + 16);

    // Each update replaces the composed text, shorter or longer.
    Post(true, 1, u"\u4f60");
    EXPECT_EQ(Text(), "aaaa\u4f60 bbbb cccc\ndd");
    EXPECT_EQ(Underline(), std::make_pair(4, 5));
    EXPECT_EQ(Selection(), std::make_pair(5, 5));
    EXPECT_TRUE(m_field->GetState(kZVFieldStateTextChanged) == false) << "composed text is no edit yet";

    // The commit types the result once, in place of the composed text, and is an undo step.
    Post(false, 0, u"\u4f60\u597d");
    EXPECT_FALSE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Underline(), std::make_pair(-1, -1));
    EXPECT_EQ(Text(), "aaaa\u4f60\u597d bbbb cccc\ndd");
    EXPECT_EQ(Selection(), std::make_pair(6, 6));
    EXPECT_TRUE(m_field->GetState(kZVFieldStateTextChanged));
    g_undo_list.Undo();
    EXPECT_EQ(Text(), "aaaa bbbb cccc\ndd") << "undo takes the committed text, not the composed one";
}

TEST_F(FieldComposition, TheFirstComposedTextReplacesTheSelectionAndEndingKeepsOrDeletesIt)
{
    // Over "bbbb": the composition takes its place.
    ZVFieldSetSelectionRange(m_field, 5, 9);
    Post(true, 2, u"xy");
    EXPECT_EQ(Text(), "aaaa xy cccc\ndd");
    EXPECT_EQ(Underline(), std::make_pair(5, 7));

    // A composing event with no characters empties the composition but goes on composing.
    Post(true, 0, u"");
    EXPECT_EQ(Text(), "aaaa  cccc\ndd");
    EXPECT_TRUE(ZVFieldIsComposing(m_field));
    Post(true, 1, u"q");
    EXPECT_EQ(Text(), "aaaa q cccc\ndd");

    // A commit with no characters ends the composition and keeps its text.
    Post(false, 0, u"");
    EXPECT_FALSE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Text(), "aaaa q cccc\ndd");

    // Stopped with deletion, the composed text goes.
    Post(true, 1, u"zz");
    ZVFieldStopComposition(m_field, true, false);
    EXPECT_EQ(Text(), "aaaa q cccc\ndd");
    EXPECT_EQ(Selection(), std::make_pair(6, 6));
}

TEST_F(FieldComposition, ATypedKeyOrLeavingTheFieldEndsItKeepingTheTextAndCancelsTheInput)
{
    Post(true, 2, u"ka");
    s_ime_calls.clear();
    ZVAutoRelease<ZVStringRef> t_x;
    ASSERT_TRUE(ZVStringCreateWithCString("x", t_x.Out()));
    EXPECT_TRUE(m_field->KeyDown(t_x.Get(), 'x'));
    EXPECT_FALSE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Text(), "aaaakax bbbb cccc\ndd");
    ASSERT_EQ(s_ime_calls.size(), 1u);
    EXPECT_FALSE(s_ime_calls[0].set) << "the input method is told to cancel";

    Post(true, 1, u"mo");
    s_ime_calls.clear();
    Card()->UnfocusKeyboard();
    EXPECT_FALSE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Text(), "aaaakaxmo bbbb cccc\ndd");
    ASSERT_EQ(s_ime_calls.size(), 1u);
    EXPECT_FALSE(s_ime_calls[0].set);

    // Without a focused field the event goes nowhere.
    EXPECT_EQ(ZVFieldGetActiveField(), nullptr);
    Post(true, 1, u"no");
    EXPECT_EQ(Text(), "aaaakaxmo bbbb cccc\ndd");
}

TEST_F(FieldComposition, ALockedFieldTakesNoComposition)
{
    m_field->SetFlag(kZVFieldFlagLockText, true);
    Post(true, 1, u"ni");
    Post(false, 0, u"\u4f60");
    EXPECT_FALSE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Text(), "aaaa bbbb cccc\ndd");
}

TEST_F(FieldComposition, AClickInsideTheComposedTextKeepsItAndOneOutsideEndsIt)
{
    auto Click = [&](int32_t p_x, int32_t p_y) {
        m_field->MouseMove(p_x, p_y);
        ZVEngineGetMouseState().buttons_down |= 1;
        m_field->MouseDown(1);
        ZVEngineGetMouseState().buttons_down &= ~1u;
        m_field->MouseUp(1);
    };
    Post(true, 2, u"nih");
    // Between "n" and "i": x 8 + 5 * 6.
    Click(38, 10);
    EXPECT_TRUE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Selection(), std::make_pair(5, 5));
    s_ime_calls.clear();
    // Before the second "a".
    Click(14, 10);
    EXPECT_FALSE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Text(), "aaaanih bbbb cccc\ndd");
    ASSERT_EQ(s_ime_calls.size(), 1u);
    EXPECT_FALSE(s_ime_calls[0].set);
}

// Text changed by other means under a composition (a script's put) moves the text the composed range
// stood for: the next update must not replace other text.
TEST_F(FieldComposition, AnEditByOtherMeansLeavesTheOldCompositionAsTyped)
{
    Post(true, 2, u"ni");
    ZVAutoRelease<ZVStringRef> t_put;
    ASSERT_TRUE(ZVStringCreateWithCString("XYZ", t_put.Out()));
    ASSERT_TRUE(m_field->ReplaceTextOfRange(0, 0, 0, t_put.Get(), false, 0));
    ZVFieldSetSelectionRange(m_field, 9, 9);
    Post(true, 1, u"k");
    EXPECT_EQ(Text(), "XYZaaaanik bbbb cccc\ndd");
    EXPECT_EQ(Underline(), std::make_pair(9, 10));
    Post(false, 0, u"K");
    EXPECT_EQ(Text(), "XYZaaaaniK bbbb cccc\ndd");
}

// The caret is drawn at the composition's cursor while composed text is shown, wherever the selection is;
// once the composition ends it is the selection's again.
TEST_F(FieldComposition, TheCaretIsDrawnAtTheCompositionCursor)
{
    auto CaretX = [&]() {
        ZVFieldShownCaret t_caret = ZVFieldGetShownCaret(m_field);
        EXPECT_EQ(t_caret.kind, ZVFieldCaretKind::kText);
        return t_caret.count != 0 ? t_caret.rects[0].x : -1;
    };
    // "nih" at 4 to 7, the cursor after "ni": x 8 + 6 * 6.
    Post(true, 2, u"nih");
    EXPECT_EQ(CaretX(), 44);
    // The input method moves its cursor to the composition's start.
    ZVFieldSetCompositionCursor(m_field, 0);
    EXPECT_EQ(CaretX(), 32);
    // A click inside the composed text moves the selection, not the composition's cursor.
    m_field->MouseMove(50, 10);
    ZVEngineGetMouseState().buttons_down |= 1;
    m_field->MouseDown(1);
    ZVEngineGetMouseState().buttons_down &= ~1u;
    m_field->MouseUp(1);
    ASSERT_TRUE(ZVFieldIsComposing(m_field));
    EXPECT_EQ(Selection(), std::make_pair(7, 7));
    EXPECT_EQ(CaretX(), 32);
    // Committed, the caret follows the selection: after the typed text.
    Post(false, 0, u"\u4f60");
    EXPECT_EQ(Selection(), std::make_pair(5, 5));
    EXPECT_EQ(CaretX(), 38);
}
