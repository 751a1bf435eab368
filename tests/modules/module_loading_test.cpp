// Reading compiled modules, linking them and refusing malformed ones before anything runs their code.
#include "tests/modules/module_test_support.h"

using qvtest::HandlerModule;
using qvtest::ModuleTest;
using qvtest::TakeError;

namespace
{

// return with operand 0 after assign constant 42: the smallest valid handler.
const std::vector<uint8_t> kValidCode = {0x23, 0x00, 0x00, 0x15, 0x00};

} // namespace

// Covers what the reader itself refuses: bad bytes, and a name that a loaded module already has.
// Read returns null in each of these cases and adds nothing to m_modules, so TearDown has nothing
// extra to release.
TEST_F(ModuleTest, ReaderRefusesBadHeadersAndDuplicateNames)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char *error;
    };
    // HandlerModule writes the accepted header as Q, V, 2, 0, then a kind, the name and counted
    // lists. The last row traces as kind 0, name "m", no dependencies, one value, then 0x3f where
    // that value's tag belongs. The row before it promises one dependency after the name "mx" and
    // ends there.
    const Case kCases[] = {
        {{'Q', 'V', 3, 0}, "module format not supported"},
        {{'Q', 'V', 2, 1}, "module format not supported"},
        {{'X', 'V', 2, 0}, "not a module"},
        // A header cut short fails as the memory stream does, saying nothing: the caller has its own text.
        {{'Q', 'V'}, "<no error>"},
        // A record cut short or with a tag the pickle does not know is the reader's own failure.
        {{'Q', 'V', 2, 0, 0}, "error reading module"},
        {{'Q', 'V', 2, 0, 0, 2, 'm', 'x', 1}, "error reading module"},
        {{'Q', 'V', 2, 0, 0, 1, 'm', 0, 1, 0x3f}, "error reading module"},
    };
    for (const Case &t_case : kCases)
    {
        EXPECT_EQ(Read(t_case.bytes), nullptr);
        // TakeError also clears the pending error, so a message cannot carry over into the next
        // row, which matters for the row that expects none.
        EXPECT_EQ(TakeError(), t_case.error);
    }
    std::vector<uint8_t> t_bytes = HandlerModule("dup.Module", kValidCode, 0, 5);
    ZVScriptModuleRef t_first = Read(t_bytes);
    ASSERT_NE(t_first, nullptr) << TakeError();
    // The two names differ only in case, so this refusal shows that loaded names are compared
    // caselessly.
    EXPECT_EQ(Read(HandlerModule("DUP.module", kValidCode, 0, 5)), nullptr);
    EXPECT_EQ(TakeError(), "module already loaded");
    // Released, it leaves the loaded list and can be read again.
    m_modules.pop_back();
    // The refused duplicate was never added to m_modules, so the entry popped above is t_first.
    // Left in the list, it would be released a second time by TearDown.
    ZVScriptReleaseModule(t_first);
    EXPECT_NE(Read(t_bytes), nullptr) << TakeError();
}

TEST_F(ModuleTest, ModulesBackToBackReadInOrderAndAStrayByteFailsAfterTheFirst)
{
    std::vector<uint8_t> t_bytes = HandlerModule("pair.one", kValidCode, 0, 5);
    std::vector<uint8_t> t_second = HandlerModule("pair.two", kValidCode, 0, 5);
    t_bytes.insert(t_bytes.end(), t_second.begin(), t_second.end());
    ZVDataRef t_data = nullptr;
    ASSERT_TRUE(ZVDataCreateWithBytes(t_bytes.data(), uint32_t(t_bytes.size()), t_data));
    ZVScriptModuleRef *t_modules = nullptr;
    uint32_t t_count = 0;
    EXPECT_TRUE(ZVScriptCreateModulesFromData(t_data, t_modules, t_count)) << TakeError();
    // Must stop the test on a wrong count, because t_modules[1] is indexed next.
    ASSERT_EQ(t_count, 2u);
    EXPECT_EQ(qvtest::Text(ZVScriptGetNameOfModule(t_modules[1])), "pair.two");
    // These modules did not come through Read, so TearDown does not know them. The caller releases
    // each module, then the array, then the data.
    for (uint32_t i = 0; i < t_count; i++)
        ZVScriptReleaseModule(t_modules[i]);
    ZVMemoryDeleteArray(t_modules);
    ZVValueRelease(t_data);

    std::vector<uint8_t> t_stray = HandlerModule("stray.one", kValidCode, 0, 5);
    // 0x51 is 'Q', so the stray byte looks like the start of another header that is cut short.
    t_stray.push_back(0x51);
    ASSERT_TRUE(ZVDataCreateWithBytes(t_stray.data(), uint32_t(t_stray.size()), t_data));
    EXPECT_FALSE(ZVScriptCreateModulesFromData(t_data, t_modules, t_count));
    // Failure still hands back the modules read before the bad byte. The array and its one module
    // have to be released just as after success.
    EXPECT_EQ(t_count, 1u);
    TakeError();
    for (uint32_t i = 0; i < t_count; i++)
        ZVScriptReleaseModule(t_modules[i]);
    ZVMemoryDeleteArray(t_modules);
    ZVValueRelease(t_data);
}

// Every bound of the code and the record, refused as malformed before the handler is run.
TEST_F(ModuleTest, ValidationRefusesMalformedCode)
{
    // The low four bits of the first byte are the opcode, here 12, and the high four the operand
    // count. A count of 15 takes one more byte that is added to it: 15 + 255 = 270.
    std::vector<uint8_t> t_many = {0x0C | 0xF0, 255 - 15 + 15}; // reset with 270 operands
    t_many[1] = 255;
    for (int i = 0; i < 270; i++)
        t_many.push_back(0);
    // Return without operands, so the code still ends properly and the operand count is the only
    // thing wrong.
    t_many.push_back(0x05);
    struct Case
    {
        const char *what;
        std::vector<uint8_t> code;
        uint32_t start;
        // Exclusive end of the handler's range: the five bytes of kValidCode run from 0 to 5.
        uint32_t finish;
        // Stored as the definition index plus one, with 0 for no getter. The handler h is
        // definition 1, hence the usual 2.
        uint32_t getter;
    };
    // Jumps count from their own first byte, and an even operand moves forward by half its value.
    // From offset 0 with finish 3, 0x08 lands on 4, past the end, and 0x02 on 1, the jump's own
    // operand. Registers are varints, low seven bits first: 0x80 0x80 0x04 is 4 * 16384 = 65,536,
    // one too many.
    const Case kCases[] = {
        {"more than 256 operands", t_many, 0, uint32_t(t_many.size()), 2},
        {"empty range", kValidCode, 2, 2, 2},
        {"start after finish", kValidCode, 4, 2, 2},
        {"finish past the code", kValidCode, 0, 9, 2},
        {"start past the code", kValidCode, 7, 9, 2},
        {"last operation not a return", {0x23, 0x00, 0x00, 0x10, 0x01}, 0, 5, 2},
        {"operation runs over the finish", {0x23, 0x00, 0x00, 0x15, 0x00}, 0, 4, 2},
        {"opcode above 12", {0x0D, 0x05}, 0, 2, 2},
        {"jump before the start", {0x10, 0x05, 0x05}, 0, 3, 2},
        {"jump past the finish", {0x10, 0x08, 0x05}, 0, 3, 2},
        {"jump into an operation", {0x10, 0x02, 0x05}, 0, 3, 2},
        {"register with every bit set", {0x15, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0, 6, 2},
        {"register past the 65,536 a handler may use", {0x15, 0x80, 0x80, 0x04}, 0, 4, 2},
        {"constant index past the values", {0x23, 0x00, 0x01, 0x15, 0x00}, 0, 5, 2},
        {"invoke of a constant-less definition index", {0x36, 0x09, 0x00, 0x00, 0x15, 0x00}, 0, 6, 2},
        {"property without a getter", kValidCode, 0, 5, 0},
        {"property getter past the definitions", kValidCode, 0, 5, 9},
    };
    int t_index = 0;
    for (const Case &t_case : kCases)
    {
        // Each row needs its own name, since Read keeps the modules loaded until TearDown and a
        // repeated name would be refused.
        std::string t_name = "bad.m" + std::to_string(t_index++);
        ZVScriptModuleRef t_module = Read(HandlerModule(t_name, t_case.code, t_case.start, t_case.finish, t_case.getter));
        // Reading has to succeed here: the reader accepts these modules, and only the usability
        // check below finds the fault.
        ASSERT_NE(t_module, nullptr) << t_case.what << ": " << TakeError();
        EXPECT_FALSE(ZVScriptEnsureModuleIsUsable(t_module)) << t_case.what;
        EXPECT_EQ(TakeError(), t_name + " is not valid - malformed bytecode") << t_case.what;
    }
    // The same builder with nothing bent is accepted, so the refusals above come from the changed
    // field.
    ZVScriptModuleRef t_good = Read(HandlerModule("good.m", kValidCode, 0, 5));
    ASSERT_NE(t_good, nullptr);
    EXPECT_TRUE(ZVScriptEnsureModuleIsUsable(t_good)) << TakeError();
    // Register 65,535 is the last one allowed.
    ZVScriptModuleRef t_last = Read(HandlerModule("last.register", {0x15, 0xFF, 0xFF, 0x03}, 0, 4));
    ASSERT_NE(t_last, nullptr);
    EXPECT_TRUE(ZVScriptEnsureModuleIsUsable(t_last)) << TakeError();
}

TEST_F(ModuleTest, LinkingReportsMissingCyclicAndMistypedDependencies)
{
    EXPECT_EQ(Load("module needs.missing\nuse no.such.module\npublic handler f() returns nothing\n  return\nend handler\n"),
              nullptr);
    EXPECT_EQ(TakeError(), "needs.missing not usable - dependent module not found no.such.module");

    // Stays loaded for the rest of the test, so the modules below can link to it by name.
    ASSERT_NE(Load("module lib.kinds\npublic constant Limit is 3\npublic variable flag as Boolean\n"), nullptr)
        << TakeError();
    EXPECT_EQ(Load("module uses.kinds\nimport variable Limit from lib.kinds\n"), nullptr);
    EXPECT_EQ(TakeError(), "uses.kinds not usable - lib.kinds.Limit expected to be variable, but is constant");
    // Imports are matched caselessly.
    EXPECT_NE(Load("module uses.case\nimport variable FLAG from lib.kinds\n"), nullptr) << TakeError();
    EXPECT_EQ(Load("module uses.absent\nimport handler Nope from lib.kinds\n"), nullptr);
    EXPECT_EQ(TakeError(), "uses.absent not usable - lib.kinds.Nope not found");

    // Read rather than Load, because each module depends on the other and both must be loaded
    // before either is linked.
    ZVScriptModuleRef t_a = Read(qvtest::Assemble("module cycle.a\nuse cycle.b\n"));
    ZVScriptModuleRef t_b = Read(qvtest::Assemble("module cycle.b\nuse cycle.a\n"));
    ASSERT_TRUE(t_a != nullptr && t_b != nullptr);
    // The second round shows that a failed check leaves no state behind that would let the cycle
    // pass or change its message.
    for (int t_try = 0; t_try < 2; t_try++)
    {
        EXPECT_FALSE(ZVScriptEnsureModuleIsUsable(t_a));
        EXPECT_EQ(TakeError(), "cyclic module dependency");
        EXPECT_FALSE(ZVScriptIsModuleUsable(t_b));
    }

    // Only read, not linked: being loaded is enough for the dependent module to find it and be
    // refused for its kind.
    ASSERT_NE(Read(qvtest::Assemble("widget module a.widget\n")), nullptr);
    EXPECT_EQ(Load("module uses.widget\nuse a.widget\n"), nullptr);
    EXPECT_EQ(TakeError(), "uses.widget not usable - depends on widget module a.widget");
}

TEST_F(ModuleTest, ValidationCountsRegistersAndNamesPublicTypes)
{
    ZVScriptInstanceRef t_instance = Load("module geometry.shapes\n"
                                          "public record type point\n  x as Number\n  y as Number\nend type\n"
                                          "public variable origin as point\n"
                                          "public handler f(in a as any, in b as any) returns any\n"
                                          "  local l as any\n"
                                          "  assign t7, 1\n"
                                          "  return t7\n"
                                          "end handler\n");
    ASSERT_NE(t_instance, nullptr) << TakeError();
    ZVTypeInfoRef t_signature = nullptr;
    ZVScriptModuleRef t_module = ZVScriptGetModuleOfInstance(t_instance);
    ASSERT_TRUE(ZVScriptQueryHandlerSignatureOfModule(t_module, ZVNAME("f"), t_signature));
    // Temporaries follow the two parameters and the local: t7 is the first, register 3.
    EXPECT_EQ(Call(t_instance, "f", {ZVValueRetain(kZVNull), ZVValueRetain(kZVNull)}), "1");
    ZVTypeInfoRef t_named = nullptr;
    // The type is looked up by module name and type name joined with a dot. It counts as bound
    // because loading geometry.shapes bound its public record type.
    ASSERT_TRUE(ZVNamedTypeInfoCreate(ZVNAME("geometry.shapes.point"), t_named));
    EXPECT_TRUE(ZVNamedTypeInfoIsBound(t_named));
    ZVValueRelease(t_named);
}
