// The field text walker: every export of a field's text (text, plainText, formattedText and the richer
// formats) walks the paragraphs and runs of a range and hands each piece to a callback as an event. The
// event record is filled in place and its strings are borrowed from the paragraphs, so a walk allocates
// nothing of its own.
#pragma once

#include <cstdint>

#include "engine/text/paragraph_export_style.h"
#include "foundation/value.h"

class ZVField;
class ZVParagraph;

// Walker flags.
constexpr uint32_t kZVFieldExportParagraphs = 0x01;
constexpr uint32_t kZVFieldExportLineBreaks = 0x02;
constexpr uint32_t kZVFieldExportRuns = 0x04;
constexpr uint32_t kZVFieldExportListNumbers = 0x08;
constexpr uint32_t kZVFieldExportParagraphStyles = 0x10;
constexpr uint32_t kZVFieldExportRunStyles = 0x20;
constexpr uint32_t kZVFieldExportEffective = 0x40;

// Event kinds.
enum ZVFieldExportEventKind : uint32_t
{
    kZVFieldExportEventParagraphBegin = 0,
    kZVFieldExportEventParagraphEnd = 1,
    kZVFieldExportEventLineBreak = 2,
    kZVFieldExportEventNativeRun = 3,
    kZVFieldExportEventUnicodeRun = 4,
};

struct ZVFieldExportEvent
{
    bool has_paragraph_style = false;
    ZVFieldParagraphStyle paragraph_style;
    bool has_run_style = false;
    ZVFieldRunStyle run_style;
    // The whole text of the current paragraph (borrowed).
    ZVStringRef text = nullptr;
    int32_t start = 0;
    int32_t length = 0;
    bool first_paragraph = false;
    bool last_paragraph = false;
    int32_t list_number = 0;
    bool counting_lists = false;
    // The paragraph the event belongs to (borrowed).
    const ZVParagraph *paragraph = nullptr;
};

// False stops the walk (and the walk answers false).
typedef bool (*ZVFieldExportCallback)(void *p_context, uint32_t p_kind, const ZVFieldExportEvent &p_event);

// Walks [start, end) of the paragraph list from p_first (indices with one separator per paragraph).
// p_field gives the effective defaults and may be null for paragraphs outside any field.
bool ZVFieldExportRange(ZVField *p_field, uint32_t p_flags, ZVParagraph *p_first, int32_t p_start, int32_t p_end,
                        ZVFieldExportCallback p_callback, void *p_context);

// The plain text of paragraphs outside a field (list labels included).
bool ZVFieldExportPlainTextFrom(ZVParagraph *p_first, int32_t p_start, int32_t p_end, ZVStringRef &r_text);

// List numbering across paragraphs: numbered styles count per depth, bullets reset deeper counters.
struct ZVFieldListNumbering
{
    bool active = false;
    uint32_t styles[16] = {};
    uint32_t counters[16] = {};
    // The number of a paragraph of the style, depth (stored, 0-based) and explicit index; 0 for bullets.
    uint32_t Next(uint32_t p_style, uint32_t p_depth, uint32_t p_index);
};
