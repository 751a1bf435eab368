#include "engine/objects/control_reference.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/object_properties.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/objects/test_object.h"

namespace
{
// The button is one control of a real stack, found by the stack's search by id.
struct ControlRefTest : PoolFixture
{
    void SetUp() override
    {
        PoolFixture::SetUp();
        stack = new ZVStack();
        card = new TestObject(kZVChunkTypeCard, "card");
        card->SetOwner(stack);
        button = new TestObject();
        button->SetIdForTest(1004);
        button->SetOwner(card);
        stack->AppendControl(button);
        ref.SetCard(card);
    }
    void TearDown() override
    {
        if (button != nullptr)
            Detach();
        delete button;
        ref.SetCard(nullptr);
        ref.ClearCache();
        delete card;
        delete stack;
        PoolFixture::TearDown();
    }
    // Takes the button out of the stack's lists, so that a search of the stack can no longer find it.
    void Detach()
    {
        stack->UncacheObjectId(button);
        button->RemoveFrom(stack->GetControlsHead());
    }
    ZVStack *stack = nullptr;
    TestObject *card = nullptr;
    TestObject *button = nullptr;
    ZVControlRef ref;
};
} // namespace

TEST_F(ControlRefTest, AReferenceResolvesItsIdThroughTheStackOnceAndKeepsTheControl)
{
    ref.SetId(1004);
    EXPECT_EQ(ref.GetControl(), button);
    // Kept: the stack is not asked again.
    Detach();
    EXPECT_EQ(ref.GetControl(), button);
    stack->AppendControl(button);

    ref.SetControl(card);
    EXPECT_EQ(ref.GetId(), card->GetId());
    EXPECT_EQ(ref.GetControl(), card);
    ref.SetId(1004);
    EXPECT_EQ(ref.GetControl(), button);
}

TEST_F(ControlRefTest, AReferenceToADeletedControlAnswersNoneAndKeepsItsId)
{
    ref.SetId(1004);
    ASSERT_EQ(ref.GetControl(), button);
    Detach();
    button->DeleteByScript();
    button = nullptr;
    EXPECT_EQ(ref.GetControl(), nullptr);
    EXPECT_EQ(ref.GetId(), 1004u);
    // The walk over the card's objects goes on past it.
    EXPECT_TRUE(ref.Visit(kZVVisitStyleDepthFirst, 0, nullptr));
    ZVDeletedObjectsDrain();
}

TEST_F(ControlRefTest, AReferenceWithoutACardFindsNothing)
{
    ref.SetCard(nullptr);
    ref.SetId(1004);
    EXPECT_EQ(ref.GetControl(), nullptr);
}

TEST_F(ControlRefTest, AReferenceIsSavedAsTagSevenAndTheIdMostSignificantByteFirst)
{
    ref.SetId(0x01020304);
    ZVStreamRef t_out;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_out));
    EXPECT_EQ(ref.Save(t_out), kZVIOStatusNormal);
    void *t_bytes = nullptr;
    size_t t_length = 0;
    ASSERT_TRUE(ZVMemoryOutputStreamFinish(t_out, t_bytes, t_length));
    ZVValueRelease(t_out);
    ASSERT_EQ(t_length, 5u);
    const uint8_t *t_data = static_cast<const uint8_t *>(t_bytes);
    EXPECT_EQ(std::vector<uint8_t>(t_data, t_data + 5), (std::vector<uint8_t>{7, 1, 2, 3, 4}));

    ZVControlRef t_loaded;
    ZVStreamRef t_in;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(t_data + 1, 4, t_in));
    EXPECT_EQ(t_loaded.Load(t_in), kZVIOStatusNormal);
    EXPECT_EQ(t_loaded.GetId(), 0x01020304u);
    // A record cut short is bad data and leaves the id.
    EXPECT_NE(t_loaded.Load(t_in), kZVIOStatusNormal);
    EXPECT_EQ(t_loaded.GetId(), 0x01020304u);
    ZVValueRelease(t_in);
    ZVMemoryDeallocate(t_bytes);
}
