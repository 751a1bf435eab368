/*
 * Checks that opening and closing a stack sets and clears the engine's open magnifier, that mouse
 * handling depends on a separately registered magnified image, and that a magnifier's record is
 * its tag and the common object part. The open magnifier and the magnified image are engine-wide
 * pointers, so a test that sets one must clear it again.
 */
#include "engine/controls/magnifier.h"
#include "engine/controls/control_kinds.h"

#include <gtest/gtest.h>

#include "engine/stacks/stack_file.h"
#include "tests/engine/controls/control_record_fixture.h"

namespace
{
class MagnifierTest : public ControlRecordTest
{
};
} // namespace

TEST_F(MagnifierTest, OpeningMakesTheEnginesMagnifierAndClosingForgetsIt)
{
    AddCards(m_main, 1);
    ZVMagnifier *t_magnifier = static_cast<ZVMagnifier *>(ZVMagnifierCreate());
    t_magnifier->SetOwner(CardAt(m_main, 0));
    t_magnifier->Attach(0, false);
    // Attaching to a card does not register the magnifier; that waits until the stack opens.
    EXPECT_EQ(ZVMagnifierGetOpen(), nullptr);
    m_main->Open();
    EXPECT_EQ(ZVMagnifierGetOpen(), t_magnifier);
    m_main->Close();
    EXPECT_EQ(ZVMagnifierGetOpen(), nullptr);
    EXPECT_STREQ(t_magnifier->GetTypeString(), "control");
    EXPECT_FALSE(t_magnifier->FocusNext());
}

TEST_F(MagnifierTest, WithoutAMagnifiedImageTheMouseIsNotHandled)
{
    ZVMagnifier t_magnifier;
    ASSERT_EQ(ZVMagnifierGetMagnifiedImage(), nullptr);
    EXPECT_FALSE(t_magnifier.MouseMove(1, 1));
    EXPECT_FALSE(t_magnifier.HasEntered());
    EXPECT_FALSE(t_magnifier.MouseDown(1));
    EXPECT_FALSE(t_magnifier.MouseUp(1));
    EXPECT_FALSE(t_magnifier.DoubleDown(1));
    // With an image in magnify mode the first move marks the pointer as having entered.
    ZVMagnifier t_image;
    ZVMagnifierSetMagnifiedImage(&t_image);
    t_magnifier.MouseMove(1, 1);
    EXPECT_TRUE(t_magnifier.HasEntered());
    t_magnifier.MouseRelease(1);
    EXPECT_FALSE(t_magnifier.HasEntered());
    // The global still points at the local t_image, so it must be cleared before that goes out of
    // scope. Only EXPECT checks stand between setting and clearing, so a failed one cannot skip
    // this line.
    ZVMagnifierSetMagnifiedImage(nullptr);
}

TEST_F(MagnifierTest, TheRecordIsTheObjectPartAlone)
{
    ZVMagnifier *t_prototype = Keep(static_cast<ZVMagnifier *>(ZVMagnifierCreate()));
    t_prototype->SetOwner(m_main);
    t_prototype->SetNameFromCString("loupe");
    ASSERT_EQ(Set(t_prototype, 264, "0,0,50,40"), 0u);
    for (uint32_t t_version : {2700u, 8100u})
    {
        SCOPED_TRACE(t_version);
        // Nothing is added after the object part, so one stray byte from the save breaks the
        // comparison below.
        Bytes t_bytes = RecordBuilder().U8(kZVStackFileTagMagnifier).ObjectPart(t_prototype, t_version).Finish();
        ZVObject *t_read = LoadRecord(t_bytes, t_version);
        ASSERT_NE(ZVMagnifierCast(t_read), nullptr);
        EXPECT_EQ(t_read->GetRect().height, 40);
        EXPECT_EQ(SaveRecord(t_read, t_version), t_bytes);
    }
}
