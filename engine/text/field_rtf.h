// rtfText: the RTF writer of a range of paragraphs, and the RTF reader that builds paragraphs from what
// word processors and the writer produce.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVField;
class ZVParagraph;

// A self-contained RTF document of [start, end) of a ring (field positions); p_field gives the effective
// values and may be null. An empty range gives an empty document. False only when memory runs out.
bool ZVFieldExportRTF(ZVField *p_field, ZVParagraph *p_first, int32_t p_start, int32_t p_end, ZVStringRef &r_rtf);

// Splits UTF-16 units into a stretch of clusters that map to Windows-1252 bytes, or a stretch that does not:
// r_consumed units were read; when they map, their r_written bytes are in r_bytes (at least as many bytes
// as units). Answers whether the stretch maps.
bool ZVUnicodeSplitNativeRun(const unichar_t *p_units, uint32_t p_count, char_t *r_bytes, uint32_t &r_consumed,
                             uint32_t &r_written);

// ---- The reader.

// Reader errors: unbalanced "}", out of memory, bad hexadecimal digit, end of input after a backslash,
// control word too long, parameter too long.
enum ZVRTFError : uint32_t
{
    kZVRTFErrorNone = 0,
    kZVRTFErrorUnbalancedGroup = 2,
    kZVRTFErrorMemory = 3,
    kZVRTFErrorBadHexDigit = 4,
    kZVRTFErrorUnexpectedEnd = 5,
    kZVRTFErrorWordTooLong = 6,
    kZVRTFErrorParameterTooLong = 8,
};

// Reported at each paragraph start; lengths in pixels, colours 0x00BBGGRR or -1.
struct ZVRTFParagraphRecord
{
    uint32_t alignment = 0;
    uint32_t list_style = 0;
    uint32_t list_depth = 0;
    int32_t border_width = 0;
    int32_t padding = 0;
    int32_t first_indent = 0;
    int32_t left_indent = 0;
    int32_t right_indent = 0;
    int32_t space_above = 0;
    int32_t space_below = 0;
    int32_t background_color = -1;
    int32_t border_color = -1;
    ZVStringRef metadata = nullptr; // borrowed, null for none
};

// Reported with each run.
struct ZVRTFRunRecord
{
    int32_t text_color = -1;
    int32_t background_color = -1;
    ZVNameRef font = nullptr; // borrowed
    uint16_t size = 0;        // pixels
    uint16_t text_style = 0x55;
    int32_t text_shift = 0;
    ZVNameRef link_text = nullptr; // borrowed
    ZVStringRef metadata = nullptr; // borrowed
    const unichar_t *text = nullptr;
    uint32_t length = 0;
};

// One of the two records is given per call.
typedef void (*ZVRTFCallback)(void *p_context, const ZVRTFParagraphRecord *p_paragraph,
                              const ZVRTFRunRecord *p_run);

// False when the parse stopped on an error (r_error says which, when given); what was reported stands.
bool ZVRTFRead(const char *p_bytes, uint32_t p_length, ZVRTFCallback p_callback, void *p_context,
               ZVRTFError *r_error = nullptr);

// A new ring (never empty) owned by p_field (may be null); null only when memory runs out.
ZVParagraph *ZVFieldImportRTF(ZVField *p_field, ZVStringRef p_rtf);

// The control words the reader knows, sorted by word (the table a test walks).
// The word is held in the row, not pointed to: the table is read-only data that the loader does not
// relocate at each start.
struct ZVRTFControlWord
{
    char word[20];
    uint32_t token;
};
extern const ZVRTFControlWord kZVRTFControlWords[];
extern const uint32_t kZVRTFControlWordCount;
