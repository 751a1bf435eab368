// arrayDecode on arbitrary bytes: both encodings (the first byte picks one, as in the function). A decode
// either gives an array, which encodes again and decodes to an equal array, or fails with the function's
// error; nesting of any depth neither overflows the stack when read nor when released.
//
// With ARRAY_FUZZ_SEED_DIR set, start-up first writes seed files there: arrays with text, numbers, binary
// data and nested arrays, in the current and the legacy encoding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/exec/exec_arrays.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "engine/runtime/screen.h"

namespace
{
ZVArrayRef SeedArray(uint32_t p_depth)
{
    ZVArrayRef t_array = nullptr;
    if (!ZVArrayCreateMutable(t_array))
        abort();
    ZVStringRef t_text = nullptr;
    ZVNumberRef t_number = nullptr;
    ZVDataRef t_data = nullptr;
    if (!ZVStringCreateWithCString("text", t_text) || !ZVNumberCreateWithReal(2.5, t_number) ||
        !ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("\0\1\2"), 3, t_data) ||
        !ZVArrayStoreValueAtIndex(t_array, 1, t_text) || !ZVArrayStoreValueAtIndex(t_array, 2, t_number) ||
        !ZVArrayStoreValueAtIndex(t_array, 3, t_data))
        abort();
    ZVValueRelease(t_text);
    ZVValueRelease(t_number);
    ZVValueRelease(t_data);
    if (p_depth > 0)
    {
        ZVArrayRef t_inner = SeedArray(p_depth - 1);
        if (!ZVArrayStoreValueAtIndex(t_array, 4, t_inner))
            abort();
        ZVValueRelease(t_inner);
    }
    return t_array;
}

void WriteSeeds(const char *p_folder)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    for (uint32_t t_depth : {0u, 1u, 4u})
        for (const char *t_version : {"", "6.0"})
        {
            ZVArrayRef t_array = SeedArray(t_depth);
            ZVStringRef t_version_text = nullptr;
            ZVDataRef t_encoded = nullptr;
            if (!ZVStringCreateWithCString(t_version, t_version_text))
                abort();
            ZVArraysEvalArrayEncode(t_context, t_array, t_version_text, t_encoded);
            if (t_encoded == nullptr)
                abort();
            std::string t_path = std::string(p_folder) + "/depth" + std::to_string(t_depth) +
                                 (*t_version != 0 ? "-legacy" : "");
            if (FILE *t_file = fopen(t_path.c_str(), "wb"))
            {
                fwrite(ZVDataGetBytePtr(t_encoded), 1, ZVDataGetLength(t_encoded), t_file);
                fclose(t_file);
            }
            ZVValueRelease(t_encoded);
            ZVValueRelease(t_version_text);
            ZVValueRelease(t_array);
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    ZVObjectClassesInstallSeams();
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize() || !ZVNameConstantTableCreate())
        abort();
    g_engine.screen = new ZVScreen();
    if (const char *t_folder = getenv("ARRAY_FUZZ_SEED_DIR"))
        WriteSeeds(t_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    if (p_size > 0x7FFFFFFF)
        return 0;
    ZVDataRef t_data = nullptr;
    if (!ZVDataCreateWithBytes(p_data, uint32_t(p_size), t_data))
        return 0;
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVArrayRef t_array = nullptr;
    ZVArraysEvalArrayDecode(t_context, t_data, t_array);
    if (t_array != nullptr)
    {
        // What was read writes again in the current encoding and reads back equal.
        ZVDataRef t_again = nullptr;
        ZVExecContext t_encode(nullptr, nullptr, nullptr);
        ZVArraysEvalArrayEncode(t_encode, t_array, nullptr, t_again);
        if (t_again != nullptr)
        {
            ZVExecContext t_decode(nullptr, nullptr, nullptr);
            ZVArrayRef t_back = nullptr;
            ZVArraysEvalArrayDecode(t_decode, t_again, t_back);
            if (t_back == nullptr || !ZVValueIsEqualTo(t_back, t_array))
                abort();
            ZVValueRelease(t_back);
            ZVValueRelease(t_again);
        }
        ZVValueRelease(t_array);
    }
    else if (!t_context.HasError())
        abort();
    ZVValueRelease(t_data);
    ZVErrorReset();
    return 0;
}
