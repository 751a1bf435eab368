// The clipboard's readers of other programs' data on arbitrary bytes: a bitmap, an HTML block and a file
// list. A bitmap read gives a file whose header fits it and points inside it; an HTML block gives bytes of
// the block; a file list gives a string. None reads outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/exec/raw_clipboard.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/string.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    if (p_size > 0x1000000)
        return 0;
    ZVDataRef t_data = nullptr;
    if (!ZVDataCreateWithBytes(p_data, uint32_t(p_size), t_data))
        return 0;

    ZVDataRef t_bmp = nullptr;
    if (ZVRawClipboardDecodeBMP(t_data, t_bmp))
    {
        const uint8_t *t_file = ZVDataGetBytePtr(t_bmp);
        uint32_t t_length = ZVDataGetLength(t_bmp);
        uint32_t t_offset = 0;
        memcpy(&t_offset, t_file + 10, 4);
        if (t_length != p_size + 14 || t_offset > t_length || memcmp(t_file + 14, p_data, p_size) != 0)
            abort();
        ZVValueRelease(t_bmp);
    }

    ZVDataRef t_html = nullptr;
    if (!ZVRawClipboardDecodeHTML(t_data, t_html) || ZVDataGetLength(t_html) > p_size ||
        (ZVDataGetLength(t_html) != 0 &&
         memmem(p_data, p_size, ZVDataGetBytePtr(t_html), ZVDataGetLength(t_html)) == nullptr))
        abort();
    ZVValueRelease(t_html);

    ZVStringRef t_paths = nullptr;
    if (ZVRawClipboardDecodeFileList(t_data, t_paths))
        ZVValueRelease(t_paths);

    ZVValueRelease(t_data);
    ZVErrorReset();
    return 0;
}
