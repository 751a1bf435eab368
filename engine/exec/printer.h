// The printer: the print settings a script sees (paper, margins, the layout of cards on the page, copies,
// ranges, the job title and the destination) and the print jobs run on them. A job opens a printing device
// (ZVPrinterDevice), lays printed cards out on pages, draws each card into a mark recorder the device hands
// out and reports the outcome in the result. Subclasses supply the platform: the null printer (no printing
// at all), the PDF printer (pdf_printer.h) and the host's system printer (installed through the printer
// seam).
//
// The system printer keeps its settings in the engine's interface settings (so that they start from their
// defaults with the engine); any other printer owns its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/geometry.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/seam.h"
#include "engine/script/property_type.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVCard;
class ZVContext;
class ZVStack;
class ZVMarkRecordingContext;

// What a device operation answers.
enum ZVPrinterDeviceResult : uint32_t
{
    kZVPrinterDeviceOk = 0,
    // The device is ended; the status stays as it is.
    kZVPrinterDeviceEnded = 1,
    kZVPrinterDeviceCancelled = 2,
    kZVPrinterDeviceError = 3,
};

// What a dialog of the printer answers.
enum ZVPrinterDialogResult : uint32_t
{
    kZVPrinterDialogAccepted = 0,
    kZVPrinterDialogCancelled = 1,
    kZVPrinterDialogFailed = 2,
};

enum ZVPrinterJobStatus : uint32_t
{
    kZVPrinterJobOk = 0,
    kZVPrinterJobCancelled = 1,
    kZVPrinterJobError = 2,
};

// Rectangles between the printer and its devices: left, top, right, bottom.
struct ZVPrinterRect
{
    double left, top, right, bottom;
};

// The printing device of one job.
class ZVPrinterDevice
{
  public:
    virtual ~ZVPrinterDevice() = default;
    // The device's own account of its last failure, or null.
    virtual const char *GetErrorText() = 0;
    virtual ZVPrinterDeviceResult Cancel() = 0;
    // Ends the current page (an empty one is begun first when none is open).
    virtual ZVPrinterDeviceResult NewPage() = 0;
    // A recorder for the source (card coordinates) that will be drawn into the destination (page points).
    virtual ZVPrinterDeviceResult BeginDraw(const ZVPrinterRect &p_source, const ZVPrinterRect &p_destination,
                                            ZVMarkRecordingContext *&r_context) = 0;
    // Puts the recorded marks on the page and deletes the recorder.
    virtual ZVPrinterDeviceResult EndDraw(ZVMarkRecordingContext *p_context) = 0;
    virtual ZVPrinterDeviceResult AddAnchor(const char *p_name, double p_x, double p_y) = 0;
    virtual ZVPrinterDeviceResult AddLink(const char *p_target, const ZVPrinterRect &p_area, uint32_t p_type) = 0;
    virtual ZVPrinterDeviceResult AddBookmark(const char *p_title, double p_x, double p_y, uint32_t p_depth,
                                              bool p_closed) = 0;
};

class ZVPrinter
{
  public:
    // Binds the printer to its settings (the engine's for the system printer); null gives it its own.
    explicit ZVPrinter(ZVPrinterSettings *p_settings = nullptr);
    virtual ~ZVPrinter();
    ZVPrinter(const ZVPrinter &) = delete;
    ZVPrinter &operator=(const ZVPrinter &) = delete;

    // Defaults, then the platform's start.
    void Initialize();
    void Finalize();

    // ---- Jobs. Each print operation opens and closes a level of its own, so that printing outside an
    // explicit job prints a job of its own; the status is published into the result at each step.
    void Open(ZVExecContext &x_context);
    void Close(ZVExecContext &x_context);
    void Cancel(ZVExecContext &x_context);
    void Reset(ZVExecContext &x_context);
    void Break(ZVExecContext &x_context);
    // p_rect null: each card's own rectangle.
    void PrintAllCards(ZVExecContext &x_context, ZVStack *p_stack, bool p_marked_only, const ZVRectangle *p_rect);
    void PrintCards(ZVExecContext &x_context, ZVStack *p_stack, int32_t p_count, const ZVRectangle *p_rect);
    void PrintCard(ZVExecContext &x_context, ZVCard *p_card, const ZVRectangle *p_rect);
    void PrintCardInto(ZVExecContext &x_context, ZVCard *p_card, const ZVRectangle &p_source,
                       const ZVPrinterRect &p_destination);
    void PrintAnchor(ZVExecContext &x_context, ZVStringRef p_name, ZVPoint p_point);
    void PrintLink(ZVExecContext &x_context, ZVStringRef p_target, const ZVRectangle &p_area, uint32_t p_type);
    void PrintBookmark(ZVExecContext &x_context, ZVStringRef p_title, ZVPoint p_point, uint32_t p_depth,
                       bool p_closed);

    // The dialogs' answer texts: empty when accepted, "cancel", "unable to open dialog", or that the
    // non-system dialogs are not supported.
    const char *ShowPrinterDialog(bool p_as_sheet);
    const char *ShowPageSetupDialog(bool p_as_sheet);

    // ---- Settings.
    ZVPrinterSettings &Settings() { return *m_settings; }
    // False (and the result "unknown printer") when the platform knows no such printer.
    bool SelectPrinter(ZVExecContext &x_context, ZVStringRef p_name);
    // The printer's name, a new reference.
    ZVStringRef CopyPrinterName();
    void SetSettings(ZVExecContext &x_context, ZVDataRef p_data);
    // The exported settings, a new reference; false when they cannot be made.
    bool CopySettings(ZVDataRef &r_data);

    void SetPaperSize(int32_t p_width, int32_t p_height);
    void SetOrientation(int32_t p_orientation);
    void SetPaperScale(double p_scale);
    void SetCopies(uint32_t p_copies);
    void SetCollate(bool p_collate);
    void SetDuplex(int32_t p_duplex);
    void SetPrintScale(double p_scale);
    ZVRectangle GetPrintRectangle();
    uint32_t GetFeatures();
    // The paper at the paper scale, turned for the landscape orientations.
    ZVRectangle32 GetPaperRectangle();

    bool IsJobOpen() const { return m_open_count > 0; }
    uint32_t GetPageNumber() const { return m_page_number; }
    ZVPrinterJobStatus GetStatus() const { return m_status; }
    bool IsPageInRanges(uint32_t p_page) const;

    // The placement of the next card of a w0 x h0 rectangle; true when it starts a new page.
    bool LayoutNext(int32_t p_width, int32_t p_height, ZVRectangle32 &r_place);

  protected:
    virtual void PlatformInitialize() = 0;
    virtual void PlatformFinalize() = 0;
    // The empty name chooses the system default.
    virtual bool PlatformSelect(ZVStringRef p_name) = 0;
    // Empty data chooses the default printer.
    virtual bool PlatformApplySettings(ZVDataRef p_data) = 0;
    // A new reference.
    virtual ZVStringRef PlatformCopyName() = 0;
    // A new reference; false when it cannot be made.
    virtual bool PlatformExportSettings(ZVDataRef &r_data) = 0;
    // Brings the platform's view of the fields up to date; clears the changed flag.
    virtual void PlatformSync() = 0;
    virtual ZVPrinterDialogResult PlatformPrinterDialog(bool p_as_sheet) = 0;
    virtual ZVPrinterDialogResult PlatformPageSetupDialog(bool p_as_sheet) = 0;
    virtual ZVPrinterDeviceResult PlatformBeginJob(const char *p_title, ZVPrinterDevice *&r_device) = 0;
    // Finishes and deletes the device.
    virtual ZVPrinterDeviceResult PlatformEndJob(ZVPrinterDevice *p_device) = 0;

    // The reason the last PlatformEndJob failed, in the device's words; null for none.
    void SetEndJobError(const char *p_text);

    bool m_settings_changed = true;

  private:
    void ApplyResult(ZVPrinterDeviceResult p_result);
    void PublishStatus(ZVExecContext &x_context);
    bool JobOk() const { return m_open_count > 0 && m_status == kZVPrinterJobOk; }
    void MoveToMarginCorner();
    void PrintRun(ZVExecContext &x_context, ZVStack *p_stack, ZVCard *p_first, uint32_t p_count, bool p_marked_only,
                  const ZVRectangle *p_rect, bool p_scrolled);
    void PrintCardAt(ZVExecContext &x_context, ZVCard *p_card, const ZVRectangle &p_source,
                     const ZVPrinterRect &p_destination);

    ZVPrinterSettings *m_settings;
    bool m_owns_settings;

    uint32_t m_open_count = 0;
    int32_t m_layout_x = 0, m_layout_y = 0, m_layout_extent = 0;
    char *m_error = nullptr;
    char *m_end_error = nullptr;
    ZVPrinterJobStatus m_status = kZVPrinterJobOk;
    uint32_t m_page_number = 0;
    ZVPrinterDevice *m_device = nullptr;
};

// The printer that prints nothing: no job opens, no printer is known.
class ZVNullPrinter : public ZVPrinter
{
  public:
    using ZVPrinter::ZVPrinter;

  protected:
    void PlatformInitialize() override {}
    void PlatformFinalize() override {}
    bool PlatformSelect(ZVStringRef) override { return false; }
    bool PlatformApplySettings(ZVDataRef) override { return false; }
    ZVStringRef PlatformCopyName() override;
    bool PlatformExportSettings(ZVDataRef &r_data) override;
    void PlatformSync() override { m_settings_changed = false; }
    ZVPrinterDialogResult PlatformPrinterDialog(bool) override { return kZVPrinterDialogFailed; }
    ZVPrinterDialogResult PlatformPageSetupDialog(bool) override { return kZVPrinterDialogFailed; }
    ZVPrinterDeviceResult PlatformBeginJob(const char *, ZVPrinterDevice *&r_device) override
    {
        r_device = nullptr;
        return kZVPrinterDeviceError;
    }
    ZVPrinterDeviceResult PlatformEndJob(ZVPrinterDevice *) override { return kZVPrinterDeviceError; }
};

// The host's printers: the system printer is made on first use (the default makes the null printer); the
// host's dialogs, when it has them, run for the printer. The list is the names, one a line.
struct ZVPrinterServices
{
    ZVPrinter *(*create_system_printer)(ZVPrinterSettings *p_settings);
    // Whether the host has native print dialogs to show.
    bool (*has_native_dialogs)();
    // The names of the host's printers, one a line (a new reference); empty without printers.
    bool (*list_printers)(ZVStringRef &r_list);
};
extern ZVSeam<ZVPrinterServices> g_zv_printer_services;

// The host's print and page-setup dialogs. The printer hands them its choices; an accepted dialog hands them
// back changed (the page-setup dialog only the paper and orientation). Sizes are points; the printer's name
// and the output file are UTF-8, the file empty unless the output is a file (kind 2).
struct ZVPrintDialogChoices
{
    std::string printer;
    int32_t paper_width = 612, paper_height = 792;
    int32_t orientation = 0;
    uint32_t copies = 1;
    bool collate = false;
    int32_t duplex = 0;
    // As the printer's range count and ranges (first and last page, from 1).
    int32_t range_count = 0;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    uint32_t output_kind = 1;
    std::string output_file;
};
struct ZVPrintDialogServices
{
    // Whether the dialogs can be shown now (a user interface is up).
    bool (*is_available)();
    ZVPrinterDialogResult (*printer_dialog)(bool p_as_sheet, ZVPrintDialogChoices &x_choices);
    ZVPrinterDialogResult (*page_setup_dialog)(bool p_as_sheet, ZVPrintDialogChoices &x_choices);
};
extern ZVSeam<ZVPrintDialogServices> g_zv_print_dialog_services;

// The printer that print commands go to: the system printer, or the PDF printer of an open PDF job.
ZVPrinter *ZVPrintingGetCurrentPrinter();
ZVPrinter *ZVPrintingGetSystemPrinter();
// Makes the printer current (the system printer stays; any other current one is deleted first).
void ZVPrintingSetCurrentPrinter(ZVPrinter *p_printer);
// Deletes a current printer that is not the system printer and makes the system printer current again.
void ZVPrintingRestoreSystemPrinter();
// Ends every printer (at the engine's end).
void ZVPrintingFinalize();
