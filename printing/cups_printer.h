// The system printer of this host: the printers of CUPS, opened on first use (libcups.so.2), never linked.
// A job makes its pages with the PDF printing module into a temporary file and sends that file to the
// chosen queue with the job's copies, collation, sides and colour. Without CUPS or without printers the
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
    ZVPrinterDialogResult PlatformPrinterDialog(bool) override { return kZVPrinterDialogFailed; }
    ZVPrinterDialogResult PlatformPageSetupDialog(bool) override { return kZVPrinterDialogFailed; }
    ZVPrinterDeviceResult PlatformBeginJob(const char *p_title, ZVPrinterDevice *&r_device) override;
    ZVPrinterDeviceResult PlatformEndJob(ZVPrinterDevice *p_device) override;

  private:
    bool SelectByName(const std::string &p_name);

    // The chosen queue; empty when there is none.
    std::string m_name;
    // The job being made: its temporary file, its folder, its title and the module device writing it.
    std::string m_job_file, m_job_folder, m_job_title;
    class ZVCustomPrintingDevice *m_job_device = nullptr;
};

// The printers' names, one a line; empty without CUPS or printers.
bool ZVCupsListPrinters(ZVStringRef &r_list);
// Whether libcups could be opened.
bool ZVCupsIsAvailable();
