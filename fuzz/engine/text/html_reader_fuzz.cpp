// The htmlText reader on arbitrary bytes (the first byte says whether they are read as UTF-8): whatever
// paragraphs it builds are written as htmlText, which must read back to the same htmlText.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/objects/engine_globals.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "engine/text/field_html.h"
#include "engine/text/paragraph.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/string.h"

namespace
{
bool Export(ZVParagraph *p_ring, ZVStringRef &r_html)
{
    return ZVFieldExportHTML(nullptr, p_ring, 0, INT32_MAX, false, r_html);
}
} // namespace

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
    if (p_size < 1)
        return 0;
    ZVParagraph *t_ring = ZVFieldImportHTMLBytes(nullptr, reinterpret_cast<const char *>(p_data + 1),
                                                 uint32_t(p_size - 1), (p_data[0] & 1) != 0);
    if (t_ring == nullptr)
        return 0;
    ZVStringRef t_first = nullptr;
    if (Export(t_ring, t_first))
    {
        uint32_t t_length = 0;
        const char_t *t_bytes = ZVStringGetNativeCharPtrAndLength(t_first, t_length);
        ZVParagraph *t_again = ZVFieldImportHTMLBytes(nullptr, reinterpret_cast<const char *>(t_bytes), t_length, false);
        ZVStringRef t_second = nullptr;
        if (t_again != nullptr && Export(t_again, t_second))
        {
            uint32_t t_second_length = 0;
            const char_t *t_second_bytes = ZVStringGetNativeCharPtrAndLength(t_second, t_second_length);
            // The writer's own output is read back exactly.
            if (t_second_length != t_length || memcmp(t_bytes, t_second_bytes, t_length) != 0)
                abort();
            ZVValueRelease(t_second);
        }
        ZVParagraphListDelete(t_again);
        ZVValueRelease(t_first);
    }
    ZVParagraphListDelete(t_ring);
    ZVErrorReset();
    return 0;
}
