#include "printing/printing_seams.h"

#include "printing/cups_printer.h"

namespace
{

ZVPrinter *CreateSystemPrinter(ZVPrinterSettings *p_settings)
{
    return new ZVCupsPrinter(p_settings);
}

// The host's print dialogs are not built: the printer's dialogs answer that there are none.
bool HasNativeDialogs()
{
    return false;
}

constexpr ZVPrinterServices kCupsPrinterServices = {CreateSystemPrinter, HasNativeDialogs, ZVCupsListPrinters};

} // namespace

void ZVPrintingInstallSeams()
{
    g_zv_printer_services.Install(kCupsPrinterServices);
}
