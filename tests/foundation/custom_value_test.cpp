/*
 * Checks values of custom types: blocks of payload bytes whose behaviour comes from a callback
 * table given to their type. The fixture makes two types for each test, one without callbacks and
 * one whose callbacks read a counter in the payload, and Make builds values of either. The tests
 * call the generic value functions and check whether the default or the callback answered.
 * Destructions are reported through one global count that SetUp resets. TearDown fails a test that
 * leaves an error pending.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "tests/foundation/value_text.h"

namespace
{
// A counter payload: values of the counting type compare, hash and describe by it.
struct Counter
{
    // Read and written straight through the contents pointer, so a payload must be at least
    // sizeof(Counter) bytes long.
    int64_t value;
};

// A global because the destroy callback is a plain function pointer and cannot carry state of its
// own.
int s_destroyed = 0;

// The casts check nothing: p_value must be a custom value whose payload starts with a Counter.
int64_t CounterOf(ZVValueRef p_value)
{
    return static_cast<Counter *>(ZVCustomValueGetContentsPtr(static_cast<ZVCustomValueRef>(p_value)))->value;
}

// Entries are matched by position. Equality and hash both read the counter, so equal values have
// equal hashes, as interning needs.
const ZVCustomTypeCallbacks kCountingCallbacks = {
    0,
    [](ZVValueRef) { s_destroyed++; },
    nullptr,
    [](ZVValueRef p_value, ZVValueRef p_other) { return CounterOf(p_value) == CounterOf(p_other); },
    [](ZVValueRef p_value) { return ZVHashInt64(CounterOf(p_value)); },
    [](ZVValueRef p_value, ZVStringRef &r_description) {
        // Narrowed to int to match %d, which is enough for the single-digit counts used here.
        return ZVStringFormat(r_description, "<counter %d>", int(CounterOf(p_value)));
    },
    nullptr,
    nullptr,
};

// The one filled entry is the seventh, which answers ZVValueIsMutable; the type supplies no way to
// copy its values.
const ZVCustomTypeCallbacks kMutableCallbacks = {
    0, nullptr, nullptr, nullptr, nullptr, nullptr, [](ZVValueRef) { return true; }, nullptr,
};

class CustomValueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVCustomTypeInfoCreate(kZVNullTypeInfo, nullptr, m_plain));
        ASSERT_TRUE(ZVCustomTypeInfoCreate(kZVNullTypeInfo, &kCountingCallbacks, m_counting));
        s_destroyed = 0;
    }

    void TearDown() override
    {
        EXPECT_FALSE(ZVErrorIsPending());
        ZVValueRelease(m_plain);
        ZVValueRelease(m_counting);
    }

    // The caller owns the one reference returned. EXPECT is used because the ASSERT macros of
    // gtest need a function that returns void.
    ZVCustomValueRef Make(ZVTypeInfoRef p_type, int64_t p_count)
    {
        ZVCustomValueRef t_value = nullptr;
        EXPECT_TRUE(ZVValueCreateCustom(p_type, sizeof(Counter), t_value));
        static_cast<Counter *>(ZVCustomValueGetContentsPtr(t_value))->value = p_count;
        return t_value;
    }

    ZVTypeInfoRef m_plain = nullptr;
    ZVTypeInfoRef m_counting = nullptr;
};

TEST_F(CustomValueTest, NewValueHoldsItsTypeAndAZeroedPayload)
{
    ZVCustomValueRef t_value = nullptr;
    ASSERT_TRUE(ZVValueCreateCustom(m_plain, 24, t_value));
    EXPECT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeCustom);
    EXPECT_EQ(ZVValueGetRetainCount(t_value), 1u);
    EXPECT_EQ(ZVValueGetTypeInfo(t_value), m_plain);
    EXPECT_EQ(ZVCustomValueGetTypeInfo(t_value), m_plain);
    const unsigned char *t_payload = static_cast<unsigned char *>(ZVCustomValueGetContentsPtr(t_value));
    // The payload is cast to a struct holding an int64_t, so its address must be aligned for one.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t_payload) % alignof(int64_t), 0u);
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(t_payload[i], 0) << i;
    // The value keeps its type alive.
    EXPECT_GE(ZVValueGetRetainCount(m_plain), 2u);
    ZVValueRelease(t_value);
}

TEST_F(CustomValueTest, TypeWithoutCallbacksTakesTheDefaults)
{
    ZVCustomValueRef t_value = Make(m_plain, 7);
    // Same type and same payload as t_value, so a comparison by contents would call them equal.
    ZVCustomValueRef t_twin = Make(m_plain, 7);

    ZVValueRef t_copy = nullptr;
    ASSERT_TRUE(ZVValueCopy(t_value, t_copy));
    EXPECT_EQ(t_copy, t_value);
    // The copy is the same value retained once more, from 1 to 2, and the release below balances
    // it.
    EXPECT_EQ(ZVValueGetRetainCount(t_value), 2u);
    ZVValueRelease(t_copy);

    EXPECT_FALSE(ZVValueIsEqualTo(t_value, t_twin)) << "equality is identity";
    EXPECT_TRUE(ZVValueIsEqualTo(t_value, t_value));
    EXPECT_EQ(ZVValueHash(t_value), ZVHashPointer(t_value));
    EXPECT_FALSE(ZVValueIsMutable(t_value));
    EXPECT_FALSE(ZVValueIsUnique(t_value));

    ZVValueRef t_mutable = nullptr;
    EXPECT_FALSE(ZVValueMutableCopy(t_value, t_mutable));
    EXPECT_FALSE(ZVErrorIsPending());

    ZVAutoRelease<ZVStringRef> t_description;
    ASSERT_TRUE(ZVValueCopyDescription(t_value, t_description.Out()));
    char t_expected[64];
    snprintf(t_expected, sizeof(t_expected), "<custom: %p>", static_cast<void *>(t_value));
    EXPECT_EQ(Text(t_description), t_expected);

    ZVValueRelease(t_value);
    ZVValueRelease(t_twin);
}

TEST_F(CustomValueTest, CopyAndReleasePassesTheOnlyReferenceOn)
{
    ZVCustomValueRef t_value = Make(m_plain, 1);
    ZVValueRef t_copy = nullptr;
    ASSERT_TRUE(ZVValueCopyAndRelease(t_value, t_copy));
    EXPECT_EQ(t_copy, t_value);
    // The count stays at 1 because the caller's reference became the result's; releasing t_copy is
    // therefore the whole cleanup.
    EXPECT_EQ(ZVValueGetRetainCount(t_copy), 1u);
    ZVValueRelease(t_copy);
}

TEST_F(CustomValueTest, MutableValueWithoutCopyOperationCannotBeCopied)
{
    ZVTypeInfoRef t_type = nullptr;
    ASSERT_TRUE(ZVCustomTypeInfoCreate(kZVNullTypeInfo, &kMutableCallbacks, t_type));
    ZVCustomValueRef t_value = Make(t_type, 0);
    EXPECT_TRUE(ZVValueIsMutable(t_value));

    ZVValueRef t_copy = nullptr;
    // Other holders could see a mutable value change, so it is not shared in place of a copy.
    // Without a copy operation the answer is false alone.
    EXPECT_FALSE(ZVValueCopy(t_value, t_copy));
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(t_copy, nullptr);
    // A failed AndRelease keeps the caller's reference.
    EXPECT_FALSE(ZVValueCopyAndRelease(t_value, t_copy));
    EXPECT_EQ(ZVValueGetRetainCount(t_value), 1u);

    ZVValueRelease(t_value);
    ZVValueRelease(t_type);
}

TEST_F(CustomValueTest, CallbacksOfTheTypeDecideEqualityHashDescriptionAndDestruction)
{
    ZVCustomValueRef t_value = Make(m_counting, 5);
    ZVCustomValueRef t_twin = Make(m_counting, 5);
    ZVCustomValueRef t_other = Make(m_counting, 6);
    // Holds 5 like t_value, so the type alone makes the two unequal.
    ZVCustomValueRef t_plain = Make(m_plain, 5);

    EXPECT_TRUE(ZVValueIsEqualTo(t_value, t_twin));
    EXPECT_FALSE(ZVValueIsEqualTo(t_value, t_other));
    EXPECT_FALSE(ZVValueIsEqualTo(t_value, t_plain)) << "values of different types are never equal";
    EXPECT_EQ(ZVValueHash(t_value), ZVHashInt64(5));

    ZVAutoRelease<ZVStringRef> t_description;
    ASSERT_TRUE(ZVValueCopyDescription(t_other, t_description.Out()));
    EXPECT_EQ(Text(t_description), "<counter 6>");

    // Interning goes through the same equality and hash.
    ZVValueRef t_unique = nullptr, t_unique_twin = nullptr;
    // Both counters hold 5, so the two calls give one value, each with a reference of its own to
    // release.
    ASSERT_TRUE(ZVValueInter(t_value, t_unique));
    ASSERT_TRUE(ZVValueInter(t_twin, t_unique_twin));
    EXPECT_EQ(t_unique, t_unique_twin);
    ZVValueRelease(t_unique);
    ZVValueRelease(t_unique_twin);

    ZVValueRelease(t_value);
    ZVValueRelease(t_twin);
    ZVValueRelease(t_other);
    // One for each of the three counting values. Had interning kept a reference to one of them,
    // the count would stop at 2.
    EXPECT_EQ(s_destroyed, 3);
    ZVValueRelease(t_plain);
    EXPECT_EQ(s_destroyed, 3) << "the plain type has no destroy operation";
}

TEST_F(CustomValueTest, ValueOfANamedTypeAnswersThroughTheBoundType)
{
    ZVCustomTypeCallbacks t_callbacks = kCountingCallbacks;
    // With this flag a value counts as unique from its creation, without a call to ZVValueInter.
    t_callbacks.flags = kZVCustomTypeFlagUnique;
    ZVAutoRelease<ZVNameRef> t_name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("test.custom.Counter", 19, t_name.Out()));
    ZVTypeInfoRef t_named = nullptr;
    ASSERT_TRUE(ZVNamedCustomTypeInfoCreate(t_name, kZVNullTypeInfo, &t_callbacks, t_named));

    ZVCustomValueRef t_value = Make(t_named, 9);
    EXPECT_EQ(ZVValueGetTypeInfo(t_value), t_named);
    // One member is compared rather than the table, because the flags differ from those of
    // kCountingCallbacks.
    EXPECT_EQ(ZVValueGetCustomCallbacks(t_value)->describe, kCountingCallbacks.describe);
    EXPECT_TRUE(ZVValueIsUnique(t_value));
    // A value that is not custom has no callback table, so callers must expect null here.
    EXPECT_EQ(ZVValueGetCustomCallbacks(kZVNull), nullptr);

    ZVValueRelease(t_value);
    EXPECT_EQ(s_destroyed, 1);
    ZVValueRelease(t_named);
}
} // namespace
