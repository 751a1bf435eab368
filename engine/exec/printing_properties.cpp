// The print settings' global properties over the engine's printer settings.
#include "engine/exec/printing_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/exec/printer.h"
#include "engine/objects/interface_settings.h"
#include "engine/script/exec_context.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

namespace
{

ZVPrinterSettings &Printer()
{
    return ZVPrintingGetCurrentPrinter()->Settings();
}

ZVPrinter &Current()
{
    return *ZVPrintingGetCurrentPrinter();
}

void ReplaceText(ZVStringRef &x_slot, ZVStringRef p_value)
{
    ZVStringRef t_old = x_slot;
    // An empty text stores none.
    x_slot = p_value != nullptr && !ZVStringIsEmpty(p_value) ? ZVValueRetain(p_value) : nullptr;
    ZVValueRelease(t_old);
}

void GetText(ZVStringRef p_slot, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(p_slot != nullptr ? p_slot : kZVEmptyString);
}

// ---- "Printer.PrintDeviceOutput": {kind, location}.

struct Output
{
    uint32_t kind;
    ZVStringRef location;
};

void OutputParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    Output &t_output = *static_cast<Output *>(r_native);
    t_output = Output{0, nullptr};
    if (ZVStringIsEqualToCString(p_text, "preview", kZVStringOptionCaseless))
        return;
    if (ZVStringIsEqualToCString(p_text, "device", kZVStringOptionCaseless))
    {
        t_output.kind = 1;
        return;
    }
    uint32_t t_colon = 0;
    if (!ZVStringFirstIndexOfChar(p_text, ':', 0, kZVStringOptionExact, t_colon))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_head;
    ZVStringRef t_location = nullptr;
    if (!ZVStringCopySubstring(p_text, ZVRange{0, t_colon}, t_head.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!ZVStringIsEqualToCString(t_head.Get(), "file", kZVStringOptionCaseless))
    {
        x_context.Throw(kZVExecErrorPrintingBadValue, p_text);
        return;
    }
    if (!ZVStringCopySubstring(p_text, ZVRange{t_colon + 1, ZVStringGetLength(p_text) - t_colon - 1}, t_location))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    t_output.kind = 2;
    t_output.location = t_location;
}

void OutputFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const Output &t_output = *static_cast<const Output *>(p_native);
    bool t_ok = false;
    switch (t_output.kind)
    {
    case 0:
        t_ok = ZVStringCreateWithCString("preview", r_text);
        break;
    case 1:
        t_ok = ZVStringCreateWithCString("device", r_text);
        break;
    case 2:
        t_ok = ZVStringFormat(r_text, "file:%@", t_output.location != nullptr ? t_output.location : kZVEmptyString);
        break;
    case 4:
        t_ok = ZVStringCreateWithCString("system", r_text);
        break;
    default:
        break;
    }
    if (!t_ok)
    {
        r_text = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void OutputFree(ZVExecContext &, void *p_native)
{
    Output &t_output = *static_cast<Output *>(p_native);
    ZVValueRelease(t_output.location);
    t_output.location = nullptr;
}

// ---- "Printing.PrinterPageRange": {count, ranges}.

struct PageRanges
{
    int32_t count;
    std::vector<std::pair<int32_t, int32_t>> *ranges;
};

// Adds the range to a sorted list of ranges that neither overlap nor touch, merging where they would.
void MergeRange(std::vector<std::pair<int32_t, int32_t>> &x_ranges, int32_t p_first, int32_t p_last)
{
    if (p_first > p_last)
        std::swap(p_first, p_last);
    std::vector<std::pair<int32_t, int32_t>> t_merged;
    bool t_placed = false;
    for (const auto &t_range : x_ranges)
    {
        if (int64_t(t_range.second) + 1 < p_first)
            t_merged.push_back(t_range);
        else if (int64_t(p_last) + 1 < t_range.first)
        {
            if (!t_placed)
                t_merged.emplace_back(p_first, p_last);
            t_placed = true;
            t_merged.push_back(t_range);
        }
        else
        {
            p_first = std::min(p_first, t_range.first);
            p_last = std::max(p_last, t_range.second);
        }
    }
    if (!t_placed)
        t_merged.emplace_back(p_first, p_last);
    x_ranges.swap(t_merged);
}

bool ParseNumber(const std::string &p_text, int32_t &r_number)
{
    size_t t_start = p_text.find_first_not_of(" \t");
    size_t t_end = p_text.find_last_not_of(" \t");
    if (t_start == std::string::npos)
        return false;
    std::string t_digits = p_text.substr(t_start, t_end - t_start + 1);
    char *t_stop = nullptr;
    long t_value = strtol(t_digits.c_str(), &t_stop, 10);
    if (t_stop == t_digits.c_str() || *t_stop != '\0' || t_value < INT32_MIN || t_value > INT32_MAX)
        return false;
    r_number = int32_t(t_value);
    return true;
}

void PageRangeParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    PageRanges &t_ranges = *static_cast<PageRanges *>(r_native);
    t_ranges = PageRanges{0, nullptr};
    if (ZVStringIsEmpty(p_text) || ZVStringIsEqualToCString(p_text, "all", kZVStringOptionCaseless))
        return;
    if (ZVStringIsEqualToCString(p_text, "current", kZVStringOptionCaseless))
    {
        t_ranges.count = -1;
        return;
    }
    if (ZVStringIsEqualToCString(p_text, "selection", kZVStringOptionCaseless))
    {
        t_ranges.count = -2;
        return;
    }
    char *t_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(p_text, t_utf8))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    std::string t_text(t_utf8);
    ZVMemoryDeallocate(t_utf8);
    auto *t_list = new std::vector<std::pair<int32_t, int32_t>>;
    size_t t_at = 0;
    bool t_ok = true;
    while (t_ok && t_at <= t_text.size())
    {
        size_t t_comma = t_text.find(',', t_at);
        std::string t_item = t_text.substr(t_at, t_comma == std::string::npos ? std::string::npos : t_comma - t_at);
        // A "-" after the first character joins two numbers; one at the start is the first number's sign.
        size_t t_dash = t_item.find('-', t_item.find_first_not_of(" \t") + 1);
        int32_t t_first = 0, t_last = 0;
        if (t_dash == std::string::npos)
            t_ok = ParseNumber(t_item, t_first) && (t_last = t_first, true);
        else
            t_ok = ParseNumber(t_item.substr(0, t_dash), t_first) && ParseNumber(t_item.substr(t_dash + 1), t_last);
        if (t_ok)
            MergeRange(*t_list, t_first, t_last);
        if (t_comma == std::string::npos)
            break;
        t_at = t_comma + 1;
    }
    if (!t_ok)
    {
        delete t_list;
        x_context.Throw(kZVExecErrorPrintingBadValue, p_text);
        return;
    }
    t_ranges.count = int32_t(t_list->size());
    t_ranges.ranges = t_list;
}

void PageRangeFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const PageRanges &t_ranges = *static_cast<const PageRanges *>(p_native);
    std::string t_text;
    if (t_ranges.count == -2)
        t_text = "selection";
    else if (t_ranges.count == -1)
        t_text = "current";
    else if (t_ranges.count <= 0 || t_ranges.ranges == nullptr)
        t_text = "all";
    else
        for (const auto &t_range : *t_ranges.ranges)
        {
            if (!t_text.empty())
                t_text += ",";
            t_text += std::to_string(t_range.first);
            if (t_range.second != t_range.first)
                t_text += "-" + std::to_string(t_range.second);
        }
    if (!ZVStringCreateWithCString(t_text.c_str(), r_text))
    {
        r_text = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void PageRangeFree(ZVExecContext &, void *p_native)
{
    PageRanges &t_ranges = *static_cast<PageRanges *>(p_native);
    delete t_ranges.ranges;
    t_ranges.ranges = nullptr;
}

const ZVExecSetTypeElement kFeatures[] = {{"collate", 0}, {"copies", 1}, {"color", 2}, {"duplex", 3}};
const ZVExecEnumTypeElement kOrientations[] = {
    {"portrait", 0, false}, {"reverse portrait", 1, false}, {"landscape", 2, false}, {"reverse landscape", 3, false}};
const ZVExecEnumTypeElement kDuplexModes[] = {{"none", 0, false}, {"short edge", 1, false}, {"long edge", 2, false}};

} // namespace

const ZVExecSetTypeInfo kZVPrintingPrinterFeaturesTypeInfo = {"Printing.PrinterFeatures", 4, kFeatures};
const ZVExecEnumTypeInfo kZVPrintingOrientationTypeInfo = {"Printing.PrinterOrientation", 4, kOrientations};
const ZVExecEnumTypeInfo kZVPrintingDuplexTypeInfo = {"Printing.PrintJobDuplex", 3, kDuplexModes};
const ZVExecCustomTypeInfo kZVPrintingOutputTypeInfo = {"Printer.PrintDeviceOutput", sizeof(Output), OutputParse,
                                                        OutputFormat, OutputFree};
const ZVExecCustomTypeInfo kZVPrintingPageRangeTypeInfo = {"Printing.PrinterPageRange", sizeof(PageRanges),
                                                           PageRangeParse, PageRangeFormat, PageRangeFree};

// The host's printers, one a line.
void ZVPrintingGetAvailablePrinters(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    r_value = nullptr;
    if (!x_context.CheckPrintingAccess())
        return;
    if (!g_zv_printer_services->list_printers(r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVPrintingGetPrinterFeatures(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = Current().GetFeatures();
}

void ZVPrintingGetOutput(ZVExecContext &, void *, void *r_native)
{
    Output &t_output = *static_cast<Output *>(r_native);
    t_output.kind = Printer().output_kind;
    t_output.location = Printer().output_location != nullptr ? ZVValueRetain(Printer().output_location) : nullptr;
}
void ZVPrintingSetOutput(ZVExecContext &, void *, void *p_native)
{
    const Output &t_output = *static_cast<const Output *>(p_native);
    Printer().output_kind = t_output.kind;
    ZVStringRef t_old = Printer().output_location;
    Printer().output_location = t_output.location != nullptr ? ZVValueRetain(t_output.location) : nullptr;
    ZVValueRelease(t_old);
}

void ZVPrintingGetPrintRect(ZVExecContext &, void *, ZVRectangle &r_value)
{
    r_value = Current().GetPrintRectangle();
}

void ZVPrintingGetPrinterSettings(ZVExecContext &x_context, void *, ZVDataRef &r_value)
{
    if (!Current().CopySettings(r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
// Empty settings choose the default printer (a failure of that is not reported); a blob that the printer
// cannot apply leaves the result "unknown printer".
void ZVPrintingSetPrinterSettings(ZVExecContext &x_context, void *, ZVDataRef p_value)
{
    Current().SetSettings(x_context, p_value);
}

void ZVPrintingGetPrinterName(ZVExecContext &, void *, ZVStringRef &r_value)
{
    r_value = Current().CopyPrinterName();
}
void ZVPrintingSetPrinterName(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    Current().SelectPrinter(x_context, p_value);
}

void ZVPrintingGetOrientation(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = Printer().orientation;
}
void ZVPrintingSetOrientation(ZVExecContext &, void *, int32_t p_value)
{
    Current().SetOrientation(p_value);
}

void ZVPrintingGetRanges(ZVExecContext &, void *, void *r_native)
{
    PageRanges &t_ranges = *static_cast<PageRanges *>(r_native);
    t_ranges.count = Printer().range_count;
    t_ranges.ranges = t_ranges.count > 0 ? new std::vector<std::pair<int32_t, int32_t>>(Printer().ranges) : nullptr;
}
void ZVPrintingSetRanges(ZVExecContext &, void *, void *p_native)
{
    const PageRanges &t_ranges = *static_cast<const PageRanges *>(p_native);
    Printer().range_count = t_ranges.count;
    Printer().ranges.clear();
    if (t_ranges.count > 0 && t_ranges.ranges != nullptr)
        Printer().ranges = *t_ranges.ranges;
}

void ZVPrintingGetPaperSize(ZVExecContext &, void *, ZVPoint32 &r_value)
{
    r_value = ZVPoint32{Printer().paper_width, Printer().paper_height};
}
void ZVPrintingSetPaperSize(ZVExecContext &, void *, ZVPoint32 p_value)
{
    Current().SetPaperSize(p_value.x, p_value.y);
}

void ZVPrintingGetPaperScale(ZVExecContext &, void *, double &r_value)
{
    r_value = Printer().paper_scale;
}
void ZVPrintingSetPaperScale(ZVExecContext &, void *, double p_value)
{
    Current().SetPaperScale(p_value);
}

// The paper at the paper scale, turned for the landscape orientations.
void ZVPrintingGetPaperRect(ZVExecContext &, void *, ZVRectangle32 &r_value)
{
    r_value = Current().GetPaperRectangle();
}

void ZVPrintingGetTitle(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(Printer().title, r_value);
}
void ZVPrintingSetTitle(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(Printer().title, p_value);
}

void ZVPrintingGetCopies(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = Printer().copies;
}
void ZVPrintingSetCopies(ZVExecContext &, void *, uint32_t p_value)
{
    Current().SetCopies(p_value);
}
void ZVPrintingGetDuplex(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = Printer().duplex;
}
void ZVPrintingSetDuplex(ZVExecContext &, void *, int32_t p_value)
{
    Current().SetDuplex(p_value);
}
void ZVPrintingGetCollate(ZVExecContext &, void *, bool &r_value)
{
    r_value = Printer().collate;
}
void ZVPrintingSetCollate(ZVExecContext &, void *, bool p_value)
{
    Current().SetCollate(p_value);
}
void ZVPrintingGetColors(ZVExecContext &, void *, bool &r_value)
{
    r_value = Printer().colors;
}
void ZVPrintingSetColors(ZVExecContext &, void *, bool p_value)
{
    Printer().colors = p_value;
}

// Only an open job has a page number.
void ZVPrintingGetPageNumber(ZVExecContext &, void *, uint32_t *&x_value)
{
    if (!Current().IsJobOpen())
    {
        x_value = nullptr;
        return;
    }
    *x_value = Current().GetPageNumber();
}

void ZVPrintingGetCardBorders(ZVExecContext &, void *, bool &r_value)
{
    r_value = Printer().card_borders;
}
void ZVPrintingSetCardBorders(ZVExecContext &, void *, bool p_value)
{
    Printer().card_borders = p_value;
}
void ZVPrintingGetGutters(ZVExecContext &, void *, ZVPoint32 &r_value)
{
    r_value = ZVPoint32{Printer().row_gutter, Printer().column_gutter};
}
void ZVPrintingSetGutters(ZVExecContext &, void *, ZVPoint32 p_value)
{
    Printer().row_gutter = p_value.x;
    Printer().column_gutter = p_value.y;
}
void ZVPrintingGetMargins(ZVExecContext &, void *, int32_t r_values[4])
{
    for (int i = 0; i < 4; i++)
        r_values[i] = Printer().margins[i];
}
void ZVPrintingSetMargins(ZVExecContext &, void *, const int32_t p_values[4])
{
    for (int i = 0; i < 4; i++)
        Printer().margins[i] = p_values[i];
}
void ZVPrintingGetRowsFirst(ZVExecContext &, void *, bool &r_value)
{
    r_value = Printer().rows_first;
}
void ZVPrintingSetRowsFirst(ZVExecContext &, void *, bool p_value)
{
    Printer().rows_first = p_value;
}
void ZVPrintingGetScale(ZVExecContext &, void *, double &r_value)
{
    r_value = Printer().scale;
}
// A negative scale is ignored.
void ZVPrintingSetScale(ZVExecContext &, void *, double p_value)
{
    Current().SetPrintScale(p_value);
}
void ZVPrintingGetRotated(ZVExecContext &, void *, bool &r_value)
{
    r_value = Printer().orientation == 2 || Printer().orientation == 3;
}
void ZVPrintingSetRotated(ZVExecContext &, void *, bool p_value)
{
    Current().SetOrientation(p_value ? 2 : 0);
}
void ZVPrintingGetCommand(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(Printer().command, r_value);
}
void ZVPrintingSetCommand(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(Printer().command, p_value);
}
void ZVPrintingGetFontTable(ZVExecContext &, void *, ZVStringRef &r_value)
{
    GetText(Printer().font_table, r_value);
}
void ZVPrintingSetFontTable(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(Printer().font_table, p_value);
}
