/*
 * Checks how reads and writes of an object's properties find their table row, and how custom
 * properties pass through script handlers before they reach a store. The table tests search the
 * object table and a small derived table, kClipTable, directly. The dispatch tests use
 * ZVObjectGetProp and ZVObjectSetProp and judge them by value, context status and the text of
 * g_exec_errors. The custom property tests set a handler on the object, and its returned status
 * decides between the handler's answer, the store and failure. Error lists, message lock and
 * target are globals, so the fixture or the test has to reset them.
 */
#include "engine/objects/property_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object_properties.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_handler.h"
#include "engine/script/token.h"
#include "engine/script/variable.h"
#include "foundation/string_compare.h"
#include "tests/engine/objects/test_object.h"

namespace
{
// ---- A subclass table over the object table: altId overridden, playLoudness (41) added.

void GetFixedAltId(ZVExecContext &, void *, uint32_t &r_value)
{
    // A constant no object state produces, so a read that yields 77 can only have come through the
    // derived row.
    r_value = 77;
}

// Shared by the getter and setter below instead of a field of the object. No fixture resets it, so
// a test has to set it before it relies on the value.
uint32_t s_loudness = 0;

void GetLoudness(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = s_loudness;
}

void SetLoudness(ZVExecContext &, void *, uint32_t p_value)
{
    s_loudness = p_value;
}

// The rows must stay in ascending id order, here 41 before 225, as the object table's do. Neither
// row has an effective form or an element form. The second has no setter, which makes altId
// read-only for this class although the object table lets it be set.
const ZVPropertyInfo kClipRows[] = {
    {41, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetLoudness), ZVPropertyAccessorOf(SetLoudness),
     false, false, kZVPropertyChunkKindObject},
    {225, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetFixedAltId), nullptr, false, false,
     kZVPropertyChunkKindObject},
};
// Parent, row count and rows: the count is written by hand and has to change with kClipRows. A
// search that finds nothing in these two rows goes on in the object table.
const ZVPropertyTable kClipTable = {&kZVObjectPropertyTable, 2, kClipRows};

class ClipObject : public TestObject
{
  public:
    // The object differs from a plain TestObject in its chunk type, its name and the table it
    // returns, so differing results in the dispatch tests come from the table.
    ClipObject() : TestObject(kZVChunkTypeAudioClip, "audioclip") {}
    const ZVPropertyTable *GetPropertyTable() const override { return &kClipTable; }
};

// The ids that arise only from a modifier word before a base property.
bool HasNoKeyword(uint32_t p_id)
{
    // Ten ids in three closed ranges. 221 lies between the first two and is left out on purpose of
    // the check: it must have a keyword like any other id.
    return (p_id >= 218 && p_id <= 220) || (p_id >= 222 && p_id <= 224) || (p_id >= 357 && p_id <= 360);
}

bool IsPropertyKeywordId(uint32_t p_id)
{
    // A linear scan of the token table for factors. Class and id have to match in the same row; an
    // equal id under another token class does not count.
    const ZVTokenEntry *t_rows = kZVTokenTables[kZVTokenTableFactors];
    for (uint32_t i = 0; i < kZVTokenTableSizes[kZVTokenTableFactors]; i++)
        if (t_rows[i].token_class == kZVTokenClassProperty && t_rows[i].id == p_id)
            return true;
    return false;
}

std::string Text(ZVStringRef p_string)
{
    // A null string becomes a visible marker, so a failed comparison prints it and it can't be
    // mistaken for an empty text.
    return p_string != nullptr ? ZVStringGetCString(p_string) : std::string("<null>");
}

std::string ErrorText()
{
    // Holds the copied text until the function returns; Text has made its own std::string from it
    // by then.
    ZVAutoRelease<ZVStringRef> t_text;
    if (!g_exec_errors.CopyAsString(t_text.Out()))
        return "<failed>";
    return Text(t_text.Get());
}

// A context for a test object and the error lists emptied around each test.
class DispatchFixture : public PoolFixture
{
  protected:
    // The base fixture is set up first, before the object and the context are made. The lists are
    // emptied here as well as in TearDown, so errors left by a test outside this fixture can't
    // show up in ErrorText.
    void SetUp() override
    {
        PoolFixture::SetUp();
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        g_engine.lock_messages = false;
        object = new TestObject();
        context = new ZVExecContext(object, nullptr, nullptr);
    }
    // Undoes SetUp in reverse: the context goes before the object it was built with, and the base
    // fixture is torn down last. The message lock is released here too, because a failed ASSERT
    // leaves a test before its own reset. A test that gives its object away sets the pointer to
    // null, which delete ignores.
    void TearDown() override
    {
        delete context;
        delete object;
        g_exec_errors.Clear();
        g_engine.lock_messages = false;
        ZVExecFinalizeGlobals();
        PoolFixture::TearDown();
    }
    // The handler of the getProp message answers with a result, as "return" does.
    void AnswerWith(const char *p_value)
    {
        // The lambda keeps the pointer and not a copy of the text, so p_value has to outlive the
        // handler; the string literals passed by the tests do. It replaces whatever handler was
        // set before.
        object->handler = [p_value](TestObject *, const std::string &) {
            ZVExecGetResultVariable()->SetValue(ZVSTR(p_value));
            return kZVExecStatusNormal;
        };
    }
    // Converts the value to a string and leaves x_value as none, without releasing it separately,
    // so the caller can use the same variable for its next read and must not release it. The
    // converted string is released once its text is copied.
    std::string AsString(ZVExecValue &x_value)
    {
        ZVStringRef t_string;
        if (!ZVExecTypeConvert(*context, x_value.type, &x_value, kZVExecValueTypeStringRef, &t_string))
            return "<no string>";
        x_value = ZVExecValueMakeNone();
        std::string t_text = Text(t_string);
        ZVValueRelease(t_string);
        return t_text;
    }
    // Owned by the fixture and deleted in TearDown, unless a test hands the object to script
    // deletion and clears this pointer.
    TestObject *object = nullptr;
    ZVExecContext *context = nullptr;
};

using PropertyDispatchTest = DispatchFixture;
using CustomPropertyTest = DispatchFixture;
} // namespace

// ---- The object table.

TEST(ObjectPropertyTableTest, HasItsRowsSortedByIdWithConsistentForms)
{
    // The forms are collected in one pass over the rows and compared with each other in a second,
    // since the partner of a row may come later in the table.
    const ZVPropertyTable &t_table = kZVObjectPropertyTable;
    EXPECT_EQ(t_table.parent, nullptr);
    // Adding or removing a common property means changing this number. It is an ASSERT because the
    // checks after it assume the expected table.
    ASSERT_EQ(t_table.count, 157u);
    EXPECT_TRUE(ZVPropertyTableIsSorted(&t_table));

    // The key is id, effective form and element form. With the -1 used below for rows that serve
    // both forms, a plain and an effective row of one id are two entries, 0 and 1.
    std::set<std::tuple<uint32_t, int, bool>> t_forms;
    for (uint32_t i = 0; i < t_table.count; i++)
    {
        const ZVPropertyInfo &t_row = t_table.rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << ", id " << t_row.id);
        EXPECT_EQ(t_row.chunk_kind, uint32_t(kZVPropertyChunkKindObject));
        EXPECT_NE(t_row.getter, nullptr) << "every common property can be read";
        bool t_needs_info = t_row.type == kZVPropertyTypeEnum || t_row.type == kZVPropertyTypeOptionalEnum ||
                            t_row.type == kZVPropertyTypeCustom;
        // Checked in both directions: the enum, optional enum and custom types need a type_info,
        // and a row of another type must not carry one.
        EXPECT_EQ(t_row.type_info != nullptr, t_needs_info);
        EXPECT_FALSE(!t_row.has_effective && t_row.effective) << "an effective row without the flag";
        // -1: the row answers both forms.
        int t_effective = t_row.has_effective ? int(t_row.effective) : -1;
        // The insert reports false when the key is already there, which means two rows would
        // compete for the same request.
        EXPECT_TRUE(t_forms.insert({t_row.id, t_effective, t_row.array}).second) << "two rows serve one form";
        if (!HasNoKeyword(t_row.id))
        {
            // Ids without a keyword of their own are skipped, as the token table can't list them.
            EXPECT_TRUE(IsPropertyKeywordId(t_row.id)) << "the id of no property keyword";
        }
    }
    // A property with an effective form has both rows, and no row answers for both besides them.
    for (const auto &[t_id, t_effective, t_array] : t_forms)
    {
        if (t_effective < 0)
        {
            // An id with a -1 row may have neither a 0 nor a 1 row for the same array setting, or
            // a request would match two rows.
            EXPECT_EQ(t_forms.count({t_id, 0, t_array}) + t_forms.count({t_id, 1, t_array}), 0u) << t_id;
            continue;
        }
        // 1 - t_effective turns 0 into 1 and 1 into 0, so a plain row demands its effective
        // partner and the reverse.
        EXPECT_EQ(t_forms.count({t_id, 1 - t_effective, t_array}), 1u) << "the other form of " << t_id;
    }
    // A table without a match for anything still has to pass the order check.
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVEmptyPropertyTable));
}

TEST(PropertyTableFindTest, MatchesIdFormArrayAndChunkKind)
{
    // The first five fields after the label are the request and the expected hit; the last two
    // describe the row that comes back, which can differ from the request. Effective name is asked
    // for with effective true, yet its single row has effective false.
    struct Case
    {
        const char *what;
        uint32_t id;
        bool effective;
        bool array;
        uint32_t chunk_kind;
        bool found;
        bool found_effective;
        bool found_array;
    } const t_cases[] = {
        {"plain visible", kZVPropertyIdVisible, false, false, 0, true, false, false},
        {"effective visible", kZVPropertyIdVisible, true, false, 0, true, true, false},
        {"effective name through its single row", kZVPropertyIdName, true, false, 0, true, false, false},
        {"textStyle element", kZVPropertyIdTextStyle, false, true, 0, true, false, true},
        {"effective textStyle element", kZVPropertyIdTextStyle, true, true, 0, true, false, true},
        {"customKeys of the current set", kZVPropertyIdCustomKeys, false, false, 0, true, false, false},
        {"name has no element form", kZVPropertyIdName, false, true, 0, false, false, false},
        {"no text-range rows in the object table", kZVPropertyIdTextFont, false, false, 1, false, false, false},
        {"an id that no row has", 584, false, false, 0, false, false, false},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        const ZVPropertyInfo *t_row =
            ZVPropertyTableFind(&kZVObjectPropertyTable, t_case.id, t_case.effective, t_case.array, t_case.chunk_kind);
        // An ASSERT, so a wrong hit or miss ends the test here. Cases that expect a miss then
        // leave the loop body before the row is read.
        ASSERT_EQ(t_row != nullptr, t_case.found);
        if (t_row == nullptr)
            continue;
        EXPECT_EQ(t_row->id, t_case.id);
        EXPECT_EQ(t_row->effective, t_case.found_effective);
        EXPECT_EQ(t_row->array, t_case.found_array);
    }
}

TEST(PropertyTableFindTest, DerivedRowsWinAndBaseRowsAreInherited)
{
    const ZVPropertyInfo *t_alt = ZVPropertyTableFind(&kClipTable, kZVPropertyIdAltId, false, false, 0);
    ASSERT_NE(t_alt, nullptr);
    // Comparing addresses shows which table answered; the object table has an altId row with the
    // same id that would satisfy a comparison of ids.
    EXPECT_EQ(t_alt, &kClipRows[1]);
    // kClipRows has no row for visible, so this hit comes from the parent, and the requested form
    // is still honoured there.
    const ZVPropertyInfo *t_visible = ZVPropertyTableFind(&kClipTable, kZVPropertyIdVisible, true, false, 0);
    ASSERT_NE(t_visible, nullptr);
    EXPECT_TRUE(t_visible->effective);
    // The search goes from a table to its parent and not the other way: row 41 exists only in the
    // derived table.
    EXPECT_EQ(ZVPropertyTableFind(&kZVObjectPropertyTable, 41, false, false, 0), nullptr);
    EXPECT_EQ(ZVPropertyTableFind(&kZVEmptyPropertyTable, kZVPropertyIdVisible, false, false, 0), nullptr);
}

// ---- Table properties.

TEST_F(PropertyDispatchTest, UnknownAndReadOnlyPropertiesFailWithUnpositionedErrors)
{
    // hilitedLines belongs to fields: no row of a button's chain has it.
    ZVExecValue t_value = ZVExecValueMakeNone();
    // An id without a row in the chain makes the read return false and adds an error.
    EXPECT_FALSE(ZVObjectGetProp(object, *context, 0, 584, nullptr, false, t_value));
    // The whole text is compared, so a further error in the list would fail the check too. The
    // list is emptied afterwards to keep this entry out of the next comparison.
    EXPECT_EQ(ErrorText(), "348,0,0");
    g_exec_errors.Clear();

    EXPECT_FALSE(ZVObjectSetProp(object, *context, 0, kZVPropertyIdNumber, nullptr, false, ZVExecValueMakeUInt(3)));
    EXPECT_EQ(ErrorText(), "361,0,0");
    g_exec_errors.Clear();

    // The effective form of a property that has one is read-only.
    EXPECT_FALSE(ZVObjectSetProp(object, *context, 0, kZVPropertyIdVisible, nullptr, true, ZVExecValueMakeBool(false)));
    EXPECT_EQ(ErrorText(), "361,0,0");
    // The refused set must not have changed the object either, so the flag is looked at directly.
    EXPECT_TRUE(object->GetFlag(kZVObjectFlagVisible));
}

TEST_F(PropertyDispatchTest, ValuesGoThroughTheRowsConversions)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    ZVExecValue t_twelve = ZVExecValueMakeString(ZVSTR("12"));
    ZVExecValue t_word = ZVExecValueMakeString(ZVSTR("twelve"));
    // The set is given text and the read returns an unsigned number, so the conversion takes place
    // on the way in, according to the row's type. The sets do not take over the values: the test
    // releases both strings at the end.
    EXPECT_TRUE(ZVObjectSetProp(object, *context, 0, kZVPropertyIdAltId, nullptr, false, t_twelve));
    EXPECT_TRUE(ZVObjectGetProp(object, *context, 0, kZVPropertyIdAltId, nullptr, false, t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeUInt);
    EXPECT_EQ(t_value.uint_value, 12u);

    // A value that does not convert fails the set and leaves the property.
    EXPECT_FALSE(ZVObjectSetProp(object, *context, 0, kZVPropertyIdAltId, nullptr, false, t_word));
    // Read from the object itself, past the property code: the 12 of the earlier set is still
    // there after "twelve" was refused.
    EXPECT_EQ(object->GetAltId(), 12u);
    ZVExecValueRelease(t_twelve);
    ZVExecValueRelease(t_word);
}

TEST_F(PropertyDispatchTest, AnEmptyIndexReadsThePlainForm)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    // An empty index counts as no index, although the argument is not null. Only a name with text,
    // such as "bold" below, selects the element row.
    ASSERT_TRUE(ZVObjectGetProp(object, *context, 0, kZVPropertyIdTextStyle, kZVEmptyName, false, t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeStringRef) << "the plain form is a style text";
    ZVExecValueRelease(t_value);

    ASSERT_TRUE(ZVObjectGetProp(object, *context, 0, kZVPropertyIdTextStyle, ZVNAME("bold"), false, t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeBool) << "the element form is a flag";
    EXPECT_FALSE(t_value.bool_value);
}

TEST_F(PropertyDispatchTest, AFailingGetterFailsTheRead)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    // The element row exists, as the read of "bold" in the previous test shows, so the failure
    // comes from the getter that does not accept this name. It has to reach the caller three ways:
    // the return value, the context status and the error list.
    EXPECT_FALSE(ZVObjectGetProp(object, *context, 0, kZVPropertyIdTextStyle, ZVNAME("wobbly"), false, t_value));
    EXPECT_EQ(context->GetStatus(), kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "346,0,0");
}

TEST_F(PropertyDispatchTest, TheClassTableIsSearchedBeforeItsParents)
{
    // The context still belongs to the fixture's object. The table used is that of the object
    // passed to the call, not of the context's object.
    ClipObject *t_clip = new ClipObject();
    ZVExecValue t_value = ZVExecValueMakeNone();
    ASSERT_TRUE(ZVObjectGetProp(t_clip, *context, 0, kZVPropertyIdAltId, nullptr, false, t_value));
    EXPECT_EQ(t_value.uint_value, 77u);
    // The value passes through the 16-bit row to SetLoudness, which leaves 50 in the shared
    // variable.
    ASSERT_TRUE(ZVObjectSetProp(t_clip, *context, 0, 41, nullptr, false, ZVExecValueMakeUInt(50)));
    EXPECT_EQ(s_loudness, 50u);
    // Rows the class does not list come from the object table.
    ASSERT_TRUE(ZVObjectGetProp(t_clip, *context, 0, kZVPropertyIdBlendLevel, nullptr, false, t_value));
    EXPECT_EQ(t_value.uint_value, 0u);
    // The object table has no playLoudness.
    EXPECT_FALSE(ZVObjectGetProp(object, *context, 0, 41, nullptr, false, t_value));
    delete t_clip;
}

TEST_F(PropertyDispatchTest, TypedConveniencesConvertAndReportFailure)
{
    uint32_t t_unsigned = 0;
    // The typed setters are called without a result to test, so success is read from the context's
    // status. The typed getters return a bool.
    ZVObjectSetIntegerProp(object, *context, 0, kZVPropertyIdBlendLevel, false, 30);
    ASSERT_EQ(context->GetStatus(), kZVExecStatusNormal);
    ASSERT_TRUE(ZVObjectGetUnsignedProp(object, *context, 0, kZVPropertyIdBlendLevel, false, t_unsigned));
    EXPECT_EQ(t_unsigned, 30u);

    ZVAutoRelease<ZVStringRef> t_string;
    // The same property that was read as the number 30 is converted to text on request; the
    // caller's type decides, not the row's.
    ASSERT_TRUE(ZVObjectGetStringProp(object, *context, 0, kZVPropertyIdBlendLevel, false, t_string.Out()));
    EXPECT_EQ(Text(t_string), "30");

    ZVPoint t_point = {10, 20};
    // Setting topLeft from {10, 20} moves the object's rectangle to x 10 and y 20.
    ZVObjectSetPointProp(object, *context, 0, kZVPropertyIdTopLeft, false, &t_point);
    EXPECT_EQ(object->GetRect().x, 10);
    EXPECT_EQ(object->GetRect().y, 20);

    // A read-only property: the set reports through the status.
    ZVObjectSetBooleanProp(object, *context, 0, kZVPropertyIdEncoding, false, true);
    EXPECT_EQ(context->GetStatus(), kZVExecStatusError);
}

// ---- Custom properties.

TEST_F(CustomPropertyTest, AGetPropHandlerAnswersForTheProperty)
{
    // The handler answers through the result variable and a normal status; the read then takes
    // that result as its value.
    AnswerWith("42");
    ZVExecValue t_value = ZVExecValueMakeNone();
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("myProp"), nullptr, 0, t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeValueRef);
    EXPECT_EQ(AsString(t_value), "42");
    // One read sends one message, and with an empty set name the message carries the name of the
    // property.
    ASSERT_EQ(object->received.size(), 1u);
    EXPECT_EQ(object->received[0], "myProp");
}

TEST_F(CustomPropertyTest, ASetNameBecomesTheMessage)
{
    AnswerWith("x");
    ZVExecValue t_value = ZVExecValueMakeNone();
    // With a set name given, the message is named after the set, so a handler sees "mySet" where
    // it would otherwise see "myProp".
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, ZVNAME("mySet"), ZVNAME("myProp"), nullptr, 0, t_value));
    ZVExecValueRelease(t_value);
    ASSERT_EQ(object->received.size(), 1u);
    EXPECT_EQ(object->received[0], "mySet");
}

TEST_F(CustomPropertyTest, UnansweredOrPassedReadsTheStoredValueOrEmpty)
{
    for (ZVExecStatus t_status : {kZVExecStatusNotHandled, kZVExecStatusPass})
    {
        object->handler = [t_status](TestObject *, const std::string &) {
            // The result is filled in although the status does not claim an answer. The read has
            // to go by the status and ignore this text.
            ZVExecGetResultVariable()->SetValue(ZVSTR("ignored"));
            return t_status;
        };
        ZVExecValue t_value = ZVExecValueMakeNone();
        ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("neverSet"), nullptr, 0, t_value));
        // A property that was never stored reads as an empty string and still counts as a success.
        // Its type is a string here, while handler answers and stored values arrive as value refs.
        EXPECT_EQ(t_value.type, kZVExecValueTypeStringRef);
        EXPECT_EQ(AsString(t_value), "");
    }
}

TEST_F(CustomPropertyTest, AFailingHandlerFailsTheReadAndTheWrite)
{
    // An error status is neither an answer nor a pass: the read does not fall back to the store,
    // and the write reports failure.
    object->handler = [](TestObject *, const std::string &) { return kZVExecStatusError; };
    ZVExecValue t_value = ZVExecValueMakeNone();
    EXPECT_FALSE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_FALSE(ZVObjectSetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0,
                                       ZVExecValueMakeInt(1)));
}

TEST_F(CustomPropertyTest, AHandledSetPropSucceedsWithoutTheStore)
{
    // A normal status means the handler has dealt with the set. That the store stays untouched is
    // checked in UnansweredSetsStoreAndAnsweredSetsKeepTheOldValue.
    object->handler = [](TestObject *, const std::string &) { return kZVExecStatusNormal; };
    EXPECT_TRUE(ZVObjectSetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0,
                                      ZVExecValueMakeInt(1)));
    ASSERT_EQ(object->received.size(), 1u);
    EXPECT_EQ(object->received[0], "p");
}

TEST_F(CustomPropertyTest, LockedMessagesAndElementPathsSendNothing)
{
    AnswerWith("from the handler");
    g_engine.lock_messages = true;
    ZVExecValue t_value = ZVExecValueMakeNone();
    // With messages locked the handler is not asked, and as nothing is stored yet the read gives
    // an empty string.
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_EQ(AsString(t_value), "");
    ZVObjectSetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, ZVExecValueMakeInt(1));
    g_engine.lock_messages = false;

    // One element below the property. The lock is off again at this point, so the missing message
    // is due to the path, and both calls report failure.
    ZVNameRef t_path[1] = {ZVNAME("deeper")};
    EXPECT_FALSE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), t_path, 1, t_value));
    EXPECT_FALSE(ZVObjectSetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), t_path, 1,
                                       ZVExecValueMakeInt(1)));
    // Covers the four calls above together: two under the lock and two with a path.
    EXPECT_TRUE(object->received.empty());
}

TEST_F(CustomPropertyTest, AGetPropHandlerReadingItsOwnPropertyDoesNotCallItself)
{
    ZVScriptHandlerList t_list;
    // The handler is parsed from real script text because the context needs a ZVScriptHandler to
    // name as the running one. The list is declared before the context that points into it, so it
    // is destroyed after it.
    ASSERT_TRUE(t_list.ParseString(object, ZVSTR("getProp myProp\nend myProp\n")));
    ZVScriptHandler *t_handler = t_list.FindInKind(kZVScriptHandlerKindGetProp, ZVNAME("myProp"));
    ASSERT_NE(t_handler, nullptr);
    // Would answer and be recorded if a message were sent, so the empty list of received messages
    // below proves that none was.
    AnswerWith("recursed");

    // The running handler of the object is the getProp handler of myProp: the read goes to the store.
    ZVExecContext t_inside(object, &t_list, t_handler);
    ZVExecValue t_value = ZVExecValueMakeNone();
    // Spelled in capitals to show that the running handler's name is compared without regard to
    // case.
    ASSERT_TRUE(ZVObjectGetCustomProp(object, t_inside, kZVEmptyName, ZVNAME("MYPROP"), nullptr, 0, t_value));
    ZVExecValueRelease(t_value);
    EXPECT_TRUE(object->received.empty());

    // Another property, or the same handler running for another object, still sends.
    ASSERT_TRUE(ZVObjectGetCustomProp(object, t_inside, kZVEmptyName, ZVNAME("otherProp"), nullptr, 0, t_value));
    ZVExecValueRelease(t_value);
    EXPECT_EQ(object->received.size(), 1u);
}

TEST_F(CustomPropertyTest, TheTargetIsTheObjectDuringTheMessageAndRestoredAfter)
{
    TestObject *t_other = new TestObject();
    // Gives the target a known earlier value, so that restoring it can be told apart from clearing
    // it.
    ZVEngineSetTarget(t_other, nullptr);
    ZVObject *t_seen = nullptr;
    object->handler = [&t_seen](TestObject *, const std::string &) {
        // Sampled inside the handler, as this is the only moment when the temporary target can be
        // seen.
        t_seen = ZVEngineGetTargetObject();
        return kZVExecStatusNotHandled;
    };
    ZVExecValue t_value = ZVExecValueMakeNone();
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    ZVExecValueRelease(t_value);
    EXPECT_EQ(t_seen, object);
    EXPECT_EQ(ZVEngineGetTargetObject(), t_other);
    // Cleared before t_other is deleted, or the global target would point to a destroyed object.
    ZVEngineSetTarget(nullptr, nullptr);
    delete t_other;
}

TEST_F(CustomPropertyTest, UnansweredSetsStoreAndAnsweredSetsKeepTheOldValue)
{
    ZVExecValue t_one = ZVExecValueMakeString(ZVSTR("one"));
    ZVExecValue t_two = ZVExecValueMakeString(ZVSTR("two"));
    // No handler is set, so the set goes unanswered and the value is stored.
    ASSERT_TRUE(ZVObjectSetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_one));
    ZVExecValue t_value = ZVExecValueMakeNone();
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeValueRef);
    EXPECT_EQ(AsString(t_value), "one");

    // A setProp handler that does not pass takes the value itself: the set keeps "one".
    object->handler = [](TestObject *, const std::string &) { return kZVExecStatusNormal; };
    ASSERT_TRUE(ZVObjectSetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_two));
    // The handler has to go before the read, since its normal status would be taken as an answer
    // to getProp as well.
    object->handler = nullptr;
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_EQ(AsString(t_value), "one");

    // One that passes lets the store happen; a getProp handler that answers hides the stored value.
    object->handler = [](TestObject *, const std::string &) { return kZVExecStatusPass; };
    ASSERT_TRUE(ZVObjectSetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_two));
    AnswerWith("handler");
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_EQ(AsString(t_value), "handler");
    // The lock keeps the getProp handler out of the read, which uncovers the stored "two". It
    // stays on for the rest of the test, so the named set below is also read from the store;
    // TearDown releases it.
    g_engine.lock_messages = true;
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_EQ(AsString(t_value), "two");

    // A named set is its own store.
    ASSERT_TRUE(ZVObjectSetCustomProp(object, *context, ZVNAME("other"), ZVNAME("p"), nullptr, 0, t_one));
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, ZVNAME("other"), ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_EQ(AsString(t_value), "one");
    // The same property name in the default set still holds "two", although "one" was just stored
    // under "other".
    ASSERT_TRUE(ZVObjectGetCustomProp(object, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_value));
    EXPECT_EQ(AsString(t_value), "two");
    ZVExecValueRelease(t_one);
    ZVExecValueRelease(t_two);
}

TEST_F(CustomPropertyTest, ASetPropHandlerThatDeletesTheObjectLeavesNothingStored)
{
    // Keeps the pointer for the checks after the fixture's own member has been cleared.
    TestObject *t_victim = object;
    object->handler = [](TestObject *p_object, const std::string &) {
        p_object->DeleteByScript();
        return kZVExecStatusPass;
    };
    ZVExecValue t_one = ZVExecValueMakeInt(1);
    // A pass would normally lead to the store, but the object was deleted during the message, so
    // the set fails and no property set is created on it.
    EXPECT_FALSE(ZVObjectSetCustomProp(t_victim, *context, kZVEmptyName, ZVNAME("p"), nullptr, 0, t_one));
    EXPECT_EQ(t_victim->GetCustomPropertySets(), nullptr);
    // The pools destroy it when they are shut down.
    object = nullptr;
}
