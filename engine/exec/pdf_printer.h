// The PDF printer: a printer made for one "open printing to pdf" job. Its device is the PDF printing
// module ("sovpdfprinter.so" beside the program), opened on the first PDF job and kept for the run; each
// printed card's marks become the module's calls, and what the module cannot draw natively is rasterised
// at four times the page resolution and placed as a picture.
#pragma once

#include "engine/exec/printer.h"

class ZVCustomPrintingDevice;

class ZVCustomPrinter : public ZVPrinter
{
  public:
    // Takes the device; the options (an array of strings or names) are copied.
    ZVCustomPrinter(ZVCustomPrintingDevice *p_device, ZVArrayRef p_options);
    ~ZVCustomPrinter() override;

    ZVCustomPrintingDevice *GetModuleDevice() const { return m_device; }
    ZVArrayRef GetOptions() const { return m_options; }

  protected:
    void PlatformInitialize() override {}
    void PlatformFinalize() override {}
    bool PlatformSelect(ZVStringRef p_name) override;
    bool PlatformApplySettings(ZVDataRef p_data) override;
    ZVStringRef PlatformCopyName() override;
    bool PlatformExportSettings(ZVDataRef &r_data) override;
    void PlatformSync() override { m_settings_changed = false; }
    ZVPrinterDialogResult PlatformPrinterDialog(bool) override { return kZVPrinterDialogFailed; }
    ZVPrinterDialogResult PlatformPageSetupDialog(bool) override { return kZVPrinterDialogFailed; }
    ZVPrinterDeviceResult PlatformBeginJob(const char *p_title, ZVPrinterDevice *&r_device) override;
    ZVPrinterDeviceResult PlatformEndJob(ZVPrinterDevice *p_device) override;

  private:
    ZVCustomPrintingDevice *m_device;
    ZVArrayRef m_options;
};

// Why the last attempt to make a PDF printer failed: the destination, the module or its entry point.
enum ZVCustomPrinterFailure : uint32_t
{
    kZVCustomPrinterMade = 0,
    kZVCustomPrinterUnknownDestination = 1,
    kZVCustomPrinterNoModule = 2,
    kZVCustomPrinterNoEntryPoint = 3,
    kZVCustomPrinterNoDevice = 4,
};

// A PDF printer for the destination ("pdf", caseless) writing to the file (null: none given), with the
// settings of the current printer that shape the page; null when it cannot be made, with the reason.
ZVCustomPrinter *ZVCustomPrinterCreateFor(ZVStringRef p_destination, ZVStringRef p_file, ZVArrayRef p_options,
                                          ZVCustomPrinterFailure &r_failure);
// The folder the module is looked for in (null: the program's own); tests point it elsewhere. The module
// already loaded stays loaded.
void ZVCustomPrinterSetModuleFolder(const char *p_folder);
// Whether the module was loaded (the first PDF job loads it).
bool ZVCustomPrinterModuleIsLoaded();

// A printing device over a module device, for printers that make a PDF on the way (the system printer
// sends the file the module wrote to its queue). The title and output path are the document's.
ZVPrinterDeviceResult ZVCustomPrinterBeginDevice(ZVPrinter *p_printer, ZVCustomPrintingDevice *p_device,
                                                 const char *p_title, const char *p_output_path,
                                                 ZVArrayRef p_options, ZVPrinterDevice *&r_device);
// Why the last ZVCustomPrinterBeginDevice or ZVCustomPrinterEndDevice failed, or null.
const char *ZVCustomPrinterGetBeginError();
// Ends the document of such a device and deletes it; the module device stays.
ZVPrinterDeviceResult ZVCustomPrinterEndDevice(ZVPrinterDevice *p_device, const char *&r_error);
// Loads the module (once) and makes a new device of it; null when that fails, with the reason.
ZVCustomPrintingDevice *ZVCustomPrinterCreateModuleDevice(ZVCustomPrinterFailure &r_failure);
