#include "engine/stacks/stack_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/typed_value.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record_private.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/password_stack.h"
#include "engine/stacks/stack_security.h"
#include "engine/runtime/system_front_end.h"
#include "engine/text/field.h"
#include "engine/text/field_html.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/set.h"
#include "foundation/stream.h"
#include "platform/posix_system.h"
#include "platform/queued_transfers.h"
#include "platform/system_file_handle.h"
#include "tests/engine/stacks/stack_fixture.h"
#include "tests/foundation/windowed_output.h"
#include "tests/support/withheld_kinds.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

std::string Text(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return "";
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

std::string NameText(ZVObject *p_object)
{
    return p_object->GetName() != nullptr ? Text(ZVNameGetString(p_object->GetName())) : "";
}

ZVStringRef MakeString(const std::string &p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text.c_str(), t_string));
    return t_string;
}

// A card whose content demands the newest format, as a widget's would.
class NewestFormatCard : public ZVCard
{
  public:
    uint32_t GetMinimumFileVersion() const override { return 8100; }
};

class StackFileTest : public StackTest
{
  protected:
    void TearDown() override
    {
        for (ZVStack *t_stack : m_made)
            delete t_stack;
        m_made.clear();
        ZVStackSecuritySetPasskeyDelay(nullptr);
        StackTest::TearDown();
    }

    // A stack the test owns, with p_cards named cards ("c1", "c2" ...); the first is current.
    ZVStack *MakeStack(const char *p_name, uint32_t p_cards, bool p_owned = true)
    {
        ZVStack *t_stack = nullptr;
        EXPECT_TRUE(ZVStackSecurityCreateStack(t_stack));
        t_stack->SetNameFromCString(p_name);
        for (uint32_t i = 0; i < p_cards; i++)
        {
            ZVCard *t_card = new ZVCard();
            t_card->SetNameFromCString(("c" + std::to_string(i + 1)).c_str());
            t_stack->AppendCard(t_card);
        }
        if (t_stack->GetCards() != nullptr)
            t_stack->SetCurrentCardField(t_stack->GetCards());
        if (p_owned)
            m_made.push_back(t_stack);
        return t_stack;
    }

    static void SetScript(ZVObject *p_object, const std::string &p_script)
    {
        ZVAutoRelease<ZVStringRef> t_text(MakeString(p_script));
        p_object->SetScriptText(t_text.Get());
        p_object->SetFlag(kZVObjectFlagScript, true);
    }

    // Stores key=value in the named set (the default set for "").
    static void SetCustom(ZVObject *p_object, const char *p_set, const char *p_key, ZVValueRef p_value)
    {
        ZVCustomPropertySet *t_set = nullptr;
        ZVNameRef t_set_name = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(p_set, uint32_t(strlen(p_set)), t_set_name));
        ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(p_object, t_set_name, false, t_set));
        ZVValueRelease(t_set_name);
        ZVArrayRef t_array = nullptr;
        ASSERT_TRUE(ZVCustomPropertySetCopyArray(t_set, t_array));
        ZVArrayRef t_mutable = nullptr;
        ASSERT_TRUE(ZVArrayMutableCopyAndRelease(t_array, t_mutable));
        ZVNameRef t_key = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(p_key, uint32_t(strlen(p_key)), t_key));
        ASSERT_TRUE(ZVArrayStoreValue(t_mutable, false, t_key, p_value));
        ZVValueRelease(t_key);
        ASSERT_TRUE(ZVCustomPropertySetSetArray(t_set, t_mutable));
        ZVValueRelease(t_mutable);
    }

    static std::string GetCustom(ZVObject *p_object, const char *p_set, const char *p_key)
    {
        ZVCustomPropertySet *t_set = nullptr;
        ZVNameRef t_set_name = nullptr;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(p_set, uint32_t(strlen(p_set)), t_set_name));
        bool t_found = ZVObjectFindCustomPropertySet(p_object, t_set_name, false, t_set);
        ZVValueRelease(t_set_name);
        if (!t_found || t_set == nullptr)
            return "<no set>";
        ZVArrayRef t_array = nullptr;
        EXPECT_TRUE(ZVCustomPropertySetCopyArray(t_set, t_array));
        ZVNameRef t_key = nullptr;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(p_key, uint32_t(strlen(p_key)), t_key));
        ZVValueRef t_value = nullptr;
        std::string t_text = "<no key>";
        if (ZVArrayFetchValue(t_array, false, t_key, t_value))
        {
            ZVStringRef t_string = nullptr;
            if (ZVValueCopyAsLegacyString(t_value, t_string))
            {
                t_text = Text(t_string);
                ZVValueRelease(t_string);
            }
        }
        ZVValueRelease(t_key);
        ZVValueRelease(t_array);
        return t_text;
    }

    static Bytes Save(ZVStack *p_stack, uint32_t p_version, ZVIOStatus p_expected = kZVIOStatusNormal)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileWriteBinaryStack(t_stream.Get(), p_stack, p_version, t_message.Out()), p_expected);
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        return t_bytes;
    }

    // The stack read from the bytes (owned by the test), or null with the status and message.
    ZVStack *Load(const Bytes &p_bytes, ZVIOStatus *r_status = nullptr, std::string *r_message = nullptr)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
        ZVStack *t_stack = nullptr;
        ZVAutoRelease<ZVStringRef> t_message;
        ZVIOStatus t_status =
            ZVStackFileLoadBinaryStack(ZVSTR("/tmp/x.sov"), ZVSTR("x.sov"), t_stream.Get(), nullptr, t_stack,
                                       t_message.Out());
        if (r_status != nullptr)
            *r_status = t_status;
        if (r_message != nullptr)
            *r_message = Text(t_message.Get());
        if (t_stack != nullptr)
            m_made.push_back(t_stack);
        return t_stack;
    }

    // The stack in the file at p_path, read through its handle p_buffer bytes at a time; r_left_at tells
    // where the read left the handle.
    ZVStack *LoadThroughHandle(const std::string &p_path, uint32_t p_buffer, uint64_t *r_left_at = nullptr,
                               std::string *r_message = nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_path(MakeString(p_path));
        ZVSystemFileHandle *t_handle = ZVSystemOpenFile(t_path.Get(), kZVSystemOpenRead, false, false, 0);
        EXPECT_NE(t_handle, nullptr);
        ZVStack *t_loaded = nullptr;
        ZVAutoRelease<ZVStringRef> t_message;
        ZVStackFileLoadBinaryStackFromHandleBuffered(t_path.Get(), t_path.Get(), t_handle, nullptr, p_buffer, t_loaded,
                                                     t_message.Out());
        if (r_left_at != nullptr)
            *r_left_at = t_handle->Tell();
        if (r_message != nullptr)
            *r_message = Text(t_message.Get());
        ZVSystemClose(t_handle);
        if (t_loaded != nullptr)
            m_made.push_back(t_loaded);
        return t_loaded;
    }

    static std::vector<ZVStack *> Substacks(ZVStack *p_stack)
    {
        std::vector<ZVStack *> t_list;
        ZVStack *t_head = p_stack->GetSubstacks();
        if (t_head == nullptr)
            return t_list;
        ZVStack *t_stack = t_head;
        do
        {
            t_list.push_back(t_stack);
            t_stack = static_cast<ZVStack *>(t_stack->Next());
        } while (t_stack != t_head);
        return t_list;
    }

    // The script as the stack would give it to a reader (plain even when kept scrambled).
    static std::string ScriptOf(ZVStack *p_stack, ZVObject *p_object)
    {
        ZVAutoRelease<ZVDataRef> t_bytes;
        EXPECT_TRUE(p_stack->GetScriptBytes(p_object, t_bytes.Out()));
        ZVAutoRelease<ZVStringRef> t_text;
        uint32_t t_length = ZVDataGetLength(t_bytes.Get());
        EXPECT_TRUE(ZVStringCreateWithBytes(ZVDataGetBytePtr(t_bytes.Get()), t_length >= 2 ? t_length - 2 : 0,
                                            kZVStringEncodingUTF16, false, t_text.Out()));
        return Text(t_text.Get());
    }

    // Main "Family" with three cards, scripts, two property sets, and substack "Sub" with two cards.
    ZVStack *MakeFamily()
    {
        ZVStack *t_main = MakeStack("Family", 3);
        SetScript(t_main, "on mouseUp\n  beep\nend mouseUp\n");
        SetScript(CardAt(t_main, 1), "on openCard\n  put 1\nend openCard\n");
        SetCustom(t_main, "", "plain", ZVSTR("default value"));
        SetCustom(t_main, "mySet", "k", ZVSTR("v\xe9"));
        ZVStack *t_sub = MakeStack("Sub", 2, false);
        SetScript(t_sub, "on subHandler\nend subHandler\n");
        SetCustom(CardAt(t_sub, 1), "cardSet", "n", ZVSTR("42"));
        t_main->AppendSubstack(t_sub);
        return t_main;
    }

    void ExpectFamily(ZVStack *p_stack, uint32_t p_version)
    {
        ASSERT_NE(p_stack, nullptr) << p_version;
        EXPECT_EQ(NameText(p_stack), "Family");
        EXPECT_EQ(CountCards(p_stack), 3u);
        EXPECT_EQ(NameText(CardAt(p_stack, 2)), "c3");
        EXPECT_EQ(p_stack->GetCurrentCard(), CardAt(p_stack, 0));
        EXPECT_EQ(Text(p_stack->GetScript()), "on mouseUp\n  beep\nend mouseUp\n");
        EXPECT_EQ(Text(CardAt(p_stack, 1)->GetScript()), "on openCard\n  put 1\nend openCard\n");
        EXPECT_EQ(GetCustom(p_stack, "", "plain"), "default value");
        EXPECT_EQ(GetCustom(p_stack, "mySet", "k"), "v\xc3\xa9");
        std::vector<ZVStack *> t_subs = Substacks(p_stack);
        ASSERT_EQ(t_subs.size(), 1u);
        EXPECT_EQ(NameText(t_subs[0]), "Sub");
        EXPECT_EQ(t_subs[0]->GetOwner(), p_stack);
        EXPECT_EQ(CountCards(t_subs[0]), 2u);
        EXPECT_EQ(Text(t_subs[0]->GetScript()), "on subHandler\nend subHandler\n");
        EXPECT_EQ(GetCustom(CardAt(t_subs[0], 1), "cardSet", "n"), "42");
    }

    std::vector<ZVStack *> m_made;
};

const uint32_t kSaveVersions[] = {2400, 2700, 5500, 7000, 8000, 8100};

// The object part of a record in the 7000 layout: id, empty name, flags, no colours, patterns or
// attributes, a rectangle and the check byte.
Bytes ObjectPart7000(uint32_t p_id, uint32_t p_flags)
{
    Bytes t_bytes{uint8_t(p_id >> 24), uint8_t(p_id >> 16), uint8_t(p_id >> 8), uint8_t(p_id), 0, 0,
                  uint8_t(p_flags >> 24), uint8_t(p_flags >> 16), uint8_t(p_flags >> 8), uint8_t(p_flags)};
    const Bytes kRest{0, 0, 0, 0, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40, 0x5a};
    t_bytes.insert(t_bytes.end(), kRest.begin(), kRest.end());
    return t_bytes;
}

// Hand-made records of kinds this build keeps as bytes and whose end their layout shows.
Bytes MagnifierRecord(uint32_t p_id)
{
    Bytes t_bytes{16};
    Bytes t_object = ObjectPart7000(p_id, 0);
    t_bytes.insert(t_bytes.end(), t_object.begin(), t_object.end());
    return t_bytes;
}

Bytes ColorPaletteRecord(uint32_t p_id)
{
    // The object part, then one property set {k: "v"}.
    Bytes t_bytes{17};
    Bytes t_object = ObjectPart7000(p_id, 0);
    t_bytes.insert(t_bytes.end(), t_object.begin(), t_object.end());
    const Bytes kSets{24, 0, 0, 13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 1, 'v'};
    t_bytes.insert(t_bytes.end(), kSets.begin(), kSets.end());
    return t_bytes;
}

// Where the record of the object with this name starts (its tag, id and new-form name).
size_t RecordOffset(const Bytes &p_bytes, uint8_t p_tag, const std::string &p_name)
{
    Bytes t_needle{0, uint8_t(p_name.size())};
    t_needle.insert(t_needle.end(), p_name.begin(), p_name.end());
    for (auto t_at = p_bytes.begin(); (t_at = std::search(t_at, p_bytes.end(), t_needle.begin(), t_needle.end())) !=
                                      p_bytes.end();
         ++t_at)
    {
        size_t t_offset = size_t(t_at - p_bytes.begin());
        if (t_offset >= 5 && p_bytes[t_offset - 5] == p_tag)
            return t_offset - 5;
    }
    return std::string::npos;
}

// A file holding the bytes and then a few more, which the reader must leave where they are.
struct FileOnDisk
{
    std::string path;
    explicit FileOnDisk(const Bytes &p_bytes, const char *p_tail)
    {
        path = ::testing::TempDir() + "/stack_file_test_" + std::to_string(getpid()) + ".sov";
        FILE *t_file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(t_file, nullptr);
        if (t_file == nullptr)
            return;
        EXPECT_EQ(std::fwrite(p_bytes.data(), 1, p_bytes.size(), t_file), p_bytes.size());
        std::fputs(p_tail, t_file);
        std::fclose(t_file);
    }
    ~FileOnDisk() { unlink(path.c_str()); }
};
} // namespace

TEST(StackFileHeaderTest, VersionCharactersFoldAsDigitsAndLetters)
{
    struct Case
    {
        const char *header;
        bool parses;
        uint32_t version;
    };
    const Case kCases[] = {
        {"SOVR2700", true, 2700}, {"SOVR8100", true, 8100}, {"SOVR8101", true, 8101},
        {"SOVR81A0", true, 8200}, {"SOVR000a", true, 36},   {"SOVr2700", false, 0},
        {"SOVR27!0", false, 0},   {"XOVR2700", false, 0},
    };
    for (const Case &t_case : kCases)
    {
        uint32_t t_version = 0;
        EXPECT_EQ(ZVStackFileParseVersion(t_case.header, t_version), t_case.parses) << t_case.header;
        if (t_case.parses)
        {
            EXPECT_EQ(t_version, t_case.version) << t_case.header;
        }
    }
}

TEST(StackFileHeaderTest, EachVersionGetsItsHeader)
{
    struct Case
    {
        uint32_t version;
        const char *header;
    };
    const Case kCases[] = {{9000, "SOVR8100"}, {8100, "SOVR8100"}, {8099, "SOVR8000"}, {7999, "SOVR7000"},
                           {7000, "SOVR7000"}, {6999, "SOVR5500"}, {5499, "SOVR2700"}, {2700, "SOVR2700"}};
    for (const Case &t_case : kCases)
    {
        const char *t_bytes;
        uint32_t t_count;
        ZVStackFileHeaderForVersion(t_case.version, t_bytes, t_count);
        EXPECT_EQ(std::string(t_bytes, t_count), t_case.header) << t_case.version;
    }
    const char *t_bytes;
    uint32_t t_count;
    ZVStackFileHeaderForVersion(2000, t_bytes, t_count);
    ASSERT_EQ(t_count, 255u);
    EXPECT_EQ(std::string(t_bytes, 10), "#!/bin/sh\n");
    EXPECT_EQ(std::string(t_bytes + 10, 20), "# ZoraVelt 2.4 stack");
    for (uint32_t i = 130; i < 255; i++)
        ASSERT_EQ(t_bytes[i], 0) << i;
}

TEST_F(StackFileTest, HeaderReaderTellsBinaryLegacyDamagedAndForeignFilesApart)
{
    const char *t_legacy;
    uint32_t t_count;
    ZVStackFileHeaderForVersion(2400, t_legacy, t_count);
    std::string t_damaged(t_legacy, t_count);
    t_damaged.replace(t_damaged.find('\n'), 1, "\r\n");
    t_damaged.resize(255);
    struct Case
    {
        std::string bytes;
        ZVIOStatus status;
        uint32_t version;
        const char *result;
    };
    const Case kCases[] = {
        {"SOVR7000", kZVIOStatusNormal, 7000, ""},
        {std::string(t_legacy, t_count), kZVIOStatusNormal, 2400, ""},
        {t_damaged, kZVIOStatusError, 0, "stack was corrupted by a non-binary file transfer"},
        {std::string(255, 'x'), kZVIOStatusError, 0, ""},
        {"SOVR", kZVIOStatusError, 0, ""},
        {"# ZoraVelt 2.4 stack" + std::string(235, ' '), kZVIOStatusError, 0, ""},
    };
    for (const Case &t_case : kCases)
    {
        ZVExecGetResultVariable()->SetValue(kZVEmptyString);
        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_case.bytes.data(), t_case.bytes.size(), t_stream.Out()));
        uint32_t t_version = 0;
        EXPECT_EQ(ZVStackFileReadHeader(t_stream.Get(), t_version), t_case.status);
        if (t_case.status == kZVIOStatusNormal)
        {
            EXPECT_EQ(t_version, t_case.version);
        }
        ZVValueRef t_result = ZVExecGetResultVariable()->GetValueRef();
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVValueCopyAsLegacyString(t_result, t_text.Out()));
        EXPECT_EQ(Text(t_text.Get()), t_case.result);
    }
}

TEST_F(StackFileTest, FamilyRoundTripsAtEverySaveVersionAndResavesByteForByte)
{
    ZVStack *t_family = MakeFamily();
    for (uint32_t t_version : kSaveVersions)
    {
        Bytes t_bytes = Save(t_family, t_version);
        ASSERT_GT(t_bytes.size(), 20u);
        ZVIOStatus t_status;
        std::string t_message;
        ZVStack *t_loaded = Load(t_bytes, &t_status, &t_message);
        EXPECT_EQ(t_status, kZVIOStatusNormal) << t_version << " " << t_message;
        ExpectFamily(t_loaded, t_version);
        if (t_loaded == nullptr)
            continue;
        EXPECT_EQ(Text(t_loaded->GetFileName()), "/tmp/x.sov");
        EXPECT_EQ(Save(t_loaded, t_version), t_bytes) << t_version;
    }
}

TEST_F(StackFileTest, FileLayoutIsHeaderPreambleStackRecordsAndEndByte)
{
    ZVStack *t_main = MakeStack("M", 1);
    t_main->AppendSubstack(MakeStack("S1", 1, false));
    t_main->AppendSubstack(MakeStack("S2", 1, false));
    Bytes t_bytes = Save(t_main, 8100);
    EXPECT_EQ(std::string(t_bytes.begin(), t_bytes.begin() + 8), "SOVR8100");
    EXPECT_EQ((Bytes{t_bytes[8], t_bytes[9], t_bytes[10], t_bytes[11], t_bytes[12]}), (Bytes{0, 2, 0, 0, 3}));
    EXPECT_EQ(t_bytes.back(), 0);
    // -1 asks for the newest format: the same file.
    EXPECT_EQ(Save(t_main, UINT32_MAX), t_bytes);
    // Saving at 2000 writes the legacy text header and reads back with the pre-2700 layout.
    Bytes t_old = Save(t_main, 2000);
    EXPECT_EQ(std::string(t_old.begin(), t_old.begin() + 9), "#!/bin/sh");
    ZVStack *t_loaded = Load(t_old);
    ASSERT_NE(t_loaded, nullptr);
    EXPECT_EQ(Substacks(t_loaded).size(), 2u);
    EXPECT_TRUE(t_loaded->GetFlag(0x40));
}

TEST_F(StackFileTest, SaveVersionComesDownTo7000UnlessTheContentNeedsMore)
{
    ZVStack *t_plain = MakeStack("Plain", 2);
    EXPECT_EQ(ZVStackFileSelectSaveVersion(t_plain, UINT32_MAX), 7000u);
    EXPECT_EQ(ZVStackFileSelectSaveVersion(t_plain, 8100), 7000u);
    EXPECT_EQ(ZVStackFileSelectSaveVersion(t_plain, 5500), 5500u);
    ZVStack *t_rich = MakeStack("Rich", 1);
    t_rich->AppendCard(new NewestFormatCard());
    EXPECT_EQ(ZVStackFileSelectSaveVersion(t_rich, UINT32_MAX), 8100u);
    EXPECT_EQ(ZVStackFileSelectSaveVersion(t_rich, 5500), 5500u);
}

TEST_F(StackFileTest, NewerVersionsAreRefusedAndForeignFilesLeftToOtherReaders)
{
    Bytes t_bytes = Save(MakeStack("New", 1), 8100);
    t_bytes[7] = '1';
    ZVIOStatus t_status;
    std::string t_message;
    EXPECT_EQ(Load(t_bytes, &t_status, &t_message), nullptr);
    EXPECT_EQ(t_status, kZVIOStatusError);
    EXPECT_EQ(t_message, "stack was produced by a newer version");

    std::string t_script = "script \"foo\"\non mouseUp\nend mouseUp\n" + std::string(300, ' ');
    EXPECT_EQ(Load(Bytes(t_script.begin(), t_script.end()), &t_status, &t_message), nullptr);
    EXPECT_EQ(t_status, kZVIOStatusNormal);
    EXPECT_EQ(t_message, "");
}

TEST_F(StackFileTest, TruncatedFilesAreCorruptedAtEveryLengthWithoutACrash)
{
    Bytes t_bytes = Save(MakeFamily(), 8100);
    for (size_t t_length = 8; t_length < t_bytes.size(); t_length++)
    {
        ZVIOStatus t_status;
        std::string t_message;
        EXPECT_EQ(Load(Bytes(t_bytes.begin(), t_bytes.begin() + t_length), &t_status, &t_message), nullptr);
        ASSERT_EQ(t_status, kZVIOStatusError) << t_length;
        EXPECT_EQ(t_message, "stack is corrupted, check for ~ backup file") << t_length;
    }
}

TEST_F(StackFileTest, AnOversizedCountIsRefusedBeforeAnythingIsAllocated)
{
    ZVStack *t_stack = MakeStack("Counts", 1);
    ZVAutoRelease<ZVArrayRef> t_inner;
    ASSERT_TRUE(ZVArrayCreateMutable(t_inner.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_inner.Get(), false, ZVNAME("x"), kZVTrue));
    SetCustom(t_stack, "countSet", "nested", t_inner.Get());
    Bytes t_bytes = Save(t_stack, 8100);
    // The nested array: tag 13 and a count of 1, then the key "x".
    const Bytes kNeedle{13, 0, 0, 0, 1, 0, 1, 'x'};
    auto t_at = std::search(t_bytes.begin(), t_bytes.end(), kNeedle.begin(), kNeedle.end());
    ASSERT_NE(t_at, t_bytes.end());
    for (uint32_t t_count : {0xffffffffu, 0x7fffffffu, 0x00100000u})
    {
        Bytes t_bad = t_bytes;
        size_t t_offset = size_t(t_at - t_bytes.begin()) + 1;
        for (uint32_t i = 0; i < 4; i++)
            t_bad[t_offset + i] = uint8_t(t_count >> (24 - 8 * i));
        ZVIOStatus t_status;
        std::string t_message;
        EXPECT_EQ(Load(t_bad, &t_status, &t_message), nullptr);
        EXPECT_EQ(t_status, kZVIOStatusError);
        EXPECT_EQ(t_message, "stack is corrupted, check for ~ backup file");
    }
    ASSERT_NE(Load(t_bytes), nullptr);
}

TEST_F(StackFileTest, RecordsOfKindsNotYetBuiltAreKeptAndWrittenBackUnchanged)
{
    // A hand-made record of a control kind this build cannot make (its tag and bytes no reader takes) after
    // the last card.
    ScopedWithheldKinds t_withheld(ZVControlKindBit(kZVChunkTypeButton));
    const uint8_t t_tag = kZVStackFileTagButton;
    Bytes t_bytes = Save(MakeStack("Keeper", 2), 7000);
    ASSERT_EQ(t_bytes.back(), 0);
    const Bytes kButton{t_tag, 0, 0, 0x03, 0xf2, 0, 2, 'b', '1', 0xde, 0xad, 0xbe, 0xef};
    // The last card places it: an entry (7 and the control's id) closes the card's record.
    const Bytes kEntry{7, 0, 0, 0x03, 0xf2};
    t_bytes.insert(t_bytes.end() - 1, kEntry.begin(), kEntry.end());
    t_bytes.insert(t_bytes.end() - 1, kButton.begin(), kButton.end());
    ZVIOStatus t_status;
    std::string t_message;
    ZVStack *t_loaded = Load(t_bytes, &t_status, &t_message);
    ASSERT_NE(t_loaded, nullptr) << t_message;
    EXPECT_EQ(CountCards(t_loaded), 2u);
    EXPECT_TRUE(t_loaded->HasOpaqueTail());
    ZVControlRef *t_entry = CardAt(t_loaded, 1)->GetObjectRefs();
    ASSERT_NE(t_entry, nullptr);
    EXPECT_EQ(t_entry->GetId(), 0x3f2u);
    // Checking the cards' entries (as opening and going to a card do) keeps the entry whose control lives
    // in the kept bytes.
    CardAt(t_loaded, 1)->ValidateObjectRefs();
    ASSERT_NE(CardAt(t_loaded, 1)->GetObjectRefs(), nullptr);
    // Saved again, at its own version or at any other, the file is the same to the byte.
    EXPECT_EQ(Save(t_loaded, 7000), t_bytes);
    EXPECT_EQ(Save(t_loaded, 8100), t_bytes);
    EXPECT_EQ(ZVStackFileSelectSaveVersion(t_loaded, UINT32_MAX), 7000u);
    // A card added after loading goes in before the kept records.
    t_loaded->AppendCard(new ZVCard());
    Bytes t_more = Save(t_loaded, 7000);
    ZVStack *t_again = Load(t_more);
    ASSERT_NE(t_again, nullptr);
    EXPECT_EQ(CountCards(t_again), 3u);
    EXPECT_TRUE(std::equal(kButton.begin(), kButton.end(), t_more.end() - 1 - kButton.size()));
}

TEST_F(StackFileTest, SharedGroupsAreThoseOnNoCardOrOnSeveral)
{
    // Groups are read opaque in this build; the pass works on whatever groups the stack holds.
    class Group : public ZVObject
    {
      public:
        explicit Group(uint32_t p_id) { m_id = p_id; }
        ZVChunkType GetType() const override { return kZVChunkTypeGroup; }
    };
    ZVStack *t_stack = MakeStack("Groups", 2);
    Group *t_once = new Group(2001), *t_twice = new Group(2002), *t_none = new Group(2003);
    for (Group *t_group : {t_once, t_twice, t_none})
        t_stack->AppendControl(t_group);
    ZVCard *t_first = CardAt(t_stack, 0);
    ZVCard *t_second = CardAt(t_stack, 1);
    t_first->AddObjectRef(t_once);
    t_first->AddObjectRef(t_twice);
    t_second->AddObjectRef(t_twice);
    t_stack->MarkSharedGroups();
    EXPECT_FALSE(t_once->GetFlag(0x40000000));
    EXPECT_TRUE(t_twice->GetFlag(0x40000000));
    EXPECT_TRUE(t_none->GetFlag(0x40000000));
}

TEST_F(StackFileTest, AFailedWriteRestoresTheOldFileAndLeavesNoBackup)
{
    char t_folder[] = "/tmp/stackfile-XXXXXX";
    ASSERT_NE(mkdtemp(t_folder), nullptr);
    std::string t_path = std::string(t_folder) + "/keep.sov";
    ZVAutoRelease<ZVStringRef> t_file(MakeString(t_path));
    auto t_read = [&](const std::string &p_path) {
        FILE *t_handle = fopen(p_path.c_str(), "rb");
        Bytes t_bytes;
        if (t_handle == nullptr)
            return t_bytes;
        int t_char;
        while ((t_char = fgetc(t_handle)) != EOF)
            t_bytes.push_back(uint8_t(t_char));
        fclose(t_handle);
        return t_bytes;
    };

    ZVStack *t_stack = MakeStack("Keep", 2);
    ASSERT_EQ(g_dispatcher->SaveBinaryStack(t_stack, t_file.Get(), 7000), kZVIOStatusNormal);
    Bytes t_first = t_read(t_path);
    ASSERT_FALSE(t_first.empty());
    EXPECT_EQ(access((t_path + "~").c_str(), F_OK), -1);

    // A value the file format cannot hold makes the body fail half way.
    ZVAutoRelease<ZVSetRef> t_set;
    ASSERT_TRUE(ZVSetCreateWithIndices(nullptr, 0, t_set.Out()));
    SetCustom(t_stack, "bad", "set", t_set.Get());
    EXPECT_EQ(g_dispatcher->SaveBinaryStack(t_stack, t_file.Get(), 7000), kZVIOStatusError);
    ZVAutoRelease<ZVStringRef> t_result;
    ASSERT_TRUE(ZVValueCopyAsLegacyString(ZVExecGetResultVariable()->GetValueRef(), t_result.Out()));
    EXPECT_EQ(Text(t_result.Get()), "Error writing stack (disk full?)");
    EXPECT_EQ(t_read(t_path), t_first);
    EXPECT_EQ(access((t_path + "~").c_str(), F_OK), -1);

    unlink(t_path.c_str());
    rmdir(t_folder);
}

// A file in memory that keeps where each write came from and how long it was, and refuses every write that
// would take it past a limit.
class RecordingFileHandle : public ZVMemoryFileHandle
{
  public:
    explicit RecordingFileHandle(size_t p_limit) : m_limit(p_limit) {}

    bool Write(const void *p_bytes, size_t p_length) override
    {
        m_writes.push_back({reinterpret_cast<uintptr_t>(p_bytes), p_length});
        m_threads.push_back(std::this_thread::get_id());
        return m_length + p_length <= m_limit && ZVMemoryFileHandle::Write(p_bytes, p_length);
    }

    Bytes Held() const { return Bytes(m_buffer, m_buffer + m_length); }
    // How many writes were made on the calling thread.
    size_t WritesHere() const { return size_t(std::count(m_threads.begin(), m_threads.end(), std::this_thread::get_id())); }

    std::vector<std::pair<uintptr_t, size_t>> m_writes;
    std::vector<std::thread::id> m_threads;

  private:
    size_t m_limit;
};

// The file writer hands the file over in whole buffers, each from the start of a page, splitting the values
// that straddle them (one of them longer than a buffer), handed to the writer thread while the save goes on;
// the bytes are the save's to memory. A refused write fails the save with the writer's message, and nothing
// is written after it.
TEST_F(StackFileTest, AFileOfSeveralBuffersIsWrittenInWholePagesAsTheSaveToMemoryIsAndStopsAtARefusal)
{
    ZVStack *t_stack = MakeStack("Buffers", 300);
    ZVCard *t_card = t_stack->GetCards();
    for (uint32_t i = 0; i < 300; i++, t_card = static_cast<ZVCard *>(t_card->Next()))
    {
        std::string t_text(500 + (i * 977) % 4000, char('a' + i % 26));
        ZVAutoRelease<ZVStringRef> t_value(MakeString(t_text));
        SetCustom(t_card, "", "text", t_value.Get());
        if (i == 150)
        {
            Bytes t_long(1300000);
            for (size_t j = 0; j < t_long.size(); j++)
                t_long[j] = uint8_t(j * 31 + j / 4096);
            ZVAutoRelease<ZVDataRef> t_data;
            ASSERT_TRUE(ZVDataCreateWithBytes(t_long.data(), uint32_t(t_long.size()), t_data.Out()));
            SetCustom(t_card, "", "long", t_data.Get());
        }
    }
    Bytes t_expected = Save(t_stack, 7000);

    auto t_save = [&](size_t p_limit, std::string &r_message) {
        RecordingFileHandle *t_handle = new RecordingFileHandle(p_limit);
        ZVAutoRelease<ZVStringRef> t_message;
        ZVIOStatus t_status = ZVStackFileWriteBinaryStackToHandle(t_handle, t_stack, 7000, t_message.Out());
        r_message = Text(t_message.Get());
        return std::make_pair(t_status, t_handle);
    };
    std::string t_message;
    auto [t_status, t_whole] = t_save(SIZE_MAX, t_message);
    EXPECT_EQ(t_status, kZVIOStatusNormal) << t_message;
    EXPECT_TRUE(t_whole->Held() == t_expected);
    const auto &t_writes = t_whole->m_writes;
    ASSERT_GE(t_writes.size(), 3u);
    size_t t_buffer = t_writes[0].second;
    EXPECT_EQ(t_buffer % 4096, 0u);
    for (size_t i = 0; i < t_writes.size(); i++)
    {
        EXPECT_EQ(t_writes[i].first % 4096, 0u) << "write " << i;
        if (i + 1 < t_writes.size())
            EXPECT_EQ(t_writes[i].second, t_buffer) << "write " << i;
    }
    size_t t_count = t_writes.size();
    t_whole->Close();

    const struct
    {
        const char *where;
        size_t limit;
        size_t refused;
    } kRefusals[] = {{"the first write", 0, 0}, {"the second", t_buffer, 1},
                     {"the last", t_expected.size() - 1, t_count - 1}};
    for (const auto &t_case : kRefusals)
    {
        SCOPED_TRACE(t_case.where);
        auto [t_refused_status, t_refused] = t_save(t_case.limit, t_message);
        EXPECT_EQ(t_refused_status, kZVIOStatusError);
        EXPECT_EQ(t_message, "Error writing stack (disk full?)");
        EXPECT_EQ(t_refused->m_writes.size(), t_case.refused + 1);
        EXPECT_TRUE(t_refused->Held() == Bytes(t_expected.begin(), t_expected.begin() + t_case.refused * t_buffer));
        t_refused->Close();
    }
    // After a refusal the next save is whole again.
    std::tie(t_status, t_whole) = t_save(SIZE_MAX, t_message);
    EXPECT_EQ(t_status, kZVIOStatusNormal) << t_message;
    EXPECT_TRUE(t_whole->Held() == t_expected);
    t_whole->Close();
}

// Saves that end just short of, on and just past a multiple of the buffer are the save to memory, one write
// a buffer; one that fills no quarter of a buffer (where the writer thread is asked for) is written on the
// saving thread, with no other. Each follows the last.
TEST_F(StackFileTest, SavesEndingAroundWholeBuffersAreTheSaveToMemory)
{
    ZVStack *t_stack = MakeStack("Edges", 2);
    auto t_sized = [&](size_t p_length) {
        Bytes t_bytes(p_length);
        for (size_t j = 0; j < p_length; j++)
            t_bytes[j] = uint8_t(j * 7 + j / 1000);
        ZVAutoRelease<ZVDataRef> t_data;
        EXPECT_TRUE(ZVDataCreateWithBytes(t_bytes.data(), uint32_t(p_length), t_data.Out()));
        SetCustom(t_stack->GetCards(), "", "fill", t_data.Get());
        return Save(t_stack, 7000);
    };
    const size_t kBuffer = 512 * 1024;
    size_t t_base = t_sized(kBuffer).size() - kBuffer;
    for (size_t t_end : {size_t(20000), kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer - 1, 2 * kBuffer, 3 * kBuffer,
                         3 * kBuffer + 1, 4 * kBuffer + 1, 7 * kBuffer})
    {
        SCOPED_TRACE(t_end);
        // The property's length is counted in the file too: near the end asked for is close enough to step.
        size_t t_length = t_end - t_base;
        Bytes t_expected = t_sized(t_length);
        while (t_expected.size() != t_end)
            t_expected = t_sized(t_length += t_end > t_expected.size() ? 1 : -1);
        RecordingFileHandle *t_handle = new RecordingFileHandle(SIZE_MAX);
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileWriteBinaryStackToHandle(t_handle, t_stack, 7000, t_message.Out()), kZVIOStatusNormal);
        EXPECT_TRUE(t_handle->Held() == t_expected);
        EXPECT_EQ(t_handle->m_writes.size(), (t_end + kBuffer - 1) / kBuffer);
        if (t_end < kBuffer / 4)
            EXPECT_EQ(t_handle->WritesHere(), t_handle->m_writes.size());
        t_handle->Close();
    }
}

// A file save puts the keys of the cards' property arrays that it meets again at the same place as it put
// them before; every array still gets its own keys: the same names, another name or a name of the same
// text in another case at a kept place, a key too long to keep, places past the kept ones, a value at a
// kept place that is no text, and a second save after the keys changed. The bytes are the save's to
// memory, which keeps none, and they load back to the same stack.
TEST_F(StackFileTest, KeysAFileSaveMeetsAgainAtTheirPlacesAreEachArraysOwn)
{
    ZVStack *t_stack = MakeStack("Keys", 7);
    const char *kKeys[] = {"alpha", "beta", "gamma", "delta", "eps", "zeta", "eta", "theta", "iota", "kappa"};
    auto t_fill = [&](ZVCard *p_card, uint32_t p_card_index, const char *p_other_at_2) {
        for (uint32_t i = 0; i < 10; i++)
        {
            const char *t_key = i == 2 && p_other_at_2 != nullptr ? p_other_at_2 : kKeys[i];
            std::string t_text = "value " + std::to_string(p_card_index * 10 + i);
            ZVAutoRelease<ZVStringRef> t_value(MakeString(t_text));
            SetCustom(p_card, "", t_key, t_value.Get());
        }
    };
    ZVCard *t_card = t_stack->GetCards();
    const char *kOthers[] = {nullptr, nullptr, "other", "GAMMA", "a key longer than the bytes kept", nullptr, nullptr};
    for (uint32_t i = 0; i < 7; i++, t_card = static_cast<ZVCard *>(t_card->Next()))
    {
        t_fill(t_card, i, kOthers[i]);
        if (i == 5)
        {
            ZVAutoRelease<ZVNumberRef> t_number;
            ASSERT_TRUE(ZVNumberCreateWithInteger(12, t_number.Out()));
            SetCustom(t_card, "", "beta", t_number.Get());
        }
    }
    auto t_file_save = [&]() {
        RecordingFileHandle *t_handle = new RecordingFileHandle(SIZE_MAX);
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileWriteBinaryStackToHandle(t_handle, t_stack, 7000, t_message.Out()), kZVIOStatusNormal);
        Bytes t_bytes = t_handle->Held();
        t_handle->Close();
        return t_bytes;
    };
    Bytes t_expected = Save(t_stack, 7000);
    EXPECT_TRUE(t_file_save() == t_expected);
    ZVStack *t_loaded = Load(t_expected);
    ASSERT_NE(t_loaded, nullptr);
    t_card = t_loaded->GetCards();
    for (uint32_t i = 0; i < 7; i++, t_card = static_cast<ZVCard *>(t_card->Next()))
    {
        SCOPED_TRACE(i);
        ZVCustomPropertySet *t_set = nullptr;
        ASSERT_TRUE(ZVObjectFindCustomPropertySet(t_card, kZVEmptyName, false, t_set));
        ZVArrayRef t_array = t_set->GetArray();
        EXPECT_EQ(ZVArrayGetCount(t_array), 10u);
        for (uint32_t j : {0u, 2u, 3u, 9u})
        {
            const char *t_key = j == 2 && kOthers[i] != nullptr ? kOthers[i] : kKeys[j];
            ZVAutoRelease<ZVNameRef> t_name;
            ASSERT_TRUE(ZVNameCreateWithNativeChars(t_key, uint32_t(strlen(t_key)), t_name.Out()));
            ZVValueRef t_value = nullptr;
            ASSERT_TRUE(ZVArrayFetchValue(t_array, true, t_name.Get(), t_value)) << t_key;
            EXPECT_EQ(Text(static_cast<ZVStringRef>(t_value)), "value " + std::to_string(i * 10 + j)) << t_key;
        }
    }

    // The keys of the save before are not taken for the next one's.
    t_card = t_stack->GetCards();
    for (uint32_t i = 0; i < 7; i++, t_card = static_cast<ZVCard *>(t_card->Next()))
    {
        ZVAutoRelease<ZVArrayRef> t_empty;
        ASSERT_TRUE(ZVArrayCreateMutable(t_empty.Out()));
        ZVCustomPropertySet *t_set = nullptr;
        ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(t_card, kZVEmptyName, false, t_set));
        ASSERT_TRUE(ZVCustomPropertySetSetArray(t_set, t_empty.Get()));
        t_fill(t_card, i + 100, i % 2 == 0 ? "renamed" : nullptr);
    }
    t_expected = Save(t_stack, 7000);
    EXPECT_TRUE(t_file_save() == t_expected);
}

// The file writer checks values as it writes them, the other writers before: both give the same bytes and
// refuse the same nesting, one level past what a reader takes.
TEST_F(StackFileTest, ValuesNestedAsDeepAsAReaderTakesSaveAndOneLevelMoreFailsTheSave)
{
    char t_folder[] = "/tmp/stackfile-XXXXXX";
    ASSERT_NE(mkdtemp(t_folder), nullptr);
    std::string t_path = std::string(t_folder) + "/deep.sov";
    ZVAutoRelease<ZVStringRef> t_file(MakeString(t_path));
    auto t_nest = [](uint32_t p_levels) {
        ZVValueRef t_value = ZVValueRetain(ZVSTR("bottom"));
        for (uint32_t i = 0; i < p_levels; i++)
        {
            ZVArrayRef t_array = nullptr;
            EXPECT_TRUE(ZVArrayCreateMutable(t_array));
            EXPECT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("x"), t_value));
            ZVValueRelease(t_value);
            t_value = t_array;
        }
        return t_value;
    };

    ZVStack *t_stack = MakeStack("Deep", 1);
    // The set's array is the first level and the property's value the second.
    ZVAutoRelease<ZVValueRef> t_deepest(t_nest(kZVIOValueMaxDepth - 1));
    SetCustom(t_stack->GetCards(), "", "deep", t_deepest.Get());
    ASSERT_EQ(g_dispatcher->SaveBinaryStack(t_stack, t_file.Get(), 7000), kZVIOStatusNormal);
    FILE *t_handle = fopen(t_path.c_str(), "rb");
    ASSERT_NE(t_handle, nullptr);
    Bytes t_saved;
    for (int t_char; (t_char = fgetc(t_handle)) != EOF;)
        t_saved.push_back(uint8_t(t_char));
    fclose(t_handle);
    EXPECT_EQ(t_saved, Save(t_stack, 7000));
    ZVIOStatus t_status;
    EXPECT_NE(Load(t_saved, &t_status), nullptr);

    ZVAutoRelease<ZVValueRef> t_too_deep(t_nest(kZVIOValueMaxDepth));
    SetCustom(t_stack->GetCards(), "", "deep", t_too_deep.Get());
    EXPECT_EQ(g_dispatcher->SaveBinaryStack(t_stack, t_file.Get(), 7000), kZVIOStatusError);
    Save(t_stack, 7000, kZVIOStatusError);

    unlink(t_path.c_str());
    rmdir(t_folder);
}

// The host's file calls, each seen with what the watched path holds just before and just after it.
class PathWatchingSystem : public ZVPosixSystem
{
  public:
    explicit PathWatchingSystem(std::string p_path) : m_path(std::move(p_path)) {}

    bool DeleteFile(ZVStringRef p_path) override
    {
        return Watch("delete", [&] { return ZVPosixSystem::DeleteFile(p_path); });
    }
    bool RenameFile(ZVStringRef p_old, ZVStringRef p_new) override
    {
        return Watch("rename", [&] { return ZVPosixSystem::RenameFile(p_old, p_new); });
    }
    bool ReplaceFile(ZVStringRef p_source, ZVStringRef p_target) override
    {
        return Watch("replace", [&] { return ZVPosixSystem::ReplaceFile(p_source, p_target); });
    }
    bool BackupFile(ZVStringRef p_old, ZVStringRef p_new) override
    {
        bool t_done = Watch("backup", [&] { return ZVPosixSystem::BackupFile(p_old, p_new); });
        m_backup = Read(m_path + "~");
        return t_done;
    }

    template <typename Call> bool Watch(const char *p_name, Call p_call)
    {
        m_seen.push_back(Read());
        bool t_done = p_call();
        m_seen.push_back(Read());
        m_calls.push_back(p_name);
        return t_done;
    }
    // The file's bytes; one byte 'X' when there is no file.
    Bytes Read() const { return Read(m_path); }
    static Bytes Read(const std::string &p_path)
    {
        FILE *t_handle = fopen(p_path.c_str(), "rb");
        if (t_handle == nullptr)
            return {'X'};
        Bytes t_bytes;
        int t_char;
        while ((t_char = fgetc(t_handle)) != EOF)
            t_bytes.push_back(uint8_t(t_char));
        fclose(t_handle);
        return t_bytes;
    }

    std::string m_path;
    std::vector<Bytes> m_seen;
    std::vector<std::string> m_calls;
    Bytes m_backup;
};

TEST_F(StackFileTest, TheSavedPathHoldsTheOldOrTheNewStackAtEveryStepAndTheBackupIsTheOldOne)
{
    char t_folder[] = "/tmp/stackfile-XXXXXX";
    ASSERT_NE(mkdtemp(t_folder), nullptr);
    const struct
    {
        const char *kind;
        bool script_only;
    } kCases[] = {{"binary", false}, {"script-only", true}};
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.kind);
        std::string t_path = std::string(t_folder) + "/swap.sov";
        ZVAutoRelease<ZVStringRef> t_file(MakeString(t_path));
        ZVStack *t_stack = MakeStack("Swap", 1);
        t_stack->SetScriptOnly(t_case.script_only);
        SetScript(t_stack, "on first\nend first\n");
        ASSERT_EQ(g_dispatcher->SaveStack(t_stack, t_file.Get(), -1), kZVIOStatusNormal);

        PathWatchingSystem *t_watcher = new PathWatchingSystem(t_path);
        Bytes t_old = t_watcher->Read();
        ZVSystemInterface *t_host = ZVSystemExchangeInterface(t_watcher);
        SetScript(t_stack, "on second\nend second\n");
        ZVIOStatus t_status = g_dispatcher->SaveStack(t_stack, t_file.Get(), -1);
        ZVSystemExchangeInterface(t_host);
        Bytes t_new = t_watcher->Read();
        EXPECT_EQ(t_status, kZVIOStatusNormal);
        EXPECT_NE(t_new, t_old);
        ASSERT_FALSE(t_watcher->m_seen.empty());
        for (size_t i = 0; i < t_watcher->m_seen.size(); i++)
            EXPECT_TRUE(t_watcher->m_seen[i] == t_old || t_watcher->m_seen[i] == t_new)
                << "around " << t_watcher->m_calls[i / 2] << ": " << t_watcher->m_seen[i].size() << " bytes";
        // The old file got its second name before the new one took the path.
        auto t_backup = std::find(t_watcher->m_calls.begin(), t_watcher->m_calls.end(), "backup");
        auto t_replace = std::find(t_watcher->m_calls.begin(), t_watcher->m_calls.end(), "replace");
        EXPECT_LT(t_backup, t_replace);
        EXPECT_NE(t_replace, t_watcher->m_calls.end());
        EXPECT_EQ(t_watcher->m_backup, t_old);
        EXPECT_EQ(access((t_path + "~").c_str(), F_OK), -1);
        EXPECT_EQ(access((t_path + "~tmp").c_str(), F_OK), -1);
        delete t_watcher;
        unlink(t_path.c_str());
    }
    rmdir(t_folder);
}

TEST_F(StackFileTest, ProtectedStackIsLockedUntilTheRightPasskey)
{
    static std::vector<double> s_delays;
    s_delays.clear();
    ZVStackSecuritySetPasskeyDelay([](double p_seconds) { s_delays.push_back(p_seconds); });

    ZVStack *t_stack = MakeStack("Locked", 2);
    SetScript(t_stack, "on secretHandler\n  put 42\nend secretHandler\n");
    ZVStack *t_sub = MakeStack("LockedSub", 1, false);
    SetScript(t_sub, "on subSecret\nend subSecret\n");
    t_stack->AppendSubstack(t_sub);
    EXPECT_EQ(Set(t_stack, 345, "opensesame"), 0u);
    EXPECT_EQ(Get(t_stack, 345), "true");

    for (uint32_t t_version : {2700u, 7000u, 8100u})
    {
        Bytes t_bytes = Save(t_stack, t_version);
        std::string t_file(t_bytes.begin(), t_bytes.end());
        size_t t_record = t_version < 2700 ? 255 : 8;
        EXPECT_EQ(t_bytes[t_record + 4], kZVStackFileTagPasswordStack);
        EXPECT_EQ(t_file.find("secretHandler"), std::string::npos) << t_version;
        EXPECT_EQ(t_file.find("subSecret"), std::string::npos) << t_version;
        EXPECT_EQ(t_file.find("Locked"), std::string::npos) << t_version;

        ZVStack *t_loaded = Load(t_bytes);
        ASSERT_NE(t_loaded, nullptr) << t_version;
        EXPECT_EQ(NameText(t_loaded), "Locked");
        EXPECT_FALSE(t_loaded->IsUnlocked());
        EXPECT_EQ(Get(t_loaded, 345), "true");
        EXPECT_EQ(Get(t_loaded, 346), "false");
        // Kept scrambled in memory, readable to the engine.
        EXPECT_EQ(Text(t_loaded->GetScript()).find("secretHandler"), std::string::npos);
        EXPECT_EQ(ScriptOf(t_loaded, t_loaded), "on secretHandler\n  put 42\nend secretHandler\n");
        // The substack was written and read with the main stack's key.
        ASSERT_EQ(Substacks(t_loaded).size(), 1u);
        EXPECT_EQ(ScriptOf(t_loaded, Substacks(t_loaded)[0]), "on subSecret\nend subSecret\n");

        s_delays.clear();
        EXPECT_EQ(Set(t_loaded, 346, "wrong"), kZVExecErrorStackBadPasskey);
        EXPECT_EQ(s_delays, std::vector<double>{1.0});
        EXPECT_FALSE(t_loaded->IsUnlocked());
        // A locked stack's password cannot be changed.
        EXPECT_EQ(Set(t_loaded, 345, "other"), kZVExecErrorStackLocked);
        EXPECT_EQ(Set(t_loaded, 346, "opensesame"), 0u);
        EXPECT_TRUE(t_loaded->IsUnlocked());
        EXPECT_EQ(Get(t_loaded, 346), "true");
        EXPECT_EQ(s_delays.size(), 1u);
        // Saved again it stays protected and reads the same.
        EXPECT_EQ(Save(t_loaded, t_version), t_bytes) << t_version;
    }

    // Removing the password of an unlocked stack writes a plain record with two empty strings.
    EXPECT_EQ(Set(t_stack, 345, ""), 0u);
    EXPECT_EQ(Get(t_stack, 345), "");
    Bytes t_plain = Save(t_stack, 8100);
    EXPECT_EQ(t_plain[12], kZVStackFileTagStack);
    ZVStack *t_open = Load(t_plain);
    ASSERT_NE(t_open, nullptr);
    EXPECT_TRUE(t_open->IsUnlocked());
    EXPECT_EQ(Text(t_open->GetScript()), "on secretHandler\n  put 42\nend secretHandler\n");
}

TEST_F(StackFileTest, OldWritersNoLimitSizeReadsAsNoLimit)
{
    struct Case
    {
        uint16_t max_width, max_height;
        uint16_t read_width, read_height;
    };
    const Case kCases[] = {{1280, 1024, 65535, 65535}, {1280, 1000, 1280, 1000}, {800, 600, 800, 600}};
    for (const Case &t_case : kCases)
    {
        ZVStack *t_stack = MakeStack("Sized", 1);
        t_stack->SetSizeLimits(10, 20, t_case.max_width, t_case.max_height);
        t_stack->SetFlag(kZVStackFlagResizable, true);
        ZVStack *t_loaded = Load(Save(t_stack, 8100));
        ASSERT_NE(t_loaded, nullptr);
        EXPECT_EQ(t_loaded->GetMinHeight(), 20);
        EXPECT_EQ(t_loaded->GetMaxWidth(), t_case.read_width);
        EXPECT_EQ(t_loaded->GetMaxHeight(), t_case.read_height);
    }
}

TEST_F(StackFileTest, CopiesOfAProtectedStackKeepItsPasswordState)
{
    ZVStack *t_stack = MakeStack("Guarded", 1);
    ASSERT_EQ(Set(t_stack, 345, "pw"), 0u);
    ZVStack *t_locked = Load(Save(t_stack, 8100));
    ASSERT_NE(t_locked, nullptr);
    ZVStack *t_copy = nullptr;
    ASSERT_TRUE(ZVStackSecurityCloneStack(t_locked, t_copy));
    m_made.push_back(t_copy);
    EXPECT_TRUE(t_copy->IsPasswordProtected());
    EXPECT_FALSE(t_copy->IsUnlocked());
    EXPECT_EQ(Set(t_copy, 346, "pw"), 0u);
    EXPECT_TRUE(t_copy->IsUnlocked());
    EXPECT_FALSE(t_locked->IsUnlocked());

    // A stack made outside the factories copies as an unprotected password stack.
    ZVStack t_plain;
    t_plain.SetNameFromCString("Plain");
    ZVStack *t_plain_copy = nullptr;
    ASSERT_TRUE(ZVStackSecurityCloneStack(&t_plain, t_plain_copy));
    m_made.push_back(t_plain_copy);
    EXPECT_FALSE(t_plain_copy->IsPasswordProtected());
    EXPECT_EQ(NameText(t_plain_copy), "Plain");
}

TEST_F(StackFileTest, RecordsWhoseEndIsKnownAreKeptAloneInTheirPlaces)
{
    ScopedWithheldKinds t_withheld(ZVControlKindBit(kZVChunkTypeMagnifier) |
                                   ZVControlKindBit(kZVChunkTypeColorPalette));
    // Two groups with a magnifier between them, a colour palette after the controls, and a substack after
    // that: the substack is read as a stack of its own, and the file saves again to the byte.
    ZVStack *t_stack = MakeStack("Holder", 1);
    for (uint32_t i = 1; i <= 2; i++)
    {
        ZVGroup *t_group = ZVGroupCreate();
        t_group->SetId(1000 + i);
        t_group->SetNameFromCString(("g" + std::to_string(i)).c_str());
        t_group->SetOwner(t_stack);
        t_stack->AppendControl(t_group);
        // Placed on a card, so that the read leaves it unshared.
        CardAt(t_stack, 0)->AddObjectRef(t_group);
    }
    t_stack->AppendSubstack(MakeStack("Sub", 1, false));
    Bytes t_bytes = Save(t_stack, 7000);
    size_t t_second = RecordOffset(t_bytes, kZVStackFileTagGroup, "g2");
    ASSERT_NE(t_second, std::string::npos);
    Bytes t_magnifier = MagnifierRecord(0x3f4);
    t_bytes.insert(t_bytes.begin() + long(t_second), t_magnifier.begin(), t_magnifier.end());
    size_t t_sub = RecordOffset(t_bytes, kZVStackFileTagStack, "Sub");
    ASSERT_NE(t_sub, std::string::npos);
    Bytes t_palette = ColorPaletteRecord(0x3f5);
    t_bytes.insert(t_bytes.begin() + long(t_sub), t_palette.begin(), t_palette.end());

    std::string t_message;
    ZVStack *t_loaded = Load(t_bytes, nullptr, &t_message);
    ASSERT_NE(t_loaded, nullptr) << t_message;
    EXPECT_TRUE(t_loaded->HasKeptRecords());
    EXPECT_FALSE(t_loaded->HasOpaqueTail());
    ASSERT_EQ(t_loaded->GetKeptRecordCount(), 2u);
    EXPECT_EQ(t_loaded->GetKeptRecord(0).position, 1u);
    EXPECT_EQ(ZVDataGetLength(t_loaded->GetKeptRecord(1).bytes), uint32_t(t_palette.size()));
    ASSERT_EQ(Substacks(t_loaded).size(), 1u);
    EXPECT_EQ(NameText(Substacks(t_loaded)[0]), "Sub");
    EXPECT_EQ(Save(t_loaded, 7000), t_bytes);
    EXPECT_EQ(ZVStackFileSelectSaveVersion(t_loaded, UINT32_MAX), 7000u);
    // Read from a file, the reader steps back to each kept record's start, out of the buffer the file was
    // read ahead into, and reads on from there.
    FileOnDisk t_file(t_bytes, "");
    for (uint32_t t_buffer : {3u, 16u, 64u, 256u})
    {
        std::string t_through_message;
        ZVStack *t_through = LoadThroughHandle(t_file.path, t_buffer, nullptr, &t_through_message);
        ASSERT_NE(t_through, nullptr) << t_buffer << ": " << t_through_message;
        EXPECT_EQ(t_through->GetKeptRecordCount(), 2u) << t_buffer;
        EXPECT_EQ(Save(t_through, 7000), t_bytes) << t_buffer;
    }

    // A copy of the stack takes the kept records along and writes them where the original does.
    ZVStack *t_copy = ZVStackClone(*t_loaded);
    ASSERT_NE(t_copy, nullptr);
    m_made.push_back(t_copy);
    ASSERT_EQ(t_copy->GetKeptRecordCount(), 2u);
    Bytes t_copied = Save(t_copy, 7000);
    EXPECT_NE(std::search(t_copied.begin(), t_copied.end(), t_magnifier.begin(), t_magnifier.end()),
              t_copied.end());
    EXPECT_NE(std::search(t_copied.begin(), t_copied.end(), t_palette.begin(), t_palette.end()),
              t_copied.end());

    // A control added after loading follows the kept one that came after the last control.
    ZVGroup *t_third = ZVGroupCreate();
    t_third->SetId(1003);
    t_third->SetNameFromCString("g3");
    t_third->SetOwner(t_loaded);
    t_loaded->AppendControl(t_third);
    CardAt(t_loaded, 0)->AddObjectRef(t_third);
    Bytes t_more = Save(t_loaded, 7000);
    ZVStack *t_again = Load(t_more);
    ASSERT_NE(t_again, nullptr);
    EXPECT_EQ(t_again->GetKeptRecordCount(), 2u);
    EXPECT_EQ(Save(t_again, 7000), t_more);
}

TEST_F(StackFileTest, KeptRecordsGoBackOnlyUnderTheKeyTheyWereReadWith)
{
    ScopedWithheldKinds t_withheld(ZVControlKindBit(kZVChunkTypeMagnifier));
    ZVStack *t_stack = MakeStack("Sealed", 1);
    ASSERT_EQ(Set(t_stack, 345, "first"), 0u);
    Bytes t_bytes = Save(t_stack, 7000);
    // The magnifier's record holds no string, so it reads the same under any key.
    Bytes t_magnifier = MagnifierRecord(0x3f6);
    t_bytes.insert(t_bytes.end() - 1, t_magnifier.begin(), t_magnifier.end());
    ZVStack *t_loaded = Load(t_bytes);
    ASSERT_NE(t_loaded, nullptr);
    ASSERT_EQ(t_loaded->GetKeptRecordCount(), 1u);
    EXPECT_EQ(Save(t_loaded, 7000), t_bytes);
    ASSERT_EQ(Set(t_loaded, 346, "first"), 0u);
    for (const char *t_password : {"second", ""})
    {
        ASSERT_EQ(Set(t_loaded, 345, t_password), 0u);
        ZVAutoRelease<ZVStreamRef> t_stream;
        ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
        ZVAutoRelease<ZVStringRef> t_message;
        EXPECT_EQ(ZVStackFileWriteBinaryStack(t_stream.Get(), t_loaded, 7000, t_message.Out()), kZVIOStatusError);
        EXPECT_EQ(Text(t_message.Get()), kZVStackFileErrorKeptRecords) << t_password;
    }
    ASSERT_EQ(Set(t_loaded, 345, "first"), 0u);
    EXPECT_EQ(Save(t_loaded, 7000), t_bytes);
}

TEST_F(StackFileTest, ProtectedStacksEncipherPropertyArraysAndExtendedParts)
{
    // Before 7000 the default set is a legacy array inside the object record, named sets are legacy arrays
    // after it, and the extended part holds the sets' tagged arrays and the script.
    auto t_make = [&](const char *p_password) {
        ZVStack *t_stack = MakeStack("Vault", 1);
        SetScript(t_stack, "on vaultHandler\nend vaultHandler\n");
        SetCustom(t_stack, "", "secretKey", ZVSTR("secretValue"));
        SetCustom(t_stack, "hiddenSet", "hiddenKey", ZVSTR("hiddenValue"));
        if (p_password != nullptr)
        {
            EXPECT_EQ(Set(t_stack, 345, p_password), 0u);
        }
        return t_stack;
    };
    const char *kSecrets[] = {"secretKey", "secretValue", "hiddenKey", "hiddenValue", "hiddenSet", "vaultHandler"};
    ZVStack *t_plain = t_make(nullptr);
    ZVStack *t_protected = t_make("pw");
    for (uint32_t t_version : {2700u, 5500u, 7000u, 8100u})
    {
        Bytes t_open = Save(t_plain, t_version);
        Bytes t_bytes = Save(t_protected, t_version);
        std::string t_open_text(t_open.begin(), t_open.end()), t_text(t_bytes.begin(), t_bytes.end());
        for (const char *t_secret : kSecrets)
        {
            EXPECT_NE(t_open_text.find(t_secret), std::string::npos) << t_version << " " << t_secret;
            EXPECT_EQ(t_text.find(t_secret), std::string::npos) << t_version << " " << t_secret;
        }
        ZVStack *t_loaded = Load(t_bytes);
        ASSERT_NE(t_loaded, nullptr) << t_version;
        EXPECT_EQ(GetCustom(t_loaded, "", "secretKey"), "secretValue") << t_version;
        EXPECT_EQ(GetCustom(t_loaded, "hiddenSet", "hiddenKey"), "hiddenValue") << t_version;
        EXPECT_EQ(ScriptOf(t_loaded, t_loaded), "on vaultHandler\nend vaultHandler\n") << t_version;
        EXPECT_EQ(Save(t_loaded, t_version), t_bytes) << t_version;
    }
}

TEST_F(StackFileTest, TheStacksOwnExtendedRecordComesFirstInItsExtendedPart)
{
    // A text height of its own needs the extended part; the stack's record (tag 0, length 0) leads it,
    // before the object's block (font flags, tag 0x10, one byte).
    ZVStack *t_stack = MakeStack("Tall", 1);
    ASSERT_EQ(Set(t_stack, 299, "20"), 0u);
    const Bytes kNeedle{0, 0, 0, 0, 0, 0, 1, 0x10};
    for (uint32_t t_version : {2700u, 5500u, 7000u, 8100u})
    {
        Bytes t_bytes = Save(t_stack, t_version);
        auto t_at = std::search(t_bytes.begin(), t_bytes.end(), kNeedle.begin(), kNeedle.end());
        ASSERT_NE(t_at, t_bytes.end()) << t_version;
        ZVStack *t_loaded = Load(t_bytes);
        ASSERT_NE(t_loaded, nullptr) << t_version;
        EXPECT_EQ(Get(t_loaded, 299), "20") << t_version;
        EXPECT_EQ(Save(t_loaded, t_version), t_bytes) << t_version;

        // A record whose tag has bit 0 carries a value that is read past; the object's block still reads.
        Bytes t_valued = t_bytes;
        size_t t_header = size_t(t_at - t_bytes.begin());
        const Bytes kValued{0, 0, 4, 1, 0xca, 0xfe, 0xba, 0xbe};
        t_valued.erase(t_valued.begin() + long(t_header), t_valued.begin() + long(t_header) + 4);
        t_valued.insert(t_valued.begin() + long(t_header), kValued.begin(), kValued.end());
        // The part's length word comes right before the part (after the script, before 7000: none here).
        size_t t_length_at = t_header - 4;
        uint32_t t_length = (uint32_t(t_valued[t_length_at]) << 24) | (uint32_t(t_valued[t_length_at + 1]) << 16) |
                            (uint32_t(t_valued[t_length_at + 2]) << 8) | t_valued[t_length_at + 3];
        t_length += 4;
        for (uint32_t i = 0; i < 4; i++)
            t_valued[t_length_at + i] = uint8_t(t_length >> (24 - 8 * i));
        ZVStack *t_read = Load(t_valued);
        ASSERT_NE(t_read, nullptr) << t_version;
        EXPECT_EQ(Get(t_read, 299), "20") << t_version;
    }
}

namespace
{
// FNV-1a over the bytes: with the size, any change of a saved byte changes it.
uint64_t Digest(const Bytes &p_bytes)
{
    uint64_t t_hash = 14695981039346656037ull;
    for (uint8_t t_byte : p_bytes)
        t_hash = (t_hash ^ t_byte) * 1099511628211ull;
    return t_hash;
}
} // namespace

// The family, with texts of every kind the writer handles (ASCII, native with high bytes, Unicode, empty, and
// keys that differ only in case), saved at each version: the bytes are those this writer has always written.
TEST_F(StackFileTest, TheFamilySavesToTheSameBytesAtEveryVersion)
{
    ZVStack *t_family = MakeFamily();
    ZVStringRef t_unicode = nullptr;
    ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>("\xe4\xb8\xad text \xe2\x82\xac"), 12,
                                        kZVStringEncodingUTF8, false, t_unicode));
    SetCustom(t_family, "", "unicode", t_unicode);
    ZVValueRelease(t_unicode);
    SetCustom(t_family, "", "empty", kZVEmptyString);
    SetCustom(t_family, "", "Plain", ZVSTR("another case"));
    SetCustom(t_family, "caf\xe9", "cl\xe9", ZVSTR("\xe9t\xe9 and ASCII"));
    SetCustom(CardAt(t_family, 2), "", "long", ZVSTR("a text longer than a few bytes, all of it ASCII"));
    struct Expected
    {
        uint32_t version;
        size_t size;
        uint64_t digest;
    };
    const Expected t_expected[] = {
        {2400, 828, 0x2742711454fe8dc5ull}, {2700, 854, 0xf707471bf523fed0ull}, {5500, 854, 0xcd99d4a323a71e81ull},
        {7000, 598, 0x3e91af8011bd7024ull}, {8000, 598, 0x82aff6e4f1f36427ull}, {8100, 598, 0xc785f739dc23ee38ull},
    };
    for (const Expected &t_case : t_expected)
    {
        Bytes t_bytes = Save(t_family, t_case.version);
        EXPECT_EQ(t_bytes.size(), t_case.size) << t_case.version;
        EXPECT_EQ(Digest(t_bytes), t_case.digest) << t_case.version;
        // The same bytes into a window lent as the file writer lends its buffer: records put fields and
        // texts straight into it when it has the room, and write them the general way when it has not.
        for (size_t t_window : {size_t(1), size_t(7), size_t(30), size_t(2048)})
        {
            WindowedOutput t_out(t_window);
            ZVAutoRelease<ZVStringRef> t_message;
            ASSERT_EQ(ZVStackFileWriteBinaryStack(t_out.Get(), t_family, t_case.version, t_message.Out()),
                      kZVIOStatusNormal);
            EXPECT_EQ(t_out.Take(), t_bytes) << t_case.version << ", window of " << t_window;
        }
    }
}

// Names read again from the same bytes are found again without the name table while a file is read, and
// short arrays are filled at once: every card's keys must still come back exactly as written, in the order
// of storing them as they were written, those that differ only in case apart, however many distinct names
// pass between two readings of one (more than the reader keeps) and whatever their lengths.
TEST_F(StackFileTest, KeysRepeatedOnEveryCardReadBackExactlyAsWritten)
{
    ZVStack *t_stack = MakeStack("Keys", 40);
    auto t_key_text = [](uint32_t p_card, uint32_t p_key) {
        // Keys shared by every card, pairs apart only in case, one unique to the card, and long ones.
        switch (p_key % 5)
        {
        case 0:
            return "shared " + std::to_string(p_key);
        case 1:
            return std::string(p_key % 2 == 0 ? "case" : "CASE");
        case 2:
            return "card " + std::to_string(p_card) + " key " + std::to_string(p_key);
        case 3:
            return std::string(47 + p_key % 3, char('a' + p_key % 26));
        default:
            return std::string(p_key % 2 == 0 ? "Case" : "cAse");
        }
    };
    for (uint32_t c = 0; c < 40; c++)
    {
        // Short arrays and long ones are read apart.
        uint32_t t_keys = c % 2 == 0 ? 90 : 20;
        ZVCustomPropertySet *t_set = nullptr;
        ASSERT_TRUE(ZVObjectEnsureCustomPropertySet(CardAt(t_stack, c), kZVEmptyName, false, t_set));
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        for (uint32_t k = 0; k < t_keys; k++)
        {
            std::string t_text = t_key_text(c, k);
            ZVAutoRelease<ZVNameRef> t_key;
            ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text.c_str(), uint32_t(t_text.size()), t_key.Out()));
            ZVAutoRelease<ZVStringRef> t_value(MakeString(std::to_string(c) + "/" + std::to_string(k)));
            ASSERT_TRUE(ZVArrayStoreValue(t_array.Get(), true, t_key.Get(), t_value.Get()));
        }
        ASSERT_TRUE(ZVCustomPropertySetSetArray(t_set, t_array.Get()));
    }
    // The listing of a card's keys in their array's order; with p_restored, in the order of the array a
    // reader makes, which stores the entries in the order they were written (the first array's).
    auto t_listing = [](ZVObject *p_card, bool p_restored) {
        ZVCustomPropertySet *t_set = nullptr;
        std::string t_text;
        if (!ZVObjectFindCustomPropertySet(p_card, kZVEmptyName, false, t_set) || t_set == nullptr)
            return t_text;
        ZVAutoRelease<ZVArrayRef> t_array;
        EXPECT_TRUE(ZVCustomPropertySetCopyArray(t_set, t_array.Out()));
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_value;
        if (p_restored)
        {
            ZVAutoRelease<ZVArrayRef> t_restored;
            EXPECT_TRUE(ZVArrayCreateMutable(t_restored.Out()));
            while (ZVArrayIterate(t_array.Get(), t_position, t_key, t_value))
                EXPECT_TRUE(ZVArrayStoreValue(t_restored.Get(), true, t_key, t_value));
            t_array.Reset(t_restored.Take());
            t_position = 0;
        }
        while (ZVArrayIterate(t_array.Get(), t_position, t_key, t_value))
            t_text += Text(ZVNameGetString(t_key)) + "=" + Text(static_cast<ZVStringRef>(t_value)) + ";";
        return t_text;
    };
    for (uint32_t t_version : {7000u, 8100u})
    {
        Bytes t_bytes = Save(t_stack, t_version);
        ZVStack *t_loaded = Load(t_bytes);
        ASSERT_NE(t_loaded, nullptr) << t_version;
        for (uint32_t c = 0; c < 40; c++)
        {
            std::string t_written = t_listing(CardAt(t_stack, c), true);
            EXPECT_NE(t_written.find("CASE="), std::string::npos);
            EXPECT_NE(t_written.find("cAse="), std::string::npos);
            EXPECT_EQ(t_listing(CardAt(t_loaded, c), false), t_written) << t_version << " card " << c;
        }
    }
}

// A file is read through a buffer, and records, texts and names cross its end wherever its size puts it:
// through any size the stack is the one read from memory, the handle is left just past the stack's bytes,
// and a file cut short is corrupted wherever it ends. A file longer than the buffer is read ahead by the
// host's thread into a ring of buffers, whose runs the reader's steps back and skips end and begin again;
// so it is read on the loader's own thread while another run holds that thread.
TEST_F(StackFileTest, AFileReadThroughAnyBufferSizeGivesTheStackReadFromMemory)
{
    ZVStack *t_stack = MakeFamily();
    AddCards(t_stack, 12);
    for (uint32_t c = 0; c < 12; c++)
    {
        ZVCard *t_card = CardAt(t_stack, c);
        SetCustom(t_card, "", ("key " + std::to_string(c % 3)).c_str(),
                  ZVAutoRelease<ZVStringRef>(MakeString(std::string(c * 37, char('a' + c)))).Get());
        // Styled runs, links among them, whose records the reader steps back into and seeks across.
        ZVField *t_field = ZVFieldCast(ZVFieldCreate());
        t_field->SetNameFromCString(("field " + std::to_string(c)).c_str());
        t_field->SetId(t_stack->NewObjectId());
        t_card->AddControl(t_field);
        std::string t_html = "<p>card " + std::to_string(c) + " <b>bold</b> <font color=\"#FF0000\">red</font> " +
                             "<a href=\"http://example.com/" + std::to_string(c % 2) + "\">link</a></p><p>" +
                             std::string(c * 11, 'x') + "<i>italic</i></p>";
        ZVParagraph *t_ring = ZVFieldImportHTMLBytes(t_field, t_html.data(), uint32_t(t_html.size()), false);
        ASSERT_NE(t_ring, nullptr);
        ASSERT_TRUE(t_field->SetParagraphs(t_ring, t_card->GetId(), false));
    }
    for (uint32_t t_version : {2400u, 8100u})
    {
        Bytes t_bytes = Save(t_stack, t_version);
        ZVStack *t_from_memory = Load(t_bytes);
        ASSERT_NE(t_from_memory, nullptr);
        Bytes t_expected = Save(t_from_memory, t_version);
        FileOnDisk t_file(t_bytes, "tail");
        for (uint32_t t_buffer : {1u, 2u, 3u, 7u, 64u, 1000u, 65536u})
        {
            uint64_t t_left_at = 0;
            std::string t_message;
            ZVStack *t_loaded = LoadThroughHandle(t_file.path, t_buffer, &t_left_at, &t_message);
            ASSERT_NE(t_loaded, nullptr) << t_version << " through " << t_buffer << ": " << t_message;
            EXPECT_EQ(Save(t_loaded, t_version), t_expected) << t_version << " through " << t_buffer;
            EXPECT_EQ(t_left_at, t_bytes.size()) << t_version << " through " << t_buffer;
        }
        // While another run holds the host's transfer thread, the file is read on the loader's own.
        {
            ZVMemoryFileHandle *t_other = new ZVMemoryFileHandle();
            ASSERT_TRUE(ZVQueuedTransfersBegin(t_other));
            uint64_t t_left_at = 0;
            ZVStack *t_loaded = LoadThroughHandle(t_file.path, 64, &t_left_at);
            EXPECT_TRUE(ZVQueuedTransfersEnd());
            t_other->Close();
            ASSERT_NE(t_loaded, nullptr) << t_version;
            EXPECT_EQ(Save(t_loaded, t_version), t_expected) << t_version << " beside another run";
            EXPECT_EQ(t_left_at, t_bytes.size()) << t_version << " beside another run";
        }
        // A cut legacy header is no stack file at all, as from memory; past it, the stack is corrupted.
        for (size_t t_length = 8; t_length < t_bytes.size(); t_length += 1 + t_length / 8)
        {
            Bytes t_cut(t_bytes.begin(), t_bytes.begin() + t_length);
            std::string t_expected_message;
            EXPECT_EQ(Load(t_cut, nullptr, &t_expected_message), nullptr);
            EXPECT_EQ(t_expected_message.empty(), t_version < 2700 && t_length < kZVStackFileLegacyHeaderSize);
            FileOnDisk t_short(t_cut, "");
            for (uint32_t t_buffer : {7u, 64u})
            {
                uint64_t t_left_at = 0;
                std::string t_message;
                EXPECT_EQ(LoadThroughHandle(t_short.path, t_buffer, &t_left_at, &t_message), nullptr) << t_length;
                EXPECT_EQ(t_message, t_expected_message) << t_version << " cut at " << t_length << " through "
                                                         << t_buffer;
            }
        }
    }
}

// Cards named as a large stack's are, each counting up from the one before, are read back as the names of
// their own texts, whatever breaks the count: a text too short or too long to be told in turn, across a
// nine into a longer text, a skipped count, a case partner, a byte past ASCII. So they are under a key,
// whose bytes are enciphered and never read in turn; and so through buffers that end inside a name.
TEST_F(StackFileTest, CardsNamedInTurnReadBackAsTheNamesOfTheirTextsPlainOrUnderAKey)
{
    std::vector<std::string> t_texts;
    for (uint32_t i = 97; i <= 121; i++)
        t_texts.push_back("card " + std::to_string(i));
    for (const char *t_text : {"card 1009", "card 1010", "Card 1011", "card 1012", "card 1014", "card 1015",
                               "caf\xE9 1016", "caf\xE9 1017", "card 1018", "card 99999999998", "card 99999999999",
                               "card 100000000000", "a 34567890123456", "a 34567890123457"})
        t_texts.push_back(t_text);
    auto t_make = [&](const char *p_password) {
        ZVStack *t_stack = MakeStack("Turns", 0);
        for (const std::string &t_text : t_texts)
        {
            ZVCard *t_card = new ZVCard();
            t_card->SetNameFromCString(t_text.c_str());
            t_stack->AppendCard(t_card);
        }
        t_stack->SetCurrentCardField(t_stack->GetCards());
        if (p_password != nullptr)
        {
            EXPECT_EQ(Set(t_stack, 345, p_password), 0u);
        }
        return t_stack;
    };
    auto t_load_through = [&](const Bytes &p_bytes, uint32_t p_buffer) {
        FileOnDisk t_file(p_bytes, "");
        return LoadThroughHandle(t_file.path, p_buffer);
    };
    for (const char *t_password : {static_cast<const char *>(nullptr), "pw"})
    {
        ZVStack *t_stack = t_make(t_password);
        Bytes t_bytes = Save(t_stack, 8100);
        std::string t_file(t_bytes.begin(), t_bytes.end());
        EXPECT_EQ(t_file.find("card 10") == std::string::npos, t_password != nullptr);
        for (uint32_t t_buffer : {0u, 7u, 19u, 33u})
        {
            SCOPED_TRACE(testing::Message() << (t_password != nullptr ? "under a key" : "plain") << " through "
                                            << t_buffer);
            ZVStack *t_loaded = t_buffer == 0 ? Load(t_bytes) : t_load_through(t_bytes, t_buffer);
            ASSERT_NE(t_loaded, nullptr);
            for (uint32_t i = 0; i < t_texts.size(); i++)
                EXPECT_EQ(CardAt(t_loaded, i)->GetName(), CardAt(t_stack, i)->GetName()) << t_texts[i];
        }
    }
}

// Link targets and metadata are interned as they are read, and those read again from the same bytes are the
// ones kept from before: whatever comes between two readings of one (more distinct texts than are kept,
// paragraph and run texts mixed), each is the interned value of its own text.
TEST_F(StackFileTest, LinksAndMetadataReadAgainAreTheInternedValuesOfTheirOwnTexts)
{
    ZVStack *t_stack = MakeStack("Links", 1);
    ZVCard *t_card = CardAt(t_stack, 0);
    ZVField *t_field = ZVFieldCast(ZVFieldCreate());
    t_field->SetNameFromCString("links");
    t_field->SetId(t_stack->NewObjectId());
    t_card->AddControl(t_field);
    auto t_link = [](uint32_t p) { return "http://example.com/" + std::to_string(p % 90); };
    auto t_note = [](uint32_t p) { return "note " + std::to_string(p % 70); };
    auto t_tag = [](uint32_t p) { return std::string(p % 3 == 0 ? 40 : 5, char('a' + p % 26)); };
    std::string t_html;
    constexpr uint32_t kParagraphs = 300;
    for (uint32_t p = 0; p < kParagraphs; p++)
        t_html += "<p metadata=\"" + t_note(p) + "\">text <a href=\"" + t_link(p) + "\">link</a> <span metadata=\"" +
                  t_tag(p) + "\">tagged</span></p>";
    ZVParagraph *t_ring = ZVFieldImportHTMLBytes(t_field, t_html.data(), uint32_t(t_html.size()), false);
    ASSERT_NE(t_ring, nullptr);
    ASSERT_TRUE(t_field->SetParagraphs(t_ring, t_card->GetId(), false));
    auto t_is_interned = [](ZVStringRef p_string, const std::string &p_text) {
        ZVAutoRelease<ZVStringRef> t_text(MakeString(p_text));
        ZVValueRef t_unique = nullptr;
        EXPECT_TRUE(ZVValueInter(t_text.Get(), t_unique));
        bool t_same = t_unique == p_string;
        ZVValueRelease(t_unique);
        return t_same && Text(p_string) == p_text;
    };
    for (uint32_t t_version : {5500u, 8100u})
    {
        Bytes t_bytes = Save(t_stack, t_version);
        ZVStack *t_loaded = Load(t_bytes);
        ASSERT_NE(t_loaded, nullptr) << t_version;
        ZVField *t_read = ZVFieldCast(t_loaded->GetControls());
        ASSERT_NE(t_read, nullptr);
        ZVParagraph *t_first = t_read->GetParagraphs(CardAt(t_loaded, 0)->GetId());
        ASSERT_NE(t_first, nullptr);
        ZVParagraph *t_paragraph = t_first;
        uint32_t p = 0;
        do
        {
            ASSERT_LT(p, kParagraphs);
            EXPECT_TRUE(t_is_interned(t_paragraph->GetMetadata(), t_note(p))) << t_version << " paragraph " << p;
            ZVBlock *t_run = t_paragraph->GetRuns();
            uint32_t t_links = 0, t_tags = 0;
            do
            {
                if (t_run->GetLinkText() != nullptr)
                    t_links += t_is_interned(t_run->GetLinkText(), t_link(p)) ? 1 : 100;
                if (t_run->GetFlag(kZVBlockFlagMetadata))
                    t_tags += t_is_interned(t_run->GetMetadata(), t_tag(p)) ? 1 : 100;
                t_run = t_run->NextRun();
            } while (t_run != t_paragraph->GetRuns());
            EXPECT_EQ(t_links, 1u) << t_version << " paragraph " << p;
            EXPECT_EQ(t_tags, 1u) << t_version << " paragraph " << p;
            p += 1;
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != t_first);
        EXPECT_EQ(p, kParagraphs);
        EXPECT_EQ(Save(t_loaded, t_version), t_bytes) << t_version;
    }
}

// A field's reader passes the link texts it kept on to the next field's: the links of fields on other
// cards, offset from one field to the next so that a text kept before is met again at other places and
// more distinct texts pass than are kept, are each the interned value of its own text.
TEST_F(StackFileTest, LinksKeptByOneFieldsReaderAreTheirOwnTextsInTheNext)
{
    constexpr uint32_t kFields = 4;
    constexpr uint32_t kParagraphs = 120;
    ZVStack *t_stack = MakeStack("Links", kFields);
    auto t_link = [](uint32_t f, uint32_t p) { return "http://example.com/" + std::to_string((p + 37 * f) % 60); };
    for (uint32_t f = 0; f < kFields; f++)
    {
        ZVCard *t_card = CardAt(t_stack, f);
        ZVField *t_field = ZVFieldCast(ZVFieldCreate());
        t_field->SetNameFromCString("links");
        t_field->SetId(t_stack->NewObjectId());
        t_card->AddControl(t_field);
        std::string t_html;
        for (uint32_t p = 0; p < kParagraphs; p++)
            t_html += "<p>text <a href=\"" + t_link(f, p) + "\">link</a> <b>and</b> more</p>";
        ZVParagraph *t_ring = ZVFieldImportHTMLBytes(t_field, t_html.data(), uint32_t(t_html.size()), false);
        ASSERT_NE(t_ring, nullptr);
        ASSERT_TRUE(t_field->SetParagraphs(t_ring, t_card->GetId(), false));
    }
    Bytes t_bytes = Save(t_stack, 8100);
    ZVStack *t_loaded = Load(t_bytes);
    ASSERT_NE(t_loaded, nullptr);
    ZVObject *t_control = t_loaded->GetControls();
    for (uint32_t f = 0; f < kFields; f++)
    {
        // The stack holds the controls in the order they were made, each on its own card.
        ZVField *t_read = ZVFieldCast(t_control);
        ASSERT_NE(t_read, nullptr) << f;
        t_control = static_cast<ZVObject *>(t_control->Next());
        ZVParagraph *t_first = t_read->GetParagraphs(CardAt(t_loaded, f)->GetId());
        ASSERT_NE(t_first, nullptr) << f;
        ZVParagraph *t_paragraph = t_first;
        uint32_t p = 0;
        do
        {
            ASSERT_LT(p, kParagraphs) << f;
            uint32_t t_links = 0;
            ZVBlock *t_run = t_paragraph->GetRuns();
            do
            {
                if (ZVStringRef t_text = t_run->GetLinkText())
                {
                    ZVAutoRelease<ZVStringRef> t_own(MakeString(t_link(f, p)));
                    ZVValueRef t_unique = nullptr;
                    ASSERT_TRUE(ZVValueInter(t_own.Get(), t_unique));
                    t_links += t_unique == t_text && Text(t_text) == t_link(f, p) ? 1 : 100;
                    ZVValueRelease(t_unique);
                }
                t_run = t_run->NextRun();
            } while (t_run != t_paragraph->GetRuns());
            EXPECT_EQ(t_links, 1u) << "field " << f << " paragraph " << p;
            p += 1;
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != t_first);
        EXPECT_EQ(p, kParagraphs) << f;
    }
    EXPECT_EQ(Save(t_loaded, 8100), t_bytes);
}

// Objects whose font is wholly their owner's add it to the table once for all; one between them with a font
// of its own, with another owner or with Unicode text where the one before had none (whose entry is
// another), still adds its own. Every card then finds its font in the table a save builds, and no font is
// in it twice.
TEST_F(StackFileTest, TheFontTableOfASaveHoldsEveryCardsFontAmongCardsThatTakeTheStacks)
{
    ZVStack *t_stack = MakeStack("Fonts", 8);
    ASSERT_TRUE(ZVObjectSetFontAttributesMasked(t_stack, kZVObjectFontFlagHasFont | kZVObjectFontFlagHasSize,
                                                ZVNAME("Times"), 0, 12));
    ASSERT_TRUE(ZVObjectSetFontAttributesMasked(CardAt(t_stack, 1), kZVObjectFontFlagHasFont, ZVNAME("Courier"), 0, 0));
    ASSERT_TRUE(ZVObjectSetFontAttributesMasked(CardAt(t_stack, 3), kZVObjectFontFlagHasSize, nullptr, 0, 20));
    // Cards 5 and 6 take the stack's font with Unicode text, card 7 without again.
    for (uint32_t c : {5u, 6u})
        CardAt(t_stack, c)->*ZVObjectRecordFields::font_flags |= kZVObjectFontFlagUnicodeText;
    ASSERT_TRUE(ZVLogicalFontTableBuild(t_stack));
    EXPECT_EQ(ZVLogicalFontTableGetCount(), 4u);
    for (uint32_t c = 0; c < 8; c++)
    {
        ZVNameRef t_name;
        uint16_t t_size, t_index;
        ZVTextStyle t_style;
        ZVObjectGetFontAttributes(CardAt(t_stack, c), t_name, t_size, t_style);
        bool t_unicode = (CardAt(t_stack, c)->GetFontFlags() & kZVObjectFontFlagUnicodeText) != 0;
        EXPECT_TRUE(ZVLogicalFontTableFindEntry(t_name, t_size, t_style, t_unicode, t_index))
            << "card " << c << ": " << Text(ZVNameGetString(t_name)) << " " << t_size << (t_unicode ? " unicode" : "");
    }
    ZVLogicalFontTableClear();
}
