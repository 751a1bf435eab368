// The script parser on arbitrary text: the first byte picks whether the rest is a whole script or the body
// of a handler, and whether it is read as UTF-8 or native text. A parse either succeeds or fails with its
// errors listed; nesting of any depth ends in a parse error, never in a stack overflow. Leaks are the
// sanitizer's to find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/engine/engine_start.h"
#include "engine/commands/script_tables_seams.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/handler_list.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/runtime/screen.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZVFuzzStartEngine();
    ZVScriptTablesInstallSeams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    if (p_size == 0 || p_size > 0x7FFFFFFF)
        return 0;
    uint8_t t_mode = p_data[0];
    std::string t_text(reinterpret_cast<const char *>(p_data + 1), p_size - 1);
    if ((t_mode & 1) != 0)
        t_text = "on fuzz\n" + t_text + "\nend fuzz\n";
    ZVStringRef t_script = nullptr;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_text.data()), uint32_t(t_text.size()),
                                 (t_mode & 2) != 0 ? kZVStringEncodingUTF8 : kZVStringEncodingNative, false,
                                 t_script))
    {
        ZVErrorReset();
        return 0;
    }
    {
        ZVScriptHandlerList t_list;
        bool t_parsed = t_list.ParseString(nullptr, t_script);
        // A failed parse says why.
        if (!t_parsed && g_parse_errors.IsEmpty())
            abort();
    }
    ZVValueRelease(t_script);
    g_parse_errors.Clear();
    ZVErrorReset();
    ZVDeletedObjectsDrain();
    return 0;
}
