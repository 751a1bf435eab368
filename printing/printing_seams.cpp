#include "printing/printing_seams.h"

#include "printing/cups_printer.h"

namespace
{

ZVPrinter *CreateSystemPrinter(ZVPrinterSettings *p_settings)
{
    return new ZVCupsPrinter(p_settings);
}

// The desktop's dialogs, when it is up, are the printer's.
bool HasNativeDialogs()
{
    return g_zv_print_dialog_services->is_available();
}

constexpr ZVPrinterServices kCupsPrinterServices = {CreateSystemPrinter, HasNativeDialogs, ZVCupsListPrinters};

} // namespace

void ZVPrintingInstallSeams()
{
    g_zv_printer_services.Install(kCupsPrinterServices);
}
