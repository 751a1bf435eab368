// Shared pieces of the module runtime's tests: the runtime started once per program, modules assembled
// from text with the project's assembler, and a byte-level builder for modules no assembler would write.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/typeinfo.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "modules/script.h"

namespace qvtest
{

inline std::string ErrorText()
{
    ZVErrorRef t_error = ZVErrorPeek();
    if (t_error == nullptr)
        return "<no error>";
    char *t_text = nullptr;
    std::string t_result = "<unprintable>";
    if (ZVStringConvertToUTF8String(ZVErrorGetMessage(t_error), t_text))
    {
        t_result = t_text;
        ZVMemoryDeallocate(t_text);
    }
    return t_result;
}

// The message of the pending error, which is then cleared.
inline std::string TakeError()
{
    std::string t_text = ErrorText();
    ZVErrorReset();
    return t_text;
}

inline std::string Text(ZVValueRef p_value)
{
    if (p_value == nullptr)
        return "<none>";
    ZVStringRef t_description = nullptr;
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString)
        t_description = static_cast<ZVStringRef>(ZVValueRetain(p_value));
    else if (!ZVValueCopyDescription(p_value, t_description))
        return "<undescribable>";
    char *t_text = nullptr;
    std::string t_result;
    if (ZVStringConvertToUTF8String(t_description, t_text))
    {
        t_result = t_text;
        ZVMemoryDeallocate(t_text);
    }
    ZVValueRelease(t_description);
    return t_result;
}

// Values to pass to handlers: each a reference of the caller's, given back by it or by the call it is
// handed to.
inline ZVValueRef Integer(int32_t p_value)
{
    ZVNumberRef t_number = nullptr;
    ZVNumberCreateWithInteger(p_value, t_number);
    return t_number;
}

inline ZVValueRef Real(double p_value)
{
    ZVNumberRef t_number = nullptr;
    ZVNumberCreateWithReal(p_value, t_number);
    return t_number;
}

// A whole number that fits as an integer, any other as a real.
inline ZVValueRef Number(double p_value)
{
    return p_value == int32_t(p_value) ? Integer(int32_t(p_value)) : Real(p_value);
}

inline ZVValueRef String(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    ZVStringCreateWithCString(p_text, t_string);
    return t_string;
}

inline std::string ReadFile(const std::string &p_path)
{
    std::ifstream t_in(p_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(t_in), std::istreambuf_iterator<char>());
}

// Assembles the text; an assembler failure fails the test with its message.
inline std::vector<uint8_t> Assemble(const std::string &p_source)
{
    static int s_counter = 0;
    std::string t_base = testing::TempDir() + "qvasm_" + std::to_string(getpid()) + "_" + std::to_string(++s_counter);
    {
        std::ofstream t_out(t_base + ".src", std::ios::binary);
        t_out << p_source;
    }
    std::string t_command = std::string(QV_ASSEMBLER) + " " + t_base + ".src -o " + t_base + ".qvm 2> " + t_base + ".err";
    int t_status = std::system(t_command.c_str());
    std::string t_bytes = ReadFile(t_base + ".qvm");
    EXPECT_EQ(t_status, 0) << ReadFile(t_base + ".err");
    std::remove((t_base + ".src").c_str());
    std::remove((t_base + ".qvm").c_str());
    std::remove((t_base + ".err").c_str());
    return std::vector<uint8_t>(t_bytes.begin(), t_bytes.end());
}

class ModuleTest : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(ZVSInitialize());
        ASSERT_TRUE(ZVScriptInitialize()) << TakeError();
    }
    static void TearDownTestSuite()
    {
        ZVScriptFinalize();
        ZVSFinalize();
    }
    void TearDown() override
    {
        for (ZVScriptInstanceRef t_instance : m_instances)
            ZVScriptReleaseInstance(t_instance);
        for (ZVScriptModuleRef t_module : m_modules)
            ZVScriptReleaseModule(t_module);
        ZVErrorReset();
    }

    // Reads the module (the test keeps it until it ends); null with the error pending on failure.
    ZVScriptModuleRef Read(const std::vector<uint8_t> &p_bytes)
    {
        ZVScriptModuleRef t_module = nullptr;
        if (!ZVScriptCreateModuleFromBytes(p_bytes.data(), p_bytes.size(), t_module))
            return nullptr;
        m_modules.push_back(t_module);
        return t_module;
    }

    // Assembles, reads, links and instantiates; null on any failure.
    ZVScriptInstanceRef Load(const std::string &p_source)
    {
        ZVScriptModuleRef t_module = Read(Assemble(p_source));
        if (t_module == nullptr || !ZVScriptEnsureModuleIsUsable(t_module))
            return nullptr;
        ZVScriptInstanceRef t_instance = nullptr;
        if (!ZVScriptCreateInstanceOfModule(t_module, t_instance))
            return nullptr;
        m_instances.push_back(t_instance);
        return t_instance;
    }

    // Calls a public handler; the result text, or "error: MESSAGE".
    std::string Call(ZVScriptInstanceRef p_instance, const char *p_handler, std::vector<ZVValueRef> p_arguments = {})
    {
        ZVValueRef t_result = nullptr;
        bool t_ok = ZVScriptCallHandlerOfInstanceByName(p_instance, ZVNAME(p_handler), p_arguments.data(),
                                                        uint32_t(p_arguments.size()), t_result);
        for (ZVValueRef t_argument : p_arguments)
            ZVValueRelease(t_argument);
        if (!t_ok)
            return "error: " + TakeError();
        ZVValueRef t_bridged = nullptr;
        if (!ZVScriptBridgeValue(t_result, t_bridged))
            t_bridged = ZVValueRetain(t_result);
        std::string t_text = Text(t_bridged);
        ZVValueRelease(t_bridged);
        ZVValueRelease(t_result);
        return t_text;
    }

    // Runs every public handler of each .src case module of the folder in name order, reporting through the
    // unittest module; a handler that ends in an error adds "error: MESSAGE". The output must equal the .out
    // beside the source.
    void ExpectCaseReports(const std::string &p_folder)
    {
        std::vector<std::filesystem::path> t_sources;
        for (const auto &t_entry : std::filesystem::directory_iterator(p_folder))
            if (t_entry.path().extension() == ".src")
                t_sources.push_back(t_entry.path());
        std::sort(t_sources.begin(), t_sources.end());
        ASSERT_FALSE(t_sources.empty()) << p_folder;
        for (const std::filesystem::path &t_source : t_sources)
        {
            ZVScriptInstanceRef t_instance = Load(ReadFile(t_source.string()));
            ASSERT_NE(t_instance, nullptr) << t_source << ": " << TakeError();
            ZVProperListRef t_names = nullptr;
            ASSERT_TRUE(ZVScriptListHandlerNamesOfModule(ZVScriptGetModuleOfInstance(t_instance), t_names));
            std::vector<std::string> t_handlers;
            for (uint32_t i = 0; i < ZVProperListGetLength(t_names); i++)
                t_handlers.push_back(Text(ZVProperListFetchElementAtIndex(t_names, i)));
            ZVValueRelease(t_names);
            std::sort(t_handlers.begin(), t_handlers.end());
            std::string t_output;
            for (const std::string &t_handler : t_handlers)
            {
                testing::internal::CaptureStdout();
                std::string t_result = Call(t_instance, t_handler.c_str());
                t_output += testing::internal::GetCapturedStdout();
                if (t_result.rfind("error: ", 0) == 0)
                    t_output += t_result + "\n";
            }
            std::filesystem::path t_expected = t_source;
            t_expected.replace_extension(".out");
            EXPECT_EQ(t_output, ReadFile(t_expected.string())) << t_source;
        }
    }

    std::vector<ZVScriptModuleRef> m_modules;
    std::vector<ZVScriptInstanceRef> m_instances;
};

// Writes module files field by field, for the malformed cases.
struct ModuleBytes
{
    std::vector<uint8_t> bytes;

    void Varint(uint32_t p_value)
    {
        do
        {
            uint8_t t_byte = p_value & 0x7F;
            p_value >>= 7;
            bytes.push_back(p_value != 0 ? (t_byte | 0x80) : t_byte);
        } while (p_value != 0);
    }
    void String(const std::string &p_text)
    {
        Varint(uint32_t(p_text.size()));
        bytes.insert(bytes.end(), p_text.begin(), p_text.end());
    }
};

// One module holding one handler "h" of no parameters returning any, with the code given, its range, and
// one constant (42). Fields may be bent by the caller through the parameters.
inline std::vector<uint8_t> HandlerModule(const std::string &p_name, const std::vector<uint8_t> &p_code,
                                          uint32_t p_start, uint32_t p_finish, uint32_t p_getter = 2)
{
    ModuleBytes t_m;
    t_m.bytes = {'Q', 'V', 2, 0};
    t_m.Varint(0);
    t_m.String(p_name);
    t_m.Varint(1); // dependencies
    t_m.String("__builtin__");
    t_m.Varint(0);
    t_m.Varint(1); // values
    t_m.bytes.push_back(6);
    t_m.Varint(42);
    t_m.Varint(2); // types: 0 defined any, 1 handler () returns 0
    t_m.Varint(0);
    t_m.Varint(0);
    t_m.Varint(3);
    t_m.Varint(0);
    t_m.Varint(0);
    t_m.Varint(0);
    t_m.Varint(2); // exports
    t_m.String("h");
    t_m.Varint(1);
    t_m.String("p");
    t_m.Varint(2);
    t_m.Varint(1); // imports
    t_m.Varint(0);
    t_m.Varint(2);
    t_m.String("any");
    t_m.Varint(3); // definitions
    t_m.Varint(1);
    t_m.Varint(0);
    t_m.Varint(5);
    t_m.Varint(1);
    t_m.Varint(0);
    t_m.Varint(0);
    t_m.Varint(p_start);
    t_m.Varint(p_finish);
    t_m.Varint(0);
    t_m.Varint(7); // a property read through h
    t_m.Varint(p_getter);
    t_m.Varint(0);
    t_m.Varint(uint32_t(p_code.size()));
    t_m.bytes.insert(t_m.bytes.end(), p_code.begin(), p_code.end());
    t_m.Varint(3);
    t_m.String("any");
    t_m.String("h");
    t_m.String("p");
    t_m.Varint(0);
    t_m.Varint(0);
    return t_m.bytes;
}

} // namespace qvtest
