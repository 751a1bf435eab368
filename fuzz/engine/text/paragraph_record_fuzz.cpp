// The paragraph record reader (with its runs and attributes) on arbitrary bytes. The first byte picks the
// file format; the rest is a record as the card content reader meets it, tag first. A record that reads
// writes again at its format. Overruns and leaks are the sanitizers' to find.
//
// With PARAGRAPH_FUZZ_SEED_DIR set, start-up first writes seed files there: paragraphs with runs of their
// own fonts and styles and with attributes, saved at every format.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_range_setters.h"
#include "engine/text/paragraph_setters.h"
#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"

namespace
{
// The seed writer and the fuzz entry share one input layout: an index into this table, then a
// record as Save produces it. Start-up brings up the foundation, class seams, global defaults,
// name constants and a two-font table before any paragraph exists, and only then writes seeds.
// Each input gets its own stream and paragraph, and Save serves both as the seed producer and as
// the rewrite after a good load. Reordering the entries makes existing seed files pick other
// versions.
const uint32_t kVersions[] = {2400, 2700, 5500, 7000, 8000, 8100};

// Gives an empty string when the stream cannot be made, the save fails or the finish fails, so
// callers need only test for emptiness.
std::string Save(ZVParagraph &p_paragraph, uint32_t p_version)
{
    std::string t_bytes;
    ZVStreamRef t_stream;
    if (!ZVMemoryOutputStreamCreate(t_stream))
        return t_bytes;
    bool t_ok = p_paragraph.Save(t_stream, p_version) == kZVIOStatusNormal;
    void *t_buffer = nullptr;
    size_t t_length = 0;
    // Finish comes before the test of t_ok, so that the buffer is collected and freed below even
    // after a failed save.
    if (ZVMemoryOutputStreamFinish(t_stream, t_buffer, t_length) && t_ok)
        t_bytes.assign(static_cast<char *>(t_buffer), t_length);
    ZVMemoryDeallocate(t_buffer);
    ZVValueRelease(t_stream);
    return t_bytes;
}

void WriteSeeds(const std::string &p_folder)
{
    ZVParagraph t_paragraph;
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateWithCString("Plain bold Courier tail", t_text))
        return;
    t_paragraph.SetText(t_text);
    ZVValueRelease(t_text);
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    // Ranges are start and end offsets into the text: 6 to 10 covers "bold", 11 to 18 "Courier"
    // and 0 to 5 "Plain".
    ZVParagraphSetTextStyleOfRange(&t_paragraph, t_context, 6, 10, 0x55 | 0x100);
    ZVParagraphSetTextFontOfRange(&t_paragraph, t_context, 11, 18, ZVSTR("Courier"));
    ZVParagraphSetTextSizeOfRange(&t_paragraph, t_context, 0, 5, 18);
    for (uint32_t i = 0; i < sizeof(kVersions) / sizeof(kVersions[0]); i++)
    {
        std::string t_plain = Save(t_paragraph, kVersions[i]);
        int32_t t_align = 1, t_indent = 8, t_tabs[] = {40, 80};
        // Attributes go on a fresh copy in each pass; set on t_paragraph itself, they would turn
        // the next version's plain record into an attributed one.
        ZVParagraph t_attributed(t_paragraph);
        ZVParagraphSetTextAlignProperty(&t_attributed, &t_align);
        ZVParagraphSetFirstIndentProperty(&t_attributed, &t_indent);
        ZVParagraphSetTabStopsProperty(t_context, &t_attributed, t_tabs, 2, false);
        ZVParagraphSetMetadataProperty(&t_attributed, ZVSTR("meta"));
        std::string t_with = Save(t_attributed, kVersions[i]);
        for (const std::string *t_record : {&t_plain, &t_with})
        {
            if (t_record->empty())
                continue;
            std::string t_name = p_folder + "/" + std::to_string(kVersions[i]) + (t_record == &t_with ? "-attr" : "");
            if (FILE *t_file = fopen(t_name.c_str(), "wb"))
            {
                // The fuzz entry takes this byte modulo the table's size, so the 5500 seed starts
                // with 2 and is loaded as 5500 again.
                fputc(int(i), t_file);
                fwrite(t_record->data(), 1, t_record->size(), t_file);
                fclose(t_file);
            }
        }
    }
}

void FillFontTable()
{
    ZVLogicalFontTableClear();
    uint16_t t_index;
    ZVLogicalFontTableAdd(ZVNAME("Helvetica"), 14, 0x55, true, t_index);
    ZVLogicalFontTableAdd(ZVNAME("Courier"), 10, 0x55, true, t_index);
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
    FillFontTable();
    if (const char *t_folder = getenv("PARAGRAPH_FUZZ_SEED_DIR"))
        WriteSeeds(t_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    if (p_size < 2)
        return 0;
    uint32_t t_version = kVersions[p_data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    ZVStreamRef t_stream;
    // The tag at p_data[1] is tested by the caller of Load, so the stream starts after it; a
    // two-byte input loads from an empty stream.
    if (!ZVMemoryInputStreamCreate(p_data + 2, p_size - 2, t_stream))
        return 0;
    ZVParagraph t_paragraph;
    if (t_paragraph.Load(t_stream, t_version, p_data[1] == kZVParagraphTagWithAttributes) == kZVIOStatusNormal)
        Save(t_paragraph, t_version);
    ZVValueRelease(t_stream);
    // An error left by a refused load would otherwise still be pending when the next input starts.
    ZVErrorReset();
    return 0;
}
