/*
 * Runs a print job through CUPS, from picking a queue to handing over a finished PDF. CUPS is
 * reached through a table of function pointers that is filled once. Picking a queue, applying a
 * settings blob or accepting a dialog all write into the settings shared with the base class, and
 * the sync step derives the features, the printable rectangle and the medium's name from them.
 * Starting a job syncs first and then opens the PDF device. Ending it relies on the job members
 * and the medium name left by a successful start.
 */
#include "printing/cups_printer.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/exec/custom_printing_device.h"
#include "engine/exec/pdf_printer.h"
#include "engine/exec/tagged_settings.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/system_locale.h"

namespace
{

// The calls made of libcups; their types come from its header.
struct CupsLibrary
{
    // Set before the load is attempted, so a failed load is remembered and not repeated on later
    // calls.
    bool tried = false;
    // Null when the library did not open and also when one of the functions was missing. In the
    // second case some pointers below can still be set, so this field, not a single pointer, tells
    // whether calls may be made.
    void *handle = nullptr;
    decltype(&::cupsGetDests) GetDests = nullptr;
    decltype(&::cupsFreeDests) FreeDests = nullptr;
    decltype(&::cupsGetOption) GetOption = nullptr;
    decltype(&::cupsAddOption) AddOption = nullptr;
    decltype(&::cupsFreeOptions) FreeOptions = nullptr;
    decltype(&::cupsPrintFile) PrintFile = nullptr;
    decltype(&::cupsLastErrorString) LastErrorString = nullptr;
    decltype(&::cupsCopyDestInfo) CopyDestInfo = nullptr;
    decltype(&::cupsFreeDestInfo) FreeDestInfo = nullptr;
    decltype(&::cupsFindDestDefault) FindDestDefault = nullptr;
    decltype(&::ippGetString) IppGetString = nullptr;
    decltype(&::cupsGetDestMediaByName) GetDestMediaByName = nullptr;
    decltype(&::cupsGetDestMediaBySize) GetDestMediaBySize = nullptr;
};

// Loads the library on the first call and returns the same table from then on. After a successful
// load the handle is not closed again, so the pointers stay valid while the program runs.
CupsLibrary &Cups()
{
    static CupsLibrary s_cups;
    if (!s_cups.tried)
    {
        s_cups.tried = true;
        // CUPS takes the character set of its texts from the C library's locale.
        ZVSLocaleMakeReady();
        s_cups.handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (s_cups.handle != nullptr)
        {
            bool t_all = true;
            // Looks up one function and clears t_all on a miss. A later hit cannot set it again,
            // so one test after the last lookup covers the whole table.
            auto Take = [&](auto &r_function, const char *p_name) {
                // The target type is taken from the field, which has the type declared in the CUPS
                // header, so a call with the wrong arguments does not compile. decltype of a
                // reference parameter is itself a reference, hence the remove_reference.
                r_function = reinterpret_cast<std::remove_reference_t<decltype(r_function)>>(dlsym(s_cups.handle, p_name));
                t_all = t_all && r_function != nullptr;
            };
            Take(s_cups.GetDests, "cupsGetDests");
            Take(s_cups.FreeDests, "cupsFreeDests");
            Take(s_cups.GetOption, "cupsGetOption");
            Take(s_cups.AddOption, "cupsAddOption");
            Take(s_cups.FreeOptions, "cupsFreeOptions");
            Take(s_cups.PrintFile, "cupsPrintFile");
            Take(s_cups.LastErrorString, "cupsLastErrorString");
            Take(s_cups.CopyDestInfo, "cupsCopyDestInfo");
            Take(s_cups.FreeDestInfo, "cupsFreeDestInfo");
            Take(s_cups.FindDestDefault, "cupsFindDestDefault");
            Take(s_cups.IppGetString, "ippGetString");
            Take(s_cups.GetDestMediaByName, "cupsGetDestMediaByName");
            Take(s_cups.GetDestMediaBySize, "cupsGetDestMediaBySize");
            // All or nothing: a library that lacks even one function counts as absent, so the
            // callers need not test single pointers.
            if (!t_all)
            {
                dlclose(s_cups.handle);
                s_cups.handle = nullptr;
            }
        }
    }
    return s_cups;
}

// The destinations of the moment (queues come and go while the program runs).
class Destinations
{
  public:
    // Without the library the list stays null with a count of 0, so the loops below do nothing and
    // both searches return null.
    Destinations()
    {
        if (ZVCupsIsAvailable())
            m_count = Cups().GetDests(&m_dests);
    }
    // Frees the whole array, so pointers got from At, Find or Default, and the names and options
    // they hold, must not be used after this object is gone.
    ~Destinations()
    {
        if (m_dests != nullptr)
            Cups().FreeDests(m_count, m_dests);
    }
    int Count() const { return m_count; }
    // There is no range check: i must be at least 0 and below Count().
    cups_dest_t &At(int i) const { return m_dests[i]; }
    // Matches the plain queue only, ignoring case. Entries with an instance name are saved option
    // sets of a queue and are passed over.
    cups_dest_t *Find(const std::string &p_name) const
    {
        for (int i = 0; i < m_count; i++)
            if (m_dests[i].instance == nullptr && strcasecmp(m_dests[i].name, p_name.c_str()) == 0)
                return &m_dests[i];
        return nullptr;
    }
    // The entry marked as default, else the first one, so the result is null only when the list is
    // empty.
    cups_dest_t *Default() const
    {
        for (int i = 0; i < m_count; i++)
            if (m_dests[i].is_default)
                return &m_dests[i];
        return m_count > 0 ? &m_dests[0] : nullptr;
    }

  private:
    cups_dest_t *m_dests = nullptr;
    int m_count = 0;
};

// A queue's media as the printer has them: sizes and printable margins in points, rounded to whole points
// (CUPS gives hundredths of a millimetre).
struct QueueMedia
{
    std::string name;
    int32_t width, length, left, top, right, bottom;
};

// Adding half of the divisor (1270 of 2540) before dividing rounds to the nearest point. A4 is
// 21000 by 29700: 1513270 / 2540 gives 595 and 2139670 / 2540 gives 842. The 64-bit product keeps
// a large size from overflowing.
int32_t PointsOf(int p_hundredths)
{
    return int32_t((int64_t(p_hundredths) * 72 + 1270) / 2540);
}

// The reverse of PointsOf, again to the nearest unit, but whole points have already lost detail:
// 595 points give 20990, not the 21000 of A4. A size that went through points therefore cannot be
// compared for equality with the queue's own.
int HundredthsOf(int32_t p_points)
{
    return int((int64_t(p_points) * 2540 + 36) / 72);
}

// The queue's default medium (p_width 0), or its medium of the size given in points; false when the queue
// says nothing of it (a raw queue, a size it does not list).
bool FindMedia(cups_dest_t *p_dest, int32_t p_width, int32_t p_length, QueueMedia &r_media)
{
    // CUPS must be loaded by now. The callers ensure it by passing an entry of Destinations, which
    // has none otherwise. r_media is written only on success, so a caller can fill it beforehand
    // with what should hold when nothing is found.
    CupsLibrary &c = Cups();
    cups_dinfo_t *t_info = c.CopyDestInfo(CUPS_HTTP_DEFAULT, p_dest);
    if (t_info == nullptr)
        return false;
    cups_size_t t_size = {};
    bool t_found;
    if (p_width == 0)
    {
        // The default is the user's choice for the queue, else the printer's own (CUPS's call for the
        // default medium falls back to Letter, not to what the printer says).
        const char *t_name = c.GetOption("media", p_dest->num_options, p_dest->options);
        if (t_name == nullptr)
            if (ipp_attribute_t *t_default = c.FindDestDefault(CUPS_HTTP_DEFAULT, p_dest, t_info, "media"))
                t_name = c.IppGetString(t_default, 0, nullptr);
        // The name points into the destination's options or into t_info, so it has to be looked up
        // before t_info is freed.
        t_found = t_name != nullptr &&
                  c.GetDestMediaByName(CUPS_HTTP_DEFAULT, p_dest, t_info, t_name, CUPS_MEDIA_FLAGS_DEFAULT, &t_size) != 0;
    }
    else
        t_found = c.GetDestMediaBySize(CUPS_HTTP_DEFAULT, p_dest, t_info, HundredthsOf(p_width), HundredthsOf(p_length),
                                       CUPS_MEDIA_FLAGS_DEFAULT, &t_size) != 0;
    // t_size holds its medium name in an array of its own, so it remains usable after this.
    c.FreeDestInfo(t_info);
    // A size of nothing, or margins that leave nothing to print on, is no medium.
    if (!t_found || t_size.width <= 0 || t_size.length <= 0 || t_size.left < 0 || t_size.right < 0 ||
        t_size.top < 0 || t_size.bottom < 0 || t_size.left + t_size.right >= t_size.width ||
        t_size.top + t_size.bottom >= t_size.length)
        return false;
    // Each value is rounded by itself: a margin of 423 hundredths becomes 12 points whatever the
    // width became.
    r_media = QueueMedia{t_size.media, PointsOf(t_size.width), PointsOf(t_size.length), PointsOf(t_size.left),
                         PointsOf(t_size.top), PointsOf(t_size.right), PointsOf(t_size.bottom)};
    return true;
}

// Gives an empty string both for null and for a failed conversion, so callers cannot tell these
// from a string that is really empty. The converted buffer belongs to this function and is freed
// once copied.
std::string UTF8Of(ZVStringRef p_string)
{
    char *t_text = nullptr;
    if (p_string == nullptr || !ZVStringConvertToUTF8String(p_string, t_text))
        return std::string();
    std::string t_copy(t_text);
    ZVMemoryDeallocate(t_text);
    return t_copy;
}

// Writing and reading the blob share these two tags. Changing one makes blobs saved earlier
// unreadable or drops their options.
constexpr uint32_t kNameTag = ZVTaggedSettings::Tag("NMEA");
constexpr uint32_t kOptionsTag = ZVTaggedSettings::Tag("QCUP");

// Accepts the text only when strtol used it up to the end and the value lies within both limits,
// which are included. r_value is left alone on failure.
bool ParseNumber(const std::string &p_text, long p_low, long p_high, long &r_value)
{
    char *t_end = nullptr;
    long t_value = strtol(p_text.c_str(), &t_end, 10);
    // Empty text needs its own test, because strtol then stops at the terminator with 0, and
    // "collate=" would pass as 0. A number too big for a long comes back as the largest long and
    // fails the upper limit.
    if (p_text.empty() || *t_end != '\0' || t_value < p_low || t_value > p_high)
        return false;
    r_value = t_value;
    return true;
}

} // namespace

// The first call, from wherever it comes, does the loading; later ones only read the outcome.
bool ZVCupsIsAvailable()
{
    return Cups().handle != nullptr;
}

// Reads the queues afresh at each call. With two queues the text is "Laser\nOffice", with no
// newline at the end, and instances are left out so that a queue is not named twice.
bool ZVCupsListPrinters(ZVStringRef &r_list)
{
    Destinations t_dests;
    std::string t_names;
    for (int i = 0; i < t_dests.Count(); i++)
    {
        if (t_dests.At(i).instance != nullptr)
            continue;
        if (!t_names.empty())
            t_names += "\n";
        t_names += t_dests.At(i).name;
    }
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(t_names.data()), uint32_t(t_names.size()),
                                   kZVStringEncodingUTF8, false, r_list);
}

// An empty name asks for the default queue. On failure nothing changes, so the queue and paper
// chosen before stay in force. On success the paper is replaced too, so a caller with a paper size
// of its own must set it afterwards.
bool ZVCupsPrinter::SelectByName(const std::string &p_name)
{
    Destinations t_dests;
    cups_dest_t *t_dest = p_name.empty() ? t_dests.Default() : t_dests.Find(p_name);
    if (t_dest == nullptr)
        return false;
    // Takes the queue's own spelling rather than the caller's: asking for "laser" when the queue
    // is "Laser" stores "Laser".
    m_name = t_dest->name;
    // Marks the derived values as out of date; PlatformSync clears it once they are computed
    // again.
    m_settings_changed = true;
    // A printer comes with its own paper: the queue's default medium.
    QueueMedia t_media;
    // A queue that reports no usable default medium keeps the paper size already set.
    if (FindMedia(t_dest, 0, 0, t_media))
        SetPaperSize(t_media.width, t_media.length);
    return true;
}

// The result is ignored on purpose of the cleared name: with no printers m_name simply stays
// empty, which the other methods read as having no queue.
void ZVCupsPrinter::PlatformInitialize()
{
    m_name.clear();
    SelectByName(std::string());
}

bool ZVCupsPrinter::PlatformSelect(ZVStringRef p_name)
{
    std::string t_name = UTF8Of(p_name);
    if (t_name.empty())
    {
        // No printers at all is no error for the default choice.
        if (!SelectByName(t_name))
            m_name.clear();
        return true;
    }
    return SelectByName(t_name);
}

// The blob is checked whole before anything is taken from it; then the queue must exist, and each option
// must be one this printer writes, with a value in its range.
bool ZVCupsPrinter::PlatformApplySettings(ZVDataRef p_data)
{
    // Empty settings stand for the default printer. PlatformExportSettings writes just that when
    // no queue is chosen, so the two agree.
    if (p_data == nullptr || ZVDataGetLength(p_data) == 0)
        return PlatformSelect(kZVEmptyString);
    ZVTaggedSettings t_blob;
    if (!t_blob.Parse(ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data)))
        return false;
    const uint8_t *t_bytes;
    uint32_t t_length;
    if (!t_blob.Find(kNameTag, t_bytes, t_length) || t_length == 0)
        return false;
    std::string t_name(reinterpret_cast<const char *>(t_bytes), t_length);
    // A name with a zero byte inside is refused, since the search compares C strings and would see
    // only the part before it. Selecting comes before the options are read because it sets the
    // queue's default paper, which a "paper" line then overrides.
    if (t_name.find('\0') != std::string::npos || !SelectByName(t_name))
        return false;
    // A blob with a name but no options is valid and leaves the queue with its default paper.
    if (!t_blob.Find(kOptionsTag, t_bytes, t_length))
        return true;
    std::string t_options(reinterpret_cast<const char *>(t_bytes), t_length);
    ZVPrinterSettings &s = Settings();
    size_t t_at = 0;
    while (t_at < t_options.size())
    {
        size_t t_end = t_options.find('\n', t_at);
        // The last line may lack a newline: substr then takes the rest, and t_at moves to the end,
        // which stops the loop.
        std::string t_line = t_options.substr(t_at, t_end == std::string::npos ? std::string::npos : t_end - t_at);
        t_at = t_end == std::string::npos ? t_options.size() : t_end + 1;
        size_t t_equals = t_line.find('=');
        if (t_equals == std::string::npos)
            continue;
        std::string t_key = t_line.substr(0, t_equals), t_value = t_line.substr(t_equals + 1);
        long n;
        if (t_key == "paper")
        {
            // Splits at the first x: "595x842" gives 595 and 842, while "595x842x1" is dropped
            // because "842x1" is not a number. The size is set only when both halves pass.
            size_t t_x = t_value.find('x');
            long w, h;
            if (t_x != std::string::npos && ParseNumber(t_value.substr(0, t_x), 1, 100000, w) &&
                ParseNumber(t_value.substr(t_x + 1), 1, 100000, h))
                SetPaperSize(int32_t(w), int32_t(h));
        }
        else if (t_key == "orientation" && ParseNumber(t_value, 0, 3, n))
            SetOrientation(int32_t(n));
        else if (t_key == "copies" && ParseNumber(t_value, 1, 9999, n))
            SetCopies(uint32_t(n));
        else if (t_key == "collate" && ParseNumber(t_value, 0, 1, n))
            SetCollate(n != 0);
        else if (t_key == "duplex" && ParseNumber(t_value, 0, 2, n))
            SetDuplex(int32_t(n));
        else if (t_key == "color" && ParseNumber(t_value, 0, 1, n))
            s.colors = n != 0;
    }
    return true;
}

// The caller gets a reference of its own on both paths, which is why the shared empty string is
// retained before it is returned.
ZVStringRef ZVCupsPrinter::PlatformCopyName()
{
    ZVStringRef t_name = nullptr;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(m_name.data()), uint32_t(m_name.size()),
                                 kZVStringEncodingUTF8, false, t_name))
        return ZVValueRetain(kZVEmptyString);
    return t_name;
}

// Writes the queue's name and one key=value line per option, starting for example "paper=595x842",
// "orientation=0", "copies=1". The keys and number forms must match what PlatformApplySettings
// reads. Page ranges, paper scale and output are not part of the blob.
bool ZVCupsPrinter::PlatformExportSettings(ZVDataRef &r_data)
{
    if (m_name.empty())
    {
        r_data = ZVValueRetain(kZVEmptyData);
        return true;
    }
    const ZVPrinterSettings &s = Settings();
    std::string t_options = "paper=" + std::to_string(s.paper_width) + "x" + std::to_string(s.paper_height) +
                            "\norientation=" + std::to_string(s.orientation) + "\ncopies=" + std::to_string(s.copies) +
                            "\ncollate=" + std::to_string(s.collate ? 1 : 0) + "\nduplex=" + std::to_string(s.duplex) +
                            "\ncolor=" + std::to_string(s.colors ? 1 : 0);
    ZVTaggedSettings t_blob;
    t_blob.Set(kNameTag, m_name.data(), uint32_t(m_name.size()));
    t_blob.Set(kOptionsTag, t_options.data(), uint32_t(t_options.size()));
    std::vector<uint8_t> t_bytes;
    return t_blob.Write(t_bytes) && ZVDataCreateWithBytes(t_bytes.data(), uint32_t(t_bytes.size()), r_data);
}

// Recomputes what follows from the queue and the paper: the features, the name of the matching
// medium and the printable rectangle. It asks CUPS each time, so a queue removed since it was
// chosen is treated here like no queue.
void ZVCupsPrinter::PlatformSync()
{
    ZVPrinterSettings &s = Settings();
    // Every queue takes copies (the scheduler makes them); the rest is what the printer says it does.
    uint32_t t_features = 1u << 1;
    Destinations t_dests;
    cups_dest_t *t_dest = m_name.empty() ? nullptr : t_dests.Find(m_name);
    if (t_dest != nullptr)
    {
        const char *t_type = Cups().GetOption("printer-type", t_dest->num_options, t_dest->options);
        // The option is a decimal text of CUPS's printer type bits. Without it the value is 0 and
        // only the copies feature remains.
        unsigned long t_bits = t_type != nullptr ? strtoul(t_type, nullptr, 10) : 0;
        if (t_bits & CUPS_PRINTER_COLLATE)
            t_features |= 1u << 0;
        if (t_bits & CUPS_PRINTER_COLOR)
            t_features |= 1u << 2;
        if (t_bits & CUPS_PRINTER_DUPLEX)
            t_features |= 1u << 3;
    }
    s.features = t_features;
    // The printable area of the queue's medium of this size, turned with the page; a size the queue does not
    // list (or no queue) is printable to its edges.
    QueueMedia t_media = {std::string(), s.paper_width, s.paper_height, 0, 0, 0, 0};
    // The result can be ignored: on failure t_media keeps the values above, with no margins and an
    // empty name, and the empty name later keeps the "media" option out of the job.
    if (t_dest != nullptr)
        FindMedia(t_dest, s.paper_width, s.paper_height, t_media);
    m_media = t_media.name;
    // The margins as seen on the turned page: landscape turns the paper a quarter anticlockwise, so its
    // bottom edge becomes the page's left.
    int32_t l = t_media.left, t = t_media.top, r = t_media.right, b = t_media.bottom;
    int32_t t_x, t_y;
    // Case 1 is the page upside down, so right and bottom change places with left and top. With
    // margins of left 12, top 18, right 12 and bottom 36, case 2 starts at x 36, y 12 and case 3
    // at x 18, y 12.
    switch (s.orientation)
    {
    case 1:
        t_x = r, t_y = b;
        break;
    case 2:
        t_x = b, t_y = l;
        break;
    case 3:
        t_x = t, t_y = r;
        break;
    default:
        t_x = l, t_y = t;
        break;
    }
    bool t_turned = s.orientation == 2 || s.orientation == 3;
    double t_scale = s.paper_scale > 0 ? s.paper_scale : 1.0;
    // The size comes from the paper that is set, only the margins from the medium. With the
    // margins above on 595 by 842, a turned page is 842 - 18 - 36 = 788 wide and 595 - 12 - 12 =
    // 571 high.
    int32_t t_width = (t_turned ? s.paper_height - t - b : s.paper_width - l - r);
    int32_t t_height = (t_turned ? s.paper_width - l - r : s.paper_height - t - b);
    auto Clamp = [](double p_value, int32_t p_low, int32_t p_high) {
        return int32_t(std::clamp<double>(std::ceil(p_value), p_low, p_high));
    };
    // Dividing by the scale gives the area in the page's units before scaling: at 0.5 a margin of
    // 12 becomes 24 and a width of 571 becomes 1142. Clamping comes before the narrowing casts, so
    // a huge value stops at the limit instead of wrapping, and margins larger than the paper give
    // 0, not a negative size.
    s.print_rect = ZVRectangle{int16_t(Clamp(t_x / t_scale, 0, 32767)), int16_t(Clamp(t_y / t_scale, 0, 32767)),
                               uint16_t(Clamp(t_width / t_scale, 0, 65535)), uint16_t(Clamp(t_height / t_scale, 0, 65535))};
    m_settings_changed = false;
}

// The dialogs work on this copy, so one that is cancelled leaves the settings as they were.
ZVPrintDialogChoices ZVCupsPrinter::CopyChoices()
{
    const ZVPrinterSettings &s = Settings();
    ZVPrintDialogChoices t_choices;
    t_choices.printer = m_name;
    t_choices.paper_width = s.paper_width;
    t_choices.paper_height = s.paper_height;
    t_choices.orientation = s.orientation;
    t_choices.copies = s.copies;
    t_choices.collate = s.collate;
    t_choices.duplex = s.duplex;
    t_choices.range_count = s.range_count;
    t_choices.ranges = s.ranges;
    t_choices.output_kind = s.output_kind;
    if (s.output_kind == 2)
        t_choices.output_file = UTF8Of(s.output_location);
    return t_choices;
}

// A printer the dialog chose that is not a queue (the desktop's own, as printing to a file) keeps the queue
// chosen before; its output says where the pages go.
void ZVCupsPrinter::TakeChoices(const ZVPrintDialogChoices &p_choices, bool p_job_choices)
{
    // The queue is picked before the paper is set, because picking it resets the paper to the
    // queue's default and would undo the dialog's size. The same queue under another case is not
    // picked again.
    if (p_job_choices && !p_choices.printer.empty() && strcasecmp(p_choices.printer.c_str(), m_name.c_str()) != 0)
        SelectByName(p_choices.printer);
    if (p_choices.paper_width > 0 && p_choices.paper_height > 0)
        SetPaperSize(p_choices.paper_width, p_choices.paper_height);
    if (p_choices.orientation >= 0 && p_choices.orientation <= 3)
        SetOrientation(p_choices.orientation);
    if (!p_job_choices)
        return;
    ZVPrinterSettings &s = Settings();
    SetCopies(std::clamp<uint32_t>(p_choices.copies, 1, 9999));
    SetCollate(p_choices.collate);
    SetDuplex(p_choices.duplex >= 0 && p_choices.duplex <= 2 ? p_choices.duplex : 0);
    // The ranges as the printer keeps them: sorted, apart, each from a page of at least 1.
    std::vector<std::pair<int32_t, int32_t>> t_ranges;
    for (auto t_range : p_choices.ranges)
        if (t_range.first >= 1 && t_range.second >= t_range.first)
            t_ranges.push_back(t_range);
    // Sorting by first page lets one pass merge the ranges, as each then needs comparing only with
    // the last one kept.
    std::sort(t_ranges.begin(), t_ranges.end());
    std::vector<std::pair<int32_t, int32_t>> t_merged;
    for (auto t_range : t_ranges)
    {
        // The + 1 also joins ranges that merely touch: 1-3, 4-6 and 10-12 become 1-6 and 10-12.
        // The larger end is kept because a range can lie within the one before, as 2-3 does in
        // 1-6.
        if (!t_merged.empty() && t_range.first <= t_merged.back().second + 1)
            t_merged.back().second = std::max(t_merged.back().second, t_range.second);
        else
            t_merged.push_back(t_range);
    }
    if (p_choices.range_count > 0)
    {
        // The count is taken again from the merged list, so it matches the list even when ranges
        // were dropped or joined.
        s.range_count = int32_t(t_merged.size());
        s.ranges = t_merged;
    }
    else
    {
        // Values from 0 down to -2 are kept as they are, with no list beside them; anything lower
        // becomes 0.
        s.range_count = p_choices.range_count >= -2 ? p_choices.range_count : 0;
        s.ranges.clear();
    }
    ZVStringRef t_location = nullptr;
    if (p_choices.output_kind == 2 &&
        !ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(p_choices.output_file.data()),
                                 uint32_t(p_choices.output_file.size()), kZVStringEncodingUTF8, false, t_location))
        t_location = nullptr;
    // The settings own one reference to the location, so the old one is given up before the new
    // one, or null, takes its place. If a file was chosen but its name could not be made, the kind
    // stays 2 and PlatformBeginJob then refuses the job.
    ZVValueRelease(s.output_location);
    s.output_location = t_location;
    s.output_kind = p_choices.output_kind == 2 ? 2 : 1;
}

ZVPrinterDialogResult ZVCupsPrinter::PlatformPrinterDialog(bool p_as_sheet)
{
    ZVPrintDialogChoices t_choices = CopyChoices();
    ZVPrinterDialogResult t_result = g_zv_print_dialog_services->printer_dialog(p_as_sheet, t_choices);
    if (t_result == kZVPrinterDialogAccepted)
        TakeChoices(t_choices, true);
    return t_result;
}

ZVPrinterDialogResult ZVCupsPrinter::PlatformPageSetupDialog(bool p_as_sheet)
{
    ZVPrintDialogChoices t_choices = CopyChoices();
    ZVPrinterDialogResult t_result = g_zv_print_dialog_services->page_setup_dialog(p_as_sheet, t_choices);
    if (t_result == kZVPrinterDialogAccepted)
        TakeChoices(t_choices, false);
    return t_result;
}

// Any failure leaves m_job_device null and an error text set. After success the device, and for a
// queue the temporary folder as well, last until PlatformEndJob.
ZVPrinterDeviceResult ZVCupsPrinter::PlatformBeginJob(const char *p_title, ZVPrinterDevice *&r_device)
{
    r_device = nullptr;
    // Clears the error of an earlier job, so that what is read afterwards belongs to this one.
    SetEndJobError(nullptr);
    // The job is sent on the medium of the paper as it is now.
    PlatformSync();
    // Kept for the whole job, so PlatformEndJob finishes it the way it was begun even if the
    // output setting changes meanwhile.
    m_job_to_file = Settings().output_kind == 2;
    std::string t_output_file = m_job_to_file ? UTF8Of(Settings().output_location) : std::string();
    if (m_job_to_file && t_output_file.empty())
    {
        SetEndJobError("printing failed: the output is a file but names none");
        return kZVPrinterDeviceError;
    }
    if (!m_job_to_file && !ZVCupsIsAvailable())
    {
        SetEndJobError("printing failed: the printing system (libcups.so.2) is not available");
        return kZVPrinterDeviceError;
    }
    if (!m_job_to_file && m_name.empty())
    {
        SetEndJobError("printing failed: there is no printer");
        return kZVPrinterDeviceError;
    }
    ZVCustomPrinterFailure t_failure;
    m_job_device = ZVCustomPrinterCreateModuleDevice(t_failure);
    if (m_job_device == nullptr)
    {
        SetEndJobError("printing failed: the PDF printing module sovpdfprinter.so is missing");
        return kZVPrinterDeviceError;
    }
    m_job_title = p_title != nullptr ? p_title : "";
    if (m_job_to_file)
    {
        // The device itself writes beside the file and renames when the document is whole.
        m_job_folder.clear();
        m_job_file = t_output_file;
        ZVPrinterDeviceResult t_result =
            ZVCustomPrinterBeginDevice(this, m_job_device, p_title, m_job_file.c_str(), nullptr, r_device);
        if (t_result != kZVPrinterDeviceOk)
        {
            SetEndJobError(ZVCustomPrinterGetBeginError());
            m_job_device->Destroy();
            m_job_device = nullptr;
        }
        return t_result;
    }
    const char *t_temp = getenv("TMPDIR");
    std::string t_template = std::string(t_temp != nullptr && *t_temp != '\0' ? t_temp : "/tmp") + "/quorvane-print-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so t_template holds the real path only after
    // this call. The new folder is open to its owner alone, which also covers the file inside.
    if (mkdtemp(t_template.data()) == nullptr)
    {
        m_job_device->Destroy();
        m_job_device = nullptr;
        SetEndJobError("printing failed: no folder for the job's file");
        return kZVPrinterDeviceError;
    }
    m_job_folder = t_template;
    m_job_file = m_job_folder + "/job.pdf";
    ZVPrinterDeviceResult t_result =
        ZVCustomPrinterBeginDevice(this, m_job_device, p_title, m_job_file.c_str(), nullptr, r_device);
    if (t_result != kZVPrinterDeviceOk)
    {
        SetEndJobError(ZVCustomPrinterGetBeginError());
        m_job_device->Destroy();
        m_job_device = nullptr;
        rmdir(m_job_folder.c_str());
    }
    return t_result;
}

// The document is finished before anything else, since the file is complete only then, and it is
// sent only when that succeeded. Either way the device is destroyed.
ZVPrinterDeviceResult ZVCupsPrinter::PlatformEndJob(ZVPrinterDevice *p_device)
{
    const char *t_error = nullptr;
    ZVPrinterDeviceResult t_result = ZVCustomPrinterEndDevice(p_device, t_error);
    SetEndJobError(t_error);
    if (m_job_to_file)
    {
        if (m_job_device != nullptr)
            m_job_device->Destroy();
        m_job_device = nullptr;
        return t_result;
    }
    if (t_result == kZVPrinterDeviceOk)
    {
        const ZVPrinterSettings &s = Settings();
        CupsLibrary &c = Cups();
        cups_option_t *t_options = nullptr;
        int t_count = 0;
        // AddOption may move the array and returns the new count, so both have to be carried from
        // call to call.
        t_count = c.AddOption("copies", std::to_string(s.copies > 0 ? s.copies : 1).c_str(), t_count, &t_options);
        t_count = c.AddOption("multiple-document-handling",
                              s.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                              t_count, &t_options);
        // Indexed by the duplex setting: 1 turns on the short edge and 2 on the long edge. A value
        // outside 0 to 2 prints on one side.
        static const char *const kSides[] = {"one-sided", "two-sided-short-edge", "two-sided-long-edge"};
        t_count = c.AddOption("sides", kSides[s.duplex >= 0 && s.duplex <= 2 ? s.duplex : 0], t_count, &t_options);
        t_count = c.AddOption("print-color-mode", s.colors ? "color" : "monochrome", t_count, &t_options);
        // The paper the pages were laid out on, when the queue has it.
        if (!m_media.empty())
            t_count = c.AddOption("media", m_media.c_str(), t_count, &t_options);
        int t_job = c.PrintFile(m_name.c_str(), m_job_file.c_str(), m_job_title.c_str(), t_count, t_options);
        c.FreeOptions(t_count, t_options);
        // CUPS numbers its jobs from 1, so 0 means that the file was not accepted.
        if (t_job == 0)
        {
            // The queue's own words: a queue that went away says so.
            const char *t_why = c.LastErrorString();
            std::string t_text = "printing failed: " + m_name + ": " + (t_why != nullptr ? t_why : "not sent");
            SetEndJobError(t_text.c_str());
            t_result = kZVPrinterDeviceError;
        }
    }
    // The scheduler has its own copy of a sent file; the made one goes either way.
    unlink(m_job_file.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(m_job_folder.c_str());
    if (m_job_device != nullptr)
        m_job_device->Destroy();
    m_job_device = nullptr;
    return t_result;
}
