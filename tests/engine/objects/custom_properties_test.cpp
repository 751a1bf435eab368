/*
 * Checks the named sets of custom properties that an object carries, first in memory and then
 * through the stack file formats. The sets form a linked list whose front is the current set, so
 * many tests compare the order of names to learn both what exists and what is current. Store and
 * Fetch go through the calls that take a set name and a key, while the stream tests save one
 * object's sets to bytes and load them into a fresh object. The older formats spread the sets over
 * several pieces, which must be loaded in the order of a stack file: the default set, the tagged
 * section, then the trailing records.
 */
#include "engine/objects/custom_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/legacy_helpers.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "engine/script/exec_value.h"
#include "engine/objects/object_stream.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "tests/engine/objects/test_object.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Turns a null C string into "", since a std::string cannot be made from null. A text with a zero
// byte inside would be cut there.
std::string Text(ZVStringRef p_string)
{
    const char *t_text = ZVStringGetCString(p_string);
    return t_text != nullptr ? t_text : "";
}

ZVNameRef Name(const char *p_text)
{
    return ZVNAME(p_text);
}

// The names of an object's sets in list order, the default set as "".
std::vector<std::string> SetNames(ZVObject *p_object)
{
    std::vector<std::string> t_names;
    // The front of the list is the current set, so the order of the names is part of what callers
    // compare.
    for (ZVCustomPropertySet *t_set = p_object->GetCustomPropertySets(); t_set != nullptr; t_set = t_set->GetNext())
        t_names.push_back(Text(ZVNameGetString(t_set->GetName())));
    return t_names;
}

// Gives a test one bare object and one script context. The helpers work on m_object unless another
// object is passed, which is how copies and loaded objects are checked with the same calls.
class CustomPropertiesTest : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        m_object = new TestObject();
        m_context = new ZVExecContext(nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The object and the context go before the base fixture is torn down, the reverse of the
        // order in SetUp.
        delete m_context;
        delete m_object;
        PoolFixture::TearDown();
    }

    // A custom property as a script writes it: set name and key.
    void Store(const char *p_set, const char *p_key, const char *p_value, ZVObject *p_object = nullptr)
    {
        ZVExecValue t_value = ZVExecValueMakeString(ZVSTR(p_value));
        EXPECT_TRUE(ZVObjectSetCustomProp(p_object != nullptr ? p_object : m_object, *m_context, Name(p_set),
                                          Name(p_key), nullptr, 0, t_value));
        // Storing does not take over the caller's value, so it is released here.
        ZVExecValueRelease(t_value);
    }
    std::string Fetch(const char *p_set, const char *p_key, ZVObject *p_object = nullptr)
    {
        ZVExecValue t_value = ZVExecValueMakeNone();
        // A missing set or key is no failure: the call still succeeds and the value converts to an
        // empty text. Fetch therefore answers "" both for a missing key and for a key with an
        // empty value, and a test that must tell them apart has to count the entries.
        EXPECT_TRUE(ZVObjectGetCustomProp(p_object != nullptr ? p_object : m_object, *m_context, Name(p_set),
                                          Name(p_key), nullptr, 0, t_value));
        ZVStringRef t_text = nullptr;
        EXPECT_TRUE(ZVExecValueConvertCopy(*m_context, t_value, kZVExecValueTypeStringRef, &t_text));
        ZVExecValueRelease(t_value);
        // The text is copied into a std::string before its reference is released.
        std::string t_result = Text(t_text);
        ZVValueRelease(t_text);
        return t_result;
    }
    // The names as the property gives them, one to a line. Unlike SetNames it leaves out the
    // default set, so an object with just that set answers "".
    std::string SetNamesProperty(ZVObject *p_object = nullptr)
    {
        ZVStringRef t_lines = nullptr;
        EXPECT_TRUE(ZVObjectGetPropertySetNames(p_object != nullptr ? p_object : m_object, t_lines));
        std::string t_text = Text(t_lines);
        ZVValueRelease(t_lines);
        return t_text;
    }
    // The keys come in the array's own order, which callers must not rely on.
    std::string Keys(ZVCustomPropertySet *p_set)
    {
        ZVStringRef t_keys = nullptr;
        EXPECT_TRUE(ZVCustomPropertySetGetKeys(p_set, t_keys));
        std::string t_text = Text(t_keys);
        ZVValueRelease(t_keys);
        return t_text;
    }

    TestObject *m_object = nullptr;
    ZVExecContext *m_context = nullptr;
};
} // namespace

TEST_F(CustomPropertiesTest, NewObjectHasEmptyCurrentSetAndNoSets)
{
    EXPECT_TRUE(ZVNameIsEmpty(ZVObjectGetCurrentPropertySetName(m_object)));
    EXPECT_EQ(SetNamesProperty(), "");
    EXPECT_FALSE(ZVObjectHasCustomProperties(m_object));
    ZVCustomPropertySet *t_set = nullptr;
    // Finding does not create a set, not even the default one, in contrast to
    // ZVObjectEnsureCustomPropertySet.
    EXPECT_FALSE(ZVObjectFindCustomPropertySet(m_object, kZVEmptyName, true, t_set));
    EXPECT_EQ(Fetch("", "anything"), "");
}

TEST_F(CustomPropertiesTest, SettingTheCurrentSetCreatesDefaultAndNamedSets)
{
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, Name("Colors")));
    // Choosing a named set on a bare object makes two sets: the default one, and "Colors", which
    // goes in front of it as the current set.
    EXPECT_EQ(SetNames(m_object), (std::vector<std::string>{"Colors", ""}));
    EXPECT_EQ(Text(ZVNameGetString(ZVObjectGetCurrentPropertySetName(m_object))), "Colors");
    EXPECT_EQ(SetNamesProperty(), "Colors");
    // Switching back moves the default set to the front; the named set stays.
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, kZVEmptyName));
    EXPECT_EQ(SetNames(m_object), (std::vector<std::string>{"", "Colors"}));
    // The same name in another case is the same set.
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, Name("colors")));
    // The set keeps the spelling it was made with, "Colors", though it was asked for as "colors".
    EXPECT_EQ(SetNames(m_object), (std::vector<std::string>{"Colors", ""}));
}

TEST_F(CustomPropertiesTest, EnsureLinksANewSetAfterTheCurrentOne)
{
    ZVCustomPropertySet *t_set = nullptr;
    ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(m_object, Name("a"), false, t_set));
    ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(m_object, Name("b"), false, t_set));
    // The first call also made the default set, which is current and stays in front. "a" went in
    // behind it, and then "b" went directly behind the front too, ahead of "a".
    EXPECT_EQ(SetNames(m_object), (std::vector<std::string>{"", "b", "a"}));
    ZVCustomPropertySet *t_found = nullptr;
    ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(m_object, Name("A"), false, t_found));
    // "A" matched the set "a", so nothing was added.
    EXPECT_EQ(SetNames(m_object).size(), 3u);
    // With current-if-empty the empty name is whichever set is current.
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, Name("a")));
    ASSERT_TRUE(ZVObjectFindCustomPropertySet(m_object, kZVEmptyName, true, t_set));
    // "a" is current here, so the empty name stands for it, and both searches give the very same
    // set object. With the flag off, the empty name below means the default set itself, wherever
    // it is in the list.
    EXPECT_EQ(t_set, t_found);
    ASSERT_TRUE(ZVObjectFindCustomPropertySet(m_object, kZVEmptyName, false, t_set));
    EXPECT_TRUE(t_set->IsDefault());
}

TEST_F(CustomPropertiesTest, ValuesAreFoundBySetNameAndKey)
{
    Store("", "size", "big");
    Store("uk", "colour", "red");
    Store("US", "colour", "blue");
    EXPECT_EQ(Fetch("", "size"), "big");
    EXPECT_EQ(Fetch("uk", "colour"), "red");
    // Stored under "US" and found under "us": set names ignore case.
    EXPECT_EQ(Fetch("us", "colour"), "blue");
    // A set does not fall back on the default set, which does have the key "size".
    EXPECT_EQ(Fetch("uk", "size"), "");
    EXPECT_EQ(Fetch("fr", "colour"), "");
    EXPECT_TRUE(ZVObjectHasCustomProperties(m_object));
}

TEST_F(CustomPropertiesTest, CaseSensitivityOfKeysFollowsTheContext)
{
    m_context->SetCaseSensitive(true);
    Store("", "Name", "upper");
    // The context decides about case when a key is looked up. The entry stays stored as "Name" and
    // is found by "name" as soon as the context ignores case again.
    EXPECT_EQ(Fetch("", "name"), "");
    EXPECT_EQ(Fetch("", "Name"), "upper");
    m_context->SetCaseSensitive(false);
    EXPECT_EQ(Fetch("", "name"), "upper");
}

TEST_F(CustomPropertiesTest, SettingKeysKeepsRemainingValuesAndEmptiesNewOnes)
{
    Store("", "a", "1");
    Store("", "b", "2");
    ZVCustomPropertySet *t_set = nullptr;
    ASSERT_TRUE(ZVObjectFindCustomPropertySet(m_object, kZVEmptyName, true, t_set));
    // The new list drops "a", keeps "b" with its value and adds "c" with an empty one. The line
    // break at the end adds no empty key.
    ASSERT_TRUE(ZVCustomPropertySetSetKeys(t_set, ZVSTR("b\nc\n")));
    EXPECT_EQ(Fetch("", "a"), "");
    EXPECT_EQ(Fetch("", "b"), "2");
    EXPECT_EQ(Fetch("", "c"), "");
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVCustomPropertySetCopyArray(t_set, t_array));
    // Fetch answers "" for the dropped "a" and for the new "c" alike; the count of 2 shows that
    // one is gone and the other is there.
    EXPECT_EQ(ZVArrayGetCount(t_array), 2u);
    ZVValueRelease(t_array);
    std::string t_keys = Keys(t_set);
    EXPECT_TRUE(t_keys == "b\nc" || t_keys == "c\nb") << t_keys;
}

TEST_F(CustomPropertiesTest, SetArrayCopiesAndClearEmptiesTheSet)
{
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, Name("k"), ZVSTR("v")));
    ZVCustomPropertySet *t_set = nullptr;
    ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(m_object, Name("s"), false, t_set));
    ASSERT_TRUE(ZVCustomPropertySetSetArray(t_set, t_array));
    // The set has its own copy: the caller's array may change.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, Name("k"), ZVSTR("changed")));
    EXPECT_EQ(Fetch("s", "k"), "v");
    ZVValueRelease(t_array);
    ZVCustomPropertySetClear(t_set);
    EXPECT_TRUE(t_set->IsEmpty());
    EXPECT_EQ(Fetch("s", "k"), "");
    // Clearing removes the entries but leaves the set in the object's list.
    EXPECT_EQ(SetNamesProperty(), "s");
}

TEST_F(CustomPropertiesTest, SettingSetNamesRebuildsTheList)
{
    Store("", "d", "default");
    Store("keep", "k", "kept");
    Store("drop", "x", "dropped");
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, Name("drop")));
    // "new" is made, "KEEP" matches "keep", which holds on to its values and its spelling, and the
    // second "new" adds nothing. "drop" is not listed and goes, although it was the current set.
    ASSERT_TRUE(ZVObjectSetPropertySetNames(m_object, ZVSTR("new\nKEEP\nnew")));
    // The default set comes first and is current; the named sets follow in the given order, once each.
    EXPECT_EQ(SetNames(m_object), (std::vector<std::string>{"", "new", "keep"}));
    EXPECT_EQ(Fetch("keep", "k"), "kept");
    EXPECT_EQ(Fetch("", "d"), "default");
    EXPECT_EQ(Fetch("drop", "x"), "");

    // An empty list keeps only the default set.
    ASSERT_TRUE(ZVObjectSetPropertySetNames(m_object, kZVEmptyString));
    EXPECT_EQ(SetNames(m_object), (std::vector<std::string>{""}));
}

TEST_F(CustomPropertiesTest, SettingSetNamesWithoutDefaultMakesOneOnlyWhenNeeded)
{
    TestObject t_other;
    ASSERT_TRUE(ZVObjectSetPropertySetNames(&t_other, kZVEmptyString));
    // With no sets before and no names given, not even a default set is made. The name "x" below
    // does bring one, placed in front of it.
    EXPECT_EQ(t_other.GetCustomPropertySets(), nullptr);
    ASSERT_TRUE(ZVObjectSetPropertySetNames(&t_other, ZVSTR("x")));
    EXPECT_EQ(SetNames(&t_other), (std::vector<std::string>{"", "x"}));
}

TEST_F(CustomPropertiesTest, CopyingAnObjectCopiesItsSetsIndependently)
{
    Store("", "a", "1");
    Store("other", "b", "2");
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, Name("other")));
    TestObject *t_copy = new TestObject(*m_object);
    EXPECT_EQ(SetNames(t_copy), SetNames(m_object));
    EXPECT_EQ(Fetch("other", "b", t_copy), "2");
    // The copy must have arrays of its own: a change made through it may not show in the source
    // object.
    Store("other", "b", "changed", t_copy);
    EXPECT_EQ(Fetch("other", "b"), "2");
    delete t_copy;
}

// ---- Stack files.

namespace
{
class StreamFixture : public CustomPropertiesTest
{
  protected:
    // Runs a save call on a memory stream and returns what it wrote. A save that fails is reported
    // as a test failure here, so callers need not check the status.
    Bytes Write(const std::function<ZVIOStatus(ZVStreamRef)> &p_writer)
    {
        ZVStreamRef t_stream = nullptr;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream));
        EXPECT_EQ(p_writer(t_stream), kZVIOStatusNormal);
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream, t_buffer, t_length));
        // Finishing the stream hands its buffer over to the caller, so the bytes are copied out
        // and the buffer is then freed.
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        ZVValueRelease(t_stream);
        return t_bytes;
    }
    // Runs a load call over the given bytes. The status is returned and not checked, because
    // several tests expect a refusal. r_left receives the number of bytes that the loader did not
    // take.
    ZVIOStatus Read(const Bytes &p_bytes, const std::function<ZVIOStatus(ZVStreamRef)> &p_reader,
                    size_t *r_left = nullptr)
    {
        ZVStreamRef t_stream = nullptr;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream));
        ZVIOStatus t_status = p_reader(t_stream);
        if (r_left != nullptr)
        {
            EXPECT_TRUE(ZVStreamGetAvailableForRead(t_stream, *r_left));
        }
        ZVValueRelease(t_stream);
        return t_status;
    }
};
} // namespace

TEST_F(StreamFixture, NewFormatRecordsKeepOrderAndCurrentSet)
{
    Store("", "d", "default");
    // Three bytes of UTF-8 for one character, the euro sign, which shows whether the format keeps
    // Unicode text.
    Store("first", "f", "\xe2\x82\xac");
    Store("second", "s", "two");
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, Name("second")));
    std::vector<std::string> t_order = SetNames(m_object);

    Bytes t_bytes = Write([&](ZVStreamRef s) { return ZVObjectSavePropertySetRecords(m_object, s, 7000); });
    // A byte that is not a record tag follows and must stay in the stream.
    t_bytes.push_back(0x2a);
    TestObject t_loaded;
    size_t t_left = 0;
    ASSERT_EQ(Read(t_bytes, [&](ZVStreamRef s) { return ZVObjectLoadPropertySetRecords(&t_loaded, s, 7000); },
                   &t_left),
              kZVIOStatusNormal);
    EXPECT_EQ(t_left, 1u);
    // The order must survive, as the front place is what makes "second" current after loading.
    EXPECT_EQ(SetNames(&t_loaded), t_order);
    EXPECT_EQ(Text(ZVNameGetString(ZVObjectGetCurrentPropertySetName(&t_loaded))), "second");
    EXPECT_EQ(Fetch("first", "f", &t_loaded), "\xe2\x82\xac");
    EXPECT_EQ(Fetch("", "d", &t_loaded), "default");
}

TEST_F(StreamFixture, NewFormatRecordBytes)
{
    Store("p", "k", "v");
    // Storing into "p" on a bare object also makes the default set, so two sets are written though
    // one has entries.
    Bytes t_bytes = Write([&](ZVStreamRef s) { return ZVObjectSavePropertySetRecords(m_object, s, 8000); });
    // The default set (empty, made first) and then "p" with {k: "v"}.
    EXPECT_EQ(t_bytes, (Bytes{24, 0, 0, 11, 24, 0, 1, 'p', 13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 1, 'v'}));
}

TEST_F(StreamFixture, NewFormatRecordThatIsNoArrayFails)
{
    Bytes t_bytes{24, 1, 'p', 5, 1, 'v'};
    TestObject t_loaded;
    EXPECT_EQ(Read(t_bytes, [&](ZVStreamRef s) { return ZVObjectLoadPropertySetRecords(&t_loaded, s, 7000); }),
              kZVIOStatusError);
    // The bad value must not leave a half-made "p" behind.
    EXPECT_EQ(t_loaded.GetCustomPropertySets(), nullptr);
}

TEST_F(StreamFixture, OlderFormatsSplitSetsBetweenRecordAndTrailingRecords)
{
    Store("", "d", "1");
    Store("alpha", "a", "2");
    Store("beta", "b", "3");
    ASSERT_TRUE(ZVObjectSetCurrentPropertySet(m_object, Name("beta")));

    // In these formats the default set goes into the object's own record and the named sets into
    // the records that trail it, so two separate saves are needed to get everything.
    Bytes t_default = Write([&](ZVStreamRef s) { return ZVObjectSaveDefaultPropertySetLegacy(m_object, s); });
    Bytes t_records = Write([&](ZVStreamRef s) { return ZVObjectSavePropertySetRecords(m_object, s, 5500); });
    // The trailing records name only the named sets, in list order.
    ASSERT_GE(t_records.size(), 8u);
    EXPECT_EQ(t_records[0], 24);
    // "beta" comes before "alpha" because it was made current and so moved to the front.
    EXPECT_EQ((Bytes{t_records.begin() + 1, t_records.begin() + 8}), (Bytes{0, 5, 'b', 'e', 't', 'a', 0}));

    TestObject t_loaded;
    // The default set is loaded first, as in a stack file, and the trailing records then add the
    // named sets behind it.
    ASSERT_EQ(Read(t_default, [&](ZVStreamRef s) { return ZVObjectLoadDefaultPropertySetLegacy(&t_loaded, s); }),
              kZVIOStatusNormal);
    ASSERT_EQ(Read(t_records, [&](ZVStreamRef s) { return ZVObjectLoadPropertySetRecords(&t_loaded, s, 5500); }),
              kZVIOStatusNormal);
    // The default set is current after loading an older format.
    EXPECT_EQ(SetNames(&t_loaded), (std::vector<std::string>{"", "beta", "alpha"}));
    EXPECT_EQ(Fetch("", "d", &t_loaded), "1");
    EXPECT_EQ(Fetch("alpha", "a", &t_loaded), "2");
    EXPECT_EQ(Fetch("beta", "b", &t_loaded), "3");
}

TEST_F(StreamFixture, TaggedSectionKeepsUnicodeThatTheLegacyRecordsLose)
{
    Store("", "d", "plain");
    Store("wide", "w", "\xe2\x82\xac");
    Bytes t_default = Write([&](ZVStreamRef s) { return ZVObjectSaveDefaultPropertySetLegacy(m_object, s); });
    // The tagged section is written through an object stream laid over the plain one, and it holds
    // the texts in a form that keeps Unicode.
    Bytes t_tagged = Write([&](ZVStreamRef s) {
        ZVObjectOutputStream t_stream(s);
        return ZVObjectSaveCustomPropertySets(m_object, t_stream);
    });
    Bytes t_records = Write([&](ZVStreamRef s) { return ZVObjectSavePropertySetRecords(m_object, s, 2700); });
    // The measured size has to match the written bytes exactly, because a reader is told the
    // section's length in advance, as the load below shows.
    EXPECT_EQ(t_tagged.size(), ZVObjectMeasureCustomPropertySets(m_object));

    // The order of a stack file: the record (default set), its extended data, then the trailing records.
    TestObject t_loaded;
    ASSERT_EQ(Read(t_default, [&](ZVStreamRef s) { return ZVObjectLoadDefaultPropertySetLegacy(&t_loaded, s); }),
              kZVIOStatusNormal);
    // A starting value other than 0, so that the check below proves the count was written.
    size_t t_left = 99;
    ASSERT_EQ(Read(t_tagged,
                   [&](ZVStreamRef s) {
                       ZVObjectInputStream t_stream(s, uint32_t(t_tagged.size()));
                       return ZVObjectLoadCustomPropertySets(&t_loaded, t_stream);
                   },
                   &t_left),
              kZVIOStatusNormal);
    EXPECT_EQ(t_left, 0u);
    // The extended data made an unnamed placeholder for the second set.
    EXPECT_EQ(SetNames(&t_loaded), (std::vector<std::string>{"", ""}));
    // The trailing records give the placeholder its name. They carry the lossy form of "w" as
    // well, which must not replace the text that the tagged section has already loaded.
    ASSERT_EQ(Read(t_records, [&](ZVStreamRef s) { return ZVObjectLoadPropertySetRecords(&t_loaded, s, 2700); }),
              kZVIOStatusNormal);
    EXPECT_EQ(SetNames(&t_loaded), (std::vector<std::string>{"", "wide"}));
    EXPECT_EQ(Fetch("wide", "w", &t_loaded), "\xe2\x82\xac");
}

TEST_F(StreamFixture, TaggedSectionRefusesIndicesBeyondTheBlock)
{
    // Index 0x7fffffff would need that many placeholders: far more than the block could describe.
    Bytes t_bytes{0x7f, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    TestObject t_loaded;
    EXPECT_EQ(Read(t_bytes,
                   [&](ZVStreamRef s) {
                       ZVObjectInputStream t_stream(s, uint32_t(t_bytes.size()));
                       return ZVObjectLoadCustomPropertySets(&t_loaded, t_stream);
                   }),
              kZVIOStatusError);
    // A section without its closing 0 is cut short.
    Bytes t_short{0, 0, 0};
    EXPECT_EQ(Read(t_short,
                   [&](ZVStreamRef s) {
                       ZVObjectInputStream t_stream(s, uint32_t(t_short.size()));
                       return ZVObjectLoadCustomPropertySets(&t_loaded, t_stream);
                   }),
              kZVIOStatusError);
}

namespace
{
// One entry under the key "t" with a text of p_length bytes of "x".
Bytes LongTextEntry(uint32_t p_length)
{
    // The length goes in as two bytes, the high one first: 200 becomes 0, 200. A p_length above
    // 65535 would not fit and would no longer match the text that follows.
    Bytes t_entry = {0, 1, 't', 8, uint8_t(p_length >> 8), uint8_t(p_length)};
    t_entry.insert(t_entry.end(), p_length, 'x');
    return t_entry;
}
} // namespace

// While a stack file is read, property sets are read where their bytes lie: the default set's head at once,
// the entries whose key is the one read last at the same place and whose value is a short text in one walk,
// each text's bytes looked at as its string is made. Each case is read with that reuse and without it, and
// must come out the same; a set that the bytes do not hold whole is refused and leaves the object no set.
TEST_F(StreamFixture, NewFormatSetsReadWhereTheyLieAsTheGeneralReadsReadThem)
{
    struct Case
    {
        const char *what;
        Bytes bytes;
        // Each set's name, its keys in order and their UTF-8 texts; nothing when the read is refused.
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sets;
    };
    // Two entries shared by several cases, which differ in the count placed before them: 2 is
    // right, while 3 and 20 promise more than there is.
    const Bytes kEntries = {0, 2, 'k', '1', 8, 0, 2, 'v', '1', 0, 2, 'k', '2', 8, 0, 3, 'v', '2', 'x'};
    // Takes the head by value, so the entries can be appended to it and the result returned.
    auto t_set = [&](std::vector<uint8_t> p_head, const Bytes &p_entries) {
        p_head.insert(p_head.end(), p_entries.begin(), p_entries.end());
        return p_head;
    };
    // The lengths sit at edges: a text of 23 bytes, then one of 25 that ends in a two-byte
    // character, and one of 200, whose low byte would turn negative if it were read as signed. The
    // literal with the accented letter is split in two because the "d" after it would otherwise be
    // read as part of the hex escape.
    std::vector<Case> t_cases = {
        {"the default set's texts", t_set({24, 0, 0, 13, 0, 0, 0, 2}, kEntries), {{"", {{"k1", "v1"}, {"k2", "v2x"}}}}},
        {"a count beyond the entries", t_set({24, 0, 0, 13, 0, 0, 0, 3}, kEntries), {}},
        {"a count beyond the bytes", t_set({24, 0, 0, 13, 0, 0, 0, 20}, kEntries), {}},
        {"a text cut short", {24, 0, 0, 13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 5, 'a', 'b'}, {}},
        {"a text that is not ASCII amid plain ones",
         {24, 0, 0, 13, 0, 0, 0, 3, 0, 1, 'a', 8, 0, 1, 'x', 0, 1, 'b', 8, 0, 4, 'c', 0xc3, 0xa9, 'd', 0, 1, 'c', 8,
          0, 1, 'y'},
         {{"", {{"a", "x"}, {"b", "c\xc3\xa9"
                                   "d"},
                {"c", "y"}}}}},
        {"a text of the most a record keeps inside, and one past it",
         {24, 0, 0, 13, 0, 0, 0, 2, 0, 1, 'a', 8, 0, 23, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
          'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 0, 1, 'b', 8, 0, 25, 'a', 'b', 'c', 'd', 'e', 'f',
          'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 0xc3, 0xa9},
         {{"", {{"a", "abcdefghijklmnopqrstuvw"}, {"b", "abcdefghijklmnopqrstuvw\xc3\xa9"}}}}},
        {"a named set after the empty default one",
         {24, 0, 0, 11, 24, 0, 1, 'p', 13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 1, 'v'},
         {{"", {}}, {"p", {{"k", "v"}}}}},
        {"the default set's head without its array", {24, 0, 0}, {}},
        {"a key of more than a word",
         {24, 0, 0, 13, 0, 0, 0, 2, 0, 10, 'l', 'o', 'n', 'g', 'e', 'r', ' ', 'k', 'e', 'y', 8, 0, 2, 'v', '1', 0, 1,
          'k', 8, 0, 1, 'w'},
         {{"", {{"longer key", "v1"}, {"k", "w"}}}}},
        {"a text whose length has its low byte's high bit set", t_set({24, 0, 0, 13, 0, 0, 0, 1}, LongTextEntry(200)),
         {{"", {{"t", std::string(200, 'x')}}}}},
    };
    for (bool t_reuse : {false, true})
        for (const Case &t_case : t_cases)
        {
            std::string t_what = std::string(t_case.what) + (t_reuse ? ", names reused" : "");
            // Read twice in a row, as the objects of a stack are, so that the keys are kept at their places
            // the second time.
            for (int t_pass = 0; t_pass < 2; t_pass++)
            {
                TestObject t_loaded;
                // Reuse starts before the first pass and ends after the second, so the names kept
                // by the first read are still there for the second.
                if (t_reuse && t_pass == 0)
                    ZVIOBeginNameReuse();
                ZVIOStatus t_status =
                    Read(t_case.bytes, [&](ZVStreamRef s) { return ZVObjectLoadPropertySetRecords(&t_loaded, s, 7000); });
                // Ends before the checks below, which may leave the loop or the whole test early;
                // otherwise reuse would stay switched on for the next case.
                if (t_reuse && t_pass == 1)
                    ZVIOEndNameReuse();
                // With reuse on, the first pass just fills the kept names, and the second is the
                // one checked. Without reuse both passes are checked.
                if (t_reuse && t_pass == 0)
                    continue;
                // A case with no sets stands for a refusal. A set without entries is still listed
                // by its name, so an empty but valid set cannot be mistaken for one.
                if (t_case.sets.empty())
                {
                    EXPECT_EQ(t_status, kZVIOStatusError) << t_what;
                    EXPECT_EQ(t_loaded.GetCustomPropertySets(), nullptr) << t_what;
                    continue;
                }
                ASSERT_EQ(t_status, kZVIOStatusNormal) << t_what;
                ZVCustomPropertySet *t_node = t_loaded.GetCustomPropertySets();
                for (const auto &[t_name, t_entries] : t_case.sets)
                {
                    ASSERT_NE(t_node, nullptr) << t_what;
                    EXPECT_EQ(Text(ZVNameGetString(t_node->GetName())), t_name) << t_what;
                    for (const auto &[t_key, t_text] : t_entries)
                    {
                        ZVValueRef t_value = nullptr;
                        ASSERT_TRUE(ZVArrayFetchValue(t_node->GetArray(), true, Name(t_key.c_str()), t_value))
                            << t_what << ": " << t_key;
                        ZVStringRef t_expected = nullptr;
                        // The expected string is made from the whole text by the general UTF-8
                        // conversion, so the comparison does not depend on how the loader built
                        // its own string.
                        ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_text.data()),
                                                            uint32_t(t_text.size()), kZVStringEncodingUTF8, false,
                                                            t_expected));
                        // The type is tested first, since the cast to a string reference is valid
                        // just for a string; && skips the comparison otherwise.
                        EXPECT_TRUE(ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString &&
                                    ZVStringIsEqualTo(static_cast<ZVStringRef>(t_value), t_expected, kZVStringOptionExact))
                            << t_what << ": " << t_key;
                        ZVValueRelease(t_expected);
                    }
                    // The loop above finds missing or wrong entries, and the count rules out extra
                    // ones.
                    EXPECT_EQ(ZVArrayGetCount(t_node->GetArray()), t_entries.size()) << t_what;
                    // Scripts go on storing into a loaded set, so its array must accept changes
                    // just as one made in memory does.
                    EXPECT_TRUE(ZVArrayIsMutable(t_node->GetArray())) << t_what;
                    t_node = t_node->GetNext();
                }
                // The walk has to end together with the expected list; a node left over would be a
                // set that the bytes did not describe.
                EXPECT_EQ(t_node, nullptr) << t_what;
            }
        }
}
