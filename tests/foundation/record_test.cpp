// Records: field conformance and its errors, caseless field names, copies, the array encoding.
#include <gtest/gtest.h>

#include <string>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/record.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"

namespace
{
// A record type {x: number, y: string}, made once per test.
class RecordTest : public ::testing::Test
{
  protected:
    // The fixture holds one reference to each of these values for the whole test, and the tests
    // borrow them. Because a value is the same object throughout, the tests can check with
    // EXPECT_EQ on references that a record hands back the very value put in.
    void SetUp() override
    {
        // The order here matters: x is field 1 and y is field 2 in error messages, in value lists
        // passed to create, and in iteration.
        ZVRecordTypeFieldInfo t_fields[] = {{ZVNAME("x"), kZVNumberTypeInfo}, {ZVNAME("y"), kZVStringTypeInfo}};
        ASSERT_TRUE(ZVRecordTypeInfoCreate(t_fields, 2, m_type));
        ASSERT_TRUE(ZVNumberCreateWithInteger(1, m_one));
        ASSERT_TRUE(ZVNumberCreateWithInteger(2, m_two));
        ASSERT_TRUE(ZVStringCreateWithCString("a", m_a));
    }

    // A test that provokes an error must take it out with CatchMessage before it ends, or the
    // pending check here fails it. The reset then keeps a leftover error from reaching the next
    // test.
    void TearDown() override
    {
        ZVValueRelease(m_a);
        ZVValueRelease(m_two);
        ZVValueRelease(m_one);
        ZVValueRelease(m_type);
        EXPECT_FALSE(ZVErrorIsPending());
        ZVErrorReset();
    }

    // The pending error's message, which the test takes out of the slot.
    static std::string CatchMessage(ZVErrorRef *r_error = nullptr)
    {
        ZVErrorRef t_error = nullptr;
        // An empty slot gives "<no error>", which differs from an error whose message is empty. In
        // that case r_error is not written, so callers start theirs at nullptr and assert on it.
        if (!ZVErrorCatch(t_error))
            return "<no error>";
        // The text is copied into a std::string before the error may be released, so what is
        // returned does not depend on the error staying alive.
        std::string t_message = ZVStringGetCString(ZVErrorGetMessage(t_error));
        // With r_error the reference passes to the caller, who must release it; without it the
        // error is released here.
        if (r_error != nullptr)
            *r_error = t_error;
        else
            ZVValueRelease(t_error);
        return t_message;
    }

    // The caller owns the record returned, x being 1 and y being "a". EXPECT is used because a
    // fatal ASSERT cannot appear in a function that returns a value; if creation fails the result
    // is null.
    ZVRecordRef Valid()
    {
        ZVValueRef t_values[] = {m_one, m_a};
        ZVRecordRef t_record = nullptr;
        EXPECT_TRUE(ZVRecordCreate(m_type, t_values, 2, t_record));
        return t_record;
    }

    ZVTypeInfoRef m_type = nullptr;
    ZVNumberRef m_one = nullptr;
    ZVNumberRef m_two = nullptr;
    ZVStringRef m_a = nullptr;
};

TEST_F(RecordTest, CreateChecksEveryFieldAgainstItsType)
{
    ZVAutoRelease<ZVRecordRef> t_record(Valid());
    EXPECT_FALSE(ZVRecordIsMutable(t_record));
    EXPECT_EQ(ZVValueGetTypeInfo(t_record), m_type);

    // Values beyond the field count are ignored.
    ZVValueRef t_extra[] = {m_one, m_a, m_two};
    ZVAutoRelease<ZVRecordRef> t_longer;
    // Three values are offered to a type of two fields, and m_two in third place neither fails the
    // call nor makes the record differ from the one built from two.
    ASSERT_TRUE(ZVRecordCreate(m_type, t_extra, 3, t_longer.Out()));
    EXPECT_TRUE(ZVValueIsEqualTo(t_longer, t_record));

    // The number sits at index 1, where y wants a string. The message counts fields from one, so
    // it names field 2.
    ZVValueRef t_wrong[] = {m_one, m_two};
    ZVRecordRef t_untouched = nullptr;
    EXPECT_FALSE(ZVRecordCreate(m_type, t_wrong, 2, t_untouched));
    EXPECT_EQ(t_untouched, nullptr);
    ZVErrorRef t_error = nullptr;
    std::string t_message = CatchMessage(&t_error);
    ASSERT_NE(t_error, nullptr);
    EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVGenericErrorTypeInfo);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the text that follows the prefix is shown on failure but not pinned.
    EXPECT_EQ(t_message.rfind("record field 2 does not conform to target type ", 0), 0u) << t_message;
    ZVValueRef t_field = nullptr, t_field_type = nullptr;
    // The error's info array carries the refused value under "field" and the type it was held to
    // under "type". It is reached through t_error, so the error is released only after both
    // lookups.
    ASSERT_TRUE(ZVArrayFetchValue(ZVErrorGetInfo(t_error), false, ZVNAME("field"), t_field));
    EXPECT_EQ(t_field, m_two);
    ASSERT_TRUE(ZVArrayFetchValue(ZVErrorGetInfo(t_error), false, ZVNAME("type"), t_field_type));
    EXPECT_EQ(t_field_type, kZVStringTypeInfo);
    ZVValueRelease(t_error);

    // With a count of 1 the list stops before y, so the call fails for want of a field and not for
    // the wrong type at index 1.
    EXPECT_FALSE(ZVRecordCreate(m_type, t_wrong, 1, t_untouched));
    EXPECT_EQ(CatchMessage(), "record does not conform to target type: not enough fields");
}

TEST_F(RecordTest, FieldNamesMatchCaselessly)
{
    ZVAutoRelease<ZVRecordRef> t_record(Valid());
    ZVValueRef t_value = nullptr;
    ASSERT_TRUE(ZVRecordFetchValue(t_record, ZVNAME("X"), t_value));
    EXPECT_EQ(t_value, m_one);
    ASSERT_TRUE(ZVRecordFetchValue(t_record, ZVNAME("y"), t_value));
    EXPECT_EQ(t_value, m_a);
    // An unknown name gives false and raises nothing, which the check in TearDown confirms.
    EXPECT_FALSE(ZVRecordFetchValue(t_record, ZVNAME("z"), t_value));
}

TEST_F(RecordTest, StoreRefusesValuesThatDoNotConform)
{
    ZVAutoRelease<ZVRecordRef> t_record;
    // A mutable record is made without values: its fields start at kZVNull and are not checked
    // against their types yet.
    ASSERT_TRUE(ZVRecordCreateMutable(m_type, t_record.Out()));
    ZVValueRef t_value = nullptr;
    ASSERT_TRUE(ZVRecordFetchValue(t_record, ZVNAME("x"), t_value));
    EXPECT_EQ(t_value, kZVNull);

    ASSERT_TRUE(ZVRecordStoreValue(t_record, ZVNAME("X"), m_two));
    EXPECT_FALSE(ZVRecordStoreValue(t_record, ZVNAME("x"), m_a));
    ZVErrorRef t_error = nullptr;
    // The refused store does raise an error, but one with an empty message; had none been pending
    // this would be "<no error>".
    EXPECT_EQ(CatchMessage(&t_error), "");
    ASSERT_NE(t_error, nullptr);
    EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVGenericErrorTypeInfo);
    ZVValueRelease(t_error);
    // The failed store left the field alone, so x still holds the 2 stored before it.
    ASSERT_TRUE(ZVRecordFetchValue(t_record, ZVNAME("x"), t_value));
    EXPECT_EQ(t_value, m_two);

    // No such field: an answer, not an error.
    EXPECT_FALSE(ZVRecordStoreValue(t_record, ZVNAME("z"), m_two));
    EXPECT_FALSE(ZVErrorIsPending());

    // An immutable record is shared by retaining it, so it takes no stores.
    ZVAutoRelease<ZVRecordRef> t_fixed(Valid());
    EXPECT_FALSE(ZVRecordStoreValue(t_fixed, ZVNAME("x"), m_two));
    EXPECT_FALSE(ZVErrorIsPending());
    ASSERT_TRUE(ZVRecordFetchValue(t_fixed, ZVNAME("x"), t_value));
    EXPECT_EQ(t_value, m_one);
}

TEST_F(RecordTest, OnlyTheSoleReferenceFreezesWithoutValidation)
{
    ZVRecordRef t_record = nullptr;
    ASSERT_TRUE(ZVRecordCreateMutable(m_type, t_record));
    ASSERT_TRUE(ZVRecordStoreValue(t_record, ZVNAME("x"), m_two));

    // Shared, the copy is made with create, which sees y still undefined.
    ZVRecordRef t_copy = nullptr;
    // This copy leaves the caller's reference in place, so the source cannot simply be frozen and
    // a new record has to pass the field checks. x holds 2, but y is still kZVNull.
    EXPECT_FALSE(ZVRecordCopy(t_record, t_copy));
    EXPECT_EQ(CatchMessage().rfind("record field <null> does not conform", 0), 0u);

    ZVRecordRef t_frozen = nullptr;
    // The caller's only reference is given up here, so the same object turns immutable in place
    // and the unset y is not checked. t_frozen now carries that one reference, and t_record must
    // not be released as well.
    ASSERT_TRUE(ZVRecordCopyAndRelease(t_record, t_frozen));
    EXPECT_EQ(t_frozen, t_record);
    EXPECT_FALSE(ZVRecordIsMutable(t_frozen));
    ZVValueRelease(t_frozen);

    // A mutable copy is always a new record, validated.
    ZVRecordRef t_valid = Valid();
    ZVRecordRef t_mutable = nullptr;
    // The call uses up t_valid's reference even though the result is a new record, so only
    // t_mutable is left to release.
    ASSERT_TRUE(ZVRecordMutableCopyAndRelease(t_valid, t_mutable));
    EXPECT_TRUE(ZVRecordIsMutable(t_mutable));
    ASSERT_TRUE(ZVRecordStoreValue(t_mutable, ZVNAME("x"), m_two));
    ZVValueRelease(t_mutable);
}

TEST_F(RecordTest, EqualRecordsHashAlikeAndHaveNoDescription)
{
    // Two separate calls give two objects, so the equality below has to come from their fields and
    // not from their being one record.
    ZVAutoRelease<ZVRecordRef> t_first(Valid()), t_second(Valid());
    EXPECT_NE(t_first.Get(), t_second.Get());
    EXPECT_TRUE(ZVValueIsEqualTo(t_first, t_second));
    EXPECT_EQ(ZVValueHash(t_first), ZVValueHash(t_second));

    ZVAutoRelease<ZVRecordRef> t_other;
    ASSERT_TRUE(ZVRecordCreateMutable(m_type, t_other.Out()));
    // x agrees with t_first and y is left at kZVNull, so one differing field is enough to make the
    // records unequal.
    ASSERT_TRUE(ZVRecordStoreValue(t_other, ZVNAME("x"), m_one));
    EXPECT_FALSE(ZVValueIsEqualTo(t_first, t_other));

    ZVStringRef t_description = nullptr;
    // False with nothing pending means that there is no description to give, not that making one
    // went wrong.
    EXPECT_FALSE(ZVValueCopyDescription(t_first, t_description));
    EXPECT_EQ(t_description, nullptr);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST_F(RecordTest, ArrayEncodingRoundTripsAndAMissingFieldFailsQuietly)
{
    ZVAutoRelease<ZVRecordRef> t_record(Valid());
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVRecordEncodeAsArray(t_record, t_array.Out()));
    EXPECT_FALSE(ZVArrayIsMutable(t_array));
    EXPECT_EQ(ZVArrayGetCount(t_array), 2u);
    ZVValueRef t_value = nullptr;
    // The array is keyed by field name, and with false as the second argument the key "Y" finds
    // the entry for y.
    ASSERT_TRUE(ZVArrayFetchValue(t_array, false, ZVNAME("Y"), t_value));
    EXPECT_EQ(t_value, m_a);

    ZVAutoRelease<ZVRecordRef> t_decoded;
    ASSERT_TRUE(ZVRecordDecodeFromArray(t_array, m_type, t_decoded.Out()));
    EXPECT_FALSE(ZVRecordIsMutable(t_decoded));
    EXPECT_TRUE(ZVValueIsEqualTo(t_decoded, t_record));

    ZVAutoRelease<ZVArrayRef> t_partial;
    ASSERT_TRUE(ZVArrayCreateMutable(t_partial.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_partial, false, ZVNAME("X"), m_one));
    ZVRecordRef t_untouched = nullptr;
    // The array has nothing for y, so there is no record to make: the result is false, the out
    // parameter stays null and no error is raised.
    EXPECT_FALSE(ZVRecordDecodeFromArray(t_partial, m_type, t_untouched));
    EXPECT_EQ(t_untouched, nullptr);
    EXPECT_FALSE(ZVErrorIsPending());

    // A value of the wrong type under a field's name fails as the store does.
    ASSERT_TRUE(ZVArrayStoreValue(t_partial, false, ZVNAME("y"), m_two));
    // Both fields now have an entry, but y's is the number 2, so this time an error is pending.
    // Its message is empty, as with the refused store.
    EXPECT_FALSE(ZVRecordDecodeFromArray(t_partial, m_type, t_untouched));
    EXPECT_EQ(CatchMessage(), "");
}

TEST_F(RecordTest, IterationWalksTheFieldsInOrder)
{
    ZVAutoRelease<ZVRecordRef> t_record(Valid());
    uint32_t t_position = 0;
    ZVNameRef t_field = nullptr;
    ZVValueRef t_value = nullptr;
    ASSERT_TRUE(ZVRecordIterate(t_record, t_position, t_field, t_value));
    // Names are compared by reference, which relies on ZVNAME giving the same name for the same
    // text each time.
    EXPECT_EQ(t_field, ZVNAME("x"));
    EXPECT_EQ(t_value, m_one);
    ASSERT_TRUE(ZVRecordIterate(t_record, t_position, t_field, t_value));
    EXPECT_EQ(t_field, ZVNAME("y"));
    EXPECT_EQ(t_value, m_a);
    // The position moves on by one for each field given, and the call that finds no more leaves it
    // at 2, the field count.
    EXPECT_FALSE(ZVRecordIterate(t_record, t_position, t_field, t_value));
    EXPECT_EQ(t_position, 2u);
}
} // namespace
