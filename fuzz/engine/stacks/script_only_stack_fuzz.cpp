// The script-only stack reader on arbitrary bytes: a byte-order mark picks the encoding as in a file, then
// the header line and the script are parsed. The bytes either give a stack, which writes again, or no
// stack; deep nesting in the script fails to parse instead of overflowing the stack. Leaks are the
// sanitizer's to find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/engine/engine_start.h"
#include "engine/commands/script_tables_seams.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "engine/stacks/script_only_stack.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/runtime/screen.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZVFuzzStartEngine();
    ZVScriptTablesInstallSeams();
    ZVStackSecurityInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    if (p_size > 0x7FFFFFFF)
        return 0;
    uint32_t t_mark = 0;
    ZVStringEncoding t_encoding = ZVScriptOnlyStackDetectEncoding(p_data, uint32_t(p_size), t_mark);
    ZVStack *t_stack = ZVScriptOnlyStackParse(p_data + t_mark, uint32_t(p_size - t_mark), t_encoding);
    if (t_stack != nullptr)
    {
        // The reader keeps the script as text; its handlers are parsed when first needed, as here.
        t_stack->ParseScript(false, true);
        ZVStringRef t_text = nullptr;
        if (ZVScriptOnlyStackFormat(t_stack, t_text))
            ZVValueRelease(t_text);
        delete t_stack;
    }
    g_parse_errors.Clear();
    ZVErrorReset();
    ZVDeletedObjectsDrain();
    return 0;
}
