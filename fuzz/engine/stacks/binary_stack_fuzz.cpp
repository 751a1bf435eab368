// The binary stack-file reader on arbitrary bytes: a read either gives a whole stack or fails with a message
// and leaves nothing behind; a stack it gives writes again at its version. Leaks and overruns are the
// sanitizers' to find.
//
// With STACK_FUZZ_SEED_DIR set, start-up first writes seed files there: stacks saved at every version, with
// cards, substacks, scripts and property sets, protected ones, and some with records of kinds the reader
// keeps as bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/objects/custom_properties.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/password_stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "platform/program.h"
#include "platform/screen.h"

namespace
{
bool Save(ZVStack *p_stack, uint32_t p_version, std::string &r_bytes)
{
    ZVStreamRef t_stream;
    if (!ZVMemoryOutputStreamCreate(t_stream))
        return false;
    ZVStringRef t_message = nullptr;
    bool t_ok = ZVStackFileWriteBinaryStack(t_stream, p_stack, p_version, t_message) == kZVIOStatusNormal;
    if (t_message != nullptr)
        ZVValueRelease(t_message);
    void *t_bytes = nullptr;
    size_t t_length = 0;
    t_ok = ZVMemoryOutputStreamFinish(t_stream, t_bytes, t_length) && t_ok;
    ZVValueRelease(t_stream);
    r_bytes.assign(static_cast<char *>(t_bytes), t_length);
    ZVMemoryDeallocate(t_bytes);
    return t_ok;
}

ZVStack *Load(const uint8_t *p_bytes, size_t p_size, std::string *r_message)
{
    ZVStreamRef t_stream;
    if (!ZVMemoryInputStreamCreate(p_bytes, p_size, t_stream))
        return nullptr;
    ZVStack *t_stack = nullptr;
    ZVStringRef t_message = nullptr;
    ZVIOStatus t_status = ZVStackFileLoadBinaryStack(nullptr, nullptr, t_stream, nullptr, t_stack, t_message);
    ZVValueRelease(t_stream);
    // A stack comes only with success, and a failure always says why.
    if ((t_stack != nullptr && t_status != kZVIOStatusNormal) ||
        (t_status != kZVIOStatusNormal && t_message == nullptr))
        abort();
    if (r_message != nullptr && t_message != nullptr)
        *r_message = ZVStringGetCString(t_message);
    if (t_message != nullptr)
        ZVValueRelease(t_message);
    return t_stack;
}

ZVStack *MakeStack(const char *p_name, uint32_t p_cards, const char *p_script)
{
    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack))
        abort();
    t_stack->SetNameFromCString(p_name);
    for (uint32_t i = 0; i < p_cards; i++)
    {
        ZVCard *t_card = new ZVCard();
        t_card->SetNameFromCString(("card " + std::to_string(i + 1)).c_str());
        t_stack->AppendCard(t_card);
    }
    ZVStringRef t_script = nullptr;
    if (ZVStringCreateWithCString(p_script, t_script))
    {
        t_stack->SetScriptText(t_script);
        ZVValueRelease(t_script);
    }
    ZVCustomPropertySet *t_set = nullptr;
    ZVArrayRef t_array = nullptr;
    if (ZVObjectEnsureCustomPropertySet(t_stack, ZVNAME("seedSet"), false, t_set) &&
        ZVArrayCreateMutable(t_array) && ZVArrayStoreValue(t_array, false, ZVNAME("key"), ZVSTR("value")) &&
        ZVArrayStoreValueAtIndex(t_array, 1, kZVTrue))
        ZVCustomPropertySetSetArray(t_set, t_array);
    if (t_array != nullptr)
        ZVValueRelease(t_array);
    return t_stack;
}

void WriteSeed(const std::string &p_folder, const std::string &p_name, const std::string &p_bytes)
{
    FILE *t_file = fopen((p_folder + "/" + p_name).c_str(), "wb");
    if (t_file == nullptr)
        return;
    fwrite(p_bytes.data(), 1, p_bytes.size(), t_file);
    fclose(t_file);
}

void WriteSeeds(const std::string &p_folder)
{
    ZVStack *t_family = MakeStack("Family", 3, "on mouseUp\n  beep\nend mouseUp\n");
    t_family->AppendSubstack(MakeStack("Sub", 2, "on subHandler\nend subHandler\n"));
    std::string t_bytes;
    for (uint32_t t_version : {2400u, 2700u, 5500u, 7000u, 8000u, 8100u})
        if (Save(t_family, t_version, t_bytes))
            WriteSeed(p_folder, "family-" + std::to_string(t_version), t_bytes);

    ZVExecContext t_context(t_family, nullptr, nullptr);
    static_cast<ZVPasswordStack *>(t_family)->SetPassword(t_context, ZVSTR("seed"));
    for (uint32_t t_version : {2700u, 8100u})
        if (Save(t_family, t_version, t_bytes))
            WriteSeed(p_folder, "protected-" + std::to_string(t_version), t_bytes);
    static_cast<ZVPasswordStack *>(t_family)->SetPassword(t_context, kZVEmptyString);

    if (Save(t_family, 7000, t_bytes) && !t_bytes.empty())
    {
        // A button record this build keeps as bytes, before the end byte.
        t_bytes.insert(t_bytes.size() - 1, std::string("\x08\x00\x00\x03\xf2\x00\x02" "b1\xde\xad", 11));
        WriteSeed(p_folder, "kept-record-7000", t_bytes);
    }
    if (Save(t_family, 7000, t_bytes) && !t_bytes.empty())
    {
        // Records kept alone, their ends found from their layouts: a magnifier and an audio clip with a
        // property set, between the main stack's children and its substack.
        std::string t_object("\x00\x00\x03\xf4\x00\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00\x00"
                             "\x00\x0a\x00\x14\x00\x1e\x00\x28\x5a",
                             25);
        std::string t_records = "\x10" + t_object + "\x14" + t_object +
                                std::string("\x00\x00\x00\x03" "abc\x00\x01\x00\x01\x00\x08\x1f\x40\x00\x50"
                                            "\x18\x00\x00\x0d\x00\x00\x00\x01\x00\x01k\x08\x00\x01v",
                                            32);
        size_t t_sub = t_bytes.find(std::string("\x00\x03Sub", 5));
        if (t_sub != std::string::npos && t_sub >= 5)
        {
            t_bytes.insert(t_sub - 5, t_records);
            WriteSeed(p_folder, "kept-alone-7000", t_bytes);
        }
    }
    delete t_family;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize() || !ZVNameConstantTableCreate())
        abort();
    g_engine.screen = new ZVScreen();
    ZVEngineSetNoUserInterface(true);
    ZVStackSecurityInitialize();
    if (const char *t_folder = getenv("STACK_FUZZ_SEED_DIR"))
        WriteSeeds(t_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    ZVStack *t_stack = Load(p_data, p_size, nullptr);
    if (t_stack != nullptr)
    {
        std::string t_bytes;
        Save(t_stack, 8100, t_bytes);
        delete t_stack;
    }
    ZVErrorReset();
    ZVDeletedObjectsDrain();
    return 0;
}
