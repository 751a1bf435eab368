#include "desktop/gtk_print_dialogs.h"

#include <cmath>
#include <string>

#include "desktop/gtk_display_loss.h"
#include "desktop/gtk_library.h"
#include "desktop/gtk_screen.h"
#include "engine/exec/printer.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/stack.h"

namespace
{

// The dialogs are there while the screen's display is: GTK opened by the windowed screen (a console run
// never opens it here) and its display not lost.
bool IsAvailable()
{
    return ZVDesktopGtkIsOpen() && g_gtk.gdk_display_get_default() != nullptr && !ZVDesktopDisplayLost();
}

// The printer's orientations in order (portrait, reverse portrait, landscape, reverse landscape) as GTK's.
constexpr GtkPageOrientation kOrientations[] = {GTK_PAGE_ORIENTATION_PORTRAIT, GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT,
                                                GTK_PAGE_ORIENTATION_LANDSCAPE, GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE};

int32_t OrientationOf(GtkPageOrientation p_orientation)
{
    for (int32_t i = 0; i < 4; i++)
        if (kOrientations[i] == p_orientation)
            return i;
    return 0;
}

// A page setup of the printer's paper: the desktop's named paper of that size when it has one (so the
// dialog shows its name), else a custom paper.
GtkPageSetup *CreatePageSetup(const ZVPrintDialogChoices &p_choices)
{
    GtkPageSetup *t_setup = g_gtk.gtk_page_setup_new();
    GList *t_papers = g_gtk.gtk_paper_size_get_paper_sizes(FALSE);
    GtkPaperSize *t_match = nullptr;
    for (GList *t_at = t_papers; t_at != nullptr && t_match == nullptr; t_at = t_at->next)
    {
        GtkPaperSize *t_paper = static_cast<GtkPaperSize *>(t_at->data);
        if (std::lround(g_gtk.gtk_paper_size_get_width(t_paper, GTK_UNIT_POINTS)) == p_choices.paper_width &&
            std::lround(g_gtk.gtk_paper_size_get_height(t_paper, GTK_UNIT_POINTS)) == p_choices.paper_height)
            t_match = t_paper;
    }
    GtkPaperSize *t_custom = nullptr;
    if (t_match == nullptr)
        t_match = t_custom = g_gtk.gtk_paper_size_new_custom("custom", "Custom", p_choices.paper_width,
                                                             p_choices.paper_height, GTK_UNIT_POINTS);
    g_gtk.gtk_page_setup_set_paper_size(t_setup, t_match);
    if (t_custom != nullptr)
        g_gtk.gtk_paper_size_free(t_custom);
    g_gtk.g_list_free_full(t_papers, reinterpret_cast<GDestroyNotify>(g_gtk.gtk_paper_size_free));
    g_gtk.gtk_page_setup_set_orientation(
        t_setup, kOrientations[p_choices.orientation >= 0 && p_choices.orientation <= 3 ? p_choices.orientation : 0]);
    return t_setup;
}

void TakePageSetup(GtkPageSetup *p_setup, ZVPrintDialogChoices &x_choices)
{
    if (p_setup == nullptr)
        return;
    // The paper itself, upright (the page setup's own width and height are turned with the page).
    GtkPaperSize *t_paper = g_gtk.gtk_page_setup_get_paper_size(p_setup);
    if (t_paper == nullptr)
        return;
    x_choices.paper_width = int32_t(std::lround(g_gtk.gtk_paper_size_get_width(t_paper, GTK_UNIT_POINTS)));
    x_choices.paper_height = int32_t(std::lround(g_gtk.gtk_paper_size_get_height(t_paper, GTK_UNIT_POINTS)));
    x_choices.orientation = OrientationOf(g_gtk.gtk_page_setup_get_orientation(p_setup));
}

GtkPrintSettings *CreatePrintSettings(const ZVPrintDialogChoices &p_choices)
{
    GtkPrintSettings *t_settings = g_gtk.gtk_print_settings_new();
    if (!p_choices.printer.empty())
        g_gtk.gtk_print_settings_set_printer(t_settings, p_choices.printer.c_str());
    g_gtk.gtk_print_settings_set_n_copies(t_settings, int(p_choices.copies));
    g_gtk.gtk_print_settings_set_collate(t_settings, p_choices.collate);
    g_gtk.gtk_print_settings_set_duplex(t_settings, p_choices.duplex == 1   ? GTK_PRINT_DUPLEX_HORIZONTAL
                                                    : p_choices.duplex == 2 ? GTK_PRINT_DUPLEX_VERTICAL
                                                                            : GTK_PRINT_DUPLEX_SIMPLEX);
    // Pages count from 1 for the printer, from 0 for GTK.
    if (p_choices.range_count > 0)
    {
        std::vector<GtkPageRange> t_ranges;
        for (auto t_range : p_choices.ranges)
            t_ranges.push_back(GtkPageRange{t_range.first - 1, t_range.second - 1});
        g_gtk.gtk_print_settings_set_page_ranges(t_settings, t_ranges.data(), int(t_ranges.size()));
    }
    g_gtk.gtk_print_settings_set_print_pages(t_settings, p_choices.range_count == -1   ? GTK_PRINT_PAGES_CURRENT
                                                         : p_choices.range_count == -2 ? GTK_PRINT_PAGES_SELECTION
                                                         : p_choices.range_count > 0   ? GTK_PRINT_PAGES_RANGES
                                                                                       : GTK_PRINT_PAGES_ALL);
    if (p_choices.output_kind == 2 && !p_choices.output_file.empty())
        if (gchar *t_uri = g_gtk.g_filename_to_uri(p_choices.output_file.c_str(), nullptr, nullptr))
        {
            g_gtk.gtk_print_settings_set(t_settings, GTK_PRINT_SETTINGS_OUTPUT_URI, t_uri);
            g_gtk.g_free(t_uri);
        }
    return t_settings;
}

// The chosen printer: a queue by name, or the desktop's printing to a file, whose file is the output.
void TakePrintSettings(GtkPrinter *p_printer, GtkPrintSettings *p_settings, ZVPrintDialogChoices &x_choices)
{
    if (p_printer != nullptr && g_gtk.gtk_printer_is_virtual(p_printer))
    {
        x_choices.output_kind = 2;
        x_choices.output_file.clear();
        const gchar *t_uri = p_settings != nullptr ? g_gtk.gtk_print_settings_get(p_settings, GTK_PRINT_SETTINGS_OUTPUT_URI)
                                                   : nullptr;
        if (gchar *t_file = t_uri != nullptr ? g_gtk.g_filename_from_uri(t_uri, nullptr, nullptr) : nullptr)
        {
            x_choices.output_file = t_file;
            g_gtk.g_free(t_file);
        }
    }
    else if (p_printer != nullptr)
    {
        x_choices.printer = g_gtk.gtk_printer_get_name(p_printer);
        x_choices.output_kind = 1;
        x_choices.output_file.clear();
    }
    if (p_settings == nullptr)
        return;
    x_choices.copies = uint32_t(std::max(1, g_gtk.gtk_print_settings_get_n_copies(p_settings)));
    x_choices.collate = g_gtk.gtk_print_settings_get_collate(p_settings);
    GtkPrintDuplex t_duplex = g_gtk.gtk_print_settings_get_duplex(p_settings);
    x_choices.duplex = t_duplex == GTK_PRINT_DUPLEX_HORIZONTAL ? 1 : t_duplex == GTK_PRINT_DUPLEX_VERTICAL ? 2 : 0;
    x_choices.ranges.clear();
    switch (g_gtk.gtk_print_settings_get_print_pages(p_settings))
    {
    case GTK_PRINT_PAGES_CURRENT:
        x_choices.range_count = -1;
        break;
    case GTK_PRINT_PAGES_SELECTION:
        x_choices.range_count = -2;
        break;
    case GTK_PRINT_PAGES_RANGES:
    {
        gint t_count = 0;
        GtkPageRange *t_ranges = g_gtk.gtk_print_settings_get_page_ranges(p_settings, &t_count);
        for (gint i = 0; i < t_count; i++)
            x_choices.ranges.emplace_back(t_ranges[i].start + 1, t_ranges[i].end + 1);
        g_gtk.g_free(t_ranges);
        x_choices.range_count = x_choices.ranges.empty() ? 0 : int32_t(x_choices.ranges.size());
        break;
    }
    default:
        x_choices.range_count = 0;
        break;
    }
}

// A sheet belongs to the default stack's window. GTK has no sheets: the dialog (modal while it runs) is made
// transient for that window instead, so the window manager keeps it above the window and places it there.
// Without "as sheet", or without such a window, it is a window of its own.
GtkWindow *SheetParent(bool p_as_sheet)
{
    if (!p_as_sheet)
        return nullptr;
    return reinterpret_cast<GtkWindow *>(ZVDesktopGetStackWindowWidget(ZVStackGetWindow(ZVEngineGetDefaultStack())));
}

ZVPrinterDialogResult PrinterDialog(bool p_as_sheet, ZVPrintDialogChoices &x_choices)
{
    if (!IsAvailable())
        return kZVPrinterDialogFailed;
    GtkWidget *t_widget = g_gtk.gtk_print_unix_dialog_new("Print", SheetParent(p_as_sheet));
    if (t_widget == nullptr)
        return kZVPrinterDialogFailed;
    GtkPrintUnixDialog *t_dialog = reinterpret_cast<GtkPrintUnixDialog *>(t_widget);
    GtkPrintSettings *t_settings = CreatePrintSettings(x_choices);
    GtkPageSetup *t_setup = CreatePageSetup(x_choices);
    g_gtk.gtk_print_unix_dialog_set_settings(t_dialog, t_settings);
    g_gtk.gtk_print_unix_dialog_set_page_setup(t_dialog, t_setup);
    // The paper and orientation are chosen here too, as the printer's settings hold them.
    g_gtk.gtk_print_unix_dialog_set_embed_page_setup(t_dialog, TRUE);
    g_gtk.g_object_unref(t_settings);
    g_gtk.g_object_unref(t_setup);
    gint t_response = g_gtk.gtk_dialog_run(reinterpret_cast<GtkDialog *>(t_widget));
    // Apply (a preview asked for) keeps the choices and prints nothing, as a cancel does.
    if (t_response == GTK_RESPONSE_OK || t_response == GTK_RESPONSE_APPLY)
    {
        GtkPrintSettings *t_chosen = g_gtk.gtk_print_unix_dialog_get_settings(t_dialog);
        TakePrintSettings(g_gtk.gtk_print_unix_dialog_get_selected_printer(t_dialog), t_chosen, x_choices);
        if (t_chosen != nullptr)
            g_gtk.g_object_unref(t_chosen);
        TakePageSetup(g_gtk.gtk_print_unix_dialog_get_page_setup(t_dialog), x_choices);
    }
    g_gtk.gtk_widget_destroy(t_widget);
    return t_response == GTK_RESPONSE_OK ? kZVPrinterDialogAccepted : kZVPrinterDialogCancelled;
}

ZVPrinterDialogResult PageSetupDialog(bool p_as_sheet, ZVPrintDialogChoices &x_choices)
{
    if (!IsAvailable())
        return kZVPrinterDialogFailed;
    GtkWidget *t_widget = g_gtk.gtk_page_setup_unix_dialog_new("Page Setup", SheetParent(p_as_sheet));
    if (t_widget == nullptr)
        return kZVPrinterDialogFailed;
    GtkPageSetupUnixDialog *t_dialog = reinterpret_cast<GtkPageSetupUnixDialog *>(t_widget);
    GtkPageSetup *t_setup = CreatePageSetup(x_choices);
    GtkPrintSettings *t_settings = CreatePrintSettings(x_choices);
    g_gtk.gtk_page_setup_unix_dialog_set_page_setup(t_dialog, t_setup);
    g_gtk.gtk_page_setup_unix_dialog_set_print_settings(t_dialog, t_settings);
    g_gtk.g_object_unref(t_setup);
    g_gtk.g_object_unref(t_settings);
    // Return applies: the focus starts on the Apply button, not on the printer's list of formats.
    if (GtkWidget *t_apply = g_gtk.gtk_dialog_get_widget_for_response(reinterpret_cast<GtkDialog *>(t_widget), GTK_RESPONSE_OK))
        g_gtk.gtk_widget_grab_focus(t_apply);
    gint t_response = g_gtk.gtk_dialog_run(reinterpret_cast<GtkDialog *>(t_widget));
    if (t_response == GTK_RESPONSE_OK)
        TakePageSetup(g_gtk.gtk_page_setup_unix_dialog_get_page_setup(t_dialog), x_choices);
    g_gtk.gtk_widget_destroy(t_widget);
    return t_response == GTK_RESPONSE_OK ? kZVPrinterDialogAccepted : kZVPrinterDialogCancelled;
}

constexpr ZVPrintDialogServices kGtkPrintDialogServices = {IsAvailable, PrinterDialog, PageSetupDialog};

} // namespace

void ZVGtkPrintDialogsInstallSeam()
{
    g_zv_print_dialog_services.Install(kGtkPrintDialogServices);
}
