// The installer's section callback driven by the capsule reader: what each section kind does, the
// messages a failing section leaves in the result, the project stack and the start-up script.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "capsule_fixture.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "installer/installer_startup.h"
#include "installer/project_capsule.h"

namespace
{

std::string ResultText()
{
    ZVValueRef t_value = ZVExecGetResultVariable()->GetValueRef();
    if (t_value == nullptr || ZVValueGetTypeCode(t_value) != kZVValueTypeCodeString)
        return "";
    return ZVStringGetCString(static_cast<ZVStringRef>(t_value));
}

std::string GlobalText(const char *p_name)
{
    ZVVariable *t_variable;
    if (!ZVVariableLookupGlobal(ZVNAME(p_name), t_variable))
        return "<none>";
    ZVValueRef t_value = t_variable->GetValueRef();
    if (t_value != nullptr && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeName)
        t_value = ZVNameGetString(static_cast<ZVNameRef>(t_value));
    if (t_value == nullptr || ZVValueGetTypeCode(t_value) != kZVValueTypeCodeString)
        return "<not text>";
    return ZVStringGetCString(static_cast<ZVStringRef>(t_value));
}

Bytes ZeroEnded(const std::string &p_text)
{
    Bytes t_bytes = TextBytes(p_text);
    t_bytes.push_back(0);
    return t_bytes;
}

class CapsuleStartupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVDispatcherInitialize());
        ZVExecGetResultVariable()->Clear();
    }
    void TearDown() override
    {
        ZVEngineSetDefaultStack(nullptr);
        ZVDispatcherFinalize();
    }

    // Reads the capsule with the installer's callback; the result variable holds any message.
    bool Read(const std::vector<CapsuleSection> &p_sections)
    {
        Bytes t_stored = MakeCapsule(p_sections);
        ZVCapsuleReader *t_reader;
        if (!ZVCapsuleReaderCreate(ZVInstallerCapsuleSection, &m_context, t_reader))
            return false;
        bool t_ok = ZVCapsuleReaderFillFromMemory(t_reader, t_stored.data(), uint32_t(t_stored.size()), true) &&
                    ZVCapsuleReaderProcess(t_reader);
        ZVCapsuleReaderDestroy(t_reader);
        return t_ok;
    }

    ZVInstallerStartupContext m_context;
};

const Bytes kProjectStack = TextBytes("script \"capsule project\"\nfunction probe\n  return \"here\"\nend probe\n");

} // namespace

TEST_F(CapsuleStartupTest, EachFailingSectionLeavesItsMessage)
{
    const Bytes kWrongDigest(16, 0xab);
    struct Case
    {
        const char *what;
        std::vector<CapsuleSection> sections;
        bool ok;
        const char *result;
    };
    const Case kCases[] = {
        {"a checksum first is compared with zeros", {{kZVCapsuleSectionChecksum, Bytes(16, 0)}}, true, ""},
        {"a wrong checksum first", {{kZVCapsuleSectionChecksum, kWrongDigest}}, false, "project checksum mismatch"},
        {"a checksum later covers the sections before it",
         {{kZVCapsuleSectionPrologue, Bytes(8, 1)}, {kZVCapsuleSectionBannerStack, NoiseBytes(5000, 3)},
          {kZVCapsuleSectionChecksum, {}}},
         true,
         ""},
        {"a checksum after its sections changed",
         {{kZVCapsuleSectionPrologue, Bytes(8, 1)}, {kZVCapsuleSectionChecksum, kWrongDigest}},
         false,
         "project checksum mismatch"},
        {"a short checksum", {{kZVCapsuleSectionChecksum, Bytes(8, 0)}}, false, "failed to read project checksum"},
        {"a short prologue", {{kZVCapsuleSectionPrologue, Bytes(7, 0)}}, false, "failed to read project prologue"},
        {"a banner stack is read and dropped", {{kZVCapsuleSectionBannerStack, NoiseBytes(9000, 4)}}, true, ""},
        {"an unknown kind", {{5, Bytes(4, 0)}}, false, "unrecognized section encountered"},
        {"an unknown wide kind", {{300, Bytes(4, 0)}}, false, "unrecognized section encountered"},
        {"anything after the end, even of an unknown kind",
         {{kZVCapsuleSectionEnd, {}}, {99, Bytes(4, 0)}},
         false,
         "unexpected data encountered"},
        {"an end alone", {{kZVCapsuleSectionEnd, {}}}, true, ""},
        {"a start-up script before any project stack",
         {{kZVCapsuleSectionStartupScript, ZeroEnded("put 1 into gNever")}},
         false,
         "startup script before project stack"},
        {"a project stack that is no stack", {{kZVCapsuleSectionProjectScriptStack, TextBytes("hello")}}, false,
         "failed to read project stack"},
        {"an auxiliary stack that is no stack", {{kZVCapsuleSectionAuxiliaryScriptStack, TextBytes("hello")}}, false,
         "failed to read auxillary stack"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVExecGetResultVariable()->Clear();
        m_context = ZVInstallerStartupContext();
        EXPECT_EQ(Read(t_case.sections), t_case.ok);
        EXPECT_EQ(ResultText(), t_case.result);
    }
}

TEST_F(CapsuleStartupTest, TheProjectStackBecomesHomeAndDefaultAndTheStartupScriptRunsOnIt)
{
    ASSERT_TRUE(Read({{kZVCapsuleSectionProjectScriptStack, kProjectStack},
                      {kZVCapsuleSectionAuxiliaryScriptStack, TextBytes("script \"capsule helper\"\n")},
                      {kZVCapsuleSectionStartupScript,
                       ZeroEnded("global gCapsuleStarted\nput probe() & \"/\" & the short name of me into "
                                 "gCapsuleStarted")},
                      {kZVCapsuleSectionChecksum, {}},
                      {kZVCapsuleSectionEnd, {}}}))
        << ResultText();
    ASSERT_NE(m_context.project_stack, nullptr);
    EXPECT_TRUE(m_context.end_seen);
    EXPECT_EQ(static_cast<ZVObject *>(g_dispatcher->GetHomeStack()), m_context.project_stack);
    EXPECT_EQ(ZVEngineGetDefaultStack(), m_context.project_stack);
    EXPECT_EQ(GlobalText("gCapsuleStarted"), "here/capsule project");
    // The auxiliary stack is a main stack beside the project.
    ZVAutoRelease<ZVStringRef> t_names;
    ASSERT_TRUE(g_dispatcher->GetMainStackNames(t_names.Out()));
    EXPECT_NE(std::string(ZVStringGetCString(t_names)).find("capsule helper"), std::string::npos);
}

TEST_F(CapsuleStartupTest, TheStartupScriptEndsAtItsFirstZeroByte)
{
    Bytes t_script = ZeroEnded("global gCapsuleCut\nput \"before\" into gCapsuleCut");
    Bytes t_after = TextBytes("\nput \"after\" into gCapsuleCut");
    t_script.insert(t_script.end(), t_after.begin(), t_after.end());
    ASSERT_TRUE(Read({{kZVCapsuleSectionProjectScriptStack, kProjectStack},
                      {kZVCapsuleSectionStartupScript, t_script}}))
        << ResultText();
    EXPECT_EQ(GlobalText("gCapsuleCut"), "before");
}

TEST_F(CapsuleStartupTest, BinaryStackFilesLoadAsProjectAndAuxiliaryStacks)
{
    // A binary stack file made by the engine's own writer from a script-only stack.
    ASSERT_TRUE(Read({{kZVCapsuleSectionProjectScriptStack, kProjectStack},
                      {kZVCapsuleSectionAuxiliaryScriptStack,
                       TextBytes("script \"Binary Source\"\nfunction probe\n  return \"binary\"\nend probe\n")}}))
        << ResultText();
    ZVStack *t_source = g_dispatcher->FindStackByName(ZVNAME("Binary Source"));
    ASSERT_NE(t_source, nullptr);
    std::string t_path = testing::TempDir() + "capsule_binary_" + std::to_string(getpid());
    ZVAutoRelease<ZVStringRef> t_path_string;
    ASSERT_TRUE(ZVStringCreateWithCString(t_path.c_str(), t_path_string.Out()));
    ASSERT_EQ(g_dispatcher->SaveBinaryStack(t_source, t_path_string, -1), kZVIOStatusNormal) << ResultText();
    std::ifstream t_file(t_path, std::ios::binary);
    Bytes t_binary((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
    unlink(t_path.c_str());
    ASSERT_FALSE(t_binary.empty());

    for (uint32_t t_kind : {uint32_t(kZVCapsuleSectionProjectStack), uint32_t(kZVCapsuleSectionAuxiliaryStack)})
    {
        SCOPED_TRACE(t_kind);
        TearDown();
        SetUp();
        m_context = ZVInstallerStartupContext();
        ASSERT_TRUE(Read({{t_kind, t_binary}, {kZVCapsuleSectionChecksum, {}}})) << ResultText();
        ZVStack *t_loaded = g_dispatcher->FindStackByName(ZVNAME("Binary Source"));
        ASSERT_NE(t_loaded, nullptr);
        EXPECT_EQ(m_context.project_stack, t_kind == kZVCapsuleSectionProjectStack ? t_loaded : nullptr);
    }
}
