// The system printer of this host: the printers of CUPS, opened on first use (libcups.so.2), never linked.
// A job makes its pages with the PDF printing module into a temporary file and sends that file to the
// chosen queue with the job's copies, collation, sides, colour and medium; with the output a file (kind 2)
// the pages go to that file instead. Choosing a queue takes its default paper; the printable area is that
// of the queue's medium of the paper size. The dialogs are the host's (through the print dialogs seam). Without CUPS or without printers the
// list is empty and a job fails; PDF printing still works.
//
// The settings blob holds the printer's name ("NMEA") and the job's options ("QCUP": key=value lines,
// the options as CUPS names them).
#pragma once

#include <string>

#include "engine/exec/printer.h"

class ZVCupsPrinter : public ZVPrinter
{
  public:
    using ZVPrinter::ZVPrinter;

  protected:
    void PlatformInitialize() override;
    void PlatformFinalize() override {}
    bool PlatformSelect(ZVStringRef p_name) override;
    bool PlatformApplySettings(ZVDataRef p_data) override;
    ZVStringRef PlatformCopyName() override;
    bool PlatformExportSettings(ZVDataRef &r_data) override;
    void PlatformSync() override;
    ZVPrinterDialogResult PlatformPrinterDialog(bool p_as_sheet) override;
    ZVPrinterDialogResult PlatformPageSetupDialog(bool p_as_sheet) override;
    ZVPrinterDeviceResult PlatformBeginJob(const char *p_title, ZVPrinterDevice *&r_device) override;
    ZVPrinterDeviceResult PlatformEndJob(ZVPrinterDevice *p_device) override;

  private:
    bool SelectByName(const std::string &p_name);
    // What the host's dialogs are shown, and what an accepted one changed taken back.
    ZVPrintDialogChoices CopyChoices();
    void TakeChoices(const ZVPrintDialogChoices &p_choices, bool p_job_choices);

    // The chosen queue; empty when there is none. The queue's name of the medium of the paper size (empty
    // when it lists none of that size), found when the settings are brought up to date.
    std::string m_name, m_media;
    // The job being made: its temporary file, its folder, its title and the module device writing it.
    std::string m_job_file, m_job_folder, m_job_title;
    // The job goes to m_job_file (the output file) rather than to the queue.
    bool m_job_to_file = false;
    class ZVCustomPrintingDevice *m_job_device = nullptr;
};

// The printers' names, one a line; empty without CUPS or printers.
bool ZVCupsListPrinters(ZVStringRef &r_list);
// Whether libcups could be opened.
bool ZVCupsIsAvailable();
