/*
 * Lays cards out on pages and drives a print job on a platform device. Open and Close nest by a
 * count: the outermost Open begins the device's job and the outermost Close ends it, so a print
 * command wraps itself in the pair and joins a job already open. Runs of cards go through
 * PrintRun, which takes a place from LayoutNext, starts pages and has PrintCardAt draw. Device
 * failures pass through ApplyResult into a status that holds back further output until the
 * outermost Close reports and clears it. The last functions own the system printer and any
 * substitute for it.
 */
#include "engine/exec/printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/drawing/context.h"
#include "engine/exec/mark_recording_context.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object_appearance.h"
#include "engine/script/exec_context.h"
#include "engine/script/property_type.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

ZVPrinter *DefaultCreateSystemPrinter(ZVPrinterSettings *p_settings)
{
    return new ZVNullPrinter(p_settings);
}

bool DefaultHasNativeDialogs()
{
    return false;
}

bool DefaultListPrinters(ZVStringRef &r_list)
{
    // Retained because the caller receives a reference of its own.
    r_list = ZVValueRetain(kZVEmptyString);
    return true;
}

constexpr ZVPrinterServices kDefaultPrinterServices = {DefaultCreateSystemPrinter, DefaultHasNativeDialogs,
                                                       DefaultListPrinters};

bool DefaultPrintDialogsAvailable()
{
    return false;
}

ZVPrinterDialogResult DefaultPrintDialog(bool, ZVPrintDialogChoices &)
{
    return kZVPrinterDialogFailed;
}

// One function fills both dialog slots, so either dialog answers that it failed.
constexpr ZVPrintDialogServices kDefaultPrintDialogServices = {DefaultPrintDialogsAvailable, DefaultPrintDialog,
                                                               DefaultPrintDialog};

// Both are owned here, and they often hold the same pointer. Code that deletes the current printer
// must first check that it is not the system one, or that printer would be freed twice.
ZVPrinter *s_system_printer = nullptr;
ZVPrinter *s_current_printer = nullptr;

char *CopyCString(const char *p_text)
{
    // Allocated with malloc to match the free calls on the error texts. The extra byte carries the
    // terminator, so "Cancel" takes 7 bytes. The text must not be null; the copy is null when
    // memory runs out.
    size_t t_length = strlen(p_text);
    char *t_copy = static_cast<char *>(malloc(t_length + 1));
    if (t_copy != nullptr)
        memcpy(t_copy, p_text, t_length + 1);
    return t_copy;
}

// A text as UTF-8 for the devices; the empty text for none.
struct UTF8Text
{
    // Owned by this object, so what Get returns is good only while the object lives. A null string
    // and a failed conversion both read as the empty text.
    char *text = nullptr;
    explicit UTF8Text(ZVStringRef p_string)
    {
        if (p_string == nullptr || !ZVStringConvertToUTF8String(p_string, text))
            text = nullptr;
    }
    ~UTF8Text() { ZVMemoryDeallocate(text); }
    const char *Get() const { return text != nullptr ? text : ""; }
};

// Messages stay locked while the printer moves between cards: a printout is not a visit.
class MessagesLocked
{
  public:
    // The earlier state is remembered and put back, so a lock already held by a caller survives
    // this one.
    MessagesLocked() : m_was(g_engine.lock_messages) { g_engine.lock_messages = true; }
    ~MessagesLocked() { g_engine.lock_messages = m_was; }

  private:
    bool m_was;
};

void SetCardQuietly(ZVStack *p_stack, ZVCard *p_card)
{
    // Nothing is locked or redrawn when the card is already current, which is the usual case when
    // PrintCardAt is called from PrintRun.
    if (p_stack->GetCurrentCard() == p_card)
        return;
    MessagesLocked t_locked;
    p_stack->SetCard(p_card, false, false);
}

} // namespace

// constinit guarantees that both seams hold their defaults before any dynamic initializer runs.
constinit ZVSeam<ZVPrinterServices> g_zv_printer_services("printer", kDefaultPrinterServices);
constinit ZVSeam<ZVPrintDialogServices> g_zv_print_dialog_services("print dialogs", kDefaultPrintDialogServices);

// Settings passed in are borrowed and must outlive the printer; without them the printer makes its
// own and frees them with itself.
ZVPrinter::ZVPrinter(ZVPrinterSettings *p_settings)
    : m_settings(p_settings != nullptr ? p_settings : new ZVPrinterSettings{}), m_owns_settings(p_settings == nullptr)
{
}

ZVPrinter::~ZVPrinter()
{
    // A job still open is not ended here. The code that deletes a printer calls Finalize first,
    // while the derived class and its platform functions are still whole.
    free(m_error);
    free(m_end_error);
    if (m_owns_settings)
    {
        ZVPrinterSettings &s = *m_settings;
        for (ZVStringRef *t_slot : {&s.output_location, &s.command, &s.font_table, &s.title})
            ZVValueRelease(*t_slot);
        delete m_settings;
    }
}

void ZVPrinter::Initialize()
{
    // The strings are released, so each slot must be null or hold a reference when this is called.
    ZVPrinterSettings &s = *m_settings;
    for (ZVStringRef *t_slot : {&s.output_location, &s.command, &s.font_table, &s.title})
    {
        ZVValueRelease(*t_slot);
        *t_slot = nullptr;
    }
    s.output_kind = 1;
    s.print_rect = ZVRectangle{0, 0, 612, 792};
    s.features = 0;
    s.paper_width = 612;
    s.paper_height = 792;
    s.orientation = 0;
    for (int32_t &t_margin : s.margins)
        t_margin = 72;
    s.paper_scale = 1.0;
    s.copies = 1;
    s.collate = false;
    s.duplex = 0;
    s.colors = true;
    s.range_count = 0;
    s.ranges.clear();
    s.card_borders = false;
    s.row_gutter = 36;
    s.column_gutter = 36;
    s.scale = 1.0;
    s.rows_first = true;
    // Makes the first request for the print rectangle or the features ask the platform for them.
    m_settings_changed = true;
    m_open_count = 0;
    m_layout_x = m_layout_y = m_layout_extent = 0;
    free(m_error);
    m_error = nullptr;
    m_status = kZVPrinterJobOk;
    m_page_number = 0;
    // The pointer is only dropped, not ended, so this must not run with a job in progress; Reset
    // calls Finalize first for that reason.
    m_device = nullptr;
    // Comes last, so the platform starts from complete defaults and can replace them.
    PlatformInitialize();
}

void ZVPrinter::Finalize()
{
    // A job still open is abandoned: its device is cancelled, so nothing half-made stays behind.
    if (m_device != nullptr)
    {
        // The member is cleared before the calls, so nothing they reach finds a device that is
        // being torn down. Cancel must come before PlatformEndJob, which takes the device back.
        ZVPrinterDevice *t_device = m_device;
        m_device = nullptr;
        t_device->Cancel();
        PlatformEndJob(t_device);
    }
    m_open_count = 0;
    PlatformFinalize();
    ZVPrinterSettings &s = *m_settings;
    for (ZVStringRef *t_slot : {&s.output_location, &s.command, &s.font_table, &s.title})
    {
        ZVValueRelease(*t_slot);
        *t_slot = nullptr;
    }
    s.range_count = 0;
    s.ranges.clear();
    free(m_error);
    m_error = nullptr;
}

// ---- Job life cycle.

void ZVPrinter::SetEndJobError(const char *p_text)
{
    // The old text is freed before the new one is copied, so p_text must not point into the text
    // already kept. Null clears it.
    free(m_end_error);
    m_end_error = p_text != nullptr ? CopyCString(p_text) : nullptr;
}

// Any result but success ends the device's job at once, while the open count stays as it is:
// callers still owe their Close calls, and commands in between find no device.
void ZVPrinter::ApplyResult(ZVPrinterDeviceResult p_result)
{
    if (p_result == kZVPrinterDeviceOk)
        return;
    if (p_result == kZVPrinterDeviceCancelled)
    {
        // A cancelled job keeps no text, because PublishStatus reports it with a fixed word.
        m_status = kZVPrinterJobCancelled;
        free(m_error);
        m_error = nullptr;
    }
    else if (p_result == kZVPrinterDeviceError)
    {
        m_status = kZVPrinterJobError;
        free(m_error);
        // The device's own words say more than the general failure, when it has them.
        const char *t_why = m_device != nullptr ? m_device->GetErrorText() : nullptr;
        m_error = CopyCString(t_why != nullptr ? t_why : "printing failed");
    }
    // The error text was copied above while the device still existed; past this point the device
    // belongs to the platform again.
    if (m_device != nullptr)
    {
        ZVPrinterDevice *t_device = m_device;
        m_device = nullptr;
        // A job that failed is abandoned, not finished: nothing half-made goes to the destination.
        if (p_result == kZVPrinterDeviceError)
            t_device->Cancel();
        PlatformEndJob(t_device);
        // Only the general text is replaced, and only after the job has ended, since ending it may
        // be what supplies the reason. A device that said "out of paper" keeps those words.
        if (p_result == kZVPrinterDeviceError && m_error != nullptr && strcmp(m_error, "printing failed") == 0 &&
            m_end_error != nullptr)
        {
            free(m_error);
            m_error = CopyCString(m_end_error);
        }
    }
}

void ZVPrinter::PublishStatus(ZVExecContext &x_context)
{
    // Called by each Open and Close, so the script's result follows the job's state; a job in good
    // order clears whatever result was there.
    switch (m_status)
    {
    case kZVPrinterJobOk:
        x_context.ClearResult();
        break;
    case kZVPrinterJobCancelled:
        x_context.SetResultNativeString("Cancel");
        break;
    case kZVPrinterJobError:
        // The text can be null even after an error, when there was no memory to copy it.
        x_context.SetResultNativeString(m_error != nullptr ? m_error : "printing failed");
        break;
    }
}

void ZVPrinter::MoveToMarginCorner()
{
    // The margins are held as left, top, right, bottom. With the defaults of 72 the first card
    // goes to (72, 72).
    m_layout_x = m_settings->margins[0];
    m_layout_y = m_settings->margins[1];
    m_layout_extent = 0;
}

void ZVPrinter::Open(ZVExecContext &x_context)
{
    if (m_open_count == 0)
    {
        if (m_status == kZVPrinterJobOk)
        {
            // The title is the settings' own if set, else the default stack's label, else its
            // name; with none of these the device gets an empty text.
            ZVAutoRelease<ZVStringRef> t_title;
            if (m_settings->title != nullptr)
                t_title.Reset(ZVValueRetain(m_settings->title));
            else if (ZVStack *t_stack = dynamic_cast<ZVStack *>(ZVEngineGetDefaultStack()))
            {
                ZVStringRef t_label = t_stack->GetLabel();
                if (t_label != nullptr && !ZVStringIsEmpty(t_label))
                    t_title.Reset(ZVValueRetain(t_label));
                else if (t_stack->GetName() != nullptr)
                    t_title.Reset(ZVValueRetain(ZVNameGetString(t_stack->GetName())));
            }
            UTF8Text t_text(t_title.Get());
            ZVPrinterDevice *t_device = nullptr;
            ZVPrinterDeviceResult t_result = PlatformBeginJob(t_text.Get(), t_device);
            // Stored before the result is examined, because ApplyResult needs the device in order
            // to end a job that began badly.
            m_device = t_device;
            if (t_result == kZVPrinterDeviceError && t_device == nullptr)
            {
                // A device that never began leaves its reason with the platform.
                m_status = kZVPrinterJobError;
                free(m_error);
                m_error = CopyCString(m_end_error != nullptr ? m_end_error : "printing failed");
            }
            else
                ApplyResult(t_result);
        }
        MoveToMarginCorner();
        m_page_number = 1;
    }
    // Counted even when the job could not begin, so each Open needs its Close whatever the
    // outcome.
    m_open_count++;
    PublishStatus(x_context);
}

void ZVPrinter::Close(ZVExecContext &x_context)
{
    if (m_open_count == 0)
        return;
    m_open_count--;
    if (m_open_count > 0)
    {
        PublishStatus(x_context);
        return;
    }
    // A job that failed or was cancelled has already given its device back in ApplyResult, so only
    // a good one is ended here. The failure is recorded directly because no device remains for
    // ApplyResult to handle.
    if (m_status == kZVPrinterJobOk && m_device != nullptr)
    {
        ZVPrinterDevice *t_device = m_device;
        m_device = nullptr;
        ZVPrinterDeviceResult t_result = PlatformEndJob(t_device);
        if (t_result == kZVPrinterDeviceCancelled)
            m_status = kZVPrinterJobCancelled;
        else if (t_result == kZVPrinterDeviceError)
        {
            m_status = kZVPrinterJobError;
            free(m_error);
            m_error = CopyCString(m_end_error != nullptr ? m_end_error : "printing failed");
        }
    }
    // Reported before it is cleared: the script learns how the job went, and the next Open starts
    // with a good status.
    PublishStatus(x_context);
    m_status = kZVPrinterJobOk;
    free(m_error);
    m_error = nullptr;
}

void ZVPrinter::Cancel(ZVExecContext &x_context)
{
    if (m_open_count == 0)
        return;
    // The open count does not change here. If the device answers that it was cancelled,
    // ApplyResult ends the job now; if it answers with success, the device stays until Close ends
    // it.
    if (m_status == kZVPrinterJobOk && m_device != nullptr)
        ApplyResult(m_device->Cancel());
    PublishStatus(x_context);
}

void ZVPrinter::Reset(ZVExecContext &x_context)
{
    if (m_open_count > 0)
    {
        Cancel(x_context);
        // Closes each level still open, so the count is 0 and no device remains when the settings
        // are torn down and rebuilt.
        while (m_open_count > 0)
            Close(x_context);
    }
    Finalize();
    Initialize();
    // The status is good again after Initialize, so this clears the result that the cancelled job
    // left.
    PublishStatus(x_context);
}

bool ZVPrinter::IsPageInRanges(uint32_t p_page) const
{
    // No ranges means that every page is printed.
    if (m_settings->range_count < 1)
        return true;
    const auto &t_ranges = m_settings->ranges;
    // Finds the first range that ends at or after the page, then checks that it has begun; the
    // ranges must be sorted and must not overlap. With 2-4 and 8-8, page 3 finds 2-4 and is in,
    // page 6 finds 8-8 and is out, and page 9 finds none.
    auto t_at = std::lower_bound(t_ranges.begin(), t_ranges.end(), int32_t(p_page),
                                 [](const std::pair<int32_t, int32_t> &p_range, int32_t p_value) {
                                     return p_range.second < p_value;
                                 });
    return t_at != t_ranges.end() && t_at->first <= int32_t(p_page);
}

void ZVPrinter::Break(ZVExecContext &x_context)
{
    Open(x_context);
    if (JobOk())
    {
        if (m_device != nullptr && IsPageInRanges(m_page_number))
            ApplyResult(m_device->NewPage());
        // A page outside the ranges is counted though the device never sees it, otherwise the
        // later pages would be matched against the wrong numbers.
        m_page_number++;
        if (m_status == kZVPrinterJobOk)
            MoveToMarginCorner();
    }
    Close(x_context);
}

// Places one card and moves the position past it. With the default settings and cards of 200 by
// 150, the limits are 540 and 720: the first goes to (72, 72), the second to (308, 72). The third
// would reach 744, so it starts a row at (72, 258). A true return means the place is on a new
// page, which the caller must start before drawing.
bool ZVPrinter::LayoutNext(int32_t p_width, int32_t p_height, ZVRectangle32 &r_place)
{
    const ZVPrinterSettings &s = *m_settings;
    // Rounded up so that a scaled card keeps its last partial unit: 101 at a scale of 0.5 takes
    // 51.
    int32_t w = int32_t(std::ceil(p_width * s.scale));
    int32_t h = int32_t(std::ceil(p_height * s.scale));
    int32_t t_right = s.paper_width - s.margins[2];
    int32_t t_bottom = s.paper_height - s.margins[3];
    // The turned orientations lay out on the turned paper.
    if (s.orientation == 2 || s.orientation == 3)
    {
        t_right = s.paper_height - s.margins[2];
        t_bottom = s.paper_width - s.margins[3];
    }
    bool t_new_page = false;
    // A card at the margin corner is placed without a fit test. One too large for the paper would
    // otherwise ask for a new page even when the page is still empty.
    if (m_layout_x != s.margins[0] || m_layout_y != s.margins[1])
    {
        if (s.rows_first)
        {
            if (m_layout_x + w > t_right)
            {
                m_layout_x = s.margins[0];
                // The extent is the height of the tallest card in the row just finished, so the
                // new row clears it; by columns it is the widest card instead.
                m_layout_y = m_layout_y + s.row_gutter + m_layout_extent;
                m_layout_extent = h;
                if (m_layout_y + h > t_bottom)
                    t_new_page = true;
            }
        }
        else if (m_layout_y + h > t_bottom)
        {
            m_layout_y = s.margins[1];
            m_layout_x = m_layout_x + s.column_gutter + m_layout_extent;
            m_layout_extent = w;
            if (m_layout_x + w > t_right)
                t_new_page = true;
        }
        if (t_new_page)
        {
            MoveToMarginCorner();
            // The card that starts a page measures the row or column it begins.
            m_layout_extent = s.rows_first ? h : w;
        }
    }
    r_place = ZVRectangle32{m_layout_x, m_layout_y, w, h};
    if (s.rows_first)
    {
        m_layout_extent = std::max(m_layout_extent, h);
        // The gutter is added after the card, so the position is where the next card would begin,
        // and may already lie past the edge; the next call then wraps.
        m_layout_x += s.column_gutter + w;
    }
    else
    {
        m_layout_extent = std::max(m_layout_extent, w);
        m_layout_y += s.row_gutter + h;
    }
    return t_new_page;
}

// ---- Printing cards.

void ZVPrinter::PrintCardAt(ZVExecContext &, ZVCard *p_card, const ZVRectangle &p_source,
                            const ZVPrinterRect &p_destination)
{
    // Nothing is drawn for a page outside the ranges, but the caller has already laid the card out
    // and counted its page.
    if (!JobOk() || m_device == nullptr || !IsPageInRanges(m_page_number))
        return;
    ZVStack *t_stack = static_cast<ZVStack *>(p_card->GetOwner());
    // The card is made current while it is drawn, and the stack's own card comes back at the end
    // whether or not drawing succeeded.
    ZVCard *t_was = t_stack->GetCurrentCard();
    SetCardQuietly(t_stack, p_card);
    ZVPrinterRect t_source = {double(p_source.x), double(p_source.y), double(p_source.x + p_source.width),
                              double(p_source.y + p_source.height)};
    ZVMarkRecordingContext *t_context = nullptr;
    ApplyResult(m_device->BeginDraw(t_source, p_destination, t_context));
    // Both are needed: a failed BeginDraw may already have ended the device's job, and there is
    // nothing to draw on without a context.
    if (m_status == kZVPrinterJobOk && t_context != nullptr)
    {
        // A printout shows what the card holds, not the editing decorations over it.
        bool t_hidden = g_engine.hide_selection_handles;
        g_engine.hide_selection_handles = true;
        t_context->SetOpacity(255);
        ZVCardDrawWhole(p_card, t_context, p_source);
        // Drawn after the card, so the border lies over its contents.
        if (m_settings->card_borders)
        {
            t_context->SetForeground(ZVColor{0, 0, 0});
            t_context->SetLineAttributes(1, kZVLineStyleSolid, kZVCapButt, kZVJoinMiter);
            t_context->DrawRect(p_source, true);
        }
        g_engine.hide_selection_handles = t_hidden;
        // The device takes its context back here; when drawing did not start, the branch below
        // deletes it instead.
        ApplyResult(m_device->EndDraw(t_context));
    }
    else
        delete t_context;
    SetCardQuietly(t_stack, t_was);
}

void ZVPrinter::PrintRun(ZVExecContext &x_context, ZVStack *p_stack, ZVCard *p_first, uint32_t p_count,
                         bool p_marked_only, const ZVRectangle *p_rect, bool p_scrolled)
{
    Open(x_context);
    if (JobOk() && p_first != nullptr)
    {
        ZVCard *t_was = p_stack->GetCurrentCard();
        ZVCard *t_card = p_first;
        // The status is tested before each card, so a failure or a cancel stops the run but still
        // reaches the Close at the end.
        for (uint32_t i = 0; i < p_count && JobOk(); i++)
        {
            SetCardQuietly(p_stack, t_card);
            ZVRectangle t_source = p_rect != nullptr ? *p_rect : t_card->GetRect();
            (void)p_scrolled;
            ZVRectangle32 t_place;
            // Cards are laid out on skipped pages too. Printing only page 3 therefore gives the
            // same cards on it as printing everything.
            if (LayoutNext(t_source.width, t_source.height, t_place) && JobOk())
            {
                if (m_device != nullptr && IsPageInRanges(m_page_number))
                    ApplyResult(m_device->NewPage());
                m_page_number++;
            }
            // The place already has the print scale applied while the source does not, so the
            // device has to scale from one to the other.
            ZVPrinterRect t_destination = {double(t_place.x), double(t_place.y), double(t_place.x + t_place.width),
                                           double(t_place.y + t_place.height)};
            PrintCardAt(x_context, t_card, t_source, t_destination);
            // The next card that passes the stack's filter, wrapping round to the first.
            ZVCard *t_next = t_card;
            // Stops on returning to the same card, so a stack where no other card qualifies does
            // not loop for ever. With cards A to D, of which B and D are marked, a marked run goes
            // from B over C to D.
            do
                t_next = static_cast<ZVCard *>(t_next->Next());
            while (t_next != t_card && !(p_marked_only ? t_next->IsMarked() : p_stack->CardPassesFilter(t_next)));
            t_card = t_next;
        }
        SetCardQuietly(p_stack, t_was);
    }
    Close(x_context);
}

void ZVPrinter::PrintAllCards(ZVExecContext &x_context, ZVStack *p_stack, bool p_marked_only, const ZVRectangle *p_rect)
{
    ZVCard *t_current = p_stack->GetCurrentCard();
    if (t_current == nullptr)
        return;
    uint32_t t_count = 0;
    ZVCard *t_first = nullptr;
    ZVCard *t_card = t_current;
    // The cards form a ring, so the end test comes after the step; tested first, it would stop at
    // once. With five cards, the third current and the first and fourth marked, the run starts at
    // the fourth with a count of 2.
    do
    {
        if (!p_marked_only || t_card->IsMarked())
        {
            if (t_first == nullptr)
                t_first = t_card;
            t_count++;
        }
        t_card = static_cast<ZVCard *>(t_card->Next());
    } while (t_card != t_current);
    if (t_count == 0)
    {
        // Nothing is marked: a job of no cards still opens and closes, so the result says how it went.
        Open(x_context);
        Close(x_context);
        return;
    }
    PrintRun(x_context, p_stack, t_first, t_count, p_marked_only, p_rect, false);
}

void ZVPrinter::PrintCards(ZVExecContext &x_context, ZVStack *p_stack, int32_t p_count, const ZVRectangle *p_rect)
{
    // Tested before the conversion to unsigned, where -1 would become more than four thousand
    // million cards. No job is opened, so the script's result is not touched.
    if (p_count <= 0)
        return;
    PrintRun(x_context, p_stack, p_stack->GetCurrentCard(), uint32_t(p_count), false, p_rect, p_rect == nullptr);
}

void ZVPrinter::PrintCard(ZVExecContext &x_context, ZVCard *p_card, const ZVRectangle *p_rect)
{
    ZVStack *t_stack = static_cast<ZVStack *>(p_card->GetOwner());
    // A count of 1 ends the run after this card, so the step to the next one has no effect.
    PrintRun(x_context, t_stack, p_card, 1, false, p_rect, p_rect == nullptr);
}

void ZVPrinter::PrintCardInto(ZVExecContext &x_context, ZVCard *p_card, const ZVRectangle &p_source,
                              const ZVPrinterRect &p_destination)
{
    Open(x_context);
    // The caller's destination is used as it is: neither the print scale nor the layout position
    // takes part, and the next card that is laid out goes where it would have gone anyway.
    PrintCardAt(x_context, p_card, p_source, p_destination);
    Close(x_context);
}

void ZVPrinter::PrintAnchor(ZVExecContext &x_context, ZVStringRef p_name, ZVPoint p_point)
{
    Open(x_context);
    // The same conditions as for drawing a card, so no anchor is added for a page that the ranges
    // leave out. Links and bookmarks follow the same pattern.
    if (JobOk() && m_device != nullptr && IsPageInRanges(m_page_number))
    {
        UTF8Text t_name(p_name);
        ApplyResult(m_device->AddAnchor(t_name.Get(), p_point.x, p_point.y));
    }
    Close(x_context);
}

void ZVPrinter::PrintLink(ZVExecContext &x_context, ZVStringRef p_target, const ZVRectangle &p_area, uint32_t p_type)
{
    Open(x_context);
    if (JobOk() && m_device != nullptr && IsPageInRanges(m_page_number))
    {
        UTF8Text t_target(p_target);
        // The device takes edges rather than a size: x 10 with a width of 50 becomes 10 and 60.
        ZVPrinterRect t_area = {double(p_area.x), double(p_area.y), double(p_area.x + p_area.width),
                                double(p_area.y + p_area.height)};
        ApplyResult(m_device->AddLink(t_target.Get(), t_area, p_type));
    }
    Close(x_context);
}

void ZVPrinter::PrintBookmark(ZVExecContext &x_context, ZVStringRef p_title, ZVPoint p_point, uint32_t p_depth,
                              bool p_closed)
{
    Open(x_context);
    if (JobOk() && m_device != nullptr && IsPageInRanges(m_page_number))
    {
        UTF8Text t_title(p_title);
        ApplyResult(m_device->AddBookmark(t_title.Get(), p_point.x, p_point.y, p_depth, p_closed));
    }
    Close(x_context);
}

// ---- Dialogs.

namespace
{
const char *DialogText(ZVPrinterDialogResult p_result)
{
    // The texts are literals, which callers must not free. An empty one means accepted, and
    // results not named here read as a failure to open.
    switch (p_result)
    {
    case kZVPrinterDialogAccepted:
        return "";
    case kZVPrinterDialogCancelled:
        return "cancel";
    default:
        return "unable to open dialog";
    }
}
} // namespace

const char *ZVPrinter::ShowPrinterDialog(bool p_as_sheet)
{
    // The platform's dialogs are used only when the engine is set to prefer them and the platform
    // has them.
    if (!g_engine.system_print_selector || !g_zv_printer_services->has_native_dialogs())
        return "non-system page setup dialogs not supported";
    return DialogText(PlatformPrinterDialog(p_as_sheet));
}

const char *ZVPrinter::ShowPageSetupDialog(bool p_as_sheet)
{
    if (!g_engine.system_print_selector || !g_zv_printer_services->has_native_dialogs())
        return "non-system page setup dialogs not supported";
    return DialogText(PlatformPageSetupDialog(p_as_sheet));
}

// ---- Settings.

bool ZVPrinter::SelectPrinter(ZVExecContext &x_context, ZVStringRef p_name)
{
    // The script's result is written only on failure.
    if (PlatformSelect(p_name))
        return true;
    x_context.SetResultNativeString("unknown printer");
    return false;
}

ZVStringRef ZVPrinter::CopyPrinterName()
{
    return PlatformCopyName();
}

void ZVPrinter::SetSettings(ZVExecContext &x_context, ZVDataRef p_data)
{
    // An empty block must not go on to the platform as settings to apply, so it returns from here.
    if (p_data == nullptr || ZVDataGetLength(p_data) == 0)
    {
        // Back to the default printer; there may be none, which is not an error.
        PlatformSelect(kZVEmptyString);
        return;
    }
    if (!PlatformApplySettings(p_data))
        x_context.SetResultNativeString("unknown printer");
}

bool ZVPrinter::CopySettings(ZVDataRef &r_data)
{
    return PlatformExportSettings(r_data);
}

void ZVPrinter::SetPaperSize(int32_t p_width, int32_t p_height)
{
    // The flag is raised only by a real change, so setting the same size again does not make the
    // next query go back to the platform. The setters below do likewise.
    if (m_settings->paper_width != p_width || m_settings->paper_height != p_height)
        m_settings_changed = true;
    m_settings->paper_width = p_width;
    m_settings->paper_height = p_height;
}

void ZVPrinter::SetOrientation(int32_t p_orientation)
{
    if (m_settings->orientation != p_orientation)
        m_settings_changed = true;
    m_settings->orientation = p_orientation;
}

void ZVPrinter::SetPaperScale(double p_scale)
{
    if (m_settings->paper_scale != p_scale)
        m_settings_changed = true;
    m_settings->paper_scale = p_scale;
}

void ZVPrinter::SetCopies(uint32_t p_copies)
{
    if (m_settings->copies != p_copies)
        m_settings_changed = true;
    m_settings->copies = p_copies;
}

void ZVPrinter::SetCollate(bool p_collate)
{
    if (m_settings->collate != p_collate)
        m_settings_changed = true;
    m_settings->collate = p_collate;
}

void ZVPrinter::SetDuplex(int32_t p_duplex)
{
    if (m_settings->duplex != p_duplex)
        m_settings_changed = true;
    m_settings->duplex = p_duplex;
}

void ZVPrinter::SetPrintScale(double p_scale)
{
    // A negative scale is ignored without an error, and zero is kept. No change is flagged,
    // because this scale is applied in LayoutNext and not by the platform.
    if (p_scale >= 0)
        m_settings->scale = p_scale;
}

ZVRectangle ZVPrinter::GetPrintRectangle()
{
    // The platform is asked only when a value is wanted and something has changed, so several
    // settings in a row cost one sync.
    if (m_settings_changed)
        PlatformSync();
    return m_settings->print_rect;
}

uint32_t ZVPrinter::GetFeatures()
{
    if (m_settings_changed)
        PlatformSync();
    return m_settings->features;
}

ZVRectangle32 ZVPrinter::GetPaperRectangle()
{
    // A scale of zero or less counts as 1, which avoids dividing by zero. Paper of 612 by 792 at
    // 0.5 gives 1224 by 1584, and a turned orientation then swaps the two.
    double t_scale = m_settings->paper_scale > 0 ? m_settings->paper_scale : 1.0;
    int32_t t_width = int32_t(std::ceil(m_settings->paper_width / t_scale));
    int32_t t_height = int32_t(std::ceil(m_settings->paper_height / t_scale));
    if (m_settings->orientation == 2 || m_settings->orientation == 3)
        std::swap(t_width, t_height);
    return ZVRectangle32{0, 0, t_width, t_height};
}

ZVStringRef ZVNullPrinter::PlatformCopyName()
{
    return ZVValueRetain(kZVEmptyString);
}

bool ZVNullPrinter::PlatformExportSettings(ZVDataRef &r_data)
{
    r_data = ZVValueRetain(kZVEmptyData);
    return true;
}

// ---- The current printer.

ZVPrinter *ZVPrintingGetSystemPrinter()
{
    if (s_system_printer == nullptr)
    {
        // Made on first use, over the engine's own settings, which the printer borrows and does
        // not free.
        s_system_printer = g_zv_printer_services->create_system_printer(&g_interface_settings.printer);
        // The engine's settings start from their defaults already; the platform still starts.
        s_system_printer->Initialize();
    }
    return s_system_printer;
}

ZVPrinter *ZVPrintingGetCurrentPrinter()
{
    if (s_current_printer == nullptr)
        s_current_printer = ZVPrintingGetSystemPrinter();
    return s_current_printer;
}

void ZVPrintingSetCurrentPrinter(ZVPrinter *p_printer)
{
    // Takes ownership of p_printer. The earlier substitute is finalized and deleted first, so
    // p_printer must not be that same object. It is not initialized here.
    ZVPrintingRestoreSystemPrinter();
    s_current_printer = p_printer;
}

void ZVPrintingRestoreSystemPrinter()
{
    ZVPrinter *t_system = ZVPrintingGetSystemPrinter();
    // Only a substitute is deleted; the system printer stays for later use.
    if (s_current_printer != nullptr && s_current_printer != t_system)
    {
        s_current_printer->Finalize();
        delete s_current_printer;
    }
    s_current_printer = t_system;
}

void ZVPrintingFinalize()
{
    // Compared with the variable and not through the getter, which would create a system printer
    // just to shut it down.
    if (s_current_printer != nullptr && s_current_printer != s_system_printer)
    {
        s_current_printer->Finalize();
        delete s_current_printer;
    }
    // Cleared before the system printer goes, since it may be the same pointer. With both null, a
    // later request makes a new printer.
    s_current_printer = nullptr;
    if (s_system_printer != nullptr)
    {
        s_system_printer->Finalize();
        delete s_system_printer;
        s_system_printer = nullptr;
    }
}
