// The importer of stacks of the classic Mac stack program on arbitrary bytes (every file the loader cannot
// read reaches it): a parse either gives records that build a whole stack or fails, never reading outside
// the bytes. Leaks and overruns are the sanitizers' to find.
//
// With HYPERCARD_FUZZ_SEED_DIR set, start-up first writes seed files there: the generated stack as a data
// fork, as MacBinary with its resource fork and as BinHex text, and a damaged data fork.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/engine/engine_start.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/command_line.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/hypercard_importer.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "tests/engine/stacks/hypercard_fixture.h"

namespace
{
void WriteSeed(const std::string &p_path, const hypercard_fixture::Bytes &p_bytes)
{
    if (FILE *t_file = fopen(p_path.c_str(), "wb"))
    {
        fwrite(p_bytes.data(), 1, p_bytes.size(), t_file);
        fclose(t_file);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZVFuzzStartEngine();
    ZVStackSecurityInitialize();
    ZVEngineCreateTemplates();
    if (const char *t_folder = getenv("HYPERCARD_FUZZ_SEED_DIR"))
    {
        using namespace hypercard_fixture;
        std::string t_base(t_folder);
        WriteSeed(t_base + "/generated-bare", DataFork());
        WriteSeed(t_base + "/generated-macbinary", MacBinary(DataFork(), ResourceFork()));
        std::string t_hex = BinHex(DataFork(), ResourceFork());
        WriteSeed(t_base + "/generated-binhex", Bytes(t_hex.begin(), t_hex.end()));
        // A damaged card that gives its field two contents.
        WriteSeed(t_base + "/generated-two-contents", DataFork({Content(-2, "first", {}), Content(-2, "second", {})}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    ZVHyperCardImporter t_importer;
    if (ZVHyperCardParse(p_data, p_size, "fuzz", t_importer))
        delete ZVHyperCardBuildStack(t_importer);
    ZVHyperCardSetImportLog(nullptr);
    ZVErrorReset();
    ZVDeletedObjectsDrain();
    return 0;
}
