// The RTF reader on arbitrary bytes, through the field import: whatever paragraphs it builds are written
// again as RTF and htmlText. Overruns, leaks and hangs are the sanitizers' and libFuzzer's to find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/objects/engine_globals.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "engine/text/field_html.h"
#include "engine/text/field_rtf.h"
#include "engine/text/paragraph.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/string.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    ZVObjectClassesInstallSeams();
    ZVEngineSetGlobalDefaults();
    if (!ZVNameConstantTableCreate())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    ZVStringRef t_rtf = nullptr;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_data), uint32_t(p_size), t_rtf))
        return 0;
    ZVParagraph *t_ring = ZVFieldImportRTF(nullptr, t_rtf);
    ZVValueRelease(t_rtf);
    if (t_ring != nullptr)
    {
        ZVStringRef t_out = nullptr;
        if (ZVFieldExportRTF(nullptr, t_ring, 0, INT32_MAX, t_out))
            ZVValueRelease(t_out);
        t_out = nullptr;
        if (ZVFieldExportHTML(nullptr, t_ring, 0, INT32_MAX, false, t_out))
            ZVValueRelease(t_out);
        ZVParagraphListDelete(t_ring);
    }
    ZVErrorReset();
    return 0;
}
